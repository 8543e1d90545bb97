// The export utility's core: the transactions of a date range as seven columns, written to a
// spreadsheet (.xlsx, sheet "Test Data") or to a new database file (table Transactions).
#pragma once

#include "app/store/Database.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace holdfolio::reports {

inline constexpr const char* kExportSheetName = "Test Data";
inline constexpr const char* kExportTableSql =
    "CREATE TABLE Transactions ( TransDate datetime, Security text, Category text, Shares "
    "Numeric, Price Numeric, Comm Numeric, NET Numeric)";

// The spreadsheet's headings, columns 1 to 7.
const QStringList& exportHeadings();

// One transaction as exported, the sign rule already applied: Shares and NET of a Sell or
// Cover are negated. Comm is COMMISSION + FEES (empty when either is empty).
struct ExportRow {
    QString transDate; // as stored: "YYYY-MM-DD HH:MM:SS"; empty when the row has none
    QString security;
    QString category;
    std::optional<double> shares, price, comm, net;
};

// Every transaction from the start day to the whole stop day, the Info row left out, by date.
std::vector<ExportRow> readExportRows(Database& db, const QDate& start, const QDate& stop);

// Rows written so far and in all; return false to cancel.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

// Each writes the whole file under a scratch name and moves it onto `path` only when complete,
// replacing a file of that name. Returns false when cancelled (nothing written); throws
// OutputError when the file cannot be written.
bool writeSpreadsheet(const QString& path, const std::vector<ExportRow>& rows,
                      const ExportProgress& progress = {});
bool writeDatabaseFile(const QString& path, const std::vector<ExportRow>& rows,
                       const ExportProgress& progress = {});

} // namespace holdfolio::reports
