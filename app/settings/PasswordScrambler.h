// The reversible byte cipher that older releases used to keep the quote-service password in the
// settings file. Passwords now live in the desktop's secret service; the cipher remains to read
// a password an older settings file still holds, and for the updater's own credentials.
//
// A 16-bit running key starts at `key`; each byte is XORed with the key's high byte, then the
// key becomes (scrambled byte + key) * multiplier + addend, modulo 65536. Output is as long as
// input, and any byte value (0 included) goes through.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace holdfolio {

struct ScrambleKey {
    std::uint16_t key = 0x5B2D;
    std::uint16_t multiplier = 0xCE6D;
    std::uint16_t addend = 0x58BF;

    // "key,multiplier,addend" as three decimal numbers, each 0..65535; nothing otherwise.
    static std::optional<ScrambleKey> fromText(const QString& text);
    QString toText() const;
    friend bool operator==(const ScrambleKey&, const ScrambleKey&) = default;
};

QByteArray scramblePassword(QByteArrayView plain, const ScrambleKey& key = {});
QByteArray descramblePassword(QByteArrayView scrambled, const ScrambleKey& key = {});

// Text forms as a settings value carries them: the plain side is UTF-8, the scrambled side one
// character (0..255) per byte, so a scrambled 0 is an ordinary character.
QString scramblePasswordText(const QString& plain, const ScrambleKey& key = {});
QString descramblePasswordText(const QString& scrambled, const ScrambleKey& key = {});

} // namespace holdfolio
