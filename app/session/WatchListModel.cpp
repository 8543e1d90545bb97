/*
 * Presents a watch list's query result as a Qt table whose columns are chosen by field name.
 * reload stores each result row as a variant list and the result's upper-cased column names. value
 * finds a field by name, so the shown columns in shown_ need not follow the result's order. data
 * formats cells with the number pictures of the shapes table and picks cell colours. setData
 * writes through editWatchCell and then reads the edited row again by ROWID.
 */
#include "app/session/WatchListModel.h"

#include "app/session/ActivityListModel.h"
#include "common/FormatFloat.h"

namespace holdfolio {
namespace {

// A field's header title and the number picture its values are shown with.
struct FieldShape {
    const char* field;
    const char* title;
    const Picture* picture; // null: text as stored
};

// Field names match exactly and case-sensitively in shape(). A field missing from this table shows
// its own name as title and its text as stored.
const QList<FieldShape>& shapes() {
    static const QList<FieldShape> s = {
        {"SYMBOL", "Symbol", nullptr},
        {"SECURITY", "Security", nullptr},
        {"CURR_PRICE", "Price", &pictures::kUnitPrice},
        {"CHANGE1", "Change", nullptr},
        {"PERCENTD", "% Change", nullptr},
        {"VOLUME", "Volume", nullptr},
        {"TOTSHARES", "Shares", &pictures::kShares},
        {"AVGPRICE", "Avg Price", &pictures::kUnitPrice},
        {"NET", "Cost", &pictures::kSignedMoney},
        {"CURRVAL", "Value", &pictures::kSignedMoney},
        {"G_L", "Gain/Loss", &pictures::kSignedMoney},
        {"XPERCENT", "Gain %", &pictures::kPercent},
        {"L_S", "L/S", nullptr},
        {"COMPANY", "Company", nullptr},
        {"EXCHANGE", "Exchange", nullptr},
        {"BID", "Bid", nullptr},
        {"ASK", "Ask", nullptr},
        {"LOWPRICE", "Low", nullptr},
        {"HIGHPRICE", "High", nullptr},
        {"OPEN", "Open", nullptr},
        {"PREVCLOSE", "Prev Close", nullptr},
        {"LOW52", "52 Wk Low", nullptr},
        {"HIGH52", "52 Wk High", nullptr},
        {"QDATE", "Date", nullptr},
        {"QUOTE_DATE", "Time", nullptr},
        {"XMEMO", "Memo", nullptr},
    };
    return s;
}

// Linear search; null for a field the table does not list.
const FieldShape* shape(const QString& field) {
    for (const FieldShape& s : shapes())
        if (field == QLatin1StringView(s.field))
            return &s;
    return nullptr;
}

} // namespace

WatchListModel::WatchListModel(QObject* parent) : QAbstractTableModel(parent) {}

const QStringList& WatchListModel::fields(WatchList list) {
    static const QStringList account = {
        "SYMBOL",    "SECURITY",  "CURR_PRICE", "CHANGE1", "PERCENTD", "VOLUME",
        "TOTSHARES", "AVGPRICE",  "CURRVAL",    "G_L",     "XPERCENT", "L_S",
        "COMPANY",   "EXCHANGE",  "BID",        "ASK",     "LOWPRICE", "HIGHPRICE",
        "OPEN",      "PREVCLOSE", "LOW52",      "HIGH52",  "QDATE",    "QUOTE_DATE"};
    // The Hot Watch list has no holding figures such as shares, cost or gain, so those fields
    // cannot be chosen for it.
    static const QStringList hot = {"SYMBOL", "COMPANY",    "CURR_PRICE", "CHANGE1",  "PERCENTD",
                                    "VOLUME", "BID",        "ASK",        "LOWPRICE", "HIGHPRICE",
                                    "OPEN",   "PREVCLOSE",  "LOW52",      "HIGH52",   "EXCHANGE",
                                    "QDATE",  "QUOTE_DATE", "XMEMO"};
    return list == WatchList::Hot ? hot : account;
}

void WatchListModel::reload(Database* db, WatchList list, const ListOrder& order) {
    beginResetModel();
    db_ = db;
    // Only a change of list resets the shown fields; reloading the same list keeps the layout set
    // by setColumns.
    if (list != list_)
        shown_ = fields(list);
    list_ = list;
    order_ = order;
    rows_.clear();
    columns_.clear();
    try {
        if (db) {
            Statement s = db->prepare(listQuerySql(list, order));
            while (s.next()) {
                // Column names come from the first row read. An empty result leaves columns_
                // empty, and there are no rows to look up anyway.
                if (columns_.isEmpty())
                    for (int c = 0; c < s.columnCount(); ++c)
                        columns_ << s.columnName(c).toUpper();
                QVariantList row;
                row.reserve(s.columnCount());
                for (int c = 0; c < s.columnCount(); ++c)
                    row << s.value(c);
                rows_ << row;
            }
        }
    } catch (...) {
        // The reset is ended before the exception leaves, so attached views are not left inside a
        // model reset.
        rows_.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

QVariant WatchListModel::value(int row, const QString& field) const {
    // Both sides are upper case, so "symbol" finds the SYMBOL column.
    const qsizetype c = columns_.indexOf(field.toUpper());
    if (row < 0 || row >= rows_.size() || c < 0)
        return {};
    return rows_.at(row).at(c);
}

qint64 WatchListModel::rowId(int row) const {
    // Column 0 is the ROWID; -1 marks a row outside the list.
    return row >= 0 && row < rows_.size() ? rows_.at(row).at(0).toLongLong() : -1;
}

// Fields the current list does not offer are dropped. The rest keep the given order, and a field
// given twice shows twice.
void WatchListModel::setColumns(const QStringList& columns) {
    beginResetModel();
    shown_.clear();
    // Only the list's own fields can show.
    for (const QString& c : columns)
        if (fields(list_).contains(c))
            shown_.append(c);
    endResetModel();
}

WatchHandOver WatchListModel::handOver(int row) const {
    const auto text = [&](const char* field) {
        return value(row, QString::fromLatin1(field)).toString().trimmed();
    };
    WatchHandOver h;
    h.security = text("SECURITY");
    // A row without SECURITY text (the Hot Watch fields have none) hands over its COMPANY instead.
    if (h.security.isEmpty())
        h.security = text("COMPANY");
    h.symbol = text("SYMBOL");
    h.side = text("L_S");
    h.memo = text("XMEMO");
    h.exchange = text("EXCHANGE");
    // The price as the grid shows it, whichever column the layout puts it in (the third of
    // the Hot Watch default layout).
    h.price = display(QStringLiteral("CURR_PRICE"), value(row, QStringLiteral("CURR_PRICE")));
    return h;
}

int WatchListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int WatchListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown_.size());
}

QString WatchListModel::display(const QString& field, const QVariant& value) {
    // Null shows empty. For a field with a picture, text that is not a number also shows empty:
    // CURR_PRICE "n/a" gives "". Any other value is shown trimmed.
    if (value.isNull())
        return {};
    const FieldShape* s = shape(field);
    if (s && s->picture) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? s->picture->format(v) : QString();
    }
    return value.toString().trimmed();
}

QVariant WatchListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const QString& field = shown_.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return display(field, value(index.row(), field));
    case Qt::EditRole:
        return value(index.row(), field);
    case RowIdRole:
        return rowId(index.row());
    case CellColourRole:
        // Colour follows the shown text's minus sign: "-1.25" gives red 0xFF0000 and "0.50" gives
        // green.
        if (field == u"CHANGE1" || field == u"G_L")
            return display(field, value(index.row(), field)).contains(u'-') ? kDownColour
                                                                            : kUpColour;
        // The other cells alternate by row counted from 1: row 0 takes the odd colour and row 1
        // the even one.
        return (index.row() + 1) % 2 == 0 ? ActivityListModel::kEvenRowColour
                                          : ActivityListModel::kOddRowColour;
    case BoldRole:
        return field == u"CHANGE1";
    default:
        return {};
    }
}

QVariant WatchListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= shown_.size())
        return {};
    const QString& field = shown_.at(section);
    if (role == Qt::DisplayRole) {
        const FieldShape* s = shape(field);
        // The title comes from the shapes table; an unlisted field shows its raw name.
        return s ? QString(QLatin1StringView(s->title)) : field;
    }
    if (role == FieldRole)
        return field;
    return {};
}

Qt::ItemFlags WatchListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    const QString& field = shown_.at(index.column());
    // Figures follow from the price and the transactions; the list's own texts can be typed.
    const bool editable = list_ == WatchList::Account
                              ? field == u"CURR_PRICE" || field == u"XMEMO"
                              : field == u"SYMBOL" || field == u"CURR_PRICE" ||
                                    field == u"COMPANY" || field == u"XMEMO";
    return editable ? f | Qt::ItemIsEditable : f;
}

bool WatchListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!db_ || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString& field = shown_.at(index.column());
    QVariant typed = value;
    // A price arrives as shown text, so it is parsed first; text that does not parse is refused
    // without a write.
    if (field == u"CURR_PRICE") {
        const std::optional<double> price = parseShownAmount(value.toString());
        if (!price)
            return false;
        typed = *price;
    }
    // A refused write leaves the model's row unchanged.
    if (!editWatchCell(*db_, list_, rowId(index.row()), field, typed))
        return false;
    // The row is replaced in place with what the table now holds, ROWID first; if it no longer
    // reads, the old values stay.
    Statement s = db_->prepare(QStringLiteral("SELECT ROWID, * FROM %1 WHERE ROWID = ?")
                                   .arg(QLatin1StringView(watchTable(list_).name)));
    s.bind(1, rowId(index.row()));
    if (s.next()) {
        QVariantList row;
        for (int c = 0; c < s.columnCount(); ++c)
            row << s.value(c);
        rows_[index.row()] = row;
    }
    // The whole row is signalled because the reread replaces every cell of it.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

} // namespace holdfolio
