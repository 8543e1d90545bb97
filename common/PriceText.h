// Prices and other numbers as a person types them into the entry boxes: decimals, fractions
// ("10 1/8", "13/16") and the five-decimal limit. What cannot be read is reported as such,
// never turned into a number it does not mean.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace holdfolio {

// The price a typed text stands for: "2 13/16" is 2.8125, "13/16" 0.8125, "2.5" 2.5, "2 5"
// 2 (text after a blank without a fraction is ignored). The value is written as plain number
// text and cut, not rounded, after its fifth decimal, so "2 1/3" gives 2.33333 and "0.123456"
// 0.12345. Nothing for text that is no price: letters, signs, several blanks, an empty part
// ("/", "."), a zero denominator, or more than 15 digits in a part.
std::optional<double> parsePrice(QStringView text);

// Whether a decimal point in the text has more than five characters after it: the boxes
// refuse to be left so ("Maximum decimal place allowed is 5").
bool hasTooManyDecimals(QStringView text);

// A number box's text: empty, a number (an optional minus, digits and one decimal point, at
// most 15 digits), or text that is no number.
struct BoxNumber {
    enum class State { Empty, Number, Invalid };
    State state = State::Empty;
    double value = 0; // 0 unless a number

    bool empty() const { return state == State::Empty; }
    bool valid() const { return state != State::Invalid; }
    bool isNumber() const { return state == State::Number; }
    // Greater than zero: what "shares" and "price" must be.
    bool positive() const { return isNumber() && value > 0; }
};
BoxNumber readBoxNumber(QStringView text);

// A number as plain text without exponent or grouping, up to 15 significant digits ("2.8125",
// "0.00001", "120").
QString plainNumberText(double value);

} // namespace holdfolio
