// A secret store for tests that counts every call, so a test can prove when the secret service
// is asked and when it is left alone.
#pragma once

#include "app/settings/SecretStore.h"

namespace holdfolio {

class CountingSecretStore final : public SecretStore {
public:
    Result read(const QString& key, QString& secret) override {
        ++reads;
        return memory.read(key, secret);
    }
    Result write(const QString& key, const QString& secret) override {
        ++writes;
        return memory.write(key, secret);
    }
    Result remove(const QString& key) override {
        ++removes;
        return memory.remove(key);
    }
    int calls() const { return reads + writes + removes; }

    MemorySecretStore memory;
    int reads = 0;
    int writes = 0;
    int removes = 0;
};

} // namespace holdfolio
