// Reads the first sheet of an .xlsx file back for the tests: the cells' texts by reference
// ("A1"), shared and inline strings resolved, and the sheet names.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace holdfolio::test {

struct XlsxSheet {
    QStringList sheetNames;
    QHash<QString, QString> cells; // "B2" -> text or number as written
    int rows = 0;                  // the last row that has a cell
};

// Empty sheetNames when the file cannot be read.
XlsxSheet readXlsx(const QString& path);

} // namespace holdfolio::test
