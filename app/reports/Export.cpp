/*
 * Reads the transactions in a date range as rows for export, in the column order that
 * exportHeadings names, skipping Info rows and turning sells and covers negative.
 */
#include "app/reports/Export.h"

#include "app/reports/ReportQuery.h"

namespace holdfolio::reports {

const QStringList& exportHeadings() {
    static const QStringList headings = {QStringLiteral("TransDate"), QStringLiteral("Security"),
                                         QStringLiteral("Category"),  QStringLiteral("Shares"),
                                         QStringLiteral("Price"),     QStringLiteral("Comm"),
                                         QStringLiteral("Net")};
    return headings;
}

std::vector<ExportRow> readExportRows(Database& db, const QDate& start, const QDate& stop) {
    // The query keeps XDATE from bounds.from up to, but not including, bounds.before.
    const DateBounds bounds = dateBounds(start, stop);
    Statement s = db.prepare(QStringLiteral(
        "SELECT XDATE AS TransDate, SECURITY, CATAGORY AS Category, SHARES, PRICE, "
        "COMMISSION + FEES AS Comm, NET FROM invest WHERE XDATE >= ? AND XDATE < ? AND "
        "CATAGORY <> 'info' COLLATE NOCASE ORDER BY XDATE, ROWID"));
    s.bind(1, bounds.from).bind(2, bounds.before);
    std::vector<ExportRow> rows;
    while (s.next()) {
        ExportRow r;
        r.transDate = s.text(0);
        r.security = s.text(1);
        r.category = s.text(2);
        r.shares = s.numberOrNull(3);
        r.price = s.numberOrNull(4);
        r.comm = s.numberOrNull(5);
        r.net = s.numberOrNull(6);
        const QString kind = r.category.trimmed();
        // The match is on the trimmed text and is case-sensitive. A Sell of 100 shares netting
        // 5000 is exported as -100 and -5000.
        if (kind == u"Sell" || kind == u"Cover") {
            if (r.shares)
                *r.shares = -*r.shares;
            if (r.net)
                *r.net = -*r.net;
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace holdfolio::reports
