#include "cli/Cli.h"

#include "app/valuation/Fifo.h"
#include "app/valuation/Holdings.h"
#include "app/valuation/RateOfReturn.h"
#include "common/DateText.h"

namespace holdfolio::cli {

int runRebuild(const Context& ctx, const QStringList& args) {
    static const QStringList kinds = {QStringLiteral("holdings"), QStringLiteral("fifo"),
                                      QStringLiteral("ror")};
    if (args.size() != 2 || !kinds.contains(args[1])) {
        ctx.err << "usage: holdfolio-cli rebuild NAME holdings|fifo|ror\n";
        return kUsage;
    }
    const QString& kind = args[1];
    try {
        std::unique_ptr<Database> db = openAccount(ctx, args[0]);
        QString table;
        if (kind == u"holdings") {
            valuation::rebuildHoldings(*db);
            table = QStringLiteral("UpdateV");
        } else if (kind == u"fifo") {
            valuation::buildFifoReport(*db);
            table = QStringLiteral("FIFO");
        } else {
            // The open rows are read from the holdings, so both builds stand or fall together.
            DbTransaction tx(*db);
            valuation::rebuildHoldings(*db);
            valuation::buildRateOfReturn(*db, nowToSecond());
            tx.commit();
            table = QStringLiteral("ROR");
        }
        dumpTable(*db, table, ctx.out);
    } catch (const Error& e) {
        ctx.err << e.text() << '\n';
        return kStorage;
    }
    return kDone;
}

} // namespace holdfolio::cli
