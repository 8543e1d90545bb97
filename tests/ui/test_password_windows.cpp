/*
 * Drives the password, backup, restore and login windows through keys and clicks, on new accounts
 * in a temporary home. The responder records every message text and answers Yes to Yes/No
 * questions and Ok to the rest, so confirmations go ahead. Adding a password is checked by the
 * database file's first bytes and by reconnecting with the typed text. Changing one is checked by
 * a wrong old password keeping the window open and a reset removing the password. Backup and
 * restore share one open session with the file chooser replaced, and the login prompt is answered
 * from a timer inside its own modal loop.
 */
#include "app/session/AccountSession.h"
#include "app/session/PasswordForms.h"
#include "app/store/AccountPassword.h"
#include "app/store/Accounts.h"
#include "app/ui/BackupDialog.h"
#include "app/ui/MessageBox.h"
#include "app/ui/PasswordDialogs.h"
#include "common/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace holdfolio;

namespace {

// Types text into whatever has the focus, then moves on with Tab.
void typeAndTab(const QString& text) {
    // Each call fills the focused field and moves on, so consecutive calls fill fields in
    // focus-chain order.
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

} // namespace

class TestPasswordWindows : public QObject {
    Q_OBJECT
private:
    QTemporaryDir home_;
    QStringList messages_;
    int serial_ = 0;

    // Creates a new account folder with default settings and returns its path; the serial keeps
    // names apart.
    QString newAccount() {
        NewAccount a;
        a.name = QStringLiteral("Acct%1").arg(++serial_);
        return createAccount(accountsRoot(home_.path()), a);
    }

    void grab(QWidget* w, const QString& name) {
        const QString dir = qEnvironmentVariable("HOLDFOLIO_GRAB_DIR");
        if (!dir.isEmpty())
            QVERIFY(w->grab().save(dir + u'/' + name + QStringLiteral(".png")));
    }

private slots:
    void init() {
        messages_.clear();
        setMessageResponder([this](const MessageRequest& r) {
            messages_ << r.text;
            return r.buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok;
        });
    }

    void addPasswordThroughTheKeys_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("same") << "secret"
                              << "secret" << QStringList() << true;
        // The confirmation differs by one trailing blank, so the mismatch message is shown and the
        // file stays unencrypted.
        QTest::newRow("trailing blank")
            << "secret"
            << "secret " << QStringList{QString::fromLatin1(kMsgPasswordsDoNotMatch)} << false;
        // Both fields stop at 14 characters, so the password is the first 14.
        QTest::newRow("15 typed") << "Ab c;'\"x-123456"
                                  << "Ab c;'\"x-123456" << QStringList() << true;
    }
    void addPasswordThroughTheKeys() {
        QFETCH(QString, typed);
        QFETCH(QString, confirm);
        QFETCH(QStringList, shown);
        QFETCH(bool, encrypted);
        const QString path = newAccount();
        SetPasswordDialog dialog(path);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The window opens on the new-password field, so the first typeAndTab fills it and the
        // second fills the confirmation.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtNewPassword"));
        typeAndTab(typed);
        typeAndTab(confirm);
        grab(&dialog, QStringLiteral("TfrmSetPassword"));
        QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("txtConfirmPassword")),
                        Qt::Key_Return);
        QCOMPARE(messages_, shown);
        QVERIFY(!dialog.isVisible());
        QFile f(accountDatabasePath(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // An unencrypted SQLite file begins with the "SQLite format 3" header, so a file that
        // lacks it is taken as encrypted.
        QCOMPARE(!f.read(16).startsWith("SQLite format 3"), encrypted);
        if (encrypted) {
            // Reconnects with the typed text cut to kAddPasswordMaxLength, the same cut the fields
            // made. passwordUsed then shows the stored password is exactly those characters.
            const auto password = [&typed](const QString&) -> std::optional<QString> {
                return typed.left(kAddPasswordMaxLength);
            };
            QVERIFY(connectAccount(path, password).passwordUsed);
        }
    }

    void changePasswordStaysOpenOnAWrongOldPassword() {
        const QString path = newAccount();
        // The account first gets the password "old", so the window has one to check against.
        changeAccountPassword(path, {}, QStringLiteral("old"));
        ChangePasswordDialog dialog(path);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        typeAndTab(QStringLiteral("wrong"));
        typeAndTab(QStringLiteral("new"));
        grab(&dialog, QStringLiteral("TfrmChangePassword"));
        dialog.findChild<QPushButton*>(QStringLiteral("butOk"))->click();
        // The wrong old password raises kMsgWrongPassword and leaves the window open for another
        // try.
        QCOMPARE(messages_, QStringList{QString::fromLatin1(kMsgWrongPassword)});
        QVERIFY(dialog.isVisible());
        // Reset with the right old password removes it.
        auto* old = dialog.findChild<QLineEdit*>(QStringLiteral("txtOldPassword"));
        // The text set has a leading blank, and the window is still expected to close, so the old
        // password is accepted with it.
        old->setText(QStringLiteral(" old"));
        dialog.findChild<QCheckBox*>(QStringLiteral("chkReset"))->setChecked(true);
        dialog.findChild<QPushButton*>(QStringLiteral("butOk"))->click();
        QVERIFY(!dialog.isVisible());
        // Connecting with no password source reports no password used, so the reset removed it.
        QVERIFY(!connectAccount(path, PasswordSource()).passwordUsed);
    }

    void backupAndRestoreWindows() {
        const QString path = newAccount();
        // The account must be open in a session before either backup mode can run.
        AccountSession session(home_.path());
        session.selectFolder(path);
        QVERIFY(session.openSelected().opened);
        QString copy = home_.filePath(QStringLiteral("copy.mdb"));
        {
            BackupDialog dialog(session, BackupDialog::Mode::Backup);
            // The chooser returns the same copy path for both modes, so no file dialog opens.
            dialog.setFileChooser([&](BackupDialog::Mode) { return copy; });
            dialog.show();
            QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("butRestore"))->isEnabled());
            grab(&dialog, QStringLiteral("TfrmBackup-backup"));
            dialog.findChild<QPushButton*>(QStringLiteral("butBackup"))->click();
            QCOMPARE(messages_, QStringList{QStringLiteral("File Backup Complete!")});
            QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("Label1"))
                        ->text()
                        .endsWith(QStringLiteral(" bytes...")));
        }
        messages_.clear();
        BackupDialog dialog(session, BackupDialog::Mode::Restore);
        dialog.setFileChooser([&](BackupDialog::Mode) { return copy; });
        dialog.show();
        dialog.findChild<QPushButton*>(QStringLiteral("butRestore"))->click();
        // The Yes/No confirmation is answered Yes by the responder, so the restore goes ahead and
        // reports completion.
        QCOMPARE(messages_, (QStringList{QStringLiteral("Are you sure?"),
                                         QStringLiteral("Restore Complete!")}));
        QVERIFY(dialog.isVisible());
        grab(&dialog, QStringLiteral("TfrmBackup-restore"));
        // Restoring keeps the database it replaced next to it in the account folder.
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/holdfolio.mdb.before-restore")));
    }

    void loginPrompt() {
        // The zero-delay timer fires once ask has entered its modal loop; it finds that window,
        // types into its password field and presses Return.
        QTimer::singleShot(0, [this] {
            auto* w = QApplication::activeModalWidget();
            QVERIFY(w);
            auto* field = w->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
            QTest::keyClicks(field, QStringLiteral("typed"));
            grab(w, QStringLiteral("TfrmLogin"));
            QTest::keyClick(field, Qt::Key_Return);
        });
        // Returns what was typed into the prompt, here "typed".
        QCOMPARE(LoginDialog::ask(nullptr), std::optional<QString>(QStringLiteral("typed")));
    }
};

QTEST_MAIN(TestPasswordWindows)
#include "test_password_windows.moc"
