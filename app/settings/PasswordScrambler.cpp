/*
 * Implements the byte cipher through one routine, run, that serves both directions; the directions
 * differ only in which byte feeds the running key. The text wrappers convert between UTF-8 plain
 * text and one-character-per-byte scrambled text, and ScrambleKey's "key,multiplier,addend" text
 * form is parsed and printed here.
 */
#include "app/settings/PasswordScrambler.h"

#include <QStringList>

namespace holdfolio {

namespace {

// scrambling tells which of the input and output bytes is the scrambled one, since the key update
// must see the same byte whether scrambling or descrambling.
QByteArray run(QByteArrayView in, const ScrambleKey& k, bool scrambling) {
    QByteArray out(in.size(), Qt::Uninitialized);
    std::uint16_t running = k.key;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const auto inByte = static_cast<std::uint8_t>(in[i]);
        const auto outByte = static_cast<std::uint8_t>(inByte ^ (running >> 8));
        out[i] = static_cast<char>(outByte);
        // The key always follows the scrambled byte, so both directions stay in step.
        const std::uint8_t scrambled = scrambling ? outByte : inByte;
        // The sum and product are computed in int and cut back to 16 bits by the cast, which gives
        // the modulo-65536 step.
        running = static_cast<std::uint16_t>((scrambled + running) * k.multiplier + k.addend);
    }
    return out;
}

} // namespace

std::optional<ScrambleKey> ScrambleKey::fromText(const QString& text) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    std::uint16_t values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // toUInt accepts values far above 16 bits, so the range check below rejects "70000"; a
        // text with other than three parts ("1,2" or "1,2,3,4") has already failed on the count.
        const uint v = parts.at(i).trimmed().toUInt(&ok);
        if (!ok || v > 0xFFFF) {
            return std::nullopt;
        }
        values[i] = static_cast<std::uint16_t>(v);
    }
    return ScrambleKey{values[0], values[1], values[2]};
}

QString ScrambleKey::toText() const {
    return QStringLiteral("%1,%2,%3").arg(key).arg(multiplier).arg(addend);
}

QByteArray scramblePassword(QByteArrayView plain, const ScrambleKey& key) {
    return run(plain, key, true);
}

QByteArray descramblePassword(QByteArrayView scrambled, const ScrambleKey& key) {
    return run(scrambled, key, false);
}

QString scramblePasswordText(const QString& plain, const ScrambleKey& key) {
    // fromLatin1 turns each byte 0..255 into one character, and toLatin1 in the descrambling
    // wrapper turns it back, so the scrambled bytes survive as settings text.
    return QString::fromLatin1(scramblePassword(plain.toUtf8(), key));
}

QString descramblePasswordText(const QString& scrambled, const ScrambleKey& key) {
    return QString::fromUtf8(descramblePassword(scrambled.toLatin1(), key));
}

} // namespace holdfolio
