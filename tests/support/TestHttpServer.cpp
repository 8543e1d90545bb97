/*
 * Runs a loopback HTTP/1.1 server for tests that answers each request path with a canned reply
 * registered through setAnswer, serve or redirect. Each connection buffers input until the blank
 * line that ends the header block, then parses the request line and headers, records the request
 * and hands it to respond. respond picks the registered answer or a 404, applies Basic
 * authentication and any delay, and then calls send. send either writes a fixed body or streams
 * generated bytes through feedGenerated, which the socket's bytesWritten signal keeps driving.
 * Every response ends by closing the connection, and per-socket state is dropped on disconnect.
 */
#include "tests/support/TestHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace holdfolio::test {

namespace {

// Chunk size for generated bodies, 65536 bytes, so feedGenerated keeps under 4 chunks (262144
// bytes) queued.
constexpr qint64 kChunk = qint64{64} * 1024;

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Builds the status line and headers, with extras after the fixed ones; for example head(200,
// "text/plain", 5, {}) gives a 200 OK line, the three fixed headers and a closing blank line.
QByteArray head(int status, const QByteArray& contentType, qint64 length,
                const QList<std::pair<QByteArray, QByteArray>>& extra) {
    QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    h += "Content-Type: " + contentType + "\r\n";
    h += "Content-Length: " + QByteArray::number(length) + "\r\n";
    h += "Connection: close\r\n";
    for (const auto& [name, value] : extra) {
        h += name + ": " + value + "\r\n";
    }
    return h + "\r\n";
}

} // namespace

TestHttpServer::TestHttpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
}

TestHttpServer::~TestHttpServer() = default;

// Port 0 lets the system pick a free port, which port() and url() then read back.
bool TestHttpServer::listen() {
    return server_->listen(QHostAddress::LocalHost, 0);
}

// Accepted sockets are children of the server, so this finds each live connection and drops it
// without flushing.
void TestHttpServer::close() {
    server_->close();
    for (QTcpSocket* socket : server_->findChildren<QTcpSocket*>()) {
        socket->abort();
    }
}

quint16 TestHttpServer::port() const {
    return server_->serverPort();
}

QString TestHttpServer::url(const QString& pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery);
}

// The key is the path alone, so the query never affects which answer is chosen, and a second call
// for the same path replaces the first.
void TestHttpServer::setAnswer(const QString& path, const Answer& answer) {
    answers_.insert(path, answer);
}

void TestHttpServer::serve(const QString& path, const QByteArray& body, int status) {
    Answer a;
    a.status = status;
    a.body = body;
    setAnswer(path, a);
}

// A target starting with '/' becomes an absolute URL on this server, and any other target is sent
// unchanged.
void TestHttpServer::redirect(const QString& from, const QString& to, int status) {
    Answer a;
    a.status = status;
    a.headers.append(std::pair<QByteArray, QByteArray>(
        "Location", (to.startsWith(u'/') ? url(to) : to).toUtf8()));
    setAnswer(from, a);
}

// One signal can cover several pending connections, so the loop drains them all, and on disconnect
// the socket's buffer and generation state go before the socket is deleted.
void TestHttpServer::onNewConnection() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            generating_.remove(socket);
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feedGenerated(socket); });
    }
}

// Requests may arrive in pieces, so bytes accumulate per socket until the header terminator
// appears, and anything after it is discarded when the buffer is cleared.
void TestHttpServer::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        return;
    }
    // Splitting on '\n' and trimming each line strips the '\r' of each CRLF.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.clear();
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');

    Request request;
    request.method = first.value(0);
    request.target = first.value(1);
    QByteArray pathAndQuery = request.target;
    if (const qsizetype scheme = pathAndQuery.indexOf("://"); scheme >= 0) {
        const qsizetype slash = pathAndQuery.indexOf('/', scheme + 3);
        pathAndQuery = slash < 0 ? QByteArray("/") : pathAndQuery.mid(slash);
    }
    const qsizetype q = pathAndQuery.indexOf('?');
    request.path = QString::fromLatin1(q < 0 ? pathAndQuery : pathAndQuery.left(q));
    request.query = q < 0 ? QString() : QString::fromLatin1(pathAndQuery.mid(q + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            request.headers.insert(line.left(colon).trimmed().toLower(),
                                   line.mid(colon + 1).trimmed());
        }
    }
    // The request is recorded before any delayed reply, so tests can inspect it even if the client
    // gives up.
    requests_.append(request);
    respond(socket, request);
}

void TestHttpServer::respond(QTcpSocket* socket, const Request& request) {
    Answer answer;
    if (auto it = answers_.constFind(request.path); it != answers_.cend()) {
        answer = *it;
    } else {
        answer.status = 404;
        answer.body = "Not Found";
    }
    // Authentication applies when either credential is set; for user "u" and password "p" the
    // expected header is "Basic dTpw", and a refusal keeps the original delay.
    if (!answer.basicUser.isEmpty() || !answer.basicPassword.isEmpty()) {
        const QByteArray expected =
            "Basic " + (answer.basicUser + ':' + answer.basicPassword).toBase64();
        if (request.header("Authorization") != expected) {
            Answer refuse;
            refuse.status = 401;
            refuse.body = "Unauthorized";
            refuse.headers.append(
                std::pair<QByteArray, QByteArray>("WWW-Authenticate", "Basic realm=\"test\""));
            refuse.delayMs = answer.delayMs;
            answer = refuse;
        }
    }
    // With the socket as the timer's context, the reply is dropped if the socket is destroyed
    // first, and the answer is captured by copy.
    if (answer.delayMs > 0) {
        QTimer::singleShot(answer.delayMs, socket,
                           [this, socket, answer] { send(socket, answer); });
    } else {
        send(socket, answer);
    }
}

void TestHttpServer::send(QTcpSocket* socket, const Answer& answer) {
    if (answer.closeAtOnce) {
        socket->disconnectFromHost();
        return;
    }
    // Content-Length announces the full size up front while the bytes are produced lazily, tracked
    // as sent and total.
    if (answer.generatedBytes > 0) {
        socket->write(
            head(answer.status, answer.contentType, answer.generatedBytes, answer.headers));
        generating_.insert(socket, {0, answer.generatedBytes});
        feedGenerated(socket);
        return;
    }
    socket->write(head(answer.status, answer.contentType, answer.body.size(), answer.headers));
    // This sends half the body while the header promises all of it; for example, a 10-byte body
    // sends 5 bytes before the close.
    if (answer.closeEarly) {
        socket->write(answer.body.left(answer.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    socket->write(answer.body);
    socket->disconnectFromHost();
}

void TestHttpServer::feedGenerated(QTcpSocket* socket) {
    auto it = generating_.find(socket);
    if (it == generating_.end()) {
        return;
    }
    auto& [sent, total] = *it;
    // Keep only a few chunks queued, so the server's memory stays small whatever the size.
    while (sent < total && socket->bytesToWrite() < 4 * kChunk) {
        const qint64 n = std::min(kChunk, total - sent);
        QByteArray chunk(n, Qt::Uninitialized);
        for (qint64 i = 0; i < n; ++i) {
            chunk[i] = generatedByte(sent + i);
        }
        socket->write(chunk);
        sent += n;
    }
    // disconnectFromHost waits for queued data to be written, so the last chunks still reach the
    // client.
    if (sent >= total) {
        generating_.erase(it);
        socket->disconnectFromHost();
    }
}

} // namespace holdfolio::test
