/*
 * Holds the Update page's current list, sort order, last-refresh stamps and busy flag, and runs
 * the quote download with them. showPage resets the sort column. titleClicked flips a direction
 * toggle that may be shared with another page. refreshPrices passes the current list and order to
 * QuoteDownload and, on success, stamps the list it refreshed.
 */
#include "app/session/UpdatePageState.h"

#include <QLocale>

namespace holdfolio {

WatchMenuCaptions watchMenuCaptions(const QString& symbol) {
    // The symbol is wrapped with two blanks inside the bracket, e.g. "IBM" gives "[  IBM]".
    const QString s = QStringLiteral("[  ") + symbol + u']';
    return {QStringLiteral("VIEW Securties Information for ") + s,
            QStringLiteral("SELL Stock ") + s,
            QStringLiteral("BUY Stock ") + s,
            QStringLiteral("Buy Hot Stock ") + s + QStringLiteral(" and ADD to current Portifilo"),
            QStringLiteral("DELETE Hot Stock ") + s,
            QStringLiteral("SHORT Stock ") + s,
            QStringLiteral("COVER Stock ") + s};
}

UpdatePageState::UpdatePageState(SortDirectionToggle* toggle)
    : toggle_(toggle ? toggle : &ownToggle_) {}

void UpdatePageState::showPage(const QString& firstColumn) {
    // The direction string is left as it was; only the next click's direction is reset to
    // ascending.
    order_.column = QStringLiteral("Symbol");
    toggle_->nextAscending = true;
    list_ = WatchList::Account;
    lastClicked_ = firstColumn;
}

bool UpdatePageState::titleClicked(const QString& column) {
    order_.column = column;
    order_.direction = toggle_->nextAscending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    // Because the toggle can be shared, a click on another page also decides this page's next
    // direction.
    toggle_->nextAscending = !toggle_->nextAscending;
    // Starting ascending, two clicks on Price give " ASC" (true) and then " DESC" (false). A click
    // on any other column after that returns true whichever direction it got.
    const bool sameColumn = column == lastClicked_;
    lastClicked_ = column;
    return !sameColumn || order_.direction == u" ASC";
}

int UpdatePageState::timerInterval(RefreshInterval interval) {
    // Intervals are in milliseconds: 60000 is one minute. An unlisted value falls through to 0,
    // like Off.
    switch (interval) {
    case RefreshInterval::Off:
        return 0;
    case RefreshInterval::OneMinute:
        return 60000;
    case RefreshInterval::FiveMinutes:
        return 300000;
    case RefreshInterval::FifteenMinutes:
        return 900000;
    }
    return 0;
}

QString UpdatePageState::stampText(const QDateTime& moment) {
    const QLocale locale = QLocale::system();
    // The trim drops the joining blank when the date or time text comes out empty.
    return (locale.toString(moment.date(), QLocale::ShortFormat) + u' ' +
            moment.time().toString(QStringLiteral("h:mm:ss AP")))
        .trimmed();
}

void UpdatePageState::restoreStamps(const QString& account, const QString& watch) {
    accountStamp_ = account.trimmed();
    watchStamp_ = watch.trimmed();
}

QuoteDownload::Outcome UpdatePageState::refreshPrices(Database& db, QuoteDownload& download,
                                                      const QuoteSource& source,
                                                      const QDateTime& now) {
    // Only a call made while a refresh is under way sees busy_; it changes neither the list nor
    // any stamp.
    if (busy_)
        return {QuoteDownload::Outcome::State::AlreadyRunning, {}};
    busy_ = true;
    QuoteDownload::Outcome outcome = download.refreshPrices(db, list_, order_, source);
    busy_ = false;
    if (outcome.state == QuoteDownload::Outcome::State::Done)
        (list_ == WatchList::Hot ? watchStamp_ : accountStamp_) = stampText(now);
    return outcome;
}

} // namespace holdfolio
