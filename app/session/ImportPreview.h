// The import window's state: a CSV file read once, its first rows as the core parses them (the
// header row giving the column titles), the number of rows, and the import of the whole file
// with the messages the window shows.
#pragma once

#include "app/ledger/Import.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QStringList>
#include <optional>

namespace holdfolio {

class ImportPreview : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows shown before the import; the rest are counted only.
    static constexpr int kPreviewRows = 20;

    using QAbstractTableModel::QAbstractTableModel;

    // Reads the file. Returns the message to show when it cannot be read; the preview is then
    // empty.
    std::optional<QString> load(const QString& path);

    const QString& path() const { return path_; }
    // Rows below the header in the whole file.
    int fileRows() const { return fileRows_; }
    // "N rows in the file", as the window's count shows it.
    QString countText() const;

    // Imports the whole file into the account, all or nothing. Throws StoreError on a storage
    // failure, with nothing imported.
    ledger::ImportResult importInto(Database& db, valuation::TotalsState& totals,
                                    const QDateTime& now,
                                    const ledger::ImportProgress& progress) const;
    // The message after an import: how many transactions it stored, or the refusal.
    static QString resultText(const ledger::ImportResult& result);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString path_;
    QByteArray data_;
    QStringList header_;
    QList<QStringList> rows_;
    int fileRows_ = 0;
};

} // namespace holdfolio
