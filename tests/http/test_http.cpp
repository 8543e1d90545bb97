/*
 * Exercises HttpClient against a local TestHttpServer, started fresh for every test function and
 * data row. Each test arranges answers, redirects or failures on the server, then makes blocking
 * calls through the client. It checks the returned text or bytes, the signals emitted, the
 * requests the server recorded, or the HttpError thrown. errorOf catches failures so a test can
 * inspect their kind and text. Several tests also check that the client is not busy and keeps
 * working after an error.
 */
#include "common/http/HttpClient.h"
#include "tests/support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

using holdfolio::HttpClient;
using holdfolio::HttpError;
using holdfolio::test::TestHttpServer;
using namespace std::chrono_literals;

namespace {

// Runs call and returns the HttpError it throws, or nothing if it returns normally. Other
// exception types are not caught.
std::optional<HttpError> errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const HttpError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

class TestHttp : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // A new server per test keeps recorded requests, answers and closed ports from carrying
        // over between tests.
        server_ = std::make_unique<TestHttpServer>();
        QVERIFY(server_->listen());
    }
    // Destroying the server before the next init releases its listener.
    void cleanup() { server_.reset(); }

    // getText turns every line break into CR LF, whether LF, CR LF or a lone CR. It decodes by the
    // content type's charset, or as UTF-8 when the body is valid UTF-8. getBytes returns the body
    // untouched.
    void textBodyHasCrLfLineBreaks_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");
        QTest::newRow("LF") << QByteArray("a\nb\n") << QByteArray("text/plain")
                            << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("CR LF kept")
            << QByteArray("a\r\nb") << QByteArray("text/plain") << QStringLiteral("a\r\nb");
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << QByteArray("text/plain")
                                 << QStringLiteral("a\r\nb\r\n");
        // "a\n\r\n\rb\n\n" holds five breaks (LF, CR LF, lone CR, LF, LF). Each becomes one CR LF,
        // and no two merge.
        QTest::newRow("mixed, blank lines")
            << QByteArray("a\n\r\n\rb\n\n") << QByteArray("text/plain")
            << QStringLiteral("a\r\n\r\n\r\nb\r\n\r\n");
        QTest::newRow("named charset")
            << QByteArray("caf\xe9\n") << QByteArray("text/plain; charset=ISO-8859-1")
            << QStringLiteral("caf\u00e9\r\n");
        // The byte E9 on its own is not valid UTF-8. Without a charset it still decodes to é
        // rather than a replacement character.
        QTest::newRow("not UTF-8, no charset")
            << QByteArray("caf\xe9") << QByteArray("text/plain") << QStringLiteral("caf\u00e9");
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QByteArray("text/plain")
                               << QStringLiteral("caf\u00e9");
    }
    void textBodyHasCrLfLineBreaks() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);
        TestHttpServer::Answer a;
        a.body = body;
        a.contentType = contentType;
        server_->setAnswer(QStringLiteral("/t"), a);
        HttpClient client;
        QCOMPARE(client.getText(server_->url(QStringLiteral("/t"))), text);
        QCOMPARE(client.getBytes(server_->url(QStringLiteral("/t"))), body);
        QCOMPARE(client.lastStatusCode(), 200);
    }

    void requestGoesOutAsWrittenWithEvents() {
        // A 3000-byte body gives progress a definite total to end at.
        const QByteArray body(3000, 'x');
        server_->serve(QStringLiteral("/d/quotes.txt"), body);
        HttpClient client;
        QSignalSpy about(&client, &HttpClient::aboutToSend);
        QSignalSpy progress(&client, &HttpClient::progress);
        // The query holds commas and a trailing comma, which the server must receive unencoded.
        const QString url =
            server_->url(QStringLiteral("/d/quotes.txt?s=F,T,MSFT,&f=slcvnxbaghjkopd1d3dv"));
        QCOMPARE(client.getBytes(url).size(), body.size());

        // aboutToSend fires once for the request, carrying the URL about to be fetched.
        QCOMPARE(about.size(), 1);
        QCOMPARE(about.at(0).at(0).toUrl(), QUrl(url));
        QVERIFY(!progress.isEmpty());
        const QList<QVariant> last = progress.last();
        // Each progress report carries bytes received, total bytes and a percentage. The last one
        // is 3000, 3000 and 100.
        QCOMPARE(last.at(0).toLongLong(), qint64(body.size()));
        QCOMPARE(last.at(1).toLongLong(), qint64(body.size()));
        QCOMPARE(last.at(2).toInt(), 100);

        QCOMPARE(server_->requests().size(), 1);
        const TestHttpServer::Request& seen = server_->requests().at(0);
        QCOMPARE(seen.method, QByteArray("GET"));
        QCOMPARE(seen.path, QStringLiteral("/d/quotes.txt"));
        // The service reads the symbol list as sent: commas and the trailing one stay.
        QCOMPARE(seen.query, QStringLiteral("s=F,T,MSFT,&f=slcvnxbaghjkopd1d3dv"));
        // No credentials were set, so no Authorization header goes out.
        QVERIFY(seen.header("Authorization").isEmpty());
    }

    // Each row gives whether basic auth is switched on, the credentials the client sends, and
    // whether the server should accept them.
    void basicAuthorisation_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << true << "holder"
                               << "p:ss w\u00f6rd" << true;
        QTest::newRow("wrong password") << true << "holder"
                                        << "nope" << false;
        QTest::newRow("switched off") << false << "holder"
                                      << "p:ss w\u00f6rd" << false;
    }
    void basicAuthorisation() {
        QFETCH(bool, on);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        TestHttpServer::Answer a;
        a.body = "archive";
        a.basicUser = "holder";
        // The server's password holds a colon, a blank and a non-ASCII letter, all of which must
        // survive the client's encoding.
        a.basicPassword = QStringLiteral("p:ss w\u00f6rd").toUtf8();
        server_->setAnswer(QStringLiteral("/software/_updates/update7.zip"), a);

        HttpClient client;
        client.setCredentials(user, password);
        client.setBasicAuth(on);
        const QString url = server_->url(QStringLiteral("/software/_updates/update7.zip"));
        if (accepted) {
            QCOMPARE(client.getBytes(url), QByteArray("archive"));
        } else {
            const auto error = errorOf([&] { client.getBytes(url); });
            QVERIFY(error);
            QCOMPARE(error->kind(), HttpError::Kind::AccessDenied);
            // The refusal message names the host that refused, here the loopback address.
            QVERIFY(error->text().contains(u"127.0.0.1"));
        }
        // Sent with the first request: one request, no challenge round.
        QCOMPARE(server_->requests().size(), 1);
    }

    void proxyGetsTheFullUrl() {
        server_->serve(QStringLiteral("/software/version7/holdfolio7.ver"), "1.0.0.1\n");
        // The environment's proxy is the settings' business, never the client's.
        qputenv("http_proxy", "http://127.0.0.1:1");
        HttpClient client;
        // Blanks around the proxy host must be ignored.
        client.setProxyHost(QStringLiteral(" 127.0.0.1 "));
        client.setProxyPort(server_->port());
        // The .invalid domain never resolves, so this request can only succeed by going through
        // the proxy.
        QCOMPARE(client.getText(QStringLiteral("http://maker.invalid/software/version7/"
                                               "holdfolio7.ver")),
                 QStringLiteral("1.0.0.1\r\n"));
        const TestHttpServer::Request& seen = server_->requests().at(0);
        // Through a proxy, the request line carries the full URL, and Host names the origin server
        // rather than the proxy.
        QCOMPARE(seen.target, QByteArray("http://maker.invalid/software/version7/holdfolio7.ver"));
        QCOMPARE(seen.header("Host"), QByteArray("maker.invalid"));

        // An empty host switches the proxy off, so the next request goes straight to the server
        // with only the path as its target.
        client.setProxyHost(QString());
        QCOMPARE(client.getText(server_->url(QStringLiteral("/software/version7/holdfolio7.ver"))),
                 QStringLiteral("1.0.0.1\r\n"));
        QCOMPARE(server_->requests().at(1).target, QByteArray("/software/version7/holdfolio7.ver"));
        qunsetenv("http_proxy");
    }

    // Each row names a setup the test arranges, the error kind expected, and the start of the
    // error text. Some texts stop before the port, which changes from run to run.
    void failures_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<HttpError::Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("silent server")
            << "delay" << HttpError::Kind::TimedOut << "Operation timed out";
        QTest::newRow("nobody listening")
            << "refused" << HttpError::Kind::Refused << "Connection refused (127.0.0.1:";
        QTest::newRow("unknown host")
            << "nohost" << HttpError::Kind::HostNotFound << "Host not found: nohost.invalid";
        QTest::newRow("half a body")
            << "closeEarly" << HttpError::Kind::Closed << "Connection closed by 127.0.0.1";
        QTest::newRow("no answer")
            << "closeAtOnce" << HttpError::Kind::Closed << "Connection closed by 127.0.0.1";
        QTest::newRow("redirect loop")
            << "loop" << HttpError::Kind::Redirects << "Too many redirects";
        QTest::newRow("not a web address")
            << "ftp" << HttpError::Kind::BadUrl << "Not a web address: ftp://127.0.0.1/x";
        QTest::newRow("dead proxy")
            << "proxy" << HttpError::Kind::Refused << "Proxy connection refused (127.0.0.1:";
    }
    void failures() {
        QFETCH(QString, setup);
        QFETCH(HttpError::Kind, kind);
        QFETCH(QString, text);
        HttpClient client;
        // 150 ms bounds each wait, so the silent-server row fails quickly.
        client.setTimeout(150ms);
        QString url = server_->url(QStringLiteral("/x"));
        TestHttpServer::Answer a;
        a.body = QByteArray(1000, 'b');
        if (setup == u"delay") {
            // The answer is held back for a minute, far beyond the timeout.
            a.delayMs = 60000;
        } else if (setup == u"refused") {
            // Closing the listener leaves nothing accepting on that port, so connecting is
            // refused.
            server_->close();
        } else if (setup == u"nohost") {
            url = QStringLiteral("http://nohost.invalid/x");
            // A longer timeout lets the lookup failure be reported instead of a timeout.
            client.setTimeout(5000ms);
        } else if (setup == u"closeEarly") {
            a.closeEarly = true;
        } else if (setup == u"closeAtOnce") {
            a.closeAtOnce = true;
        } else if (setup == u"loop") {
            server_->redirect(QStringLiteral("/y"), QStringLiteral("/x"));
            server_->redirect(QStringLiteral("/x"), QStringLiteral("/y"));
        } else if (setup == u"ftp") {
            url = QStringLiteral("ftp://127.0.0.1/x");
        } else if (setup == u"proxy") {
            // The port is read before closing, so the client can be pointed at a proxy that no
            // longer listens.
            const quint16 dead = server_->port();
            server_->close();
            client.setProxyHost(QStringLiteral("127.0.0.1"));
            client.setProxyPort(dead);
        }
        // In the loop row both paths answer with redirects, and an answer set on /x would end the
        // loop.
        if (setup != u"loop") {
            server_->setAnswer(QStringLiteral("/x"), a);
        }
        const auto error = errorOf([&] { client.getText(url); });
        QVERIFY2(error, "no error raised");
        QVERIFY2(error->text().startsWith(text), qPrintable(error->text()));
        QCOMPARE(error->kind(), kind);
        // After any failure the client must no longer count as busy, or later calls would be
        // refused.
        QVERIFY(!client.isBusy());
        if (setup == u"loop") {
            // Stopped after the allowed redirects. Qt resends a request whose connection the
            // server had just closed, as often as the timing makes that happen; the bound allows
            // for that and still lies below the 50 redirects Qt follows unless told otherwise.
            const qsizetype sent = server_->requests().size();
            // With kMaxRedirects = N, more than N requests must go out, and at most 3 × (N + 1)
            // are allowed.
            const qsizetype most = qsizetype{3} * (HttpClient::kMaxRedirects + 1);
            QVERIFY2(sent > HttpClient::kMaxRedirects, qPrintable(QString::number(sent)));
            QVERIFY2(sent <= most, qPrintable(QString::number(sent)));
        }
    }

    // By default a 500 answer comes back like any other body, with its status kept in
    // lastStatusCode.
    void errorPageIsABodyUnlessRejected() {
        server_->serve(QStringLiteral("/x"), "<html>oops</html>", 500);
        HttpClient client;
        QCOMPARE(client.getText(server_->url(QStringLiteral("/x"))),
                 QStringLiteral("<html>oops</html>"));
        QCOMPARE(client.lastStatusCode(), 500);

        // Once rejection is on, the same answer raises HttpStatus, whose text names the host, the
        // code and the reason.
        client.setRejectHttpErrors(true);
        const auto error = errorOf([&] { client.getText(server_->url(QStringLiteral("/x"))); });
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpError::Kind::HttpStatus);
        QCOMPARE(error->text(), QStringLiteral("127.0.0.1 answered 500 Internal Server Error"));
    }

    void redirectIsFollowed() {
        server_->redirect(QStringLiteral("/old"), QStringLiteral("/new"));
        server_->serve(QStringLiteral("/new"), "here");
        HttpClient client;
        QCOMPARE(client.getText(server_->url(QStringLiteral("/old"))), QStringLiteral("here"));
    }

    void cancelEndsTheTransferAndTheClientGoesOn() {
        TestHttpServer::Answer a;
        // 32 MiB, large enough that the transfer is still running when the first bytes arrive.
        a.generatedBytes = qint64{32} * 1024 * 1024;
        server_->setAnswer(QStringLiteral("/big"), a);
        server_->serve(QStringLiteral("/small"), "ok");
        HttpClient client;
        // The first progress report with bytes received cancels the transfer from inside the
        // client's own signal.
        connect(&client, &HttpClient::progress, &client, [&client](qint64 received) {
            if (received > 0) {
                client.cancel();
            }
        });
        const auto error = errorOf([&] { client.getBytes(server_->url(QStringLiteral("/big"))); });
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpError::Kind::Cancelled);
        QVERIFY(!client.isBusy());
        // Removes the cancelling handler, whose context object is the client, so the second
        // request is not cancelled as well.
        client.disconnect(&client);
        QCOMPARE(client.getText(server_->url(QStringLiteral("/small"))), QStringLiteral("ok"));
    }

    void secondTransferWhileOneRunsIsRefused() {
        server_->serve(QStringLiteral("/a"), "first");
        HttpClient client;
        std::optional<HttpError> nested;
        // aboutToSend fires while the first transfer is under way, so a call made from it must be
        // refused as Busy.
        connect(&client, &HttpClient::aboutToSend, &client, [&] {
            nested = errorOf([&] { client.getText(server_->url(QStringLiteral("/a"))); });
        });
        QCOMPARE(client.getText(server_->url(QStringLiteral("/a"))), QStringLiteral("first"));
        QVERIFY(nested);
        QCOMPARE(nested->kind(), HttpError::Kind::Busy);
        // Only the outer request reached the server.
        QCOMPARE(server_->requests().size(), 1);
    }

    void eventsRunWhileWaiting() {
        TestHttpServer::Answer a;
        a.body = "late";
        a.delayMs = 200;
        server_->setAnswer(QStringLiteral("/late"), a);
        HttpClient client;
        int ticks = 0;
        // A zero-interval timer ticks whenever the event loop runs. Ticks counted during the 200
        // ms delay show that getText processes events while it waits.
        QTimer timer;
        connect(&timer, &QTimer::timeout, &timer, [&ticks] { ++ticks; });
        timer.start(0);
        QCOMPARE(client.getText(server_->url(QStringLiteral("/late"))), QStringLiteral("late"));
        QVERIFY(ticks > 0);
    }

    void downloadStreamsToFileAndKeepsOldFileOnFailure() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("update7.zip"));
        // 8 MiB plus 7 bytes, a size that is not a whole number of mebibytes.
        const qint64 size = 8 * 1024 * 1024 + 7;
        TestHttpServer::Answer big;
        big.generatedBytes = size;
        server_->setAnswer(QStringLiteral("/zip"), big);

        HttpClient client;
        QSignalSpy progress(&client, &HttpClient::progress);
        // download returns the number of bytes it wrote to the file.
        QCOMPARE(client.download(server_->url(QStringLiteral("/zip")), path), size);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), size);
        // The first, middle and last bytes are compared with the server's generated pattern at
        // those offsets.
        for (qint64 at : {qint64(0), size / 2 + 3, size - 1}) {
            file.seek(at);
            QCOMPARE(file.read(1).at(0), TestHttpServer::generatedByte(at));
        }
        file.close();
        // How often progress is reported depends on how the bytes arrive; that it ends at the
        // whole size does not.
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toLongLong(), size);
        QCOMPARE(progress.last().at(1).toLongLong(), size);
        QCOMPARE(progress.last().at(2).toInt(), 100);

        // A second answer that breaks off in the middle of its body.
        TestHttpServer::Answer broken;
        broken.body = QByteArray(100000, 'z');
        broken.closeEarly = true;
        server_->setAnswer(QStringLiteral("/zip"), broken);
        QVERIFY(errorOf([&] { client.download(server_->url(QStringLiteral("/zip")), path); }));
        // The failed download leaves the earlier file at its full size, and no partial or hidden
        // file remains beside it.
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("update7.zip")});
    }

    void bodyInMemoryIsCapped() {
        TestHttpServer::Answer big;
        big.generatedBytes = qint64{4} * 1024 * 1024;
        server_->setAnswer(QStringLiteral("/big"), big);
        HttpClient client;
        // The 4 MiB body exceeds the 1 MiB cap on bodies held in memory, so the call fails with
        // TooLarge.
        client.setMaxBodyBytes(qint64{1024} * 1024);
        const auto error = errorOf([&] { client.getBytes(server_->url(QStringLiteral("/big"))); });
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpError::Kind::TooLarge);
    }

    void secureTransportIsAvailable() {
        // https addresses go through Qt's TLS backend; without it every one would fail.
        QVERIFY(QSslSocket::supportsSsl());
    }

private:
    // Created in init and destroyed in cleanup for every test.
    std::unique_ptr<TestHttpServer> server_;
};

QTEST_GUILESS_MAIN(TestHttp)
#include "test_http.moc"
