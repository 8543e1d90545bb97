#include "app/settings/Options.h"

namespace holdfolio {

QString checkPortField(const QString& port) {
    return port.trimmed().isEmpty() ? QString(QLatin1StringView(kMsgEnterValue)) : QString();
}

} // namespace holdfolio
