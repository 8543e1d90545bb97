/*
 * Builds the Update page: a tab bar, a quote grid over a WatchListModel seen through a colouring
 * proxy, a second view that pins the first column, a status row, three setting boxes, a draggable
 * floating live panel and a right-click menu. state_ holds the chosen list, sort order, stamps and
 * busy flag, and each change of list, order or account reloads the rows from the account's
 * database and puts that list's column layout back on. setServices must run first; without an
 * account, a client or settings, refreshes do nothing. showStep and leaveStep bracket the page's
 * visible time, and the refresh timer runs only between them.
 */
#include "app/ui/UpdatePage.h"

#include "app/market/QuoteDownload.h"
#include "app/session/QuoteSettings.h"
#include "app/session/SecurityChartState.h"
#include "app/store/Account.h"
#include "app/ui/ArrangeColumnsDialog.h"
#include "app/ui/FontDescriptionQt.h"
#include "app/ui/MessageBox.h"
#include "app/valuation/Holdings.h"
#include "common/http/HttpClient.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace holdfolio {
namespace {

// Cell colours from the model: white text, CHANGE1 bold in the grid's font.
class WatchColours : public QIdentityProxyModel {
public:
    explicit WatchColours(QObject* parent) : QIdentityProxyModel(parent) {}
    QWidget* grid = nullptr;
    // Background is the model's CellColourRole read as a packed RGB number; text is white in every
    // cell; a bold cell takes the grid's current font, so a font put on by applyFont carries into
    // bold cells too, and a default QFont is used while grid is unset.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole)
            return QColor(
                QRgb(QIdentityProxyModel::data(index, WatchListModel::CellColourRole).toUInt()));
        if (role == Qt::ForegroundRole)
            return QColor(Qt::white);
        if (role == Qt::FontRole &&
            QIdentityProxyModel::data(index, WatchListModel::BoldRole).toBool()) {
            QFont f = grid ? grid->font() : QFont();
            f.setBold(true);
            return f;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Index i here belongs to refreshButtons_[i]; the button clicks, checkedRefresh and checkRefresh
// all rely on this order.
constexpr RefreshInterval kIntervals[] = {RefreshInterval::Off, RefreshInterval::OneMinute,
                                          RefreshInterval::FiveMinutes,
                                          RefreshInterval::FifteenMinutes};

} // namespace

UpdatePage::UpdatePage(QAction* updatePrices, QWidget* parent)
    : Page(parent), updatePrices_(updatePrices) {
    setObjectName(QStringLiteral("sTabSheet3"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tabUpdate"));
    for (const char* t : kUpdateTabs)
        tabs_->addTab(QLatin1StringView(t));
    tabs_->setExpanding(false);
    layout->addWidget(tabs_);
    connect(tabs_, &QTabBar::currentChanged, this, &UpdatePage::tabChanged);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grdStockUpdate"));
    auto* colours = new WatchColours(this);
    colours->setSourceModel(&model_);
    colours->grid = grid_;
    // Both views use this one proxy, so the pinned column shows the same colours and bold cells.
    grid_->setModel(colours);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // Row height is the font height plus 6 pixels; applyFont recomputes it for both views after a
    // font change.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setSortIndicatorShown(false);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter takes the Delete key on the grid to remove a Hot Watch row.
    grid_->installEventFilter(this);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &UpdatePage::titleClicked);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(grid_->viewport()->mapToGlobal(at)); });
    layout->addWidget(grid_, 1);

    // The fixed first column of Account Watch: a second view over the same rows.
    frozen_ = new QTableView(grid_);
    frozen_->setObjectName(QStringLiteral("grdStockUpdateFixed"));
    frozen_->setModel(colours);
    frozen_->setSelectionModel(grid_->selectionModel());
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->verticalHeader()->setDefaultSectionSize(grid_->verticalHeader()->defaultSectionSize());
    frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    frozen_->viewport()->stackUnder(grid_->viewport());
    // Each scroll bar drives the other so the pinned rows move with the grid; setValue with an
    // unchanged value emits nothing, which stops the pair from looping.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged,
            grid_->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(grid_->verticalScrollBar(), &QAbstractSlider::valueChanged,
            frozen_->verticalScrollBar(), &QAbstractSlider::setValue);
    // Any column resize refits the overlay, whose width follows column 0.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { placeFrozenColumn(); });
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &UpdatePage::titleClicked);
    frozen_->hide();
    // A click on a cell, the fixed column's too.
    for (QTableView* view : {grid_, frozen_})
        connect(view, &QTableView::clicked, this, [this] {
            // The current index comes from the shared selection model, so this is right for clicks
            // in either view; with no rows the symbol is empty.
            const QString symbol = currentSymbol();
            viewInfo_->setText(watchMenuCaptions(symbol.trimmed()).viewInfo);
            emit rowClicked(symbol);
        });

    auto* statusRow = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(4, 2, 4, 2);
    status_ = new QLabel(QLatin1StringView(kIdleStatus), statusRow);
    status_->setObjectName(QStringLiteral("lblWebStatus"));
    progress_ = new QProgressBar(statusRow);
    progress_->setObjectName(QStringLiteral("prgRefresh"));
    // A 0..0 range makes the bar a busy indicator with no percentage; setBusy shows it.
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(160);
    progress_->hide();
    statusLayout->addWidget(status_, 1);
    statusLayout->addWidget(progress_);
    layout->addWidget(statusRow);
    // Statuses the page emits itself and those forwarded from QuoteDownload in setServices both
    // land in the label.
    connect(this, &UpdatePage::webStatus, status_, &QLabel::setText);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("sPanel4"));
    auto* row = new QHBoxLayout(panel);
    // Each box reports only user clicks; setChecked from setShow* raises no clicked signal, so
    // loading settings does not trigger a save.
    const auto box = [panel, row, this](const char* name, const char* caption) {
        auto* b = new QCheckBox(QLatin1StringView(caption), panel);
        b->setObjectName(QLatin1StringView(name));
        row->addWidget(b);
        connect(b, &QCheckBox::clicked, this, &UpdatePage::settingClicked);
        return b;
    };
    showHotwatchPanel_ = box("optHide", "Show Hotwatch Panel");
    showBorder_ = box("optPage", "Show Boarder");
    showMTime_ = box("optMrkTime", "Show MTime");
    row->addStretch(1);
    layout->addWidget(panel);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerUpdate"));
    connect(timer_, &QTimer::timeout, this, &UpdatePage::refreshPrices);

    buildLivePanel();
    buildMenu();
    // toggled fires on changes from code as well, so the menu item and setShowHotwatchPanel keep
    // the panel and the menu check in step.
    connect(showHotwatchPanel_, &QCheckBox::toggled, this, [this](bool on) {
        live_->setVisible(on);
        showPanelItem_->setChecked(on);
    });
}

UpdatePage::~UpdatePage() = default;

void UpdatePage::buildLivePanel() {
    // Not added to any layout, so it floats over the grid; the event filter lets it be dragged by
    // its frame.
    live_ = new QGroupBox(QLatin1StringView(kLivePanelTitle), this);
    live_->setObjectName(QStringLiteral("pnlLive"));
    live_->setAutoFillBackground(true);
    live_->setCursor(Qt::SizeAllCursor);
    live_->installEventFilter(this);
    auto* layout = new QVBoxLayout(live_);

    auto* watch = new QGroupBox(live_);
    watch->setObjectName(QStringLiteral("cboWatch"));
    auto* watchLayout = new QHBoxLayout(watch);
    accountWatch_ = new QRadioButton(QLatin1StringView(kAccountWatchCaption), watch);
    hotWatch_ = new QRadioButton(QLatin1StringView(kHotWatchCaption), watch);
    accountWatch_->setChecked(true);
    watchLayout->addWidget(accountWatch_);
    watchLayout->addWidget(hotWatch_);
    layout->addWidget(watch);
    connect(accountWatch_, &QRadioButton::clicked, this,
            [this] { selectWatchList(WatchList::Account); });
    connect(hotWatch_, &QRadioButton::clicked, this, [this] { selectWatchList(WatchList::Hot); });

    auto* refresh = new QHBoxLayout;
    refresh->addWidget(new QLabel(QStringLiteral("Refresh:"), live_));
    static const char* const names[] = {"optRefreshOff", "optRefresh", "optRefresh5",
                                        "optRefresh15"};
    static const char* const captions[] = {"Off", "1 m", "5 m", "15 m"};
    auto* group = new QButtonGroup(live_);
    // The group makes the four exclusive; a click sets the timer, while checkRefresh sets a button
    // from code.
    for (int i = 0; i < 4; ++i) {
        refreshButtons_[i] = new QRadioButton(QLatin1StringView(captions[i]), live_);
        refreshButtons_[i]->setObjectName(QLatin1StringView(names[i]));
        group->addButton(refreshButtons_[i]);
        refresh->addWidget(refreshButtons_[i]);
        connect(refreshButtons_[i], &QRadioButton::clicked, this,
                [this, i] { setRefreshInterval(kIntervals[i]); });
    }
    refreshButtons_[0]->setChecked(true);
    layout->addLayout(refresh);

    acctStamp_ = new QLabel(live_);
    acctStamp_->setObjectName(QStringLiteral("lblAcctUpdate"));
    watchStamp_ = new QLabel(live_);
    watchStamp_->setObjectName(QStringLiteral("lblWatchUpdate"));
    // Both stamp labels are at least as wide as a long sample stamp plus 8 pixels.
    const int stampWidth =
        fontMetrics().horizontalAdvance(QStringLiteral("31 Sep 2030 12:59:59 PM")) + 8;
    acctStamp_->setMinimumWidth(stampWidth);
    watchStamp_->setMinimumWidth(stampWidth);
    auto* stamps = new QGridLayout;
    stamps->addWidget(new QLabel(QStringLiteral("Account updated:"), live_), 0, 0);
    stamps->addWidget(acctStamp_, 0, 1);
    stamps->addWidget(new QLabel(QStringLiteral("Hot Watch updated:"), live_), 1, 0);
    stamps->addWidget(watchStamp_, 1, 1);
    layout->addLayout(stamps);

    refreshNow_ = new QPushButton(QStringLiteral("Live Update NOW"), live_);
    refreshNow_->setObjectName(QStringLiteral("butUpdateNow"));
    refreshNow_->setCursor(Qt::ArrowCursor);
    connect(refreshNow_, &QPushButton::clicked, this, &UpdatePage::refreshPrices);
    layout->addWidget(refreshNow_);
    // Sizes the panel to its contents before showStep first places it.
    live_->adjustSize();
}

void UpdatePage::buildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("mnuQuickInfo"));
    const auto item = [](QMenu* m, const char* name, const char* caption) {
        QAction* a = m->addAction(QLatin1StringView(caption));
        a->setObjectName(QLatin1StringView(name));
        return a;
    };
    // The same refresh as the panel button, the Refresh tab and the timer.
    connect(item(menu_, "mnuLiveUpdate", "Live Update NOW"), &QAction::triggered, this,
            &UpdatePage::refreshPrices);
    connect(item(menu_, "mnuShowChart", "Show Chart"), &QAction::triggered, this,
            &UpdatePage::requestChart);
    menu_->addSeparator();
    accountWatchItem_ = item(menu_, "mnuAccountWatch", "Account Watch");
    hotWatchItem_ = item(menu_, "mnuHotWatch", "Hot Stock Watch");
    accountWatchItem_->setCheckable(true);
    hotWatchItem_->setCheckable(true);
    connect(accountWatchItem_, &QAction::triggered, this,
            [this] { selectWatchList(WatchList::Account); });
    connect(hotWatchItem_, &QAction::triggered, this, [this] { selectWatchList(WatchList::Hot); });
    menu_->addSeparator();

    QMenu* account = menu_->addMenu(QStringLiteral("Account Activity Options"));
    account->setObjectName(QStringLiteral("mnuAccountOptions"));
    accountOptions_ = account->menuAction();
    viewInfo_ = item(account, "mnuViewInfo", "VIEW Securties Information");
    tradeActions_[0] = item(account, "mnuBuy", "BUY Selected Stock");
    tradeActions_[1] = item(account, "mnuSell", "SELL Selected Stock");
    tradeActions_[2] = item(account, "mnuShort", "SHORT Selected Stock");
    tradeActions_[3] = item(account, "mnuCover", "COVER Seleted Stock");

    QMenu* hot = menu_->addMenu(QStringLiteral("Hot Watch Options"));
    hot->setObjectName(QStringLiteral("mnuHotOptions"));
    hotOptions_ = hot->menuAction();
    addHot_ = item(hot, "mnuAddHot", "ADD NEW Hot Watch Stock");
    item(hot, "mnuAddLookup", "ADD NEW Hot Watch VIA-Symbol Lookup");
    deleteHot_ = item(hot, "mnuDeleteHot", "DELETE Hot Watch Stock");
    tradeActions_[4] = item(hot, "mnuBuyHot", "BUY Stock and ADD to Current Portifiolo");
    connect(addHot_, &QAction::triggered, this, &UpdatePage::addHotWatchRow);
    connect(deleteHot_, &QAction::triggered, this, [this] { deleteHotWatchRow(false); });
    // The card window is opened from the Activity page.
    viewInfo_->setEnabled(false);
    // The five trade items map to these kinds by index; the Hot Watch buy item, index 4, starts a
    // Buy like the Account buy item.
    static constexpr StartKind kinds[] = {StartKind::Buy, StartKind::Sell, StartKind::Short,
                                          StartKind::Cover, StartKind::Buy};
    for (int i = 0; i < 5; ++i)
        connect(tradeActions_[i], &QAction::triggered, this, [this, i] { trade(kinds[i]); });

    menu_->addSeparator();
    showPanelItem_ = item(menu_, "mnuShowPanel", "Show Hotwatch Panel");
    showPanelItem_->setCheckable(true);
    // setChecked on the box raises no clicked signal, so the menu item emits settingClicked
    // itself.
    connect(showPanelItem_, &QAction::triggered, this, [this](bool on) {
        showHotwatchPanel_->setChecked(on);
        emit settingClicked();
    });
    menu_->addSeparator();
    arrangeItem_ = item(menu_, "ArrangeColumns1", "Arrange &Columns");
    connect(arrangeItem_, &QAction::triggered, this, &UpdatePage::arrangeColumns);
    // Captions are rebuilt from the current row each time the menu opens.
    connect(menu_, &QMenu::aboutToShow, this, &UpdatePage::rewriteCaptions);
}

void UpdatePage::setServices(const Services& services) {
    services_ = services;
    state_.shareToggle(services.toggle);
    // Without a client download_ stays as it was, null on a first call, and refreshPrices then
    // returns at once.
    if (services.client) {
        download_ = std::make_unique<QuoteDownload>(*services.client);
        connect(download_.get(), &QuoteDownload::webStatus, this, &UpdatePage::webStatus);
        connect(download_.get(), &QuoteDownload::symbolStatus, this, &UpdatePage::symbolStatus);
    }
}

Account* UpdatePage::account() const {
    // An unset account callback counts as no account open.
    return services_.account ? services_.account() : nullptr;
}

bool UpdatePage::showHotwatchPanel() const {
    return showHotwatchPanel_->isChecked();
}

bool UpdatePage::showBorder() const {
    return showBorder_->isChecked();
}

bool UpdatePage::showMTime() const {
    return showMTime_->isChecked();
}

void UpdatePage::setShowHotwatchPanel(bool show) {
    showHotwatchPanel_->setChecked(show);
    live_->setVisible(show);
}

void UpdatePage::setShowBorder(bool show) {
    showBorder_->setChecked(show);
}

void UpdatePage::setShowMTime(bool show) {
    showMTime_->setChecked(show);
}

// The read is only held here; showStep puts the refresh choice and the stamps onto the page.
void UpdatePage::applyRead(const SettingsRead& read) {
    storedRefresh_ = read.refresh;
    storedAccountStamp_ = read.lastUpdateAccount;
    storedWatchStamp_ = read.lastUpdateWatch;
}

// A checked button wins; the held read answers only when no button is checked.
std::optional<RefreshInterval> UpdatePage::checkedRefresh() const {
    for (int i = 0; i < 4; ++i)
        if (refreshButtons_[i]->isChecked())
            return kIntervals[i];
    return storedRefresh_;
}

QWidget* UpdatePage::firstFocus() const {
    return grid_;
}

void UpdatePage::showStep() {
    // An IndicesCountry of "-1" turns the Update Prices command off.
    if (indicesCountry_ == u"-1")
        updatePrices_->setEnabled(false);
    state_.showPage(WatchListModel::fields(WatchList::Account).first());
    state_.restoreStamps(storedAccountStamp_, storedWatchStamp_);
    showStamps();
    grid_->horizontalHeader()->setSortIndicatorShown(false);
    applyFont();
    selectWatchList(WatchList::Account);
    // Applying the service selection: the classic service may want its login first. Only that
    // source asks the secret store here, which may be slow to answer.
    if (services_.settings) {
        // The && chain stops before needsServiceLogin unless the cheap read finds the classic
        // source with a login required, so other sources never build the full configuration here.
        runGuarded(this, [this] {
            const QuoteSourceConfig chosen =
                readQuoteSourceConfig(services_.settings->store(), services_.dataFolder);
            if (chosen.kind == QuoteSourceKind::Classic && chosen.service.loginRequired() &&
                needsServiceLogin(quoteSourceConfig(*services_.settings, services_.dataFolder)))
                emit loginNeeded();
        });
    }
    // With no held refresh choice the buttons keep their state.
    if (storedRefresh_)
        checkRefresh(*storedRefresh_);
    live_->setVisible(showHotwatchPanel_->isChecked());
    showPanelItem_->setChecked(showHotwatchPanel_->isChecked());
    // A null position means the panel was never placed: with a page 800 wide and a panel 200 wide
    // it goes to x = 576, y = tab bar height + 40. Later shows keep where the user dragged it.
    if (live_->pos().isNull())
        live_->move(width() - live_->width() - 24, tabs_->height() + 40);
}

void UpdatePage::leaveStep() {
    // While a download runs, leaving the page leaves it as it is.
    if (state_.busy())
        return;
    // The timer runs only while the page shows.
    checkRefresh(RefreshInterval::Off);
    // Switches back quietly, so tabChanged does not run a refresh or a chart.
    selectFirstTab();
    emit chartReleased();
}

QString UpdatePage::currentSymbol() const {
    // Until a row is chosen the first one is current, as the grid shows it.
    const int row = std::max(grid_->currentIndex().row(), 0);
    return row < model_.rowCount() ? model_.value(row, QStringLiteral("SYMBOL")).toString()
                                   : QString();
}

void UpdatePage::selectFirstTab() {
    // The blocker keeps tabChanged from firing while the first tab is reselected.
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(0);
}

void UpdatePage::requestChart() {
    // Only a symbol that opensChart accepts is sent on.
    if (const QString symbol = currentSymbol(); opensChart(symbol))
        emit chartRequested(symbol);
}

void UpdatePage::checkRefresh(RefreshInterval interval) {
    for (int i = 0; i < 4; ++i)
        if (kIntervals[i] == interval) {
            // Acts only when the button is unchecked or the timer's state disagrees: Off checked
            // with the timer running stops it, while 5 m checked with the timer already running
            // does nothing, so the running countdown is not restarted.
            if (!refreshButtons_[i]->isChecked() ||
                (interval != RefreshInterval::Off) != timer_->isActive()) {
                refreshButtons_[i]->setChecked(true);
                setRefreshInterval(interval);
            }
        }
}

void UpdatePage::setRefreshInterval(RefreshInterval interval) {
    const int ms = UpdatePageState::timerInterval(interval);
    // A zero interval stops the timer; any other value restarts it with the full interval.
    if (ms == 0) {
        timer_->stop();
        return;
    }
    timer_->setInterval(ms);
    timer_->start();
}

void UpdatePage::selectWatchList(WatchList list) {
    // Radio buttons, menu checks and the two option submenus follow the list, then rows are
    // reloaded and the list's columns put back.
    state_.selectWatchList(list);
    accountWatch_->setChecked(list == WatchList::Account);
    hotWatch_->setChecked(list == WatchList::Hot);
    accountWatchItem_->setChecked(list == WatchList::Account);
    hotWatchItem_->setChecked(list == WatchList::Hot);
    accountOptions_->setEnabled(list == WatchList::Account);
    hotOptions_->setEnabled(list == WatchList::Hot);
    addHot_->setEnabled(list == WatchList::Hot);
    reloadGrid();
    applyLayout();
}

void UpdatePage::applyLayout() {
    Account* a = account();
    // The layouts in memory belong to the account they were made on.
    if (a != layoutAccount_) {
        accountLayout_.forget();
        hotLayout_.forget();
        layoutAccount_ = a;
    }
    // Account Watch and Hot Watch each keep their own layout.
    GridLayout& layout = state_.list() == WatchList::Hot ? hotLayout_ : accountLayout_;
    applyColumns(layout.show(a ? &a->db() : nullptr, model_.columns()));
}

void UpdatePage::applyColumns(const AppliedLayout& applied) {
    model_.setColumns(applied.columns);
    // New columns get widths to fit their contents, then the overlay is refitted to column 0.
    grid_->resizeColumnsToContents();
    placeFrozenColumn();
}

void UpdatePage::applyFont() {
    // With no usable stored font the grid keeps its font, but row heights are still recomputed
    // below.
    if (const std::optional<FontDescription> font =
            fontForGrid(fontText_, kUpdateGridFontMinLength)) {
        // A description whose colour names no colour is left alone, as an unreadable one is.
        applyFontDescription(*font, *grid_);
        // The pinned column copies the grid's font so its rows line up with the grid's.
        frozen_->setFont(grid_->font());
    }
    const int rowHeight = grid_->fontMetrics().height() + 6;
    grid_->verticalHeader()->setDefaultSectionSize(rowHeight);
    frozen_->verticalHeader()->setDefaultSectionSize(rowHeight);
}

void UpdatePage::arrangeColumns() {
    Account* a = account();
    GridLayout& layout = state_.list() == WatchList::Hot ? hotLayout_ : accountLayout_;
    // Starts from the grid's font with white text, replaced by the stored description when one
    // parses.
    FontDescription font = fromQtFont(grid_->font(), Qt::white);
    if (const std::optional<FontDescription> stored =
            fontForGrid(fontText_, kUpdateGridFontMinLength))
        font = *stored;
    // The dialog gets the current columns and a callback, so it can put layouts onto the grid
    // while it is open.
    const ArrangeOutcome out = holdfolio::arrangeColumns(
        window(), layout, a ? &a->db() : nullptr, font, [this] { return model_.columns(); },
        [this](const AppliedLayout& applied) { applyColumns(applied); });
    // A cancelled dialog stops here with no font or width change.
    if (!out.confirmed)
        return;
    if (out.font) {
        fontText_ = formatFontDescription(*out.font);
        applyFont();
        grid_->resizeColumnsToContents();
        placeFrozenColumn();
        // The page keeps only the text; the listener stores it.
        emit fontDescriptionChanged(fontText_);
    }
    if (out.defaultWidths) {
        // The widths are for the grid's standard font; a larger font widens them alike.
        const double scale = std::max(1.0, QFontMetrics(grid_->font()).height() / 13.0);
        const QList<int> widths = defaultWidths(layout.grid());
        for (int c = 0; c < std::min(int(widths.size()), model_.columnCount()); ++c)
            grid_->setColumnWidth(c, int(widths[c] * scale));
        placeFrozenColumn();
    }
    grid_->setFocus();
}

void UpdatePage::trade(StartKind kind) {
    // Nothing is started with no current cell or no account.
    const int row = grid_->currentIndex().row();
    if (row < 0 || !account())
        return;
    emit tradeRequested(kind, model_.handOver(row));
}

void UpdatePage::reloadGrid(bool rebuild) {
    Account* a = account();
    runGuarded(this, [&] {
        // Holdings are recomputed before the rows are read unless rebuild is false, as right after
        // a price refresh.
        if (a && rebuild)
            valuation::rebuildHoldings(a->db());
        model_.reload(a ? &a->db() : nullptr, state_.list(), state_.order());
    });
    grid_->resizeColumnsToContents();
    placeFrozenColumn();
}

void UpdatePage::placeFrozenColumn() {
    // The overlay shows only when state_ asks for fixed columns and the model has columns; every
    // column but 0 is hidden in it.
    const bool fixed = state_.fixedColumns() > 0 && model_.columnCount() > 0;
    frozen_->setVisible(fixed);
    if (!fixed)
        return;
    for (int c = 1; c < model_.columnCount(); ++c)
        frozen_->setColumnHidden(c, true);
    frozen_->setColumnWidth(0, grid_->columnWidth(0));
    // The height covers the title row and the viewport, so the pinned column's title and cells
    // both cover the grid's.
    frozen_->setGeometry(grid_->verticalHeader()->width() + grid_->frameWidth(),
                         grid_->frameWidth(), grid_->columnWidth(0),
                         grid_->viewport()->height() + grid_->horizontalHeader()->height());
}

void UpdatePage::titleClicked(int section) {
    const QString field =
        model_.headerData(section, Qt::Horizontal, WatchListModel::FieldRole).toString();
    // A title with no field is not sortable and the click is ignored.
    if (field.isEmpty())
        return;
    // state_ returns the direction of the new order, which the indicator shows after the reload.
    const bool ascending = state_.titleClicked(field);
    reloadGrid();
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    grid_->horizontalHeader()->setSortIndicator(section, ascending ? Qt::AscendingOrder
                                                                   : Qt::DescendingOrder);
}

void UpdatePage::tabChanged(int index) {
    // The Refresh and Chart tabs act as commands; refreshPrices then switches back to the first
    // tab.
    if (index == kUpdateTabRefresh)
        refreshPrices();
    else if (index == kUpdateTabChart)
        requestChart();
    // Watch stamp first, then account stamp, the same order as after a refresh.
    emit stampsChanged(state_.watchStamp(), state_.accountStamp());
}

void UpdatePage::showStamps() {
    acctStamp_->setText(state_.accountStamp());
    watchStamp_->setText(state_.watchStamp());
    // Refits the panel to the new stamp text.
    live_->adjustSize();
}

void UpdatePage::setBusy(bool busy) {
    live_->setEnabled(!busy);
    grid_->setEnabled(!busy);
    progress_->setVisible(busy);
    // Override cursors stack, so each setBusy(true) needs a later setBusy(false) to restore the
    // normal cursor.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    emit busyChanged(busy);
}

void UpdatePage::refreshPrices() {
    Account* a = account();
    // Returns quietly when an account, the download, or settings are missing, or while a refresh
    // runs, which blocks a second start from the timer, menu or button.
    if (!a || !download_ || !services_.settings || state_.busy())
        return;
    QuoteSourceConfig config;
    // When a login is needed, loginNeeded is emitted and the configuration read again, so a
    // directly connected handler can save the login before the second read; a false return from
    // runGuarded ends here before the page turns busy.
    if (!runGuarded(this, [&] {
            config = quoteSourceConfig(*services_.settings, services_.dataFolder);
            if (needsServiceLogin(config)) {
                emit loginNeeded();
                config = quoteSourceConfig(*services_.settings, services_.dataFolder);
            }
        }))
        return;
    // The source lives only for this call, which waits for the download's outcome.
    const std::unique_ptr<QuoteSource> source = makeQuoteSource(config);
    setBusy(true);
    emit webStatus(QLatin1StringView(kIdleStatus));
    const QuoteDownload::Outcome outcome =
        state_.refreshPrices(a->db(), *download_, *source, QDateTime::currentDateTime());
    // FinishRefresh, also after a failure: the page is idle again and shows what was stored.
    if (account() == a)
        reloadGrid(false);
    setBusy(false);
    emit webStatus(QLatin1StringView(kIdleStatus));
    showStamps();
    selectFirstTab();
    // The error is shown after the page is idle again and the wait cursor is gone.
    if (outcome.state == QuoteDownload::Outcome::State::Failed)
        showMessage(this, outcome.error, MessageKind::Error);
    emit stampsChanged(state_.watchStamp(), state_.accountStamp());
}

void UpdatePage::rewriteCaptions() {
    const QString symbol =
        model_.value(grid_->currentIndex().row(), QStringLiteral("SYMBOL")).toString().trimmed();
    // Captions name the current row's trimmed symbol; trade items need a current cell, and Delete
    // also needs Hot Watch.
    const WatchMenuCaptions c = watchMenuCaptions(symbol);
    viewInfo_->setText(c.viewInfo);
    tradeActions_[0]->setText(c.buy);
    tradeActions_[1]->setText(c.sell);
    tradeActions_[2]->setText(c.shortStock);
    tradeActions_[3]->setText(c.cover);
    tradeActions_[4]->setText(c.buyHot);
    deleteHot_->setText(c.deleteHot);
    deleteHot_->setEnabled(state_.list() == WatchList::Hot && grid_->currentIndex().isValid());
    for (QAction* a : tradeActions_)
        a->setEnabled(grid_->currentIndex().isValid());
}

void UpdatePage::addHotWatchRow() {
    Account* a = account();
    // Adds only on Hot Watch with an account open; a cancelled or blank answer adds nothing, and
    // the symbol is passed untrimmed.
    if (!a || state_.list() != WatchList::Hot)
        return;
    bool ok = false;
    const QString symbol =
        QInputDialog::getText(this, QStringLiteral("ADD NEW Hot Watch Stock"),
                              QStringLiteral("Symbol:"), QLineEdit::Normal, QString(), &ok);
    if (!ok || symbol.trimmed().isEmpty())
        return;
    runGuarded(this, [&] { addHotWatch(a->db(), symbol); });
    reloadGrid();
}

void UpdatePage::deleteHotWatchRow(bool ask) {
    Account* a = account();
    const int row = grid_->currentIndex().row();
    if (!a || state_.list() != WatchList::Hot || row < 0)
        return;
    // The Delete key asks first; the menu item passes false and deletes at once.
    if (ask) {
        const QString question =
            deleteHotWatchQuestion(model_.value(row, QStringLiteral("SYMBOL")).toString(),
                                   model_.value(row, QStringLiteral("COMPANY")).toString());
        if (showMessage(this, question, MessageKind::Confirmation, MessageButtons::OkCancel) !=
            MessageResult::Ok)
            return;
    }
    runGuarded(this, [&] { deleteHotWatch(a->db(), model_.rowId(row)); });
    reloadGrid();
}

bool UpdatePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteHotWatchRow(true);
        // Delete is consumed even when no row is removed, so the grid never receives that key.
        return true;
    }
    if (watched == live_) {
        // The live panel floats over the grid and is dragged by its frame.
        if (event->type() == QEvent::MouseButtonPress) {
            // Remembers the press point in the panel's own coordinates as the drag offset.
            dragFrom_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove &&
            (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
            // The new top-left is the cursor minus the offset, mapped to the page and kept inside
            // it: on an 800×600 page a 200×150 panel keeps x in 0..600 and y in 0..450; a panel
            // larger than the page stays at 0.
            QPoint to = live_->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint() -
                                           dragFrom_);
            to.setX(std::clamp(to.x(), 0, std::max(0, width() - live_->width())));
            to.setY(std::clamp(to.y(), 0, std::max(0, height() - live_->height())));
            live_->move(to);
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

void UpdatePage::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    // After a resize the panel is pulled back inside the same bounds as a drag, and the overlay
    // refitted.
    live_->move(std::clamp(live_->x(), 0, std::max(0, width() - live_->width())),
                std::clamp(live_->y(), 0, std::max(0, height() - live_->height())));
    placeFrozenColumn();
}

} // namespace holdfolio
