/*
 * Shows a laid-out report one page at a time as a pixmap in a scroll area, with page moves, zoom,
 * printing and saving. The constructor builds a PageLayout over the owned report once. Every page
 * move, zoom change and viewport resize at page width ends in render, which paints only the
 * current page through pageImage. Printing and PDF saving hand the whole layout to ReportPrint
 * with a progress callback from progressIn, while the other formats go through saveReport.
 * Failures go to showError_.
 */
#include "app/reports/print/ReportPreview.h"

#include "app/reports/OutputError.h"
#include "app/reports/ReportWriters.h"
#include "app/reports/print/ReportPrint.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace holdfolio::reports {
namespace {

// The order and text of the filters matter to save, which takes the suffix of the chosen filter
// when the typed name has none.
const char* const kSaveFilters = "Text (*.txt);;HTML (*.html);;Comma-separated values (*.csv);;"
                                 "PDF (*.pdf)";

QToolButton* tool(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// A progress window for painting many pages; its Cancel stops the work.
PageProgress progressIn(QProgressDialog& dialog) {
    // The callback holds a reference to the dialog, so it must only run while that dialog exists;
    // callers build both in one scope. processEvents lets the window repaint and a click on Cancel
    // register between pages, and false tells the painter to stop.
    return [&dialog](int done, int total) {
        dialog.setMaximum(total);
        dialog.setValue(done);
        QApplication::processEvents();
        return !dialog.wasCanceled();
    };
}

} // namespace

ReportPreview::ReportPreview(Report report, QWidget* parent)
    : QDialog(parent), report_(std::make_unique<Report>(std::move(report))) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(report_->title.isEmpty() ? QStringLiteral("Data History") : report_->title);
    // Built over *report_, which the unique_ptr keeps at one address for the dialog's life; the
    // page count used below comes from this layout, so it must exist first.
    layout_ = std::make_unique<PageLayout>(*report_);
    showError_ = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    auto* first = tool(this, QStringLiteral("btnFirst"), QStringLiteral("|<"));
    auto* prev = tool(this, QStringLiteral("btnPrior"), QStringLiteral("<"));
    auto* next = tool(this, QStringLiteral("btnNext"), QStringLiteral(">"));
    auto* last = tool(this, QStringLiteral("btnLast"), QStringLiteral(">|"));
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName(QStringLiteral("spnPage"));
    pageBox_->setRange(1, pageCount());
    pageCountLabel_ = new QLabel(QStringLiteral("of %1").arg(pageCount()), this);
    zoom_ = new QComboBox(this);
    zoom_->setObjectName(QStringLiteral("cboZoom"));
    zoom_->addItems({QStringLiteral("Page Width"), QStringLiteral("75%"), QStringLiteral("100%"),
                     QStringLiteral("150%"), QStringLiteral("200%")});
    auto* printButton = new QPushButton(QStringLiteral("&Print..."), this);
    printButton->setObjectName(QStringLiteral("btnPrint"));
    auto* saveButton = new QPushButton(QStringLiteral("&Save..."), this);
    saveButton->setObjectName(QStringLiteral("btnSave"));
    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("btnClose"));

    auto* bar = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{first, prev, pageBox_, pageCountLabel_, next, last, zoom_})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(printButton);
    bar->addWidget(saveButton);
    bar->addWidget(closeButton);

    pageView_ = new QLabel;
    pageView_->setObjectName(QStringLiteral("pageView"));
    pageView_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(pageView_);
    scroll_->setWidgetResizable(true);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* box = new QVBoxLayout(this);
    box->addLayout(bar);
    box->addWidget(scroll_, 1);

    connect(first, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(prev, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(last, &QToolButton::clicked, this, [this] { showPage(pageCount() - 1); });
    // The box counts from 1 while page_ counts from 0.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    connect(zoom_, &QComboBox::currentIndexChanged, this, [this] { render(); });
    connect(printButton, &QPushButton::clicked, this, &ReportPreview::print);
    connect(saveButton, &QPushButton::clicked, this, &ReportPreview::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // The viewport's width, not the dialog's, is what Page Width zoom fits the page to.
    scroll_->viewport()->installEventFilter(this);
    resize(900, 700);
    render();
}

ReportPreview::~ReportPreview() = default;

bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    // At page width the page follows the width of the view.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize &&
        zoom_->currentIndex() == 0)
        render();
    // The event is not consumed here: it still reaches the viewport after the re-render.
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::showPage(int index) {
    // Buttons may ask for page -1 or one past the end; the clamp turns these into the first or
    // last page. The early return then skips repainting an unchanged page unless nothing has been
    // painted yet.
    index = std::clamp(index, 0, pageCount() - 1);
    if (index == page_ && pageBox_->value() == index + 1 && !pageView_->pixmap().isNull())
        return;
    page_ = index;
    // Without the blocker, setValue would fire valueChanged and call showPage again.
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(index + 1);
    render();
}

void ReportPreview::render() {
    const QSizeF paper = layout_->paperSize();
    double dpi = 0;
    switch (zoom_->currentIndex()) {
    case 0:
        // Page Width scales the page to the viewport less a 24-pixel margin, never below 200
        // pixels. With a 624-pixel viewport and paper 612 points wide, dpi = 72 * 600 / 612 ≈
        // 70.6, which pageImage turns back into a 600-pixel-wide image.
        dpi = 72.0 * std::max(200, scroll_->viewport()->width() - 24) / paper.width();
        break;
    case 1:
        // The percentages are relative to 96 dpi, so 75% is 72; the cases follow the order of the
        // combo box items.
        dpi = 72;
        break;
    default:
        dpi = 96 * (zoom_->currentIndex() == 2 ? 1.0 : zoom_->currentIndex() == 3 ? 1.5 : 2.0);
        break;
    }
    // The page is painted in device pixels and tagged with the ratio, so with ratio 2 a 70.6 dpi
    // page comes from a 141.2 dpi image at the same on-screen size.
    const qreal ratio = devicePixelRatioF();
    QImage image = pageImage(*layout_, page_, dpi * ratio);
    image.setDevicePixelRatio(ratio);
    pageView_->setPixmap(QPixmap::fromImage(image));
}

bool ReportPreview::saveTo(const QString& path) {
    const std::optional<ReportFormat> format = reportFormat(QFileInfo(path).suffix());
    try {
        if (!format) {
            showError_(QStringLiteral("Choose a file ending in .txt, .html, .csv or .pdf."));
            return false;
        }
        if (*format != ReportFormat::Pdf) {
            // The wait cursor is also restored in the catch, since saveReport may throw before the
            // line that restores it.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            saveReport(*report_, *format, path);
            QApplication::restoreOverrideCursor();
            return true;
        }
        QProgressDialog progress(QStringLiteral("Writing %1").arg(QFileInfo(path).fileName()),
                                 QStringLiteral("&Cancel"), 0, pageCount(), this);
        progress.setWindowModality(Qt::WindowModal);
        // The progress window appears only when writing takes longer than half a second.
        progress.setMinimumDuration(500);
        return savePdf(*layout_, path, progressIn(progress));
    } catch (const StoreError& e) {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        showError_(e.text());
        return false;
    }
}

void ReportPreview::save() {
    QString filter;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Report"), {},
                                                      QString::fromLatin1(kSaveFilters), &filter);
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets the chosen filter's. For "HTML (*.html)", open is 6 and
    // the closing parenthesis is at 12, so mid(7, 5) appends ".html".
    QString chosen = path;
    if (QFileInfo(path).suffix().isEmpty()) {
        const int open = int(filter.indexOf(u"*."));
        chosen += filter.mid(open + 1, filter.indexOf(u')', open) - open - 1);
    }
    saveTo(chosen);
}

void ReportPreview::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout_->page());
    // Presets the dialog's range to the whole report; printReport honours a narrower range the
    // user picks.
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QProgressDialog progress(QStringLiteral("Printing"), QStringLiteral("&Cancel"), 0, pageCount(),
                             this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // A cancelled print also returns false, so the error is shown only when Cancel was not
    // pressed.
    if (!printReport(*layout_, printer, progressIn(progress)) && !progress.wasCanceled())
        showError_(QStringLiteral("The report could not be printed."));
}

} // namespace holdfolio::reports
