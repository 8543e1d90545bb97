// The report model laid out in portrait pages: fonts, column positions, band heights and where
// each page starts. Pages are counted without painting anything (every band of a kind has one
// height), so a long report knows its page count at once and paints only the pages asked for.
// All measures are in points (1/72 inch) from the paper's top-left corner.
#pragma once

#include "app/reports/ReportModel.h"

#include <QFont>
#include <QHash>
#include <QPageLayout>
#include <QRectF>
#include <QStringList>
#include <vector>

class QPaintDevice;
class QPainter;

namespace holdfolio::reports {

class PageLayout {
public:
    // Letter where the user's locale measures in inches, A4 elsewhere; half-inch margins.
    static QPageLayout defaultPage();

    PageLayout(const Report& report, const QPageLayout& page = defaultPage());

    const Report& report() const { return report_; }
    const QPageLayout& page() const { return page_; }
    int pageCount() const { return int(pageStarts_.size()); }
    QSizeF paperSize() const; // points

    // Paints page `index` (0-based) onto a painter whose device is the page: a printer, a PDF
    // writer or an image of the paper at any resolution.
    void paintPage(QPainter& painter, int index) const;

private:
    struct Column {
        double x = 0, width = 0;
        bool right = false;
    };

    void measure();
    void paginate();
    double bandHeight(const ReportBand& band) const;
    void paintBand(QPainter& p, const ReportBand& band, double y, double scale) const;
    void paintCells(QPainter& p, const std::vector<QString>& cells, double y, double scale,
                    const QFont& font) const;
    double paintHeader(QPainter& p, double scale) const;
    void paintFooter(QPainter& p, int index, double scale) const;

    // Width of a text in a font, from cached advances of its characters: measuring every cell
    // by shaping it would cost as much again as drawing it. Kerning is left out, which only
    // matters for text near its column's edge; that is measured exactly.
    double roughWidth(QHash<char16_t, double>& advances, const QFont& font,
                      const QString& text) const;

    const Report& report_;
    QPageLayout page_;
    QRectF area_; // printable area in points
    std::vector<ReportBand> bands_;
    std::vector<size_t> pageStarts_; // first band of each page
    std::vector<Column> columns_;
    QFont titleFont_, headingFont_, bodyFont_, boldFont_, footerFont_;
    double titleHeight_ = 0, lineHeight_ = 0, footerLine_ = 0, headerHeight_ = 0, footerHeight_ = 0;
    QStringList noticeLines_;
    mutable QHash<QString, QHash<char16_t, double>> advances_; // by font key
};

} // namespace holdfolio::reports
