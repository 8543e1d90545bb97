/*
 * Runs the Reports page as a thin view over ReportsPageState. Each user action (a report pick, a
 * grouping, dates, a preset, All, a checked security) goes to the state, and refresh then copies
 * the whole state back onto the widgets. The refreshing_ flag makes the widgets' own change
 * signals during refresh go unnoticed, so refresh cannot feed back into the state. Preview asks
 * the state for a request, prepares the report from the open account's database with progress
 * feedback, and opens a print preview window that deletes itself on close.
 */
#include "app/ui/ReportsPage.h"

#include "app/ui/DateRangeLayout.h"

#include "app/reports/ReportBuilder.h"
#include "app/reports/print/ReportPreview.h"
#include "app/store/Account.h"
#include "app/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace holdfolio {

using reports::Grouping;

namespace {

// Radio button i takes caption i and is passed on as Grouping(i), so this order must match the
// order of the Grouping values.
const char* const kGroupingCaptions[] = {
    "All Dates:", "From  Date To End Date:", "Select Security To Report On Between Dates:"};
// The colour of a disabled grouping group.
const QColor kDisabledGroupColour = QColor::fromRgb(0xE4, 0xE4, 0xE4); // 15000804

QDateEdit* dateEdit(QWidget* parent, const QString& name) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    return edit;
}

} // namespace

ReportsPage::ReportsPage(std::function<Account*()> account, QWidget* parent,
                         std::function<QDateTime()> now)
    : Page(parent), account_(std::move(account)), now_(std::move(now)) {
    setObjectName(QStringLiteral("sTabSheet5"));

    lvStockBonds_ = new QListWidget(this);
    lvStockBonds_->setObjectName(QStringLiteral("lvStockBonds"));
    // Rows follow the catalogue order, and a row index is what goes to the state as the report
    // index.
    for (const reports::ReportDefinition& def : reports::reportCatalogue())
        lvStockBonds_->addItem(QString::fromLatin1(def.listItem));

    grpSelectReportType_ = new QGroupBox(QStringLiteral("Select Report Grouping Detail:"), this);
    grpSelectReportType_->setObjectName(QStringLiteral("grpSelectReportType"));
    grpSelectReportType_->setAutoFillBackground(true);
    auto* groupBox = new QVBoxLayout(grpSelectReportType_);
    for (int i = 0; i < 3; ++i) {
        grouping_[i] =
            new QRadioButton(QString::fromLatin1(kGroupingCaptions[i]), grpSelectReportType_);
        grouping_[i]->setObjectName(QStringLiteral("optGrouping%1").arg(i));
        groupBox->addWidget(grouping_[i]);
        connect(grouping_[i], &QRadioButton::clicked, this, [this, i] { setGrouping(i); });
    }

    startDate_ = dateEdit(this, QStringLiteral("Report_Start_date"));
    stopDate_ = dateEdit(this, QStringLiteral("Report_Stop_date"));
    cboYear_ = new QComboBox(this);
    cboYear_->setObjectName(QStringLiteral("cboYear"));
    cboYear_->addItems(reports::datePresetNames());
    cboYear_->setPlaceholderText(QString::fromLatin1(reports::kPresetPrompt));
    // Index -1 leaves no preset selected, so the placeholder prompt shows until the user picks
    // one.
    cboYear_->setCurrentIndex(-1);

    butSelect_ = new QCheckBox(QStringLiteral("All:"), this);
    butSelect_->setObjectName(QStringLiteral("butSelect"));
    chkListPickStock_ = new QListWidget(this);
    chkListPickStock_->setObjectName(QStringLiteral("chkListPickStock"));

    butExecute_ = new QPushButton(QStringLiteral("&Preview Report"), this);
    butExecute_->setObjectName(QStringLiteral("butExecute"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("prgReport"));
    progress_->setVisible(false);

    QGridLayout* dates = dateRangeLayout(this, startDate_, stopDate_, cboYear_);
    auto* right = new QVBoxLayout;
    right->addWidget(grpSelectReportType_);
    right->addLayout(dates);
    right->addWidget(butSelect_);
    right->addWidget(chkListPickStock_, 1);
    right->addWidget(progress_);
    right->addWidget(butExecute_);
    auto* page = new QHBoxLayout(this);
    page->addWidget(lvStockBonds_, 1);
    page->addLayout(right, 1);

    // Setting the current row inside refresh also fires this signal; the flag keeps that from
    // selecting the report a second time.
    connect(lvStockBonds_, &QListWidget::itemSelectionChanged, this, [this] {
        if (refreshing_)
            return;
        const QList<QListWidgetItem*> picked = lvStockBonds_->selectedItems();
        selectReport(picked.isEmpty() ? -1 : lvStockBonds_->row(picked.first()));
    });
    // A click on the selected item applies the report again, as a new selection does.
    connect(lvStockBonds_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectReport(lvStockBonds_->row(item)); });
    connect(startDate_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!refreshing_)
            state_.setStart(d);
    });
    connect(stopDate_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!refreshing_)
            state_.setStop(d);
    });
    // activated fires only on a user choice, so refresh can change the combo without applying a
    // preset. The combo row is cast to DatePreset, so the order of datePresetNames must match it.
    connect(cboYear_, &QComboBox::activated, this, &ReportsPage::applyPreset);
    connect(butSelect_, &QCheckBox::clicked, this, [this](bool on) {
        state_.setAll(on);
        refresh();
    });
    // setCheckState inside refresh emits itemChanged for every row; the guard keeps those from
    // being stored as user checks.
    connect(chkListPickStock_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (refreshing_)
            return;
        state_.setChecked(chkListPickStock_->row(item), item->checkState() == Qt::Checked);
        refresh();
    });
    connect(butExecute_, &QPushButton::clicked, this, [this] { preview(); });
    // The first refresh puts the widgets in line with the default state before the page is ever
    // shown.
    refresh();
}

void ReportsPage::pageShown() {
    state_.pageShown(now_());
    refresh();
}

void ReportsPage::selectReport(int index) {
    state_.selectReport(index);
    refresh();
}

// The securities are read only for the "Select Security" grouping and only with an account open.
// If the read fails, the state gets an empty list.
void ReportsPage::setGrouping(int index) {
    QStringList securities;
    if (index == int(Grouping::SecuritiesInRange) && account_())
        runGuarded(this, [&] { securities = reports::pickListSecurities(account_()->db()); });
    state_.setGrouping(Grouping(index), securities);
    refresh();
    if (index == int(Grouping::DateRange))
        startDate_->setFocus();
}

void ReportsPage::applyPreset(int index) {
    state_.applyPreset(reports::DatePreset(index), now_().date());
    refresh();
}

// Every widget is rewritten from the state on each call. The flag is set for the whole pass and
// cleared at the end, and the guarded handlers test it.
void ReportsPage::refresh() {
    refreshing_ = true;
    if (state_.selectedReport() < 0)
        lvStockBonds_->clearSelection();
    else
        lvStockBonds_->setCurrentRow(state_.selectedReport());
    grpSelectReportType_->setEnabled(state_.groupingEnabled());
    QPalette groupColours = palette();
    if (!state_.groupingEnabled())
        groupColours.setColor(QPalette::Window, kDisabledGroupColour);
    grpSelectReportType_->setPalette(groupColours);
    grouping_[int(state_.grouping())]->setChecked(true);
    startDate_->setDate(state_.start());
    stopDate_->setDate(state_.stop());
    startDate_->setEnabled(state_.datesEnabled());
    stopDate_->setEnabled(state_.datesEnabled());
    cboYear_->setEnabled(state_.presetEnabled());
    butSelect_->setEnabled(state_.allEnabled());
    butSelect_->setChecked(state_.allChecked());
    chkListPickStock_->setEnabled(state_.pickListEnabled());
    // The pick list is rebuilt only when its length differs from the state's list. Each pass then
    // sets the check state of every item.
    if (chkListPickStock_->count() != state_.pickList().size()) {
        chkListPickStock_->clear();
        chkListPickStock_->addItems(state_.pickList());
    }
    for (int i = 0; i < chkListPickStock_->count(); ++i) {
        QListWidgetItem* item = chkListPickStock_->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(state_.isChecked(i) ? Qt::Checked : Qt::Unchecked);
    }
    // Preview also needs an open account, not only a complete selection in the state.
    butExecute_->setEnabled(state_.previewEnabled() && account_() != nullptr);
    refreshing_ = false;
}

QWidget* ReportsPage::preview() {
    Account* account = account_();
    // preview is public, so it checks the same conditions as the button's enabled state.
    if (!account || !state_.previewEnabled())
        return nullptr;
    const reports::ReportRequest request = state_.request();
    if (const std::optional<QString> problem = reports::requestProblem(request)) {
        showMessage(this, *problem, MessageKind::Warning);
        return nullptr;
    }
    butExecute_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A 0 to 0 range shows a busy bar until the progress callback sets a real range.
    progress_->setRange(0, 0);
    progress_->setVisible(true);
    // For example, done 1000 of total 50000 moves the bar to 1000 of 50000. processEvents skips
    // user input, so the bar repaints but nothing can be clicked mid-report.
    const auto progress = [this](qint64 done, qint64 total) {
        // Only long reports get a moving bar; short ones finish before it would show.
        if (total > 20000) {
            progress_->setRange(0, int(total));
            progress_->setValue(int(std::max<qint64>(done, 0)));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    std::optional<reports::Report> report;
    const bool ok = runGuarded(this, [&] {
        report =
            reports::prepareReport(account->db(), request, {account->name(), now_(), progress});
    });
    // The bar, the cursor and the state are restored whether the report was built, refused or
    // failed, before any result is looked at.
    progress_->setVisible(false);
    QApplication::restoreOverrideCursor();
    state_.previewDone();
    refresh();
    lvStockBonds_->setFocus();
    if (!ok || !report)
        return nullptr;
    // An empty report gives an information message instead of an empty preview.
    if (report->rowCount() == 0) {
        showMessage(this, QString::fromLatin1(reports::kMsgNothingToReport),
                    MessageKind::Information);
        return nullptr;
    }
    // The preview is parented to the top-level window and deletes itself on close. Its errors are
    // shown over the preview itself.
    auto* window = new reports::ReportPreview(std::move(*report), this->window());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setErrorDisplay(
        [window](const QString& text) { showMessage(window, text, MessageKind::Error); });
    window->show();
    return window;
}

} // namespace holdfolio
