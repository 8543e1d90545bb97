/*
 * Paints a PageLayout onto a PDF file, a printer or an in-memory image of one page. savePdf and
 * printReport share paintPages, which starts a new device page before every page after the first
 * and reports progress after each, stopping when the callback returns false. savePdf writes
 * through a QSaveFile, so a cancelled or failed write leaves any existing file as it was.
 */
#include "app/reports/print/ReportPrint.h"

#include "app/reports/OutputError.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace holdfolio::reports {
namespace {

// Paints pages first..last onto a paged device; false when cancelled.
bool paintPages(const PageLayout& layout, QPagedPaintDevice& device, QPainter& painter, int first,
                int last, const PageProgress& progress) {
    const int total = last - first + 1;
    for (int i = first; i <= last; ++i) {
        if (i > first)
            device.newPage();
        layout.paintPage(painter, i);
        // Progress comes after painting, with a 1-based count: pages 2 to 4 give (1, 3), (2, 3),
        // (3, 3).
        if (progress && !progress(i - first + 1, total))
            return false;
    }
    return true;
}

} // namespace

bool savePdf(const PageLayout& layout, const QString& path, const PageProgress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw OutputError(path, file.errorString());
    bool done = false;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(layout.page());
        // 72 dots per inch makes one device unit one point.
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Holdfolio"));
        writer.setTitle(layout.report().title);
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            throw OutputError(path, QStringLiteral("the PDF could not be started"));
        }
        done = paintPages(layout, writer, painter, 0, layout.pageCount() - 1, progress);
        painter.end();
    }
    if (!done) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        throw OutputError(path, file.errorString());
    return true;
}

bool printReport(const PageLayout& layout, QPrinter& printer, const PageProgress& progress) {
    printer.setPageLayout(layout.page());
    int first = 0, last = layout.pageCount() - 1;
    // The printer's range is 1-based and 0 means unset. With 10 pages and a range 3 to 20, first
    // becomes 2 and last is clamped from 19 to 9.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::clamp(printer.fromPage() - 1, 0, last);
        last = std::clamp(printer.toPage() > 0 ? printer.toPage() - 1 : last, first, last);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const bool done = paintPages(layout, printer, painter, first, last, progress);
    if (!done)
        printer.abort();
    painter.end();
    return done;
}

QImage pageImage(const PageLayout& layout, int index, double dpi) {
    const QSizeF points = layout.paperSize();
    QImage image(qRound(points.width() * dpi / 72), qRound(points.height() * dpi / 72),
                 QImage::Format_RGB32);
    // 0.0254 metres per inch: 96 dpi gives 3780 dots per metre.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new image's contents are undefined, so it is filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    layout.paintPage(painter, index);
    return image;
}

} // namespace holdfolio::reports
