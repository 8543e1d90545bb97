// The Options dialog's values and rules, without the widgets.
#pragma once

#include <QString>

namespace holdfolio {

inline constexpr const char* kMsgEnterValue = "Please enter a value";
inline constexpr const char* kPortHint = "Default Port Settings";

struct OptionsValues {
    static constexpr int kMinLineWidth = 0;
    static constexpr int kMaxLineWidth = 5;

    int gridLineWidth = 1;
    QString proxy;
    QString port = QStringLiteral("80");

    // What "Restore Defaults" puts into the fields.
    static OptionsValues defaults() { return {}; }
    friend bool operator==(const OptionsValues&, const OptionsValues&) = default;
};

// The warning for a port field being left, empty when the field may be left.
QString checkPortField(const QString& port);

} // namespace holdfolio
