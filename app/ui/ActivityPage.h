// The Activity page: the transaction list of the open account (a read-only grid sorted by title
// click), the selection bar that narrows it to a security or a brokerage firm, the eight summary
// figures below it, and the deletion of the current row. The grid's columns follow the account's
// column layout, its first column stays in place while the grid scrolls sideways, and its
// pop-up menu opens the arrangement window. The tab strip, the pop-up's entry commands and a
// double click ask the main window for the entry form. The list's rules live in ActivityListState,
// ActivityListModel and GridLayout; this page shows them and passes clicks on.
#pragma once

#include "app/session/ActivityListModel.h"
#include "app/session/ActivityListState.h"
#include "app/session/ColumnLayouts.h"
#include "app/session/EntryStart.h"
#include "app/ui/Page.h"

#include <QHash>

#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabBar;
class QTableView;
class QToolButton;

namespace holdfolio {

class Account;
class TransactionGrid;

class ActivityPage : public Page {
    Q_OBJECT
public:
    // account gives the open account (null when none is open); totals is what the main window
    // keeps between total computations (the firm view and the cash balance last shown).
    ActivityPage(std::function<Account*()> account, valuation::TotalsState& totals,
                 QWidget* parent = nullptr);

    // sTabSheet2Show: every row, newest first, the Date column marked descending.
    void showStep() override;
    QWidget* firstFocus() const override;

    const ActivityListState& state() const { return state_; }
    ActivityListModel& model() { return model_; }
    // The Delete key and the pop-up "DELETE [...]": asks, then deletes the current row.
    void deleteCurrentRow();
    // The pop-up "Arrange Columns": the arrangement window for this grid, modally.
    void arrangeColumns();
    // The Update page's "SELL/COVER Selected Stock": the list shows that security only.
    void handOverTrade(const QString& security, const QString& side);
    // The grid's font description ("FontTrans"); applied at the next show when long enough.
    void setFontDescription(const QString& text) { fontText_ = text; }
    const QString& fontDescription() const { return fontText_; }
    const GridLayout& columnLayout() const { return layout_; }

signals:
    // The pop-up "Show Graphs".
    void graphsRequested();
    // A tab of the strip or a pop-up entry command: a new entry of this kind.
    void entryRequested(holdfolio::StartKind kind, holdfolio::StartOrigin origin);
    // The tab "Edit", the pop-up "EDIT [...]" or a double click: the current row corrected.
    void editRequested();
    // The arrangement window gave the grid another font: the settings keep its description.
    void fontDescriptionChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void bindAccount();
    void reload();
    void refreshFigures();
    void refillPickList();
    void changePriceByHand();
    void currentRowChanged();
    void pickChosen(int index);
    void viewChosen();
    void titleClicked(int section);
    void showSortMark();
    void layoutSummary();
    void showMenu(const QPoint& at);
    void applyFont();
    void applyColumns(const AppliedLayout& applied);
    void restoreWidths();
    void setRowSelection(bool rows);
    void tabChosen(int index);

    std::function<Account*()> account_;
    valuation::TotalsState& totals_;
    QPointer<Account> bound_;
    ActivityListState state_;
    ActivityListModel model_;
    GridLayout layout_{LayoutGrid::Transactions};
    QString fontText_;
    // Column widths by field, kept while columns come and go and the list is reloaded.
    QHash<QString, int> widths_;
    bool reloading_ = false;
    bool settingWidths_ = false;

    QTabBar* tabs_;
    QLineEdit* price_;
    QToolButton* updatePrice_;
    QComboBox* pick_;
    QLineEdit* shownPick_;
    QRadioButton* stocks_;
    QRadioButton* firm_;
    QCheckBox* all_;
    QLabel* sortText_;
    TransactionGrid* grid_;
    QFrame* summary_;
    QFrame* panels_[8];
    QLabel* figures_[8];
    QLabel* side_;
};

} // namespace holdfolio
