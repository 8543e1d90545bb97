// The quote source as the settings choose it, with its secrets: the Alpha Vantage key and the
// classic service's login come from the secret store, and only when the chosen source needs
// them, since a secret store may be slow to answer.
#pragma once

#include "app/market/QuoteSource.h"
#include "app/settings/Settings.h"

#include <optional>

namespace holdfolio {

// chosen overrides the source the settings name (the command line's --source).
QuoteSourceConfig quoteSourceConfig(Settings& settings, const QString& dataFolder,
                                    std::optional<QuoteSourceKind> chosen = std::nullopt);

// Whether a refresh from this source must first ask for the Service Login: the classic service
// wants a login and none is stored.
bool needsServiceLogin(const QuoteSourceConfig& config);

} // namespace holdfolio
