// The commands that write transactions: record, edit, remove and import. Values are typed text,
// checked and derived as the entry form does; refusals print the entry messages, one a line.
#include "cli/RecordCommands.h"

#include "app/ledger/Import.h"
#include "app/ledger/TypedEntry.h"
#include "app/session/ActivityListState.h"
#include "common/DateText.h"

#include <QFile>

namespace holdfolio::cli {
namespace {

// The record options onto a typed entry.
ledger::TypedEntry takeEntryOptions(QStringList& args) {
    // Each name in the table is paired with the TypedEntry field it fills. A present option stores
    // its raw text there, and absent ones leave the field empty. Checking and deriving the values
    // is left to the ledger, as the entry form does it.
    ledger::TypedEntry t;
    const std::pair<const char*, std::optional<QString> ledger::TypedEntry::*> options[] = {
        {"--security", &ledger::TypedEntry::security},
        {"--date", &ledger::TypedEntry::date},
        {"--shares", &ledger::TypedEntry::shares},
        {"--price", &ledger::TypedEntry::price},
        {"--commission", &ledger::TypedEntry::commission},
        {"--other", &ledger::TypedEntry::other},
        {"--discount", &ledger::TypedEntry::discount},
        {"--amount", &ledger::TypedEntry::amount},
        {"--ratio", &ledger::TypedEntry::ratio},
        {"--side", &ledger::TypedEntry::side},
        {"--firm", &ledger::TypedEntry::firm},
        {"--memo", &ledger::TypedEntry::memo},
        {"--tax", &ledger::TypedEntry::tax},
        {"--symbol", &ledger::TypedEntry::symbol},
        {"--type", &ledger::TypedEntry::type},
    };
    for (const auto& [name, member] : options)
        if (auto v = takeOption(args, QLatin1StringView(name)))
            t.*member = *v;
    t.firmOnly = takeFlag(args, QStringLiteral("--firm-only"));
    return t;
}

// Worked cases: "42" gives 42, while "0", "-3" and "4x" are refused. Refusal is a usage error,
// before any account is opened.
qint64 rowidArgument(const QString& text) {
    bool ok = false;
    const qint64 rowid = text.toLongLong(&ok);
    if (!ok || rowid <= 0)
        throw UsageError{QStringLiteral("ROWID must be a whole number above 0, not ") + text};
    return rowid;
}

// Warnings on stderr; a stored row printed as dump prints it, a refusal's messages on stderr.
int report(const Context& ctx, Database& db, const ledger::EntryResult& r) {
    for (const ledger::EntryMessage& m : r.warnings)
        ctx.err << m.text << '\n';
    if (!r.stored()) {
        for (const ledger::EntryMessage& m : r.messages)
            ctx.err << m.text << '\n';
        return kRefused;
    }
    dumpTable(db, QStringLiteral("invest"), ctx.out, r.rowid);
    return kDone;
}

// A missing ROWID is a refusal (1), not a usage error.
int noSuchRow(const Context& ctx, qint64 rowid) {
    ctx.err << QStringLiteral("There is no transaction with ROWID %1.").arg(rowid) << '\n';
    return kRefused;
}

} // namespace

// The kinds are listed from typedKindNames, joined by single spaces.
QString recordDetails() {
    return QStringLiteral("  KIND: ") + ledger::typedKindNames().join(u' ') +
           QStringLiteral(
               "\n  Values are typed as into the entry form: a price \"10 1/8\", shares "
               "\"1.5\".\n"
               "  --side is the side of the position (L, or S for short and cover); "
               "--ratio A/B is A new\n"
               "  shares for B old; --amount is the cash amount (for cash-adj the new "
               "balance);\n"
               "  --firm-only adjusts the balance of --firm alone. A security without a card "
               "gets one\n"
               "  from --symbol and --type. The stored row is printed as dump prints it.\n");
}

QString importDetails() {
    return QStringLiteral(
        "  FILE.csv has a header row: kind,date,security,symbol,shares,price,commission,amount,\n"
        "  ratio, and optionally firm,memo. Kinds are record's and dividend, reinvest, fee and\n"
        "  price (sets the card's current price). Rows are recorded in date order; a bad row\n"
        "  refuses the whole file with its line number, and the account stays as it was.\n");
}

// The kind is checked before the account is opened. Each run starts from a fresh TotalsState,
// passed to the ledger with the current time to the second.
int runRecord(const Context& ctx, QStringList args) {
    ledger::TypedEntry t = takeEntryOptions(args);
    expectPlain(args, 2);
    t.kind = args.at(1);
    if (!ledger::isTypedKind(t.kind))
        throw UsageError{QStringLiteral("unknown kind %1; one of %2")
                             .arg(t.kind, ledger::typedKindNames().join(u' '))};
    auto db = openAccount(ctx, args.at(0));
    valuation::TotalsState totals;
    const ledger::EntryResult r = ledger::recordTypedEntry(*db, t, totals, nowToSecond());
    return report(ctx, *db, r);
}

// correctTypedEntry returns no result when the ROWID names no transaction. That case is reported
// as a refusal.
int runEdit(const Context& ctx, QStringList args) {
    const ledger::TypedEntry t = takeEntryOptions(args);
    expectPlain(args, 2);
    const qint64 rowid = rowidArgument(args.at(1));
    auto db = openAccount(ctx, args.at(0));
    valuation::TotalsState totals;
    const auto r = ledger::correctTypedEntry(*db, rowid, t, totals, nowToSecond());
    if (!r)
        return noSuchRow(ctx, rowid);
    return report(ctx, *db, *r);
}

// A bad ROWID is reported before the missing --yes, and both are checked before the account is
// opened.
int runRemove(const Context& ctx, QStringList args) {
    const bool yes = takeFlag(args, QStringLiteral("--yes"));
    expectPlain(args, 2);
    const qint64 rowid = rowidArgument(args.at(1));
    if (!yes)
        throw UsageError{QStringLiteral("remove deletes a transaction; confirm with --yes")};
    auto db = openAccount(ctx, args.at(0));
    // The deletion, the restatement of later sales and the account totals belong together.
    DbTransaction tx(*db);
    // Returning here skips the commit, so nothing from this transaction is committed.
    if (!deleteListedTransaction(*db, rowid))
        return noSuchRow(ctx, rowid);
    valuation::TotalsState totals;
    // Later sales are restated and the totals updated inside the same transaction as the deletion.
    ledger::afterStoreSteps(*db, totals);
    tx.commit();
    return kDone;
}

// The whole CSV file is read before the account is opened, so an unreadable file stops the command
// without touching the account. importCsv takes the bytes and either stores every row or returns a
// refusal text.
int runImport(const Context& ctx, QStringList args) {
    expectPlain(args, 2);
    QFile file(args.at(1));
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(StoreError::Kind::Missing,
                         QStringLiteral("Cannot read %1: %2").arg(args.at(1), file.errorString()));
    const QByteArray data = file.readAll();
    auto db = openAccount(ctx, args.at(0));
    valuation::TotalsState totals;
    const ledger::ImportResult r = ledger::importCsv(*db, data, totals, nowToSecond());
    if (!r.done()) {
        ctx.err << r.refusal << '\n';
        return kRefused;
    }
    ctx.out << QStringLiteral("%1 rows imported").arg(r.rows) << '\n';
    return kDone;
}

} // namespace holdfolio::cli
