/*
 * Holds one CSV file's bytes for both the preview and the import. load reads and parses the file
 * once: it keeps the header, the first kPreviewRows records and the record count. importInto later
 * hands the same buffered bytes to the ledger import.
 */
#include "app/session/ImportPreview.h"

#include <QFile>

namespace holdfolio {

std::optional<QString> ImportPreview::load(const QString& path) {
    // The reset covers clearing and reloading, so views never see the old header mixed with new
    // rows; after a failure the model ends up empty.
    beginResetModel();
    path_ = path;
    data_.clear();
    header_.clear();
    rows_.clear();
    fileRows_ = 0;
    QFile file(path);
    std::optional<QString> failure;
    if (!file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
    } else {
        data_ = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            failure = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
            // Clearing the data on a read error makes the parse below yield no records and gives
            // importInto nothing to import.
            data_.clear();
        }
    }
    // Every record is parsed once for the count; only the first rows are kept.
    QList<QStringList> records = ledger::readCsvRecords(data_);
    // The first record is the header and is not counted. A header followed by 25 records gives
    // fileRows_ 25 and 20 preview rows.
    if (!records.isEmpty()) {
        header_ = records.takeFirst();
        fileRows_ = int(records.size());
        rows_ = records.mid(0, kPreviewRows);
    }
    endResetModel();
    return failure;
}

QString ImportPreview::countText() const {
    // Only a count of exactly 1 takes the singular form; 0 reads "0 rows in the file".
    return fileRows_ == 1 ? QStringLiteral("1 row in the file")
                          : QStringLiteral("%1 rows in the file").arg(fileRows_);
}

ledger::ImportResult ImportPreview::importInto(Database& db, valuation::TotalsState& totals,
                                               const QDateTime& now,
                                               const ledger::ImportProgress& progress) const {
    // Imports every record from the buffered bytes, not only the preview rows, and does not read
    // the file again.
    return ledger::importCsv(db, data_, totals, now, progress);
}

QString ImportPreview::resultText(const ledger::ImportResult& result) {
    // An import that did not finish shows the ledger's refusal text instead of a count.
    if (!result.done())
        return QStringLiteral("Nothing was imported: %1").arg(result.refusal);
    return result.rows == 1 ? QStringLiteral("1 transaction imported.")
                            : QStringLiteral("%1 transactions imported.").arg(result.rows);
}

int ImportPreview::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int ImportPreview::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(header_.size());
}

QVariant ImportPreview::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // The row is not range-checked here; the view asks only for rows below rowCount.
    const QStringList& row = rows_.at(index.row());
    // A short row shows blanks; the import refuses it with its line.
    return index.column() < row.size() ? row.at(index.column()) : QString();
}

QVariant ImportPreview::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < header_.size() ? header_.at(section) : QVariant();
    // The vertical header numbers the data rows from 1.
    return section + 1;
}

} // namespace holdfolio
