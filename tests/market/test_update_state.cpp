// The Update page's rules without widgets: title sorting with the toggle the Activity page
// shares, the refresh intervals, the watch grid's model (texts, colours, typed prices, columns)
// and the entries its trade commands start.
#include "app/session/ActivityListState.h"
#include "app/session/EntryStart.h"
#include "app/session/UpdatePageState.h"
#include "app/session/WatchListModel.h"
#include "app/store/Accounts.h"
#include "app/store/Rows.h"
#include "common/Paths.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QtTest>

using namespace holdfolio;

class TestUpdateState : public QObject {
    Q_OBJECT

private slots:
    // The Update and Activity pages share one SortDirectionToggle, so every title click flips the
    // direction whichever column it lands on. A page's own state keeps only the column.
    void titleClicksFlipWhicheverColumn() {
        SortDirectionToggle shared;
        UpdatePageState state(&shared);
        state.showPage(QStringLiteral("SYMBOL"));
        QCOMPARE(state.order().column, QStringLiteral("Symbol"));
        // Showing the page with SYMBOL sorts by the symbol column and selects the account's watch
        // list.
        QCOMPARE(state.list(), WatchList::Account);
        // (column, direction sorted, ascending marker shown)
        const QList<std::tuple<QString, QString, bool>> clicks = {
            {"COMPANY", " ASC", true},
            {"CURR_PRICE", " DESC", true}, // another column shows ascending
            {"CURR_PRICE", " ASC", true},
            {"CURR_PRICE", " DESC", false},
        };
        // The directions run ASC, DESC, ASC, DESC across columns. The first click on CURR_PRICE is
        // already descending because the click before it, on COMPANY, took ascending. The returned
        // marker is false only on the last row, a repeat click on the same column going
        // descending.
        for (const auto& [column, direction, ascending] : clicks) {
            QCOMPARE(state.titleClicked(column), ascending);
            QCOMPARE(state.order().direction, direction);
            QCOMPARE(state.order().column, column);
        }
        // The Activity page's titles share the toggle: its click decides the next direction.
        ActivityListState activity(&shared);
        // After the four clicks the toggle would give ascending next. The Activity click uses that
        // and leaves nextAscending false, so the Update page's following click on SYMBOL sorts
        // descending.
        QVERIFY(activity.titleClicked(QStringLiteral("SECURITY"), QStringLiteral("Security")));
        QCOMPARE(shared.nextAscending, false);
        state.titleClicked(QStringLiteral("SYMBOL"));
        QCOMPARE(state.order().direction, QStringLiteral(" DESC"));
        // Showing the page starts over: sorted by symbol, the next click ascending.
        state.showPage(QStringLiteral("SYMBOL"));
        state.titleClicked(QStringLiteral("SYMBOL"));
        QCOMPARE(state.order().direction, QStringLiteral(" ASC"));
    }

    // Intervals are in milliseconds, with Off giving 0. For example, five minutes is 5 × 60 × 1000
    // = 300000.
    void refreshIntervals() {
        QCOMPARE(UpdatePageState::timerInterval(RefreshInterval::Off), 0);
        QCOMPARE(UpdatePageState::timerInterval(RefreshInterval::OneMinute), 60000);
        QCOMPARE(UpdatePageState::timerInterval(RefreshInterval::FiveMinutes), 300000);
        QCOMPARE(UpdatePageState::timerInterval(RefreshInterval::FifteenMinutes), 900000);
        // The caption has two spaces before this three-letter symbol inside the brackets.
        QCOMPARE(watchMenuCaptions(QStringLiteral("IBM")).buyHot,
                 QStringLiteral("Buy Hot Stock [  IBM] and ADD to current Portifilo"));
    }

    // Builds a fresh account in a temporary home, with one card row in info and two rows in
    // UpdateV; the second row has only its names and a rising change. The tester checks the
    // model's Qt contract on every call.
    void gridModel() {
        QTemporaryDir home;
        const QString path = createAccount(accountsRoot(home.path()), {QStringLiteral("M")});
        auto db = connectAccount(path);
        // This card holds the price that a typed price is written back to.
        insertRow(*db, schema::info, {{"SECURITY", "Acme"}, {"CURR_PRICE", 1.0}});
        insertRow(*db, schema::UpdateV,
                  {{"SECURITY", "Acme"},
                   {"SYMBOL", "ACME"},
                   {"TOTSHARES", 10.0},
                   {"NET", 20.0},
                   {"L_S", "L"},
                   {"CURR_PRICE", 1.0},
                   {"CHANGE1", "-0.25"},
                   {"G_L", -10.0}});
        insertRow(*db, schema::UpdateV,
                  {{"SECURITY", "Beta"}, {"SYMBOL", "BETA"}, {"CHANGE1", "+0.10"}});
        WatchListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.reload(db.get(), WatchList::Account, {});
        QCOMPARE(model.rowCount(), 2);
        // Maps a field name to its column through the Account list's full field list. That matches
        // the model's columns only until setColumns narrows them below.
        const auto at = [&](int row, const char* field) {
            return model.index(
                row,
                int(WatchListModel::fields(WatchList::Account).indexOf(QLatin1StringView(field))));
        };
        // CHANGE1 is stored as signed text: "-0.25" gives the down colour and bold, and "+0.10"
        // the up colour.
        QCOMPARE(at(0, "CHANGE1").data(WatchListModel::CellColourRole).toUInt(),
                 WatchListModel::kDownColour);
        QVERIFY(at(0, "CHANGE1").data(WatchListModel::BoldRole).toBool());
        QCOMPARE(at(1, "CHANGE1").data(WatchListModel::CellColourRole).toUInt(),
                 WatchListModel::kUpColour);
        // G_L is shown as money with the sign before the dollar, so −10 becomes "-$10.00".
        QCOMPARE(at(0, "G_L").data().toString(), QStringLiteral("-$10.00"));
        QVERIFY(at(0, "SECURITY").data(WatchListModel::CellColourRole) !=
                at(1, "SECURITY").data(WatchListModel::CellColourRole));
        QVERIFY(!(model.flags(at(0, "SYMBOL")) & Qt::ItemIsEditable));

        // A typed price: the row's value at once, and the card.
        QVERIFY(model.setData(at(0, "CURR_PRICE"), QStringLiteral("4.50")));
        QCOMPARE(at(0, "CURRVAL").data().toString(), QStringLiteral("$45.00"));
        QCOMPARE(at(0, "G_L").data().toString(), QStringLiteral("$25.00"));
        // The price also reaches the card in info, read straight from the database.
        Statement card = db->prepare(QStringLiteral("SELECT CURR_PRICE FROM info"));
        QVERIFY(card.next());
        QCOMPARE(card.number(0), 4.5);
        // Text that does not parse as a number is refused, and setData returns false.
        QVERIFY(!model.setData(at(0, "CURR_PRICE"), QStringLiteral("four")));

        // A layout picks the columns among the list's fields; the hand-over reads the row, not
        // the columns.
        model.setColumns({"CURR_PRICE", "SYMBOL", "NEWS"});
        QCOMPARE(model.columns(), (QStringList{"CURR_PRICE", "SYMBOL"}));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("ACME"));
        // handOver reads security, symbol and side from the row itself, so it works even though
        // SECURITY and L_S are no longer shown. Its price is the displayed CURR_PRICE text.
        const WatchHandOver acme = model.handOver(0);
        QCOMPARE(acme.security, QStringLiteral("Acme"));
        QCOMPARE(acme.symbol, QStringLiteral("ACME"));
        QCOMPARE(acme.side, QStringLiteral("L"));
        QCOMPARE(acme.price, model.index(0, 0).data().toString());

        // Reloading another list replaces the columns with that list's full fields; the new
        // account has no Hot rows.
        model.reload(db.get(), WatchList::Hot, {});
        QCOMPARE(model.columns(), WatchListModel::fields(WatchList::Hot));
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.headerData(0, Qt::Horizontal, WatchListModel::FieldRole).toString(),
                 QStringLiteral("SYMBOL"));
    }

    // A watch-grid trade starts as the menu command of its kind with the row's values; a sale
    // starts even without an open position, which the menu's would refuse.
    void watchEntriesStartAsTheMenuCommands() {
        // WatchHandOver's values are security, symbol, an empty side, memo, exchange and price.
        // SelectedRow's are security, side, firm and category.
        QTemporaryDir home;
        const QString path = createAccount(accountsRoot(home.path()), {QStringLiteral("W")});
        auto db = connectAccount(path);
        const WatchHandOver watch{
            QStringLiteral("Gamma Corp"), QStringLiteral("GAM"),  {},
            QStringLiteral("tip"),        QStringLiteral("NYSE"), QStringLiteral("12.5")};
        const SelectedRow row{QStringLiteral("Gamma Corp"), QStringLiteral("L"),
                              QStringLiteral("Schwab"), QStringLiteral("Buy")};
        const QDate today(2026, 12, 1);

        // A buy takes price, memo, symbol and exchange from the watch row. It leaves the security
        // editable and the firm empty, and its side is L while the watch row's side is empty.
        EntryStart buy = startWatchEntry(*db, StartKind::Buy, watch, row, today);
        QVERIFY(buy.setup && !buy.refusal);
        QCOMPARE(buy.setup->caption, QStringLiteral("Buy"));
        QCOMPARE(buy.setup->draft.security, QStringLiteral("Gamma Corp"));
        QVERIFY(buy.setup->securityEnabled);
        QCOMPARE(buy.setup->draft.price, QStringLiteral("12.5"));
        QCOMPARE(buy.setup->draft.memo, QStringLiteral("tip"));
        QCOMPARE(buy.setup->draft.side, QStringLiteral("L"));
        QVERIFY(buy.setup->draft.firm.isEmpty());
        QCOMPARE(buy.setup->cardSymbol, QStringLiteral("GAM"));
        QCOMPARE(buy.setup->cardExchange, QStringLiteral("NYSE"));

        // The new account has no open position, so the menu start gives no setup. The watch start
        // still gives one, with the security locked, the firm taken from the selected row, no
        // price and a closed position.
        for (const StartKind kind : {StartKind::Sell, StartKind::Cover}) {
            QVERIFY(!startEntry(*db, kind, row, StartOrigin::Menu, true, today).setup);
            const EntryStart sale = startWatchEntry(*db, kind, watch, row, today);
            QVERIFY(sale.setup && !sale.refusal);
            QCOMPARE(sale.setup->draft.security, QStringLiteral("Gamma Corp"));
            QVERIFY(!sale.setup->securityEnabled);
            QCOMPARE(sale.setup->draft.firm, QStringLiteral("Schwab"));
            QVERIFY(sale.setup->draft.price.isEmpty());
            QVERIFY(!sale.setup->draft.position.open);
        }
        // A selected row whose category is Cash-Div makes a sale return a refusal instead of a
        // setup.
        const EntryStart onCashDividend = startWatchEntry(
            *db, StartKind::Sell, watch,
            {QStringLiteral("Gamma Corp"), {}, {}, QStringLiteral("Cash-Div")}, today);
        QVERIFY(!onCashDividend.setup && onCashDividend.refusal);
        // A dividend started from the watch grid gives neither a setup nor a refusal.
        QVERIFY(!startWatchEntry(*db, StartKind::Dividend, watch, row, today).setup);
        QVERIFY(!startWatchEntry(*db, StartKind::Dividend, watch, row, today).refusal);
    }
};

// Runs under a QCoreApplication, since these checks need no widgets.
QTEST_GUILESS_MAIN(TestUpdateState)
#include "test_update_state.moc"
