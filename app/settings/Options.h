// The Options dialog's values and rules, without the widgets.
#pragma once

#include "app/store/Backup.h"

#include <QString>

namespace holdfolio {

inline constexpr const char* kMsgEnterValue = "Please enter a value";
inline constexpr const char* kMsgPortRange = "The port must be a number from 1 to 65535";
inline constexpr const char* kPortHint = "Default Port Settings";

struct OptionsValues {
    static constexpr int kMinLineWidth = 0;
    static constexpr int kMaxLineWidth = 5;
    static constexpr int kMaxAutomaticBackups = 999;

    int gridLineWidth = 1;
    QString proxy;
    QString port = QStringLiteral("80");
    int automaticBackups = kDefaultAutomaticBackups; // kept per account; 0 takes none

    // What "Restore Defaults" puts into the fields.
    static OptionsValues defaults() { return {}; }
    friend bool operator==(const OptionsValues&, const OptionsValues&) = default;
};

// The warning for a port field being left or saved, empty when the field holds a port (a whole
// number from 1 to 65535).
QString checkPortField(const QString& port);

} // namespace holdfolio
