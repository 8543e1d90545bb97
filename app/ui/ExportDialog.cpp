/*
 * Shows the transaction rows of a date range in a read-only grid and writes them to a spreadsheet
 * or database file. The account comes from a callback on each refresh, and `now_` supplies the
 * date the presets count from. A preset or date change rereads the rows into `model_`.
 * `exportRows` then asks `chooseFile_` for a path and passes the model's rows to the writer with a
 * progress callback. That callback pumps events, so the Cancel button can set `cancelled_` while
 * `exporting_` is true. Call `prepare` before showing the dialog, so that one target and this
 * year's range are already set.
 */
#include "app/ui/ExportDialog.h"

#include "app/ui/DateRangeLayout.h"

#include "app/reports/DatePresets.h"
#include "app/store/Account.h"
#include "app/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace holdfolio {

namespace {

constexpr const char* kPreviewCaption = "Preview Records: ";
constexpr const char* kExportedCaption = "Records Exported:";

// Names the box so it can be found by object name; passing false creates a choice that the user
// cannot pick.
QCheckBox* choice(QWidget* parent, const char* name, const QString& text, bool enabled = true) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEnabled(enabled);
    return box;
}

} // namespace

// A null result from `account` means there is no account: the preview stays empty and Export does
// nothing.
ExportDialog::ExportDialog(std::function<Account*()> account, QWidget* parent,
                           std::function<QDateTime()> now)
    : QDialog(parent), account_(std::move(account)), now_(std::move(now)), model_(this) {
    setObjectName(QStringLiteral("TfrmExport"));
    setWindowTitle(QStringLiteral("Holdfolio Export Utility"));

    startDate_ = new QDateEdit(this);
    startDate_->setObjectName(QStringLiteral("Report_Start_date"));
    stopDate_ = new QDateEdit(this);
    stopDate_->setObjectName(QStringLiteral("Report_Stop_date"));
    for (QDateEdit* d : {startDate_, stopDate_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    }
    cboYear_ = new QComboBox(this);
    cboYear_->setObjectName(QStringLiteral("cboYear"));
    cboYear_->addItems(reports::datePresetNames());
    cboYear_->setPlaceholderText(QString::fromLatin1(reports::kPresetPrompt));

    auto* grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grdExport"));
    grid->setModel(&model_);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row height is the font height plus 4 pixels. Columns default to 11 average characters, with
    // column 1 at 24 and column 2 at 13.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    const int charWidth = grid->fontMetrics().averageCharWidth();
    grid->horizontalHeader()->setDefaultSectionSize(charWidth * 11);
    grid->setColumnWidth(1, charWidth * 24);
    grid->setColumnWidth(2, charWidth * 13);
    lblCount_ = new QLabel(this);
    lblCount_->setObjectName(QStringLiteral("lblCount"));
    label1_ = new QLabel(QString::fromLatin1(kExportedCaption), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName(QStringLiteral("Gauge1"));

    auto* options = new QGroupBox(QStringLiteral("Export File Options"), this);
    options->setObjectName(QStringLiteral("grpExportOptions"));
    chkExcel_ = choice(options, "chkExcel", QStringLiteral("Microsoft\u00AE Excel"));
    chkAccess_ = choice(options, "chkAccess", QStringLiteral("Microsoft\u00AE Access"));
    auto* optionBox = new QVBoxLayout(options);
    optionBox->addWidget(chkExcel_);
    optionBox->addWidget(chkAccess_);
    // The three disabled boxes are not kept as members, so `target` only ever reads the first two.
    optionBox->addWidget(choice(options, "chkQuicken", QStringLiteral("Quicken"), false));
    optionBox->addWidget(choice(options, "chkMoney", QStringLiteral("Microsoft Money"), false));
    optionBox->addWidget(
        choice(options, "chkMoney99", QStringLiteral("Microsoft Money 99"), false));

    export_ = new QPushButton(QStringLiteral("&Export"), this);
    export_->setObjectName(QStringLiteral("butExport"));
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("butCancel"));

    QGridLayout* dates = dateRangeLayout(this, startDate_, stopDate_, cboYear_);
    auto* side = new QVBoxLayout;
    side->addLayout(dates);
    side->addWidget(options);
    side->addWidget(lblCount_);
    side->addWidget(label1_);
    side->addWidget(gauge_);
    side->addStretch();
    side->addWidget(export_);
    side->addWidget(cancel_);
    auto* box = new QHBoxLayout(this);
    box->addWidget(grid, 1);
    box->addLayout(side);
    resize(820, 480);

    // Kept as members and called only by `exportRows`; an empty path from the file dialog means
    // the user backed out and nothing is written.
    chooseFile_ = [this](Target t) {
        return t == Target::Spreadsheet
                   ? QFileDialog::getSaveFileName(this, QStringLiteral("Export to Spreadsheet"), {},
                                                  QStringLiteral("Excel workbook (*.xlsx)"))
                   : QFileDialog::getSaveFileName(this, QStringLiteral("Export to Database File"),
                                                  {}, QStringLiteral("Database (*.mdb)"));
    };
    open_ = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    connect(startDate_, &QDateEdit::dateChanged, this, [this] { refreshSelection(); });
    connect(stopDate_, &QDateEdit::dateChanged, this, [this] { refreshSelection(); });
    // `activated` fires only on a user choice, not on `setCurrentIndex`, which is why `prepare`
    // calls `applyPreset` itself.
    connect(cboYear_, &QComboBox::activated, this, &ExportDialog::applyPreset);
    // The two choices exclude each other; checking either resets the gauge.
    connect(chkExcel_, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            chkAccess_->setChecked(false);
        gauge_->setValue(0);
    });
    connect(chkAccess_, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            chkExcel_->setChecked(false);
        gauge_->setValue(0);
    });
    connect(export_, &QPushButton::clicked, this, [this] { exportRows(); });
    // During an export, Cancel only raises the flag that the progress callback returns on; the
    // dialog stays open until the writer returns.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (exporting_)
            cancelled_ = true;
        else
            reject();
    });
}

void ExportDialog::prepare(Target target) {
    chkExcel_->setChecked(target == Target::Spreadsheet);
    chkAccess_->setChecked(target == Target::DatabaseFile);
    gauge_->setValue(0);
    label1_->setText(QString::fromLatin1(kExportedCaption));
    cboYear_->setCurrentIndex(int(reports::DatePreset::ThisYear));
    applyPreset(int(reports::DatePreset::ThisYear));
}

// Clicking the checked box off leaves both boxes unchecked, and that case falls to the database
// file.
ExportDialog::Target ExportDialog::target() const {
    return chkExcel_->isChecked() ? Target::Spreadsheet : Target::DatabaseFile;
}

void ExportDialog::applyPreset(int index) {
    const reports::DateRange r = reports::presetRange(reports::DatePreset(index), now_().date());
    {
        // Blocking both editors stops each `setDate` from running its own query, including one
        // with the new start and the old stop. The single refresh below sees the finished range.
        const QSignalBlocker a(startDate_), b(stopDate_);
        startDate_->setDate(r.start);
        stopDate_->setDate(r.stop);
    }
    refreshSelection();
}

void ExportDialog::refreshSelection() {
    Account* account = account_();
    std::vector<reports::ExportRow> rows;
    // With no account, `rows` stays empty, so the model is cleared and the count reads 0.
    if (account)
        runGuarded(this, [&] {
            rows = reports::readExportRows(account->db(), startDate_->date(), stopDate_->date());
        });
    model_.setRows(std::move(rows));
    lblCount_->setText(QString::fromLatin1(kPreviewCaption) + QString::number(model_.rowCount()));
}

bool ExportDialog::exportRows() {
    // `processEvents` in the progress callback could deliver a second Export click, so a running
    // export refuses to start another.
    if (exporting_ || !account_())
        return false;
    const Target t = target();
    const QString path = chooseFile_(t);
    if (path.isEmpty())
        return false;
    exporting_ = true;
    cancelled_ = false;
    export_->setEnabled(false);
    // The `max` keeps the range non-empty: with 0 rows the bar runs 0..1 rather than 0..0.
    gauge_->setRange(0, std::max(1, model_.rowCount()));
    gauge_->setValue(0);
    // The writer reports (done, total). With (42, 100) the bar runs to 100, shows 42 and reads
    // "Records Exported: 42". Pumping events lets a Cancel click set `cancelled_`, and returning
    // false then asks the writer to stop.
    const auto progress = [this](qint64 done, qint64 total) {
        gauge_->setMaximum(int(std::max<qint64>(total, 1)));
        gauge_->setValue(int(done));
        label1_->setText(QString::fromLatin1(kExportedCaption) + u' ' + QString::number(done));
        QApplication::processEvents();
        return !cancelled_;
    };
    // Stays false unless the chosen writer itself returns true.
    bool written = false;
    runGuarded(this, [&] {
        written = t == Target::Spreadsheet
                      ? reports::writeSpreadsheet(path, model_.rows(), progress)
                      : reports::writeDatabaseFile(path, model_.rows(), progress);
    });
    // Runs whether the write succeeded, failed or was cancelled. `cancelled_` is cleared only when
    // the next export starts.
    exporting_ = false;
    export_->setEnabled(true);
    // On success the label shows the model's full row count, not the last progress figure. The
    // file is then handed to the desktop's default handler.
    if (written) {
        label1_->setText(QString::fromLatin1(kExportedCaption) + u' ' +
                         QString::number(model_.rowCount()));
        open_(path);
    }
    return written;
}

} // namespace holdfolio
