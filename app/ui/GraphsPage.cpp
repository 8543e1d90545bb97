/*
 * Builds the Graphs page: one radio button per chart kind in a button group whose ids are the
 * kinds, an Animate check box, and the chart view. The check box and GraphsPageState keep each
 * other in step through signals, and the state's angle is passed on to the chart's pie rotation.
 * Choosing a kind updates the state first, then enables Animate only where the state allows it,
 * then redraws from the open account's database.
 */
#include "app/ui/GraphsPage.h"

#include "app/reports/ChartData.h"
#include "app/reports/print/AllocationChart.h"
#include "app/store/Account.h"
#include "app/ui/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace holdfolio {

GraphsPage::GraphsPage(std::function<Account*()> account, std::function<void()> rebuildHoldings,
                       QWidget* parent)
    : Page(parent), account_(std::move(account)), rebuildHoldings_(std::move(rebuildHoldings)) {
    setObjectName(QStringLiteral("sTabSheet4"));
    auto* group = new QGroupBox(QLatin1StringView(reports::kChartKindsCaption));
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto* groupLayout = new QVBoxLayout(group);
    kinds_ = new QButtonGroup(this);
    // Button ids are the kind numbers 0 to kChartKinds-1, so idClicked hands selectKind the kind
    // itself.
    for (int kind = 0; kind < reports::kChartKinds; ++kind) {
        auto* button = new QRadioButton(reports::chartKindName(kind));
        kinds_->addButton(button, kind);
        groupLayout->addWidget(button);
    }
    kinds_->button(0)->setChecked(true);
    animate_ = new QCheckBox(QStringLiteral("Animate"));
    animate_->setObjectName(QStringLiteral("CheckBox1"));

    auto* side = new QVBoxLayout;
    side->addWidget(group);
    side->addWidget(animate_);
    side->addStretch(1);
    chart_ = new reports::AllocationChartView;
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(chart_, 1);

    connect(kinds_, &QButtonGroup::idClicked, this, &GraphsPage::selectKind);
    // A two-way link: the box writes animate into the state, and animateChanged writes the state
    // back into the box, for example when leaveStep clears it.
    connect(animate_, &QCheckBox::toggled, &state_, &GraphsPageState::setAnimate);
    connect(&state_, &GraphsPageState::animateChanged, animate_, &QCheckBox::setChecked);
    connect(&state_, &GraphsPageState::angleChanged, chart_,
            [this](int angle) { chart_->setPieRotation(angle); });
}

void GraphsPage::showStep() {
    // Holdings are rebuilt only while an account is open; the result of runGuarded is ignored
    // here, and kind 0 is checked and drawn either way.
    if (account_())
        runGuarded(this, [this] { rebuildHoldings_(); });
    kinds_->button(0)->setChecked(true);
    selectKind(0);
}

void GraphsPage::leaveStep() {
    state_.leave();
}

QWidget* GraphsPage::firstFocus() const {
    return kinds_->checkedButton();
}

void GraphsPage::selectKind(int kind) {
    // The button is checked here only when the call did not come from a click on it, as when
    // showStep calls with 0.
    if (kinds_->checkedId() != kind)
        kinds_->button(kind)->setChecked(true);
    state_.selectKind(kind);
    // The state learns the kind before animateAllowed and draw read it.
    animate_->setEnabled(state_.animateAllowed());
    draw();
}

void GraphsPage::draw() {
    Account* account = account_();
    // The kind is set before the read, so with no account the chart still gets the chosen kind
    // with no data; a failed guarded read resets the whole value, kind included.
    reports::ChartData data;
    data.kind = state_.kind();
    if (account && !runGuarded(this, [&] { data = reports::chartData(account->db(), data.kind); }))
        data = {};
    chart_->setData(data, state_.angle());
}

} // namespace holdfolio
