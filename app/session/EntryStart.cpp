/*
 * Builds what the entry form shows first for a new entry, a trade handed over from the watch grid,
 * or a correction. startEntry and startWatchEntry both go through startNew, which fills a draft
 * from the selected row (read fresh by selectedRow), lets the watch row override it, loads the
 * position and applies the ledger's start check. startCorrection instead copies a stored draft
 * from ledger::editSelectedRow. Each returns an EntryStart holding a setup, a refusal, or neither
 * when the command should do nothing.
 */
#include "app/session/EntryStart.h"

namespace holdfolio {

using ledger::EntryKind;

// When the rowid matches no row, the SelectedRow stays default-built, with all four strings empty.
SelectedRow selectedRow(Database& db, qint64 rowid) {
    Statement s = db.prepare(
        QStringLiteral("SELECT SECURITY, L_S, FIRM, CATAGORY FROM invest WHERE ROWID = ?"));
    s.bind(1, rowid);
    SelectedRow row;
    if (s.next())
        row = {s.text(0).trimmed(), s.text(1).trimmed(), s.text(2).trimmed(), s.text(3).trimmed()};
    return row;
}

// Only Short and Cover get their own labels; every other kind, Buy, Sell, dividends and Split
// included, reads "Date".
QString dateLabel(EntryKind kind) {
    switch (kind) {
    case EntryKind::Short:
        return QStringLiteral("Date Short");
    case EntryKind::Cover:
        return QStringLiteral("Date Covered");
    default:
        return QStringLiteral("Date");
    }
}

QStringList taxStatuses() {
    return {QStringLiteral("Short Term Taxable"), QStringLiteral("Long Term Taxable"),
            QStringLiteral("Short Term Tax Exempt"), QStringLiteral("Long Term Tax Exempt")};
}

QStringList cashTypeItems() {
    return {QStringLiteral("Deposit "),        QStringLiteral("Withdrawal"),
            QStringLiteral("Margin Interest"), QStringLiteral("Fees"),
            QStringLiteral("Balance Adjust"),  QStringLiteral("Interest")};
}

namespace {

EntryStart startNew(Database& db, StartKind kind, const SelectedRow& row, StartOrigin origin,
                    bool pickHasValue, const QDate& today, const WatchHandOver* watch) {
    EntryStart start;
    EntrySetup setup;
    ledger::EntryDraft& d = setup.draft;
    d.date = today;
    // An empty side on the row falls back to "L", so the draft has a side before any position is
    // loaded.
    d.side = row.side.isEmpty() ? QStringLiteral("L") : row.side;
    const bool popUp = origin == StartOrigin::PopUp;
    // Kinds that act on the selected row's position cannot start from a cash dividend row.
    const bool needsRow = kind == StartKind::Sell || kind == StartKind::Cover ||
                          kind == StartKind::Dividend || kind == StartKind::Split;
    // This check runs before any kind is set, so a refusal returns with no setup at all.
    if (needsRow && row.category == QLatin1StringView("Cash-Div")) {
        start.refusal = QString::fromLatin1(ledger::kMsgStartNeedsPosition);
        return start;
    }
    // fromRow also locks the security box, because Sell, Cover, Dividend and Split act on this
    // row's position.
    const auto fromRow = [&] {
        d.security = row.security;
        d.firm = row.firm;
        setup.securityEnabled = false;
    };
    switch (kind) {
    case StartKind::Buy:
        d.kind = EntryKind::Buy;
        // With a pick value, the security is filled and locked. From the pop-up without a pick, it
        // is filled but stays editable. From the menu or tab strip without a pick, it stays blank.
        if (pickHasValue || popUp) {
            d.security = row.security;
            d.firm = row.firm;
            setup.securityEnabled = !pickHasValue;
        }
        break;
    case StartKind::Short:
        d.kind = EntryKind::Short;
        if (popUp) {
            d.security = row.security;
            d.firm = row.firm;
        }
        break;
    case StartKind::Sell:
    case StartKind::Cover:
        d.kind = kind == StartKind::Sell ? EntryKind::Sell : EntryKind::Cover;
        fromRow();
        break;
    case StartKind::Dividend:
        d.kind = EntryKind::ReinvestedDividend;
        fromRow();
        break;
    case StartKind::Split:
        d.kind = EntryKind::Split;
        fromRow();
        break;
    // Cash returns early and skips the watch override, the position load and the start check; its
    // draft carries only the date and the firm.
    case StartKind::Cash:
        setup.cash = true;
        setup.cashDraft.date = today;
        setup.cashDraft.firm = row.firm;
        setup.caption = QStringLiteral("Cash Transaction");
        setup.dateLabel = QStringLiteral("Date");
        start.setup = setup;
        return start;
    }
    // The watch row replaces the security and side set above. Price and memo are copied only for
    // non-sale kinds, so a Sell or Cover keeps a blank price.
    if (watch) {
        d.security = watch->security;
        d.side = watch->side.isEmpty() ? QStringLiteral("L") : watch->side;
        if (!ledger::isSale(d.kind)) {
            d.price = watch->price;
            d.memo = watch->memo;
        }
        setup.cardSymbol = watch->symbol;
        setup.cardExchange = watch->exchange;
    }
    // The position is loaded only once a security is known, so a blank menu Buy carries no
    // position.
    if (!d.security.isEmpty())
        d.position = ledger::loadPosition(db, d.security, d.side);
    // A sale needs an open position (the summary's average must not read "N/A"), unless the
    // watch grid started it.
    if (!ledger::startEntryCheck(d.kind, row.category, d.position, watch != nullptr).allowed)
        return start;
    // When the check above fails, start has neither setup nor refusal, so the command does
    // nothing. A dividend is captioned by its command rather than by its draft kind,
    // ReinvestedDividend.
    setup.caption =
        kind == StartKind::Dividend ? QStringLiteral("Dividends") : ledger::caption(d.kind);
    setup.dateLabel = dateLabel(d.kind);
    start.setup = setup;
    return start;
}

} // namespace

EntryStart startEntry(Database& db, StartKind kind, const SelectedRow& row, StartOrigin origin,
                      bool pickHasValue, const QDate& today) {
    // A null watch means there is no override, and the start check is told the watch grid did not
    // start this entry.
    return startNew(db, kind, row, origin, pickHasValue, today, nullptr);
}

EntryStart startWatchEntry(Database& db, StartKind kind, const WatchHandOver& watch,
                           const SelectedRow& row, const QDate& today) {
    switch (kind) {
    case StartKind::Buy:
    case StartKind::Short:
        // The menu command on a freshly shown list: no pick, no selected row of its own.
        return startNew(db, kind, {}, StartOrigin::Menu, false, today, &watch);
    case StartKind::Sell:
    case StartKind::Cover:
        // A true pick and the list's row make fromRow supply the firm; the watch row then replaces
        // the security.
        return startNew(db, kind, row, StartOrigin::Menu, true, today, &watch);
    default:
        // Any other kind returns an empty EntryStart, so nothing opens.
        return {};
    }
}

EntryStart startCorrection(Database& db, qint64 rowid) {
    EntryStart start;
    // nullopt when the row is gone, which gives an empty result.
    const std::optional<ledger::CorrectionStart> c = ledger::editSelectedRow(db, rowid);
    if (!c)
        return start;
    if (c->refusal) {
        start.refusal = c->refusal;
        return start;
    }
    EntrySetup setup;
    setup.correction = true;
    // A correction always locks the security box, whichever panel it opens.
    setup.securityEnabled = false;
    if (c->cash) {
        setup.cash = true;
        setup.cashDraft = *c->cash;
        setup.caption = QStringLiteral("Cash Transaction");
        setup.dateLabel = QStringLiteral("Date");
    } else if (c->entry) {
        setup.draft = *c->entry;
        setup.caption = ledger::caption(setup.draft.kind);
        setup.dateLabel = dateLabel(setup.draft.kind);
    } else {
        return start;
    }
    start.setup = setup;
    return start;
}

} // namespace holdfolio
