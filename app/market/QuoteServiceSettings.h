// The quote-service settings: a 58-line text the program addresses by line number (batch limit,
// request prefix and suffix, login flag, chart URL parts, symbol separator). It ships as
// data/quote-service.txt, built into the program; a file of that name in the data folder takes
// its place, so a user can point the classic source at another host without a new release.
#pragma once

#include <QString>
#include <QStringList>

namespace holdfolio {

inline constexpr const char* kQuoteServiceFileName = "quote-service.txt";

struct QuoteServiceSettings {
    static constexpr int kLineCount = 58;
    static constexpr int kDefaultBatchLimit = 150;

    QStringList lines;                       // every line, kLineCount of them
    int batchLimit = kDefaultBatchLimit;     // line 6: a batch carries one symbol fewer
    QString requestPrefix;                   // line 8: the symbol list follows it directly
    QString requestSuffix;                   // line 9: the field selection
    QString loginFlag;                       // line 11: "true" (exactly) asks for a login
    QString separator = QStringLiteral(","); // line 42: written after every symbol

    bool loginRequired() const { return loginFlag == u"true"; }
    // Lines 17 to 28 (the chart URL parts) and any other, by number; empty beyond the block.
    QString line(int number) const { return lines.value(number); }
};

// The settings from the block's text. Missing lines read empty; a line 6 that is not a whole
// number of at least 2 gives the default limit, as a batch must carry at least one symbol.
QuoteServiceSettings parseQuoteServiceSettings(const QString& text);

// The settings of the data folder's file when there is one, else the shipped ones. A classicHost
// ("http://host:port") replaces the scheme and host of line 8, keeping its path and keys.
// Throws nothing: an unreadable file in the data folder falls back to the shipped block.
QuoteServiceSettings loadQuoteServiceSettings(const QString& dataFolder,
                                              const QString& classicHost = {});

// The shipped block's text.
QString shippedQuoteServiceText();

} // namespace holdfolio
