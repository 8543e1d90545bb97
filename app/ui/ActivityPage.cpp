/*
 * Shows the open account's transactions in a grid whose first column stays fixed, a bar with the
 * market price, the security pick, the view and the sort order, and eight boxes of figures. Rows
 * come from model_, which reload fills from the statement that state_ builds out of the view, pick
 * and sort; every user choice changes state_, then reload runs, followed by refreshFigures for the
 * account totals, while currentRowChanged fills the current row's position figures. bindAccount
 * has to run first, as showStep does, because the other methods read bound_ and never call
 * account_ again. New entries, edits, graphs and font changes go out through signals.
 */
#include "app/ui/ActivityPage.h"

#include "app/market/WatchLists.h"
#include "app/session/Figures.h"
#include "app/store/Account.h"
#include "app/ui/ArrangeColumnsDialog.h"
#include "app/ui/FontDescriptionQt.h"
#include "app/ui/MessageBox.h"
#include "app/ui/ShownAmount.h"
#include "common/FormatFloat.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace holdfolio {
namespace {

// The grid's row colours: green and olive rows by record number; the text takes the grid's font
// colour (white unless the user chose another).
class RowColours : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // The background comes from the source model's RowColourRole, read as a packed QRgb; every
    // other role passes through untouched, so the text keeps the grid's palette colour.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole)
            return QColor(
                QRgb(QIdentityProxyModel::data(index, ActivityListModel::RowColourRole).toUInt()));
        return QIdentityProxyModel::data(index, role);
    }
};

// tabChosen relies on this order: index 0 is the list, 1 to 7 map to its StartKind table in the
// same order, and the last tab is Edit.
const char* const kTabs[] = {"Activity Details", "Buy",   "Sell", "Short", "Cover",
                             "Dividend",         "Spilt", "Cash", "Edit"};
// The pop-up item that starts a new entry of a kind.
std::optional<StartKind> popUpKind(QLatin1StringView name) {
    // Object names not in this table give nullopt, and showMenu then connects nothing to that
    // action.
    static const std::pair<const char*, StartKind> items[] = {
        {"MBuySec", StartKind::Buy},      {"MSellSec", StartKind::Sell},
        {"MShortSec", StartKind::Short},  {"mCoverSec", StartKind::Cover},
        {"MDivSec", StartKind::Dividend}, {"mSplitSec", StartKind::Split},
        {"mCashSec", StartKind::Cash}};
    for (const auto& [item, kind] : items)
        if (name == QLatin1StringView(item))
            return kind;
    return std::nullopt;
}
// These three arrays run in parallel, indexed by the Figure enum below, so their order has to
// match it.
const char* const kPanelNames[] = {"Panel1", "Panel2", "Panel3", "Panel4",
                                   "Panel5", "Panel6", "Panel7", "Panel8"};
const char* const kCaptions[] = {"Account Value", "Cash Balance",  "Total Shares", "Avg Price",
                                 "Total Cost",    "Current Value", "Gain/Loss",    "Percent"};
const char* const kLabelNames[] = {
    "lblCurrentValue", "lblCash",    "lblTotShares", "lblAvgPriceDisplay",
    "lblTotCost",      "lblCurrVal", "lblGL",        "lblPercent"};
enum Figure { Value, Cash, Shares, Avg, Cost, Current, Gain, Percent };

// Black falls through to the palette's window text, so it follows the current theme rather than a
// fixed colour.
QColor colourOf(FigureColour c, const QPalette& palette) {
    switch (c) {
    case FigureColour::Green:
        return QColor(0, 128, 0);
    case FigureColour::Red:
        return Qt::red;
    case FigureColour::Black:
        break;
    }
    return palette.color(QPalette::WindowText);
}

} // namespace

// Read-only grid in which Enter moves to the next cell, as Tab does, and whose first column stays
// in place while the grid scrolls sideways: a second view over the same model and selection,
// showing only that column, lies over the grid's left edge. The grid keeps the keyboard; clicks,
// title clicks and the pop-up menu on the fixed column reach the grid's own signals.
class TransactionGrid : public QTableView {
public:
    // frozen_ takes no focus and has no scroll bars of its own; the grid's vertical bar drives it,
    // and the keyboard stays with the grid.
    explicit TransactionGrid(QWidget* parent = nullptr) : QTableView(parent) {
        frozen_ = new QTableView(this);
        frozen_->setObjectName(QStringLiteral("dbgTransFixed"));
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->verticalHeader()->hide();
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        frozen_->setSelectionMode(QAbstractItemView::SingleSelection);
        frozen_->setContextMenuPolicy(Qt::CustomContextMenu);
        frozen_->horizontalHeader()->setSectionsClickable(true);
        frozen_->horizontalHeader()->setHighlightSections(false);
        frozen_->horizontalHeader()->setSortIndicatorShown(true);
        frozen_->setFrameShape(QFrame::NoFrame);
        frozen_->setVerticalScrollMode(ScrollPerPixel);
        setVerticalScrollMode(ScrollPerPixel);
        setHorizontalScrollMode(ScrollPerPixel);
        // Stacking the viewport under frozen_ keeps the overlay painted above the grid's cells.
        viewport()->stackUnder(frozen_);

        // Column 0's width is mirrored both ways; the inequality checks stop each handler from
        // setting a width the other has just set.
        connect(horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int section, int, int size) {
                    if (section == 0 && frozen_->columnWidth(0) != size)
                        frozen_->setColumnWidth(0, size);
                    placeFrozen();
                });
        connect(frozen_->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int section, int, int size) {
                    if (section == 0 && columnWidth(0) != size)
                        setColumnWidth(0, size);
                });
        // The fixed column shows the mark only when the grid sorts by column 0; section -1 clears
        // it.
        connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] {
            frozen_->horizontalHeader()->setSortIndicator(
                horizontalHeader()->sortIndicatorSection() == 0 ? 0 : -1,
                horizontalHeader()->sortIndicatorOrder());
        });
        // Title clicks on the fixed column come out as the grid header's own sectionClicked, so
        // ActivityPage::titleClicked handles both headers alike.
        connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int section) { emit horizontalHeader()->sectionClicked(section); });
        // frozen_ has NoFocus, so a click on it hands focus to the grid before passing the click
        // on.
        connect(frozen_, &QTableView::clicked, this, [this](const QModelIndex& i) {
            setFocus(Qt::MouseFocusReason);
            emit clicked(i);
        });
        connect(frozen_, &QTableView::doubleClicked, this, &QTableView::doubleClicked);
        // The point is translated through screen coordinates into the grid viewport's, so
        // showMenu's mapToGlobal on that viewport lands where the user clicked.
        connect(frozen_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            emit customContextMenuRequested(
                viewport()->mapFromGlobal(frozen_->viewport()->mapToGlobal(at)));
        });
        // Both bars follow each other; QAbstractSlider emits valueChanged only on a real change,
        // so the pair settles after one round.
        connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
                &QAbstractSlider::setValue);
    }

    QTableView* frozen() const { return frozen_; }

    // Sharing the grid's selection model keeps the selected row identical in both views; a reset
    // or new columns make syncFrozen hide every column but the first again.
    void setModel(QAbstractItemModel* model) override {
        QTableView::setModel(model);
        frozen_->setModel(model);
        frozen_->setSelectionModel(selectionModel());
        connect(model, &QAbstractItemModel::modelReset, this, &TransactionGrid::syncFrozen);
        connect(model, &QAbstractItemModel::columnsInserted, this, &TransactionGrid::syncFrozen);
        syncFrozen();
    }

    void setRowSelection(bool rows) {
        const SelectionBehavior b = rows ? SelectRows : SelectItems;
        setSelectionBehavior(b);
        frozen_->setSelectionBehavior(b);
    }

    // The minimum section size is capped at 17 so heights below it still apply: 30 gives a minimum
    // of 17, 12 gives a minimum of 12.
    void setRowHeight(int height) {
        for (QTableView* v : {static_cast<QTableView*>(this), frozen_}) {
            v->verticalHeader()->setMinimumSectionSize(std::min(height, 17));
            v->verticalHeader()->setDefaultSectionSize(height);
        }
    }

protected:
    // The Enter key is turned into Tab; with tab navigation switched on in ActivityPage, Tab moves
    // to the next cell.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QTableView::keyPressEvent(&tab);
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        QTableView::resizeEvent(event);
        placeFrozen();
    }

    // A cell reached from the right scrolls out from under the fixed column.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        // Example: with the fixed column 80 wide and the new cell starting at x 30, the bar moves
        // back by 50 so the cell starts at 80, just right of the overlay.
        const QModelIndex current = QTableView::moveCursor(action, modifiers);
        const int fixedWidth = frozen_->isHidden() ? 0 : frozen_->columnWidth(0);
        if (current.isValid() && current.column() > 0 && visualRect(current).left() < fixedWidth)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                            visualRect(current).left() - fixedWidth);
        return current;
    }

    // The fixed column never scrolls the grid sideways.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
        // Column 0 is always visible through the overlay, so the sideways position is put back
        // after the base class scrolls vertically.
        const int sideways = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        if (index.column() == 0)
            horizontalScrollBar()->setValue(sideways);
    }

    void updateGeometries() override {
        QTableView::updateGeometries();
        placeFrozen();
    }

private:
    void syncFrozen() {
        // With no columns the overlay is hidden; otherwise only its column 0 shows, at the grid's
        // column 0 width.
        const int columns = model() ? model()->columnCount() : 0;
        for (int c = 0; c < columns; ++c)
            frozen_->setColumnHidden(c, c != 0);
        frozen_->setVisible(columns > 0);
        if (columns > 0)
            frozen_->setColumnWidth(0, columnWidth(0));
        placeFrozen();
    }

    // frozen_ is null until the constructor body creates it, and geometry changes can arrive
    // before that.
    void placeFrozen() {
        if (!frozen_)
            return;
        // The overlay starts after the vertical header and frame and spans the header plus the
        // viewport, with header heights matched so its rows line up with the grid's.
        frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                             viewport()->height() + horizontalHeader()->height());
        frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
        frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    }

    QTableView* frozen_ = nullptr;
};

// account_ is a getter read only by bindAccount; totals_ is held by reference, so the filter set
// in refreshFigures lands in the caller's totals state.
ActivityPage::ActivityPage(std::function<Account*()> account, valuation::TotalsState& totals,
                           QWidget* parent)
    : Page(parent), account_(std::move(account)), totals_(totals) {
    setObjectName(QStringLiteral("sTabSheet2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    tabs_ = new QTabBar;
    tabs_->setObjectName(QStringLiteral("TabControl1"));
    for (const char* t : kTabs)
        tabs_->addTab(QLatin1StringView(t));
    layout->addWidget(tabs_);
    connect(tabs_, &QTabBar::currentChanged, this, &ActivityPage::tabChosen);

    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("sPanel2"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    barLayout->addWidget(new QLabel(QStringLiteral("Market Price:")));
    price_ = new QLineEdit;
    price_->setObjectName(QStringLiteral("esCurrPrice"));
    // Wide enough for twelve characters, a price of seven digits and four decimals.
    price_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000.0000")));
    barLayout->addWidget(price_);
    updatePrice_ = new QToolButton;
    updatePrice_->setObjectName(QStringLiteral("spButUpdatePrice"));
    updatePrice_->setText(QStringLiteral("..."));
    updatePrice_->setToolTip(QStringLiteral("Change current market price"));
    connect(updatePrice_, &QToolButton::clicked, this, &ActivityPage::changePriceByHand);
    barLayout->addWidget(updatePrice_);
    barLayout->addSpacing(12);
    barLayout->addWidget(new QLabel(QStringLiteral("Select Security:")));
    pick_ = new QComboBox;
    pick_->setObjectName(QStringLiteral("cboPickSecurity"));
    pick_->setMinimumContentsLength(18);
    pick_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    barLayout->addWidget(pick_);
    shownPick_ = new QLineEdit;
    shownPick_->setObjectName(QStringLiteral("txtSecDisp"));
    shownPick_->setReadOnly(true);
    shownPick_->setFocusPolicy(Qt::NoFocus);
    shownPick_->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 14);
    // shownPick_ stays hidden until reload shows a pick while All is unchecked.
    shownPick_->hide();
    barLayout->addWidget(shownPick_);
    stocks_ = new QRadioButton(QStringLiteral("Stocks"));
    stocks_->setObjectName(QStringLiteral("optStocks"));
    stocks_->setChecked(true);
    firm_ = new QRadioButton(QStringLiteral("Brokerage Firm"));
    firm_->setObjectName(QStringLiteral("optFirm"));
    all_ = new QCheckBox(QStringLiteral("All"));
    all_->setObjectName(QStringLiteral("optViewAll"));
    all_->setChecked(true);
    barLayout->addWidget(stocks_);
    barLayout->addWidget(firm_);
    barLayout->addWidget(all_);
    barLayout->addSpacing(12);
    barLayout->addWidget(new QLabel(QStringLiteral("Sort Order:")));
    sortText_ = new QLabel;
    sortText_->setObjectName(QStringLiteral("lblSort1"));
    barLayout->addWidget(sortText_);
    barLayout->addStretch(1);
    layout->addWidget(bar);

    grid_ = new TransactionGrid;
    grid_->setObjectName(QStringLiteral("dbgTrans"));
    // The identity proxy keeps rows and columns equal to model_'s, so grid row numbers can be
    // passed straight to model_.value and model_.rowId.
    auto* colours = new RowColours(this);
    colours->setSourceModel(&model_);
    grid_->setModel(colours);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(true);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setRowSelection(true);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->frozen()->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->hide();
    grid_->setRowHeight(17);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    grid_->horizontalHeader()->setHighlightSections(false);
    // Black base and white text are the defaults; RowColours overrides the background row by row.
    QPalette gridPalette = grid_->palette();
    gridPalette.setColor(QPalette::Base, Qt::black);
    gridPalette.setColor(QPalette::Text, Qt::white);
    grid_->setPalette(gridPalette);
    // The filter catches the Delete key for deleteCurrentRow.
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);

    summary_ = new QFrame;
    summary_->setObjectName(QStringLiteral("sPanel1"));
    // Each box holds two lines of text plus 12 pixels; the strip is 4 taller so the boxes placed
    // at y 2 fit.
    const int figureHeight = fontMetrics().height() * 2 + 12;
    summary_->setFixedHeight(figureHeight + 4);
    // The boxes have no layout; layoutSummary places them by hand as children of summary_.
    for (int i = 0; i < 8; ++i) {
        auto* panel = new QFrame(summary_);
        panel->setObjectName(QLatin1StringView(kPanelNames[i]));
        panel->setFrameShape(QFrame::StyledPanel);
        auto* v = new QVBoxLayout(panel);
        v->setContentsMargins(2, 2, 2, 2);
        v->setSpacing(0);
        auto* caption = new QLabel(QLatin1StringView(kCaptions[i]));
        caption->setAlignment(Qt::AlignCenter);
        figures_[i] = new QLabel;
        figures_[i]->setObjectName(QLatin1StringView(kLabelNames[i]));
        figures_[i]->setAlignment(Qt::AlignCenter);
        QFont bold = figures_[i]->font();
        bold.setBold(true);
        figures_[i]->setFont(bold);
        v->addWidget(caption);
        v->addWidget(figures_[i]);
        panel->setFixedHeight(figureHeight);
        panels_[i] = panel;
    }
    // side_ sits inside the Percent box and is hidden; currentRowChanged sets its text.
    side_ = new QLabel(panels_[Percent]);
    side_->setObjectName(QStringLiteral("lblLS"));
    side_->hide();
    layout->addWidget(summary_);

    connect(pick_, &QComboBox::activated, this, &ActivityPage::pickChosen);
    // The whole change runs through runGuarded, and focus returns to the grid afterwards.
    connect(all_, &QCheckBox::clicked, this, [this](bool checked) {
        shownPick_->hide();
        runGuarded(this, [&] {
            state_.setAll(checked);
            reload();
            refreshFigures();
        });
        grid_->setFocus();
    });
    connect(stocks_, &QRadioButton::clicked, this, &ActivityPage::viewChosen);
    connect(firm_, &QRadioButton::clicked, this, &ActivityPage::viewChosen);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ActivityPage::titleClicked);
    // A click on a row brings back row selection, which titleClicked turns off.
    connect(grid_, &QTableView::clicked, this, [this] { setRowSelection(true); });
    // Widths are kept by field name, so they survive a change of column order; sizes set by the
    // code during column changes or reloads are not stored as the user's.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (!settingWidths_ && !reloading_ && section < model_.columns().size())
                    widths_.insert(model_.columns()[section], size);
            });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ActivityPage::currentRowChanged);
    connect(grid_, &QWidget::customContextMenuRequested, this, &ActivityPage::showMenu);
    connect(grid_, &QAbstractItemView::doubleClicked, this, &ActivityPage::editRequested);
    connect(grid_->frozen(), &QAbstractItemView::doubleClicked, this, &ActivityPage::editRequested);
    sortText_->setText(state_.sortText());
}

QWidget* ActivityPage::firstFocus() const {
    return grid_;
}

// The same account returns early and keeps its layout; switching drops every connection from the
// old account to this page before binding the new one.
void ActivityPage::bindAccount() {
    Account* account = account_();
    if (account == bound_)
        return;
    if (bound_)
        disconnect(bound_, nullptr, this, nullptr);
    bound_ = account;
    // A layout belongs to its account: the next one starts from its own.
    layout_.forget();
    if (!account)
        return;
    connect(account, &Account::transactionsChanged, this, [this] {
        runGuarded(this, [&] {
            reload();
            refreshFigures();
        });
    });
    // The rows belong to this account's file: forget them with it.
    connect(account, &QObject::destroyed, this, [this] {
        model_.reload(nullptr, {});
        refillPickList();
    });
}

// Binding comes first so everything after reads the current account; the font is applied before
// the columns so their widths use its metrics.
void ActivityPage::showStep() {
    bindAccount();
    applyFont();
    state_.showStep();
    all_->setChecked(true);
    shownPick_->hide();
    Account* account = bound_;
    applyColumns(layout_.show(account ? &account->db() : nullptr, model_.columns()));
    runGuarded(this, [&] {
        reload();
        refreshFigures();
    });
    grid_->setFocus();
}

// Rows are the font height plus 2, never under 17: a font 20 high gives 22-pixel rows.
void ActivityPage::applyFont() {
    if (const std::optional<FontDescription> font =
            fontForGrid(fontText_, kActivityGridFontMinLength)) {
        // A description whose colour names no colour is left alone, as an unreadable one is.
        applyFontDescription(*font, *grid_);
    }
    grid_->setRowHeight(std::max(17, QFontMetrics(grid_->font()).height() + 2));
}

// settingWidths_ keeps the resizes the column change causes from being stored as user widths; the
// remembered row is clamped, so row 40 of a 25-row list becomes row 24.
void ActivityPage::applyColumns(const AppliedLayout& applied) {
    const int remembered = state_.rememberedRow;
    settingWidths_ = true;
    model_.setColumns(applied.columns);
    settingWidths_ = false;
    restoreWidths();
    showSortMark();
    // The same rows in new columns: the cursor goes back to its row.
    if (model_.rowCount() > 0)
        grid_->setCurrentIndex(
            grid_->model()->index(qBound(0, remembered, model_.rowCount() - 1), 0));
}

// Precedence: the user's stored width, then widthChars digits plus 8, then a sample date-time plus
// 12, else the header default; 10 chars with a 7-pixel digit give 78.
void ActivityPage::restoreWidths() {
    settingWidths_ = true;
    const QFontMetrics metrics(grid_->font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < model_.columnCount(); ++c) {
        const QString& field = model_.columns()[c];
        const ActivityField* f = activityField(field);
        int width = grid_->horizontalHeader()->defaultSectionSize();
        if (widths_.contains(field))
            width = widths_.value(field);
        else if (f && f->widthChars > 0)
            width = digit * f->widthChars + 8;
        else if (f && f->kind == ActivityField::Kind::DateTime)
            width = metrics.horizontalAdvance(QStringLiteral("12/31/2030 12:59:59 PM")) + 12;
        grid_->setColumnWidth(c, width);
    }
    settingWidths_ = false;
}

// Example: index 5 ("Dividend") emits kinds[4], StartKind::Dividend; index 8 is past the table and
// asks for an edit.
void ActivityPage::tabChosen(int index) {
    // Tab 0 is the list itself; every other tab starts its command and the strip goes back.
    static constexpr StartKind kinds[] = {StartKind::Buy,   StartKind::Sell,     StartKind::Short,
                                          StartKind::Cover, StartKind::Dividend, StartKind::Split,
                                          StartKind::Cash};
    if (index <= 0)
        return;
    if (index <= int(std::size(kinds)))
        emit entryRequested(kinds[index - 1], StartOrigin::TabStrip);
    else
        emit editRequested();
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(0);
}

// Showing a handed-over trade switches to the stocks view and clears All, so the list is narrowed
// to what state_ now holds.
void ActivityPage::handOverTrade(const QString& security, const QString& side) {
    state_.handOverTrade(security, side);
    stocks_->setChecked(true);
    all_->setChecked(false);
    runGuarded(this, [&] {
        reload();
        refreshFigures();
    });
}

void ActivityPage::setRowSelection(bool rows) {
    grid_->setRowSelection(rows);
}

// The dialog gets the stored font description when it is readable, else the grid's current font
// and text colour; its callbacks let it read the columns and apply a layout while still open.
void ActivityPage::arrangeColumns() {
    Account* account = bound_;
    FontDescription font = fromQtFont(grid_->font(), grid_->palette().color(QPalette::Text));
    if (const std::optional<FontDescription> stored =
            fontForGrid(fontText_, kActivityGridFontMinLength))
        font = *stored;
    const ArrangeOutcome out = holdfolio::arrangeColumns(
        window(), layout_, account ? &account->db() : nullptr, font,
        [this] { return model_.columns(); },
        [this](const AppliedLayout& applied) { applyColumns(applied); });
    if (!out.confirmed)
        return;
    if (out.font) {
        fontText_ = formatFontDescription(*out.font);
        applyFont();
        restoreWidths();
        emit fontDescriptionChanged(fontText_);
    }
    if (out.defaultWidths) {
        // The widths are for the grid's standard font; a larger font widens them alike.
        const double scale = std::max(1.0, QFontMetrics(grid_->font()).height() / 13.0);
        const QList<int> widths = defaultWidths(LayoutGrid::Transactions);
        for (int c = 0; c < std::min(int(widths.size()), model_.columnCount()); ++c)
            widths_.insert(model_.columns()[c], int(widths[c] * scale));
        restoreWidths();
        // The list sorts by date and record time again.
        state_.sortByDate();
        runGuarded(this, [&] { reload(); });
    }
    grid_->setFocus();
}

// reloading_ stops width recording and currentRowChanged while rows are replaced; the catch clears
// it before rethrowing so a failed query does not leave it set.
void ActivityPage::reload() {
    Account* account = bound_;
    reloading_ = true;
    const int remembered = state_.rememberedRow;
    try {
        model_.reload(account ? &account->db() : nullptr, state_.listStatement());
    } catch (...) {
        reloading_ = false;
        throw;
    }
    restoreWidths();
    refillPickList();
    if (state_.all()) {
        shownPick_->hide();
    } else {
        shownPick_->setText(state_.pick());
        shownPick_->setVisible(!state_.pick().isEmpty());
    }
    sortText_->setText(state_.sortText());
    showSortMark();
    reloading_ = false;
    // The cursor goes back to the same position in the new order; past the end it stays out.
    if (model_.rowCount() > 0) {
        const int row = qBound(0, remembered, model_.rowCount() - 1);
        grid_->setCurrentIndex(grid_->model()->index(row, 0));
    } else {
        currentRowChanged();
    }
}

// ChangePriceByHand: the typed price onto the current row's security card, then the list and
// the totals again.
void ActivityPage::changePriceByHand() {
    // A price change needs both an account and a current row, since the security comes from that
    // row.
    Account* account = bound_;
    const int row = grid_->currentIndex().row();
    if (!account || row < 0)
        return;
    const QString security = model_.value(row, u"SECURITY").toString();
    runGuarded(this, [&] {
        // The question shows the security, its card's current price and the typed text; the typed
        // text goes on unparsed.
        const QString question = changePriceQuestion(
            security, currentCardPrice(account->db(), security), price_->text());
        if (showMessage(this, question, MessageKind::Confirmation, MessageButtons::YesNo) !=
            MessageResult::Yes)
            return;
        holdfolio::changePriceByHand(account->db(), security, price_->text());
        reload();
        refreshFigures();
    });
}

// The items depend on the view (stocks or brokerage firm) held in state_.
void ActivityPage::refillPickList() {
    Account* account = bound_;
    pick_->blockSignals(true);
    pick_->clear();
    if (account)
        pick_->addItems(pickList(account->db(), state_.view()));
    // Leaving no item current keeps the combo blank after each rebuild, whatever pick state_
    // holds.
    pick_->setCurrentIndex(-1); // the pick itself stays in force
    pick_->blockSignals(false);
}

// Only the account value and cash boxes are filled here; the six position boxes come from
// currentRowChanged.
void ActivityPage::refreshFigures() {
    Account* account = bound_;
    if (!account) {
        for (QLabel* l : figures_)
            l->clear();
        return;
    }
    // The firm filter from state_ is written into the shared totals before they are computed.
    totals_.filter = state_.firmFilter();
    const ShownTotals shown = shownTotals(valuation::refreshAccountTotals(account->db(), totals_));
    showAmount(figures_[Value], shown.value);
    showAmount(figures_[Cash], shown.cash);
}

// Skipped while reload runs; reload then sets the cursor or calls this directly once rows are in
// place.
void ActivityPage::currentRowChanged() {
    if (reloading_)
        return;
    const int row = grid_->currentIndex().row();
    Account* account = bound_;
    if (row < 0 || !account) {
        // Without a row only Shares to Percent and the price are cleared; Value and Cash keep the
        // account totals.
        for (int i = Shares; i <= Percent; ++i)
            figures_[i]->clear();
        price_->clear();
        return;
    }
    state_.rememberedRow = row;
    runGuarded(this, [&] {
        // A NULL field becomes no value rather than 0, so the summary can tell a missing amount
        // from a zero one.
        const auto number = [&](QStringView field) {
            const QVariant v = model_.value(row, field);
            return v.isNull() ? std::optional<double>() : std::optional<double>(v.toDouble());
        };
        valuation::CurrentRow current;
        current.security = model_.value(row, u"SECURITY").toString();
        // The long/short field is trimmed before it reaches the position summary.
        current.side = model_.value(row, u"L_S").toString().trimmed();
        current.category = model_.value(row, u"CATAGORY").toString();
        current.sellGl = number(u"SELLGL");
        current.sellBasis = number(u"SELLBASIS");
        const valuation::PositionSummary summary =
            valuation::showPositionSummary(account->db(), current);
        const ShownPosition shown = shownPosition(summary);
        figures_[Avg]->setText(shown.avgPrice);
        figures_[Shares]->setText(shown.totalShares);
        figures_[Cost]->setText(shown.totalCost);
        figures_[Current]->setText(shown.currentValue);
        figures_[Gain]->setText(shown.gainLoss);
        figures_[Percent]->setText(shown.percent);
        side_->setText(shown.side);
        // Only the share count takes a colour from the summary; Black leaves it in the palette's
        // text colour.
        QPalette p = figures_[Shares]->palette();
        p.setColor(QPalette::WindowText, colourOf(shown.totalSharesColour, palette()));
        figures_[Shares]->setPalette(p);
        QFont f = figures_[Shares]->font();
        f.setBold(true);
        figures_[Shares]->setFont(f);
        price_->setText(summary.currentPrice
                            ? formatFloat(pictures::kUnitPrice, *summary.currentPrice)
                            : QString());
    });
}

// Index -1 is ignored, as a pick list with nothing chosen gives it.
void ActivityPage::pickChosen(int index) {
    if (index < 0)
        return;
    shownPick_->hide();
    all_->setChecked(false);
    runGuarded(this, [&] {
        state_.choosePick(pick_->itemText(index));
        reload();
        refreshFigures();
    });
}

// The visible pick text is cleared here, and reload decides whether to show it again.
void ActivityPage::viewChosen() {
    runGuarded(this, [&] {
        state_.chooseView(firm_->isChecked() ? ActivityListState::View::Firm
                                             : ActivityListState::View::Stocks);
        shownPick_->clear();
        reload();
        refreshFigures();
    });
}

// The field name from FieldRole goes to state_ along with the visible title; state_ returns false
// when no reload is needed.
void ActivityPage::titleClicked(int section) {
    const QString field =
        model_.headerData(section, Qt::Horizontal, ActivityListModel::FieldRole).toString();
    const QString title = model_.headerData(section, Qt::Horizontal).toString();
    setRowSelection(false);
    if (!state_.titleClicked(field, title))
        return;
    runGuarded(this, [&] { reload(); });
}

// indexOf gives -1 when the sort field is not among the shown columns.
void ActivityPage::showSortMark() {
    const int column = int(model_.columns().indexOf(state_.sortField()));
    // Hidden sort column: the list keeps its order, no title carries the mark.
    QHeaderView* header = grid_->horizontalHeader();
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header->setSortIndicator(column,
                                 state_.descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// The row id and security are read before the question, so the answer applies to the row that was
// current when Delete was chosen.
void ActivityPage::deleteCurrentRow() {
    Account* account = bound_;
    const int row = grid_->currentIndex().row();
    if (!account || row < 0)
        return;
    const qint64 rowid = model_.rowId(row);
    const QString security = model_.value(row, u"SECURITY").toString();
    if (showMessage(this, deleteQuestion(security), MessageKind::Confirmation,
                    MessageButtons::OkCancel) != MessageResult::Ok)
        return;
    runGuarded(this, [&] {
        // A row gone meanwhile leaves nothing to delete; the reload shows the list as it is.
        if (!deleteListedTransaction(account->db(), rowid)) {
            reload();
            refreshFigures();
        }
    });
}

// Delete is consumed here and never reaches the grid.
bool ActivityPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteCurrentRow();
        return true;
    }
    return Page::eventFilter(watched, event);
}

// Without a current row the security is empty and the delete and edit items are disabled; items
// not enabled get a tooltip; exec blocks until the menu closes, then the menu and its actions are
// destroyed.
void ActivityPage::showMenu(const QPoint& at) {
    const int row = grid_->currentIndex().row();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuQuick"));
    // The standard palette, whatever colours the grid was given.
    menu.setPalette(QApplication::palette(&menu));
    menu.setToolTipsVisible(true);
    const QString security = row < 0 ? QString() : model_.value(row, u"SECURITY").toString();
    for (const QuickMenuItem& item : quickMenuItems(security)) {
        QAction* a = menu.addAction(item.caption);
        a->setObjectName(QLatin1StringView(item.objectName));
        const QLatin1StringView name(item.objectName);
        const bool needsRow =
            name == QLatin1StringView("mDeleteSec") || name == QLatin1StringView("mEDIT");
        a->setEnabled(item.enabled && (row >= 0 || !needsRow));
        if (!item.enabled)
            a->setToolTip(QLatin1StringView(kNotAvailableYet));
        if (name == QLatin1StringView("mDeleteSec"))
            connect(a, &QAction::triggered, this, &ActivityPage::deleteCurrentRow);
        else if (name == QLatin1StringView("mArrangeSec"))
            connect(a, &QAction::triggered, this, &ActivityPage::arrangeColumns);
        else if (name == QLatin1StringView("Charts1"))
            connect(a, &QAction::triggered, this, &ActivityPage::graphsRequested);
        else if (name == QLatin1StringView("mEDIT"))
            connect(a, &QAction::triggered, this, &ActivityPage::editRequested);
        else if (const std::optional<StartKind> kind = popUpKind(name))
            connect(a, &QAction::triggered, this,
                    [this, k = *kind] { emit entryRequested(k, StartOrigin::PopUp); });
        if (item.separatorAfter)
            menu.addSeparator();
    }
    menu.exec(grid_->viewport()->mapToGlobal(at));
}

void ActivityPage::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    layoutSummary();
}

// Example: width 800 gives boxes 95 wide at x 0, 96, 192 and on to 672, the last ending at 767.
void ActivityPage::layoutSummary() {
    // Eight equal boxes side by side, each an eighth of the width less 5, one pixel apart.
    const int w = width() / 8 - 5;
    int x = 0;
    for (QFrame* panel : panels_) {
        panel->setGeometry(x, 2, w, panel->height());
        x += w + 1;
    }
}

} // namespace holdfolio
