/*
 * Holds the fixed catalogue of report definitions and looks entries up by position or key. Each
 * entry gives its key and titles, its statement, an optional table, date column and category list
 * with an In or NotIn operator, and the calculation to run first. It also gives its columns, an
 * optional group column and group title, and its group totals, summary totals and figures. Every
 * value comes from a ValueSource of up to three signed column terms, optionally a percent of
 * another column. A total's first field is the position of the column it sits under.
 */
#include "app/reports/ReportCatalogue.h"

namespace holdfolio::reports {
namespace {

using K = CellKind;

// A single column with sign +1; the two unnamed terms are skipped when the source is bound.
constexpr ValueSource field(const char* column) {
    return {{Term{1, column}, Term{}, Term{}}, nullptr};
}
// COMMISSION + FEES: what a trade cost in all.
constexpr ValueSource kComm = {{Term{1, "COMMISSION"}, Term{1, "FEES"}, Term{}}, nullptr};
// NET minus COMMISSION plus FEES: NET 1010, COMMISSION 15 and FEES 5 give 1000. A null term is
// skipped rather than making the sum empty.
constexpr ValueSource kGross = {{Term{1, "NET"}, Term{-1, "COMMISSION"}, Term{1, "FEES"}}, nullptr};
// SELLGL as a percent of SELLBASIS: 50 over 200 gives 25. A null or zero basis leaves the cell
// empty.
constexpr ValueSource kSellPercent = {{Term{1, "SELLGL"}, Term{}, Term{}}, "SELLBASIS"};
// SHARES_SQL plus NEWSHARES. A row where only one of them is set still adds that one.
constexpr ValueSource kAllShares = {{Term{1, "SHARES_SQL"}, Term{1, "NEWSHARES"}, Term{}}, nullptr};

// Categories for Buy History; Sell History and Sell FIFO share kSellList.
constexpr const char* kBuyList[] = {"Buy",   "Re-Div",     "Cash Trans", "Split",
                                    "Short", "PdInShares", "Cash-Div",   "Interest"};
constexpr const char* kSellList[] = {"Sell", "Cover"};
// Shared by Transaction History and Data History, which also share kTransStatement.
constexpr const char* kTransList[] = {"Buy",        "Sell",     "Cover",   "Re-Div",
                                      "Cash Trans", "Split",    "Short",   "PdInShares",
                                      "Cash-Div",   "Interest", "Deposit", "Withdrawal",
                                      "Margin Int", "Cash Adj", "Fees"};
// Used with NotIn by Brokerage History, so that report takes every category except Info.
constexpr const char* kInfoList[] = {"Info"};

// clang-format off

// 0 Quote Performance
constexpr ColumnSpec kQuoteColumns[] = {
    {"Security", field("SECURITY"), K::Text, nullptr, 20},
    {"Volume", field("VOLUME"), K::Text, "#,###.#####", 9},
    {"Price", field("CURR_PRICE"), K::Number, "0.0000", 9},
    {"Shares", field("TOTSHARES"), K::Number, ",###,###.00", 11},
    {"Value", field("CURRVAL"), K::Number, ",###,###.00", 12},
    {"Percent", field("XPERCENT"), K::Number, "0.00%", 8},
    {"Gain/Loss", field("G_L"), K::Number, ",###,###.00", 11},
    {"High", field("HIGHPRICE"), K::Text, nullptr, 8},
    {"Low", field("LOWPRICE"), K::Text, nullptr, 8},
    {"Change", field("CHANGE1"), K::Text, nullptr, 7},
    {"Date", field("QUOTE_DATE"), K::Text, nullptr, 8},
    {"Avg Price", field("AVGPRICE"), K::Number, "0.0000", 9},
    {"L_S", field("L_S"), K::Text, nullptr, 3},
};
// Totals under columns 3 (Shares), 4 (Value) and 6 (Gain/Loss). A nullptr mask falls back to
// kDefaultAmountMask.
constexpr TotalSpec kQuoteSummary[] = {
    {3, field("TOTSHARES"), nullptr},
    {4, field("CURRVAL"), kMoneyMask},
    {6, field("G_L"), kMoneyMask},
};
// Figures are added only when the report has rows.
constexpr Figure kHoldingsFigures[] = {Figure::TotalLong, Figure::TotalShort, Figure::CashBalance,
                                       Figure::PercentTotal};

// 1 Buy History
constexpr ColumnSpec kBuyColumns[] = {
    {"Trade Date", field("XDATE"), K::Date, nullptr, 10},
    {"Security", field("SECURITY"), K::Text, nullptr, 20},
    {"Shares", field("SHARES"), K::Number, ",###,###.00", 11},
    {"Price", field("PRICE"), K::Number, "0.00", 9},
    {"Gross Amt", kGross, K::Number, kDollarAmountMask, 12},
    {"Comm", kComm, K::Number, kDollarAmountMask, 9},
    {"Net Amt", field("NET"), K::Number, ",###,###.00", 12},
    {"Category", field("CATAGORY"), K::Text, nullptr, 10},
    {"Firm", field("FIRM"), K::Text, nullptr, 14},
};
// Columns 2 to 6 are Shares, Gross Amt, Comm and Net Amt, skipping Price at 3. The same list
// serves as both group and summary totals.
constexpr TotalSpec kBuyTotals[] = {
    {2, field("SHARES"), nullptr},
    {4, kGross, kDollarAmountMask},
    {5, kComm, kDollarAmountMask},
    {6, field("NET"), kDollarAmountMask},
};

// 2 Sell History [Avg Cost]
constexpr ColumnSpec kSellColumns[] = {
    {"Trade Date", field("XDATE"), K::Date, nullptr, 10},
    {"Security", field("SECURITY"), K::Text, nullptr, 20},
    {"Shares", field("SHARES"), K::Number, ",###,###.00", 11},
    {"Price", field("PRICE"), K::Number, nullptr, 9},
    {"Net Amt", field("NET"), K::Number, kDollarAmountMask, 12},
    {"Cost Basis", field("SELLBASIS"), K::Number, ",###,###.00", 12},
    {"Comm", kComm, K::Number, nullptr, 9},
    {"Gain/Loss", field("SELLGL"), K::Number, ",###,###.00", 11},
    {"Percent%", kSellPercent, K::Number, "0.00%", 9},
    {"Firm", field("FIRM"), K::Text, nullptr, 14},
};
// Under Shares (2), Net Amt (4), Comm (6) and Gain/Loss (7), with the default mask per group. The
// summary below repeats these with the dollar mask.
constexpr TotalSpec kSellGroupTotals[] = {
    {2, field("SHARES"), nullptr},
    {4, field("NET"), nullptr},
    {6, kComm, nullptr},
    {7, field("SELLGL"), nullptr},
};
// The same columns as kSellGroupTotals, with the dollar mask except on Shares.
constexpr TotalSpec kSellSummary[] = {
    {2, field("SHARES"), nullptr},
    {4, field("NET"), kDollarAmountMask},
    {6, kComm, kDollarAmountMask},
    {7, field("SELLGL"), kDollarAmountMask},
};

// 3 Sell [FIFO]
constexpr ColumnSpec kFifoColumns[] = {
    {"Security", field("SECURITY"), K::Text, nullptr, 20},
    {"Category", field("CATAGORY"), K::Text, nullptr, 8},
    {"Shares", field("SHARES"), K::Number, ",###,###.00", 11},
    {"Proceeds", field("PROCEEDS"), K::Number, kDollarAmountMask, 12},
    {"Cost Basis", field("BASIS"), K::Number, nullptr, 12},
    {"Gain/Loss", field("SELLGL"), K::Number, nullptr, 11},
    {"Pcnt%", field("PERCENT"), K::Number, "0.00%", 8},
    {"Date Open", field("BUY"), K::Date, nullptr, 10},
    {"Date Sold", field("SOLD"), K::Date, nullptr, 10},
    {"Tax Status", field("TSTAT"), K::Text, nullptr, 6},
    {"Firm", field("FIRM"), K::Text, nullptr, 12},
};
// Under Shares (2), Proceeds (3) and Gain/Loss (5); Cost Basis at 4 gets no total.
constexpr TotalSpec kFifoGroupTotals[] = {
    {2, field("SHARES"), nullptr},
    {3, field("PROCEEDS"), nullptr},
    {5, field("SELLGL"), nullptr},
};
// Only Proceeds takes the dollar mask here; Shares and Gain/Loss fall back to the default.
constexpr TotalSpec kFifoSummary[] = {
    {2, field("SHARES"), nullptr},
    {3, field("PROCEEDS"), kDollarAmountMask},
    {5, field("SELLGL"), nullptr},
};

// 4 Security Information
constexpr ColumnSpec kInfoColumns[] = {
    {"Security", field("SECURITY"), K::Text, nullptr, 24},
    {"Industry", field("INDUSTRY"), K::Text, nullptr, 22},
    {"Symbol", field("SYMBOL"), K::Text, nullptr, 10},
    {"Exchange", field("EXCHANGE"), K::Text, nullptr, 18},
    {"Company Phone #", field("PHONE"), K::Text, nullptr, 15},
};

// 5 Portfolio Type
constexpr ColumnSpec kTypeColumns[] = {
    {"Security", field("SECURITY"), K::Text, nullptr, 22},
    {"Symbol", field("SYMBOL"), K::Text, nullptr, 10},
    {"Type", field("XTYPE"), K::Text, nullptr, 7},
    {"Shares Held", field("TOTSHARES"), K::Number, nullptr, 12},
    {"Current Value", field("CURRVAL"), K::Number, nullptr, 14},
    {"Gain / Loss UR", field("G_L"), K::Number, nullptr, 14},
    {"L_S", field("L_S"), K::Text, nullptr, 3},
};
// Under Shares Held (3), Current Value (4) and Gain / Loss UR (5).
constexpr TotalSpec kTypeGroupTotals[] = {
    {3, field("TOTSHARES"), nullptr},
    {4, field("CURRVAL"), kDollarAmountMask},
    {5, field("G_L"), kDollarAmountMask},
};
// The same columns as the group totals, with kMoneyMask on the two amounts.
constexpr TotalSpec kTypeSummary[] = {
    {3, field("TOTSHARES"), nullptr},
    {4, field("CURRVAL"), kMoneyMask},
    {5, field("G_L"), kMoneyMask},
};
// The holdings figures without PercentTotal.
constexpr Figure kTypeFigures[] = {Figure::TotalLong, Figure::TotalShort, Figure::CashBalance};

// 6 Cash Transactions
constexpr ColumnSpec kCashColumns[] = {
    {"Catagory", field("CATAGORY"), K::Text, nullptr, 10},
    {"Security", field("SECURITY"), K::Text, nullptr, 12},
    {"Amount", field("NETD"), K::Number, "###,###.00", 12},
    {"Date", field("XDATE"), K::Date, nullptr, 10},
    {"Tax Status", field("TAXSTATUS"), K::Text, nullptr, 18},
    {"Memo", field("XMEMO"), K::Text, nullptr, 24},
    {"Brokerage Firm", field("FIRM"), K::Text, nullptr, 14},
};
// The one total sits under Amount (2) and serves for both each category group and the whole
// report.
constexpr TotalSpec kCashTotals[] = {
    {2, field("NETD"), kDollarAmountMask},
};

// 7 Transaction History
constexpr ColumnSpec kTransColumns[] = {
    {"Security", field("SECURITY"), K::Text, nullptr, 20},
    {"Shares", field("SHARES_SQL"), K::Number, nullptr, 11},
    {"Price", field("PRICE"), K::Number, nullptr, 9},
    {"Net Amt", field("NET"), K::Number, "###,###.00", 12},
    {"Comm", kComm, K::Number, nullptr, 9},
    {"Category", field("CATAGORY"), K::Text, nullptr, 10},
    {"Trade Date", field("XDATE"), K::Date, nullptr, 10},
    {"Gain/Loss (Avg Cost)", field("SELLGL"), K::Number, nullptr, 12},
    {"Firm", field("FIRM"), K::Text, nullptr, 14},
};
// Under Shares (1) and Comm (4).
constexpr TotalSpec kTransGroupTotals[] = {
    {1, field("SHARES_SQL"), nullptr},
    {4, kComm, nullptr},
};
// As the group totals, with the dollar mask on Comm.
constexpr TotalSpec kTransSummary[] = {
    {1, field("SHARES_SQL"), nullptr},
    {4, kComm, kDollarAmountMask},
};

// 8 Brokerage History
constexpr ColumnSpec kFirmColumns[] = {
    {"Security", field("SECURITY"), K::Text, nullptr, 20},
    {"Price", field("PRICE"), K::Number, nullptr, 10},
    {"Net Amt", field("NET"), K::Number, nullptr, 12},
    {"Comm", kComm, K::Number, nullptr, 9},
    {"Category", field("CATAGORY"), K::Text, nullptr, 10},
    {"Brokerage Firm", field("FIRM"), K::Text, nullptr, 14},
    {"Trade Date", field("XDATE"), K::Date, nullptr, 10},
    {"Shares", field("SHARES_SQL"), K::Number, nullptr, 11},
    {"Adjust Shrs", field("NEWSHARES"), K::Number, nullptr, 11},
};
// Column 2 shows NET, but its total sums NETCASH and is labelled "Net Cash". Column 7's total adds
// NEWSHARES to the shares shown there.
constexpr TotalSpec kFirmTotals[] = {
    {2, field("NETCASH"), nullptr, "Net Cash"},
    {3, kComm, nullptr},
    {7, kAllShares, nullptr},
};

// 9 Rate Of Return
constexpr ColumnSpec kRorColumns[] = {
    {"Security", field("SECURITY"), K::Text, nullptr, 20},
    {"1st Trade", field("BUY"), K::Date, nullptr, 10},
    {"Current/Sold", field("SOLD"), K::Date, nullptr, 10},
    {"Category", field("CATAGORY"), K::Text, nullptr, 8},
    {"Shares", field("SHARES"), K::Number, nullptr, 11},
    {"Price", field("PRICE"), K::Number, nullptr, 9},
    {"Basis", field("NET"), K::Number, nullptr, 12},
    {"Gain/Loss", field("GL"), K::Number, nullptr, 11},
    {"Days", field("DAYS"), K::Text, nullptr, 6},
    {"ROR%", field("ROR"), K::Number, nullptr, 9},
    {"Status", field("C_O"), K::Text, nullptr, 6},
    {"L_S", field("L_S"), K::Text, nullptr, 3},
};
// The only report with money-weighted figures; its calculation builds the ROR table first.
constexpr Figure kRorFigures[] = {Figure::MoneyWeighted};

// 10 Data History
constexpr ColumnSpec kRawColumns[] = {
    {"Security", field("SECURITY"), K::Text, nullptr, 20},
    {"Trade Date", field("XDATE"), K::Date, nullptr, 10},
    {"Price", field("PRICE"), K::Number, ",###,###.00", 10},
    {"Shares", field("SHARES"), K::Number, ",###,###.00", 11},
    {"Com", field("COMMISSION"), K::Number, nullptr, 9},
    {"Category", field("CATAGORY"), K::Text, nullptr, 10},
    {"Firm", field("FIRM"), K::Text, nullptr, 14},
    {"Fees", field("FEES"), K::Number, nullptr, 8},
    {"Net Amt", field("NET"), K::Number, nullptr, 12},
};

// Ordered by XTYPE first, so each type's rows are adjacent and form a single group.
constexpr const char* kHoldingsByType =
    "SELECT * FROM UpdateV WHERE TOTSHARES > 0 ORDER BY XTYPE, SECURITY";
// Each statement with a %1 placeholder belongs to an entry that also names a table, a date column
// and a category list.
constexpr const char* kTransStatement =
    "SELECT * FROM invest WHERE %1 ORDER BY XDATE, SECURITY, CATAGORY";

// A group breaks at each change of its column between consecutive rows, so each statement's ORDER
// BY decides how rows gather. reportIndex returns positions in this array, so reordering entries
// changes those indices.
const ReportDefinition kCatalogue[] = {
    {"QUOTE", "Quote Performance", "&Quote Performance", "qryHoldings",
     "SELECT * FROM UpdateV WHERE TOTSHARES > 0 ORDER BY SYMBOL", nullptr, nullptr, {},
     ListOperator::In, false, Calculation::Holdings,
     "Quote Performance Report", true, kQuoteColumns, nullptr, nullptr, {}, kQuoteSummary,
     kHoldingsFigures},
    {"BUYHIST", "Buy History", "&Buy History", "qryHistory",
     "SELECT * FROM invest WHERE %1 ORDER BY SECURITY, XDATE", "invest", "XDATE", kBuyList,
     ListOperator::In, true, Calculation::None,
     "Buy History Report", true, kBuyColumns, "SECURITY", "Security", kBuyTotals, kBuyTotals, {}},
    {"SELLHIST", "Sell [Avg Cost]", "&Sell History [Avg Cost]", "qryHistory",
     "SELECT * FROM invest WHERE %1 ORDER BY SECURITY, XDATE, CATAGORY", "invest", "XDATE",
     kSellList, ListOperator::In, true, Calculation::None,
     "Sell History Report  [Avg Cost]", true, kSellColumns, "SECURITY", "Security",
     kSellGroupTotals, kSellSummary, {}},
    {"FIFO", "Sell [FIFO]", "Sell History [FIFO]", "qryFifo",
     "SELECT * FROM FIFO WHERE %1 ORDER BY SECURITY, SOLD, CATAGORY", "FIFO", "SOLD", kSellList,
     ListOperator::In, true, Calculation::Fifo,
     "Sell History Report [Fifo]", true, kFifoColumns, "SECURITY", "Security", kFifoGroupTotals,
     kFifoSummary, {}},
    {"INFO", "Security Information ", "Security &Information", "qrySecInfo",
     "SELECT info.SECURITY, info.XTYPE, info.SYMBOL, info.INDUSTRY, info.EXCHANGE, info.PHONE "
     "FROM info ORDER BY info.SECURITY",
     nullptr, nullptr, {}, ListOperator::In, false, Calculation::None,
     "Security Information", true, kInfoColumns, nullptr, nullptr, {}, {}, {}},
    {"TYPE", "Portfolio Type", "&Portfolio Type", "qryHoldings", kHoldingsByType, nullptr,
     nullptr, {}, ListOperator::In, false, Calculation::Holdings,
     "Portfolio Value By Investment Type", true, kTypeColumns, "XTYPE", "Type", kTypeGroupTotals,
     kTypeSummary, kTypeFigures},
    {"CASH", "Cash Transactions", "&Cash Transactions", "qryCash",
     "SELECT invest.SECURITY, invest.XDATE, invest.CATAGORY, invest.TAXSTATUS, invest.FIRM, "
     "invest.NETD, invest.XMEMO FROM invest WHERE invest.SECURITY = 'Cash Trans' "
     "ORDER BY invest.SECURITY, invest.XDATE, invest.CATAGORY",
     nullptr, nullptr, {}, ListOperator::In, false, Calculation::None,
     "Cash Transaction Report", true, kCashColumns, "CATAGORY", "Catagory", kCashTotals,
     kCashTotals, {}},
    {"TRANSHIST", "Transaction History", "Transaction History", "qryHistory", kTransStatement,
     "invest", "XDATE", kTransList, ListOperator::In, true, Calculation::None,
     "Transaction Export Report", true, kTransColumns, "SECURITY", "Security", kTransGroupTotals,
     kTransSummary, {}},
    {"FIRMHIST", "Brokerage History", "Brokerage History", "qryFirmHist",
     "SELECT * FROM invest WHERE %1 ORDER BY FIRM, XDATE", "invest", "XDATE", kInfoList,
     ListOperator::NotIn, true, Calculation::None,
     "Brokerage Firm History ", true, kFirmColumns, "FIRM", "Brokerage Firm", kFirmTotals,
     kFirmTotals, {}},
    {"XROR", "Rate Of Return (ROR)", "Rate Of Return (ROR)", "qryRResult",
     "SELECT * FROM ROR ORDER BY BUY", nullptr, nullptr, {}, ListOperator::In, false,
     Calculation::RateOfReturn,
     "Rate Of Return Estimation (ROR) (IRR)", true, kRorColumns, nullptr, nullptr, {}, {},
     kRorFigures},
    {"RAW", "Data History  (Txt,Html,Csv)", "Data History [Txt,Html,Csv]", "qryHistory",
     kTransStatement, "invest", "XDATE", kTransList, ListOperator::In, false, Calculation::None,
     nullptr, false, kRawColumns, nullptr, nullptr, {}, {}, {}},
};

// clang-format on

} // namespace

// The whole catalogue, in its declared order.
std::span<const ReportDefinition> reportCatalogue() {
    return kCatalogue;
}

// Null when no entry has the key.
const ReportDefinition* findReport(QStringView key) {
    const int i = reportIndex(key);
    return i < 0 ? nullptr : &kCatalogue[i];
}

// A linear scan with a case-insensitive compare: "quote" finds "QUOTE". The first match wins, and
// -1 means no entry has the key.
int reportIndex(QStringView key) {
    for (size_t i = 0; i < std::size(kCatalogue); ++i)
        if (key.compare(QLatin1StringView(kCatalogue[i].key), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace holdfolio::reports
