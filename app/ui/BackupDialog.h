// "System Utilities" in its two modes: a backup of the open account to a file of the user's
// choice, and a restore of the account from such a file (or one of its automatic backups).
// The copies are the store's; after the dialog the main window opens the account again
// through the Accounts dialog.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace holdfolio {

class AccountSession;

class BackupDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Backup, Restore };
    BackupDialog(AccountSession& session, Mode mode, QWidget* parent = nullptr);

    // Tests answer the file dialogs through this; it returns the file, empty for Cancel.
    using FileChooser = std::function<QString(Mode mode)>;
    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

private:
    void backup();
    void restore();
    QString chooseFile(Mode mode);
    // The size copied, in the progress text and a full bar.
    void showCopied(qint64 bytes);

    AccountSession& session_;
    FileChooser chooser_;
    QPushButton* butBackup_;
    QPushButton* butRestore_;
    QLabel* label1_;
    QProgressBar* progressBar1_;
    QLabel* lblMode_;
};

} // namespace holdfolio
