// The spreadsheet export: an .xlsx workbook written with libxlsxwriter.
#include "app/reports/Export.h"
#include "app/reports/OutputError.h"
#include "app/reports/ScratchFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <xlsxwriter.h>

namespace holdfolio::reports {
namespace {

// Any libxlsxwriter result other than LXW_NO_ERROR becomes an OutputError that names the path and
// carries the library's own message.
void check(lxw_error err, const QString& path) {
    if (err != LXW_NO_ERROR)
        throw OutputError(path, QString::fromUtf8(lxw_strerror(err)));
}

// Stored date text as the spreadsheet's date and time; false for text that is no date.
bool toDateTime(const QString& stored, lxw_datetime& out) {
    const QStringView t(stored);
    // At least "YYYY-MM-DD" is needed, with dashes at positions 4 and 7. Shorter or differently
    // shaped text is not taken as a date.
    if (t.size() < 10 || t[4] != u'-' || t[7] != u'-')
        return false;
    // Each ok flag starts true, so time fields that are never read cannot fail the check below.
    bool ok[6] = {true, true, true, true, true, true};
    out.year = t.mid(0, 4).toInt(&ok[0]);
    out.month = t.mid(5, 2).toInt(&ok[1]);
    out.day = t.mid(8, 2).toInt(&ok[2]);
    out.hour = out.min = 0;
    out.sec = 0;
    // The time is read only when the text reaches 19 characters, from positions 11, 14 and 17. A
    // date-only text keeps midnight.
    if (t.size() >= 19) {
        out.hour = t.mid(11, 2).toInt(&ok[3]);
        out.min = t.mid(14, 2).toInt(&ok[4]);
        out.sec = t.mid(17, 2).toInt(&ok[5]);
    }
    // A non-numeric part or a day that does not exist gives false, for example month 13 or the
    // 31st of a 30-day month. The caller then writes the text as it is.
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) &&
           QDate::isValid(out.year, out.month, out.day);
}

void writeNumber(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const std::optional<double>& v,
                 const QString& path) {
    // An empty value writes nothing, so the cell stays blank rather than showing zero.
    if (v)
        check(worksheet_write_number(sheet, row, col, *v, nullptr), path);
}

} // namespace

bool writeSpreadsheet(const QString& path, const std::vector<ExportRow>& rows,
                      const ExportProgress& progress) {
    ScratchFile scratch(path);
    const QByteArray file = QFile::encodeName(scratch.path());
    // Rows go to disk as they are written, beside the target rather than in a memory-backed /tmp.
    QByteArray tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    // In constant-memory mode each row is flushed as soon as a later row starts, so cells must be
    // written top to bottom. The loop below writes them in that order.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book)
        throw OutputError(path, QStringLiteral("the workbook could not be started"));
    // cancelled stops the row loop. The workbook is still closed below, but the scratch file is
    // not committed.
    bool cancelled = false;
    try {
        lxw_worksheet* sheet = workbook_add_worksheet(book, kExportSheetName);
        lxw_format* dateFormat = workbook_add_format(book);
        // Dates are stored as serial numbers, so this number format makes them show as dates. A
        // null sheet or format is caught just below.
        format_set_num_format(dateFormat, "m/d/yyyy");
        if (!sheet || !dateFormat)
            throw OutputError(path, QStringLiteral("the sheet could not be added"));
        const QStringList& headings = exportHeadings();
        // Headings fill row 0, so data row i goes to sheet row i + 1.
        for (qsizetype c = 0; c < headings.size(); ++c)
            check(worksheet_write_string(sheet, 0, lxw_col_t(c), headings[c].toUtf8().constData(),
                                         nullptr),
                  path);
        const qint64 total = qint64(rows.size());
        for (size_t i = 0; i < rows.size() && !cancelled; ++i) {
            const ExportRow& r = rows[i];
            const lxw_row_t row = lxw_row_t(i + 1);
            lxw_datetime dt{};
            // A parsed date becomes a real date cell. Unparseable text is kept as a string, and an
            // empty date leaves the cell blank.
            if (toDateTime(r.transDate, dt))
                check(worksheet_write_datetime(sheet, row, 0, &dt, dateFormat), path);
            else if (!r.transDate.isEmpty())
                check(worksheet_write_string(sheet, row, 0, r.transDate.toUtf8().constData(),
                                             nullptr),
                      path);
            check(worksheet_write_string(sheet, row, 1, r.security.toUtf8().constData(), nullptr),
                  path);
            check(worksheet_write_string(sheet, row, 2, r.category.toUtf8().constData(), nullptr),
                  path);
            writeNumber(sheet, row, 3, r.shares, path);
            writeNumber(sheet, row, 4, r.price, path);
            writeNumber(sheet, row, 5, r.comm, path);
            writeNumber(sheet, row, 6, r.net, path);
            // Same cadence as the database export: every 1000th row and the last. A false return
            // ends the loop after the current row.
            if (progress && (i % 1000 == 999 || i + 1 == rows.size()))
                cancelled = !progress(qint64(i) + 1, total);
        }
    } catch (...) {
        // The workbook is closed before rethrowing so the library releases it. Its close result is
        // ignored so that the first error is the one reported.
        workbook_close(book);
        throw;
    }
    // The close result is taken before the cancel test. After a cancel it is ignored and nothing
    // is committed. Otherwise a close failure throws before the commit.
    const lxw_error closed = workbook_close(book);
    if (cancelled)
        return false;
    check(closed, path);
    scratch.commit();
    return true;
}

} // namespace holdfolio::reports
