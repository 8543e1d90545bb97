// The Activity page's transaction list without widgets: which rows it lists (pick, view, "All"),
// in which order (sort field, direction and the toggle the grid titles share), the statement
// that lists them, and the deletion of one listed row.
#pragma once

#include "app/store/Database.h"
#include "app/valuation/Holdings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace holdfolio {

inline constexpr const char* kCashTrans = "Cash Trans";

// One field of the list: its column, its title and how its values are shown. The one table of
// the list's fields; the grid's columns are names from it.
struct ActivityField {
    enum class Kind { Text, Date, DateTime, Number };
    const char* name;  // the invest column
    const char* title; // the grid's title; the field name where the list gives none
    Kind kind;
    const char* picture; // display picture of a Number; empty: shown in full
    int widthChars;      // 0: the grid's default width
    bool visibleAtStart;
};
const QList<ActivityField>& activityFields();
// The field with this name (any case), or null.
const ActivityField* activityField(QStringView name);
// The start layout: the names of the visible fields, in field order, and of the hidden ones.
QStringList defaultVisibleFields();
QStringList defaultHiddenFields();

// Which way the next title click sorts. One toggle serves every grid that sorts by title click
// (the Activity list and the Update page's watch grid); each page's show step resets it.
struct SortDirectionToggle {
    bool nextAscending = true;
};

// The list statement: SQL text with only fixed names in it, and the values bound in order.
struct ListStatement {
    QString sql;
    QVariantList parameters;
};

class ActivityListState {
public:
    enum class View { Stocks, Firm };

    // toggle is shared with the other title-sorted grid; null uses one of this state's own.
    explicit ActivityListState(SortDirectionToggle* toggle = nullptr);

    const QString& pick() const { return pick_; }
    View view() const { return view_; }
    // The direction toggle this list shares with the Update page's grid.
    SortDirectionToggle* sortToggle() const { return toggle_; }
    // The "All" box as checked; the list shows every row only once a reload followed.
    bool all() const { return all_; }
    // The sort as "Sort Order:" shows it: the column name, one blank and the direction text.
    const QString& sortText() const { return sortText_; }
    // The field sorted by and whether descending.
    const QString& sortField() const { return sortField_; }
    bool descending() const { return descending_; }

    // The page becomes visible: every row, newest first, the Date sort marked descending, the
    // toggle reset so that the next title click sorts ascending. The pick survives.
    void showStep();
    // A security (Stocks) or firm (Brokerage Firm) chosen in the pick box: "All" goes off.
    void choosePick(const QString& pick);
    void setAll(bool all);
    // "Stocks" / "Brokerage Firm": the pick is cleared, so until the next pick (with "All" off)
    // nothing is listed.
    void chooseView(View view);
    // A click on the title of the column showing this field (a name from activityFields());
    // the direction alternates with every click, whichever column. False for an unknown name.
    bool titleClicked(const QString& field, const QString& columnTitle);
    // The column layout was reset: the list sorts by date (and record time) again, in the
    // direction in force.
    void sortByDate();

    // The Update page's "SELL/COVER Selected Stock": the list narrows to that security.
    void handOverTrade(const QString& security, const QString& side);
    const QString& handedOverSide() const { return handedSide_; }

    // The row the cursor stood on (0-based), put back after every reload.
    int rememberedRow = 0;

    // The statement listing the rows in force (their columns).
    ListStatement listStatement(const QString& columns = QStringLiteral("ROWID")) const;
    // The firm view the figures are computed under.
    valuation::FirmFilter firmFilter() const;

private:
    SortDirectionToggle ownToggle_;
    SortDirectionToggle* toggle_;
    QString pick_;
    View view_ = View::Stocks;
    bool all_ = true;
    bool listAll_ = true; // what the list shows: unchecking "All" does not narrow it by itself
    QString sortField_ = QStringLiteral("XDATE");
    bool descending_ = true;
    QString sortText_;
    QString handedSide_;
};

// The pick box's list: the securities (Stocks) or the brokerage firms listed rows carry, each
// trimmed, once, in name order.
QStringList pickList(Database& db, ActivityListState::View view);

// The hint on a pop-up command whose window is not built yet.
inline constexpr const char* kNotAvailableYet = "Not available yet in this release of Holdfolio";

// One item of the grid's pop-up menu, its caption rewritten for the current row's security.
struct QuickMenuItem {
    const char* objectName;
    QString caption;
    bool enabled; // VIEW (the card window comes with the cards) and FIXED INTEREST are not
    bool separatorAfter;
};
QList<QuickMenuItem> quickMenuItems(const QString& security);

// The question asked before a listed row of this security is deleted.
QString deleteQuestion(const QString& security);

// Deletes the invest row with this ROWID, and nothing else, then restates the average-cost
// basis of the security's later sales, all in one transaction. False when the row is not
// there any more (another program removed it); nothing changes then.
bool deleteListedTransaction(Database& db, qint64 rowid);

} // namespace holdfolio
