// What the Reports page keeps and which of its controls are usable: the selected report, the
// grouping, the two dates and the preset, the security pick list with its "All:" box, and
// "&Preview Report". The page's widgets show this state and pass every click to it.
#pragma once

#include "app/reports/DatePresets.h"
#include "app/reports/ReportQuery.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

namespace holdfolio {

class ReportsPageState {
public:
    using Grouping = reports::Grouping;

    // The report list's position; -1 when nothing is selected.
    int selectedReport() const { return report_; }
    // A click in the report list or a Reports menu entry. A report that allows no grouping
    // forces "All Dates:" and disables the grouping group. Enables "&Preview Report".
    void selectReport(int index);
    void clearSelection();

    Grouping grouping() const { return grouping_; }
    // A click in the grouping group. Grouping 2 fills the pick list from `securities` (the
    // account's held securities) and moves the start date to January 1 of its year.
    void setGrouping(Grouping grouping, const QStringList& securities = {});

    QDate start() const { return start_; }
    QDate stop() const { return stop_; }
    void setStart(const QDate& d) { start_ = d; }
    void setStop(const QDate& d) { stop_ = d; }
    void applyPreset(reports::DatePreset preset, const QDate& today);

    const QStringList& pickList() const { return pickList_; }
    bool isChecked(int entry) const { return checked_.at(size_t(entry)); }
    void setChecked(int entry, bool checked);
    bool allChecked() const { return all_; }
    // "All:" checks or clears every entry.
    void setAll(bool checked);
    QStringList checkedSecurities() const;

    bool groupingEnabled() const { return groupingEnabled_; }
    bool datesEnabled() const { return grouping_ != Grouping::AllDates; }
    bool presetEnabled() const { return grouping_ != Grouping::AllDates; }
    bool pickListEnabled() const { return grouping_ == Grouping::SecuritiesInRange; }
    bool allEnabled() const { return grouping_ == Grouping::SecuritiesInRange; }
    bool previewEnabled() const { return previewEnabled_; }

    // The page is shown: dates to `now`, "All Dates:", the preset "This Year" applied and the
    // selected report applied again.
    void pageShown(const QDateTime& now);
    // A preview ran (or failed): the button stays off until a report is selected again.
    void previewDone() { previewEnabled_ = false; }

    reports::ReportRequest request() const;

private:
    void updatePreview();

    int report_ = -1;
    Grouping grouping_ = Grouping::AllDates;
    QDate start_, stop_;
    QStringList pickList_;
    std::vector<bool> checked_;
    bool all_ = false;
    bool groupingEnabled_ = false;
    bool previewEnabled_ = false;
};

} // namespace holdfolio
