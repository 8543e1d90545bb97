/*
 * Computes what the transaction entry form shows and says, working from an EntryDraft: captions,
 * live trade, dividend and split figures, warnings when a box is left, sequence checks against
 * invest, and the reasons OK stores nothing. Box text is read through readBoxNumber and readPrice,
 * and figures are formatted with the Picture constants so shown texts have fixed decimals.
 * entryConditionsHold and showEntryErrors apply the same per-kind rules: the first gives yes or
 * no, the second lists the reasons. Both consult unreadableBoxes first, so text that is no number
 * stops them before the kind's own rules. Only loadPosition and the three sequence checks touch
 * the database.
 */
#include "app/ledger/Entry.h"

#include "app/store/Database.h"
#include "app/valuation/Holdings.h"
#include "common/DateText.h"
#include "common/FormatFloat.h"
#include "common/PriceText.h"

#include <QHash>
#include <numeric>

namespace holdfolio::ledger {
namespace {

// The pictures the entry form shows its figures in.
const Picture kTradeAmount(u"###0.##");
const Picture kSmallAmount(u"##0.##");
const Picture kPositionAmount(u"#,##0.##");
const Picture kAdjustedShares(u"##0.#####");
const Picture kSplitAverage(u"#0.##");
// Shares without grouping: the split's extra shares, and shares as the sale check compares them.
const Picture kPlainShares(u"###0.#####");

EntryMessage warning(const QString& text) {
    return {EntryMessage::Kind::Warning, text};
}
EntryMessage information(const QString& text) {
    return {EntryMessage::Kind::Information, text};
}

// The price box: empty, a price, or text that is none.
struct PriceBox {
    bool empty = true;
    std::optional<double> value;
    // An empty box counts as valid. Text that parsePrice rejects is neither empty nor has a value,
    // and it is the only invalid case.
    bool valid() const { return empty || value.has_value(); }
    // No price, a price of 0 and a negative price are all not positive.
    bool positive() const { return value && *value > 0; }
};
PriceBox readPrice(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The text is trimmed before parsing, and a nullopt from parsePrice marks it as unreadable.
    return {false, parsePrice(t)};
}

// Cash dividends, paid-in shares, splits and interest never read the price box.
bool usesPrice(EntryKind k) {
    return isTrade(k) || k == EntryKind::ReinvestedDividend;
}
// Paid-in shares read the shares box but not the price box.
bool usesShares(EntryKind k) {
    return isTrade(k) || k == EntryKind::ReinvestedDividend || k == EntryKind::PaidInShares;
}

// The boxes of the kind's panel that hold text which is no number, as messages.
QList<EntryMessage> unreadableBoxes(const EntryDraft& d) {
    QList<EntryMessage> out;
    // Boxes checked here go through readBoxNumber. The price box is checked separately through
    // readPrice.
    const auto number = [&](const char* box, const QString& text) {
        if (!readBoxNumber(text).valid())
            out << warning(notANumber(QLatin1StringView(box), text));
    };
    if (usesShares(d.kind))
        number("Shares", d.shares);
    if (usesPrice(d.kind) && !readPrice(d.price).valid())
        out << warning(notANumber(QStringLiteral("Price"), d.price));
    if (isTrade(d.kind) || d.kind == EntryKind::ReinvestedDividend)
        number("Commission", d.commission);
    // A correction greys out Other (see computeTradeAmounts), so whatever text it holds is not
    // checked.
    if (isTrade(d.kind) && !d.correction)
        number("Other", d.other);
    if (d.kind == EntryKind::ReinvestedDividend)
        number("Discount per/Share", d.discount);
    if (d.kind == EntryKind::CashDividend || d.kind == EntryKind::Interest)
        number("Amount", d.amount);
    return out;
}

// Interest is the only kind that needs no security name.
bool needsSecurity(EntryKind k) {
    return k != EntryKind::Interest;
}

double valueOf(const QString& text) {
    return readBoxNumber(text).value;
}

} // namespace

QString caption(EntryKind kind) {
    switch (kind) {
    case EntryKind::Buy:
        return QStringLiteral("Buy");
    case EntryKind::Sell:
        return QStringLiteral("Sell");
    case EntryKind::Short:
        return QStringLiteral("Short");
    case EntryKind::Cover:
        return QStringLiteral("Cover");
    case EntryKind::ReinvestedDividend:
        return QStringLiteral("Re-Div");
    case EntryKind::CashDividend:
        return QStringLiteral("Cash-Div");
    case EntryKind::PaidInShares:
        return QStringLiteral("PdInShares");
    case EntryKind::Split:
        return QStringLiteral("Split");
    case EntryKind::Interest:
        return QStringLiteral("Interest");
    }
    // Reached only for a value outside the enumeration, giving empty text.
    return {};
}

QString cashKindName(CashKind kind) {
    switch (kind) {
    case CashKind::Deposit:
        return QStringLiteral("Deposit");
    case CashKind::Withdrawal:
        return QStringLiteral("Withdrawal");
    case CashKind::MarginInterest:
        return QStringLiteral("Margin Interest");
    case CashKind::Fees:
        return QStringLiteral("Fees");
    case CashKind::CashAdjust:
        return QStringLiteral("Cash Adj");
    }
    return {};
}

bool isTrade(EntryKind kind) {
    return kind == EntryKind::Buy || kind == EntryKind::Sell || kind == EntryKind::Short ||
           kind == EntryKind::Cover;
}

bool isSale(EntryKind kind) {
    return kind == EntryKind::Sell || kind == EntryKind::Cover;
}

QString Position::averageText() const {
    return open ? pictures::kUnitPrice.format(averagePrice) : QStringLiteral("N/A");
}

QString Position::currentPriceText() const {
    // A missing price and a price of exactly 0 both leave the box empty.
    if (!open || !currentPrice || *currentPrice == 0)
        return {};
    return pictures::kUnitPrice.format(*currentPrice);
}

// Fills a CurrentRow with only the security and side and lets showPositionSummary compute the
// figures. The summary's open() decides whether averageText shows a price.
Position loadPosition(Database& db, const QString& security, const QString& side) {
    valuation::CurrentRow row;
    row.security = security;
    row.side = side;
    const valuation::PositionSummary s = valuation::showPositionSummary(db, row);
    Position p;
    p.open = s.open();
    p.totalShares = s.totalShares;
    p.carriedCost = s.totalCost;
    p.currentValue = s.currentValue;
    p.averagePrice = s.averagePrice;
    p.currentPrice = s.currentPrice;
    return p;
}

StartCheck startEntryCheck(EntryKind kind, const QString& selectedCategory,
                           const Position& position, bool fromWatchGrid) {
    // These are the kinds that act on an existing holding: sales, the three dividend kinds and
    // splits.
    const bool onPosition = isSale(kind) || kind == EntryKind::ReinvestedDividend ||
                            kind == EntryKind::CashDividend || kind == EntryKind::PaidInShares ||
                            kind == EntryKind::Split;
    if (onPosition && selectedCategory.trimmed() == u"Cash-Div")
        return {false, QString::fromLatin1(kMsgStartNeedsPosition)};
    // A sale with no open position is refused without a message unless it starts from the watch
    // grid. The Cash-Div test comes first, so such a row gets its warning even when the position
    // is closed.
    if (isSale(kind) && !fromWatchGrid && !position.open)
        return {false, std::nullopt};
    return {};
}

// Captions missing from the table get topic 13.
int helpTopic(const QString& caption) {
    static const QHash<QString, int> topics = {
        {QStringLiteral("Buy"), 14},
        {QStringLiteral("Sell"), 15},
        {QStringLiteral("Cover"), 16},
        {QStringLiteral("Re-Div"), 17},
        {QStringLiteral("Cash-Div"), 17},
        {QStringLiteral("PdInShares"), 17},
        {QStringLiteral("Short"), 18},
        {QStringLiteral("Interest"), 32},
        {QStringLiteral("Cash Transaction"), 32},
    };
    // A split caption can carry its ratio, so any caption that starts with "Split", such as "Split
    // 3/2", gets 19.
    if (caption.startsWith(u"Split"))
        return 19;
    return topics.value(caption, 13);
}

TradeFigures computeTradeAmounts(const EntryDraft& d) {
    TradeFigures f;
    const BoxNumber shares = readBoxNumber(d.shares);
    const PriceBox price = readPrice(d.price);
    // Gross is shares times price, and 0 when either box is empty or unreadable. For example, 100
    // shares at 12.5 with commission 9.95 and other 0.05 give gross 1250 and cost 10. Net is then
    // 1260 for a Buy or Cover and 1240 for a Sell or Short.
    const double gross = shares.isNumber() && price.value ? shares.value * *price.value : 0;
    // A correction's commission box shows the stored total, which already holds the old fees.
    f.otherGreyed = d.correction.has_value();
    const double other = f.otherGreyed ? 0 : valueOf(d.other);
    const double cost = valueOf(d.commission) + other;
    const bool adds = d.kind == EntryKind::Buy || d.kind == EntryKind::Cover;
    f.gross = kTradeAmount.format(gross);
    f.tradingCost = kSmallAmount.format(cost);
    f.net = kTradeAmount.format(adds ? gross + cost : gross - cost);
    f.showPosition = isSale(d.kind);
    if (f.showPosition) {
        const Position& p = d.position;
        f.value = kPositionAmount.format(p.currentValue);
        if (p.open) {
            f.totalShares = pictures::kShares.format(p.totalShares);
            f.totalCost = kPositionAmount.format(p.carriedCost);
            f.averagePrice = p.averageText();
        } else {
            // A closed position shows "0.00" for shares, cost and average, while value still shows
            // currentValue.
            f.totalShares = f.totalCost = f.averagePrice = QStringLiteral("0.00");
        }
    }
    return f;
}

DividendFigures computeDividendAmounts(const EntryDraft& d) {
    DividendFigures f;
    const bool paidIn = d.kind == EntryKind::PaidInShares;
    // Paid-in shares have their price, discount and commission boxes emptied.
    const BoxNumber shares = readBoxNumber(d.shares);
    const PriceBox price = paidIn ? PriceBox{} : readPrice(d.price);
    const double commission = paidIn ? 0 : valueOf(d.commission);
    const BoxNumber discount = paidIn ? BoxNumber{} : readBoxNumber(d.discount);
    // Gross, net and the discount total are worked out as follows. Take 10 shares at 20 with
    // commission 1 and a discount of 0.5 per share: gross is 200, net is 201, and the total with
    // discount is 201 − 10 × 0.5 = 196. Paid-in shares have no price, so their gross is 0.
    const double gross = shares.isNumber() && price.value ? shares.value * *price.value : 0;
    const double net = gross + commission;
    f.gross = kSmallAmount.format(gross);
    f.commission = kSmallAmount.format(commission);
    f.net = kSmallAmount.format(net);
    f.totalWithDiscount = f.net;
    if (discount.isNumber() && shares.isNumber()) {
        const double withDiscount = net - shares.value * discount.value;
        // A result of exactly 0 keeps the net text rather than showing a zero total.
        if (withDiscount != 0)
            f.totalWithDiscount = kTradeAmount.format(withDiscount);
    }
    return f;
}

QString wholeNumberText(const QString& typed) {
    const QString t = typed.trimmed();
    // Only 1 to 9 ASCII digits pass, so toLongLong cannot overflow. A sign, a decimal point or a
    // space inside the text gives "". The number is written back without leading zeros, so "007"
    // becomes "7".
    if (t.isEmpty() || t.size() > 9)
        return {};
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return {};
    return QString::number(t.toLongLong());
}

SplitFigures computeSplitAmounts(const EntryDraft& d) {
    SplitFigures f;
    // Total cost is shown even when no ratio can be formed.
    f.totalCost = kSmallAmount.format(d.position.carriedCost);
    const QString a = wholeNumberText(d.splitNew);
    const QString b = wholeNumberText(d.splitOld);
    // A 0 in either box gives no ratio: it is shown as an empty box is.
    if (a.isEmpty() || b.isEmpty() || a == u"0" || b == u"0") {
        f.adjustedShares = f.averagePrice = f.extraShares = QStringLiteral("0");
        return f;
    }
    // The ratio is new shares over old shares. For example, 150 shares costing 3000 in a 3 for 2
    // split give ratio 1.5, 225 adjusted shares, an average of 3000 / 225 ≈ 13.33 and 75 extra
    // shares.
    const double ratio = a.toDouble() / b.toDouble();
    f.adjustedShares = kAdjustedShares.format(d.position.totalShares * ratio);
    // The adjusted shares are read back from their shown text. Average and extra shares therefore
    // use the rounded five-decimal figure on screen, and text that cannot be read back gives an
    // average of "0".
    const double adjusted = parseShownAmount(f.adjustedShares).value_or(0);
    f.averagePrice = adjusted == 0 ? QStringLiteral("0")
                                   : kSplitAverage.format(d.position.carriedCost / adjusted);
    f.extraShares = kPlainShares.format(adjusted - d.position.totalShares);
    return f;
}

std::optional<QString> splitCategory(const QString& splitNew, const QString& splitOld) {
    const QString a = wholeNumberText(splitNew);
    const QString b = wholeNumberText(splitOld);
    if (a.isEmpty() || b.isEmpty() || a == u"0" || b == u"0")
        return std::nullopt;
    const auto text = [](qint64 x, qint64 y) {
        return QStringLiteral("Split %1/%2").arg(x).arg(y);
    };
    qint64 x = a.toLongLong(), y = b.toLongLong();
    QString category = text(x, y);
    // "Split " takes 6 of the 10 characters, which leaves 4 for the ratio.
    if (category.size() <= 10)
        return category;
    // The same ratio in smaller numbers ("Split 100/10" is "Split 10/1") when that fits.
    const qint64 g = std::gcd(x, y);
    // Neither number is 0, so g is at least 1. For example, 100 for 10 first gives "Split 100/10"
    // (12 characters), and dividing by 10 gives "Split 10/1" (10 characters). 100 for 1 stays
    // "Split 100/1" (11 characters) and gives nothing.
    category = text(x / g, y / g);
    if (category.size() <= 10)
        return category;
    return std::nullopt;
}

QString splitTooLong(const QString& splitNew, const QString& splitOld) {
    return QStringLiteral("A %1 for %2 split cannot be recorded: the category keeps 10 characters "
                          "and \"Split %1/%2\" needs more. Record it as two splits whose ratios "
                          "multiply to it, for example 10 for 1 twice.")
        .arg(wholeNumberText(splitNew), wholeNumberText(splitOld));
}

QString notANumber(const QString& box, const QString& text) {
    return QStringLiteral("%1: \"%2\" is not a number!").arg(box, text);
}

std::optional<EntryMessage> checkDecimals(const QString& boxText) {
    if (hasTooManyDecimals(boxText))
        return warning(QStringLiteral("Maximum decimal place allowed is 5"));
    return std::nullopt;
}

std::optional<EntryMessage> checkApostrophe(QString& security) {
    // Only a shorter result from cutAtApostrophe counts as an apostrophe. In that case the
    // caller's security text is replaced.
    const QString cut = cutAtApostrophe(security);
    if (cut.size() == security.size())
        return std::nullopt;
    security = cut;
    return warning(QString::fromLatin1(kMsgApostrophe));
}

std::optional<EntryMessage> checkSharesOwned(const EntryDraft& d) {
    if (!isSale(d.kind))
        return std::nullopt;
    const BoxNumber shares = readBoxNumber(d.shares);
    if (!shares.isNumber())
        return std::nullopt;
    if (d.position.open) {
        // The position's shares plus the corrected row's stored shares. A new sale adds nothing.
        const double owned =
            d.position.totalShares + (d.correction ? d.correction->storedShares : 0);
        // A floating-point residue in the total (99.9999999 against 100) is no excess.
        if (shares.value > owned && kPlainShares.format(shares.value) != kPlainShares.format(owned))
            return warning(QStringLiteral("Cannot sell more shares than you own!"));
        return std::nullopt;
    }
    // With no open position only a correction is checked, against its own stored shares. A new
    // sale gets no warning here.
    if (d.correction && shares.value > d.correction->storedShares)
        return warning(QStringLiteral("Warning, you cannot sell more shares than you own!"));
    return std::nullopt;
}

namespace {

QString sequenceWarning(const EntryDraft& d) {
    return QStringLiteral("Warning changing this transaction and sequence \"") +
           d.security.trimmed() + QStringLiteral("  ") + d.side +
           QStringLiteral("\" could adversely affect the cost basis of this security and is not "
                          "allowed ");
}

} // namespace

std::optional<QString> closedTradeCheck(Database& db, const EntryDraft& d) {
    // Only new trades are checked; corrections go through correctionCheck.
    if (!isTrade(d.kind) || d.correction)
        return std::nullopt;
    Statement& s = db.cached(QStringLiteral(
        "SELECT substr(XDATE, 1, 10) || ' ' || coalesce(substr(REC_TIME, 12, 8), '00:00:00')"
        " FROM invest WHERE SECURITY = ? AND L_S = ? AND XDATE >= ?"
        " AND CATAGORY IN ('Sell', 'Cover') ORDER BY XDATE, REC_TIME"));
    s.bindAll({d.security.trimmed(), d.side, toStoredDate(d.date)});
    // Both sides are "YYYY-MM-DD HH:MM:SS" text, so text order is time order. A stored sale with
    // no REC_TIME counts as midnight of its date. A sale at exactly the entry's moment is not
    // later.
    const QString entryMoment =
        d.date.toString(Qt::ISODate) + u' ' + d.now.time().toString(QStringLiteral("HH:mm:ss"));
    bool later = false;
    // The query only narrows the rows by date, and the loop stops at the first sale whose full
    // moment is later.
    while (!later && s.next())
        later = s.text(0) > entryMoment;
    // Resets the cached statement so it can be bound again on the next call.
    s.reset();
    if (!later)
        return std::nullopt;
    return sequenceWarning(d) + QStringLiteral("The program shows that you have CLOSED "
                                               "transactions with the same name that occured "
                                               "after this date ");
}

std::optional<QString> correctionCheck(Database& db, const EntryDraft& d) {
    if (!isTrade(d.kind) || !d.correction)
        return std::nullopt;
    // Later in the order the position's rows are taken: date, entry time, then entry order,
    // so that a sale stored in the same second as the corrected row still counts.
    Statement& s = db.cached(QStringLiteral(
        "SELECT 1 FROM invest WHERE SECURITY = ?1 AND L_S = ?2 AND CATAGORY IN ('Sell', 'Cover')"
        " AND (XDATE > ?3 OR (XDATE = ?3 AND (coalesce(REC_TIME, '') > ?4"
        " OR (coalesce(REC_TIME, '') = ?4 AND ROWID > ?5)))) LIMIT 1"));
    // The corrected row's stored security, date, time and rowid place it, not the draft's edited
    // values. Numbered parameters let ?3 and ?4 be bound once and used twice.
    s.bindAll({d.correction->security, d.side, d.correction->storedDate, d.correction->recTime,
               d.correction->rowid});
    const bool found = s.next();
    s.reset();
    if (!found)
        return std::nullopt;
    return sequenceWarning(d);
}

std::optional<QString> purchaseDateCheck(Database& db, const EntryDraft& d) {
    if (!isSale(d.kind))
        return std::nullopt;
    const QString bought =
        d.kind == EntryKind::Sell ? QStringLiteral("Buy") : QStringLiteral("Short");
    // In the index's date order, the walk stops at the first purchase.
    Statement& s = db.cached(QStringLiteral("SELECT XDATE FROM invest WHERE SECURITY = ? AND"
                                            " L_S = ? AND CATAGORY = ? ORDER BY XDATE LIMIT 1"));
    s.bindAll({d.security.trimmed(), d.side, bought});
    const QString first = s.next() ? s.text(0) : QString();
    s.reset();
    // Only the date part of XDATE is compared. A sale on the day of the first purchase passes, and
    // a position with no purchase at all gives no warning.
    if (first.isEmpty() || d.date.toString(Qt::ISODate) >= first.left(10))
        return std::nullopt;
    return QStringLiteral("Warning you can not sell a security ") + bought +
           QStringLiteral(" before you purchased it!");
}

bool entryConditionsHold(const EntryDraft& d) {
    if (needsSecurity(d.kind) && d.security.trimmed().isEmpty())
        return false;
    if (!unreadableBoxes(d).isEmpty())
        return false;
    const bool shares = readBoxNumber(d.shares).positive();
    const bool price = readPrice(d.price).positive();
    // Holding is judged by totalShares above 0, not by the open flag.
    const bool held = d.position.totalShares > 0;
    switch (d.kind) {
    case EntryKind::Buy:
    case EntryKind::Short:
        return shares && price;
    case EntryKind::Sell:
        // A Sell needs a long side and a Cover a short one, and showEntryErrors reports the
        // mismatch.
        return shares && price && d.side == u"L";
    case EntryKind::Cover:
        return shares && price && d.side == u"S";
    case EntryKind::ReinvestedDividend:
        return held && shares && price;
    case EntryKind::CashDividend:
        // A cash dividend needs only what was checked above: a security and readable boxes.
        return true;
    case EntryKind::PaidInShares:
        return held && shares;
    case EntryKind::Split:
        return held && splitCategory(d.splitNew, d.splitOld).has_value();
    case EntryKind::Interest:
        return readBoxNumber(d.amount).positive();
    }
    return false;
}

QList<EntryMessage> showEntryErrors(const EntryDraft& d) {
    QList<EntryMessage> out;
    if (needsSecurity(d.kind) && d.security.trimmed().isEmpty())
        out << warning(QStringLiteral("Please enter a company names!"));
    const QList<EntryMessage> unreadable = unreadableBoxes(d);
    // Unreadable boxes end the list. Only the missing-security message can come before them.
    if (!unreadable.isEmpty())
        return out + unreadable;
    const BoxNumber shares = readBoxNumber(d.shares);
    const bool price = readPrice(d.price).positive();
    const double total = d.position.totalShares;
    const EntryMessage sharesMsg =
        warning(QStringLiteral("Please enter shares greater than zero!"));
    switch (d.kind) {
    case EntryKind::Buy:
    case EntryKind::Short:
        if (!shares.positive())
            out << sharesMsg;
        else if (!price)
            out << warning(QStringLiteral("Must enter a price greater than zero!"));
        break;
    case EntryKind::Sell:
    case EntryKind::Cover: {
        const bool sell = d.kind == EntryKind::Sell;
        // The excess over the total is checked before the positive-shares test. A missing price
        // gives an Information message for a Sell and a Warning for a Cover.
        if (total < shares.value)
            out << warning(sell ? QStringLiteral("Cannot sell more shares than you own!")
                                : QStringLiteral("Cannot cover more shares than you own!"));
        else if (!shares.positive())
            out << sharesMsg;
        else if (!price)
            out << (sell ? information(QStringLiteral("Please enter a price greater than zero!"))
                         : warning(QStringLiteral("Please enter a price greater than zero!")));
        else if (sell && d.side == u"S")
            out << warning(QStringLiteral("You cannot sell a short!!"));
        else if (!sell && d.side == u"L")
            out << warning(QStringLiteral("No short transaction to cover!"));
        break;
    }
    case EntryKind::ReinvestedDividend:
        // Here a missing price is only Information, while a missing holding or missing shares are
        // warnings.
        if (total <= 0)
            out << warning(QStringLiteral("Total shares owned must be greater than zero!"));
        else if (!shares.positive())
            out << warning(QStringLiteral("Please enter shares greater than zero"));
        else if (!price)
            out << information(QStringLiteral("Please enter a price greater than zero!"));
        break;
    case EntryKind::PaidInShares:
        if (!shares.positive())
            out << sharesMsg;
        // Without shares held the entry cannot be stored; say so rather than nothing.
        else if (total <= 0)
            out << warning(QStringLiteral("Total shares owned must be greater than zero!"));
        break;
    case EntryKind::Split: {
        const QString a = wholeNumberText(d.splitNew), b = wholeNumberText(d.splitOld);
        if (a.isEmpty() || b.isEmpty() || a == u"0" || b == u"0")
            out << warning(QString::fromLatin1(kMsgSplitFraction));
        else if (!splitCategory(a, b))
            out << warning(splitTooLong(a, b));
        // The ratio check and the total check are separate, so a split can get both messages.
        if (total <= 0)
            out << warning(QStringLiteral("Totals shares must be greater than Zero!"));
        break;
    }
    case EntryKind::Interest:
        if (!readBoxNumber(d.amount).positive())
            out << warning(QStringLiteral("Please enter Interest amount!"));
        break;
    case EntryKind::CashDividend:
        // A cash dividend adds no message of its own.
        break;
    }
    return out;
}

} // namespace holdfolio::ledger
