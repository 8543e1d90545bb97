/*
 * Lays a report out on portrait pages measured in points and paints any one page onto a painter.
 * The constructor runs measure, which picks fonts, column positions and header and footer heights,
 * and then paginate, which splits the bands into pages using fixed heights per band kind; paginate
 * depends on the heights measure sets. paintPage scales the painter so one unit is one point, then
 * draws the header, the page's bands and the footer. Text is measured on a fixed 72-dpi image so
 * that layout does not depend on the output device.
 */
#include "app/reports/print/PageLayout.h"

#include "app/reports/ReportQuery.h"
#include "app/reports/ReportWriters.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>

namespace holdfolio::reports {
namespace {

// Font sizes and the gap between columns, all in points.
constexpr double kBodyPoints = 7.5;
constexpr double kSmallestPoints = 5.5;
constexpr double kColumnGap = 4;

// Text is measured as it would be on a 72-dpi device, where one pixel is one point.
const QPaintDevice* metricsDevice() {
    static const QImage device = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        // 72 dots per inch over 0.0254 m per inch gives about 2835 dots per metre.
        const int dotsPerMeter = qRound(72 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

QFontMetricsF metrics(const QFont& font) {
    return QFontMetricsF(font, metricsDevice());
}

QFont reportFont(double points, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The painter works in points (its transform scales them to the device): a font set on it is
// given in device points over that scale, so that the text comes out at the size measured.
QFont onDevice(const QFont& font, double scale) {
    QFont f = font;
    // Example: on a 300-dpi printer the scale is 300 / 72 ≈ 4.17, so a 7.5-point body font is set
    // at about 1.8 points and the painter's scale brings it back to 7.5.
    f.setPointSizeF(font.pointSizeF() / scale);
    return f;
}

QStringList wrap(const QString& text, const QFont& font, double width) {
    const QFontMetricsF fm = metrics(font);
    QStringList lines;
    QString current;
    for (const QString& word : text.split(u' ')) {
        const QString tried = current.isEmpty() ? word : current + u' ' + word;
        // A word is never split: one wider than the width still gets a line of its own.
        if (!current.isEmpty() && fm.horizontalAdvance(tried) > width) {
            lines << current;
            current = word;
        } else {
            current = tried;
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

} // namespace

QPageLayout PageLayout::defaultPage() {
    const QPageSize size(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                             ? QPageSize::Letter
                             : QPageSize::A4);
    // 36 points is half an inch on each side.
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(36, 36, 36, 36), QPageLayout::Point);
}

PageLayout::PageLayout(const Report& report, const QPageLayout& page)
    : report_(report), page_(page) {
    // Landscape is not laid out; any orientation passed in is turned back to portrait.
    page_.setOrientation(QPageLayout::Portrait);
    area_ = page_.paintRect(QPageLayout::Point);
    bands_ = report_.bands();
    measure();
    paginate();
}

QSizeF PageLayout::paperSize() const {
    return page_.fullRect(QPageLayout::Point).size();
}

void PageLayout::measure() {
    // The body font shrinks (down to a floor) until every column fits across the page.
    // A column is as wide as its characters or its heading, whichever is more.
    std::vector<double> share;
    double chars = 0;
    for (const ReportColumn& c : report_.columns) {
        // A column's share is the larger of its width in characters and 1.3 per heading character
        // plus one: a width of 10 under the heading "Value" gives max(10, 7.5) = 10.
        share.push_back(std::max<double>(c.width, double(c.title.size()) * 1.3 + 1));
        chars += share.back();
    }
    double points = kBodyPoints;
    const double natural = chars * metrics(reportFont(points)).averageCharWidth() +
                           kColumnGap * double(report_.columns.size());
    if (natural > area_.width())
        points = std::max(kSmallestPoints, points * area_.width() / natural);
    bodyFont_ = reportFont(points);
    boldFont_ = reportFont(points, true);
    headingFont_ = boldFont_;
    titleFont_ = reportFont(14, true);
    footerFont_ = reportFont(6.5);
    // One point of extra lead between body lines.
    lineHeight_ = metrics(bodyFont_).lineSpacing() + 1;
    titleHeight_ = metrics(titleFont_).lineSpacing();
    footerLine_ = metrics(footerFont_).lineSpacing();

    // Columns share the width in proportion to their characters.
    double x = area_.left();
    for (size_t i = 0; i < share.size(); ++i) {
        // Example: shares 10 and 20 on a 540-point area give columns of 180 and 360 points, each
        // with 4 points of gap taken off its right side.
        const double w = chars > 0 ? area_.width() * share[i] / chars : 0;
        columns_.push_back(
            {x, std::max(0.0, w - kColumnGap), report_.columns[i].kind == CellKind::Number});
        x += w;
    }

    // Matches what paintHeader advances: title plus 2, the range line, the heading line plus 1 and
    // 4 more below the rule.
    headerHeight_ = (report_.title.isEmpty() ? 0 : titleHeight_ + 2) +
                    (report_.range.isEmpty() ? 0 : lineHeight_) + lineHeight_ + 5;
    if (report_.notice)
        noticeLines_ = wrap(QString::fromLatin1(kReportNotice), footerFont_, area_.width());
    // Matches paintFooter: 2 points above the rule and 3 below it, then one line for the account,
    // printed and page texts and one per notice line.
    footerHeight_ = 5 + footerLine_ * double(1 + noticeLines_.size());
}

double PageLayout::bandHeight(const ReportBand& band) const {
    using K = ReportBand::Kind;
    switch (band.kind) {
    case K::GroupHeader:
        // The extra half line is space above the heading, where paintBand starts its text.
        return lineHeight_ * 1.5;
    case K::Detail:
    case K::SummaryFigure:
        return lineHeight_;
    case K::GroupFooter:
        return lineHeight_ * 1.5;
    case K::SummaryTotals:
        // Half a line for the rule above the summary totals, then the totals line and space after
        // it.
        return lineHeight_ * 2;
    }
    return lineHeight_;
}

void PageLayout::paginate() {
    // room is at least one line, and the used > 0 test places the first band of a page whatever
    // its height, so every page after the first starts with at least one band.
    const double room = std::max(lineHeight_, area_.height() - headerHeight_ - footerHeight_);
    // The first page always exists, so a report with no bands still has one page, which paintPage
    // fills with the nothing-to-report message.
    pageStarts_.push_back(0);
    double used = 0;
    for (size_t i = 0; i < bands_.size(); ++i) {
        double h = bandHeight(bands_[i]);
        // A group header goes to the next page rather than stand alone at the foot of one.
        const double keep = bands_[i].kind == ReportBand::Kind::GroupHeader && i + 1 < bands_.size()
                                ? bandHeight(bands_[i + 1])
                                : 0;
        if (used > 0 && used + h + keep > room) {
            pageStarts_.push_back(i);
            used = 0;
        }
        used += h;
    }
}

void PageLayout::paintPage(QPainter& p, int index) const {
    if (index < 0 || index >= pageCount())
        return;
    // At 600 dpi the scale is about 8.33; x and y are scaled separately for devices with unequal
    // resolutions.
    const double scale = p.device()->logicalDpiX() / 72.0;
    p.save();
    p.scale(scale, p.device()->logicalDpiY() / 72.0);
    p.setPen(Qt::black);
    double y = paintHeader(p, scale);
    const size_t end =
        size_t(index) + 1 < pageStarts_.size() ? pageStarts_[size_t(index) + 1] : bands_.size();
    for (size_t b = pageStarts_[size_t(index)]; b < end; ++b) {
        paintBand(p, bands_[b], y, scale);
        y += bandHeight(bands_[b]);
    }
    // With no bands there is only one page, so this message is drawn once, below the header.
    if (bands_.empty()) {
        p.setFont(onDevice(bodyFont_, scale));
        p.drawText(QPointF(area_.left(), y + metrics(bodyFont_).ascent()),
                   QString::fromLatin1(kMsgNothingToReport));
    }
    paintFooter(p, index, scale);
    p.restore();
}

double PageLayout::paintHeader(QPainter& p, double scale) const {
    double y = area_.top();
    if (!report_.title.isEmpty()) {
        p.setFont(onDevice(titleFont_, scale));
        // Title and range are centred using widths from the 72-dpi metrics, which match the scaled
        // painter.
        const double w = metrics(titleFont_).horizontalAdvance(report_.title);
        p.drawText(
            QPointF(area_.left() + (area_.width() - w) / 2, y + metrics(titleFont_).ascent()),
            report_.title);
        y += titleHeight_ + 2;
    }
    if (!report_.range.isEmpty()) {
        p.setFont(onDevice(bodyFont_, scale));
        const double w = metrics(bodyFont_).horizontalAdvance(report_.range);
        p.drawText(QPointF(area_.left() + (area_.width() - w) / 2, y + metrics(bodyFont_).ascent()),
                   report_.range);
        y += lineHeight_;
    }
    std::vector<QString> titles;
    for (const ReportColumn& c : report_.columns)
        titles.push_back(c.title);
    paintCells(p, titles, y, scale, headingFont_);
    y += lineHeight_ + 1;
    p.setPen(QPen(Qt::black, 0.8));
    p.drawLine(QPointF(area_.left(), y), QPointF(area_.right(), y));
    return y + 4;
}

void PageLayout::paintFooter(QPainter& p, int index, double scale) const {
    // The footer sits at the bottom of the printable area, footerHeight_ points high.
    double y = area_.bottom() - footerHeight_ + 2;
    p.setPen(QPen(Qt::black, 0.5));
    p.drawLine(QPointF(area_.left(), y), QPointF(area_.right(), y));
    y += 3;
    const QFontMetricsF fm = metrics(footerFont_);
    p.setFont(onDevice(footerFont_, scale));
    const double base = y + fm.ascent();
    p.drawText(QPointF(area_.left(), base), report_.accountLine());
    const QString printed = report_.printedLine();
    p.drawText(QPointF(area_.left() + (area_.width() - fm.horizontalAdvance(printed)) / 2, base),
               printed);
    // Pages are numbered from 1 for the reader.
    const QString pageText = Report::pageLine(index + 1, pageCount());
    p.drawText(QPointF(area_.right() - fm.horizontalAdvance(pageText), base), pageText);
    for (const QString& line : noticeLines_) {
        y += footerLine_;
        p.drawText(QPointF(area_.left(), y + fm.ascent()), line);
    }
}

double PageLayout::roughWidth(QHash<char16_t, double>& cache, const QFont& font,
                              const QString& text) const {
    double w = 0;
    for (QChar c : text) {
        // Each character's advance is measured once per font and then reused for every later cell.
        auto it = cache.find(c.unicode());
        if (it == cache.end())
            it = cache.insert(c.unicode(), metrics(font).horizontalAdvance(c));
        w += *it;
    }
    return w;
}

void PageLayout::paintCells(QPainter& p, const std::vector<QString>& cells, double y, double scale,
                            const QFont& font) const {
    const QFontMetricsF fm = metrics(font);
    // advances_ is mutable so this const painting path can fill the cache; operator[] creates an
    // empty cache the first time a font key is seen.
    QHash<char16_t, double>& advances = advances_[font.key()];
    p.setFont(onDevice(font, scale));
    const double base = y + fm.ascent();
    for (size_t c = 0; c < cells.size() && c < columns_.size(); ++c) {
        if (cells[c].isEmpty())
            continue;
        const Column& col = columns_[c];
        QString text = cells[c];
        double width = col.width;
        // Captions run on into empty cells to their right, as in the text form.
        for (size_t n = c + 1; !col.right && n < cells.size() && cells[n].isEmpty(); ++n)
            width = columns_[n].x + columns_[n].width - col.x;
        double w = roughWidth(advances, font, text);
        // The rough width is trusted only when it is clearly under the room; near the limit the
        // exact width decides.
        if (w > width * 0.9)
            w = fm.horizontalAdvance(text);
        if (w > width) {
            // Text that still does not fit is cut at the right with an ellipsis and measured again
            // so right alignment uses the shortened width.
            text = fm.elidedText(text, Qt::ElideRight, width);
            w = fm.horizontalAdvance(text);
        }
        // Numbers end at their column's right edge, other cells start at its left edge.
        p.drawText(QPointF(col.right ? col.x + col.width - w : col.x, base), text);
    }
}

void PageLayout::paintBand(QPainter& p, const ReportBand& band, double y, double scale) const {
    using K = ReportBand::Kind;
    switch (band.kind) {
    case K::GroupHeader: {
        p.setFont(onDevice(boldFont_, scale));
        // The heading sits half a line down, in the space bandHeight gives group headers.
        p.drawText(QPointF(area_.left(), y + lineHeight_ * 0.5 + metrics(boldFont_).ascent()),
                   groupHeading(report_, band.index));
        break;
    }
    case K::Detail: {
        std::vector<QString> cells(report_.columns.size());
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c] = report_.shown(band.index, c);
        paintCells(p, cells, y, scale, bodyFont_);
        break;
    }
    case K::GroupFooter:
        p.setPen(QPen(Qt::gray, 0.4));
        // A thin grey rule just below the band's top, with the totals drawn one point lower.
        p.drawLine(QPointF(area_.left(), y + 0.5), QPointF(area_.right(), y + 0.5));
        p.setPen(Qt::black);
        paintCells(p,
                   totalsCells(report_, report_.groups[band.index].totals,
                               QString::fromLatin1(kGroupTotalsCaption)),
                   y + 1, scale, boldFont_);
        break;
    case K::SummaryTotals:
        p.setPen(QPen(Qt::black, 0.8));
        // The rule sits in the middle of the first half line, and the totals are drawn 2 points
        // below it.
        p.drawLine(QPointF(area_.left(), y + lineHeight_ * 0.5),
                   QPointF(area_.right(), y + lineHeight_ * 0.5));
        paintCells(
            p, totalsCells(report_, report_.summaryTotals, QString::fromLatin1(kSummaryCaption)),
            y + lineHeight_ * 0.5 + 2, scale, boldFont_);
        break;
    case K::SummaryFigure: {
        const ReportFigure& f = report_.figures[band.index];
        const QFontMetricsF fm = metrics(boldFont_);
        p.setFont(onDevice(boldFont_, scale));
        const double base = y + fm.ascent();
        p.drawText(QPointF(area_.left(), base), f.label);
        const QString value = Report::shownFigure(f);
        const double right =
            area_.left() + std::max(area_.width() * 0.45, fm.horizontalAdvance(f.label) + 60);
        p.drawText(QPointF(right - fm.horizontalAdvance(value), base), value);
        break;
    }
    }
}

} // namespace holdfolio::reports
