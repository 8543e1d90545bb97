// The Graphs page: the allocation charts of the open account. The user picks one of the nine
// kinds in a radio group; the page reads its data from the core and draws it, and "Animate"
// turns the pie. Showing the page rebuilds the holdings and draws kind 0.
#pragma once

#include "app/session/GraphsPageState.h"
#include "app/ui/Page.h"

#include <functional>

class QButtonGroup;
class QCheckBox;

namespace holdfolio {

class Account;
namespace reports {
class AllocationChartView;
}

class GraphsPage : public Page {
    Q_OBJECT
public:
    // account gives the open account (null when none is open); rebuildHoldings refills its
    // holdings table as the main window keeps its totals.
    GraphsPage(std::function<Account*()> account, std::function<void()> rebuildHoldings,
               QWidget* parent = nullptr);

    // The show step (sTabSheet4Show): holdings rebuilt, kind 0 chosen and drawn.
    void showStep() override;
    // Leaving the page clears "Animate".
    void leaveStep() override;
    QWidget* firstFocus() const override;

    // A click in the radio group: draws that kind.
    void selectKind(int kind);

    GraphsPageState& state() { return state_; }
    reports::AllocationChartView* chartView() const { return chart_; }
    QCheckBox* animateBox() const { return animate_; }

private:
    void draw();

    std::function<Account*()> account_;
    std::function<void()> rebuildHoldings_;
    GraphsPageState state_;
    QButtonGroup* kinds_;
    QCheckBox* animate_;
    reports::AllocationChartView* chart_;
};

} // namespace holdfolio
