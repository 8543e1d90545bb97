// The export window's read-only grid: the rows an export would write, as the seven columns.
#pragma once

#include "app/reports/Export.h"

#include <QAbstractTableModel>

namespace holdfolio {

class ExportRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<reports::ExportRow> rows);
    const std::vector<reports::ExportRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<reports::ExportRow> rows_;
};

} // namespace holdfolio
