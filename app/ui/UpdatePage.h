// The Update page: the grid (grdStockUpdate) over Account Watch (the holdings) or Hot Watch,
// price refreshes by hand (the "Update Stocks" tab, the pop-up's "Live Update NOW", the live
// panel's button) or by TimerUpdate, the floating live panel (pnlLive) with the list choice,
// refresh interval and last-update stamps, the pop-up menu (mnuQuickInfo) and the Hot Watch
// edits, the security chart window's triggers ("Stock Chart", "Show Chart", a click on a row), the
// trade commands handed to the entry form, each list's column layout and the grid's font; and the
// bottom panel whose check boxes hold settings ("Show Hotwatch Panel", "Show Boarder", "Show
// MTime"). The rules live in UpdatePageState and the market layer.
#pragma once

#include "app/session/ColumnLayouts.h"
#include "app/session/EntryStart.h"
#include "app/session/UpdatePageState.h"
#include "app/session/WatchListModel.h"
#include "app/ui/Page.h"

#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTableView;
class QTimer;
class QGroupBox;

namespace holdfolio {

class Account;
class HttpClient;
class QuoteDownload;
class Settings;
struct SettingsRead;

class UpdatePage : public Page {
    Q_OBJECT
public:
    // updatePrices is the menu command "&Update Stock Prices", which the show step may disable.
    explicit UpdatePage(QAction* updatePrices, QWidget* parent = nullptr);
    ~UpdatePage() override;

    // What the page works with: the open account (null when none), the settings (quote
    // source and its secrets), the quote client, the data folder and the sort toggle the
    // Activity page shares.
    struct Services {
        std::function<Account*()> account;
        Settings* settings = nullptr;
        HttpClient* client = nullptr;
        QString dataFolder;
        SortDirectionToggle* toggle = nullptr;
    };
    void setServices(const Services& services);

    bool showHotwatchPanel() const;
    bool showBorder() const;
    bool showMTime() const;
    void setShowHotwatchPanel(bool show);
    void setShowBorder(bool show);
    void setShowMTime(bool show);
    // The "IndicesCountry" setting: "-1" disables "&Update Stock Prices" when the page shows.
    void setIndicesCountry(const QString& value) { indicesCountry_ = value; }
    // The stored refresh interval and stamps, applied when the page shows.
    void applyRead(const SettingsRead& read);
    // The checked refresh button, for a save; before the page was shown, the stored one.
    std::optional<RefreshInterval> checkedRefresh() const;
    bool hotWatchCurrent() const { return state_.list() == WatchList::Hot; }

    void showStep() override;
    void leaveStep() override;
    QWidget* firstFocus() const override;

    // RefreshPrices: one refresh of the current list, then FinishRefresh. Does nothing while
    // one runs or without an account.
    void refreshPrices();
    void selectWatchList(WatchList list);

    // The pop-up "Arrange Columns": the arrangement window for the watch list shown, modally.
    void arrangeColumns();
    // The grid's font description ("FontStockUpdate"); applied at the next show when long
    // enough.
    void setFontDescription(const QString& text) { fontText_ = text; }
    const QString& fontDescription() const { return fontText_; }
    const GridLayout& columnLayout(WatchList list) const {
        return list == WatchList::Hot ? hotLayout_ : accountLayout_;
    }

    // The current row's SYMBOL as the grid shows it (the first row's until one is chosen);
    // empty when the list is.
    QString currentSymbol() const;
    // Puts tabUpdate back on its first tab without running the tab's step.
    void selectFirstTab();

    const UpdatePageState& state() const { return state_; }
    WatchListModel& model() { return model_; }
    QTableView* grid() const { return grid_; }
    QMenu* quickMenu() const { return menu_; }

signals:
    // A check box was clicked: the settings are saved.
    void settingClicked();
    // A refresh starts (true) or ends (false): the main menus follow.
    void busyChanged(bool busy);
    // The quote source needs the Service Login and none is stored.
    void loginNeeded();
    // The stamps to store ("LastUpdateWatch", "LastUpdateAccount").
    void stampsChanged(const QString& watch, const QString& account);
    // A trade command of the pop-up menu for the current row: the entry form takes it over.
    void tradeRequested(holdfolio::StartKind kind, const holdfolio::WatchHandOver& row);
    // The arrangement window gave the grid another font: the settings keep its description.
    void fontDescriptionChanged(const QString& text);
    // The "Stock Chart" tab or the pop-up's "Show Chart": the chart of the current row, when it
    // has a symbol.
    void chartRequested(const QString& gridSymbol);
    // A click on a cell: an open chart window follows the row.
    void rowClicked(const QString& gridSymbol);
    // The page was left while no refresh runs: an open chart window goes.
    void chartReleased();
    void webStatus(const QString& text);
    void symbolStatus(const QString& symbol);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLivePanel();
    void buildMenu();
    // Opens the grid over the current list; rebuild first refills the holdings (every opening
    // does, except the one that ends a refresh, which shows what the download stored).
    void reloadGrid(bool rebuild = true);
    void setBusy(bool busy);
    void setRefreshInterval(RefreshInterval interval);
    void checkRefresh(RefreshInterval interval);
    void showStamps();
    void titleClicked(int section);
    void tabChanged(int index);
    void requestChart();
    void rewriteCaptions();
    void addHotWatchRow();
    void deleteHotWatchRow(bool ask);
    void placeFrozenColumn();
    // The column layout of the list shown, each time a list is shown.
    void applyLayout();
    void applyColumns(const AppliedLayout& applied);
    void applyFont();
    void trade(StartKind kind);
    Account* account() const;

    QAction* updatePrices_;
    Services services_;
    UpdatePageState state_;
    WatchListModel model_;
    std::unique_ptr<QuoteDownload> download_;
    QTabBar* tabs_;
    QTableView* grid_;
    GridLayout accountLayout_{LayoutGrid::AccountWatch, WatchListModel::fields(WatchList::Account)};
    GridLayout hotLayout_{LayoutGrid::HotWatch, WatchListModel::fields(WatchList::Hot)};
    QPointer<Account> layoutAccount_; // the account the in-memory layouts belong to
    QString fontText_;
    QTableView* frozen_; // the fixed first column of Account Watch
    QGroupBox* live_;
    QRadioButton* accountWatch_;
    QRadioButton* hotWatch_;
    QRadioButton* refreshButtons_[4];
    QPushButton* refreshNow_;
    QLabel* acctStamp_;
    QLabel* watchStamp_;
    QLabel* status_;
    QProgressBar* progress_;
    QTimer* timer_;
    QMenu* menu_ = nullptr;
    QAction* viewInfo_ = nullptr;
    QAction* tradeActions_[5] = {};
    QAction* accountOptions_ = nullptr;
    QAction* hotOptions_ = nullptr;
    QAction* addHot_ = nullptr;
    QAction* deleteHot_ = nullptr;
    QAction* accountWatchItem_ = nullptr;
    QAction* hotWatchItem_ = nullptr;
    QAction* showPanelItem_ = nullptr;
    QAction* arrangeItem_ = nullptr;
    QCheckBox* showHotwatchPanel_;
    QCheckBox* showBorder_;
    QCheckBox* showMTime_;
    QString indicesCountry_ = QStringLiteral("0");
    std::optional<RefreshInterval> storedRefresh_;
    QString storedAccountStamp_;
    QString storedWatchStamp_;
    QPoint dragFrom_;
};

} // namespace holdfolio
