/*
 * Holds the account schema as constant column arrays viewed through Table objects, and derives all
 * table SQL from them. Column::definition gives one column's type text, Table::createSql joins
 * these into CREATE TABLE, and createSchema runs them in creationOrder() before adding indexes.
 * Table and column lookups compare names ignoring case. fitToColumn is the write-side rule that
 * Rows.cpp applies to every bound value.
 */
#include "app/store/Schema.h"

#include "app/store/Database.h"
#include "common/Text.h"

#include <QStringList>
#include <array>

namespace holdfolio {

// Linear scan returning the first match, so "security" finds "SECURITY" at 0; -1 when no column
// matches.
int Table::indexOf(QStringView column) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (column.compare(QLatin1StringView(columns[i].name), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Points into the Table's static column array, so the pointer lives as long as that array.
const Column* Table::find(QStringView column) const {
    int i = indexOf(column);
    return i < 0 ? nullptr : &columns[size_t(i)];
}

QString Table::columnList() const {
    QStringList names;
    for (const Column& c : columns)
        names << QLatin1StringView(c.name);
    return names.join(QStringLiteral(", "));
}

// Only Text uses width: {"SECURITY", Text, 35} gives "SECURITY Char(35)", while Numeric, Date and
// DateTime ignore it, which is why they carry 0.
QString Column::definition() const {
    QString typeName;
    switch (type) {
    case ColumnType::Text:
        typeName = QStringLiteral("Char(%1)").arg(width);
        break;
    case ColumnType::Numeric:
        typeName = QStringLiteral("Numeric");
        break;
    case ColumnType::Date:
        typeName = QStringLiteral("Date");
        break;
    case ColumnType::DateTime:
        typeName = QStringLiteral("DateTime");
        break;
    }
    return QStringLiteral("%1 %2").arg(QLatin1StringView(name), typeName);
}

// For a layout table this gives "CREATE TABLE TransFields1 (FNAME Char(20), WIDTH Numeric)"; names
// go in unquoted.
QString Table::createSql() const {
    QStringList defs;
    for (const Column& c : columns)
        defs << c.definition();
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1StringView(name), defs.join(u", "));
}

namespace schema {
namespace {

using T = ColumnType;

// clang-format off

constexpr Column kInvest[] = {
    {"SECURITY", T::Text, 35},    {"XDATE", T::Date, 0},        {"SHARES", T::Numeric, 0},
    {"SHARES_SQL", T::Numeric, 0}, {"PRICE", T::Numeric, 0},      {"COMMISSION", T::Numeric, 0},
    {"FEES", T::Numeric, 0},       {"CATAGORY", T::Text, 10},     {"DISCOUNT", T::Numeric, 0},
    {"NET", T::Numeric, 0},        {"NETD", T::Numeric, 0},       {"TAXSTATUS", T::Text, 20},
    {"XMEMO", T::Text, 100},       {"C_O", T::Text, 1},           {"CASHDIV", T::Numeric, 0},
    {"NEWSHARES", T::Numeric, 0},  {"REC_TIME", T::DateTime, 0},  {"L_S", T::Text, 1},
    {"ACC_TYPE", T::Text, 20},     {"ACC_METHOD", T::Text, 25},   {"CURR_VALUE", T::Numeric, 0},
    {"CASH_BAL", T::Numeric, 0},   {"SELLGL", T::Numeric, 0},     {"SELLBASIS", T::Numeric, 0},
    {"FIRM", T::Text, 20},         {"NETCASH", T::Numeric, 0},    {"ADJSHARES", T::Numeric, 0},
    {"M", T::Text, 1},             {"DBVERSION", T::Text, 5},     {"REC_TIME_TEMP", T::DateTime, 0},
    {"SYMBOL", T::Text, 10},
};

// Column order here is the order of CREATE TABLE and columnList; each Text width is the limit
// fitToColumn cuts to.
constexpr Column kInfo[] = {
    {"SECURITY", T::Text, 35},  {"XTYPE", T::Text, 6},       {"SYMBOL", T::Text, 10},
    {"INDUSTRY", T::Text, 40},  {"EXCHANGE", T::Text, 40},   {"CURR_PRICE", T::Numeric, 0},
    {"PHONE", T::Text, 14},     {"HIGHPRICE", T::Text, 10},  {"LOWPRICE", T::Text, 10},
    {"VOLUME", T::Text, 10},    {"CHANGE1", T::Text, 10},    {"QUOTE_DATE", T::Text, 8},
    {"BID", T::Text, 10},       {"ASK", T::Text, 10},        {"LOW52", T::Text, 10},
    {"HIGH52", T::Text, 10},    {"OPEN", T::Text, 10},       {"PREVCLOSE", T::Text, 10},
    {"PERCENTD", T::Text, 10},  {"QDATE", T::Text, 10},      {"COMPANY", T::Text, 35},
    {"DIVSHARE", T::Text, 10},  {"BIDSIZE", T::Text, 10},    {"ASKSIZE", T::Text, 10},
    {"P1", T::Numeric, 0},      {"P2", T::Numeric, 0},       {"H1", T::Text, 10},
    {"H2", T::Text, 10},        {"L1", T::Text, 10},         {"L2", T::Text, 10},
    {"A1", T::Text, 10},        {"A2", T::Text, 10},         {"B1", T::Text, 10},
    {"B2", T::Text, 10},
};

// Holdings and the hot watch list share this column set.
constexpr Column kWatch[] = {
    {"SECURITY", T::Text, 35},   {"SYMBOL", T::Text, 10},    {"XTYPE", T::Text, 6},
    {"CURR_PRICE", T::Numeric, 0}, {"L_S", T::Text, 1},       {"HIGHPRICE", T::Text, 10},
    {"LOWPRICE", T::Text, 10},   {"VOLUME", T::Text, 10},    {"CHANGE1", T::Text, 10},
    {"QUOTE_DATE", T::Text, 8},  {"TOTSHARES", T::Numeric, 0}, {"AVGPRICE", T::Numeric, 0},
    {"CURRVAL", T::Numeric, 0},  {"G_L", T::Numeric, 0},     {"XPERCENT", T::Numeric, 0},
    {"NET", T::Numeric, 0},      {"XMEMO", T::Text, 100},    {"EXCHANGE", T::Text, 25},
    {"BID", T::Text, 10},        {"ASK", T::Text, 10},       {"LOW52", T::Text, 10},
    {"HIGH52", T::Text, 10},     {"OPEN", T::Text, 10},      {"PREVCLOSE", T::Text, 10},
    {"PERCENTD", T::Text, 10},   {"QDATE", T::Text, 10},     {"COMPANY", T::Text, 35},
    {"DIVSHARE", T::Text, 10},   {"BIDSIZE", T::Text, 10},   {"ASKSIZE", T::Text, 10},
    {"P1", T::Numeric, 0},       {"P2", T::Numeric, 0},      {"H1", T::Text, 10},
    {"H2", T::Text, 10},         {"L1", T::Text, 10},        {"L2", T::Text, 10},
    {"A1", T::Text, 10},         {"A2", T::Text, 10},        {"B1", T::Text, 10},
    {"B2", T::Text, 10},
};

// Five Text columns, so every value written here passes through cutToWidth.
constexpr Column kBFirm[] = {
    {"FIRM", T::Text, 20}, {"ACCOUNT", T::Text, 20}, {"PHONE", T::Text, 14},
    {"CONTACT", T::Text, 20}, {"XNOTES", T::Text, 100},
};

constexpr Column kFifo[] = {
    {"SECURITY", T::Text, 35}, {"FIRM", T::Text, 20},      {"CATAGORY", T::Text, 10},
    {"BUY", T::Date, 0},       {"SOLD", T::Date, 0},       {"SHARES", T::Numeric, 0},
    {"NET", T::Numeric, 0},    {"BASIS", T::Numeric, 0},   {"SELLGL", T::Numeric, 0},
    {"PERCENT", T::Numeric, 0}, {"PROCEEDS", T::Numeric, 0}, {"C_O", T::Text, 1},
    {"TSTAT", T::Text, 2},     {"WASHBASIS", T::Numeric, 0}, {"WASHGL", T::Numeric, 0},
    {"WASHPERCENT", T::Numeric, 0},
};

constexpr Column kAdjust[] = {
    {"SECURITY", T::Text, 35},   {"XDATE", T::Date, 0},        {"REC_TIME", T::Date, 0},
    {"SHARES", T::Numeric, 0},   {"PRICE", T::Numeric, 0},     {"COMMISSION", T::Numeric, 0},
    {"FEES", T::Numeric, 0},     {"CATAGORY", T::Text, 10},    {"NET", T::Numeric, 0},
    {"C_O", T::Text, 1},         {"L_S", T::Text, 1},          {"FIRM", T::Text, 20},
    {"UNITAVG", T::Numeric, 0},  {"SPROCEEDS", T::Numeric, 0}, {"UNADJSHARES", T::Numeric, 0},
    {"UNADJUNITAVG", T::Numeric, 0},
};

// ROR is reachable through findTable but is not in creationOrder(), so createSchema never creates
// it.
constexpr Column kRor[] = {
    {"SECURITY", T::Text, 35}, {"FIRM", T::Text, 20},    {"CATAGORY", T::Text, 10},
    {"DAYS", T::Text, 10},     {"BUY", T::Date, 0},      {"SOLD", T::Date, 0},
    {"SHARES", T::Numeric, 0}, {"PRICE", T::Numeric, 0}, {"COMM", T::Numeric, 0},
    {"PERCENT", T::Numeric, 0}, {"NET", T::Numeric, 0},  {"GL", T::Numeric, 0},
    {"ROR", T::Numeric, 0},    {"C_O", T::Text, 1},      {"L_S", T::Text, 1},
};

// One two-column set shared by all six layout tables in kLayoutTables.
constexpr Column kLayout[] = {{"FNAME", T::Text, 20}, {"WIDTH", T::Numeric, 0}};
// clang-format on

const Table kLayoutTables[] = {
    {"TransFields1", kLayout},     {"TransFields2", kLayout},    {"AcctWatchFields1", kLayout},
    {"AcctWatchFields2", kLayout}, {"HotWatchFields1", kLayout}, {"HotWatchFields2", kLayout},
};

} // namespace

// Each Table only views its array; UpdateV and HotWatch view the same kWatch, so they always have
// identical columns.
const Table invest{"invest", kInvest};
const Table info{"info", kInfo};
const Table UpdateV{"UpdateV", kWatch};
const Table HotWatch{"HotWatch", kWatch};
const Table BFirm{"BFirm", kBFirm};
const Table FIFO{"FIFO", kFifo};
const Table adjust{"adjust", kAdjust};
const Table ROR{"ROR", kRor};

// An unknown name falls back to the first layout table instead of failing, unlike findTable, which
// returns nullptr.
const Table& layoutTable(QStringView name) {
    for (const Table& t : kLayoutTables)
        if (name.compare(QLatin1StringView(t.name), Qt::CaseInsensitive) == 0)
            return t;
    return kLayoutTables[0];
}

// A function-local static, built on first call; createSchema creates tables in this order, and it
// leaves out ROR and the layout tables.
std::span<const Table* const> creationOrder() {
    static const std::array<const Table*, 7> order = {&invest, &info, &UpdateV, &HotWatch,
                                                      &BFirm,  &FIFO, &adjust};
    return order;
}

// Searches creationOrder(), then ROR, then the layout tables, so every Table defined in this file
// is found; nullptr only when none matches.
const Table* findTable(QStringView name) {
    for (const Table* t : creationOrder())
        if (name.compare(QLatin1StringView(t->name), Qt::CaseInsensitive) == 0)
            return t;
    if (name.compare(u"ROR", Qt::CaseInsensitive) == 0)
        return &ROR;
    for (const Table& t : kLayoutTables)
        if (name.compare(QLatin1StringView(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Tables come first because xsecurity needs INFO to exist; the engine matches INFO and Security to
// info.SECURITY ignoring case. CREATE TABLE has no IF NOT EXISTS, so this needs a database without
// these tables.
void createSchema(Database& db) {
    for (const Table* t : creationOrder())
        db.exec(t->createSql());
    db.exec(QStringLiteral("CREATE UNIQUE INDEX xsecurity ON INFO (Security)"));
    createIndexes(db);
}

// IF NOT EXISTS makes this repeatable on accounts that already have the index.
void createIndexes(Database& db) {
    // Read paths order a security's rows by date and entry time.
    db.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS invest_security ON invest (SECURITY, L_S, XDATE, REC_TIME)"));
}

// An unknown column, a non-Text column, or an invalid or null value is returned as given, so nulls
// stay null rather than becoming empty text. Any other value in a Text column is turned into a
// string and passed to cutToWidth with the column's width.
QVariant fitToColumn(const Table& table, QStringView column, const QVariant& value) {
    const Column* c = table.find(column);
    if (!c || c->type != ColumnType::Text || !value.isValid() || value.isNull())
        return value;
    return cutToWidth(value.toString(), c->width);
}

} // namespace schema
} // namespace holdfolio
