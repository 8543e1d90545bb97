/*
 * Reads the quote source from the settings, applies the command line's choice, and then fetches
 * only the secrets that the resulting source needs.
 */
#include "app/session/QuoteSettings.h"

namespace holdfolio {

QuoteSourceConfig quoteSourceConfig(Settings& settings, const QString& dataFolder,
                                    std::optional<QuoteSourceKind> chosen) {
    QuoteSourceConfig c = readQuoteSourceConfig(settings.store(), dataFolder);
    // The override is applied before the secrets are read, so the secrets fetched belong to the
    // chosen source.
    if (chosen)
        c.kind = *chosen;
    if (c.kind == QuoteSourceKind::AlphaVantage) {
        c.alphaVantageKey = settings.quoteSourceKey(quoteSourceName(c.kind));
    } else if (c.kind == QuoteSourceKind::Classic && c.service.loginRequired()) {
        // An empty "Service" setting reads the password under "0".
        const QString service = settings.store().value(QStringLiteral("Service")).toString();
        c.user = settings.serviceUser();
        c.password = settings.servicePassword(service.isEmpty() ? QStringLiteral("0") : service);
    }
    return c;
}

bool needsServiceLogin(const QuoteSourceConfig& config) {
    // A stored user or a stored password alone is enough to skip the login prompt.
    return config.kind == QuoteSourceKind::Classic && config.service.loginRequired() &&
           config.user.isEmpty() && config.password.isEmpty();
}

} // namespace holdfolio
