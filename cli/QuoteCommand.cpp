// quotes NAME [--hot] [--source S]: one price refresh of a watch list, then the list as dump
// prints it.
#include "cli/Cli.h"

#include "app/market/QuoteDownload.h"
#include "app/session/QuoteSettings.h"
#include "app/settings/ProxySettings.h"
#include "common/http/HttpClient.h"

namespace holdfolio::cli {

// --hot and --source are taken out before expectPlain, so only NAME may remain. A name that
// quoteSourceFromName does not know is a usage error.
int runQuotes(const Context& ctx, QStringList args) {
    const bool hot = takeFlag(args, QStringLiteral("--hot"));
    std::optional<QuoteSourceKind> chosen;
    if (const auto name = takeOption(args, QStringLiteral("--source"))) {
        chosen = quoteSourceFromName(*name);
        if (!chosen)
            throw UsageError{QStringLiteral("unknown quote source %1; one of classic, stooq, "
                                            "alphavantage")
                                 .arg(*name)};
    }
    expectPlain(args, 1);

    // The source configuration comes from the stored settings. A nullopt chosen leaves the choice
    // to them. A non-empty $HOLDFOLIO_ALPHAVANTAGE_KEY then replaces whatever key the
    // configuration holds.
    Settings settings;
    settings.setPasswordOnDemand(true);
    QuoteSourceConfig config = quoteSourceConfig(settings, ctx.home, chosen);
    // Scripts and cron jobs may have no secret store to ask.
    if (const QString key = qEnvironmentVariable("HOLDFOLIO_ALPHAVANTAGE_KEY"); !key.isEmpty())
        config.alphaVantageKey = key;

    // The client's proxy is set from the stored Proxy and Port texts together with the system
    // proxy.
    HttpClient client;
    const QSettings& store = settings.store();
    applyProxySettings(store.value(QStringLiteral("Proxy")).toString(),
                       store.value(QStringLiteral("Port")).toString(), systemProxy())
        .applyTo(client, true);

    // Opened with the default Write access, so the refreshed prices are stored in the account.
    std::unique_ptr<Database> db = openAccount(ctx, args.at(0));
    const WatchList list = hot ? WatchList::Hot : WatchList::Account;
    QuoteDownload download(client);
    const QuoteDownload::Outcome outcome =
        download.refreshPrices(*db, list, {}, *makeQuoteSource(config));
    // Only a Failed outcome exits with 3 and the source's message. Every other outcome goes on to
    // print the list.
    if (outcome.state == QuoteDownload::Outcome::State::Failed) {
        ctx.err << outcome.error << '\n';
        return kStorage;
    }
    // The table printed is the one watchTable gives for the list refreshed, Account or Hot.
    dumpTable(*db, QLatin1StringView(watchTable(list).name), ctx.out);
    return kDone;
}

QString quotesDetails() {
    return QStringLiteral(
        "  Refreshes the holdings (Account Watch), or with --hot the Hot Watch list, and prints\n"
        "  the list as dump does. S: classic, stooq or alphavantage; the default is the source\n"
        "  chosen in Options (stooq when none is). Alpha Vantage's key comes from\n"
        "  $HOLDFOLIO_ALPHAVANTAGE_KEY or the secret store. Exit 3 with the source's message\n"
        "  when the refresh fails; what was stored before the failure stays.\n");
}

} // namespace holdfolio::cli
