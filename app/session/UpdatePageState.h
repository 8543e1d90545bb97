// The Update page without its widgets: which list is current and how it is sorted, the refresh
// interval, the last-update stamps, the busy state around a refresh, and the captions of the
// grid's pop-up menu.
#pragma once

#include "app/market/QuoteDownload.h"
#include "app/market/WatchLists.h"
#include "app/session/ActivityListState.h"
#include "app/settings/Settings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace holdfolio {

// The tabs of tabUpdate, in order.
inline constexpr const char* kUpdateTabs[] = {"Portfolio Stocks", "Update Stocks",
                                              "Stock Services.....................................",
                                              "Cancel Update", "Stock Chart"};
inline constexpr int kUpdateTabRefresh = 1;
inline constexpr int kUpdateTabChart = 4;
inline constexpr const char* kLivePanelTitle = "Account Update and Hot Watch";
inline constexpr const char* kIdleStatus = "Idle... ";

// The pop-up menu's captions for the current row's symbol.
struct WatchMenuCaptions {
    QString viewInfo, sell, buy, buyHot, deleteHot, shortStock, cover;
};
WatchMenuCaptions watchMenuCaptions(const QString& symbol);

class UpdatePageState {
public:
    // toggle is the direction toggle the Activity page's titles share.
    explicit UpdatePageState(SortDirectionToggle* toggle = nullptr);
    UpdatePageState(const UpdatePageState&) = delete;
    UpdatePageState& operator=(const UpdatePageState&) = delete;
    void shareToggle(SortDirectionToggle* toggle) { toggle_ = toggle ? toggle : &ownToggle_; }

    // sTabSheet3Show: Account Watch, sorted by Symbol, the next title click ascending, the
    // first column the last clicked.
    void showPage(const QString& firstColumn);
    WatchList list() const { return list_; }
    void selectWatchList(WatchList list) { list_ = list; }
    const ListOrder& order() const { return order_; }

    // A click on a column title (a column of the list): the sort column becomes it and the
    // direction flips, whichever column. Returns whether the title shows the ascending marker:
    // a column other than the one clicked last always does.
    bool titleClicked(const QString& column);

    // In Account Watch the symbol is read-only and the first column stays fixed.
    bool symbolEditable() const { return list_ == WatchList::Hot; }
    int fixedColumns() const { return list_ == WatchList::Account ? 1 : 0; }

    // The timer interval of a refresh button, 0 for "Off".
    static int timerInterval(RefreshInterval interval);

    // The stamp of a finished refresh: short date and long time, trimmed.
    static QString stampText(const QDateTime& moment);
    const QString& accountStamp() const { return accountStamp_; }
    const QString& watchStamp() const { return watchStamp_; }
    void restoreStamps(const QString& account, const QString& watch);

    bool busy() const { return busy_; }
    // RefreshPrices: busy while it runs; a call while busy returns AlreadyRunning and changes
    // nothing. A refresh that ends well stamps the current list with now; one that fails leaves
    // the stamp, and the page idle again.
    QuoteDownload::Outcome refreshPrices(Database& db, QuoteDownload& download,
                                         const QuoteSource& source, const QDateTime& now);

private:
    SortDirectionToggle ownToggle_;
    SortDirectionToggle* toggle_;
    WatchList list_ = WatchList::Account;
    ListOrder order_;
    QString lastClicked_;
    QString accountStamp_;
    QString watchStamp_;
    bool busy_ = false;
};

} // namespace holdfolio
