// The Update page's rules without widgets: title sorting with the toggle the Activity page
// shares, the refresh intervals, and the watch grid's model (texts, colours, typed prices).
#include "app/session/ActivityListState.h"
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
    void titleClicksFlipWhicheverColumn() {
        SortDirectionToggle shared;
        UpdatePageState state(&shared);
        state.showPage(QStringLiteral("SYMBOL"));
        QCOMPARE(state.order().column, QStringLiteral("Symbol"));
        QCOMPARE(state.list(), WatchList::Account);
        // (column, direction sorted, ascending marker shown)
        const QList<std::tuple<QString, QString, bool>> clicks = {
            {"COMPANY", " ASC", true},
            {"CURR_PRICE", " DESC", true}, // another column shows ascending
            {"CURR_PRICE", " ASC", true},
            {"CURR_PRICE", " DESC", false},
        };
        for (const auto& [column, direction, ascending] : clicks) {
            QCOMPARE(state.titleClicked(column), ascending);
            QCOMPARE(state.order().direction, direction);
            QCOMPARE(state.order().column, column);
        }
        // The Activity page's titles share the toggle: its click decides the next direction.
        ActivityListState activity(&shared);
        QVERIFY(activity.titleClicked(QStringLiteral("SECURITY"), QStringLiteral("Security")));
        QCOMPARE(shared.nextAscending, false);
        state.titleClicked(QStringLiteral("SYMBOL"));
        QCOMPARE(state.order().direction, QStringLiteral(" DESC"));
        // Showing the page starts over: sorted by symbol, the next click ascending.
        state.showPage(QStringLiteral("SYMBOL"));
        state.titleClicked(QStringLiteral("SYMBOL"));
        QCOMPARE(state.order().direction, QStringLiteral(" ASC"));
    }

    void refreshIntervals() {
        QCOMPARE(UpdatePageState::timerInterval(RefreshInterval::Off), 0);
        QCOMPARE(UpdatePageState::timerInterval(RefreshInterval::OneMinute), 60000);
        QCOMPARE(UpdatePageState::timerInterval(RefreshInterval::FiveMinutes), 300000);
        QCOMPARE(UpdatePageState::timerInterval(RefreshInterval::FifteenMinutes), 900000);
        QCOMPARE(watchMenuCaptions(QStringLiteral("IBM")).buyHot,
                 QStringLiteral("Buy Hot Stock [  IBM] and ADD to current Portifilo"));
    }

    void gridModel() {
        QTemporaryDir home;
        const QString path = createAccount(accountsRoot(home.path()), {QStringLiteral("M")});
        auto db = connectAccount(path);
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
        const auto at = [&](int row, const char* field) {
            return model.index(
                row,
                int(WatchListModel::fields(WatchList::Account).indexOf(QLatin1StringView(field))));
        };
        QCOMPARE(at(0, "CHANGE1").data(WatchListModel::CellColourRole).toUInt(),
                 WatchListModel::kDownColour);
        QVERIFY(at(0, "CHANGE1").data(WatchListModel::BoldRole).toBool());
        QCOMPARE(at(1, "CHANGE1").data(WatchListModel::CellColourRole).toUInt(),
                 WatchListModel::kUpColour);
        QCOMPARE(at(0, "G_L").data().toString(), QStringLiteral("-$10.00"));
        QVERIFY(at(0, "SECURITY").data(WatchListModel::CellColourRole) !=
                at(1, "SECURITY").data(WatchListModel::CellColourRole));
        QVERIFY(!(model.flags(at(0, "SYMBOL")) & Qt::ItemIsEditable));

        // A typed price: the row's value at once, and the card.
        QVERIFY(model.setData(at(0, "CURR_PRICE"), QStringLiteral("4.50")));
        QCOMPARE(at(0, "CURRVAL").data().toString(), QStringLiteral("$45.00"));
        QCOMPARE(at(0, "G_L").data().toString(), QStringLiteral("$25.00"));
        Statement card = db->prepare(QStringLiteral("SELECT CURR_PRICE FROM info"));
        QVERIFY(card.next());
        QCOMPARE(card.number(0), 4.5);
        QVERIFY(!model.setData(at(0, "CURR_PRICE"), QStringLiteral("four")));

        model.reload(db.get(), WatchList::Hot, {});
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.headerData(0, Qt::Horizontal, WatchListModel::FieldRole).toString(),
                 QStringLiteral("SYMBOL"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateState)
#include "test_update_state.moc"
