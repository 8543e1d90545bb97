// A price refresh of 1,000 held securities against a quote server on 127.0.0.1 that answers
// each request for exactly the symbols it names, as the services do. Prints the whole refresh
// (holdings rebuilt, requests, reading, storing and recalculating) and the part of it spent
// outside the network wait, for the Stooq and the classic source.
#include "app/market/QuoteDownload.h"
#include "app/market/QuoteServiceSettings.h"
#include "app/market/QuoteSource.h"
#include "app/store/Accounts.h"
#include "app/store/Rows.h"
#include "app/valuation/Holdings.h"
#include "common/Paths.h"
#include "common/http/HttpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <cstdio>

using namespace holdfolio;

namespace {

// The number of cards and trades created, and the figure in every printed name.
constexpr int kSecurities = 1000;

// Zero-padded to four digits: 7 gives "S0007".
QString symbolOf(int i) {
    return QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
}

// The answer for the symbols a request names, in the source's format.
QByteArray answer(const QString& path, const QString& query) {
    QByteArray body;
    // Paths starting with "/q/l" get a CSV header and one line per '+'-separated symbol in s,
    // upper-cased.
    if (path.startsWith(u"/q/l")) {
        body = "Symbol,Date,Time,Open,High,Low,Close,Volume,Name\r\n";
        const QString list = QUrlQuery(query).queryItemValue(QStringLiteral("s"));
        for (const QString& s : list.split(u'+', Qt::SkipEmptyParts))
            body += s.toUpper().toLatin1() +
                    ",2026-12-11,22:00:09,12.10,12.70,12.00,12.50,1234567,SOME COMPANY INC\r\n";
    } else {
        // Other paths skip the query's first two characters and take text up to the first '&'. For
        // example, "s=A,B&f=x" yields the two symbols A and B, one answer line each.
        const QString list = query.mid(2).section(u'&', 0, 0);
        for (const QString& s : list.split(u',', Qt::SkipEmptyParts))
            body += "\"" + s.toLatin1() +
                    "\",\"4:00pm - <b>12.50</b>\",\"+0.52 - +4.34%\",1234567,\"Some Company "
                    "Inc\",\"NYSE\",12.49,12.51,12.00,12.70,8.00,14.00,12.10,11.98,\"12/11/2026\","
                    "\"4:00pm\",N/A\r\n";
    }
    return body;
}

void serve(QTcpServer& server) {
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // Peeking leaves a partial request in the buffer until the blank line ending the
                // headers arrives. Only then is the request read and dropped.
                const QByteArray head = socket->peek(socket->bytesAvailable());
                if (!head.contains("\r\n\r\n"))
                    return;
                socket->readAll();
                // The target is the second word of the request line, split into path and query at
                // '?'.
                const QByteArray target = head.split(' ').value(1);
                const qsizetype q = target.indexOf('?');
                const QByteArray body = answer(QString::fromLatin1(target.left(q)),
                                               QString::fromLatin1(target.mid(q + 1)));
                // Content-Length marks where each answer ends, so the client can keep the
                // connection open for the next request.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
            });
            // Each socket is deleted once the client closes it.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    QTcpServer server;
    // The server listens on the loopback address, on whatever port is free.
    if (!home.isValid() || !server.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "no folder or port\n");
        return 1;
    }
    serve(server);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());

    const QString path = createAccount(accountsRoot(home.path()), {QStringLiteral("Bench")});
    auto db = connectAccount(path);
    {
        // All 2,000 inserts share one transaction.
        DbTransaction tx(*db);
        RowInserter cards(*db, schema::info, {"SECURITY", "SYMBOL", "XTYPE", "CURR_PRICE"});
        RowInserter trades(*db, schema::invest,
                           {"SECURITY", "XDATE", "SHARES", "SHARES_SQL", "NEWSHARES", "PRICE",
                            "CATAGORY", "NET", "NETD", "L_S", "REC_TIME"});
        // Each security gets a card with a symbol and one long Buy of 100 shares at 10, so every
        // one is held.
        for (int i = 0; i < kSecurities; ++i) {
            const QString security = QStringLiteral("Security %1").arg(i);
            cards.insert({security, symbolOf(i), QStringLiteral("Stock"), 10.0});
            trades.insert({security, QStringLiteral("2026-01-02 00:00:00"), 100.0, 100.0, 0.0, 10.0,
                           QStringLiteral("Buy"), 1000.0, 1000.0, QStringLiteral("L"),
                           QStringLiteral("2026-01-02 10:00:00")});
        }
        tx.commit();
    }

    {
        QElapsedTimer rebuild;
        rebuild.start();
        // Holdings are rebuilt and timed before the refreshes, so both sources start from the same
        // positions.
        valuation::rebuildHoldings(*db);
        std::printf("quotes_rebuild_holdings_1000: %.1f ms\n",
                    double(rebuild.nsecsElapsed()) / 1e6);
    }

    HttpClient client;
    for (const QuoteSourceKind kind : {QuoteSourceKind::Stooq, QuoteSourceKind::Classic}) {
        QuoteSourceConfig config;
        config.kind = kind;
        // Both sources point at the local server: one through its URL setting, the other through
        // the service settings' base.
        config.stooqUrl = base + QStringLiteral("/q/l/");
        config.service = loadQuoteServiceSettings(QString(), base);
        const auto source = makeQuoteSource(config);
        QuoteDownload download(client);
        // One refresh to warm the connection and the statement cache, then the measured one.
        download.refreshPrices(*db, WatchList::Account, {}, *source);
        QElapsedTimer total;
        total.start();
        const auto outcome = download.refreshPrices(*db, WatchList::Account, {}, *source);
        const double totalMs = double(total.nsecsElapsed()) / 1e6;
        if (outcome.state != QuoteDownload::Outcome::State::Done) {
            std::fprintf(stderr, "refresh failed: %s\n", qPrintable(outcome.error));
            return 1;
        }
        // networkTime is counted in nanoseconds, so dividing by 1e6 gives milliseconds, like the
        // total.
        const double waitMs = double(download.networkTime().count()) / 1e6;
        const QByteArray name = quoteSourceName(kind).toLatin1();
        std::printf("quotes_refresh_1000_%s_total: %.1f ms\n", name.constData(), totalMs);
        std::printf("quotes_refresh_1000_%s_network_wait: %.1f ms\n", name.constData(), waitMs);
        std::printf("quotes_refresh_1000_%s_outside_network: %.1f ms\n", name.constData(),
                    totalMs - waitMs);
        std::printf("quotes_refresh_1000_%s_requests: %d requests\n", name.constData(),
                    download.requestsSent());
    }
    return 0;
}
