// Where secrets (the quote-service password) are kept: behind this interface so the program
// uses the desktop's secret service and tests use memory.
#pragma once

#include <QHash>
#include <QString>
#include <memory>

namespace holdfolio {

class SecretStore {
public:
    enum class Result {
        Ok,
        NotFound,    // read or remove of a key that holds nothing
        Unavailable, // no secret service answered, or it refused
    };

    virtual ~SecretStore() = default;
    virtual Result read(const QString& key, QString& secret) = 0;
    virtual Result write(const QString& key, const QString& secret) = 0;
    virtual Result remove(const QString& key) = 0;
};

// The desktop's secret service through QtKeychain, under the given service name. Each call
// waits for the service while the event loop runs. Never falls back to a plain file.
std::unique_ptr<SecretStore> makeKeychainSecretStore(const QString& service);

// Secrets in memory, for tests and for a run without a secret service. setAvailable(false)
// makes every call answer Unavailable, as a desktop without a secret service does.
class MemorySecretStore final : public SecretStore {
public:
    Result read(const QString& key, QString& secret) override;
    Result write(const QString& key, const QString& secret) override;
    Result remove(const QString& key) override;

    void setAvailable(bool available) { available_ = available; }
    const QHash<QString, QString>& contents() const { return secrets_; }

private:
    bool available_ = true;
    QHash<QString, QString> secrets_;
};

} // namespace holdfolio
