/*
 * Implements SecretStore in two ways. The first is a QtKeychain store that runs each read, write
 * or delete job to its end by spinning a local event loop until the job finishes. The second is an
 * in-memory hash whose availability can be switched off. Both map their outcomes onto the same
 * three results, so the settings code handles NotFound and Unavailable alike whichever store it
 * was given.
 */
#include "app/settings/SecretStore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace holdfolio {

namespace {

class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service) : service_(std::move(service)) {}

    Result read(const QString& key, QString& secret) override {
        QKeychain::ReadPasswordJob job(service_);
        const Result r = runJob(job, key);
        if (r == Result::Ok) {
            // The text is taken only on success; on NotFound or Unavailable the caller's string is
            // left as it was.
            secret = job.textData();
        }
        return r;
    }

    Result write(const QString& key, const QString& secret) override {
        QKeychain::WritePasswordJob job(service_);
        job.setTextData(secret);
        return runJob(job, key);
    }

    Result remove(const QString& key) override {
        QKeychain::DeletePasswordJob job(service_);
        return runJob(job, key);
    }

private:
    static Result runJob(QKeychain::Job& job, const QString& key) {
        // The job is a local object, so it must not delete itself after finishing.
        job.setAutoDelete(false);
        // A plain-text fallback file would store the password in the clear.
        job.setInsecureFallback(false);
        job.setKey(key);
        QEventLoop loop;
        bool done = false;
        // The loop is the connection's context, so the connection ends with the loop.
        QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
            done = true;
            loop.quit();
        });
        job.start();
        // done covers a finished signal emitted during start(), in which case exec() would wait
        // for a signal already gone.
        if (!done) {
            loop.exec();
        }
        switch (job.error()) {
        case QKeychain::NoError:
            return Result::Ok;
        case QKeychain::EntryNotFound:
            return Result::NotFound;
        // Every other error, such as access refused or no running backend, counts as Unavailable.
        default:
            return Result::Unavailable;
        }
    }

    QString service_;
};

} // namespace

std::unique_ptr<SecretStore> makeKeychainSecretStore(const QString& service) {
    return std::make_unique<KeychainSecretStore>(service);
}

SecretStore::Result MemorySecretStore::read(const QString& key, QString& secret) {
    if (!available_) {
        return Result::Unavailable;
    }
    const auto it = secrets_.constFind(key);
    if (it == secrets_.cend()) {
        return Result::NotFound;
    }
    secret = *it;
    return Result::Ok;
}

SecretStore::Result MemorySecretStore::write(const QString& key, const QString& secret) {
    if (!available_) {
        return Result::Unavailable;
    }
    secrets_.insert(key, secret);
    return Result::Ok;
}

SecretStore::Result MemorySecretStore::remove(const QString& key) {
    if (!available_) {
        return Result::Unavailable;
    }
    // QHash::remove answers true only when the key was present, so removing a missing key gives
    // NotFound.
    return secrets_.remove(key) ? Result::Ok : Result::NotFound;
}

} // namespace holdfolio
