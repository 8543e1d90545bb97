/*
 * Trims the Options dialog's port text and returns the warning to show, or empty text when it is a
 * whole number from 1 to 65535.
 */
#include "app/settings/Options.h"

namespace holdfolio {

QString checkPortField(const QString& port) {
    const QString text = port.trimmed();
    if (text.isEmpty())
        return QLatin1StringView(kMsgEnterValue);
    bool number = false;
    const int value = text.toInt(&number);
    if (!number || value < 1 || value > 65535)
        return QLatin1StringView(kMsgPortRange);
    return {};
}

} // namespace holdfolio
