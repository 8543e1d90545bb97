// A small HTTP/1.1 server for tests, on 127.0.0.1 at a free port, in the test's own thread.
//
// Each path (without its query) gets a canned answer; unknown paths answer 404. An answer can
// wait before it is sent, close the connection early, ask for Basic credentials, redirect, or
// stream a large generated body without holding it in memory. Every request is recorded.
// The server also serves as an HTTP proxy: a request line with a full URL is answered from the
// route of that URL's path, and the full target is kept in the record.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace holdfolio::test {

class TestHttpServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain";
        QList<std::pair<QByteArray, QByteArray>> headers; // extra response headers
        int delayMs = 0;                                  // wait before answering
        bool closeEarly = false;  // send the headers and half the body, then hang up
        bool closeAtOnce = false; // hang up without answering
        QByteArray basicUser;     // when set (with basicPassword): 401 unless these come
        QByteArray basicPassword;
        qint64 generatedBytes = 0; // when > 0: a body of this many bytes, made on the fly
    };

    struct Request {
        QByteArray method;
        QByteArray target; // as on the request line: a path, or a full URL through a proxy
        QString path;
        QString query;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    explicit TestHttpServer(QObject* parent = nullptr);
    ~TestHttpServer() override;

    // Starts listening; false when no port could be had.
    bool listen();
    // Stops listening and drops open connections; the port then refuses connections.
    void close();
    quint16 port() const;
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString& pathAndQuery) const;

    void setAnswer(const QString& path, const Answer& answer);
    void serve(const QString& path, const QByteArray& body, int status = 200);
    // A 302 to `to` (a path on this server or a full URL).
    void redirect(const QString& from, const QString& to, int status = 302);

    // The body of generated answers: byte i is generatedByte(i).
    static char generatedByte(qint64 i) { return static_cast<char>('a' + i % 26); }

    const QList<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Request& request);
    void send(QTcpSocket* socket, const Answer& answer);
    void feedGenerated(QTcpSocket* socket);

    QTcpServer* server_;
    QHash<QString, Answer> answers_;
    QList<Request> requests_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<QTcpSocket*, std::pair<qint64, qint64>> generating_; // socket -> (sent, total)
};

} // namespace holdfolio::test
