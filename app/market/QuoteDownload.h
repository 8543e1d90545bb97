// Quote downloads: one refresh of a list from a quote source, row by row into the list and the
// security cards, and the price-dependent figures of a list row.
//
// A download walks the list in its shown order and sends the symbols in batches (a source's
// batch limit less one symbol a request); each answer is read and stored before the next
// request, and a failure keeps every batch stored before it. Rows of type
// "Money" are never written. The texts the status bar shows come through the signals.
#pragma once

#include "app/market/QuoteSource.h"
#include "app/market/WatchLists.h"
#include "app/store/Database.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

namespace holdfolio {

class HttpClient;

inline constexpr const char* kMsgRetrieving = "Retrieving internet Data...";
inline constexpr const char* kMsgBytesReceived = " bytes received";

// The columns of a list row that a download reads.
struct ListRow {
    qint64 rowid = 0;
    QString symbol;
    QString xtype;
    QString security;
    std::optional<double> totalShares, net, currentValue, gain, percent;
    QString side; // L_S
};

// The row's CURRVAL, G_L and XPERCENT for a new price. A row without shares (TOTSHARES not above
// 0) keeps its figures; XPERCENT is kept where NET is not above 0; G_L is turned around on a
// short row.
struct HoldingFigures {
    std::optional<double> currentValue, gain, percent;
};
HoldingFigures recalculateHoldingRow(const ListRow& row, double price);

// Writes the quote into the list row (nothing for a "Money" row): the text columns always, the
// price and its figures when the price reads as a number, and then the row's quote into the
// security card of its security. Returns whether the price was stored.
bool storeQuote(Database& db, WatchList list, const ListRow& row, const Quote& quote);

// The row's price and quote columns into the info row of the row's SECURITY; a row whose
// security has no card changes nothing.
void copyQuoteToSecurityCard(Database& db, WatchList list, qint64 rowid);

// The rows of a list in the order given.
QList<ListRow> readListRows(Database& db, WatchList list, const ListOrder& order);

class QuoteDownload : public QObject {
    Q_OBJECT
public:
    explicit QuoteDownload(HttpClient& client, QObject* parent = nullptr);

    // One download of the whole list from source. Throws HttpError on a transport failure,
    // QuoteSourceError on a source's refusal, StoreError; the remaining batches are not sent.
    void downloadQuotes(Database& db, WatchList list, const ListOrder& order,
                        const QuoteSource& source);

    struct Outcome {
        enum class State { Done, Failed, AlreadyRunning };
        State state = State::Done;
        QString error; // the failure's text
    };
    // One refresh: rebuilds the holdings, then downloads the list. Never two at once: a call
    // while one runs (a timer tick, a click during the transfer) returns AlreadyRunning and
    // does nothing. A failure ends the refresh with its text; what was stored stays.
    Outcome refreshPrices(Database& db, WatchList list, const ListOrder& order,
                          const QuoteSource& source);
    bool running() const { return running_; }

    // Figures of the last download, for the benchmark: requests sent and time spent waiting
    // for the network.
    int requestsSent() const { return requests_; }
    std::chrono::nanoseconds networkTime() const { return networkTime_; }

signals:
    // "Retrieving internet Data..." before a request, then "N bytes received".
    void webStatus(const QString& text);
    // The symbol being looked up and stored.
    void symbolStatus(const QString& symbol);

private:
    void walkBatches(Database& db, WatchList list, const QuoteSource& source,
                     const QList<ListRow>& rows, int limit);
    void sendQuoteBatch(Database& db, WatchList list, const QuoteSource& source,
                        const QList<ListRow>& rows, qsizetype first, qsizetype count,
                        const QStringList& oneCharacter, const QStringList& symbols);

    HttpClient& client_;
    bool running_ = false;
    int requests_ = 0;
    std::chrono::nanoseconds networkTime_{0};
};

} // namespace holdfolio
