/*
 * Drives one update in three calls the wizard makes in order: download, then unpack, then install.
 * The signature is fetched into a local variable first and stored in signature_ only after the
 * whole archive has arrived, so unpack's check fails for any download that did not finish. unpack
 * hands the checked archive to unpackProgramFiles, and install passes the returned names on to the
 * Installer.
 */
#include "updater/UpdateJob.h"

#include "updater/Archive.h"
#include "updater/Signature.h"
#include "updater/UpdateError.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace holdfolio {

namespace {

const QString kNothingInstalled = QStringLiteral(" Nothing was installed.");

} // namespace

UpdateJob::UpdateJob(UpdateSource source, QObject* parent)
    : QObject(parent), source_(std::move(source)), installer_(source_.programFolder) {
    // The port is set only when the settings gave a valid one; otherwise the client keeps its own.
    client_.setProxyHost(source_.proxyHost);
    if (source_.proxyPort) {
        client_.setProxyPort(*source_.proxyPort);
    }
    client_.setRejectHttpErrors(true);
    // The client reports progress for every transfer, but only the archive's progress is passed
    // on.
    connect(&client_, &HttpClient::progress, this, [this](qint64 received, qint64, int percent) {
        if (fetchingArchive_) {
            emit progress(received, percent);
        }
    });
}

QString UpdateJob::serverName() const {
    return QUrl(source_.serverUrl).host();
}

QString UpdateJob::archivePath() const {
    return QDir(source_.dataFolder).filePath(QStringLiteral("update7.zip"));
}

void UpdateJob::download() {
    if (source_.publicKey.size() != kPublicKeyBytes) {
        throw UpdateError(QStringLiteral("This Holdfolio Update Center was built without the key "
                                         "that release archives are signed with, so it cannot "
                                         "check an update.") +
                          kNothingInstalled);
    }
    // Cleared first so that a failure anywhere below leaves no signature, and unpack then refuses
    // the archive.
    signature_.clear();
    // A signature has exactly 64 bytes, so a larger reply is refused; the default limit is
    // restored for the archive.
    client_.setMaxBodyBytes(kSignatureBytes);
    const QByteArray signature = client_.getBytes(signatureUrl(source_));
    client_.setMaxBodyBytes(HttpClient::kDefaultMaxBodyBytes);
    if (!QDir().mkpath(source_.dataFolder)) {
        throw UpdateError(QStringLiteral("Cannot write into %1.")
                              .arg(QDir::toNativeSeparators(source_.dataFolder)));
    }
    fetchingArchive_ = true;
    try {
        client_.download(archiveUrl(source_), archivePath());
    } catch (...) {
        fetchingArchive_ = false;
        throw;
    }
    fetchingArchive_ = false;
    // Stored only here, after the archive arrived whole.
    signature_ = signature;
}

QStringList UpdateJob::unpack() {
    if (!fileSignatureValid(archivePath(), signature_, source_.publicKey)) {
        // An archive that fails the check is deleted, so it cannot be unpacked later.
        QFile::remove(archivePath());
        throw UpdateError(QStringLiteral("The update archive is not signed by the maker of "
                                         "Holdfolio: it was damaged or changed on its way, and "
                                         "has been deleted.") +
                          kNothingInstalled);
    }
    // Finishes any interrupted install before the staging folder is made.
    installer_.prepareStaging();
    try {
        return unpackProgramFiles(archivePath(), installer_.stagingFolder(), source_.patterns);
    } catch (...) {
        // Nothing is journaled yet, so this only clears the staging folder.
        installer_.recover();
        throw;
    }
}

void UpdateJob::install(const QStringList& files) {
    installer_.install(files);
}

} // namespace holdfolio
