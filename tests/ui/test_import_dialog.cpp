// The import window driven through the keys: a good file stored through the core and the pages
// told once, a refused file that names its line and leaves the account as it was, Cancel, and a
// file that cannot be read.
#include "app/store/Account.h"
#include "app/store/Accounts.h"
#include "app/ui/ImportDialog.h"
#include "app/ui/MessageBox.h"
#include "common/Paths.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace holdfolio;

namespace {

constexpr const char* kHeader = "kind,date,security,symbol,shares,price,commission,amount,ratio\n";

} // namespace

// Each test gets a new account with a 5000 balance. The responder keeps whole message requests, so
// the kind of each box can be checked as well as its text.
class TestImportDialog : public QObject {
    Q_OBJECT
private:
    QTemporaryDir home_;
    // Whole requests, not just texts, so tests can require Information, Warning or Error.
    QList<MessageRequest> messages_;
    std::unique_ptr<Account> account_;
    valuation::TotalsState totals_;
    // Shared by account names and file names, so every account folder and every written file is
    // new.
    int serial_ = 0;

    // Writes the bytes to a new file in the temporary home and returns its path. It uses qFatal
    // because QVERIFY cannot return a QString.
    QString writeFile(const QByteArray& text) {
        QString path = home_.filePath(QStringLiteral("file%1.csv").arg(++serial_));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Every stored row of the transactions and the security cards, in storage order.
    QStringList contents() {
        QStringList out;
        for (const char* sql :
             {"SELECT * FROM invest ORDER BY ROWID", "SELECT * FROM info ORDER BY ROWID"}) {
            Statement s = account_->db().prepare(QString::fromLatin1(sql));
            while (s.next()) {
                QStringList row;
                for (int c = 0; c < s.columnCount(); ++c)
                    row << s.text(c);
                out << row.join(u'|');
            }
        }
        return out;
    }

    int rowsOf(const QString& kind) {
        Statement s = account_->db().prepare(
            QStringLiteral("SELECT COUNT(*) FROM invest WHERE CATAGORY = ?"));
        s.bind(1, kind);
        s.next();
        return int(s.integer(0));
    }

    // The window shown and active with the file previewed, as the menu command leaves it.
    std::unique_ptr<ImportDialog> showWith(const QString& path) {
        auto dialog = std::make_unique<ImportDialog>(*account_, totals_);
        const bool opened = dialog->load(path);
        dialog->show();
        dialog->activateWindow();
        if (!opened || !QTest::qWaitForWindowActive(dialog.get()))
            qWarning("the window did not come up");
        return dialog;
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
            messages_ << r;
            return MessageResult::Ok;
        });
        NewAccount a;
        a.name = QStringLiteral("Acct%1").arg(++serial_);
        a.startingBalance = 5000;
        const QString path = createAccount(accountsRoot(home_.path()), a);
        account_ = std::make_unique<Account>(connectAccount(path), path);
        totals_ = {};
    }
    // The account is closed first, then the responder is removed.
    void cleanup() {
        account_.reset();
        setMessageResponder({});
    }

    // More rows than the preview shows: the first twenty are shown, all are counted and stored.
    void goodFileIsImportedWithEnter() {
        QByteArray text = kHeader;
        // 24 deposits dated 2024-02-01 to 2024-02-24. The day is zero-padded to two digits, and
        // the buy makes 25 rows.
        for (int day = 1; day <= 24; ++day)
            text += QStringLiteral("deposit,2024-02-%1,,,,,,100,\n")
                        .arg(day, 2, 10, QLatin1Char('0'))
                        .toLatin1();
        text += "buy,2024-03-01,Acme Corp,ACME,10,10 1/8,9.99,,\n";
        auto dialog = showWith(writeFile(text));
        const auto* grid = dialog->findChild<QTableView*>(QStringLiteral("grdPreview"));
        // The preview stops at 20 rows, while the count label still reports all 25.
        QCOMPARE(grid->model()->rowCount(), 20);
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("security"));
        // Column 7 is the amount field of the first deposit.
        QCOMPARE(grid->model()->index(0, 7).data().toString(), QStringLiteral("100"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("lblCount"))->text(),
                 QStringLiteral("25 rows in the file"));
        grab(dialog.get(), QStringLiteral("frmImport-many"));

        QSignalSpy changed(account_.get(), &Account::transactionsChanged);
        // Counted first, so only the 24 imported deposits are measured, whatever the new account
        // already held.
        const int depositsBefore = rowsOf(QStringLiteral("Deposit"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.first().text, QStringLiteral("25 transactions imported."));
        QCOMPARE(messages_.first().kind, MessageKind::Information);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(rowsOf(QStringLiteral("Deposit")), depositsBefore + 24);
        QCOMPARE(rowsOf(QStringLiteral("Buy")), 1);
        // One signal for the whole file, not one per row.
        QCOMPARE(changed.count(), 1);
    }

    void badFileIsRefusedWithItsLine_data() {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("unknown kind") << QByteArray("deposit,2024-01-02,,,,,,100,\n"
                                                    "gift,2024-01-03,,,,,,100,\n")
                                      << QStringLiteral("line 3: ");
        QTest::newRow("bad date") << QByteArray("deposit,2024-01-02,,,,,,100,\n"
                                                "deposit,2024-13-45,,,,,,100,\n")
                                  << QStringLiteral("line 3: ");
        // Ten are bought and eleven sold, so the sale exceeds the shares held.
        QTest::newRow("sell of more than held")
            << QByteArray("buy,2024-01-02,Acme Corp,ACME,10,10,,,\n"
                          "deposit,2024-01-03,,,,,,100,\n"
                          "sell,2024-01-04,Acme Corp,ACME,11,12,,,\n")
            << QStringLiteral("line 4: ");
        QTest::newRow("bad number")
            << QByteArray("buy,2024-01-02,Acme Corp,ACME,1O,10,,,\n") << QStringLiteral("line 2: ");
    }
    void badFileIsRefusedWithItsLine() {
        QFETCH(QByteArray, rows);
        QFETCH(QString, refusal);
        auto dialog = showWith(writeFile(kHeader + rows));
        const QStringList before = contents();
        QSignalSpy changed(account_.get(), &Account::transactionsChanged);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        QCOMPARE(messages_.size(), 1);
        QVERIFY2(
            messages_.first().text.startsWith(QStringLiteral("Nothing was imported: ") + refusal),
            qPrintable(messages_.first().text));
        QCOMPARE(messages_.first().kind, MessageKind::Warning);
        // Both tables match their earlier contents exactly, so no row of the file was kept.
        QCOMPARE(contents(), before);
        QCOMPARE(changed.count(), 0);
        // The window stays for another file or Cancel; the keys are back on Cancel.
        QVERIFY(dialog->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("butCancel"));
        // After the refusal the focus sits on Cancel, and Space presses it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!dialog->isVisible());
    }

    void cancelImportsNothing_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("Escape") << QList<int>{Qt::Key_Escape};
        QTest::newRow("Tab to Cancel, Space") << QList<int>{Qt::Key_Tab, Qt::Key_Space};
    }
    // Both ways of leaving must reject the dialog, store nothing and raise no message.
    void cancelImportsNothing() {
        QFETCH(QList<int>, keys);
        auto dialog = showWith(writeFile(QByteArray(kHeader) + "deposit,2024-01-02,,,,,,100,\n"));
        const QStringList before = contents();
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(contents(), before);
        QVERIFY(messages_.isEmpty());
    }

    void unreadableFileIsSaidSo() {
        ImportDialog dialog(*account_, totals_);
        const QString path = home_.filePath(QStringLiteral("missing.csv"));
        // The path does not exist. load returns false, reports the path in an Error message and
        // leaves the preview empty.
        QVERIFY(!dialog.load(path));
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_.first().text.startsWith(QStringLiteral("Cannot read ") + path),
                 qPrintable(messages_.first().text));
        QCOMPARE(messages_.first().kind, MessageKind::Error);
        QCOMPARE(dialog.preview().rowCount(), 0);
    }

    // The shipped example, previewed and imported whole.
    void exampleFile() {
        // The example's path comes from the build through HOLDFOLIO_IMPORT_EXAMPLE.
        auto dialog = showWith(QStringLiteral(HOLDFOLIO_IMPORT_EXAMPLE));
        QCOMPARE(dialog->preview().fileRows(), 16);
        grab(dialog.get(), QStringLiteral("frmImport-example"));
        // Imports through importFile directly rather than keys; only the message's ending is
        // checked, so the test does not fix the number imported.
        QVERIFY(dialog->importFile());
        QVERIFY2(messages_.first().text.endsWith(QStringLiteral(" transactions imported.")),
                 qPrintable(messages_.first().text));
    }
};

QTEST_MAIN(TestImportDialog)
#include "test_import_dialog.moc"
