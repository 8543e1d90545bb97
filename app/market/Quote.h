// One security's quote as a source answers it, and the reading of the classic service's CSV
// line. Every source fills the same fields; the list rows and security cards store them.
#pragma once

#include <QString>
#include <optional>

namespace holdfolio {

inline constexpr const char* kQuoteNotAvailable = "N/A";

struct Quote {
    QString symbol;  // empty: no quote for the symbol asked
    QString time;    // QUOTE_DATE
    QString price;   // CURR_PRICE, as text; stored only when it reads as a number
    QString change;  // CHANGE1
    QString percent; // PERCENTD
    QString volume;
    QString company;
    QString exchange;
    QString bid;
    QString ask;
    QString low;  // LOWPRICE
    QString high; // HIGHPRICE
    QString low52;
    QString high52;
    QString open;
    QString prevClose;
    QString date; // QDATE
    QString divShare = QLatin1StringView(kQuoteNotAvailable);

    bool isEmpty() const { return symbol.isEmpty(); }
};

// Blanks and control characters (every character of code 32 or below) off both ends.
QString trimControl(const QString& text);

// The quote for symbol from a classic response (double quotes already blanked, lines ending
// CR LF). The line is taken where the symbol first occurs anywhere in the text, as long as the
// response's first line, so a symbol found inside an earlier line's text reads that place, and
// a comma inside a company name shifts the later fields: that is the service's format as the
// program has always read it. An empty quote when the symbol does not occur.
Quote parseQuoteLine(const QString& response, const QString& symbol);

// A volume as the lists show it: a number grouped "###,###,###", other text unchanged.
QString volumeText(const QString& field);

// Empty fields other than price, change and volume become "N/A"; DIVSHARE is always "N/A".
void markNotAvailable(Quote& quote);

// A quote's price as a number. Services send a "." decimal point whatever the user's locale, so
// that reads first; the user's own format is the fallback. Nothing for text that is no number.
std::optional<double> quotePrice(const QString& text);

} // namespace holdfolio
