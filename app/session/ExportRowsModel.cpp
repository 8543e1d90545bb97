/*
 * A read-only table model over export rows. setRows swaps the whole list inside a model reset, and
 * data formats each row into columns whose count and titles come from reports::exportHeadings.
 */
#include "app/session/ExportRowsModel.h"

#include "app/reports/ReportModel.h"

namespace holdfolio {

void ExportRowsModel::setRows(std::vector<reports::ExportRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ExportRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int ExportRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(reports::exportHeadings().size());
}

QVariant ExportRowsModel::data(const QModelIndex& index, int role) const {
    // Rejects rows past the end, since rows_ may have been replaced since the view asked.
    if (!index.isValid() || size_t(index.row()) >= rows_.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() >= 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const reports::ExportRow& r = rows_[size_t(index.row())];
    const auto number = [](const std::optional<double>& v) {
        // Uses 15 significant digits in 'g' form; a missing value gives an empty cell rather than
        // 0.
        return v ? QVariant(QString::number(*v, 'g', 15)) : QVariant();
    };
    switch (index.column()) {
    case 0: {
        // Parses only the first ten characters as an ISO date, so a text with a time after the
        // date still parses; text that does not parse is shown as stored.
        const QDate day = QDate::fromString(r.transDate.left(10), Qt::ISODate);
        return day.isValid() ? reports::shownDate(day) : r.transDate;
    }
    case 1:
        return r.security;
    case 2:
        return r.category;
    case 3:
        return number(r.shares);
    case 4:
        return number(r.price);
    case 5:
        return number(r.comm);
    case 6:
        return number(r.net);
    default:
        return {};
    }
}

QVariant ExportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // value() gives an empty string for a section past the last heading.
    return reports::exportHeadings().value(section);
}

} // namespace holdfolio
