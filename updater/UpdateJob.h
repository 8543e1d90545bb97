// One update, step by step: download the release archive and its signature, check the signature
// and unpack the program files into the staging folder, install them.
//
// The steps block their caller but keep the event loop running (the HTTP client's), so the
// wizard stays responsive and its Cancel reaches the transfer.
#pragma once

#include "common/http/HttpClient.h"
#include "updater/Installer.h"
#include "updater/UpdateSource.h"

#include <QObject>

namespace holdfolio {

class UpdateJob : public QObject {
    Q_OBJECT
public:
    explicit UpdateJob(UpdateSource source, QObject* parent = nullptr);

    const UpdateSource& source() const { return source_; }
    // The update server's host name, as the wizard names it.
    QString serverName() const;
    // "update7.zip" in the data folder.
    QString archivePath() const;
    Installer& installer() { return installer_; }

    // Fetches the signature, then the archive into archivePath(), which is replaced only when
    // the whole archive came. Throws HttpError, or UpdateError when the updater has no key.
    void download();
    // Checks the archive against the signature (a failed check deletes the archive), then
    // unpacks its program files into the staging folder. Returns their names. Throws UpdateError.
    QStringList unpack();
    // Puts the unpacked files in place (Installer::install). Throws UpdateError.
    void install(const QStringList& files);

    // Ends a running download; it throws HttpError::Kind::Cancelled.
    void cancel() { client_.cancel(); }
    HttpClient& client() { return client_; }

signals:
    // Running count of the archive's bytes and the percent received.
    void progress(qint64 received, int percent);

private:
    UpdateSource source_;
    HttpClient client_;
    Installer installer_;
    QByteArray signature_;
    bool fetchingArchive_ = false; // progress is the archive's, not the signature's
};

} // namespace holdfolio
