// Key pairs and signatures for the updater tests, made by scripts/sign-release as a release is
// signed; each test run makes its own keys in a temporary folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

namespace holdfolio::test {

class ReleaseSigner {
public:
    // A new key pair in folder.
    explicit ReleaseSigner(const QString& folder) : folder_(folder) {
        run({QStringLiteral("keygen"), folder_});
        QFile pub(QDir(folder_).filePath(QStringLiteral("release-key.pub")));
        if (pub.open(QIODevice::ReadOnly)) {
            publicKeyHex_ = QString::fromLatin1(pub.readAll().trimmed());
        }
    }

    const QString& publicKeyHex() const { return publicKeyHex_; }

    // Writes archive + ".sig" and returns the signature; empty when signing failed.
    QByteArray sign(const QString& archive) const {
        if (!run({QStringLiteral("sign"), QDir(folder_).filePath(QStringLiteral("release-key.pem")),
                  archive})) {
            return {};
        }
        QFile sig(archive + QStringLiteral(".sig"));
        return sig.open(QIODevice::ReadOnly) ? sig.readAll() : QByteArray();
    }

private:
    static bool run(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(HOLDFOLIO_SOURCE_DIR "/scripts/sign-release"), args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

    QString folder_;
    QString publicKeyHex_;
};

} // namespace holdfolio::test
