// The program's HTTP client: one GET at a time of a full URL, through an optional proxy, with
// optional Basic authorisation, a transfer time-out, progress signals and cancel.
//
// A transfer blocks its caller but keeps the thread's event loop running (a local QEventLoop),
// so windows repaint and take clicks meanwhile. A client runs one transfer at a time: a second
// call while one runs throws HttpError::Kind::Busy. Failures throw HttpError, whose text is
// meant for the user ("Operation timed out", "Connection refused", "Host not found: x").
//
// The HTTP status is not taken as a failure by default (an error page arrives as a body, as the
// quote and version code expect), except 401 and 407, which mean the login was refused.
#pragma once

#include "common/Error.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QIODevice;

namespace holdfolio {

// A failed transfer; its kind is one of Error's network kinds.
class HttpError : public Error {
public:
    using Error::Error;
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};
    static constexpr int kMaxRedirects = 10;
    static constexpr qint64 kDefaultMaxBodyBytes = qint64{64} * 1024 * 1024;

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Proxy for every later transfer; an empty host means a direct connection (the
    // environment's proxy variables are not consulted here: the settings decide).
    void setProxyHost(const QString& host) { proxyHost_ = host.trimmed(); }
    void setProxyPort(int port) { proxyPort_ = port; }
    const QString& proxyHost() const { return proxyHost_; }
    int proxyPort() const { return proxyPort_; }

    // Basic authorisation, sent with the first request (not after a challenge).
    void setCredentials(const QString& user, const QString& password);
    void setBasicAuth(bool on) { basicAuth_ = on; }
    bool basicAuth() const { return basicAuth_; }

    // Longest time without any bytes moving before the transfer fails "Operation timed out".
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds timeout() const { return timeout_; }

    // When on, a status of 400 or above throws HttpError::Kind::HttpStatus.
    void setRejectHttpErrors(bool on) { rejectHttpErrors_ = on; }
    // Bodies read into memory (getText, getBytes) larger than this fail with Kind::TooLarge.
    void setMaxBodyBytes(qint64 bytes) { maxBodyBytes_ = bytes; }
    qint64 maxBodyBytes() const { return maxBodyBytes_; }

    // The body as text (UTF-8 unless the server names another charset, Latin-1 when it is not
    // valid UTF-8), every line break written CR LF.
    QString getText(const QString& url);
    // The body as it came.
    QByteArray getBytes(const QString& url);
    // Streams the body into filePath with bounded memory. The file is replaced only when the
    // whole body arrived; on any failure an earlier file of that name stays as it was.
    // Returns the number of bytes written.
    qint64 download(const QString& url, const QString& filePath);

    // Ends the running transfer; its call throws HttpError::Kind::Cancelled. No effect when idle.
    void cancel();
    bool isBusy() const { return busy_; }
    // Status code of the last transfer that got an answer, 0 before any.
    int lastStatusCode() const { return lastStatus_; }

    // "\n", "\r" and "\r\n" each become "\r\n".
    static QString normalizeLineBreaks(const QString& text);

signals:
    // Emitted just before a request leaves (once per call; redirects follow silently).
    void aboutToSend(const QUrl& url);
    // Running count of body bytes; total is -1 and percent 0 while the length is unknown.
    void progress(qint64 received, qint64 total, int percent);

private:
    void ensureIdle() const;
    QByteArray run(const QString& url, QIODevice* file, QString* charset);

    std::unique_ptr<QNetworkAccessManager> manager_;
    QString proxyHost_;
    int proxyPort_ = 80;
    QString user_;
    QString password_;
    bool basicAuth_ = false;
    bool rejectHttpErrors_ = false;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    qint64 maxBodyBytes_ = kDefaultMaxBodyBytes;
    bool busy_ = false;
    bool cancelled_ = false;
    int lastStatus_ = 0;
    QNetworkReply* reply_ = nullptr;
};

} // namespace holdfolio
