// Small helpers the valuation builds share: empty-aware numbers and day counts of stored dates.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace holdfolio::valuation {

using OptNumber = std::optional<double>;

// Out of line: inlined, GCC 12's optimiser warns that an empty one's payload may be read
// uninitialised (it is never read).
QVariant toVariant(const OptNumber& v);

// Empty reads as 0 wherever a figure is shown or used as a plain number.
inline double orZero(const OptNumber& v) {
    return v.value_or(0.0);
}

// a + b, empty when either is empty (the database's rule for arithmetic on empty values).
inline OptNumber plus(const OptNumber& a, const OptNumber& b) {
    if (!a || !b)
        return std::nullopt;
    return *a + *b;
}

// A stored date ("YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD") as a count of days with the time of day
// as a fraction, on a calendar without time zones, so differences are whole days between
// midnights whatever daylight saving did in between. Empty or unreadable text gives nothing.
std::optional<double> dayNumber(const QString& stored);
// The same from the stored UTF-8, without making a QString of the common ASCII form.
std::optional<double> dayNumber(QByteArrayView stored);

// Orders UTF-8 texts exactly as their QStrings compare (by UTF-16 unit). Byte order agrees with
// that except between some characters outside ASCII, which are handed to QString.
int compareText(QByteArrayView a, QByteArrayView b);

// Equal as the engine's NOCASE compares: same length, ASCII letters folded, other bytes exact.
bool equalNoCase(QByteArrayView a, QByteArrayView b);

// Copies of texts read from a statement, kept for the life of the pool at stable addresses: a
// build reads tens of thousands of short texts and one allocation each would cost more than
// the reading.
class TextPool {
public:
    QByteArrayView add(QByteArrayView text);

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = 0, capacity_ = 0;
};

// A hash from texts as stored (UTF-8 bytes) to values, looked up without building a key.
template <typename T> class ByteMap {
public:
    T* find(QByteArrayView key) {
        const auto it = map_.find(view(key));
        return it == map_.end() ? nullptr : &it->second;
    }
    T& insert(QByteArrayView key, T value) {
        return map_.insert_or_assign(view(keys_.add(key)), std::move(value)).first->second;
    }

private:
    static std::string_view view(QByteArrayView b) { return {b.data(), size_t(b.size())}; }
    TextPool keys_;
    std::unordered_map<std::string_view, T> map_;
};

} // namespace holdfolio::valuation
