/*
 * Implements three quote sources behind QuoteSource and QuoteAnswer and reads their settings. A
 * download asks a source for its batch limit and a URL per batch, then passes the body to read,
 * which checks it and returns an answer object. That answer is then asked for each row's symbol:
 * the classic one parses the kept text per lookup, Stooq's holds a map built while reading, and
 * Alpha Vantage's holds one quote. readQuoteSourceConfig gathers URLs and classic settings from
 * QSettings, and makeQuoteSource builds the chosen source from them.
 */
#include "app/market/QuoteSource.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUrl>

namespace holdfolio {
namespace {

[[noreturn]] void refuseEmpty() {
    throw QuoteSourceError(QStringLiteral("The quote source sent an empty answer."));
}

[[noreturn]] void refuseUnreadable(const QString& body) {
    throw QuoteSourceError(
        QStringLiteral("The quote source's answer could not be read: %1").arg(answerExcerpt(body)));
}

// --- the classic service ---

class ClassicAnswer final : public QuoteAnswer {
public:
    explicit ClassicAnswer(QString text) : text_(std::move(text)) {}
    Quote quoteFor(const QString& lookupSymbol) const override {
        return parseQuoteLine(text_, lookupSymbol);
    }

private:
    QString text_;
};

class ClassicSource final : public QuoteSource {
public:
    explicit ClassicSource(const QuoteSourceConfig& c) : config_(c) {}
    QuoteSourceKind kind() const override { return QuoteSourceKind::Classic; }
    int batchLimit() const override { return config_.service.batchLimit; }
    bool repeatsOneCharacterSymbols() const override { return true; }
    QString batchUrl(const QStringList& repeated, const QStringList& batch) const override {
        QString url = config_.service.requestPrefix;
        // Repeated symbols come first, then the batch, each followed by the separator, the last
        // one included. Prefix P, symbols A and B, separator "," and suffix S give "PA,B,S".
        for (const QStringList* list : {&repeated, &batch})
            for (const QString& s : *list)
                url += queryEncoded(s) + config_.service.separator;
        return url + config_.service.requestSuffix;
    }
    std::unique_ptr<QuoteAnswer> read(const QString& body) const override {
        QString text = body;
        // Double quotes become blanks, the form parseQuoteLine reads.
        text.replace(u'"', u' ');
        return std::make_unique<ClassicAnswer>(std::move(text));
    }
    std::optional<std::pair<QString, QString>> login() const override {
        if (!config_.service.loginRequired())
            return std::nullopt;
        return std::pair{config_.user, config_.password};
    }

private:
    QuoteSourceConfig config_;
};

// --- Stooq ---

class MapAnswer final : public QuoteAnswer {
public:
    MapAnswer(QHash<QString, Quote> quotes, QString (*key)(const QString&))
        : quotes_(std::move(quotes)), key_(key) {}
    Quote quoteFor(const QString& lookupSymbol) const override {
        return quotes_.value(key_(lookupSymbol));
    }

private:
    QHash<QString, Quote> quotes_;
    QString (*key_)(const QString&);
};

QString stooqKey(const QString& symbol) {
    // "AAPL" becomes "AAPL.US", to be matched against the answer's Symbol field upper-cased.
    return stooqSymbol(symbol).toUpper();
}

class StooqSource final : public QuoteSource {
public:
    static constexpr int kSymbolsPerRequest = 50;

    explicit StooqSource(const QuoteSourceConfig& c) : config_(c) {}
    QuoteSourceKind kind() const override { return QuoteSourceKind::Stooq; }
    // One above 50, because a download closes a batch after limit - 1 rows.
    int batchLimit() const override { return kSymbolsPerRequest + 1; }
    QString batchUrl(const QStringList& repeated, const QStringList& batch) const override {
        QStringList symbols;
        for (const QStringList* list : {&repeated, &batch})
            for (const QString& s : *list)
                if (!s.isEmpty())
                    symbols << queryEncoded(stooqSymbol(s));
        if (symbols.isEmpty())
            return {};
        return withQuery(config_.stooqUrl, QStringLiteral("s=") + symbols.join(u'+') +
                                               QStringLiteral("&f=sd2t2ohlcvn&h&e=csv"));
    }
    std::unique_ptr<QuoteAnswer> read(const QString& body) const override {
        // An answer of only blanks and control characters is refused as empty. After that the text
        // starts with a visible character, so the split yields at least one line for first().
        const QString text = trimControl(body);
        if (text.isEmpty())
            refuseEmpty();
        QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Without the header line the whole answer is refused, with its excerpt as the message.
        if (!lines.first().startsWith(QStringLiteral("Symbol,"), Qt::CaseInsensitive))
            throw QuoteSourceError(answerExcerpt(text));
        lines.removeFirst();
        QHash<QString, Quote> quotes;
        for (const QString& line : std::as_const(lines)) {
            // Symbol, Date, Time, Open, High, Low, Close, Volume, Name (which may hold commas)
            const QStringList f = line.split(u',');
            // One short line refuses the whole answer, so no row of the batch is stored.
            if (f.size() < 8)
                refuseUnreadable(line);
            const auto at = [&f](int i) {
                const QString v = trimControl(f.at(i));
                // "N/D" reads as empty, so markNotAvailable later marks it "N/A".
                return v == u"N/D" ? QString() : v;
            };
            // An unknown symbol comes back with every field "N/D": no quote, the row stays.
            if (at(6).isEmpty())
                continue;
            Quote q;
            q.symbol = at(0);
            q.date = at(1);
            q.time = at(2);
            q.open = at(3);
            q.high = at(4);
            q.low = at(5);
            q.price = at(6);
            q.volume = volumeText(at(7));
            // The name may hold commas, so every part from the ninth on is joined back. A line of
            // only 8 parts gives an empty name, later "N/A".
            q.company = trimControl(f.mid(8).join(u','));
            // No change is sent; it, the percent, bid, ask and the other unsent fields all end as
            // "N/A".
            q.change = QLatin1StringView(kQuoteNotAvailable);
            markNotAvailable(q);
            // A second line for the same symbol replaces the first.
            quotes.insert(q.symbol.toUpper(), q);
        }
        return std::make_unique<MapAnswer>(std::move(quotes), stooqKey);
    }

private:
    QuoteSourceConfig config_;
};

// --- Alpha Vantage ---

class SingleAnswer final : public QuoteAnswer {
public:
    explicit SingleAnswer(Quote quote) : quote_(std::move(quote)) {}
    Quote quoteFor(const QString& lookupSymbol) const override {
        // The match ignores case, so the quote is found however the row spells its symbol; any
        // other lookup gets an empty quote.
        return quote_.symbol.compare(lookupSymbol, Qt::CaseInsensitive) == 0 ? quote_ : Quote{};
    }

private:
    Quote quote_;
};

class AlphaVantageSource final : public QuoteSource {
public:
    explicit AlphaVantageSource(const QuoteSourceConfig& c) : config_(c) {}
    QuoteSourceKind kind() const override { return QuoteSourceKind::AlphaVantage; }
    // One symbol a request: GLOBAL_QUOTE answers for one.
    int batchLimit() const override { return 2; }
    QString batchUrl(const QStringList& repeated, const QStringList& batch) const override {
        // The batch's symbol is used first, else the first repeated one. With both empty the URL
        // is empty and the batch is skipped.
        const QString symbol = !batch.isEmpty() ? batch.first() : repeated.value(0);
        if (symbol.isEmpty())
            return {};
        return withQuery(config_.alphaVantageUrl,
                         QStringLiteral("function=GLOBAL_QUOTE&symbol=%1&apikey=%2")
                             .arg(queryEncoded(symbol), queryEncoded(config_.alphaVantageKey)));
    }
    std::unique_ptr<QuoteAnswer> read(const QString& body) const override {
        if (trimControl(body).isEmpty())
            refuseEmpty();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
        // Anything but a JSON object is refused with an excerpt of the body.
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            refuseUnreadable(body);
        const QJsonObject root = doc.object();
        if (const auto refusal = alphaVantageRefusal(root))
            throw QuoteSourceError(*refusal);
        const QJsonValue quote = root.value(QStringLiteral("Global Quote"));
        if (!quote.isObject())
            refuseUnreadable(body);
        const QJsonObject o = quote.toObject();
        const auto at = [&o](const char* key) {
            return trimControl(o.value(QLatin1StringView(key)).toString());
        };
        Quote q;
        q.symbol = at("01. symbol");
        // A symbol the service does not know comes back as an empty object: no quote.
        if (q.symbol.isEmpty())
            return std::make_unique<SingleAnswer>(Quote{});
        q.open = at("02. open");
        q.high = at("03. high");
        q.low = at("04. low");
        q.price = at("05. price");
        q.volume = volumeText(at("06. volume"));
        q.date = at("07. latest trading day");
        q.prevClose = at("08. previous close");
        q.change = at("09. change");
        q.percent = at("10. change percent");
        markNotAvailable(q);
        return std::make_unique<SingleAnswer>(q);
    }
    QString missingLogin() const override {
        return config_.alphaVantageKey.isEmpty()
                   ? QString(QLatin1StringView(kMsgNeedAlphaVantageKey))
                   : QString();
    }

private:
    QuoteSourceConfig config_;
};

QString urlSetting(const QSettings& store, const char* name, const char* fallback) {
    // A setting that is absent or only blanks gives the built-in default.
    const QString url = store.value(QLatin1StringView(name)).toString().trimmed();
    return url.isEmpty() ? QString(QLatin1StringView(fallback)) : url;
}

} // namespace

QString queryEncoded(const QString& value) {
    // QUrl::toPercentEncoding encodes the UTF-8 bytes of everything but unreserved characters, so
    // "A&B" becomes "A%26B".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString withQuery(const QString& base, const QString& query) {
    // "h/q" with "a=1" gives "h/q?a=1", and "h/q?x=2" gives "h/q?x=2&a=1".
    return base + (base.contains(u'?') ? u'&' : u'?') + query;
}

QString answerExcerpt(const QString& body) {
    constexpr qsizetype kShownAnswerLength = 200;
    // Only the first line of the trimmed body is shown, cut at 200 characters with "..." added.
    const QString first = trimControl(body).section(QStringLiteral("\r\n"), 0, 0);
    return first.size() > kShownAnswerLength
               ? first.left(kShownAnswerLength) + QStringLiteral("...")
               : first;
}

std::optional<QString> alphaVantageRefusal(const QJsonObject& answer) {
    // The fields are checked in this order and the first present one's text is returned; a value
    // that is not a string gives empty text.
    for (const char* field : {"Error Message", "Note", "Information"})
        if (answer.contains(QLatin1StringView(field)))
            return answer.value(QLatin1StringView(field)).toString();
    return std::nullopt;
}

QString quoteSourceName(QuoteSourceKind kind) {
    switch (kind) {
    case QuoteSourceKind::Classic:
        return QStringLiteral("classic");
    case QuoteSourceKind::Stooq:
        return QStringLiteral("stooq");
    case QuoteSourceKind::AlphaVantage:
        return QStringLiteral("alphavantage");
    }
    return {};
}

std::optional<QuoteSourceKind> quoteSourceFromName(const QString& name) {
    // The match is trimmed and ignores case, so " Stooq " finds Stooq; an unknown name gives
    // nothing.
    for (QuoteSourceKind k :
         {QuoteSourceKind::Classic, QuoteSourceKind::Stooq, QuoteSourceKind::AlphaVantage})
        if (name.trimmed().compare(quoteSourceName(k), Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

QString quoteSourceCaption(QuoteSourceKind kind) {
    switch (kind) {
    case QuoteSourceKind::Classic:
        return QStringLiteral("Classic quote service (quote-service.txt)");
    case QuoteSourceKind::Stooq:
        return QStringLiteral("Stooq (no key needed)");
    case QuoteSourceKind::AlphaVantage:
        return QStringLiteral("Alpha Vantage (API key)");
    }
    return {};
}

QString stooqSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toLower();
    // "MSFT" becomes "msft.us". A symbol that already holds a '.', like "vod.uk", only changes
    // case, and empty stays empty.
    return s.contains(u'.') || s.isEmpty() ? s : s + QStringLiteral(".us");
}

QuoteSourceKind readQuoteSourceKind(const QSettings& store) {
    // An absent or unknown name selects Stooq.
    return quoteSourceFromName(store.value(QStringLiteral("Quotes/Source")).toString())
        .value_or(QuoteSourceKind::Stooq);
}

QuoteSourceConfig readQuoteSourceConfig(const QSettings& store, const QString& dataFolder) {
    QuoteSourceConfig c;
    c.kind = readQuoteSourceKind(store);
    c.stooqUrl = urlSetting(store, "Quotes/StooqUrl", kDefaultStooqUrl);
    c.alphaVantageUrl = urlSetting(store, "Quotes/AlphaVantageUrl", kDefaultAlphaVantageUrl);
    c.service = loadQuoteServiceSettings(
        dataFolder, store.value(QStringLiteral("Quotes/ClassicHost")).toString());
    return c;
}

void writeQuoteSource(QSettings& store, QuoteSourceKind kind) {
    store.setValue(QStringLiteral("Quotes/Source"), quoteSourceName(kind));
}

std::unique_ptr<QuoteSource> makeQuoteSource(const QuoteSourceConfig& config) {
    switch (config.kind) {
    case QuoteSourceKind::Classic:
        return std::make_unique<ClassicSource>(config);
    case QuoteSourceKind::AlphaVantage:
        return std::make_unique<AlphaVantageSource>(config);
    case QuoteSourceKind::Stooq:
        break;
    }
    // Stooq and any value outside the named kinds both end here.
    return std::make_unique<StooqSource>(config);
}

} // namespace holdfolio
