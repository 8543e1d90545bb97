// Recording entries on a small account: the stored columns of every kind with the worked
// numbers, the refusals in the order shown, price parsing, corrections with the restatement of
// later sales, card and firm creation, the cash kinds, and nothing half-stored.
#include "app/ledger/Recording.h"
#include "app/store/Accounts.h"
#include "app/store/Database.h"
#include "common/PriceText.h"
#include "tests/ledger/TableSnapshot.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace holdfolio;
using namespace holdfolio::ledger;

namespace {

using testing::snapshot;

// All rows of invest, info and BFirm in one list. Comparing two of these lists proves that a
// refused or failed entry stored nothing anywhere.
QStringList everything(Database& db) {
    QStringList all;
    for (const char* t : {"invest", "info", "BFirm"})
        all << snapshot(db, QLatin1StringView(t));
    return all;
}

// An entry written as "kind key=value ...", with "_" standing for a blank inside a value:
// "buy sec=Acme shares=10 price=10_1/8 comm=9.99 other=0.50".
struct Spec {
    // First word of the spec, for example "buy" or "deposit". It is looked up in kCashKinds first,
    // then in kKinds.
    QString kind;
    // Each key with its value, blanks already restored. A key given with no value, like "sec=", is
    // present with an empty value.
    QHash<QString, QString> v;
};
// Splits on blanks. The first word becomes the kind. Each later word is split at its first '=',
// and '_' in the value becomes a blank: "price=10_1/8" gives the key price and the value "10 1/8".
Spec parseSpec(const QString& text) {
    Spec s;
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    s.kind = parts.value(0);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype eq = parts[i].indexOf(u'=');
        s.v.insert(parts[i].left(eq), parts[i].mid(eq + 1).replace(u'_', u' '));
    }
    return s;
}

// Entry words for recordEntry. An unknown word gives a default-constructed EntryKind through
// value().
const QHash<QString, EntryKind> kKinds = {
    {"buy", EntryKind::Buy},
    {"sell", EntryKind::Sell},
    {"short", EntryKind::Short},
    {"cover", EntryKind::Cover},
    {"re-div", EntryKind::ReinvestedDividend},
    {"cash-div", EntryKind::CashDividend},
    {"paid-in", EntryKind::PaidInShares},
    {"split", EntryKind::Split},
    {"interest", EntryKind::Interest},
};
// Cash words. record() sends these to recordCashTransaction rather than recordEntry.
const QHash<QString, CashKind> kCashKinds = {
    {"deposit", CashKind::Deposit},
    {"withdrawal", CashKind::Withdrawal},
    {"margin-interest", CashKind::MarginInterest},
    {"fees", CashKind::Fees},
    {"cash-adj", CashKind::CashAdjust},
};

} // namespace

class RecordingTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
    // Running totals passed to every recording call. init() resets them for each test.
    valuation::TotalsState totals_;
    // Day counter: each entry without a date gets the next day from 2024-01-01, so entries fall in
    // the order they are written.
    int day_ = 0;
    // Counts every observer call, whatever the flags, so a test can require exactly one
    // announcement or none.
    int announcements_ = 0;
    // Grows with each test, so each createAccount call under the same root gets a new account
    // name.
    int accounts_ = 0;

    // Post-increment: the first call gives 2024-01-01, the second 2024-01-02, and so on.
    QDate nextDate() { return QDate(2024, 1, 1).addDays(day_++); }

    // Turns a spec into an entry draft. The security defaults to Acme only when "sec" is absent,
    // so "sec=" gives an empty name. The side defaults to S for short and cover, and to L
    // otherwise. "ratio=2/1" gives splitNew "2" and splitOld "1", and a missing ratio leaves both
    // empty.
    EntryDraft draftOf(const Spec& s) {
        EntryDraft d;
        d.kind = kKinds.value(s.kind);
        d.security = s.v.value("sec", QStringLiteral("Acme"));
        d.date =
            s.v.contains("date") ? QDate::fromString(s.v.value("date"), Qt::ISODate) : nextDate();
        d.shares = s.v.value("shares");
        d.price = s.v.value("price");
        d.commission = s.v.value("comm");
        d.other = s.v.value("other");
        d.discount = s.v.value("discount");
        d.amount = s.v.value("amount");
        const QStringList ratio = s.v.value("ratio").split(u'/');
        d.splitNew = ratio.value(0);
        d.splitOld = ratio.value(1);
        d.firm = s.v.value("firm");
        d.memo = s.v.value("memo");
        d.side = s.v.value("side", d.kind == EntryKind::Short || d.kind == EntryKind::Cover
                                       ? QStringLiteral("S")
                                       : QStringLiteral("L"));
        // The position is read when the draft is built, so it reflects every row stored by earlier
        // record() calls.
        d.position = loadPosition(*db_, d.security, d.side);
        // A ready card for a security that has none. Its symbol is the first three letters of the
        // name with apostrophes removed, capitalized: "New Co" gives "NEW".
        d.newCard = SecurityCard{d.security,
                                 QStringLiteral("Stock"),
                                 QString(d.security).remove(u'\'').left(3).toUpper(),
                                 {},
                                 {},
                                 {}};
        // The entry's time is noon of its date. Two drafts with the same date therefore share the
        // same second unless a test changes it.
        d.now = QDateTime(d.date, QTime(12, 0));
        return d;
    }

    // Cash kinds take their own date and amount, and "firm-only" only matters by being present.
    // Every other kind goes through draftOf and recordEntry with the shared totals.
    EntryResult record(const QString& text) {
        const Spec s = parseSpec(text);
        if (kCashKinds.contains(s.kind)) {
            CashDraft c;
            c.kind = kCashKinds.value(s.kind);
            c.date = nextDate();
            c.amount = s.v.value("amount");
            c.firm = s.v.value("firm");
            c.selectedFirmOnly = s.v.contains("firm-only");
            c.now = QDateTime(c.date, QTime(12, 0));
            return recordCashTransaction(*db_, c, totals_);
        }
        return recordEntry(*db_, draftOf(s), totals_);
    }

    // Null QVariant when the query returns no row, which compareRow treats the same as a NULL
    // column.
    QVariant cell(const QString& sql) {
        Statement s = db_->prepare(sql);
        return s.next() ? s.value(0) : QVariant();
    }

    // "COLUMN=value ..." against the row: numbers within a millionth, text exactly, "-" empty.
    void compareRow(qint64 rowid, const QString& expected) {
        for (const QString& pair : expected.split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            const QString column = pair.left(eq);
            const QString want = pair.mid(eq + 1).replace(u'_', u' ');
            const QVariant got =
                column.startsWith(u"card.")
                    ? cell(QStringLiteral("SELECT i.%1 FROM info i JOIN invest t ON "
                                          "t.SECURITY = i.SECURITY WHERE t.ROWID = %2")
                               .arg(column.mid(5))
                               .arg(rowid))
                    : cell(QStringLiteral("SELECT %1 FROM invest WHERE ROWID = %2")
                               .arg(column)
                               .arg(rowid));
            if (want == u"-") {
                QVERIFY2(got.isNull(),
                         qPrintable(column + QStringLiteral(" is ") + got.toString()));
                continue;
            }
            bool isNumber = false;
            const double n = want.toDouble(&isNumber);
            if (isNumber && got.typeId() == QMetaType::Double) {
                QVERIFY2(std::fabs(got.toDouble() - n) < 1e-6,
                         qPrintable(column + QStringLiteral(": ") + got.toString()));
            } else {
                QCOMPARE(got.toString(), want);
            }
        }
    }

private slots:
    // Creates a new account file under a shared root and connects to it. The totals, day counter
    // and announcement count all start over, and the observer counts every announcement.
    void init() {
        QVERIFY(dir_.isValid());
        const QString root = dir_.filePath(QStringLiteral("root"));
        QDir().mkpath(root);
        const QString path = createAccount(root, {QStringLiteral("account %1").arg(++accounts_)});
        db_ = connectAccount(path);
        totals_ = {};
        day_ = 0;
        announcements_ = 0;
        db_->setChangeObserver([this](DataChanges) { ++announcements_; });
    }
    void cleanup() { db_.reset(); }

    // Each row gives the entries stored first, the entry under test, and the expected columns.
    // Buy: 10 × 10.125 = 101.25, plus 9.99 + 0.50 = 111.74. COMMISSION holds both costs (10.49)
    // and FEES the other cost (0.5). Sell: the basis is 40 × 10.2299 = 409.196, the net 480 − 10 =
    // 470, so the gain is 60.804. Cover: the basis is 10 × 9.5 = 95, the net 80 + 5 = 85, so the
    // gain is 10.
    void workedNumbers_data() {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("expected");
        QTest::newRow("buy with fraction and costs")
            << QStringList{} << "buy shares=10 price=10_1/8 comm=9.99 other=0.50"
            << "NET=111.74 NETD=111.74 NETCASH=-111.74 COMMISSION=10.49 FEES=0.5 SHARES_SQL=10 "
               "SHARES=10 PRICE=10.125 L_S=L CATAGORY=Buy NEWSHARES=0 SELLBASIS=- "
               "card.CURR_PRICE=10.125";
        QTest::newRow("sell from average 10.2299")
            << QStringList{"buy shares=100 price=10.2299"} << "sell shares=40 price=12 comm=10"
            << "NET=470 SELLBASIS=409.196 NETD=-409.196 SELLGL=60.804 NETCASH=470 SHARES_SQL=-40 "
               "L_S=L";
        QTest::newRow("cover from short average 9.5")
            << QStringList{"short shares=20 price=9.5"} << "cover shares=10 price=8 comm=5"
            << "NET=85 SELLBASIS=95 SELLGL=10 NETD=-95 NETCASH=85 SHARES_SQL=-10 L_S=S";
        QTest::newRow("short") << QStringList{} << "short shares=10 price=9.5 comm=5"
                               << "NET=90 NETD=90 NETCASH=-90 L_S=S SHARES_SQL=10";
        // Reinvested dividend: 5 × 20 + 1 = 101, and the card price becomes 20. With a 0.50
        // discount per share, NETD is 101 − 5 × 0.5 = 98.5.
        QTest::newRow("reinvested dividend")
            << QStringList{"buy shares=10 price=10"} << "re-div shares=5 price=20 comm=1"
            << "NET=101 NETD=101 NETCASH=101 SHARES_SQL=5 COMMISSION=1 CATAGORY=Re-Div "
               "card.CURR_PRICE=20";
        QTest::newRow("reinvested dividend with discount")
            << QStringList{"buy shares=10 price=10"}
            << "re-div shares=5 price=20 comm=1 discount=0.50"
            << "NET=101 NETD=98.5 NETCASH=101 DISCOUNT=0.5";
        QTest::newRow("paid in shares")
            << QStringList{"buy shares=90 price=10"} << "paid-in shares=10"
            << "NET=90 NETD=0 NETCASH=90 SHARES_SQL=10 PRICE=- COMMISSION=- CATAGORY=PdInShares "
               "card.CURR_PRICE=10";
        // Splits: 150 shares at 20 split 2 for 1 add 150 shares and halve the price to 10. A
        // 1-for-4 split of 100 leaves 25 (NEWSHARES −75) at 40. A 100/10 split is stored as the
        // reduced 10/1, which adds 90 to 10 shares.
        QTest::newRow("2 for 1 split")
            << QStringList{"buy shares=150 price=20"} << "split ratio=2/1"
            << "CATAGORY=Split_2/1 NEWSHARES=150 SHARES_SQL=0 SHARES=- NET=- NETD=- "
               "card.CURR_PRICE=10";
        QTest::newRow("1 for 4 reverse split")
            << QStringList{"buy shares=100 price=10"} << "split ratio=1/4"
            << "CATAGORY=Split_1/4 NEWSHARES=-75 card.CURR_PRICE=40";
        QTest::newRow("100 for 10 split stored reduced")
            << QStringList{"buy shares=10 price=100"} << "split ratio=100/10"
            << "CATAGORY=Split_10/1 NEWSHARES=90";
        QTest::newRow("interest") << QStringList{} << "interest amount=12.5 firm=Schwab"
                                  << "SECURITY=Cash_Trans CATAGORY=Interest NET=12.5 NETD=12.5 "
                                     "NETCASH=12.5 CASHDIV=12.5 FIRM=Schwab";
        QTest::newRow("cash dividend of the cash account")
            << QStringList{} << "cash-div sec=Cash_Trans amount=7"
            << "SECURITY=Cash_Trans CATAGORY=Cash-Div NET=7 NETD=7 NETCASH=7";
        QTest::newRow("withdrawal") << QStringList{} << "withdrawal amount=250"
                                    << "SECURITY=Cash_Trans CATAGORY=Withdrawal NET=-250 "
                                       "NETD=-250 NETCASH=-250 CASHDIV=250";
        QTest::newRow("margin interest cut to the column")
            << QStringList{} << "margin-interest amount=3"
            << "CATAGORY=Margin_Int NET=-3";
        // The cash adjustment records the difference from the current balance: 100 − 120.5 =
        // −20.5. CASHDIV keeps the target 100.
        QTest::newRow("cash adjustment from 120.5 to 100")
            << QStringList{"deposit amount=120.5"} << "cash-adj amount=100"
            << "CATAGORY=Cash_Adj NET=-20.5 NETD=-20.5 NETCASH=-20.5 CASHDIV=100";
        QTest::newRow("fees") << QStringList{} << "fees amount=4"
                              << "CATAGORY=Fees NET=-4 NETD=-4 NETCASH=-4";
    }
    // The setup entries are not counted. The entry under test must be stored with no message, and
    // announced exactly once.
    void workedNumbers() {
        QFETCH(QStringList, setup);
        QFETCH(QString, entry);
        QFETCH(QString, expected);
        for (const QString& s : setup)
            QVERIFY(record(s).stored());
        announcements_ = 0;
        const EntryResult r = record(entry);
        QVERIFY2(r.stored(), qPrintable(r.messages.value(0).text));
        QVERIFY(r.messages.isEmpty());
        compareRow(r.rowid, expected);
        // One entry with its price, firm and totals is one announcement.
        QCOMPARE(announcements_, 1);
    }

    // Cash after a 1000 deposit and a buy costing 10 × 10 + 5 is 895. The value is 10 shares at
    // the card price of 10 = 100. Both figures are also written to the Info row.
    void accountTotalsFollowTheEntry() {
        QVERIFY(record("deposit amount=1000").stored());
        const EntryResult r = record("buy shares=10 price=10 comm=5");
        QCOMPARE(r.totals.cash, 895.0);
        QCOMPARE(r.totals.value, 100.0);
        QCOMPARE(cell("SELECT CASH_BAL FROM invest WHERE CATAGORY = 'Info'").toDouble(), 895.0);
        QCOMPARE(cell("SELECT CURR_VALUE FROM invest WHERE CATAGORY = 'Info'").toDouble(), 100.0);
    }

    // Several refusals are reported together, in a fixed order, as the first row shows (no name,
    // no shares). A nineteen-digit share count is refused as not a number. A sale dated before the
    // first buy is refused, and so is a buy dated between an earlier buy and a later sale.
    void refusals_data() {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("messages");
        const QString seq = QStringLiteral("Warning changing this transaction and sequence "
                                           "\"Acme  L\" could adversely affect the cost basis of "
                                           "this security and is not allowed ");
        QTest::newRow("no security, no shares")
            << QStringList{} << "buy sec= price=5"
            << QStringList{"Please enter a company names!",
                           "Please enter shares greater than zero!"};
        QTest::newRow("buy without price") << QStringList{} << "buy shares=5 price=0"
                                           << QStringList{"Must enter a price greater than zero!"};
        QTest::newRow("negative shares") << QStringList{} << "buy shares=-5 price=3"
                                         << QStringList{"Please enter shares greater than zero!"};
        QTest::newRow("zero denominator") << QStringList{} << "buy shares=5 price=1/0"
                                          << QStringList{"Price: \"1/0\" is not a number!"};
        QTest::newRow("lone slash") << QStringList{} << "buy shares=5 price=/"
                                    << QStringList{"Price: \"/\" is not a number!"};
        QTest::newRow("letters in shares") << QStringList{} << "buy shares=5x price=3"
                                           << QStringList{"Shares: \"5x\" is not a number!"};
        QTest::newRow("long digit string")
            << QStringList{} << "buy shares=1234567890123456789 price=3"
            << QStringList{"Shares: \"1234567890123456789\" is not a number!"};
        QTest::newRow("sell a short")
            << QStringList{"short shares=10 price=5"} << "sell shares=5 price=5 side=S"
            << QStringList{"You cannot sell a short!!"};
        QTest::newRow("cover a long")
            << QStringList{"buy shares=10 price=5"} << "cover shares=5 price=5 side=L"
            << QStringList{"No short transaction to cover!"};
        QTest::newRow("sell of a closed position")
            << QStringList{} << "sell shares=5 price=5"
            << QStringList{"Select a \"Buy\" or \"Sell\"  category first total shares must not "
                           "show N/A!"};
        QTest::newRow("sell price missing")
            << QStringList{"buy shares=10 price=5"}
            << "sell shares=5 price=" << QStringList{"Please enter a price greater than zero!"};
        QTest::newRow("reinvest without shares held")
            << QStringList{} << "re-div shares=5 price=5"
            << QStringList{"Total shares owned must be greater than zero!"};
        QTest::newRow("split with 0")
            << QStringList{"buy shares=10 price=5"} << "split ratio=0/1"
            << QStringList{"Please enter a fraction for example 2 for 1 stock split!"};
        QTest::newRow("split empty, nothing held")
            << QStringList{} << "split ratio="
            << QStringList{"Please enter a fraction for example 2 for 1 stock split!",
                           "Totals shares must be greater than Zero!"};
        QTest::newRow("100 for 1 split")
            << QStringList{"buy shares=10 price=5"} << "split ratio=100/1"
            << QStringList{splitTooLong("100", "1")};
        QTest::newRow("interest without amount")
            << QStringList{} << "interest amount=" << QStringList{"Please enter Interest amount!"};
        QTest::newRow("buy dated before a later sale")
            << QStringList{"buy shares=10 price=5 date=2024-01-01",
                           "sell shares=5 price=6 date=2024-03-01"}
            << "buy shares=1 price=5 date=2024-02-01"
            << QStringList{seq + "The program shows that you have CLOSED transactions with the "
                                 "same name that occured after this date "};
        QTest::newRow("sell dated before the first buy")
            << QStringList{"buy shares=10 price=5 date=2024-03-01"}
            << "sell shares=5 price=6 date=2024-02-01"
            << QStringList{"Warning you can not sell a security Buy before you purchased it!"};
    }
    // A refused entry must have the Refused status and give exactly these texts in this order. The
    // three tables must be unchanged, and nothing may be announced.
    void refusals() {
        QFETCH(QStringList, setup);
        QFETCH(QString, entry);
        QFETCH(QStringList, messages);
        for (const QString& s : setup)
            QVERIFY(record(s).stored());
        const QStringList before = everything(*db_);
        announcements_ = 0;
        const EntryResult r = record(entry);
        QCOMPARE(r.status, EntryResult::Status::Refused);
        QStringList texts;
        for (const EntryMessage& m : r.messages)
            texts << m.text;
        QCOMPARE(texts, messages);
        QCOMPARE(everything(*db_), before);
        QCOMPARE(announcements_, 0);
    }

    // The same buy dated after the sale is allowed, unlike the refused row dated between the buy
    // and the sale.
    void buyDatedAfterTheSaleIsAccepted() {
        QVERIFY(record("buy shares=10 price=5 date=2024-01-01").stored());
        QVERIFY(record("sell shares=5 price=6 date=2024-03-01").stored());
        QVERIFY(record("buy shares=1 price=5 date=2024-03-02").stored());
    }

    // A whole number and a fraction are separated by one blank, and a backslash works as a slash.
    // Decimals are cut, not rounded, to five places: 0.123456 gives 0.12345. Text after a blank
    // that is not a fraction is dropped, so "2 5" gives 2. Fifteen digits are accepted and sixteen
    // refused.
    void priceParsing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("price"); // -1: no price
        QTest::newRow("whole and fraction") << "10 1/4" << 10.25;
        QTest::newRow("sixteenths") << "2 13/16" << 2.8125;
        QTest::newRow("fraction alone") << "13/16" << 0.8125;
        QTest::newRow("backslash") << "1\\2" << 0.5;
        QTest::newRow("thirds cut to five decimals") << "1 1/3" << 1.33333;
        QTest::newRow("six decimals cut") << "0.123456" << 0.12345;
        QTest::newRow("blank without fraction") << "2 5" << 2.0;
        QTest::newRow("zero denominator") << "1/0" << -1.0;
        QTest::newRow("slash alone") << "/" << -1.0;
        QTest::newRow("point alone") << "." << -1.0;
        QTest::newRow("letters") << "12a" << -1.0;
        QTest::newRow("two blanks") << "1  1/2" << -1.0;
        QTest::newRow("negative") << "-5" << -1.0;
        QTest::newRow("sixteen digits") << "1234567890123456" << -1.0;
        QTest::newRow("trailing point") << "5." << 5.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("fifteen digits") << "123456789012345" << 123456789012345.0;
        QTest::newRow("nearest double") << "0.1" << 0.1;
    }
    // The sentinel −1 stands for no price. value_or(-1) makes a missing value fail the comparison
    // in the other rows.
    void priceParsing() {
        QFETCH(QString, text);
        QFETCH(double, price);
        const auto got = parsePrice(text);
        if (price < 0)
            QVERIFY(!got);
        else
            QCOMPARE(got.value_or(-1), price);
    }

    // The live figures are display strings. The gross is 10 × 10.125 = 101.25. For a 2-for-1 split
    // of 150 Beta at 20: 300 shares, an average of 10, 150 extra, and the cost unchanged at 3000.
    // The dividend figures repeat 101 and 98.5 from workedNumbers.
    void liveFigures() {
        EntryDraft d = draftOf(parseSpec("buy shares=10 price=10_1/8 comm=9.99 other=0.50"));
        const TradeFigures t = computeTradeAmounts(d);
        QCOMPARE(t.gross, QStringLiteral("101.25"));
        QCOMPARE(t.tradingCost, QStringLiteral("10.49"));
        QCOMPARE(t.net, QStringLiteral("111.74"));
        QVERIFY(!t.showPosition);
        QVERIFY(record("buy sec=Beta shares=150 price=20").stored());
        d = draftOf(parseSpec("split sec=Beta ratio=2/1"));
        const SplitFigures s = computeSplitAmounts(d);
        QCOMPARE(s.adjustedShares, QStringLiteral("300"));
        QCOMPARE(s.averagePrice, QStringLiteral("10"));
        QCOMPARE(s.extraShares, QStringLiteral("150"));
        QCOMPARE(s.totalCost, QStringLiteral("3000"));
        d = draftOf(parseSpec("re-div sec=Beta shares=5 price=20 comm=1 discount=0.5"));
        const DividendFigures f = computeDividendAmounts(d);
        QCOMPARE(f.net, QStringLiteral("101"));
        QCOMPARE(f.totalWithDiscount, QStringLiteral("98.5"));
    }

    // startEntryCheck takes the kind, the current category text, the position and an optional
    // flag. A sale on a closed position is refused without a warning unless the flag is true. A
    // split on the category "Cash-Div " (trailing blank) is refused with kMsgStartNeedsPosition
    // even though the position is open. helpTopic is pinned at the values it returns.
    void startChecks() {
        Position closed, open;
        open.open = true;
        QVERIFY(!startEntryCheck(EntryKind::Sell, "Buy", closed).allowed);
        QVERIFY(!startEntryCheck(EntryKind::Sell, "Buy", closed).warning);
        QVERIFY(startEntryCheck(EntryKind::Sell, "Buy", closed, true).allowed);
        QVERIFY(startEntryCheck(EntryKind::Cover, "Short", open).allowed);
        const StartCheck onCashDividend = startEntryCheck(EntryKind::Split, "Cash-Div ", open);
        QVERIFY(!onCashDividend.allowed);
        QCOMPARE(onCashDividend.warning, QString::fromLatin1(kMsgStartNeedsPosition));
        QVERIFY(startEntryCheck(EntryKind::Buy, "Cash-Div", closed).allowed);
        QCOMPARE(helpTopic("Split 2/1"), 19);
        QCOMPARE(helpTopic("PdInShares"), 17);
        QCOMPARE(helpTopic("Deposit"), 13);
    }

    void leaveWarningsDoNotStopTheEntry() {
        QVERIFY(record("buy shares=100 price=10").stored());
        // Selling 101 of 100 warns; 100 against a residue of 99.9999999 would not.
        EntryResult r = record("sell shares=101 price=11");
        QVERIFY(r.stored());
        QCOMPARE(r.warnings.value(0).text, QStringLiteral("Cannot sell more shares than you own!"));
        // The name is stored cut at its apostrophe, "O". The seven-decimal shares and the
        // six-decimal price each warn once, and the price is stored cut to 0.12345. The entry is
        // still stored.
        r = record("buy sec=O'Brien_Corp shares=1.1234567 price=0.123456");
        QVERIFY(r.stored());
        QStringList texts;
        for (const EntryMessage& m : r.warnings)
            texts << m.text;
        QCOMPARE(texts,
                 QStringList({"Apostrophe not allowed!", "Maximum decimal place allowed is 5",
                              "Maximum decimal place allowed is 5"}));
        compareRow(r.rowid, "SECURITY=O PRICE=0.12345");
    }

    // A buy of 100 at 10 costs 1000, and a reinvested 10 at 11 adds 110. Selling 50 therefore has
    // a basis of 50 × 1110 / 110 = 504.545. The correction keeps the row's ROWID and REC_TIME, and
    // restates that later sale.
    void correctionRestatesLaterSales() {
        QVERIFY(record("buy shares=100 price=10").stored());
        const EntryResult div = record("re-div shares=10 price=11");
        QVERIFY(div.stored());
        const EntryResult sale = record("sell shares=50 price=12");
        QVERIFY(sale.stored());
        compareRow(sale.rowid, "SELLBASIS=504.545");
        const QString recTime =
            cell(QStringLiteral("SELECT REC_TIME FROM invest WHERE ROWID = %1").arg(div.rowid))
                .toString();

        auto start = editSelectedRow(*db_, div.rowid);
        QVERIFY(start && start->entry);
        QCOMPARE(start->entry->shares, QStringLiteral("10"));
        EntryDraft d = *start->entry;
        d.shares = QStringLiteral("20");
        const EntryResult r = recordEntry(*db_, d, totals_);
        QVERIFY(r.stored());
        QCOMPARE(r.rowid, div.rowid);
        compareRow(div.rowid,
                   "NET=220 SHARES_SQL=20 REC_TIME=" + QString(recTime).replace(u' ', u'_'));
        // (1000 + 220) / 120 shares, at full precision.
        compareRow(sale.rowid, QStringLiteral("SELLBASIS=%1").arg(50 * 1220.0 / 120, 0, 'f', 9));
    }

    // Editing loads the commission as the combined 7 (5 + 2), and the other-fees box is greyed.
    // Saving therefore stores FEES 0 and NET = 10 × 11 + 7 = 117.
    void correctionOfATradeResetsOtherFees() {
        const EntryResult buy = record("buy shares=10 price=10 comm=5 other=2");
        auto start = editSelectedRow(*db_, buy.rowid);
        QVERIFY(start && start->entry);
        QCOMPARE(start->entry->commission, QStringLiteral("7"));
        EntryDraft d = *start->entry;
        d.price = QStringLiteral("11");
        QVERIFY(computeTradeAmounts(d).otherGreyed);
        QVERIFY(recordEntry(*db_, d, totals_).stored());
        compareRow(buy.rowid, "FEES=0 COMMISSION=7 NET=117 CATAGORY=Buy");
    }

    // A buy followed by a sale may not be corrected, but the last sale may. Splits and cash
    // adjustments are refused when the row is opened for editing. An unknown ROWID gives an empty
    // optional.
    void correctionsAreRefusedWhereTheyWouldBreakTheBasis() {
        const EntryResult buy = record("buy shares=10 price=10");
        const EntryResult sale = record("sell shares=5 price=12");
        auto start = editSelectedRow(*db_, buy.rowid);
        QVERIFY(start && start->entry);
        EntryResult r = recordEntry(*db_, *start->entry, totals_);
        QCOMPARE(r.status, EntryResult::Status::Refused);
        QVERIFY(r.messages.value(0).text.startsWith(u"Warning changing this transaction"));
        // The last sale of the position may be corrected.
        start = editSelectedRow(*db_, sale.rowid);
        QVERIFY(start && start->entry);
        QVERIFY(recordEntry(*db_, *start->entry, totals_).stored());

        const EntryResult split = record("split ratio=2/1");
        QCOMPARE(editSelectedRow(*db_, split.rowid)->refusal,
                 QString::fromLatin1(kMsgNoSplitCorrection));
        const EntryResult adj = record("cash-adj amount=10");
        QCOMPARE(editSelectedRow(*db_, adj.rowid)->refusal,
                 QString::fromLatin1(kMsgNoCashAdjCorrection));
        QVERIFY(!editSelectedRow(*db_, 9999));
    }

    // Rows stored in the same second are told apart by their ROWID, not their time.
    void sameSecondRowsAreNotConfused() {
        // Both buys share one date. The second is also given the first's exact time, so only their
        // ROWIDs tell the rows apart.
        EntryDraft first = draftOf(parseSpec("buy shares=10 price=10 date=2024-05-01"));
        EntryDraft second = draftOf(parseSpec("buy shares=20 price=10 date=2024-05-01"));
        second.now = first.now;
        const EntryResult a = recordEntry(*db_, first, totals_);
        const EntryResult b = recordEntry(*db_, second, totals_);
        QVERIFY(a.stored() && b.stored());
        auto start = editSelectedRow(*db_, b.rowid);
        EntryDraft d = *start->entry;
        d.shares = QStringLiteral("30");
        QVERIFY(recordEntry(*db_, d, totals_).stored());
        compareRow(a.rowid, "SHARES=10");
        compareRow(b.rowid, "SHARES=30");
        // A sale in that same second, entered after the first buy, blocks its correction.
        EntryDraft sale = draftOf(parseSpec("sell shares=5 price=10 date=2024-05-01"));
        sale.now = first.now;
        QVERIFY(recordEntry(*db_, sale, totals_).stored());
        start = editSelectedRow(*db_, a.rowid);
        QCOMPARE(recordEntry(*db_, *start->entry, totals_).status, EntryResult::Status::Refused);
    }

    // Without a ready card the entry asks for one (NeedsCard) and stores nothing. A card with no
    // symbol is refused with kMsgNeedSymbol. Once "nco" is given, the card is stored as NCO at the
    // trade price, under the entry's name, and the firm Schwab is created with its other columns
    // NULL.
    void cardAndFirmCreation() {
        EntryDraft d = draftOf(parseSpec("buy sec=New_Co shares=1 price=2 firm=Schwab"));
        d.newCard.reset();
        const QStringList before = everything(*db_);
        EntryResult r = recordEntry(*db_, d, totals_);
        QCOMPARE(r.status, EntryResult::Status::NeedsCard);
        QCOMPARE(everything(*db_), before);
        // A card the caller makes without a symbol is refused as the card window refuses it.
        d.newCard = SecurityCard{{}, QStringLiteral("Stock"), {}, {}, {}, {}};
        r = recordEntry(*db_, d, totals_);
        QCOMPARE(r.messages.value(0).text, QString::fromLatin1(kMsgNeedSymbol));
        QCOMPARE(everything(*db_), before);
        d.newCard->symbol = QStringLiteral("nco");
        r = recordEntry(*db_, d, totals_);
        QVERIFY(r.stored());
        compareRow(r.rowid, "SECURITY=New_Co FIRM=Schwab card.SYMBOL=NCO card.CURR_PRICE=2");
        QCOMPARE(snapshot(*db_, "BFirm"), QStringList{"Schwab|<null>|<null>|<null>|<null>"});
        // Adding nothing: a repeat of the same firm, a blank firm and a deposit's firm leave
        // exactly one firm row.
        QVERIFY(record("buy sec=New_Co shares=1 price=2 firm=Schwab").stored());
        QVERIFY(record("buy sec=New_Co shares=1 price=2 firm=").stored());
        QVERIFY(record("deposit amount=5 firm=Cash_Only_Firm").stored());
        QCOMPARE(snapshot(*db_, "BFirm").size(), 1);
    }

    // With "firm-only" set, only Beta's balance is adjusted: 80 − 50 gives NET 30. Total cash
    // becomes 100 + 80 = 180.
    void cashAdjustmentOfOneFirm() {
        QVERIFY(record("deposit amount=100 firm=Alpha").stored());
        QVERIFY(record("deposit amount=50 firm=Beta").stored());
        const EntryResult r = record("cash-adj amount=80 firm=Beta firm-only=1");
        QVERIFY(r.stored());
        compareRow(r.rowid, "NET=30 FIRM=Beta");
        QCOMPARE(r.totals.cash, 180.0);
    }

    // Whichever statement fails, the account is as it was and nothing is announced.
    void nothingHalfStored_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("buy with new card and firm") << "buy sec=Zeta shares=5 price=3 firm=Ameri";
        QTest::newRow("sale") << "sell shares=5 price=12";
        QTest::newRow("cash adjustment") << "cash-adj amount=10";
    }
    // Fault injection over a whole entry. The day counter is rewound on each pass so every retry
    // uses the same date. After each failure the tables must be unchanged with nothing announced,
    // and the final pass must be stored and announced once.
    void nothingHalfStored() {
        QFETCH(QString, entry);
        QVERIFY(record("deposit amount=1000").stored());
        QVERIFY(record("buy shares=10 price=10").stored());
        const QStringList before = everything(*db_);
        const int startDay = day_;
        int failures = 0;
        for (int n = 1;; ++n) {
            day_ = startDay;
            announcements_ = 0;
            db_->failAtStatement(n);
            try {
                const EntryResult r = record(entry);
                QVERIFY(r.stored());
            } catch (const InjectedFailure&) {
                ++failures;
                QCOMPARE(everything(*db_), before);
                QCOMPARE(announcements_, 0);
                continue;
            }
            break;
        }
        db_->failAtStatement(0);
        QVERIFY(failures >= 5);
        QCOMPARE(announcements_, 1);
    }
};

// No widgets are used, so a non-GUI application object is enough.
QTEST_GUILESS_MAIN(RecordingTest)
#include "test_recording.moc"
