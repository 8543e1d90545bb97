/*
 * Holds, per arrangeable grid, the default visible and hidden names, the default widths and the
 * pair of layout tables, and turns name lists into field columns. GridLayout keeps one grid's
 * lists in memory: show applies the stored layout when readable, otherwise memory; close applies
 * what the arrangement window confirmed; store writes those lists to the tables or drops them.
 * Every application goes through applyLists, which maps names to fields with fieldForName, drops
 * unknown names and repeats, and falls back to the defaults when nothing would be visible. Names
 * in the lists and field names differ in case and by a few aliases, so matching ignores case.
 */
#include "app/session/ColumnLayouts.h"

#include "app/session/ActivityListState.h"
#include "app/store/Schema.h"

#include <QSet>

namespace holdfolio {
namespace {

// Table names go through schema::layoutTable; widths pair with visible names from the first on and
// may be fewer than them.
struct GridDefaults {
    const char* visibleTable;
    const char* hiddenTable;
    QStringList visible;
    QStringList hidden;
    QList<int> widths;
};

// The statics are built on the first call; Transactions breaks out to the final return, so that
// return also serves a value outside the enum.
const GridDefaults& defaultsOf(LayoutGrid grid) {
    // clang-format off
    static const GridDefaults transactions{
        "TransFields1", "TransFields2",
        {"Security", "Date", "Catagory", "Shares", "Price", "Commission", "Net", "Firm", "Memo"},
        {"Rec_Time", "L_S", "Acc_Type", "Acc_Method", "SellBasis", "SellGL", "Fees"},
        {104, 54, 64, 54, 54, 44, 59, 104, 129}};
    static const GridDefaults accountWatch{
        "AcctWatchFields1", "AcctWatchFields2",
        {"Symbol", "Curr_price", "TotShares", "HighPrice", "LowPrice", "Volume", "Change1",
         "CurrVal", "G_L", "Percent", "Quote_Date", "L_S", "News", "Bid", "Ask", "Low52", "High52",
         "Open", "PercentD", "PrevClose", "DivShare", "Qdate", "Memo", "Company", "Exchange",
         "Bidsize", "Asksize"},
        {},
        {49, 54, 54, 49, 49, 54, 54, 54, 64, 59, 44, 49, 14, 54, 54, 54, 54, 54, 54, 54, 54, 54,
         104, 104, 54}};
    static const GridDefaults hotWatch{
        "HotWatchFields1", "HotWatchFields2",
        {"Symbol", "Company", "Curr_price", "Highprice", "Lowprice", "Volume", "Change1",
         "PercentD", "Quote_Date", "News", "Exchange", "Bid", "Ask", "Low52", "High52", "Open",
         "PrevClose", "DivShare", "QDate", "Memo", "Bidsize", "Asksize"},
        {},
        {49, 104, 54, 49, 49, 54, 54, 54, 44, 14, 54, 54, 54, 54, 54, 54, 54, 54, 54, 104}};
    // clang-format on
    switch (grid) {
    case LayoutGrid::AccountWatch:
        return accountWatch;
    case LayoutGrid::HotWatch:
        return hotWatch;
    case LayoutGrid::Transactions:
        break;
    }
    return transactions;
}

QStringList readNames(Database& db, const Table& table) {
    // ORDER BY ROWID returns the names in the order replaceNames inserted them.
    Statement s = db.prepare(QStringLiteral("SELECT FNAME FROM ") + QLatin1StringView(table.name) +
                             QStringLiteral(" ORDER BY ROWID"));
    QStringList names;
    while (s.next())
        names.append(s.text(0).trimmed());
    return names;
}

// Empties the table and inserts names in list order so ROWIDs follow the list; it opens no
// transaction of its own, writeLayout supplies one.
void replaceNames(Database& db, const Table& table, const QStringList& names) {
    const QString name = QLatin1StringView(table.name);
    if (!db.hasTable(name))
        db.exec(table.createSql());
    db.exec(QStringLiteral("DELETE FROM ") + name);
    // WIDTH stays empty: widths are the grid's business while it shows.
    Statement insert =
        db.prepare(QStringLiteral("INSERT INTO ") + name + QStringLiteral(" (FNAME) VALUES (?)"));
    for (const QString& n : names) {
        insert.bind(1, schema::fitToColumn(table, u"FNAME", n.trimmed()));
        insert.run();
        // Reset so the same prepared insert can be bound and run again for the next name.
        insert.reset();
    }
}

} // namespace

ColumnLists defaultLists(LayoutGrid grid) {
    const GridDefaults& d = defaultsOf(grid);
    return {d.visible, d.hidden};
}

QList<int> defaultWidths(LayoutGrid grid) {
    return defaultsOf(grid).widths;
}

const Table& visibleTable(LayoutGrid grid) {
    return schema::layoutTable(QString::fromLatin1(defaultsOf(grid).visibleTable));
}

const Table& hiddenTable(LayoutGrid grid) {
    return schema::layoutTable(QString::fromLatin1(defaultsOf(grid).hiddenTable));
}

// The Transactions grid takes the Activity field table; the watch grids take their table's columns
// in declaration order.
QStringList gridFields(LayoutGrid grid) {
    QStringList out;
    if (grid == LayoutGrid::Transactions) {
        for (const ActivityField& f : activityFields())
            out.append(QLatin1StringView(f.name));
    } else {
        const Table& table = grid == LayoutGrid::AccountWatch ? schema::UpdateV : schema::HotWatch;
        for (const Column& c : table.columns)
            out.append(QLatin1StringView(c.name));
    }
    return out;
}

QString fieldForName(LayoutGrid grid, QStringView name, const QStringList& fields) {
    // Returns the entry of fields in its own spelling: "date" on any grid becomes XDATE and then
    // matches the XDATE entry.
    QStringView wanted = name.trimmed();
    const auto is = [&](const char* n) {
        return wanted.compare(QLatin1StringView(n), Qt::CaseInsensitive) == 0;
    };
    // Aliases are applied before matching, so a field literally named Date or Memo cannot be
    // reached.
    if (is("Date"))
        wanted = u"XDATE";
    else if (is("Memo"))
        wanted = u"XMEMO";
    else if (grid != LayoutGrid::Transactions && is("Percent"))
        wanted = u"XPERCENT";
    for (const QString& f : fields)
        if (wanted.compare(f, Qt::CaseInsensitive) == 0)
            return f;
    // Empty when no field matches; callers treat that as a name to drop.
    return {};
}

std::optional<ColumnLists> readStoredLayout(Database& db, LayoutGrid grid) {
    const Table& visible = visibleTable(grid);
    const Table& hidden = hiddenTable(grid);
    // Either table missing counts as no stored layout, so a half-present pair is ignored.
    if (!db.hasTable(QLatin1StringView(visible.name)) ||
        !db.hasTable(QLatin1StringView(hidden.name)))
        return std::nullopt;
    return ColumnLists{readNames(db, visible), readNames(db, hidden)};
}

void writeLayout(Database& db, LayoutGrid grid, const ColumnLists& lists) {
    // Both tables are replaced under one transaction.
    DbTransaction tx(db);
    replaceNames(db, visibleTable(grid), lists.visible);
    replaceNames(db, hiddenTable(grid), lists.hidden);
    tx.commit();
}

void dropLayout(Database& db, LayoutGrid grid) {
    DbTransaction tx(db);
    for (const Table* t : {&visibleTable(grid), &hiddenTable(grid)})
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + QLatin1StringView(t->name));
    tx.commit();
}

AppliedLayout applyLists(LayoutGrid grid, const ColumnLists& lists, const QStringList& shown,
                         const QStringList& fields) {
    AppliedLayout out;
    // Fields already placed, shared by both lists and the shown pass, so each field appears once
    // and the first list naming it decides where it goes.
    QSet<QString> named;
    const auto take = [&](const QStringList& names, QStringList& kept, bool visible) {
        for (const QString& name : names) {
            const QString field = fieldForName(grid, name, fields);
            if (field.isEmpty() || named.contains(field))
                continue;
            named.insert(field);
            // The trimmed name is kept as written, not the field, so the lists keep spellings like
            // "Date".
            kept.append(name.trimmed());
            if (visible)
                out.columns.append(field);
        }
    };
    take(lists.visible, out.lists.visible, true);
    take(lists.hidden, out.lists.hidden, false);
    // Example: visible {"Bogus"} places nothing, so the defaults are applied with fellBack set.
    if (out.lists.visible.isEmpty()) {
        const ColumnLists defaults = defaultLists(grid);
        // The nested call gets lists equal to the defaults, so if they also place nothing it
        // returns here and the recursion ends.
        if (lists == defaults)
            return out; // a grid without any of its default fields: nothing to fall back to
        AppliedLayout fallback = applyLists(grid, defaults, shown, fields);
        fallback.fellBack = true;
        return fallback;
    }
    // Fields named in neither list keep showing where they showed.
    for (const QString& s : shown) {
        const QString field = fieldForName(grid, s, fields);
        if (!field.isEmpty() && !named.contains(field)) {
            named.insert(field);
            out.columns.append(field);
        }
    }
    return out;
}

GridLayout::GridLayout(LayoutGrid grid) : GridLayout(grid, gridFields(grid)) {}

GridLayout::GridLayout(LayoutGrid grid, QStringList fields)
    : grid_(grid), fields_(std::move(fields)) {}

AppliedLayout GridLayout::show(Database* db, const QStringList& shown) {
    const ColumnLists defaults = defaultLists(grid_);
    // The transaction grid keeps its lists while the program runs; a watch mode starts from
    // its defaults each time it is shown.
    if (grid_ != LayoutGrid::Transactions)
        lists_ = defaults;
    else if (lists_.visible.isEmpty())
        lists_.visible = defaults.visible;
    std::optional<ColumnLists> stored;
    if (db) {
        try {
            stored = readStoredLayout(*db, grid_);
        } catch (const StoreError&) {
            // An unreadable layout is no reason not to show the grid: memory serves.
            stored.reset();
        }
    }
    // A stored layout wins over memory; lists_ then holds the cleaned lists, or the defaults after
    // a fallback.
    AppliedLayout applied = applyLists(grid_, stored ? *stored : lists_, shown, fields_);
    lists_ = applied.lists;
    return applied;
}

ColumnLists GridLayout::arrangementStart() const {
    ColumnLists defaults = defaultLists(grid_);
    if (lists_.visible.isEmpty())
        return defaults;
    ColumnLists out = lists_;
    // With the hidden list empty, default hidden names whose fields are not visible are offered;
    // e.g. a visible "Fees" keeps Fees off the hidden list.
    if (grid_ == LayoutGrid::Transactions && out.hidden.isEmpty()) {
        // Offer the default hidden names the visible list does not hold already.
        QSet<QString> visible;
        for (const QString& n : out.visible)
            visible.insert(fieldForName(grid_, n, fields_));
        for (const QString& n : defaults.hidden)
            if (!visible.contains(fieldForName(grid_, n, fields_)))
                out.hidden.append(n);
    }
    return out;
}

AppliedLayout GridLayout::resetLists(const QStringList& shown) {
    // The defaults are applied at once and replace memory; the tables are untouched until store.
    lists_ = defaultLists(grid_);
    AppliedLayout applied = applyLists(grid_, lists_, shown, fields_);
    lists_ = applied.lists;
    return applied;
}

std::optional<AppliedLayout> GridLayout::close(const Arrangement& window,
                                               const QStringList& shown) {
    // A cancelled window returns nothing and leaves lists_ as it was, including any earlier Reset.
    if (!window.confirmed)
        return std::nullopt;
    AppliedLayout applied = applyLists(grid_, window.lists, shown, fields_);
    lists_ = applied.lists;
    return applied;
}

void GridLayout::store(Database& db, const Arrangement& window) const {
    if (!window.confirmed)
        return;
    // An empty shown list appends nothing, so this compares memory with the cleaned defaults
    // alone; a match after Reset drops the tables, otherwise lists_ from close is written.
    if (window.reset && lists_ == applyLists(grid_, defaultLists(grid_), {}, fields_).lists)
        dropLayout(db, grid_);
    else
        writeLayout(db, grid_, lists_);
}

} // namespace holdfolio
