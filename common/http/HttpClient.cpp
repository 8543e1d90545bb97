/*
 * Runs one blocking HTTP GET at a time over QNetworkAccessManager, spinning a local QEventLoop
 * until the reply finishes. getText, getBytes and download all go through run. run checks the URL,
 * sets the proxy and headers, and wires the reply's signals to an idle timer, a memory limit and
 * an optional file sink. Once the loop ends, it turns the outcome into either a body or a thrown
 * HttpError. busy_, cancelled_ and reply_ are shared with cancel() and the destructor. download
 * wraps run in a QSaveFile and commits it only after run returns without throwing.
 */
#include "common/http/HttpClient.h"

#include <QEventLoop>
#include <QFileDevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>

namespace holdfolio {

namespace {

// What a download holds in memory at most before it is written out.
constexpr qint64 kDownloadBuffer = qint64{256} * 1024;

QString hostAndPort(const QUrl& url) {
    const int port = url.port(url.scheme() == u"https" ? 443 : 80);
    return url.host() + u':' + QString::number(port);
}

// A named charset is used only when Qt knows it. An unknown or empty name falls to UTF-8, and a
// body that fails as UTF-8 is read as Latin-1, so decoding always yields text. Stateless decoders
// are used because each body is decoded in one call.
QString decodeBody(const QByteArray& body, const QString& charset) {
    if (!charset.isEmpty()) {
        QStringDecoder named(charset.toLatin1().constData(), QStringDecoder::Flag::Stateless);
        if (named.isValid()) {
            return named.decode(body);
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    return utf8.hasError() ? QString::fromLatin1(body) : text;
}

// Reads the charset parameter of a Content-Type value: "text/html; Charset=\"ISO-8859-1\"" gives
// ISO-8859-1. The key matches in any case, quotes are stripped only when both are present, and a
// missing parameter gives an empty text, which decodeBody treats as UTF-8.
QString charsetOf(const QString& contentType) {
    static const QString key = QStringLiteral("charset=");
    for (const QString& part : contentType.split(u';')) {
        const QString p = part.trimmed();
        if (p.startsWith(key, Qt::CaseInsensitive)) {
            QString value = p.mid(key.size()).trimmed();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
                value = value.mid(1, value.size() - 2);
            }
            return value;
        }
    }
    return {};
}

// proxy is empty for a direct connection.
HttpError transportError(QNetworkReply& reply, const QUrl& url, const QString& proxy) {
    using E = QNetworkReply::NetworkError;
    // After redirects the reply's URL is the last address tried, so messages name where the
    // failure happened. The requested URL is the fallback.
    const QUrl at = reply.url().isValid() ? reply.url() : url;
    E error = reply.error();
    // Through a proxy the only connection made is the one to the proxy.
    if (!proxy.isEmpty() && error == E::ConnectionRefusedError) {
        error = E::ProxyConnectionRefusedError;
    } else if (!proxy.isEmpty() && error == E::HostNotFoundError) {
        error = E::ProxyNotFoundError;
    }
    // Maps Qt's error code to an error kind and a message for the user. Proxy cases name the proxy
    // as host:port, and unlisted codes keep Qt's own errorString.
    switch (error) {
    case E::ConnectionRefusedError:
        return {HttpError::Kind::Refused,
                QStringLiteral("Connection refused (%1)").arg(hostAndPort(at))};
    case E::HostNotFoundError:
        return {HttpError::Kind::HostNotFound, QStringLiteral("Host not found: %1").arg(at.host())};
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return {HttpError::Kind::TimedOut, QStringLiteral("Operation timed out")};
    case E::RemoteHostClosedError:
        return {
            HttpError::Kind::Closed,
            QStringLiteral("Connection closed by %1 before the transfer finished").arg(at.host())};
    case E::SslHandshakeFailedError:
        return {HttpError::Kind::Secure, QStringLiteral("Secure connection to %1 failed: %2")
                                             .arg(at.host(), reply.errorString())};
    case E::ProxyConnectionRefusedError:
        return {HttpError::Kind::Refused,
                QStringLiteral("Proxy connection refused (%1)").arg(proxy)};
    case E::ProxyNotFoundError:
        return {HttpError::Kind::HostNotFound, QStringLiteral("Proxy not found: %1").arg(proxy)};
    case E::ProxyConnectionClosedError:
        return {HttpError::Kind::Closed,
                QStringLiteral("Connection closed by the proxy %1").arg(proxy)};
    case E::TooManyRedirectsError:
        return {HttpError::Kind::Redirects,
                QStringLiteral("Too many redirects, stopped at %1").arg(at.toDisplayString())};
    case E::InsecureRedirectError:
        return {HttpError::Kind::Redirects,
                QStringLiteral("Refused a redirect from a secure to an insecure address: %1")
                    .arg(at.toDisplayString())};
    // Names the address as the caller gave it, since a scheme Qt cannot handle may come from a
    // redirect target.
    case E::ProtocolUnknownError:
        return {HttpError::Kind::BadUrl,
                QStringLiteral("Not a web address: %1").arg(url.toDisplayString())};
    default:
        return {HttpError::Kind::TransferFailed, reply.errorString()};
    }
}

} // namespace

// The manager is owned through unique_ptr rather than by Qt parenting. NoLessSafeRedirectPolicy
// follows redirects but refuses an https-to-http step, which surfaces as InsecureRedirectError.
HttpClient::HttpClient(QObject* parent)
    : QObject(parent), manager_(std::make_unique<QNetworkAccessManager>()) {
    // Credentials go out with the request itself; a challenge without them is a refusal, never
    // a prompt.
    manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

// Aborting makes the reply finish, so a nested loop in run can end. run then finds its QPointer
// cleared and leaves without touching members.
HttpClient::~HttpClient() {
    if (reply_ != nullptr) {
        reply_->abort();
    }
}

void HttpClient::setCredentials(const QString& user, const QString& password) {
    user_ = user;
    password_ = password;
}

// cancelled_ is set before the abort so that run reports Cancelled rather than the transport error
// the abort produces. When no reply exists yet, as during aboutToSend, the flag alone stops run
// before it sends.
void HttpClient::cancel() {
    if (busy_) {
        cancelled_ = true;
        if (reply_ != nullptr) {
            reply_->abort();
        }
    }
}

QString HttpClient::getText(const QString& url) {
    QString charset;
    const QByteArray body = run(url, nullptr, &charset);
    return normalizeLineBreaks(decodeBody(body, charset));
}

QByteArray HttpClient::getBytes(const QString& url) {
    return run(url, nullptr, nullptr);
}

// Idleness is checked before the QSaveFile is opened, so a busy client creates no temporary file.
// If run throws, the QSaveFile is destroyed uncommitted and any earlier file stays. The size is
// read before commit, while the file is still open.
qint64 HttpClient::download(const QString& url, const QString& filePath) {
    ensureIdle();
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        throw HttpError(HttpError::Kind::File,
                        QStringLiteral("Cannot write %1: %2").arg(filePath, file.errorString()));
    }
    run(url, &file, nullptr);
    const qint64 size = file.size();
    if (!file.commit()) {
        throw HttpError(HttpError::Kind::File,
                        QStringLiteral("Cannot write %1: %2").arg(filePath, file.errorString()));
    }
    return size;
}

void HttpClient::ensureIdle() const {
    if (busy_) {
        throw HttpError(HttpError::Kind::Busy,
                        QStringLiteral("A transfer is already running, wait until it ends"));
    }
}

// file set means the body streams to it and the returned array stays empty. charset set means it
// receives the Content-Type charset.
QByteArray HttpClient::run(const QString& urlText, QIODevice* file, QString* charset) {
    ensureIdle();
    const QUrl url(urlText.trimmed());
    // Only http and https with a host pass. "example.com" without a scheme parses with an empty
    // host and is refused here.
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != u"http" && url.scheme() != u"https")) {
        throw HttpError(HttpError::Kind::BadUrl,
                        QStringLiteral("Not a web address: %1").arg(urlText));
    }

    // busy_ is set only after the URL check, so a bad address leaves the client idle.
    busy_ = true;
    cancelled_ = false;
    lastStatus_ = 0;
    QPointer<HttpClient> alive(this);
    // The guard's destructor runs on every way out, including throws. Holding the QPointer keeps
    // it from writing into a client destroyed during the loop.
    struct Idle {
        QPointer<HttpClient>& self;
        ~Idle() {
            if (self) {
                self->busy_ = false;
                self->reply_ = nullptr;
            }
        }
    } idle{alive};

    // proxyText serves only messages, and empty means a direct connection. The proxy is set anew
    // on each call so that setter changes reach the next transfer.
    const QString proxyText =
        proxyHost_.isEmpty() ? QString() : proxyHost_ + u':' + QString::number(proxyPort_);
    manager_->setProxy(proxyHost_.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy)
                                            : QNetworkProxy(QNetworkProxy::HttpProxy, proxyHost_,
                                                            static_cast<quint16>(proxyPort_)));

    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Holdfolio/" HOLDFOLIO_VERSION_TEXT));
    // The header carries base64 of UTF-8 "user:password": user "u" and password "p" give "Basic
    // dTpw".
    if (basicAuth_) {
        request.setRawHeader("Authorization",
                             "Basic " + (user_ + u':' + password_).toUtf8().toBase64());
    }

    // Emitted before the request exists, so a connected slot may call cancel(). The check after it
    // then throws before anything is sent.
    emit aboutToSend(url);
    if (cancelled_) {
        throw HttpError(HttpError::Kind::Cancelled, QStringLiteral("Transfer cancelled"));
    }

    // The unique_ptr deletes the reply however run leaves. reply_ is a plain copy for cancel() and
    // the destructor, and the Idle guard clears it.
    std::unique_ptr<QNetworkReply> reply(manager_->get(request));
    reply_ = reply.get();
    if (file != nullptr) {
        // For downloads Qt buffers at most kDownloadBuffer unread bytes, and readyRead drains them
        // to the file, which keeps memory bounded.
        reply->setReadBufferSize(kDownloadBuffer);
    }

    QByteArray body;
    bool timedOut = false;
    bool tooLarge = false;
    QString fileError;
    QEventLoop loop;
    QTimer idleTimer;
    idleTimer.setSingleShot(true);
    // start() without an argument restarts the timer with the interval set before the loop.
    // Because every sign of activity restarts it, timeout_ limits idle time, not the whole
    // transfer.
    const auto stillMoving = [&idleTimer] { idleTimer.start(); };

    // timedOut is set before the abort so that the abort's error is reported as a time-out.
    connect(&idleTimer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // The limit is checked before appending: with maxBodyBytes_ 100, 90 bytes held and a 20-byte
    // chunk, 110 exceeds 100, so the transfer aborts as TooLarge. A short file write aborts it
    // with the file's error.
    connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        if (file != nullptr) {
            if (file->write(chunk) != chunk.size()) {
                fileError = file->errorString();
                reply->abort();
            }
        } else if (body.size() + chunk.size() > maxBodyBytes_) {
            tooLarge = true;
            reply->abort();
        } else {
            body += chunk;
        }
    });
    connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
            [this, stillMoving](qint64 received, qint64 total) {
                stillMoving();
                // 512 of 2048 bytes gives 25. qBound keeps the figure in 0..100 should received
                // pass total, and an unknown or zero total emits -1 with percent 0.
                const int percent =
                    total > 0
                        ? static_cast<int>(qBound(qint64{0}, received * 100 / total, qint64{100}))
                        : 0;
                emit progress(received, total > 0 ? total : -1, percent);
            });
    connect(reply.get(), &QNetworkReply::uploadProgress, &loop, stillMoving);
    connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, stillMoving);
    connect(reply.get(), &QNetworkReply::redirected, &loop, stillMoving);
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);

    // A reply that has already finished emitted finished before the connection could catch it, so
    // exec would never return; the loop is skipped then.
    idleTimer.start(timeout_);
    if (!reply->isFinished()) {
        loop.exec();
    }
    if (!alive) {
        // The client went away while its transfer ran; nothing of it may be touched now.
        (void)reply.release();
        throw HttpError(HttpError::Kind::Cancelled, QStringLiteral("Transfer cancelled"));
    }
    idleTimer.stop();

    // The status is stored before the failure checks, so lastStatusCode reflects the answer even
    // when the call then throws.
    lastStatus_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Cancel, time-out, size and file failures are tested first because each of them aborted the
    // reply, which would otherwise surface as a generic transport error.
    if (cancelled_) {
        throw HttpError(HttpError::Kind::Cancelled, QStringLiteral("Transfer cancelled"));
    }
    if (timedOut) {
        throw HttpError(HttpError::Kind::TimedOut, QStringLiteral("Operation timed out"));
    }
    if (tooLarge) {
        throw HttpError(HttpError::Kind::TooLarge,
                        QStringLiteral("The answer from %1 is larger than %2 bytes")
                            .arg(url.host())
                            .arg(maxBodyBytes_));
    }
    if (!fileError.isEmpty()) {
        throw HttpError(HttpError::Kind::File,
                        QStringLiteral("Cannot write the download: %1").arg(fileError));
    }
    // 401 and 407 throw whether or not rejectHttpErrors_ is on.
    if (lastStatus_ == 401) {
        throw HttpError(
            HttpError::Kind::AccessDenied,
            QStringLiteral("Access denied: %1 refused the user name or password").arg(url.host()));
    }
    if (lastStatus_ == 407) {
        throw HttpError(
            HttpError::Kind::AccessDenied,
            QStringLiteral("Access denied: the proxy %1 asks for a login").arg(proxyText));
    }
    // With rejection off, an error status falls through and its page is returned as the body.
    // Transport errors are checked only below 400, which includes status 0 when no HTTP answer
    // came.
    if (lastStatus_ >= 400) {
        if (rejectHttpErrors_) {
            throw HttpError(
                HttpError::Kind::HttpStatus,
                QStringLiteral("%1 answered %2 %3")
                    .arg(url.host())
                    .arg(lastStatus_)
                    .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        }
    } else if (reply->error() != QNetworkReply::NoError) {
        throw transportError(*reply, url, proxyText);
    }

    // Data not yet taken by readyRead is collected after finish.
    if (file == nullptr) {
        body += reply->readAll();
    } else {
        const QByteArray rest = reply->readAll();
        if (file->write(rest) != rest.size()) {
            throw HttpError(
                HttpError::Kind::File,
                QStringLiteral("Cannot write the download: %1").arg(file->errorString()));
        }
    }
    if (charset != nullptr) {
        *charset = charsetOf(reply->header(QNetworkRequest::ContentTypeHeader).toString());
    }
    return body;
}

// "a\r\nb\rc\n" becomes "a\r\nb\r\nc\r\n". A CR directly followed by LF is consumed as one break,
// and the reserve leaves a sixteenth extra for growth.
QString HttpClient::normalizeLineBreaks(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += QLatin1StringView("\r\n");
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
        } else if (c == u'\n') {
            out += QLatin1StringView("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace holdfolio
