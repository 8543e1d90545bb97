// The entry form driven by the keyboard alone: each kind started as its command starts it, typed
// through the focus chain, confirmed with Enter, and the stored rows read back from the file.
// Set HOLDFOLIO_GRAB_DIR to keep a picture of every panel.
#include "app/ledger/Recording.h"
#include "app/session/EntryStart.h"
#include "app/store/Account.h"
#include "app/store/Accounts.h"
#include "app/ui/EntryDialog.h"
#include "app/ui/MessageBox.h"
#include "common/Paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace holdfolio;

namespace {

QWidget* focused() {
    QWidget* w = QApplication::focusWidget();
    if (!w)
        qFatal("nothing has the focus");
    return w;
}

} // namespace

class EntryDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    std::unique_ptr<Account> account_;
    // Totals handed to both recordEntry and every EntryDialog; init resets them to their default
    // before the seeds are stored.
    valuation::TotalsState totals_;
    // The text of every message the code under test raised, collected by the responder instead of
    // showing a box.
    QStringList shown_;
    // Numbers the account names Acct1, Acct2 and so on, so each init creates a new folder in the
    // one temporary home.
    int serial_ = 0;
    // Rowids of the seeded buy and sale; setupFor, the correction cases and the start tests begin
    // from them.
    qint64 buyRow_ = 0, sellRow_ = 0;

    Database& db() { return account_->db(); }

    // Stores an entry straight through the ledger, without the form, and returns its rowid. It
    // uses qFatal rather than QVERIFY because QVERIFY can only return from a void function. A
    // refused seed therefore stops the run before any test checks an account that was only half
    // built.
    qint64 seed(ledger::EntryKind kind, const QString& shares, const QString& price,
                const QDate& date) {
        ledger::EntryDraft d;
        d.kind = kind;
        d.security = QStringLiteral("Acme");
        d.date = date;
        d.shares = shares;
        d.price = price;
        d.firm = QStringLiteral("Schwab");
        // The position is read from what is stored now, so the sale seeded second sees the 100
        // shares the buy put in.
        d.position = ledger::loadPosition(db(), d.security, d.side);
        d.newCard =
            SecurityCard{d.security, QStringLiteral("Stock"), QStringLiteral("ACM"), {}, {}, {}};
        // The time is fixed at noon of the entry's own date, so the stored row does not depend on
        // the clock of the test run.
        d.now = QDateTime(date, QTime(12, 0));
        const ledger::EntryResult r = ledger::recordEntry(db(), d, totals_);
        if (!r.stored())
            qFatal("seed refused");
        return r.rowid;
    }

    // Counts every transaction row. Tests compare the count before and after to prove that nothing
    // was added, or that a correction replaced its row rather than adding one.
    int rows() {
        Statement s = db().prepare(QStringLiteral("SELECT COUNT(*) FROM invest"));
        s.next();
        return int(s.number(0));
    }

    // Maps a case's start word to the same start call its command makes. Buy starts with no
    // selected row, so its form opens blank. Sell, dividend, split and cash start from the seeded
    // Acme buy row, and the edit words open a correction of a stored row.
    std::optional<EntrySetup> setupFor(const QString& start) {
        EntryStart s;
        const QDate today = QDate::currentDate();
        // The row is read back from the file through selectedRow, so it carries the side and firm
        // that the seed stored.
        const SelectedRow acme = selectedRow(db(), buyRow_);
        if (start == u"buy")
            s = startEntry(db(), StartKind::Buy, {}, StartOrigin::Menu, false, today);
        else if (start == u"sell")
            s = startEntry(db(), StartKind::Sell, acme, StartOrigin::Menu, false, today);
        else if (start == u"dividend")
            s = startEntry(db(), StartKind::Dividend, acme, StartOrigin::Menu, false, today);
        else if (start == u"split")
            s = startEntry(db(), StartKind::Split, acme, StartOrigin::Menu, false, today);
        else if (start == u"cash")
            s = startEntry(db(), StartKind::Cash, acme, StartOrigin::Menu, false, today);
        else if (start == u"edit sell")
            s = startCorrection(db(), sellRow_);
        else if (start == u"edit buy")
            s = startCorrection(db(), buyRow_);
        return s.setup;
    }

    // Steps: "type:TEXT" (a date as MMDDYYYY), "tab", "backtab", "esc", "down", "enter", and
    // "BOX=TEXT" to check what a label or box of the form shows at that moment.
    void run(EntryDialog& dialog, const QStringList& steps) {
        // Each step acts on whatever has the focus at that moment; after each one, pending events
        // are processed, so focus moves and recalculated labels are in place before the next step
        // reads them.
        for (const QString& step : steps) {
            if (step.startsWith(u"type:")) {
                // mid(5) drops the five characters of "type:", so "type:1x0" types 1, x and 0 as
                // separate keys.
                QTest::keyClicks(focused(), step.mid(5));
            } else if (step == u"tab") {
                QTest::keyClick(focused(), Qt::Key_Tab);
            } else if (step == u"backtab") {
                // The Shift modifier is sent with Backtab, as a real keyboard sends it.
                QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
            } else if (step == u"esc") {
                QTest::keyClick(focused(), Qt::Key_Escape);
            } else if (step == u"down") {
                QTest::keyClick(focused(), Qt::Key_Down);
            } else if (step == u"enter") {
                QTest::keyClick(focused(), Qt::Key_Return);
            } else {
                // The part before '=' is an object name and the rest is the exact text expected.
                // For example, "lblGrossc=100" finds lblGrossc and requires it to show 100.
                const qsizetype eq = step.indexOf(u'=');
                QWidget* w = dialog.findChild<QWidget*>(step.left(eq));
                QVERIFY2(w, qPrintable(step));
                // A label's text is read directly; any other widget is read as a line edit.
                const auto* label = qobject_cast<QLabel*>(w);
                const QString text = label ? label->text() : qobject_cast<QLineEdit*>(w)->text();
                QCOMPARE(text, step.mid(eq + 1));
            }
            QCoreApplication::processEvents();
        }
    }

    // "COLUMN=value ..." of the row: numbers within a millionth, text trimmed.
    void compareRow(qint64 rowid, const QString& expected) {
        // Pairs are split on spaces, so an underscore stands for a space in an expected value. For
        // example, "XDATE=2024-04-02_00:00:00" is compared against "2024-04-02 00:00:00", and
        // "CATAGORY=Split_2/1" against "Split 2/1".
        for (const QString& pair : expected.split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            const QString column = pair.left(eq);
            const QString want = pair.mid(eq + 1).replace(u'_', u' ');
            Statement s =
                db().prepare(QStringLiteral("SELECT %1 FROM invest WHERE ROWID = ?").arg(column));
            s.bind(1, rowid);
            QVERIFY(s.next());
            bool number = false;
            // An expected value that parses as a number is compared numerically within 1e-6, so
            // PRICE=10.125 matches however the file formats it. Plain text such as L_S=L is
            // compared trimmed.
            const double w = want.toDouble(&number);
            // A null column falls to the text comparison, so an expected number fails against
            // empty text instead of being compared as zero.
            if (number && !s.isNull(0))
                QVERIFY2(qAbs(s.number(0) - w) < 1e-6,
                         qPrintable(column + u' ' + s.text(0) + QStringLiteral(" != ") + want));
            else
                QCOMPARE(s.text(0).trimmed(), want);
        }
    }

    // Saves a picture only when HOLDFOLIO_GRAB_DIR is set, naming it after the panel; a failed
    // save fails the test.
    static void grab(QWidget* w, const QString& name) {
        const QString folder = qEnvironmentVariable("HOLDFOLIO_GRAB_DIR");
        if (!folder.isEmpty())
            QVERIFY(w->grab().save(folder + u'/' + name + QStringLiteral(".png")));
    }

private slots:
    // Before each test function, the responder records each message and answers Ok, so no box ever
    // waits for a click. A new account with a 5000 starting balance is then created and seeded.
    void init() {
        shown_.clear();
        setMessageResponder([this](const MessageRequest& r) {
            shown_ << r.text;
            return MessageResult::Ok;
        });
        NewAccount a;
        a.name = QStringLiteral("Acct%1").arg(++serial_);
        a.startingBalance = 5000;
        const QString path = createAccount(accountsRoot(home_.path()), a);
        account_ = std::make_unique<Account>(connectAccount(path), path);
        totals_ = {};
        // 100 Acme bought, 40 of them sold later: 60 held at 10.
        buyRow_ = seed(ledger::EntryKind::Buy, QStringLiteral("100"), QStringLiteral("10"),
                       QDate(2024, 1, 10));
        // The sale is dated after the buy. Later cases that type an earlier date, or correct the
        // buy, run into it.
        sellRow_ = seed(ledger::EntryKind::Sell, QStringLiteral("40"), QStringLiteral("12"),
                        QDate(2024, 3, 1));
    }
    // The responder is cleared and the account closed, so the next init starts with neither.
    void cleanup() {
        setMessageResponder({});
        account_.reset();
    }

    void keyboardEntries_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("stored"); // the row's columns; empty: nothing stored

        // The typed date 04022024 is read as 2024-04-02. The x in "1x0" is dropped, so shares are
        // 10 and gross is 10 × 10 = 100. Typing " 1/8" leaves gross at 100 until Tab turns the
        // price into 10.125 and gross into 101.25. The next two fields take 9.99 and 0.50, so net
        // is 101.25 + 9.99 + 0.50 = 111.74. The stored COMMISSION of 10.49 is 9.99 + 0.50, and
        // NETCASH is the net taken from cash.
        QTest::newRow("buy at a fraction, figures paused while it is typed, letters dropped")
            << "buy"
            << "grpBuy"
            << QStringList{"type:04022024",    "tab",           "type:Acme", "tab",
                           "type:10",          "tab",           "type:1x0",  "lblGrossc=100",
                           "type: 1/8",        "lblGrossc=100", "tab",       "txtfracPrice=10.125",
                           "lblGrossc=101.25", "type:9.99",     "tab",       "type:0.50",
                           "lblNetc=111.74",   "enter"}
            << QStringList()
            << "CATAGORY=Buy XDATE=2024-04-02_00:00:00 SHARES=10 PRICE=10.125 COMMISSION=10.49 "
               "FEES=0.5 NET=111.74 NETCASH=-111.74 L_S=L";
        // Typing 02012024 (2024-02-01) and leaving the date puts the sale before the seeded sale
        // of 2024-03-01. The warning is raised on Tab, and the form closes as cancelled with
        // nothing stored.
        QTest::newRow("sell dated before a closing sale is cancelled")
            << "sell"
            << "grpBuy" << QStringList{"type:02012024", "tab"}
            << QStringList{"Warning changing this transaction and sequence \"Acme  L\" could "
                           "adversely affect the cost basis of this security and is not allowed "
                           "The program shows that you have CLOSED transactions with the same "
                           "name that occured after this date "}
            << QString();
        // The first two Tabs pass the date and the security that the Acme row already filled. Both
        // labels are checked before Enter, and the shares are stored in SHARES_SQL as well.
        QTest::newRow("reinvested dividend")
            << "dividend"
            << "grpDividends" << QStringList{"tab",
                                             "tab",
                                             "type:5",
                                             "tab",
                                             "type:20",
                                             "tab",
                                             "type:1",
                                             "tab",
                                             "type:0.50",
                                             "lblNetc=101",
                                             "lblDiscountc=98.5",
                                             "enter"}
            << QStringList() << "CATAGORY=Re-Div SHARES=5 NET=101 NETD=98.5 SHARES_SQL=5";
        // Two for one on the 60 held gives lblAdjShares 120. The average of 600 cost over 120
        // shares is 5. NEWSHARES is the 60 added, and FIRM comes from the selected row.
        QTest::newRow("two for one split")
            << "split"
            << "grpSplit"
            << QStringList{"tab",           "type:2", "tab", "type:1", "lblAdjShares=120",
                           "lblSplitAvg=5", "enter"}
            << QStringList() << "CATAGORY=Split_2/1 NEWSHARES=60 FIRM=Schwab";
        // The previous balance is 5000 − 100 × 10 + 40 × 12 = 4480. Typing a new balance of 4000
        // stores NET = 4000 − 4480 = −480. The four Downs move the cash type list to the balance
        // adjustment.
        QTest::newRow("cash balance adjusted")
            << "cash"
            << "grpCashTrans"
            << QStringList{"tab", "down",      "down", "down", "down", "lblPrevBalance=$4,480.00",
                           "tab", "type:4000", "enter"}
            << QStringList() << "CATAGORY=Cash_Adj SECURITY=Cash_Trans NET=-480 NETCASH=-480";
        // Cutting the sale from 40 to 30 shares at 12 gives NET 360. The basis is 30 × 10 = 300
        // from the buy, leaving a gain of 60; the row count stays the same, as the end of
        // keyboardEntries checks.
        QTest::newRow("correction of the last sale")
            << "edit sell"
            << "grpBuy" << QStringList{"tab", "type:30", "tab", "dbeOther=0", "enter"}
            << QStringList()
            << "CATAGORY=Sell SHARES=30 SHARES_SQL=-30 NET=360 SELLBASIS=300 SELLGL=60";
        // The buy cannot be corrected because the seeded sale depends on it. The first Tab already
        // raises the refusal and cancels the form.
        QTest::newRow("correction of a buy a later sale closed is cancelled")
            << "edit buy"
            << "grpBuy" << QStringList{"tab"}
            << QStringList{"Warning changing this transaction and sequence \"Acme  L\" could "
                           "adversely affect the cost basis of this security and is not "
                           "allowed "}
            << QString();
    }
    // Builds the form from the command's setup, types the steps, then checks the messages and
    // either the stored row or a clean cancel.
    void keyboardEntries() {
        QFETCH(QString, start);
        QFETCH(QString, panel);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, messages);
        QFETCH(QString, stored);
        const std::optional<EntrySetup> setup = setupFor(start);
        QVERIFY(setup);
        const int before = rows();
        EntryDialog dialog(*account_, totals_, *setup);
        // The spy is attached before any key is sent, so it counts only the signals this entry
        // causes.
        QSignalSpy changed(account_.get(), &Account::transactionsChanged);
        dialog.show();
        // Keys are only sent once the dialog is the active window, so they reach its focus chain.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Every kind opens with the focus on dpBuy, so each step list starts from the date.
        QCOMPARE(focused()->objectName(), QStringLiteral("dpBuy"));
        QVERIFY(dialog.findChild<QGroupBox*>(panel)->isVisible());
        run(dialog, steps);
        QCOMPARE(shown_, messages);
        // Closing can follow the last key by a few events, so visibility is polled until it goes
        // or the default QTRY timeout runs out.
        QTRY_VERIFY(!dialog.isVisible());
        // An empty stored column means the form must have closed as cancelled, leaving both the
        // row count and the signal count as they were.
        if (stored.isEmpty()) {
            QVERIFY(dialog.cancelled());
            QCOMPARE(rows(), before);
            QCOMPARE(changed.count(), 0);
            return;
        }
        QVERIFY(dialog.storedRow() > 0);
        QCOMPARE(changed.count(), 1);
        compareRow(dialog.storedRow(), stored);
        // Corrections rewrite their row in place, so the count must not grow.
        if (start.startsWith(u"edit"))
            QCOMPARE(rows(), before);
    }

    // A refused entry keeps the form with what was typed; a storage failure shows its error
    // and leaves both the form and the file as they were; the next OK stores.
    void refusalAndFailureKeepTheForm() {
        const std::optional<EntrySetup> setup = setupFor(QStringLiteral("buy"));
        const int before = rows();
        EntryDialog dialog(*account_, totals_, *setup);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Tab moves to the security to type Acme. Two more Tabs leave shares empty and reach the
        // price, where 12 is typed. Enter then meets the zero-shares refusal.
        run(dialog, {"tab", "type:Acme", "tab", "tab", "type:12", "enter"});
        QCOMPARE(shown_, QStringList{"Please enter shares greater than zero!"});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.findChild<QLineEdit*>("txtfracPrice")->text(), QStringLiteral("12"));

        shown_.clear();
        // Makes the database fail while the entry is stored, which the form reports with the
        // error's text.
        db().failAtStatement(3);
        // Backtab returns from the price to the shares field, so the retry keeps price 12 and adds
        // 5 shares.
        run(dialog, {"backtab", "type:5", "enter"});
        QCOMPARE(shown_, QStringList{"injected failure"});
        QVERIFY(dialog.isVisible());
        // The count is unchanged, showing that the failed store left no row behind.
        QCOMPARE(rows(), before);

        // With 0 the next store goes through, as the following checks expect.
        db().failAtStatement(0);
        run(dialog, {"enter"});
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(rows(), before + 1);
        compareRow(dialog.storedRow(), QStringLiteral("SHARES=5 PRICE=12"));
    }

    // A security without a card asks for one; without it nothing is stored and the form stays.
    void securityWithoutCardAsksForOne() {
        const std::optional<EntrySetup> setup = setupFor(QStringLiteral("buy"));
        const int before = rows();
        EntryDialog dialog(*account_, totals_, *setup);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Zenith has no security card, so Enter opens a modal card window that blocks run until it
        // closes.
        run(dialog, {"tab", "type:Zenith", "tab", "type:3", "tab", "type:4"});
        QString asked;
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        // Polls every 5 ms from inside that modal loop and presses Escape on the first modal
        // window other than the form. It gives up after 5 seconds so the test cannot hang.
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* card = QApplication::activeModalWidget();
            if (card && card != &dialog) {
                poll.stop();
                asked = card->objectName();
                QTest::keyClick(card, Qt::Key_Escape);
            } else if (waited.elapsed() > 5000) {
                poll.stop();
            }
        });
        poll.start(5);
        run(dialog, {"enter"});
        QCOMPARE(asked, QStringLiteral("TfrmSecurityInfo"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(rows(), before);
        // Esc discards the entry without the cancelled mark of the sequence checks.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        run(dialog, {"esc"});
        QVERIFY(!dialog.isVisible());
        // Esc closes the form without the cancelled mark that the sequence refusals set.
        QVERIFY(!dialog.cancelled());
        QCOMPARE(rows(), before);
    }

    // Each command's set-up from the Acme row (side L, firm Schwab): caption, date label, the
    // security box and whether it may be changed, the firm box's text.
    void setUps_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("popUp");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("shown"); // caption|date label|security|enabled|firm
        // QString::number on the bool gives "1" or "0" for whether the security box may be
        // changed.
        QTest::newRow("buy") << int(StartKind::Buy) << false << false << "Buy|Date||1|";
        QTest::newRow("buy with a pick")
            << int(StartKind::Buy) << false << true << "Buy|Date|Acme|0|Schwab";
        QTest::newRow("buy from the pop-up")
            << int(StartKind::Buy) << true << false << "Buy|Date|Acme|1|Schwab";
        QTest::newRow("short") << int(StartKind::Short) << false << true << "Short|Date Short||1|";
        QTest::newRow("short from the pop-up")
            << int(StartKind::Short) << true << false << "Short|Date Short|Acme|1|Schwab";
        QTest::newRow("sell") << int(StartKind::Sell) << false << false
                              << "Sell|Date|Acme|0|Schwab";
        QTest::newRow("dividend") << int(StartKind::Dividend) << false << false
                                  << "Dividends|Date|Acme|0|Schwab";
        QTest::newRow("split") << int(StartKind::Split) << false << false
                               << "Split|Date|Acme|0|Schwab";
    }
    // The fixed date shows that the start date is copied into the draft as given.
    void setUps() {
        QFETCH(int, kind);
        QFETCH(bool, popUp);
        QFETCH(bool, pick);
        QFETCH(QString, shown);
        const EntryStart s =
            startEntry(db(), StartKind(kind), selectedRow(db(), buyRow_),
                       popUp ? StartOrigin::PopUp : StartOrigin::Menu, pick, QDate(2025, 1, 2));
        QVERIFY(s.setup && !s.refusal);
        const EntrySetup& e = *s.setup;
        QCOMPARE(QStringList({e.caption, e.dateLabel, e.draft.security,
                              QString::number(e.securityEnabled), e.draft.firm})
                     .join(u'|'),
                 shown);
        QCOMPARE(e.draft.date, QDate(2025, 1, 2));
    }

    // Start refusals: a sale of a closed position does nothing; a cash dividend row cannot
    // start a sale.
    void startRefusals() {
        const QDate today = QDate::currentDate();
        // A security that is not held. Selling it gives neither a setup nor a refusal, so the
        // command quietly does nothing.
        SelectedRow closed{QStringLiteral("Nothing"), QStringLiteral("L"), {}, "Buy"};
        EntryStart s = startEntry(db(), StartKind::Sell, closed, StartOrigin::Menu, false, today);
        QVERIFY(!s.setup && !s.refusal);
        SelectedRow cashDiv{QStringLiteral("Acme"), QStringLiteral("L"), {}, "Cash-Div"};
        // A split started from a Cash-Div row is refused with kMsgStartNeedsPosition.
        s = startEntry(db(), StartKind::Split, cashDiv, StartOrigin::Menu, false, today);
        QCOMPARE(s.refusal.value_or(QString()),
                 QString::fromLatin1(ledger::kMsgStartNeedsPosition));
    }

    // The list may have been shown before the file changed: an entry starts on what the file
    // holds now, and a row that is gone opens nothing.
    void startsOnTheFileAsItIsNow() {
        // The firm is changed and the sale is deleted directly in the file after the rows were
        // seeded, as if the list had been read earlier.
        db().exec(QStringLiteral("UPDATE invest SET FIRM = 'Fidelity' WHERE ROWID = %1;"
                                 "DELETE FROM invest WHERE ROWID = %2")
                      .arg(buyRow_)
                      .arg(sellRow_));
        const EntryStart s = startEntry(db(), StartKind::Sell, selectedRow(db(), buyRow_),
                                        StartOrigin::Menu, false, QDate::currentDate());
        QVERIFY(s.setup);
        QCOMPARE(s.setup->draft.firm, QStringLiteral("Fidelity"));
        // With the sale deleted, the position read at start is the full 100 bought.
        QCOMPARE(s.setup->draft.position.totalShares, 100.0);
        // The deleted row opens nothing: it gives neither a setup nor a refusal.
        const EntryStart gone = startCorrection(db(), sellRow_);
        QVERIFY(!gone.setup && !gone.refusal);
    }

    // Every panel as a person sees it, for the pictures.
    void panels_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cashType"); // the cash type list's row chosen, -1 none
        // One case per start kind with the cash type list left alone.
        for (const char* s : {"buy", "sell", "dividend", "split", "cash"})
            QTest::newRow(s) << s << -1;
        // Rows 4 and 5 of the cash type list, so the adjustment and interest panels are drawn as
        // well.
        QTest::newRow("balance adjust") << "cash" << 4;
        QTest::newRow("interest") << "cash" << 5;
    }
    void panels() {
        QFETCH(QString, start);
        QFETCH(int, cashType);
        EntryDialog dialog(*account_, totals_, *setupFor(start));
        // The cash type is chosen before show, so the panel that matches it is the one laid out.
        if (cashType >= 0)
            dialog.findChild<QListWidget*>("optTransType")->setCurrentRow(cashType);
        dialog.show();
        // Only exposure is needed, because the checks below read geometry and take a picture but
        // send no keys.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Nothing is drawn outside the form.
        for (QWidget* w : dialog.findChildren<QWidget*>())
            if (w->isVisible() && !w->isWindow())
                QVERIFY2(dialog.rect().contains(QRect(w->mapTo(&dialog, QPoint()), w->size())),
                         qPrintable(w->objectName()));
        // The picture is named after the case's tag, for example TfrmAction-balance adjust.png.
        grab(&dialog, QStringLiteral("TfrmAction-") + QString::fromLatin1(QTest::currentDataTag()));
    }
};

QTEST_MAIN(EntryDialogTest)
#include "test_entry_dialog.moc"
