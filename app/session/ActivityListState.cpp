/*
 * Holds the Activity list's field table and the state that decides which invest rows the list
 * selects and in what order. The page calls showStep, choosePick, setAll, chooseView,
 * titleClicked, sortByDate and handOverTrade to change the pick, view, "All" flags and sort, and
 * listStatement turns that state into SQL text plus bound values. listAll_ trails all_: unchecking
 * "All" changes only all_, and the list narrows once a pick or view choice copies it over. The
 * direction toggle may be shared with another grid through the constructor's pointer, so clicks
 * there change which way the next click here sorts. Free functions fill the pick box, build the
 * pop-up menu and delete one row, restating its security's average-cost basis afterwards.
 */
#include "app/session/ActivityListState.h"

#include "app/valuation/AverageCost.h"

namespace holdfolio {
namespace {

using K = ActivityField::Kind;

// clang-format off
const QList<ActivityField> kFields = {
    {"SECURITY",   "Security",    K::Text,     "",            20, true},
    {"XDATE",      "Date",        K::Date,     "",            10, true},
    {"CATAGORY",   "Category",    K::Text,     "",            12, true},
    {"SHARES",     "Shares",      K::Number,   "#,##0.#####", 0,  true},
    {"PRICE",      "Price",       K::Number,   "0.00##",      0,  true},
    {"COMMISSION", "Comm",        K::Number,   "0.00",        8,  true},
    {"NET",        "Net Amt",     K::Number,   "#,##0.00",    11, true},
    {"FEES",       "Fees",        K::Number,   "#.##",        12, false},
    {"DISCOUNT",   "DISCOUNT",    K::Number,   "",            0,  false},
    {"NETD",       "NETD",        K::Number,   "",            0,  false},
    {"TAXSTATUS",  "TAXSTATUS",   K::Text,     "",            0,  false},
    {"FIRM",       "Brokerage",   K::Text,     "",            0,  true},
    {"XMEMO",      "Memo",        K::Text,     "",            25, true},
    {"CASHDIV",    "CASHDIV",     K::Number,   "",            0,  false},
    {"NEWSHARES",  "NEWSHARES",   K::Number,   "",            0,  false},
    {"REC_TIME",   "Record Time", K::DateTime, "",            0,  true},
    {"L_S",        "LS",          K::Text,     "",            0,  false},
    {"ACC_TYPE",   "Account",     K::Text,     "",            0,  false},
    {"ACC_METHOD", "AccMethod",   K::Text,     "",            0,  false},
    {"CURR_VALUE", "CURR_VALUE",  K::Number,   "",            0,  false},
    {"CASH_BAL",   "CASH_BAL",    K::Number,   "",            0,  false},
    {"SHARES_SQL", "SHARES_SQL",  K::Number,   "",            0,  false},
    {"SELLBASIS",  "SellBasis",   K::Number,   "",            0,  false},
    {"SELLGL",     "SellGL",      K::Number,   "",            0,  false},
    {"NETCASH",    "NETCASH",     K::Number,   "",            0,  false},
    {"SYMBOL",     "Symbol",      K::Text,     "",            0,  false},
};
// clang-format on

QStringList fieldNames(bool visible) {
    // Walks kFields in table order, so each field lands in exactly one of the two lists, in the
    // same order as the table.
    QStringList out;
    for (const ActivityField& f : kFields)
        if (f.visibleAtStart == visible)
            out.append(QLatin1StringView(f.name));
    return out;
}

QString directionText(bool descending) {
    return descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
}

} // namespace

const QList<ActivityField>& activityFields() {
    return kFields;
}

// Linear scan; the first case-insensitive match wins, and the pointer points into kFields itself.
const ActivityField* activityField(QStringView name) {
    for (const ActivityField& f : kFields)
        if (name.compare(QLatin1StringView(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QStringList defaultVisibleFields() {
    return fieldNames(true);
}

QStringList defaultHiddenFields() {
    return fieldNames(false);
}

ActivityListState::ActivityListState(SortDirectionToggle* toggle)
    : toggle_(toggle ? toggle : &ownToggle_) {
    // Same text showStep builds, matching the descending_ = true member initialiser.
    sortText_ = QStringLiteral("Date") + QLatin1Char(' ') + directionText(true);
}

void ActivityListState::showStep() {
    // Both flags are set so that the list widens at once, not only the box.
    all_ = true;
    listAll_ = true;
    handedSide_.clear();
    sortField_ = QStringLiteral("XDATE");
    descending_ = true;
    sortText_ = QStringLiteral("Date") + QLatin1Char(' ') + directionText(true);
    // nextAscending true makes the next titleClicked set descending_ to false.
    toggle_->nextAscending = true;
    rememberedRow = 0;
}

void ActivityListState::choosePick(const QString& pick) {
    // Both flags go off so the list narrows to this pick at once, and a side handed over earlier
    // no longer applies.
    pick_ = pick;
    all_ = false;
    listAll_ = false;
    handedSide_.clear();
}

// Checking widens the list at once; unchecking leaves listAll_ alone, so the rows stay until
// choosePick or chooseView copies the flag.
void ActivityListState::setAll(bool all) {
    all_ = all;
    if (all)
        listAll_ = true;
}

void ActivityListState::chooseView(View view) {
    view_ = view;
    pick_.clear();
    handedSide_.clear();
    // With "All" unchecked and the pick cleared, listStatement then takes its WHERE 0 branch and
    // lists nothing.
    listAll_ = all_;
}

bool ActivityListState::titleClicked(const QString& field, const QString& columnTitle) {
    // An unknown name returns false with sort field, direction and toggle all unchanged.
    const ActivityField* f = activityField(field);
    if (!f)
        return false;
    // Stores the table's own spelling rather than the caller's, so ORDER BY only ever holds a name
    // from kFields.
    sortField_ = QLatin1StringView(f->name);
    // After showStep nextAscending is true, so the first click sorts ascending and flips it; the
    // next click, on any column, sorts descending.
    descending_ = !toggle_->nextAscending;
    toggle_->nextAscending = !toggle_->nextAscending;
    sortText_ = columnTitle + QLatin1Char(' ') + directionText(descending_);
    return true;
}

// Direction and toggle are kept; only the field and text return to Date.
void ActivityListState::sortByDate() {
    sortField_ = QStringLiteral("XDATE");
    sortText_ = QStringLiteral("Date") + QLatin1Char(' ') + directionText(descending_);
}

// Narrows like choosePick in the Stocks view, but keeps the side for handedOverSide.
void ActivityListState::handOverTrade(const QString& security, const QString& side) {
    view_ = View::Stocks;
    pick_ = security;
    all_ = false;
    listAll_ = false;
    handedSide_ = side;
}

ListStatement ActivityListState::listStatement(const QString& columns) const {
    // Ties fall to the time of recording, in the same direction; ROWID makes the order total.
    const QString dir = directionText(descending_);
    // Example: PRICE descending gives " ORDER BY PRICE DESC, REC_TIME DESC, ROWID DESC".
    const QString order = QStringLiteral(" ORDER BY ") + sortField_ + dir +
                          QStringLiteral(", REC_TIME") + dir + QStringLiteral(", ROWID") + dir;
    const QString head = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM invest");
    // A cash dividend carries its security and firm, so it is listed with them like any other row
    // of that security or firm; there is no separate listing of cash dividends.
    if (listAll_)
        return {head + QStringLiteral(" WHERE SECURITY <> ''") + order, {}};
    // The pick is trimmed here and the stored column is trimmed in the Firm and Stocks queries, so
    // padded names still match.
    const QString pick = pick_.trimmed();
    // Nothing picked yet in this view: nothing to list.
    if (pick.isEmpty())
        return {head + QStringLiteral(" WHERE 0") + order, {}};
    // Tested before the view, so in either view the cash pick matches SECURITY as stored, without
    // TRIM.
    if (pick == QLatin1StringView(kCashTrans))
        return {head + QStringLiteral(" WHERE SECURITY = ?") + order, {pick}};
    // Firm names match ignoring case; the security query below adds no COLLATE clause.
    if (view_ == View::Firm)
        return {head + QStringLiteral(" WHERE TRIM(FIRM) = ? COLLATE NOCASE") + order, {pick}};
    return {head + QStringLiteral(" WHERE TRIM(SECURITY) = ?") + order, {pick}};
}

valuation::FirmFilter ActivityListState::firmFilter() const {
    // A default-constructed filter when listing everything or in the Stocks view; otherwise the
    // same trimmed pick listStatement binds.
    if (view_ != View::Firm || listAll_)
        return {};
    return {true, pick_.trimmed()};
}

QStringList pickList(Database& db, ActivityListState::View view) {
    // COALESCE makes a NULL category count as not 'Info', so such rows still supply names; names
    // empty after trimming are left out.
    Statement s = db.prepare(
        view == ActivityListState::View::Firm
            ? QStringLiteral("SELECT DISTINCT TRIM(FIRM) AS N FROM invest WHERE TRIM(FIRM) <> ''"
                             " AND COALESCE(CATAGORY, '') <> 'Info' ORDER BY N")
            : QStringLiteral("SELECT DISTINCT TRIM(SECURITY) AS N FROM invest"
                             " WHERE TRIM(SECURITY) <> '' AND COALESCE(CATAGORY, '') <> 'Info'"
                             " ORDER BY N"));
    QStringList out;
    while (s.next())
        out.append(s.text(0));
    return out;
}

QList<QuickMenuItem> quickMenuItems(const QString& security) {
    // Each caption naming a security gets it trimmed and bracketed; the third value is enabled,
    // the fourth separatorAfter.
    const QString s = QLatin1Char('[') + security.trimmed() + QLatin1Char(']');
    return {
        {"mViewSec", QStringLiteral("VIEW ") + s, false, true},
        {"MBuySec", QStringLiteral("BUY ") + s, true, false},
        {"MSellSec", QStringLiteral("SELL ") + s, true, false},
        {"MShortSec", QStringLiteral("Short ") + s, true, false},
        {"mCoverSec", QStringLiteral("COVER ") + s, true, false},
        {"MDivSec", QStringLiteral("DIVIDEND ") + s, true, false},
        {"mSplitSec", QStringLiteral("SPLIT ") + s, true, false},
        {"mCashSec", QStringLiteral("CASH TRANSACTION "), true, false},
        {"mFixedSec", QStringLiteral("FIXED INTEREST ") + s, false, true},
        {"mEDIT", QStringLiteral("EDIT ") + s, true, true},
        {"mDeleteSec", QStringLiteral("DELETE ") + s, true, true},
        {"mArrangeSec", QStringLiteral("Arrange &Columns"), true, true},
        {"Charts1", QStringLiteral("Show &Graphs"), true, false},
    };
}

QString deleteQuestion(const QString& security) {
    const QString s = security.trimmed();
    // The cash pseudo-security gets the short question; any other security is warned about its
    // basis.
    if (s == QLatin1StringView(kCashTrans))
        return QStringLiteral("Deleting \"%1\" , Are you sure?").arg(s);
    return QStringLiteral("Deleting \"") + s +
           QStringLiteral("\" could adversly affect the basis of this security, if you have ") + s +
           QStringLiteral(" transactions with a later trade date. Are you sure?");
}

bool deleteListedTransaction(Database& db, qint64 rowid) {
    // Every false return happens before tx.commit().
    DbTransaction tx(db);
    Statement find = db.prepare(QStringLiteral(
        "SELECT SECURITY FROM invest WHERE ROWID = ? AND COALESCE(CATAGORY, '') <> 'Info'"));
    find.bind(1, rowid);
    if (!find.next())
        return false;
    const QString security = find.text(0);
    find.reset();
    Statement del = db.prepare(QStringLiteral("DELETE FROM invest WHERE ROWID = ?"));
    del.bind(1, rowid);
    // Exactly one row must go; any other count returns false.
    if (del.run() != 1)
        return false;
    db.noteChange(DataChange::Transactions);
    // The later sales of the security were priced with the deleted row in the average.
    if (security.trimmed() != QLatin1StringView(kCashTrans) && !security.isEmpty())
        valuation::recalculateAverageCostBasis(db, valuation::rowsOfSecurity(db, security));
    tx.commit();
    return true;
}

} // namespace holdfolio
