// The card and firm windows: what they load, the typing rules, the messages they show and what a
// save leaves in the file. Set HOLDFOLIO_GRAB_DIR to keep pictures of them.
#include "app/ledger/SecurityCards.h"
#include "app/store/Account.h"
#include "app/store/Database.h"
#include "app/store/Schema.h"
#include "app/ui/BrokerageDialogs.h"
#include "app/ui/MessageBox.h"
#include "app/ui/SecurityCardDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace holdfolio;

// Each test opens a new account on a seeded file. Every message box is routed to a responder that
// records the request and returns answer_, so no window waits for a click.
class LedgerUiTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Owns the database once init() moves it in. It is reset in cleanup() after the responder has
    // been cleared.
    std::unique_ptr<Account> account_;
    // Every message request in the order it was shown. The tests check its size or its last entry.
    QList<MessageRequest> shown_;
    // The reply every message gets. A test sets it before the action whose question it answers:
    // Cancel or Ok for a delete, Yes for a firm rename.
    MessageResult answer_ = MessageResult::Ok;

    Database& db() { return account_->db(); }
    QString text(const QString& sql) {
        Statement s = db().prepare(sql);
        return s.next() ? s.text(0) : QStringLiteral("<none>");
    }
    // Looks up a widget by object name. A missing name aborts the whole run through qFatal, rather
    // than failing later on a null pointer.
    template <typename T> static T* child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QLatin1StringView(name));
        if (!c)
            qFatal("no %s", name);
        return c;
    }
    // Does nothing unless HOLDFOLIO_GRAB_DIR is set. Otherwise it shows the widget, waits until
    // the window is exposed, and saves "<name>.png" into that folder.
    static void grab(QWidget* w, const char* name) {
        const QString folder = qEnvironmentVariable("HOLDFOLIO_GRAB_DIR");
        if (folder.isEmpty())
            return;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->grab().save(folder + u'/' + QLatin1StringView(name) + QStringLiteral(".png")));
    }

private slots:
    // Seeds one Acme Buy at Schwab, two cards and two firms. Acme's type is stored in the cut form
    // "Money " and it has a phone. Beta's phone is empty. The account then takes over the
    // database.
    void init() {
        const QString path = dir_.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                                           QStringLiteral(".mdb"));
        auto db = Database::open(path, Database::OpenMode::Create);
        schema::createSchema(*db);
        db->exec(QStringLiteral(
            "INSERT INTO invest (SECURITY, CATAGORY, FIRM) VALUES ('Acme', 'Buy', 'Schwab');"
            "INSERT INTO info (SECURITY, XTYPE, SYMBOL, PHONE) VALUES ('Acme', 'Money ', 'ACM', "
            "'(212)555-1234'), ('Beta', 'Stock', 'BET', '');"
            "INSERT INTO BFirm (FIRM, ACCOUNT) VALUES ('Schwab', 'S-1'), ('Fidelity', 'F-1')"));
        account_ = std::make_unique<Account>(std::move(db), dir_.path());
        shown_.clear();
        setMessageResponder([this](const MessageRequest& r) {
            shown_ << r;
            return answer_;
        });
    }
    void cleanup() {
        // Cleared before the account is closed, so no later message reaches this test's lambda.
        setMessageResponder({});
        account_.reset();
    }

    // The spies count the account's signals from here on. The name " Acme" with a leading blank
    // still loads the Acme card. In View mode the title ends with a blank. The stored type "Money
    // " is shown as "Money Market".
    void viewLoadsAndRenames() {
        QSignalSpy cards(account_.get(), &Account::cardsChanged);
        QSignalSpy trades(account_.get(), &Account::transactionsChanged);
        SecurityCardDialog d(*account_, SecurityCardDialog::Mode::View, QStringLiteral(" Acme"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Security Information "));
        auto* name = child<QComboBox>(&d, "cboSecurity");
        QCOMPARE(name->currentText(), QStringLiteral("Acme"));
        QCOMPARE(child<QComboBox>(&d, "cboType")->currentText(), QStringLiteral("Money Market"));
        QCOMPARE(child<QLineEdit>(&d, "mePhone")->text(), QStringLiteral("(212)555-1234"));
        grab(&d, "security-card");
        d.show();
        d.activateWindow();
        // The dialog must be the active window so that keys sent to the focus widget reach the
        // boxes.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Typed keys: capitals in the symbol; an apostrophe in the name is refused at once.
        auto* symbol = child<QLineEdit>(&d, "txtSymbol");
        symbol->clear();
        symbol->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("acx"));
        QCOMPARE(symbol->text(), QStringLiteral("ACX"));
        name->setFocus();
        name->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Acme'"));
        // The apostrophe is refused as it is typed: the name stays "Acme", and exactly one message
        // with kMsgApostrophe has been shown.
        QCOMPARE(name->currentText(), QStringLiteral("Acme"));
        QCOMPARE(shown_.size(), 1);
        QCOMPARE(shown_.first().text, QString::fromLatin1(kMsgApostrophe));
        name->setEditText(QStringLiteral("Acme Corp"));
        // OK renames the card: the trade takes the new name "Acme Corp", and the card keeps the
        // typed symbol ACX. Each account signal fires exactly once.
        child<QPushButton>(&d, "butok")->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(text(QStringLiteral("SELECT SECURITY FROM invest")), QStringLiteral("Acme Corp"));
        QCOMPARE(text(QStringLiteral("SELECT SYMBOL FROM info WHERE SECURITY = 'Acme Corp'")),
                 QStringLiteral("ACX"));
        QCOMPARE(cards.size(), 1);
        QCOMPARE(trades.size(), 1);
    }

    // A new card starts with the type "Stock" and an empty phone mask. OK with no name shows
    // kMsgIncomplete and leaves the dialog unaccepted. The existing name "Beta" is refused with a
    // message that quotes it.
    void newCardFromTheListAndEntry() {
        SecurityCardDialog fresh(*account_, SecurityCardDialog::Mode::NewCard);
        QCOMPARE(child<QComboBox>(&fresh, "cboType")->currentText(), QStringLiteral("Stock"));
        QCOMPARE(phoneBoxText(child<QLineEdit>(&fresh, "mePhone")),
                 QString::fromLatin1(kEmptyPhone));
        child<QPushButton>(&fresh, "butok")->click();
        QCOMPARE(shown_.last().text, QString::fromLatin1(kMsgIncomplete));
        QCOMPARE(fresh.result(), int(QDialog::Rejected));
        child<QComboBox>(&fresh, "cboSecurity")->setEditText(QStringLiteral("Beta"));
        child<QLineEdit>(&fresh, "txtSymbol")->setText(QStringLiteral("B2"));
        child<QPushButton>(&fresh, "butok")->click();
        QVERIFY(shown_.last().text.contains(QStringLiteral("\"Beta\"")));

        // In Entry mode the name comes from the caller and its box is disabled. The symbol " gam "
        // is stored trimmed and capitalized, the exchange "NYSE " keeps its blank, and the empty
        // phone is stored as the blank mask.
        SecurityCardDialog entry(*account_, SecurityCardDialog::Mode::Entry,
                                 QStringLiteral("Gamma"), nullptr, QStringLiteral(" gam "),
                                 QStringLiteral("NYSE "));
        QCOMPARE(entry.windowTitle(), QStringLiteral("Security Information"));
        QVERIFY(!child<QComboBox>(&entry, "cboSecurity")->isEnabled());
        grab(&entry, "security-card-entry");
        child<QPushButton>(&entry, "butok")->click();
        QCOMPARE(entry.result(), int(QDialog::Accepted));
        QCOMPARE(text(QStringLiteral("SELECT SYMBOL || '|' || EXCHANGE || '|' || PHONE FROM info "
                                     "WHERE SECURITY = 'Gamma'")),
                 QStringLiteral("GAM|NYSE |(   )   -    "));
    }

    // The window has no parent. The QPointer at the end shows it deletes itself once closed with
    // Escape. The grid starts with both cards, and Acme selected.
    void listDeletesAfterTheQuestion() {
        auto* list = new SecurityCardListWindow(*account_);
        auto* grid = child<QTableWidget>(list, "DBGrid1");
        QCOMPARE(grid->rowCount(), 2);
        grab(list, "security-card-list");
        QCOMPARE(list->selectedName(), QStringLiteral("Acme"));
        // A Cancel answer to the delete question leaves both rows. With Ok the card goes, the grid
        // drops to one row, and Acme's trade stays in invest.
        answer_ = MessageResult::Cancel;
        list->deleteCard();
        QVERIFY(shown_.last().text.contains(QStringLiteral("drops out of the holdings")));
        QCOMPARE(grid->rowCount(), 2);
        answer_ = MessageResult::Ok;
        list->deleteCard();
        QCOMPARE(grid->rowCount(), 1); // reloaded through the account's signal
        QCOMPARE(text(QStringLiteral("SELECT count(*) FROM invest WHERE SECURITY = 'Acme'")),
                 QStringLiteral("1"));
        QPointer<SecurityCardListWindow> guard(list);
        list->show();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Escape);
        QTRY_VERIFY(!guard);
    }

    // Row 1 of the grid is Schwab, and selecting it fills Edit1 and Edit2. Here d.update() runs
    // the dialog's save. With the firm name cleared, that save shows the blank-firm message.
    void brokerageWindowRenamesAndMerges() {
        BrokerageDialog d(db());
        auto* grid = child<QTableWidget>(&d, "DBGrid1");
        QCOMPARE(grid->rowCount(), 2);
        grid->setCurrentCell(1, 0); // Schwab
        QCOMPARE(child<QLineEdit>(&d, "Edit1")->text(), QStringLiteral("Schwab"));
        QCOMPARE(child<QLineEdit>(&d, "Edit2")->text(), QStringLiteral("S-1"));
        grab(&d, "brokerage-information");
        child<QLineEdit>(&d, "Edit1")->clear();
        d.update();
        QCOMPARE(shown_.last().text, QStringLiteral("Firm cannot be blank"));
        child<QLineEdit>(&d, "Edit1")->setText(QStringLiteral("Fidelity"));
        // Answering Yes to the rename onto Fidelity merges the two firms. One grid row is left,
        // the trade names Fidelity, and the kept row has the account S-1 still shown in Edit2.
        answer_ = MessageResult::Yes;
        d.update();
        QVERIFY(shown_.last().text.startsWith(
            QStringLiteral("Update Brokerage Firm Information from Schwab To Fidelity ?")));
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(text(QStringLiteral("SELECT FIRM FROM invest")), QStringLiteral("Fidelity"));
        QCOMPARE(text(QStringLiteral("SELECT ACCOUNT FROM BFirm")), QStringLiteral("S-1"));
    }

    // OK saves the edited contact and writes the firm name into the caller's combo box. An unknown
    // firm opens with an empty name field.
    void firmCardWritesTheTarget() {
        QComboBox target;
        target.setEditable(true);
        FirmCardDialog card(db(), QStringLiteral("Fidelity"), &target);
        QCOMPARE(child<QLineEdit>(&card, "dbeAccount")->text(), QStringLiteral("F-1"));
        grab(&card, "firm-card");
        child<QLineEdit>(&card, "dbeContact")->setText(QStringLiteral("Ann"));
        child<QPushButton>(&card, "butOK")->click();
        QCOMPARE(target.currentText(), QStringLiteral("Fidelity"));
        QCOMPARE(text(QStringLiteral("SELECT CONTACT FROM BFirm WHERE FIRM = 'Fidelity'")),
                 QStringLiteral("Ann"));
        FirmCardDialog unknown(db(), QStringLiteral("Vanguard"), &target);
        QCOMPARE(child<QLineEdit>(&unknown, "dbeFirm")->text(), QString());
    }
};

// Widgets need a full QApplication, so QTEST_MAIN is used here, not the GUI-less main.
QTEST_MAIN(LedgerUiTest)
#include "test_ledger_ui.moc"
