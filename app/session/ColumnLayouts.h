// Column layouts of the three arrangeable grids (the Activity page's transactions, the Update
// page's account watch and hot watch): which columns show, in which order. A layout is two
// ordered lists of column names, visible and hidden, kept per grid in a pair of account tables
// and, while the program runs, in memory. Here are the defaults, the name-to-field rules,
// reading and writing the tables, applying a pair of lists to a grid's columns, and the steps of
// the page show and of the arrangement window over them.
#pragma once

#include "app/store/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace holdfolio {

struct Table;

enum class LayoutGrid { Transactions, AccountWatch, HotWatch };

struct ColumnLists {
    QStringList visible;
    QStringList hidden;
    friend bool operator==(const ColumnLists&, const ColumnLists&) = default;
};

ColumnLists defaultLists(LayoutGrid grid);
// Widths in pixels (at the grid's standard font) for the first columns, from the first on.
QList<int> defaultWidths(LayoutGrid grid);
// The tables that keep the grid's visible and hidden names.
const Table& visibleTable(LayoutGrid grid);
const Table& hiddenTable(LayoutGrid grid);
// The fields the grid's list carries, in list order: the Activity list's fields, or the
// holdings / hot watch columns.
QStringList gridFields(LayoutGrid grid);

// The field of `fields` a column name stands for, ignoring case ("Date" is XDATE, "Memo" XMEMO,
// and on the watch grids "Percent" XPERCENT; any other name is the field's own); empty when the
// grid has no such field.
QString fieldForName(LayoutGrid grid, QStringView name, const QStringList& fields);

// The stored layout, names trimmed, in the order written; nothing when the grid's tables are
// missing (no arrangement was confirmed, or it was reset). Throws StoreError otherwise.
std::optional<ColumnLists> readStoredLayout(Database& db, LayoutGrid grid);
// Replaces the grid's stored layout with these lists, creating the tables when missing; in one
// transaction, so a failure leaves the layout stored before. Throws StoreError.
void writeLayout(Database& db, LayoutGrid grid, const ColumnLists& lists);
// Removes the grid's tables, so the defaults serve again. Throws StoreError.
void dropLayout(Database& db, LayoutGrid grid);

struct AppliedLayout {
    QStringList columns;   // the fields shown, in column order
    ColumnLists lists;     // the lists applied: names of no field, and repeats, left out
    bool fellBack = false; // the lists showed no column: the defaults were applied
};
// The grid's columns once the lists are applied to a grid showing `shown` (fields, in column
// order): the visible names' fields in list order, then any field named in neither list that
// was showing. Lists that show no column give the default layout.
AppliedLayout applyLists(LayoutGrid grid, const ColumnLists& lists, const QStringList& shown,
                         const QStringList& fields);

// What the arrangement window ends with.
struct Arrangement {
    ColumnLists lists;
    bool confirmed = false; // OK; anything else (Cancel, Escape, the frame's close) cancels
    bool reset = false;     // Reset was pressed while it was open
};

// One grid's layout while the program runs: its in-memory lists and the steps over them. The
// lists belong to the open account: forget() them when another is opened.
class GridLayout {
public:
    explicit GridLayout(LayoutGrid grid);
    // A grid whose list carries these fields (the watch grids add computed ones).
    GridLayout(LayoutGrid grid, QStringList fields);

    LayoutGrid grid() const { return grid_; }
    const QStringList& fields() const { return fields_; }
    const ColumnLists& lists() const { return lists_; }
    void forget() { lists_ = {}; }

    // The page (or watch mode) is shown: the defaults fill empty lists (the watch grids take
    // them every time), the stored layout is applied, or the in-memory lists when there is none
    // or it cannot be read. db may be null (no account).
    AppliedLayout show(Database* db, const QStringList& shown);

    // The lists the arrangement window starts with.
    ColumnLists arrangementStart() const;
    // Reset in the window: the in-memory lists become the defaults and apply at once.
    AppliedLayout resetLists(const QStringList& shown);
    // The window closed. Cancelled: nothing more happens (a Reset pressed before has changed
    // the lists in memory already) and nothing is returned. Otherwise its lists go into memory
    // and are applied.
    std::optional<AppliedLayout> close(const Arrangement& window, const QStringList& shown);
    // Then the account keeps what the window ended with: the tables take its lists, or are
    // dropped when Reset brought the defaults back and they stayed; nothing when cancelled.
    // Throws StoreError; the stored layout is then as it was before.
    void store(Database& db, const Arrangement& window) const;

private:
    LayoutGrid grid_;
    QStringList fields_;
    ColumnLists lists_;
};

} // namespace holdfolio
