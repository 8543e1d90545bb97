/*
 * Turns entry and cash drafts into rows of the invest table, and loads a stored row back as a
 * draft for correction. recordEntry collects warnings and makes every refusal check before
 * writing. It then finds or makes the security card and fills a RowWrite with the columns of the
 * entry's kind. A new row is inserted whole, while a correction updates only the columns set. The
 * firm list and card price are then kept up to date, and a correction recalculates the security's
 * average cost. recordCashTransaction does the same for cash kinds with signed amounts. Both open
 * their own transaction and run afterStoreSteps only when after is AfterStore::Run.
 */
#include "app/ledger/Recording.h"

#include "app/store/Accounts.h"
#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "app/valuation/AverageCost.h"
#include "common/DateText.h"
#include "common/FormatFloat.h"
#include "common/PriceText.h"
#include "common/Text.h"

#include <QHash>
#include <array>

namespace holdfolio::ledger {
namespace {

// The columns an entry writes. A new row binds all of them (an unset one as NULL, which is
// what a column the entry leaves alone holds), so every insert runs one cached statement.
constexpr std::array kWritten = {
    "SECURITY",  "XDATE",    "SHARES", "SHARES_SQL", "PRICE",     "COMMISSION", "FEES",
    "CATAGORY",  "DISCOUNT", "NET",    "NETD",       "TAXSTATUS", "XMEMO",      "CASHDIV",
    "NEWSHARES", "REC_TIME", "L_S",    "SELLGL",     "SELLBASIS", "FIRM",       "NETCASH",
};

// The values of one row, by column of kWritten.
class RowWrite {
public:
    // Marks the column as given, so update writes it, even when the value is a null QVariant that
    // clears the stored one.
    void set(const char* column, const QVariant& value) {
        const size_t i = indexOf(column);
        values_[i] = value;
        given_[i] = true;
    }
    // Fills a column only when the entry left it unset. A split never sets SHARES_SQL, so its new
    // row gets 0.
    void setDefault(const char* column, double value) {
        if (!given_[indexOf(column)])
            set(column, value);
    }
    // An empty or unreadable box is stored as NULL rather than 0.
    void setNumber(const char* column, const BoxNumber& n) {
        set(column, n.isNumber() ? QVariant(n.value) : QVariant());
    }
    void setText(const char* column, const QString& text) {
        set(column, text.isEmpty() ? QVariant() : QVariant(text));
    }

    // Every column of kWritten is bound. Columns never set hold a default QVariant and go in as
    // NULL, so one SQL text, built once, serves every insert.
    qint64 insert(Database& db) const {
        static const QString sql = [] {
            QStringList names, marks;
            for (const char* c : kWritten) {
                names << QLatin1StringView(c);
                marks << QStringLiteral("?");
            }
            return QStringLiteral("INSERT INTO invest (%1) VALUES (%2)")
                .arg(names.join(u", "), marks.join(u", "));
        }();
        Statement& s = db.cached(sql);
        for (size_t i = 0; i < kWritten.size(); ++i)
            s.bind(int(i) + 1, fitted(i));
        s.run();
        return db.lastInsertRowId();
    }

    // Writes only the given columns. A corrected row therefore keeps its SECURITY, REC_TIME and
    // any other column the entry did not set.
    void update(Database& db, qint64 rowid) const {
        RowValues values;
        for (size_t i = 0; i < kWritten.size(); ++i)
            if (given_[i])
                values.emplace_back(QLatin1StringView(kWritten[i]), values_[i]);
        updateRow(db, schema::invest, rowid, values);
    }

private:
    // A linear search over the 21 names. A name not in kWritten reaches Q_UNREACHABLE.
    static size_t indexOf(const char* column) {
        for (size_t i = 0; i < kWritten.size(); ++i)
            if (qstrcmp(kWritten[i], column) == 0)
                return i;
        Q_UNREACHABLE();
        return 0;
    }
    // Only text can be longer than its column.
    QVariant fitted(size_t i) const {
        if (values_[i].typeId() != QMetaType::QString)
            return values_[i];
        // Texts are fitted to the invest column's size before binding.
        return schema::fitToColumn(schema::invest, QString::fromLatin1(kWritten[i]), values_[i]);
    }

    std::array<QVariant, kWritten.size()> values_;
    // All false at start, so nothing counts as given until set is called.
    std::array<bool, kWritten.size()> given_{};
};

// An amount shown by the form, read back as the number stored.
double shown(const QString& text) {
    // Reads the text as the form displays it, so a stored amount equals the rounded one shown.
    // Unreadable text gives 0.
    return parseShownAmount(text).value_or(0);
}

// Trailing blanks go whenever a memo is opened on the form.
QString memoText(const QString& memo) {
    // Only trailing whitespace is cut, so "  note \n" becomes "  note".
    qsizetype n = memo.size();
    while (n > 0 && memo.at(n - 1).isSpace())
        --n;
    return memo.left(n);
}

EntryResult refused(QList<EntryMessage> messages, QList<EntryMessage> warnings) {
    EntryResult r;
    r.status = EntryResult::Status::Refused;
    r.messages = std::move(messages);
    r.warnings = std::move(warnings);
    return r;
}

EntryResult refused(const QString& text, QList<EntryMessage> warnings) {
    // The text becomes one message of Warning kind, placed in messages, while the warnings list is
    // kept as passed.
    return refused(QList<EntryMessage>{{EntryMessage::Kind::Warning, text}}, std::move(warnings));
}

// The card's name for the security, exactly as the card has it; nothing when it has none.
std::optional<QString> cardName(Database& db, const QString& security) {
    // The name is taken back from the card, and is the one the row stores in SECURITY.
    Statement& s = db.cached(QStringLiteral("SELECT SECURITY FROM info WHERE SECURITY = ?"));
    s.bind(1, security);
    std::optional<QString> name;
    if (s.next())
        name = s.text(0);
    s.reset();
    return name;
}

QString firmText(const QString& firm) {
    // Trimmed and cut to a width of 20, the same form for the stored row and the firm list.
    return cutToWidth(firm.trimmed(), 20);
}

} // namespace

// Returns true only when a card row was changed. Without a card nothing is written and no change
// is noted.
bool setSecurityPrice(Database& db, const QString& security, double price) {
    Statement& s = db.cached(QStringLiteral("UPDATE info SET CURR_PRICE = ? WHERE SECURITY = ?"));
    s.bindAll({price, security});
    const int changed = s.run();
    s.reset();
    if (changed > 0)
        db.noteChange(DataChange::Prices);
    return changed > 0;
}

// A blank firm or one already listed adds nothing. Otherwise the firm is inserted and a Firms
// change is noted.
void recordFirm(Database& db, const QString& firm) {
    const QString name = firmText(firm);
    if (name.isEmpty())
        return;
    Statement& find = db.cached(QStringLiteral("SELECT 1 FROM BFirm WHERE FIRM = ?"));
    find.bind(1, name);
    const bool known = find.next();
    find.reset();
    if (known)
        return;
    Statement& add = db.cached(QStringLiteral("INSERT INTO BFirm (FIRM) VALUES (?)"));
    add.bind(1, name);
    add.run();
    add.reset();
    db.noteChange(DataChange::Firms);
}

// Refreshes and stores the account totals, then copies symbols for the security. Both run inside
// one DbTransaction and the refreshed totals are returned.
valuation::AccountTotals afterStoreSteps(Database& db, valuation::TotalsState& totals,
                                         const QString& security) {
    DbTransaction tx(db);
    const valuation::AccountTotals t = valuation::refreshAndStoreAccountTotals(db, totals);
    copySymbolsToTransactions(db, security);
    tx.commit();
    return t;
}

EntryResult recordEntry(Database& db, const EntryDraft& draft, valuation::TotalsState& totals,
                        AfterStore after) {
    // Worked on a copy so the trimming and kind rules below leave the caller's draft as it was.
    EntryDraft d = draft;
    QList<EntryMessage> warnings;
    // The checks made when each box is left: they warn, and OK goes on.
    if (auto w = checkApostrophe(d.security))
        warnings << *w;
    d.security = d.security.trimmed();
    // Interest is always filed under the cash security, whatever was typed.
    if (d.kind == EntryKind::Interest)
        d.security = QLatin1StringView(kCashTrans);
    const bool trade = isTrade(d.kind);
    if (trade || d.kind == EntryKind::ReinvestedDividend || d.kind == EntryKind::PaidInShares)
        if (auto w = checkDecimals(d.shares))
            warnings << *w;
    if (trade || d.kind == EntryKind::ReinvestedDividend)
        if (auto w = checkDecimals(d.price))
            warnings << *w;
    if (auto w = checkSharesOwned(d))
        warnings << *w;

    // A sale of a closed position cannot be started.
    if (isSale(d.kind) && !d.correction && !d.position.open)
        return refused(QString::fromLatin1(kMsgStartNeedsPosition), warnings);
    // Hard failures of the draft refuse before any transaction opens, with the texts from
    // showEntryErrors.
    if (!entryConditionsHold(d))
        return refused(showEntryErrors(d), warnings);

    // An entry of a larger transaction needs no savepoint of its own: nothing is written
    // before its last refusal, and a failure rolls the whole back.
    std::optional<DbTransaction> tx;
    // With AfterStore::Skip the caller owns the transaction and the after-store steps.
    if (after == AfterStore::Run)
        tx.emplace(db);
    // These checks read the database and return before anything is written, so a refusal leaves no
    // partial row.
    if (auto w = closedTradeCheck(db, d))
        return refused(*w, warnings);
    if (auto w = correctionCheck(db, d))
        return refused(*w, warnings);
    if (auto w = purchaseDateCheck(db, d))
        return refused(*w, warnings);

    // A correction keeps the stored row's security name. It is also used for the price and the
    // recalculation below.
    QString security = d.correction ? d.correction->security : d.security;
    const bool cashSecurity = d.security == QLatin1StringView(kCashTrans);
    if (!d.correction && !cashSecurity) {
        // The card's stored spelling is used for the row, so later sums by SECURITY find it.
        if (auto name = cardName(db, d.security)) {
            security = *name;
        } else {
            // No card and none offered: the result is NeedsCard, with no refusal message, so the
            // caller can ask for a card and try again.
            if (!d.newCard) {
                EntryResult r;
                r.status = EntryResult::Status::NeedsCard;
                r.warnings = warnings;
                return r;
            }
            SecurityCard card = *d.newCard;
            card.security = d.security;
            if (auto refusal = insertCard(db, card, true))
                return refused(*refusal, warnings);
            db.noteChange(DataChange::Cards);
        }
    }

    const BoxNumber shares = readBoxNumber(d.shares);
    // The kind's conditions above refuse a trade or reinvestment without a readable price.
    const double price = parsePrice(d.price.trimmed()).value_or(0.0);
    RowWrite row;
    row.set("XDATE", toStoredDate(d.date));
    row.setText("XMEMO", memoText(d.memo));
    row.set("FIRM", firmText(d.firm));
    std::optional<double> storedPrice;

    if (trade) {
        const TradeFigures f = computeTradeAmounts(d);
        // Computed amounts are read back from their shown text, so the row holds the figures the
        // form displayed.
        const double net = shown(f.net);
        row.setNumber("SHARES", shares);
        row.set("PRICE", price);
        row.set("COMMISSION", shown(f.tradingCost));
        // A correction stores no other fees. A new trade stores the value of the other box.
        row.set("FEES", d.correction ? 0.0 : readBoxNumber(d.other).value);
        row.set("NET", net);
        const bool sale = isSale(d.kind);
        // Buy and Short add shares and Sell and Cover remove them. A buy of 10 for a net of 1005
        // stores SHARES_SQL 10, NETCASH -1005 and NETD 1005.
        row.set("SHARES_SQL", sale ? -shares.value : shares.value);
        row.set("NETCASH", sale ? net : -net);
        // Buy and Sell are the long side, Short and Cover the short side.
        row.set("L_S", d.kind == EntryKind::Buy || d.kind == EntryKind::Sell ? QStringLiteral("L")
                                                                             : QStringLiteral("S"));
        if (!sale) {
            row.set("NETD", net);
        } else if (d.position.open) {
            // The average as the position summary shows it, four decimals.
            const double basis = shares.value * shown(d.position.averageText());
            // NETD takes the cost of the shares sold out of the position, not the sale's proceeds.
            row.set("NETD", -basis);
            row.set("SELLBASIS", basis);
            const double gain = net - basis;
            row.set("SELLGL", d.kind == EntryKind::Sell ? gain : -gain);
        } else {
            // No average: the basis stays as it was (empty on a new row) and the gain follows.
            double basis = 0;
            // Open sales without a position are refused above, so only corrections come here.
            // SELLBASIS is never set in this branch, so the update keeps the stored basis.
            if (d.correction) {
                Statement s =
                    db.prepare(QStringLiteral("SELECT SELLBASIS FROM invest WHERE ROWID = ?"));
                s.bind(1, d.correction->rowid);
                if (s.next())
                    basis = s.number(0);
            }
            row.set("NETD", -net);
            const double gain = net - basis;
            row.set("SELLGL", d.kind == EntryKind::Sell ? gain : -gain);
        }
        // The card's current price becomes the trade price.
        storedPrice = price;
    } else if (d.kind == EntryKind::ReinvestedDividend) {
        const DividendFigures f = computeDividendAmounts(d);
        const double net = shown(f.net);
        const BoxNumber discount = readBoxNumber(d.discount);
        row.setNumber("SHARES", shares);
        row.set("PRICE", price);
        row.set("COMMISSION", readBoxNumber(d.commission).value);
        row.setNumber("DISCOUNT", discount);
        row.set("NET", net);
        row.set("NETCASH", net);
        // NETD is the net, unless a discount was typed, in which case it is the total with the
        // discount.
        row.set("NETD", discount.empty() ? net : shown(f.totalWithDiscount));
        row.set("SHARES_SQL", shares.value);
        row.setText("TAXSTATUS", d.taxStatus);
        row.set("L_S", d.side);
        storedPrice = price;
    } else if (d.kind == EntryKind::PaidInShares) {
        // The new shares come at no cost: the position's cost is spread over more shares.
        const double net =
            shares.value * d.position.carriedCost / (shares.value + d.position.totalShares);
        row.setNumber("SHARES", shares);
        // These are set to NULL explicitly so a correction clears any stored values, not only a
        // new row.
        row.set("PRICE", QVariant());
        row.set("DISCOUNT", QVariant());
        row.set("COMMISSION", QVariant());
        row.set("NET", net);
        row.set("NETD", shown(computeDividendAmounts(d).totalWithDiscount));
        row.set("NETCASH", net);
        row.set("SHARES_SQL", shares.value);
        row.setText("TAXSTATUS", d.taxStatus);
        row.set("L_S", d.side);
        // Without a current price the card keeps the one it has.
        const QString current = d.position.currentPriceText();
        // The card price changes only when the position shows a current price.
        if (!current.isEmpty())
            storedPrice = shown(current);
    } else if (d.kind == EntryKind::Split) {
        const SplitFigures f = computeSplitAmounts(d);
        // The split's category names the ratio. Because of this, the CATAGORY caption is not
        // written for splits below.
        row.set("CATAGORY", *splitCategory(d.splitNew, d.splitOld));
        row.set("NEWSHARES", shown(f.extraShares));
        row.set("L_S", d.side);
        // The card price becomes the average price the split figures give.
        storedPrice = shown(f.averagePrice);
    } else {
        // Cash dividends and interest: the amount is the row's cash.
        const BoxNumber amount = readBoxNumber(d.amount);
        // The same typed amount goes into CASHDIV, NET, NETD and NETCASH, or NULL in all four when
        // the box is empty.
        row.setNumber("CASHDIV", amount);
        row.setNumber("NET", amount);
        row.setNumber("NETD", amount);
        row.setNumber("NETCASH", amount);
        row.setText("TAXSTATUS", d.taxStatus);
        // A row typed for the cash security is filed under the cash name, even when a card of
        // another spelling matched.
        if (d.kind == EntryKind::Interest || cashSecurity)
            security = QLatin1StringView(kCashTrans);
    }

    EntryResult result;
    result.status = EntryResult::Status::Stored;
    result.warnings = warnings;
    // A corrected row keeps its SECURITY, its REC_TIME and, since CATAGORY is set only for new
    // rows, its category.
    if (d.correction) {
        row.update(db, d.correction->rowid);
        result.rowid = d.correction->rowid;
    } else {
        row.set("SECURITY", security);
        if (d.kind != EntryKind::Split)
            row.set("CATAGORY", caption(d.kind));
        row.set("REC_TIME", toStoredDate(d.now));
        // A new row's share movements and fees start at 0 rather than empty, so sums hold.
        row.setDefault("SHARES_SQL", 0.0);
        row.setDefault("NEWSHARES", 0.0);
        row.setDefault("FEES", 0.0);
        result.rowid = row.insert(db);
    }
    db.noteChange(DataChange::Transactions);
    // Given the raw firm text, which recordFirm fits the same way as the FIRM column.
    recordFirm(db, d.firm);
    // Uses the card's spelling of the security, so the price reaches the card the row refers to.
    if (storedPrice)
        setSecurityPrice(db, security, *storedPrice);
    // Later sales were priced with the corrected row in the average.
    if (d.correction && !security.startsWith(QLatin1StringView(kCashTrans)))
        valuation::recalculateAverageCostBasis(db, valuation::rowsOfSecurity(db, security));
    // Totals are refreshed and returned only when this call owns the transaction. The commit
    // follows, so both land together.
    if (after == AfterStore::Run)
        result.totals = afterStoreSteps(db, totals, security);
    if (tx)
        tx->commit();
    return result;
}

// With selectedFirmOnly the balance is limited to the trimmed firm. The result is what
// computeCashBalance remembers, or 0 when it remembers nothing.
double previousCashBalance(Database& db, const CashDraft& draft) {
    valuation::TotalsState state;
    if (draft.selectedFirmOnly)
        state.filter = {true, draft.firm.trimmed()};
    valuation::computeCashBalance(db, state);
    return state.rememberedCash.value_or(0);
}

EntryResult recordCashTransaction(Database& db, const CashDraft& draft,
                                  valuation::TotalsState& totals, AfterStore after) {
    const BoxNumber amount = readBoxNumber(draft.amount);
    // An unreadable amount is refused before any transaction opens. A cash adjustment names its
    // box "New Cash Balance".
    if (!amount.valid())
        return refused(notANumber(draft.kind == CashKind::CashAdjust
                                      ? QStringLiteral("New Cash Balance")
                                      : QStringLiteral("Amount"),
                                  draft.amount),
                       {});
    std::optional<DbTransaction> tx;
    if (after == AfterStore::Run)
        tx.emplace(db);
    double signedAmount = amount.value;
    switch (draft.kind) {
    case CashKind::Deposit:
        break;
    case CashKind::Withdrawal:
    case CashKind::MarginInterest:
    case CashKind::Fees:
        // Money leaving the account is stored negative. A zero stays 0.0 rather than -0.0.
        signedAmount = amount.value == 0 ? 0.0 : -amount.value;
        break;
    case CashKind::CashAdjust:
        // Storing the difference makes the balance computed afterwards the one typed.
        signedAmount = amount.value - (draft.previousBalance ? *draft.previousBalance
                                                             : previousCashBalance(db, draft));
        break;
    }
    RowWrite row;
    row.set("XDATE", toStoredDate(draft.date));
    row.set("SECURITY", QLatin1StringView(kCashTrans));
    row.set("CATAGORY", cashKindName(draft.kind));
    row.set("FIRM", firmText(draft.firm));
    // Set to NULL explicitly so a corrected row loses any tax status it had.
    row.set("TAXSTATUS", QVariant());
    // CASHDIV keeps the amount as typed, while NET, NETD and NETCASH hold the signed amount.
    row.setNumber("CASHDIV", amount);
    row.set("NET", signedAmount);
    row.set("NETD", signedAmount);
    row.set("NETCASH", signedAmount);
    row.setText("XMEMO", memoText(draft.memo));
    EntryResult result;
    result.status = EntryResult::Status::Stored;
    if (draft.correction) {
        row.update(db, draft.correction->rowid);
        result.rowid = draft.correction->rowid;
    } else {
        // Only new rows get a recording time and zero share and fee columns. A correction leaves
        // its stored ones.
        row.set("REC_TIME", toStoredDate(draft.now));
        row.set("SHARES_SQL", 0.0);
        row.set("NEWSHARES", 0.0);
        row.set("FEES", 0.0);
        result.rowid = row.insert(db);
    }
    db.noteChange(DataChange::Transactions);
    // The after-store steps run for the cash security.
    if (after == AfterStore::Run)
        result.totals = afterStoreSteps(db, totals, QString::fromLatin1(kCashTrans));
    if (tx)
        tx->commit();
    return result;
}

// Returns nullopt when no row has this rowid. Otherwise it returns either a refusal, a trade or
// income draft, or a cash draft for the row.
std::optional<CorrectionStart> editSelectedRow(Database& db, qint64 rowid) {
    Statement s = db.prepare(QStringLiteral(
        "SELECT SECURITY, XDATE, SHARES, PRICE, COMMISSION, CATAGORY, DISCOUNT, TAXSTATUS, XMEMO,"
        " CASHDIV, REC_TIME, L_S, FIRM FROM invest WHERE ROWID = ?"));
    s.bind(1, rowid);
    if (!s.next())
        return std::nullopt;
    // A NULL column becomes an empty box, and a number becomes its plain text.
    const auto number = [&](int column) {
        return s.isNull(column) ? QString() : plainNumberText(s.number(column));
    };
    CorrectedRow corrected;
    corrected.rowid = rowid;
    corrected.security = s.text(0);
    // Trimmed so the caption matches the keys of the lookup tables below.
    corrected.category = s.text(5).trimmed();
    corrected.storedShares = s.number(2);
    corrected.storedDate = s.text(1);
    corrected.recTime = s.text(10);
    const QString security = corrected.security.trimmed();
    const QString& category = corrected.category;
    // A date that cannot be read gives an invalid QDate, taken from a default QDateTime.
    const QDate date = fromStoredDate(corrected.storedDate).value_or(QDateTime()).date();

    CorrectionStart start;
    // Every category starting with "Split" is refused before the other lookups.
    if (category.startsWith(u"Split")) {
        start.refusal = QString::fromLatin1(kMsgNoSplitCorrection);
        return start;
    }
    static const QHash<QString, EntryKind> kinds = {
        {QStringLiteral("Buy"), EntryKind::Buy},
        {QStringLiteral("Sell"), EntryKind::Sell},
        {QStringLiteral("Short"), EntryKind::Short},
        {QStringLiteral("Cover"), EntryKind::Cover},
        {QStringLiteral("Re-Div"), EntryKind::ReinvestedDividend},
        {QStringLiteral("Cash-Div"), EntryKind::CashDividend},
        {QStringLiteral("PdInShares"), EntryKind::PaidInShares},
        {QStringLiteral("Interest"), EntryKind::Interest},
    };
    // The row needs a non-blank security and one of these captions. Any other category falls
    // through to the cash checks, then to the refusal.
    if (!security.isEmpty() && kinds.contains(category)) {
        EntryDraft d;
        d.kind = kinds.value(category);
        d.security = security;
        d.date = date;
        d.shares = number(2);
        d.price = number(3);
        d.commission = number(4);
        // The other-fees box starts at 0, matching the FEES that recordEntry stores for a
        // correction.
        d.other = QStringLiteral("0");
        d.discount = number(6);
        d.taxStatus = s.text(7).trimmed();
        d.memo = memoText(s.text(8));
        d.amount = number(9);
        d.side = s.text(11);
        d.firm = s.text(12).trimmed();
        d.correction = corrected;
        // The statement is reset before loadPosition reads the database for the stored security
        // and side.
        s.reset();
        d.position = loadPosition(db, corrected.security, d.side);
        start.entry = d;
        return start;
    }
    if (security == QLatin1StringView(kCashTrans)) {
        static const QHash<QString, CashKind> cashKinds = {
            {QStringLiteral("Deposit"), CashKind::Deposit},
            {QStringLiteral("Withdrawal"), CashKind::Withdrawal},
            {QStringLiteral("Margin Int"), CashKind::MarginInterest},
            {QStringLiteral("Fees"), CashKind::Fees},
        };
        // Cash adjustments are refused, since they store a difference rather than the typed
        // balance.
        if (category == u"Cash Adj") {
            start.refusal = QString::fromLatin1(kMsgNoCashAdjCorrection);
            return start;
        }
        if (cashKinds.contains(category)) {
            CashDraft c;
            c.kind = cashKinds.value(category);
            c.date = date;
            c.amount = number(9);
            c.memo = memoText(s.text(8));
            c.firm = s.text(12).trimmed();
            c.correction = corrected;
            start.cash = c;
            return start;
        }
    }
    // Reached for a blank security, a cash row with an unknown category, or a non-cash row whose
    // category matches no kind.
    start.refusal = QString::fromLatin1(kMsgNoSecurity);
    return start;
}

} // namespace holdfolio::ledger
