// Release archives are signed by the maker with Ed25519 (a detached, 64-byte signature); the
// updater checks a downloaded archive against the public key built into it before anything of
// the archive is unpacked.
#pragma once

#include <QByteArray>
#include <QString>

namespace holdfolio {

inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSignatureBytes = 64;

// The key the build carries (the HOLDUPDATE_PUBLIC_KEY setting of the build); empty when the
// build was made without one, and then every update is refused.
QByteArray builtInPublicKey();

// 32 key bytes from 64 hexadecimal digits; empty when the text is anything else.
QByteArray publicKeyFromHex(const QString& hex);

// Whether signature is publicKey's signature of the whole file. False also when the file cannot
// be read or the key or signature has the wrong size.
bool fileSignatureValid(const QString& filePath, const QByteArray& signature,
                        const QByteArray& publicKey);

} // namespace holdfolio
