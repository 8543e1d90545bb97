/*
 * Opens the .xlsx as a zip archive with libzip and copies three entries into memory. Each is then
 * parsed with QXmlStreamReader: the sheet names from the workbook, the shared-string table, and
 * the cells of the first sheet, whose string cells are resolved against that table.
 */
#include "XlsxReader.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <zip.h>

namespace holdfolio::test {
namespace {

// Returns an empty array when the entry is missing. It reads in 64 KiB chunks until zip_fread
// gives 0 or an error.
QByteArray entry(zip_t* zip, const char* name) {
    zip_file_t* f = zip_fopen(zip, name, 0);
    if (!f)
        return {};
    QByteArray out;
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0)
        out.append(buf, qsizetype(n));
    zip_fclose(f);
    return out;
}

} // namespace

XlsxSheet readXlsx(const QString& path) {
    XlsxSheet sheet;
    int err = 0;
    zip_t* zip = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!zip)
        return sheet;
    const QByteArray workbook = entry(zip, "xl/workbook.xml");
    const QByteArray shared = entry(zip, "xl/sharedStrings.xml");
    const QByteArray data = entry(zip, "xl/worksheets/sheet1.xml");
    // The archive can be closed here because the entries are already copied into the byte arrays.
    zip_close(zip);

    for (QXmlStreamReader r(workbook); !r.atEnd();)
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"sheet")
            sheet.sheetNames << r.attributes().value(QStringLiteral("name")).toString();

    QStringList strings;
    // Each si element starts a new string, and every t run inside it is appended, so rich text
    // with several runs comes back as one text.
    for (QXmlStreamReader r(shared); !r.atEnd();) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si")
            strings << QString();
        else if (r.isStartElement() && r.name() == u"t" && !strings.isEmpty())
            strings.last() += r.readElementText();
    }

    // ref, type and text carry one cell across the reader's events, from the start of its c
    // element to its end.
    QString ref, type, text;
    static const QRegularExpression rowOf(QStringLiteral("[0-9]+$"));
    for (QXmlStreamReader r(data); !r.atEnd();) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"c") {
            ref = r.attributes().value(QStringLiteral("r")).toString();
            type = r.attributes().value(QStringLiteral("t")).toString();
            text.clear();
        } else if (r.isStartElement() && (r.name() == u"v" || r.name() == u"t")) {
            text += r.readElementText();
        } else if (r.isEndElement() && r.name() == u"c") {
            // A cell of type "s" holds an index into the shared strings; an index out of range
            // gives an empty text. rows keeps the largest trailing number of the references, so
            // "C12" counts as row 12.
            sheet.cells[ref] = type == u"s" ? strings.value(text.toInt()) : text;
            sheet.rows = std::max(sheet.rows, rowOf.match(ref).captured().toInt());
        }
    }
    return sheet;
}

} // namespace holdfolio::test
