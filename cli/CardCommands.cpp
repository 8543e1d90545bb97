// The commands on security cards and brokerage firms: card and firm.
#include "app/ledger/BrokerageFirms.h"
#include "app/ledger/SecurityCards.h"
#include "cli/Cli.h"

namespace holdfolio::cli {
namespace {

// Writes the message with a line break to the error stream and returns kRefused, so callers can
// return its result directly.
int refuse(const Context& ctx, const QString& message) {
    ctx.err << message << '\n';
    return kRefused;
}

// The card fields given as options onto `c`; the type is one of the card window's entries.
void takeCardOptions(QStringList& args, SecurityCard& c) {
    if (auto v = takeOption(args, QStringLiteral("--symbol")))
        c.symbol = *v;
    // The typed value is trimmed and compared without case, but the list entries are not trimmed.
    // What is stored is the list's own entry, and an unknown type lists every entry in the error.
    if (auto v = takeOption(args, QStringLiteral("--type"))) {
        const auto& types = securityTypes();
        const auto it = std::find_if(types.begin(), types.end(), [&](const QString& t) {
            return t.compare(v->trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (it == types.end())
            throw UsageError{QStringLiteral("unknown security type %1; one of %2")
                                 .arg(*v, types.join(QStringLiteral(", ")))};
        c.type = *it;
    }
    if (auto v = takeOption(args, QStringLiteral("--industry")))
        c.industry = *v;
    if (auto v = takeOption(args, QStringLiteral("--exchange")))
        c.exchange = *v;
    if (auto v = takeOption(args, QStringLiteral("--phone")))
        c.phone = *v;
}

} // namespace

// The first two words are always taken as account and action, so both must come before any option.
int runCard(const Context& ctx, QStringList args) {
    if (args.size() < 2)
        throw UsageError{
            QStringLiteral("card needs an account and one of list, add, edit, delete")};
    const QString account = args.takeFirst();
    const QString action = args.takeFirst();
    if (action == u"list") {
        expectPlain(args, 0);
        auto db = openAccount(ctx, account, Access::Read);
        dumpTable(*db, QStringLiteral("info"), ctx.out);
        return kDone;
    }
    if (action == u"add") {
        SecurityCard c;
        // "Stock" is set before the options, so a card added without --type gets it and --type
        // overrides it.
        c.type = QStringLiteral("Stock");
        takeCardOptions(args, c);
        expectPlain(args, 1);
        c.security = args.at(0);
        auto db = openAccount(ctx, account);
        if (auto refusal = insertCard(*db, c))
            return refuse(ctx, *refusal);
        return kDone;
    }
    // --name is removed first so it is not mistaken for the plain card name.
    if (action == u"edit") {
        const auto newName = takeOption(args, QStringLiteral("--name"));
        SecurityCard options;
        // The copy keeps the options after --name is gone. The first takeCardOptions below checks
        // them and strips them so expectPlain sees only the card name. The second applies the copy
        // onto the loaded card, so only options actually given overwrite its fields.
        QStringList given = args;
        takeCardOptions(args, options);
        expectPlain(args, 1);
        auto db = openAccount(ctx, account);
        auto c = loadCard(*db, args.at(0));
        if (!c)
            return refuse(
                ctx,
                QStringLiteral("There is no security card for \"%1\".").arg(args.at(0).trimmed()));
        // The stored type is put into its entry-list form before options apply, so an edit without
        // --type saves the type in that form.
        c->type = typeEntryFor(c->type);
        takeCardOptions(given, *c);
        // The rename comes after the other fields; updateSecurityInfo still finds the card by the
        // old name in args.at(0).
        if (newName)
            c->security = *newName;
        if (auto refusal = updateSecurityInfo(*db, args.at(0), *c))
            return refuse(ctx, *refusal);
        return kDone;
    }
    if (action == u"delete") {
        // --yes is required before the account is opened.
        const bool yes = takeFlag(args, QStringLiteral("--yes"));
        expectPlain(args, 1);
        if (!yes)
            throw UsageError{QStringLiteral("card delete removes the card; confirm with --yes")};
        auto db = openAccount(ctx, account);
        // A false result means no card by that name existed, so nothing was removed.
        if (!deleteCard(*db, args.at(0)))
            return refuse(ctx,
                          QStringLiteral("There is no security card for \"%1\".").arg(args.at(0)));
        // Transactions are counted after the card is gone. The note is only printed when some
        // remain, and the command still succeeds.
        if (transactionCount(*db, args.at(0)) > 0)
            ctx.out << "The transactions of \"" << args.at(0).trimmed()
                    << "\" stay; it is left out of the holdings and the account value until a "
                       "card of that name exists again.\n";
        return kDone;
    }
    throw UsageError{QStringLiteral("unknown card action ") + action};
}

int runFirm(const Context& ctx, QStringList args) {
    if (args.size() < 2)
        throw UsageError{QStringLiteral("firm needs an account and one of list, rename, edit")};
    const QString account = args.takeFirst();
    const QString action = args.takeFirst();
    if (action == u"list") {
        expectPlain(args, 0);
        auto db = openAccount(ctx, account, Access::Read);
        dumpTable(*db, QStringLiteral("BFirm"), ctx.out);
        return kDone;
    }
    // Two plain arguments: the current firm name and the new one.
    if (action == u"rename") {
        expectPlain(args, 2);
        auto db = openAccount(ctx, account);
        auto record = loadFirm(*db, args.at(0));
        if (!record)
            return refuse(ctx,
                          QStringLiteral("There is no brokerage firm \"%1\".").arg(args.at(0)));
        record->firm = args.at(1);
        // This must be decided before updateFirm, since afterwards the new name exists either way.
        // Renaming a firm to its own name is not counted as a merge.
        const bool merges = loadFirm(*db, args.at(1)).has_value() && args.at(0) != args.at(1);
        if (auto refusal = updateFirm(*db, args.at(0), *record))
            return refuse(ctx, *refusal);
        if (merges)
            ctx.out << "Merged \"" << args.at(0) << "\" into \"" << args.at(1)
                    << "\"; one record of that name remains.\n";
        return kDone;
    }
    // Each option is optional: value_or keeps the stored field when the option is absent. So
    // --notes "" clears the notes, while leaving out --notes keeps them.
    if (action == u"edit") {
        const auto accountNo = takeOption(args, QStringLiteral("--account"));
        const auto phone = takeOption(args, QStringLiteral("--phone"));
        const auto contact = takeOption(args, QStringLiteral("--contact"));
        const auto notes = takeOption(args, QStringLiteral("--notes"));
        expectPlain(args, 1);
        auto db = openAccount(ctx, account);
        auto record = loadFirm(*db, args.at(0));
        if (!record)
            return refuse(ctx,
                          QStringLiteral("There is no brokerage firm \"%1\".").arg(args.at(0)));
        // The saved firm name becomes the name exactly as typed on the command line.
        record->firm = args.at(0);
        record->account = accountNo.value_or(record->account);
        record->phone = phone.value_or(record->phone);
        record->contact = contact.value_or(record->contact);
        record->notes = notes.value_or(record->notes);
        saveFirmCard(*db, *record);
        return kDone;
    }
    throw UsageError{QStringLiteral("unknown firm action ") + action};
}

} // namespace holdfolio::cli
