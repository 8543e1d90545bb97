/*
 * Builds the import dialog around an ImportPreview model, shown read-only in a table. load fills
 * the preview from a file and sets the labels from it. importFile runs the preview's import into
 * the account's database on this thread inside runGuarded, and the core's callback moves the
 * progress bar. importFile and reject share the importing_ flag: while it is set, both buttons are
 * disabled, a second import returns false and closing is refused.
 */
#include "app/ui/ImportDialog.h"

#include "app/store/Account.h"
#include "app/ui/MessageBox.h"
#include "app/ui/ScreenFit.h"
#include "common/DateText.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace holdfolio {

ImportDialog::ImportDialog(Account& account, valuation::TotalsState& totals, QWidget* parent)
    : QDialog(parent), account_(account), totals_(totals), preview_(this) {
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import Transactions"));

    lblFile_ = new QLabel(this);
    lblFile_->setObjectName(QStringLiteral("lblFile"));
    lblFile_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    grdPreview_ = new QTableView(this);
    grdPreview_->setObjectName(QStringLiteral("grdPreview"));
    grdPreview_->setModel(&preview_);
    grdPreview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPreview_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPreview_->setAlternatingRowColors(true);
    // Each row is one text line tall plus 6 pixels.
    grdPreview_->verticalHeader()->setDefaultSectionSize(grdPreview_->fontMetrics().height() + 6);

    lblCount_ = new QLabel(this);
    lblCount_->setObjectName(QStringLiteral("lblCount"));

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setValue(0);

    butImport_ = new QPushButton(QStringLiteral("&Import"), this);
    butImport_->setObjectName(QStringLiteral("butImport"));
    butImport_->setDefault(true);
    butCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    butCancel_->setObjectName(QStringLiteral("butCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblCount_, 1);
    buttons->addWidget(butImport_);
    buttons->addWidget(butCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFile_);
    layout->addWidget(grdPreview_, 1);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
    resize(820, 480);

    connect(butImport_, &QPushButton::clicked, this, &ImportDialog::importFile);
    connect(butCancel_, &QPushButton::clicked, this, &ImportDialog::reject);
}

bool ImportDialog::load(const QString& path) {
    // The path, count and columns are refreshed before the failure is checked, so an unreadable
    // file still shows its path and whatever count the preview gives.
    const std::optional<QString> failure = preview_.load(path);
    lblFile_->setText(QDir::toNativeSeparators(path));
    lblCount_->setText(preview_.countText());
    grdPreview_->resizeColumnsToContents();
    progress_->setValue(0);
    if (failure) {
        showMessage(this, *failure, MessageKind::Error);
        return false;
    }
    // Import gets the focus only after a good load.
    butImport_->setFocus();
    return true;
}

bool ImportDialog::importFile() {
    // A call made while an import runs returns false at once.
    if (importing_)
        return false;
    importing_ = true;
    butImport_->setEnabled(false);
    butCancel_->setEnabled(false);
    // qMax keeps the maximum at least 1, so an empty file gives the range 0 to 1 instead of 0 to
    // 0, which QProgressBar would show as a busy bar.
    progress_->setRange(0, qMax(1, preview_.fileRows()));
    progress_->setValue(0);
    ledger::ImportResult result;
    // The account's connection lives on this thread, so the import runs here; the core reports
    // every thousand rows, when the bar is moved and repainted. Clicks and keys wait until the
    // import is over.
    const bool ran = runGuarded(this, [&] {
        result =
            preview_.importInto(account_.db(), totals_, nowToSecond(), [this](int done, int total) {
                // The total from the callback replaces the preview's row count, again kept at
                // least 1.
                progress_->setRange(0, qMax(1, total));
                progress_->setValue(done);
                // Repaints and other queued events run while the import holds the thread; user
                // input stays queued.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
    });
    // The flag and the buttons are restored before any message is shown, whatever the outcome.
    importing_ = false;
    butImport_->setEnabled(true);
    butCancel_->setEnabled(true);
    // When runGuarded returns false, the bar goes back to 0 and no result text is shown here.
    if (!ran) {
        progress_->setValue(0);
        return false;
    }
    // An import that is not done leaves the dialog open, shows the result text as a warning and
    // puts the focus on Cancel.
    if (!result.done()) {
        progress_->setValue(0);
        showMessage(this, ImportPreview::resultText(result), MessageKind::Warning);
        butCancel_->setFocus();
        return false;
    }
    // On success the same result text is shown as information before accept closes the window.
    showMessage(this, ImportPreview::resultText(result), MessageKind::Information);
    accept();
    return true;
}

void ImportDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The base class handles the event first; the dialog is then fitted to the screen each time it
    // is shown.
    fitIntoScreen(*this);
}

void ImportDialog::reject() {
    // Closing the window cannot stop an import half way: it finishes or refuses as a whole.
    if (!importing_)
        QDialog::reject();
}

} // namespace holdfolio
