// Where quotes come from. A source says how many symbols one request carries, makes the request
// URL of a batch and reads the answer; the download walks the list the same way for every
// source. Three sources: the classic service's CSV at the host of the quote-service settings'
// line 8, Stooq's keyless light-quote CSV, and Alpha Vantage's keyed GLOBAL_QUOTE JSON.
//
// A source's refusal inside a normal answer (a rate-limit note, an error text, an empty or
// unreadable body) throws QuoteSourceError with that text, so a refresh ends with it shown
// instead of storing zero prices.
#pragma once

#include "app/market/Quote.h"
#include "app/market/QuoteServiceSettings.h"
#include "common/Error.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

namespace holdfolio {

class QuoteSourceError : public Error {
public:
    explicit QuoteSourceError(const QString& text) : Error(Kind::TransferFailed, text) {}
};

enum class QuoteSourceKind { Classic, Stooq, AlphaVantage };

inline constexpr const char* kDefaultStooqUrl = "https://stooq.com/q/l/";
inline constexpr const char* kDefaultAlphaVantageUrl = "https://www.alphavantage.co/query";
inline constexpr const char* kMsgNeedAlphaVantageKey =
    "Alpha Vantage needs an API key: enter it under Options.";

// "classic", "stooq", "alphavantage": the names settings and the command line use.
QString quoteSourceName(QuoteSourceKind kind);
std::optional<QuoteSourceKind> quoteSourceFromName(const QString& name);
// What the Options dialog lists, in QuoteSourceKind order.
QString quoteSourceCaption(QuoteSourceKind kind);

struct QuoteSourceConfig {
    QuoteSourceKind kind = QuoteSourceKind::Stooq; // a new user gets prices without signing up
    QuoteServiceSettings service;
    QString stooqUrl = QLatin1StringView(kDefaultStooqUrl);
    QString alphaVantageUrl = QLatin1StringView(kDefaultAlphaVantageUrl);
    QString alphaVantageKey;
    // The classic service's login, sent when its login flag is "true".
    QString user;
    QString password;
};

// The settings' part of a source configuration: [Quotes] Source, StooqUrl, AlphaVantageUrl and
// ClassicHost, with the quote-service settings of dataFolder. Secrets are the caller's to add.
QuoteSourceConfig readQuoteSourceConfig(const QSettings& store, const QString& dataFolder);
// Only the source the settings choose ([Quotes] Source), without reading the service settings.
QuoteSourceKind readQuoteSourceKind(const QSettings& store);
void writeQuoteSource(QSettings& store, QuoteSourceKind kind);

// The quotes of one answer, looked up by the list row's symbol (trimmed, upper case).
class QuoteAnswer {
public:
    virtual ~QuoteAnswer() = default;
    // An empty quote when the answer holds nothing for the symbol.
    virtual Quote quoteFor(const QString& lookupSymbol) const = 0;
};

class QuoteSource {
public:
    virtual ~QuoteSource() = default;
    virtual QuoteSourceKind kind() const = 0;
    // The batch counter's limit: a batch carries one symbol fewer.
    virtual int batchLimit() const = 0;
    // The classic service gets every one-character symbol of the download again with each
    // later batch.
    virtual bool repeatsOneCharacterSymbols() const { return false; }
    // The request for a batch: the repeated one-character symbols, then the batch's own (as read
    // from the list, trimmed). Symbols are percent-encoded, so none can change the request.
    // Empty when the batch needs no request (it holds no symbol the source could look up).
    virtual QString batchUrl(const QStringList& repeated, const QStringList& batch) const = 0;
    // Reads an answer; throws QuoteSourceError when it is the service's refusal or unreadable.
    virtual std::unique_ptr<QuoteAnswer> read(const QString& body) const = 0;
    // Basic authorisation to send, when the source asks for it.
    virtual std::optional<std::pair<QString, QString>> login() const { return std::nullopt; }
    // The text that stops a download before any request because a login or key is missing,
    // empty when nothing is missing. The classic service's empty login is its own to refuse.
    virtual QString missingLogin() const { return {}; }
};

std::unique_ptr<QuoteSource> makeQuoteSource(const QuoteSourceConfig& config);

// A query value percent-encoded, so no symbol or key can change the request it goes into.
QString queryEncoded(const QString& value);
// Base URL and the query that follows it.
QString withQuery(const QString& base, const QString& query);
// What a refusal shows of an answer (lines ending CR LF): its first line, not the whole page.
QString answerExcerpt(const QString& body);
// Alpha Vantage's reason for answering without data (a bad symbol or key, a spent allowance),
// none when the answer carries none.
std::optional<QString> alphaVantageRefusal(const QJsonObject& answer);

// The symbol Stooq knows: lower case, ".us" added where no market suffix is given.
QString stooqSymbol(const QString& symbol);

} // namespace holdfolio
