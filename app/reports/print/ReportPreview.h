// The print preview window of a prepared report: one page at a time, with page moves, zoom,
// printing, and saving as plain text, HTML, comma-separated values or PDF.
#pragma once

#include "app/reports/ReportModel.h"
#include "app/reports/print/PageLayout.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace holdfolio::reports {

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // Takes the report; pages are laid out at once and painted as they are shown.
    explicit ReportPreview(Report report, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // How failures of saving and printing are shown; by default a warning box. The main window
    // passes its general error display.
    void setErrorDisplay(std::function<void(const QString&)> show) { showError_ = std::move(show); }

    const Report& report() const { return *report_; }
    int pageCount() const { return layout_->pageCount(); }
    int currentPage() const { return page_; } // 0-based
    void showPage(int index);

    // Saves in the format the file's suffix names (txt, html, csv, pdf); returns false and
    // shows why when it failed or was cancelled.
    bool saveTo(const QString& path);
    void save();
    void print();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();

    std::unique_ptr<Report> report_;
    std::unique_ptr<PageLayout> layout_;
    int page_ = 0;
    QScrollArea* scroll_;
    QLabel* pageView_;
    QSpinBox* pageBox_;
    QLabel* pageCountLabel_;
    QComboBox* zoom_;
    std::function<void(const QString&)> showError_;
};

} // namespace holdfolio::reports
