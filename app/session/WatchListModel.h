// The Update page's grid (grdStockUpdate) over the current watch list: the rows in the list's
// order, figures as text, the colours the cells carry, and typed edits written through the
// market layer.
#pragma once

#include "app/market/WatchLists.h"
#include "app/session/EntryStart.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace holdfolio {

class WatchListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        RowIdRole = Qt::UserRole + 1, // the row's ROWID (qint64)
        CellColourRole,               // the cell's background as 0xRRGGBB (uint)
        BoldRole,                     // whether the cell's text is bold (bool)
        FieldRole,                    // on the header: the column's field name
    };
    static constexpr unsigned kUpColour = 0x008000;
    static constexpr unsigned kDownColour = 0xFF0000;

    explicit WatchListModel(QObject* parent = nullptr);

    // The fields each list shows, in order; the first is the fixed column in Account Watch.
    static const QStringList& fields(WatchList list);

    // Reads the list in the order given; a null database lists nothing. Another list than the
    // one shown brings its own fields as columns. Throws StoreError.
    void reload(Database* db, WatchList list, const ListOrder& order);
    WatchList list() const { return list_; }
    // The fields shown, in column order (a column layout chooses them from fields()).
    const QStringList& columns() const { return shown_; }
    void setColumns(const QStringList& columns);
    // What a trade command hands over to the entry form for a listed row.
    WatchHandOver handOver(int row) const;
    // A listed row's stored value of a field (invalid for an unknown field or row).
    QVariant value(int row, const QString& field) const;
    qint64 rowId(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes the typed value (editWatchCell) and reads the row again. Throws StoreError.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // A stored value as the grid shows it.
    static QString display(const QString& field, const QVariant& value);

private:
    Database* db_ = nullptr;
    WatchList list_ = WatchList::Account;
    ListOrder order_;
    QStringList shown_ = fields(WatchList::Account);
    QStringList columns_;      // the result's column names
    QList<QVariantList> rows_; // ROWID first, then the list's columns
};

} // namespace holdfolio
