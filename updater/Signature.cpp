/*
 * Checks release archives with libsodium: it turns the hexadecimal key text into key bytes and
 * verifies a detached Ed25519 signature over a whole file, which is mapped into memory instead of
 * read into a copy.
 */
#include "updater/Signature.h"

#include <QFile>
#include <sodium.h>

#ifndef HOLDUPDATE_PUBLIC_KEY
#define HOLDUPDATE_PUBLIC_KEY ""
#endif

namespace holdfolio {

// Ties the header's sizes to libsodium's, so the length checks below match what the library
// expects.
static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kSignatureBytes == crypto_sign_BYTES);

QByteArray builtInPublicKey() {
    // Goes through the same parser as any other key, so a build key of the wrong length or with
    // non-hex characters comes back empty.
    return publicKeyFromHex(QStringLiteral(HOLDUPDATE_PUBLIC_KEY));
}

QByteArray publicKeyFromHex(const QString& hex) {
    const QString text = hex.trimmed();
    if (text.size() != qsizetype{2} * kPublicKeyBytes) {
        return {};
    }
    for (const QChar c : text) {
        // Every character is checked first, so fromHex only ever receives valid digits, in either
        // case.
        if (!c.isDigit() && (c.toLower() < u'a' || c.toLower() > u'f')) {
            return {};
        }
    }
    return QByteArray::fromHex(text.toLatin1());
}

bool fileSignatureValid(const QString& filePath, const QByteArray& signature,
                        const QByteArray& publicKey) {
    // sodium_init must succeed before libsodium is used; a failure counts as an invalid signature.
    if (signature.size() != kSignatureBytes || publicKey.size() != kPublicKeyBytes ||
        sodium_init() < 0) {
        return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Ed25519 signs the message as a whole; mapping the file spares a copy of it.
    const qint64 size = file.size();
    // An empty file is not mapped; a pointer to a static byte with length 0 is passed instead, so
    // the message pointer is never null.
    const uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && data == nullptr) {
        return false;
    }
    static const unsigned char empty = 0;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               data != nullptr ? data : &empty, static_cast<unsigned long long>(size),
               reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

} // namespace holdfolio
