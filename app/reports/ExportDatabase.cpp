// The database-file export: a new SQLite file holding table Transactions.
#include "app/reports/Export.h"
#include "app/reports/OutputError.h"
#include "app/reports/ScratchFile.h"

namespace holdfolio::reports {
namespace {

// An empty optional becomes a null QVariant, so the column gets SQL NULL rather than zero.
QVariant orNull(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant();
}

} // namespace

bool writeDatabaseFile(const QString& path, const std::vector<ExportRow>& rows,
                       const ExportProgress& progress) {
    // The rows go into the scratch file; only scratch.commit() at the end moves it onto path, so a
    // cancel or a throw never reaches the target.
    ScratchFile scratch(path);
    try {
        std::unique_ptr<Database> db = Database::open(scratch.path(), Database::OpenMode::Create);
        db->exec(QString::fromLatin1(kExportTableSql));
        // Every insert runs inside this one transaction, and tx.commit() is reached only after the
        // last row is inserted.
        DbTransaction tx(*db);
        Statement insert = db->prepare(QStringLiteral(
            "INSERT INTO Transactions (TransDate, Security, Category, Shares, Price, "
            "Comm, NET) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        const qint64 total = qint64(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const ExportRow& r = rows[i];
            insert.reset();
            insert.bindAll({r.transDate.isEmpty() ? QVariant() : QVariant(r.transDate), r.security,
                            r.category, orNull(r.shares), orNull(r.price), orNull(r.comm),
                            orNull(r.net)});
            insert.run();
            // Progress is reported after every 1000th row and after the last, so 2500 rows report
            // 1000, 2000 and 2500. A false return leaves before tx.commit() and scratch.commit().
            if (progress && (i % 1000 == 999 || i + 1 == rows.size()) &&
                !progress(qint64(i) + 1, total))
                return false;
        }
        tx.commit();
    } catch (const StoreError& e) {
        // An OutputError is rethrown unchanged. Any other StoreError is rethrown as an
        // OutputError, so its message names the target path.
        if (dynamic_cast<const OutputError*>(&e))
            throw;
        throw OutputError(path, e.text());
    }
    scratch.commit();
    return true;
}

} // namespace holdfolio::reports
