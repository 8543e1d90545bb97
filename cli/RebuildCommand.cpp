/*
 * Runs one of three valuation builds on an account and prints the table it fills, as dump prints
 * it. "holdings" fills UpdateV, "fifo" fills FIFO, and "ror" fills ROR. The ror build first
 * refreshes the holdings inside one transaction.
 */
#include "cli/Cli.h"

#include "app/valuation/Fifo.h"
#include "app/valuation/Holdings.h"
#include "app/valuation/RateOfReturn.h"
#include "common/DateText.h"

namespace holdfolio::cli {

int runRebuild(const Context& ctx, QStringList args) {
    // The kind is checked before the account is opened, so a misspelt build never touches the
    // file.
    static const QStringList kinds = {QStringLiteral("holdings"), QStringLiteral("fifo"),
                                      QStringLiteral("ror")};
    expectPlain(args, 2);
    const QString& kind = args[1];
    if (!kinds.contains(kind))
        throw UsageError{QStringLiteral("unknown build ") + kind};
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
        // If either build throws, commit is never reached, so the pair is not committed half done.
        valuation::rebuildHoldings(*db);
        // The rate of return is computed as of the current time, to the second.
        valuation::buildRateOfReturn(*db, nowToSecond());
        tx.commit();
        table = QStringLiteral("ROR");
    }
    dumpTable(*db, table, ctx.out);
    return kDone;
}

} // namespace holdfolio::cli
