/*
 * Runs either a backup or a restore of the open account from one small dialog whose mode is fixed
 * when it is built. Only the matching button is enabled; its handler picks a file through
 * chooseFile, runs the store's copy inside runGuarded and then reports the copied size. A backup
 * closes the dialog on success. A restore first closes the session's account and leaves the dialog
 * open afterwards.
 */
#include "app/ui/BackupDialog.h"

#include "app/session/AccountSession.h"
#include "app/store/Backup.h"
#include "app/ui/MessageBox.h"
#include "app/ui/PasswordDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace holdfolio {

BackupDialog::BackupDialog(AccountSession& session, Mode mode, QWidget* parent)
    : QDialog(parent), session_(session),
      butBackup_(new QPushButton(QStringLiteral("Backup Account"), this)),
      butRestore_(new QPushButton(QStringLiteral("Restore Account"), this)),
      label1_(new QLabel(QStringLiteral("Bytes:"), this)), progressBar1_(new QProgressBar(this)),
      lblMode_(new QLabel(this)) {
    setObjectName(QStringLiteral("TfrmBackup"));
    // Mode only picks the title, the hidden label's text and which of the two buttons can be
    // clicked; the other button stays disabled for the dialog's life.
    const bool backupMode = mode == Mode::Backup;
    setWindowTitle(session.mainCaption() + (backupMode
                                                ? QStringLiteral(" Backup Account")
                                                : QStringLiteral(" Restore Backup Account ")));
    butBackup_->setObjectName(QStringLiteral("butBackup"));
    butRestore_->setObjectName(QStringLiteral("butRestore"));
    label1_->setObjectName(QStringLiteral("Label1"));
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setTextVisible(false);
    progressBar1_->setValue(0);
    lblMode_->setObjectName(QStringLiteral("lblMode"));
    lblMode_->setText(backupMode ? QStringLiteral("Backup") : QStringLiteral("Restore"));
    lblMode_->setVisible(false);
    butBackup_->setEnabled(backupMode);
    butRestore_->setEnabled(!backupMode);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(butBackup_);
    buttons->addWidget(butRestore_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(label1_);
    layout->addWidget(progressBar1_);
    layout->addWidget(lblMode_);
    setMinimumWidth(360);

    connect(butBackup_, &QPushButton::clicked, this, &BackupDialog::backup);
    connect(butRestore_, &QPushButton::clicked, this, &BackupDialog::restore);
}

QString BackupDialog::chooseFile(Mode mode) {
    // An installed chooser replaces the whole file dialog, and its answer, empty or not, goes
    // straight back to the caller.
    if (chooser_)
        return chooser_(mode);
    QFileDialog dialog(this);
    dialog.setNameFilter(QStringLiteral("*.mdb"));
    dialog.setDefaultSuffix(QStringLiteral("mdb"));
    dialog.setDirectory(QDir::homePath());
    if (mode == Mode::Backup) {
        dialog.setWindowTitle(QStringLiteral("Holdfolio Back Up Account Utility"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(QStringLiteral("holdfolio.mdb"));
    } else {
        dialog.setWindowTitle(QStringLiteral("Restore Holdfolio Account"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        // The automatic backups are a click away in the side bar.
        const QString backups = QDir(session_.accountPath()).filePath(QStringLiteral("backups"));
        QList<QUrl> places{QUrl::fromLocalFile(QDir::homePath())};
        if (QFileInfo(backups).isDir())
            places << QUrl::fromLocalFile(backups);
        // Sidebar URLs take effect only in Qt's own file dialog, so the platform dialog is turned
        // off for the restore.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setSidebarUrls(places);
    }
    // Cancel, or an accepted dialog with nothing selected, both give the empty string, which both
    // callers take as "do nothing".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void BackupDialog::showCopied(qint64 bytes) {
    label1_->setText(QString::number(bytes) + QStringLiteral(" bytes..."));
    // The maximum and the value are both 100 whatever the byte count, so the bar is simply full
    // once a copy has finished.
    progressBar1_->setMaximum(100);
    progressBar1_->setValue(100);
}

void BackupDialog::backup() {
    if (!session_.account())
        return;
    const QString target = chooseFile(Mode::Backup);
    if (target.isEmpty())
        return;
    const bool done = runGuarded(this, [&] { backupAccount(session_.account()->db(), target); });
    // After a failed copy the dialog stays open with the bar untouched, so another file can be
    // tried.
    if (!done)
        return;
    showCopied(QFileInfo(target).size());
    // The dialog closes before the message, so the message is parented to the dialog's parent
    // rather than to the closing dialog.
    accept();
    showMessage(parentWidget(), QStringLiteral("File Backup Complete!"), MessageKind::Information);
}

void BackupDialog::restore() {
    const QString source = chooseFile(Mode::Restore);
    if (source.isEmpty())
        return;
    if (showMessage(this, QStringLiteral("Are you sure?"), MessageKind::Confirmation,
                    MessageButtons::YesNo) != MessageResult::Yes)
        return;
    // The path is read before closeAccount. From here on the account stays closed whether or not
    // the restore succeeds; this method never reopens it.
    const QString accountPath = session_.accountPath();
    session_.closeAccount();
    const bool done = runGuarded(this, [&] {
        // restoreAccount is given a callback that answers with the login dialog, shown over this
        // one; the string the callback receives is not used.
        restoreAccount(accountPath, source,
                       [this](const QString&) { return LoginDialog::ask(this); });
    });
    if (!done)
        return;
    showCopied(QFileInfo(source).size());
    // Unlike a backup, a successful restore keeps the dialog open, showing the source file's size.
    showMessage(this, QStringLiteral("Restore Complete!"), MessageKind::Information);
}

} // namespace holdfolio
