// The Activity page's grid over the transaction list. A reload fetches only the listed rows'
// ROWIDs in list order; each row's values are read and formatted when the grid asks for them,
// so a long account costs one integer per row, whichever rows are scrolled to.
#pragma once

#include "app/session/ActivityListState.h"
#include "common/FormatFloat.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <optional>

namespace holdfolio {

class ActivityListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        RowIdRole = Qt::UserRole + 1, // the row's ROWID (qint64)
        RowColourRole,                // the row's background as 0xRRGGBB (uint)
        FieldRole,                    // on the header: the column's field name
    };
    // Rows alternate by record number (1-based): even ones green, odd ones olive.
    static constexpr unsigned kEvenRowColour = 0x008000;
    static constexpr unsigned kOddRowColour = 0x008080;

    explicit ActivityListModel(QObject* parent = nullptr);

    // The grid's columns, as field names of activityFields(); unknown names are left out.
    // Starts with defaultVisibleFields().
    void setColumns(const QStringList& fields);
    const QStringList& columns() const { return columns_; }

    // Lists the rows the statement selects (its columns must be the ROWID alone); a null
    // database lists nothing. Throws StoreError; the list is then empty.
    void reload(Database* db, const ListStatement& statement);
    // Forgets the rows read so far, so that changed values show (the ROWIDs stay).
    void dropCachedRow();

    qint64 rowId(int row) const { return row >= 0 && row < rowIds_.size() ? rowIds_[row] : -1; }
    // The value of a field on a listed row, as stored (invalid for a row gone meanwhile).
    QVariant value(int row, QStringView field) const;
    // How many rows were read from the database since the last reload: the grid reads only
    // what it shows.
    int rowsRead() const { return rowsRead_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A stored value as its column shows it: empty for NULL and for text where a number or a
    // date belongs.
    static QString display(const ActivityField& field, const QVariant& value);

private:
    const QList<QVariant>* fetch(int row) const;

    Database* db_ = nullptr;
    QStringList columns_;
    QList<int> fieldIndex_; // column → index in activityFields()
    QList<qint64> rowIds_;
    mutable int cachedRow_ = -1;
    mutable QList<QVariant> cachedValues_;
    mutable bool cachedFound_ = false;
    mutable int rowsRead_ = 0;
};

} // namespace holdfolio
