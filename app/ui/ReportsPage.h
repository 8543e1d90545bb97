// The Reports page: the report list, the grouping group, the date boxes with their presets,
// the security pick list with "All:", and "&Preview Report", which prepares the report (with a
// wait cursor and a progress bar) and opens its print preview. The rules live in
// ReportsPageState; this page shows them and passes clicks on.
#pragma once

#include "app/session/ReportsPageState.h"
#include "app/ui/Page.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace holdfolio {

class Account;

class ReportsPage : public Page {
    Q_OBJECT
public:
    // account gives the open account (null when none is open); today the current moment, so
    // tests can fix it.
    explicit ReportsPage(std::function<Account*()> account, QWidget* parent = nullptr,
                         std::function<QDateTime()> now = &QDateTime::currentDateTime);

    const ReportsPageState& state() const { return state_; }

    // The page's show step (sTabSheet5Show): dates to now, "All Dates:", "This Year", and the
    // selected report applied again.
    void pageShown();
    void showStep() override { pageShown(); }
    // A Reports menu entry: selects its list position and applies it.
    void selectReport(int index);
    // "&Preview Report". Returns the preview window it opened, or null (nothing to report, a
    // refused request or a failure, each shown to the user).
    QWidget* preview();

private:
    void setGrouping(int index);
    void applyPreset(int index);
    void refresh();

    std::function<Account*()> account_;
    std::function<QDateTime()> now_;
    ReportsPageState state_;
    bool refreshing_ = false;

    QListWidget* lvStockBonds_;
    QGroupBox* grpSelectReportType_;
    QRadioButton* grouping_[3];
    QDateEdit* startDate_;
    QDateEdit* stopDate_;
    QComboBox* cboYear_;
    QListWidget* chkListPickStock_;
    QCheckBox* butSelect_;
    QPushButton* butExecute_;
    QProgressBar* progress_;
};

} // namespace holdfolio
