// Quote downloads against a local server: batching, the classic line format with its odd
// matching, storing into the lists and the cards, the three sources' answers and refusals, and
// a refresh that fails or is asked for twice.
#include "app/market/QuoteDownload.h"
#include "app/market/QuoteServiceSettings.h"
#include "app/market/QuoteSource.h"
#include "app/market/WatchLists.h"
#include "app/store/Account.h"
#include "app/store/Accounts.h"
#include "app/store/Rows.h"
#include "common/Paths.h"
#include "common/http/HttpClient.h"
#include "tests/support/TestHttpServer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace holdfolio;
using holdfolio::test::TestHttpServer;

namespace {

// Path of the classic quote file on the local server. init serves it with an empty body, so each
// test starts with no answer.
const QString kPath = QStringLiteral("/d/quotes.txt");

// A classic answer line: s l c v n x b a g h j k o p d1 d3 d, then the line's end.
QByteArray classicLine(const QByteArray& symbol, const QByteArray& price,
                       const QByteArray& company = "Some Company",
                       const QByteArray& volume = "12345678") {
    // Fields are quoted except the volume and the numbers. The price sits inside "<b>" tags after
    // the time, and the line ends with CR LF, which the parser needs before it reads anything.
    return "\"" + symbol + "\",\"4:00pm - <b>" + price + "</b>\",\"+0.52 - +1.94%\"," + volume +
           ",\"" + company +
           "\",\"NasdaqNM\",27.34,27.36,26.90,27.40,21.50,31.50,27.00,26.83,"
           "\"6/5/2008\",\"4:00pm\",N/A\r\n";
}

// Binds params to positions 1, 2, ... in order and returns the first column of the first row as
// text. "<no row>" makes an absent row fail the comparison instead of returning nothing.
QString column(Database& db, const QString& sql, const QVariantList& params = {}) {
    Statement s = db.prepare(sql);
    int i = 1;
    for (const QVariant& p : params)
        s.bind(i++, p);
    return s.next() ? s.text(0) : QStringLiteral("<no row>");
}

} // namespace

// Each test gets a fresh account database in the temporary home, while the local server and HTTP
// client live for the whole class.
class TestMarket : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    // Created by init and dropped by cleanup, so no rows carry over between tests.
    std::unique_ptr<Account> account_;
    TestHttpServer server_;
    HttpClient client_;
    // Counter that gives distinct account names A1, A2, ..., since every account is created under
    // the same root.
    int accounts_ = 0;

    Database& db() { return account_->db(); }

    // Classic source whose settings, Stooq URL and Alpha Vantage URL all point at the local
    // server. The key contains "&", so the request must encode it as %26.
    QuoteSourceConfig classic() {
        QuoteSourceConfig c;
        c.kind = QuoteSourceKind::Classic;
        c.service = loadQuoteServiceSettings(QString(), server_.url(QString()));
        c.stooqUrl = server_.url(QStringLiteral("/q/l/"));
        c.alphaVantageUrl = server_.url(QStringLiteral("/query"));
        c.alphaVantageKey = QStringLiteral("K&Y");
        return c;
    }

    // Every row starts at price 5.0, the marker later checks use to recognise an untouched row. An
    // empty security is stored as NULL and an empty type as "Stock".
    qint64 hot(const QString& symbol, const QString& security = {}, const QString& type = {}) {
        return insertRow(db(), schema::HotWatch,
                         {{"SYMBOL", symbol},
                          {"SECURITY", security.isEmpty() ? QVariant() : QVariant(security)},
                          {"XTYPE", type.isEmpty() ? QStringLiteral("Stock") : type},
                          {"CURR_PRICE", 5.0}});
    }

    // Adds count rows in all. First come count minus extra.size() generated names S000, S001, ...,
    // padded to three digits so they sort in order, then the extras, all inside one transaction.
    void symbols(int count, const QStringList& extra = {}) {
        DbTransaction tx(db());
        for (int i = 0; i < count - extra.size(); ++i)
            hot(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')));
        for (const QString& s : extra)
            hot(s);
        tx.commit();
    }

    // Runs one full refresh on a fresh QuoteDownload, and the source object lives only for that
    // call.
    QuoteDownload::Outcome refresh(const QuoteSourceConfig& config,
                                   WatchList list = WatchList::Hot) {
        QuoteDownload download(client_);
        return download.refreshPrices(db(), list, {}, *makeQuoteSource(config));
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        QVERIFY(server_.listen());
        // Half a second, well under the 3000 ms delayed answer used by the time-out case.
        client_.setTimeout(std::chrono::milliseconds(500));
    }

    void init() {
        const QString path =
            createAccount(accountsRoot(home_.path()), {QStringLiteral("A%1").arg(++accounts_)});
        account_ = std::make_unique<Account>(connectAccount(path), path);
        // A test that closed the server to refuse connections may have failed before reopening.
        if (server_.port() == 0)
            QVERIFY(server_.listen());
        // Requests are counted per test, so the log from the previous test is cleared.
        server_.clearRequests();
        server_.serve(kPath, {});
    }

    // Closes the account database before the next init creates another.
    void cleanup() { account_.reset(); }

    void shippedSettingsKeepTheirLines() {
        const QuoteServiceSettings shipped = loadQuoteServiceSettings(home_.path());
        // The shipped text holds 58 lines. The prefix carries the request's path and the start of
        // its query, and the suffix carries the field list.
        QCOMPARE(shipped.lines.size(), 58);
        QCOMPARE(shipped.batchLimit, 150);
        QVERIFY(shipped.requestPrefix.endsWith(QStringLiteral("/d/quotes.txt?s=")));
        QCOMPARE(shipped.requestSuffix, QStringLiteral("&f=slcvnxbaghjkopd1d3dv"));
        QVERIFY(!shipped.loginRequired());
        QCOMPARE(shipped.separator, QStringLiteral(","));
        QCOMPARE(shipped.line(19), QStringLiteral("m"));

        // A base URL replaces the host part of the prefix while the path stays.
        const QuoteServiceSettings moved =
            loadQuoteServiceSettings(home_.path(), QStringLiteral("http://127.0.0.1:9/"));
        QCOMPARE(moved.requestPrefix, QStringLiteral("http://127.0.0.1:9/d/quotes.txt?s="));

        // The data folder's own file wins, line by line.
        QTemporaryDir own;
        QStringList lines = shippedQuoteServiceText().split(u'\n');
        lines[6] = QStringLiteral("3");
        lines[11] = QStringLiteral("true");
        QFile file(own.filePath(QStringLiteral("quote-service.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines.join(u'\n').toUtf8());
        file.close();
        const QuoteServiceSettings mine = loadQuoteServiceSettings(own.path());
        QCOMPARE(mine.batchLimit, 3);
        QVERIFY(mine.loginRequired());
    }

    void parseQuoteLine_data() {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("symbol");
        // symbol | time | price | change | percent | volume | company | exchange | date
        QTest::addColumn<QStringList>("expected");
        const QByteArray msft = classicLine("MSFT", "27.35", "Microsoft Corp");
        // Quotes around fields are blanked to spaces, so the time keeps a trailing space and the
        // percent a leading one. The volume gains thousands separators.
        QTest::newRow("a full line")
            << msft << "MSFT"
            << QStringList{"MSFT",       "4:00pm ",        "27.35",    "+0.52",   " +1.94%",
                           "12,345,678", "Microsoft Corp", "NasdaqNM", "6/5/2008"};
        // A missing symbol leaves the text fields empty and the others as "N/A".
        QTest::newRow("symbol not in the answer")
            << msft << "IBM" << QStringList{"", "N/A", "", "", "N/A", "", "N/A", "N/A", "N/A"};
        // The parser matches the symbol anywhere in the text. It therefore starts inside the first
        // line's company name and reads the following fields out of place.
        QTest::newRow("found inside an earlier company name")
            << classicLine("XYZ", "1.00", "Buys IBM Shares") + classicLine("IBM", "99.00") << "IBM"
            << QStringList{"IBM Shares", "N/A",   "",      "21.50", "7.34",
                           "31.50",      "27.00", "26.83", "4:00pm"};
        // Fields are split only on commas, so the company's comma moves every later field one
        // place. The exchange becomes "Inc" and the date takes a number.
        QTest::newRow("a comma in the company name shifts the fields")
            << classicLine("F", "7.10", "Ford, Inc") << "F"
            << QStringList{"F",          "4:00pm ", "7.10", "+0.52", " +1.94%",
                           "12,345,678", "Ford",    "Inc",  "26.83"};
        // The price field becomes a plain "N/A" with no "<b>" tags. The parser then yields an
        // empty price, while the time and volume read "N/A".
        QByteArray na = classicLine("T", "1", "AT&T", "N/A");
        na.replace("4:00pm - <b>1</b>", "N/A");
        QTest::newRow("N/A price and volume")
            << na << "T" << QStringList{"T",   "N/A",  "",         "+0.52",   " +1.94%",
                                        "N/A", "AT&T", "NasdaqNM", "6/5/2008"};
        QTest::newRow("no line break: nothing is read")
            << QByteArray("MSFT,4:00pm - <b>27.35</b>,") << "MSFT"
            << QStringList{"", "N/A", "", "", "N/A", "", "N/A", "N/A", "N/A"};
    }

    void parseQuoteLine() {
        QFETCH(QByteArray, response);
        QFETCH(QString, symbol);
        QFETCH(QStringList, expected);
        QString text = QString::fromLatin1(response);
        // The classic source blanks double quotes before reading.
        text.replace(u'"', u' ');
        const Quote q = holdfolio::parseQuoteLine(text, symbol);
        const QStringList got{q.symbol, q.time,    q.price,    q.change, q.percent,
                              q.volume, q.company, q.exchange, q.date};
        // This row's fields are misaligned, so symbol, time, price, bid, percent, ask, low, high
        // and high52 are compared instead of the usual set.
        if (QTest::currentDataTag() == QByteArrayLiteral("found inside an earlier company name"))
            QCOMPARE((QStringList{q.symbol, q.time, q.price, q.bid, q.percent, q.ask, q.low, q.high,
                                  q.high52}),
                     expected);
        else
            QCOMPARE(got, expected);
        // Every classicLine ends with "N/A" in the dividend field, and rows that read nothing also
        // give "N/A".
        QCOMPARE(q.divShare, QStringLiteral("N/A"));
    }

    void batching_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("oneCharacter");
        QTest::addColumn<QList<int>>("perRequest"); // symbols each request carries
        // No symbols means no request at all.
        QTest::newRow("none") << 0 << QStringList{} << QList<int>{};
        QTest::newRow("149") << 149 << QStringList{} << QList<int>{149};
        // With the limit at 150, a request carries at most 149 symbols, so the 150th goes in a
        // second request.
        QTest::newRow("150") << 150 << QStringList{} << QList<int>{149, 1};
        QTest::newRow("298") << 298 << QStringList{} << QList<int>{149, 149};
        // F and T sort first; the second request carries them again.
        QTest::newRow("one-character symbols repeated")
            << 151 << QStringList{"F", "T"} << QList<int>{149, 3};
    }

    void batching() {
        QFETCH(int, count);
        QFETCH(QStringList, oneCharacter);
        QFETCH(QList<int>, perRequest);
        symbols(count, oneCharacter);
        QuoteDownload download(client_);
        download.downloadQuotes(db(), WatchList::Hot, {}, *makeQuoteSource(classic()));
        // There is one request per expected batch. Each symbol in the list is followed by a comma,
        // so counting commas counts symbols.
        QCOMPARE(server_.requests().size(), perRequest.size());
        for (int i = 0; i < perRequest.size(); ++i) {
            const QString query = server_.requests().at(i).query;
            QVERIFY2(query.startsWith(u"s=") && query.endsWith(u",&f=slcvnxbaghjkopd1d3dv"),
                     qPrintable(query));
            // The symbol list lies between "s=" and the first "&".
            const QString list = query.mid(2).section(u'&', 0, 0);
            QCOMPARE(list.count(u','), perRequest.at(i));
            // Only in the last request must the list begin with the one-character symbols.
            if (!oneCharacter.isEmpty() && i == perRequest.size() - 1)
                QVERIFY2(list.startsWith(oneCharacter.join(u',') + u','), qPrintable(list));
        }
    }

    void symbolsCannotChangeTheRequest() {
        // The count equals the number of extras, so no generated names are added.
        symbols(3, {QStringLiteral("A&B"), QStringLiteral("X#Y"), QStringLiteral("C D")});
        QuoteDownload download(client_);
        download.downloadQuotes(db(), WatchList::Hot, {}, *makeQuoteSource(classic()));
        QCOMPARE(server_.requests().size(), 1);
        // Symbols go out percent-encoded and in sorted order. This keeps "&", "#" and a space from
        // ending the value, starting a fragment or splitting the query.
        QCOMPARE(server_.requests().at(0).query,
                 QStringLiteral("s=A%26B,C%20D,X%23Y,&f=slcvnxbaghjkopd1d3dv"));
    }

    void storesQuotesIntoRowsAndCards() {
        // Cards live in info and holdings in UpdateV. The held row's symbol has spaces around it,
        // and the money-market rows use the type "Money " with a trailing space.
        insertRow(db(), schema::info,
                  {{"SECURITY", "Microsoft"},
                   {"SYMBOL", "msft"},
                   {"XTYPE", "Stock"},
                   {"CURR_PRICE", 20.0}});
        insertRow(db(), schema::info,
                  {{"SECURITY", "Cash Fund"},
                   {"SYMBOL", "CASHX"},
                   {"XTYPE", "Money "},
                   {"CURR_PRICE", 1.0}});
        const qint64 held = insertRow(db(), schema::UpdateV,
                                      {{"SECURITY", "Microsoft"},
                                       {"SYMBOL", " msft "},
                                       {"XTYPE", "Stock"},
                                       {"TOTSHARES", 10.0},
                                       {"NET", 200.0},
                                       {"L_S", "L"},
                                       {"CURR_PRICE", 20.0}});
        const qint64 money = insertRow(db(), schema::UpdateV,
                                       {{"SECURITY", "Cash Fund"},
                                        {"SYMBOL", "CASHX"},
                                        {"XTYPE", "Money "},
                                        {"TOTSHARES", 100.0},
                                        {"CURR_PRICE", 1.0}});
        // The answer covers both symbols, so a row left unchanged was skipped because of its type,
        // not because its quote was missing.
        server_.serve(kPath, classicLine("MSFT", "27.35", "Microsoft Corp") +
                                 classicLine("CASHX", "3.00"));
        QSignalSpy prices(account_.get(), &Account::pricesChanged);
        QuoteDownload download(client_);
        QStringList statuses;
        connect(&download, &QuoteDownload::webStatus, this,
                [&](const QString& s) { statuses << s; });
        QSignalSpy looked(&download, &QuoteDownload::symbolStatus);
        download.downloadQuotes(db(), WatchList::Account, {}, *makeQuoteSource(classic()));

        // There is one request. The symbol goes out trimmed and in its stored case, and CASHX is
        // requested even though its row receives nothing.
        QCOMPARE(server_.requests().at(0).query.section(u'&', 0, 0),
                 QStringLiteral("s=msft,CASHX,"));
        QCOMPARE(statuses.first(), QStringLiteral("Retrieving internet Data..."));
        QVERIFY(statuses.last().endsWith(QStringLiteral(" bytes received")));
        // One symbol status is emitted per symbol read, named in upper case.
        QCOMPARE(looked.size(), 2);
        QCOMPARE(looked.at(0).at(0).toString(), QStringLiteral("MSFT"));

        Statement row = db().prepare(QStringLiteral(
            "SELECT CURR_PRICE, CURRVAL, G_L, XPERCENT, VOLUME, DIVSHARE, COMPANY, QUOTE_DATE "
            "FROM UpdateV WHERE ROWID = ?"));
        row.bind(1, held);
        QVERIFY(row.next());
        // 10 shares at 27.35 give a value of 273.5. Minus the net cost of 200 that leaves a gain
        // of 73.5, which is 36.75 percent of 200.
        QCOMPARE(row.number(0), 27.35);
        QCOMPARE(row.number(1), 273.5);
        QCOMPARE(row.number(2), 73.5);
        QCOMPARE(row.number(3), 36.75);
        QCOMPARE(row.text(4), QStringLiteral("12,345,678"));
        QCOMPARE(row.text(5), QStringLiteral("N/A"));
        QCOMPARE(row.text(6), QStringLiteral("Microsoft Corp"));
        // QUOTE_DATE receives the line's time field, with its trailing space.
        QCOMPARE(row.text(7), QStringLiteral("4:00pm "));
        // The card with the same security also gets the price, volume and company.
        QCOMPARE(column(db(), QStringLiteral("SELECT CURR_PRICE || '|' || VOLUME || '|' || COMPANY "
                                             "FROM info WHERE SECURITY = 'Microsoft'")),
                 QStringLiteral("27.35|12,345,678|Microsoft Corp"));
        // A single price-change signal covers the whole download, not one per row.
        QCOMPARE(prices.size(), 1);

        // A money-market row receives nothing, even with its symbol in the answer.
        QCOMPARE(column(db(),
                        QStringLiteral("SELECT CURR_PRICE || '|' || ifnull(VOLUME, '-') "
                                       "FROM UpdateV WHERE ROWID = ?"),
                        {money}),
                 QStringLiteral("1|-"));
        QCOMPARE(column(db(), QStringLiteral("SELECT CURR_PRICE FROM info WHERE SECURITY = "
                                             "'Cash Fund'")),
                 QStringLiteral("1"));
    }

    void recalculateHoldingRow_data() {
        QTest::addColumn<double>("shares");
        QTest::addColumn<double>("net");
        QTest::addColumn<QString>("side");
        QTest::addColumn<double>("price");
        QTest::addColumn<QList<double>>("expected"); // CURRVAL, G_L, XPERCENT
        // For a short position, 100 shares at 8 are worth 800. The gain is the net 1000 minus 800,
        // so 200, which is 20 percent of 1000.
        QTest::newRow("short") << 100.0 << 1000.0 << "S" << 8.0 << QList<double>{800, 200, 20};
        // For a long position, 10 shares at 30 are worth 300. The gain over the net 200 is 100,
        // which is 50 percent.
        QTest::newRow("long") << 10.0 << 200.0 << "L" << 30.0 << QList<double>{300, 100, 50};
        // With a net of zero the percent is not computed and keeps its old -7, while value and
        // gain still become 30.
        QTest::newRow("no net cost keeps the percent")
            << 10.0 << 0.0 << "L" << 3.0 << QList<double>{30, 30, -7};
        // With no shares nothing is recalculated, so the values set on the row come back
        // unchanged.
        QTest::newRow("no shares keeps everything")
            << 0.0 << 100.0 << "L" << 3.0 << QList<double>{1, 2, -7};
    }

    void recalculateHoldingRow() {
        QFETCH(double, shares);
        QFETCH(double, net);
        QFETCH(QString, side);
        QFETCH(double, price);
        QFETCH(QList<double>, expected);
        ListRow row;
        row.totalShares = shares;
        row.net = net;
        row.side = side;
        // Marker values, so any figure left untouched shows up as 1, 2 or -7.
        row.currentValue = 1;
        row.gain = 2;
        row.percent = -7;
        const HoldingFigures f = holdfolio::recalculateHoldingRow(row, price);
        QCOMPARE((QList<double>{*f.currentValue, *f.gain, *f.percent}), expected);
    }

    void failureEndsTheRefreshAndKeepsWhatWasStored_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("time-out") << "delay"
                                  << "Operation timed out";
        QTest::newRow("refused") << "close"
                                 << "Connection refused";
    }

    void failureEndsTheRefreshAndKeepsWhatWasStored() {
        QFETCH(QString, failure);
        QFETCH(QString, text);
        // The 150 symbols split into two requests, of 149 and 1.
        symbols(150);
        QByteArray body;
        for (int i = 0; i < 150; ++i)
            body += classicLine(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1(),
                                "7.5");
        server_.serve(kPath, body);
        QuoteDownload download(client_);
        // The second request fails: after the first batch is read, the server stops answering.
        bool broken = false;
        // The broken flag makes the switch happen only once. Closing the listener produces a
        // refused connection, and a 3000 ms delay runs past the client's 500 ms limit to produce a
        // time-out.
        connect(&download, &QuoteDownload::symbolStatus, this, [&] {
            if (broken)
                return;
            broken = true;
            if (failure == u"close") {
                server_.close();
            } else {
                TestHttpServer::Answer slow;
                slow.body = body;
                slow.delayMs = 3000;
                server_.setAnswer(kPath, slow);
            }
        });
        const auto outcome =
            download.refreshPrices(db(), WatchList::Hot, {}, *makeQuoteSource(classic()));
        QCOMPARE(outcome.state, QuoteDownload::Outcome::State::Failed);
        QVERIFY2(outcome.error.contains(text), qPrintable(outcome.error));
        QVERIFY(!download.running());
        // The 149 quotes from the first batch stay stored after the failure. The symbol in the
        // second batch keeps its marker price of 5.
        QCOMPARE(
            column(db(), QStringLiteral("SELECT count(*) FROM HotWatch WHERE CURR_PRICE = 7.5")),
            QStringLiteral("149"));
        QCOMPARE(
            column(db(), QStringLiteral("SELECT CURR_PRICE FROM HotWatch WHERE SYMBOL = 'S149'")),
            QStringLiteral("5"));
        // The closed server must listen again before the next refresh can reach it.
        if (failure == u"close")
            QVERIFY(server_.listen());
        server_.serve(kPath, body);
        // The next refresh runs again.
        QCOMPARE(
            download.refreshPrices(db(), WatchList::Hot, {}, *makeQuoteSource(classic())).state,
            QuoteDownload::Outcome::State::Done);
    }

    void aSecondRefreshDoesNotStartWhileOneRuns() {
        // Two symbols fit into one request.
        symbols(2);
        TestHttpServer::Answer slow;
        slow.body = classicLine("S000", "9");
        // Long enough for the inner call to happen while the outer request waits, yet shorter than
        // the 500 ms time-out.
        slow.delayMs = 100;
        server_.setAnswer(kPath, slow);
        QuoteDownload download(client_);
        const auto source = makeQuoteSource(classic());
        std::optional<QuoteDownload::Outcome> inner;
        // webStatus is emitted during the outer refresh, so the inner call arrives while the outer
        // one runs. The optional stops the handler from calling a second time.
        connect(&download, &QuoteDownload::webStatus, this, [&] {
            if (!inner)
                inner = download.refreshPrices(db(), WatchList::Hot, {}, *source);
        });
        const auto outer = download.refreshPrices(db(), WatchList::Hot, {}, *source);
        QCOMPARE(outer.state, QuoteDownload::Outcome::State::Done);
        QVERIFY(inner);
        QCOMPARE(inner->state, QuoteDownload::Outcome::State::AlreadyRunning);
        // The refused inner call sent nothing.
        QCOMPARE(server_.requests().size(), 1);
    }

    void serverErrorPageIsReadAsText() {
        symbols(1);
        // A 500 reply does not count as a failure. The page is parsed as text and yields no quote,
        // so the refresh ends Done and the marker price stays.
        server_.serve(kPath, "<html><body>Internal error</body></html>\r\n", 500);
        QCOMPARE(refresh(classic()).state, QuoteDownload::Outcome::State::Done);
        QCOMPARE(column(db(), QStringLiteral("SELECT CURR_PRICE FROM HotWatch")),
                 QStringLiteral("5"));
    }

    void sources_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty: stored
        // The Name field contains a comma, and the unknown symbol's line is all N/D.
        const QByteArray csv = "Symbol,Date,Time,Open,High,Low,Close,Volume,Name\r\n"
                               "AAPL.US,2026-12-11,22:00:09,190.1,192.5,189.7,191.25,52164521,"
                               "APPLE, INC\r\n"
                               "ZZZZ.US,N/D,N/D,N/D,N/D,N/D,N/D,N/D,ZZZZ.US\r\n";
        const int stooq = int(QuoteSourceKind::Stooq);
        const int av = int(QuoteSourceKind::AlphaVantage);
        QTest::newRow("stooq") << stooq << "/q/l/" << csv << QString();
        // Text sent in place of CSV becomes the error as it stands.
        QTest::newRow("stooq limit")
            << stooq << "/q/l/" << QByteArray("Exceeded the daily hits limit")
            << "Exceeded the daily hits limit";
        QTest::newRow("stooq empty")
            << stooq << "/q/l/" << QByteArray("  \r\n") << "The quote source sent an empty answer.";
        // A data line with too few fields fails the refresh and is quoted in the error.
        QTest::newRow("stooq malformed")
            << stooq << "/q/l/" << QByteArray("Symbol,Date,Time\r\nAAPL.US,2026\r\n")
            << "could not be read: AAPL.US,2026";
        const QByteArray json = R"({"Global Quote": {"01. symbol": "AAPL", "02. open": "190.10",
            "03. high": "192.50", "04. low": "189.70", "05. price": "191.2500",
            "06. volume": "52164521", "07. latest trading day": "2026-12-11",
            "08. previous close": "189.00", "09. change": "2.2500",
            "10. change percent": "1.1905%"}})";
        QTest::newRow("alphavantage") << av << "/query" << json << QString();
        // A note in place of a quote ends the refresh, and the error carries the note's text.
        QTest::newRow("alphavantage note")
            << av << "/query"
            << QByteArray(
                   R"({"Note": "Thank you for using Alpha Vantage! Our standard API rate limit is 25 requests per day."})")
            << "Our standard API rate limit is 25 requests per day.";
        QTest::newRow("alphavantage malformed")
            << av << "/query" << QByteArray("<html>oops") << "could not be read: <html>oops";
    }

    void sources() {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // The card has no symbol, so it can only be matched through the security "Apple".
        const qint64 apple = hot(QStringLiteral("AAPL"), QStringLiteral("Apple"));
        hot(QStringLiteral("ZZZZ"));
        insertRow(db(), schema::info, {{"SECURITY", "Apple"}, {"CURR_PRICE", 5.0}});
        server_.serve(path, body);
        QuoteSourceConfig config = classic();
        config.kind = QuoteSourceKind(kind);
        const auto outcome = refresh(config);
        const QString price = column(
            db(), QStringLiteral("SELECT CURR_PRICE FROM HotWatch WHERE ROWID = ?"), {apple});
        if (error.isEmpty()) {
            QCOMPARE(outcome.state, QuoteDownload::Outcome::State::Done);
            // The price is stored as given, the volume is reformatted with separators, and the
            // trading day goes into QDATE.
            QCOMPARE(price, QStringLiteral("191.25"));
            QCOMPARE(column(db(),
                            QStringLiteral("SELECT VOLUME || '|' || QDATE FROM HotWatch "
                                           "WHERE ROWID = ?"),
                            {apple}),
                     QStringLiteral("52,164,521|2026-12-11"));
            QCOMPARE(column(db(), QStringLiteral("SELECT CURR_PRICE FROM info")),
                     QStringLiteral("191.25"));
            // The unknown symbol keeps its row as it was.
            QCOMPARE(column(db(), QStringLiteral("SELECT CURR_PRICE || ifnull(VOLUME, '-') FROM "
                                                 "HotWatch WHERE SYMBOL = 'ZZZZ'")),
                     QStringLiteral("5-"));
        } else {
            QCOMPARE(outcome.state, QuoteDownload::Outcome::State::Failed);
            QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
            // When the source refuses, the row keeps its marker price of 5.
            QCOMPARE(price, QStringLiteral("5"));
        }
        // value(0) gives an empty request if none was made, so the comparison fails instead of
        // indexing out of range.
        const QString query = server_.requests().value(0).query;
        if (QuoteSourceKind(kind) == QuoteSourceKind::Stooq) {
            QCOMPARE(server_.requests().size(), 1);
            // Stooq receives all symbols in one request, in lower case with ".us" appended and
            // joined by "+".
            QCOMPARE(query, QStringLiteral("s=aapl.us+zzzz.us&f=sd2t2ohlcvn&h&e=csv"));
        } else {
            QCOMPARE(query, QStringLiteral("function=GLOBAL_QUOTE&symbol=AAPL&apikey=K%26Y"));
            // One symbol a request, until a refusal ends the refresh.
            QCOMPARE(server_.requests().size(), error.isEmpty() ? 2 : 1);
        }
    }

    void alphaVantageWithoutKeyAsksForIt() {
        symbols(1);
        QuoteSourceConfig config = classic();
        config.kind = QuoteSourceKind::AlphaVantage;
        // With no key the source stops before sending anything and returns the message asking for
        // one.
        config.alphaVantageKey.clear();
        const auto outcome = refresh(config);
        QCOMPARE(outcome.error, QString::fromLatin1(kMsgNeedAlphaVantageKey));
        QVERIFY(server_.requests().isEmpty());
    }

    void watchListEdits() {
        // Added symbols are trimmed and upper-cased, and the type defaults to Stock.
        const qint64 id = addHotWatch(db(), QStringLiteral(" ibm "));
        QCOMPARE(column(db(), QStringLiteral("SELECT SYMBOL || '|' || XTYPE FROM HotWatch")),
                 QStringLiteral("IBM|Stock"));
        // The column name is matched regardless of case, and the new symbol is upper-cased as
        // well.
        QVERIFY(editWatchCell(db(), WatchList::Hot, id, QStringLiteral("symbol"),
                              QStringLiteral("msft")));
        QCOMPARE(column(db(), QStringLiteral("SELECT SYMBOL FROM HotWatch")),
                 QStringLiteral("MSFT"));
        // Both parts are trimmed before they are joined with a comma.
        QCOMPARE(deleteHotWatchQuestion(QStringLiteral("MSFT "), QStringLiteral(" Microsoft ")),
                 QStringLiteral("Delete \"MSFT,Microsoft\" ?"));
        QVERIFY(deleteHotWatch(db(), id));
        QCOMPARE(column(db(), QStringLiteral("SELECT count(*) FROM HotWatch")),
                 QStringLiteral("0"));

        // A price typed into a held row of 10 shares: the row's value and the card at once.
        insertRow(
            db(), schema::info,
            {{"SECURITY", "Acme"}, {"SYMBOL", "ACM"}, {"XTYPE", "Stock"}, {"CURR_PRICE", 1.0}});
        const qint64 held = insertRow(db(), schema::UpdateV,
                                      {{"SECURITY", "Acme"},
                                       {"SYMBOL", "ACM"},
                                       {"TOTSHARES", 10.0},
                                       {"NET", 10.0},
                                       {"L_S", "L"},
                                       {"CURR_PRICE", 1.0}});
        // On the account list the symbol cannot be edited, and the call returns false.
        QVERIFY(!editWatchCell(db(), WatchList::Account, held, QStringLiteral("SYMBOL"),
                               QStringLiteral("X")));
        // 10 shares at 4 give a value of 40. Minus the net 10 that leaves a gain of 30, and the
        // card for "Acme" takes the new price.
        QVERIFY(editWatchCell(db(), WatchList::Account, held, QStringLiteral("CURR_PRICE"), 4.0));
        QCOMPARE(column(db(), QStringLiteral("SELECT CURRVAL || '|' || G_L FROM UpdateV")),
                 QStringLiteral("40|30"));
        QCOMPARE(currentCardPrice(db(), QStringLiteral("Acme")), 4.0);

        // The old price is shown with two decimals and the new one exactly as typed.
        QCOMPARE(changePriceQuestion(QStringLiteral("Acme "), 4.0, QStringLiteral("4.5")),
                 QStringLiteral("Change current price Acme from 4.00  to 4.5?"));
        // Text that is not a number throws Error and leaves the card at 4.
        QVERIFY_THROWS_EXCEPTION(
            Error, changePriceByHand(db(), QStringLiteral("Acme"), QStringLiteral("four")));
        QCOMPARE(currentCardPrice(db(), QStringLiteral("Acme")), 4.0);
        changePriceByHand(db(), QStringLiteral("Acme"), QStringLiteral("4.5"));
        QCOMPARE(currentCardPrice(db(), QStringLiteral("Acme")), 4.5);
    }

    void orderTakesOnlyListColumns() {
        // A known column in any case is written in its canonical form, with the direction trimmed.
        QCOMPARE(
            orderByClause(WatchList::Hot, {QStringLiteral("company"), QStringLiteral(" DESC")}),
            QStringLiteral(" ORDER BY COMPANY DESC"));
        // A name that is not a list column is dropped along with its direction, and the default
        // order by Symbol is used instead.
        QCOMPARE(orderByClause(WatchList::Account,
                               {QStringLiteral("SYMBOL; DROP TABLE info"), QStringLiteral(" ASC")}),
                 QStringLiteral(" ORDER BY Symbol"));
        // An unknown direction is dropped while the known column stays.
        QCOMPARE(orderByClause(WatchList::Account, {QStringLiteral("Symbol"), QStringLiteral("x")}),
                 QStringLiteral(" ORDER BY SYMBOL"));
    }
};

QTEST_GUILESS_MAIN(TestMarket)
#include "test_market.moc"
