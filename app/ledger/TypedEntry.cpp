/*
 * Turns a typed entry, a kind name plus optional texts for each box, into an EntryDraft or
 * CashDraft and records it through recordEntry or recordCashTransaction, or corrects a stored row
 * that editSelectedRow opens. kKindNames gives each kind name exactly one of an entry kind or a
 * cash kind, and that choice decides which draft is built. Values that are given overwrite the
 * draft's boxes; values that are absent keep the defaults (the day of `now`) or, in a correction,
 * the row's contents. A text that cannot be read turns into a refusal with one warning, before
 * anything is stored.
 */
#include "app/ledger/TypedEntry.h"

#include "common/DateText.h"

#include <QHash>
#include <QRegularExpression>

namespace holdfolio::ledger {
namespace {

// In every row of kKindNames exactly one of `entry` and `cash` is set.
struct KindName {
    const char* name;
    std::optional<EntryKind> entry;
    std::optional<CashKind> cash;
};

// The order here is the order typedKindNames lists, and so the order the unknown-kind refusal
// shows.
const KindName kKindNames[] = {
    {"buy", EntryKind::Buy, {}},
    {"sell", EntryKind::Sell, {}},
    {"short", EntryKind::Short, {}},
    {"cover", EntryKind::Cover, {}},
    {"re-div", EntryKind::ReinvestedDividend, {}},
    {"cash-div", EntryKind::CashDividend, {}},
    {"paid-in", EntryKind::PaidInShares, {}},
    {"split", EntryKind::Split, {}},
    {"interest", EntryKind::Interest, {}},
    {"deposit", {}, CashKind::Deposit},
    {"withdrawal", {}, CashKind::Withdrawal},
    {"margin-interest", {}, CashKind::MarginInterest},
    {"fees", {}, CashKind::Fees},
    {"cash-adj", {}, CashKind::CashAdjust},
};

// An exact, case-sensitive match; nullptr for an unknown name.
const KindName* findKind(const QString& name) {
    for (const KindName& k : kKindNames)
        if (name == QLatin1StringView(k.name))
            return &k;
    return nullptr;
}

// A Refused result whose single message is a Warning with the text; rowid and totals stay at their
// defaults.
EntryResult refusal(const QString& text) {
    EntryResult r;
    r.status = EntryResult::Status::Refused;
    r.messages << EntryMessage{EntryMessage::Kind::Warning, text};
    return r;
}

std::optional<QDate> readDate(const QString& text) {
    // Only ISO YYYY-MM-DD after trimming is read; a day that does not exist in its month is not a
    // valid date and is refused.
    const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString badDate(const QString& text) {
    return QStringLiteral("Date: \"%1\" is not a date (YYYY-MM-DD)!").arg(text);
}

// The card to make for a security that has none, from the symbol and type given.
std::optional<QString> cardFor(const TypedEntry& t, std::optional<SecurityCard>& card) {
    // With no symbol, or a blank one, no card is made and no error is raised, and any type given
    // is ignored.
    if (!t.symbol || t.symbol->trimmed().isEmpty())
        return std::nullopt;
    SecurityCard c;
    c.symbol = *t.symbol;
    c.type = QStringLiteral("Stock");
    if (t.type) {
        const QStringList& types = securityTypes();
        // The type matches a non-empty entry case-insensitively, and the list's own spelling is
        // stored: "mutual fund" becomes "Mutual Fund".
        const auto it = std::find_if(types.begin(), types.end(), [&](const QString& x) {
            return !x.isEmpty() && x.compare(t.type->trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (it == types.end())
            return QStringLiteral("Type: \"%1\" is not a security type; one of %2")
                .arg(*t.type, types.filter(QRegularExpression(QStringLiteral("."))).join(u", "));
        c.type = *it;
    }
    card = c;
    return std::nullopt;
}

// Fills the draft's boxes from the values given.
std::optional<QString> applyTyped(const TypedEntry& t, EntryDraft& d) {
    // Each box is overwritten only when a value was given; a bad date returns before the later
    // boxes are filled, and the caller then discards the draft.
    if (t.security)
        d.security = *t.security;
    if (t.date) {
        const auto date = readDate(*t.date);
        if (!date)
            return badDate(*t.date);
        d.date = *date;
    }
    const auto put = [](const std::optional<QString>& v, QString& box) {
        if (v)
            box = *v;
    };
    put(t.shares, d.shares);
    put(t.price, d.price);
    put(t.commission, d.commission);
    put(t.other, d.other);
    put(t.discount, d.discount);
    put(t.amount, d.amount);
    put(t.firm, d.firm);
    put(t.memo, d.memo);
    put(t.tax, d.taxStatus);
    if (t.ratio) {
        // The first number is the new shares and the second the old: "3/2" sets splitNew "3" and
        // splitOld "2".
        const auto texts = splitRatioTexts(*t.ratio);
        if (!texts)
            return QString::fromLatin1(kMsgSplitFraction);
        d.splitNew = texts->first;
        d.splitOld = texts->second;
    }
    return std::nullopt;
}

std::optional<QString> applyTyped(const TypedEntry& t, CashDraft& c) {
    if (t.date) {
        const auto date = readDate(*t.date);
        if (!date)
            return badDate(*t.date);
        c.date = *date;
    }
    if (t.amount)
        c.amount = *t.amount;
    if (t.firm)
        c.firm = *t.firm;
    if (t.memo)
        c.memo = *t.memo;
    // Set from t.firmOnly in every case, corrections included, so a correction keeps "selected
    // firm only" only when it is typed again.
    c.selectedFirmOnly = t.firmOnly;
    return std::nullopt;
}

} // namespace

const QStringList& typedKindNames() {
    // Built once, in table order, from kKindNames.
    static const QStringList names = [] {
        QStringList out;
        for (const KindName& k : kKindNames)
            out << QLatin1StringView(k.name);
        return out;
    }();
    return names;
}

bool isTypedKind(const QString& name) {
    return findKind(name) != nullptr;
}

std::optional<std::pair<QString, QString>> splitRatioTexts(const QString& ratio) {
    const QString t = ratio.trimmed();
    const qsizetype slash = t.indexOf(u'/');
    // With no slash the old side is "1", so "2" reads as 2 for 1; each side goes through
    // wholeNumberText, and if either comes out empty the ratio is refused.
    const QString a = wholeNumberText(slash < 0 ? t : t.left(slash));
    const QString b = slash < 0 ? QStringLiteral("1") : wholeNumberText(t.mid(slash + 1));
    if (a.isEmpty() || b.isEmpty())
        return std::nullopt;
    return std::pair{a, b};
}

EntryResult recordTypedEntry(Database& db, const TypedEntry& t, valuation::TotalsState& totals,
                             const QDateTime& now, AfterStore after, const AccountView& view) {
    const KindName* kind = findKind(t.kind);
    if (!kind)
        return refusal(QStringLiteral("Kind: \"%1\" is not one of %2")
                           .arg(t.kind, typedKindNames().join(u' ')));
    // The cash kinds skip the side, the position and the card.
    if (kind->cash) {
        CashDraft c;
        c.kind = *kind->cash;
        c.date = now.date();
        c.now = now;
        if (auto bad = applyTyped(t, c))
            return refusal(*bad);
        // The previous balance comes from the view's callback only for an account-wide cash
        // adjustment when one is supplied; otherwise the draft keeps its default.
        if (c.kind == CashKind::CashAdjust && !c.selectedFirmOnly && view.cashBalance)
            c.previousBalance = view.cashBalance();
        return recordCashTransaction(db, c, totals, after);
    }
    EntryDraft d;
    d.kind = *kind->entry;
    d.date = now.date();
    d.now = now;
    if (auto bad = applyTyped(t, d))
        return refusal(*bad);
    const bool shortSide = d.kind == EntryKind::Short || d.kind == EntryKind::Cover;
    // A typed side is trimmed and upper-cased, so "s" is accepted. Without one, Short and Cover
    // default to "S" and every other kind to "L".
    d.side = t.side ? t.side->trimmed().toUpper()
                    : (shortSide ? QStringLiteral("S") : QStringLiteral("L"));
    // The default is always L or S, so this refusal is reached only when a side was typed, and
    // *t.side is then set.
    if (d.side != u"L" && d.side != u"S")
        return refusal(QStringLiteral("Side: \"%1\" is neither L nor S!").arg(*t.side));
    QString security = d.security;
    checkApostrophe(security);
    // The view's position callback is used when it is given; otherwise the position is read from
    // the database.
    d.position = view.position ? view.position(security.trimmed(), d.side)
                               : loadPosition(db, security.trimmed(), d.side);
    // The card is only proposed here; recordEntry uses d.newCard only when the security has no
    // card.
    if (auto bad = cardFor(t, d.newCard))
        return refusal(*bad);
    EntryResult r = recordEntry(db, d, totals, after);
    // NeedsCard becomes a refusal naming the security, because a typed entry that gave no symbol
    // has nothing left to ask for; the warnings from the attempt are kept.
    if (r.status == EntryResult::Status::NeedsCard) {
        QList<EntryMessage> warnings = r.warnings;
        r = refusal(QStringLiteral("There is no security card for \"%1\": give its symbol (and "
                                   "type) to make one.")
                        .arg(security.trimmed()));
        r.warnings = warnings;
    }
    return r;
}

std::optional<EntryResult> correctTypedEntry(Database& db, qint64 rowid, const TypedEntry& t,
                                             valuation::TotalsState& totals, const QDateTime& now) {
    // Nothing when the row does not exist; a refusal from editSelectedRow is passed on unchanged.
    // Corrections always run the steps after storing.
    auto start = editSelectedRow(db, rowid);
    if (!start)
        return std::nullopt;
    if (start->refusal)
        return refusal(*start->refusal);
    if (start->cash) {
        CashDraft c = *start->cash;
        c.now = now;
        if (auto bad = applyTyped(t, c))
            return refusal(*bad);
        return recordCashTransaction(db, c, totals);
    }
    EntryDraft d = *start->entry;
    d.now = now;
    // The security and side are the row's; a correction never moves a row to another position.
    TypedEntry kept = t;
    kept.security.reset();
    // The boxes that are given replace the row's values, and the others keep what the row holds.
    if (auto bad = applyTyped(kept, d))
        return refusal(*bad);
    return recordEntry(db, d, totals);
}

} // namespace holdfolio::ledger
