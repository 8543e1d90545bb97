// The Activity page: the transaction list of the open account (a read-only grid sorted by title
// click), the selection bar that narrows it to a security or a brokerage firm, the eight summary
// figures below it, and the deletion of the current row. The list's rules live in
// ActivityListState and ActivityListModel; this page shows them and passes clicks on.
#pragma once

#include "app/session/ActivityListModel.h"
#include "app/session/ActivityListState.h"
#include "app/ui/Page.h"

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

    std::function<Account*()> account_;
    valuation::TotalsState& totals_;
    QPointer<Account> bound_;
    ActivityListState state_;
    ActivityListModel model_;
    bool reloading_ = false;

    QTabBar* tabs_;
    QLineEdit* price_;
    QToolButton* updatePrice_;
    QComboBox* pick_;
    QLineEdit* shownPick_;
    QRadioButton* stocks_;
    QRadioButton* firm_;
    QCheckBox* all_;
    QLabel* sortText_;
    QTableView* grid_;
    QFrame* summary_;
    QFrame* panels_[8];
    QLabel* figures_[8];
    QLabel* side_;
};

} // namespace holdfolio
