/*
 * Keeps the Reports page's choices: the report, the grouping, the date range and the checked
 * securities. selectReport, setGrouping, setChecked and setAll all call updatePreview, which acts
 * only under SecuritiesInRange. pageShown resets the dates and grouping each time the page shows,
 * and request gathers everything into one ReportRequest.
 */
#include "app/session/ReportsPageState.h"

#include "app/reports/ReportCatalogue.h"

namespace holdfolio {

using reports::reportCatalogue;

void ReportsPageState::selectReport(int index) {
    // Any index outside the catalogue, -1 included, clears the selection.
    if (index < 0 || index >= int(reportCatalogue().size())) {
        clearSelection();
        return;
    }
    report_ = index;
    const bool allowed = reportCatalogue()[size_t(index)].groupingAllowed;
    // A report that does not allow grouping forces AllDates and drops any pick list and checks.
    if (!allowed && grouping_ != Grouping::AllDates) {
        grouping_ = Grouping::AllDates;
        pickList_.clear();
        checked_.clear();
        all_ = false;
    }
    groupingEnabled_ = allowed;
    previewEnabled_ = true;
    updatePreview();
}

void ReportsPageState::clearSelection() {
    report_ = -1;
    previewEnabled_ = false;
}

void ReportsPageState::setGrouping(Grouping grouping, const QStringList& securities) {
    grouping_ = grouping;
    all_ = false;
    pickList_.clear();
    checked_.clear();
    switch (grouping) {
    case Grouping::AllDates:
        groupingEnabled_ = false;
        // Calling selectReport again sets groupingEnabled_ from the report; with no report, it
        // clears the selection.
        selectReport(report_);
        break;
    case Grouping::DateRange:
        // A date range enables the preview whenever a report is chosen; no securities are needed.
        previewEnabled_ = report_ >= 0;
        break;
    case Grouping::SecuritiesInRange:
        pickList_ = securities;
        // checked_ runs parallel to pickList_, with one flag per security, all starting unchecked.
        checked_.assign(size_t(securities.size()), false);
        if (start_.isValid())
            start_ = QDate(start_.year(), 1, 1);
        updatePreview();
        break;
    }
}

void ReportsPageState::applyPreset(reports::DatePreset preset, const QDate& today) {
    const reports::DateRange r = reports::presetRange(preset, today);
    start_ = r.start;
    stop_ = r.stop;
}

void ReportsPageState::setChecked(int entry, bool checked) {
    // at() throws std::out_of_range for an entry outside the pick list.
    checked_.at(size_t(entry)) = checked;
    updatePreview();
}

void ReportsPageState::setAll(bool checked) {
    all_ = checked;
    std::fill(checked_.begin(), checked_.end(), checked);
    updatePreview();
}

QStringList ReportsPageState::checkedSecurities() const {
    QStringList out;
    for (qsizetype i = 0; i < pickList_.size(); ++i)
        if (checked_[size_t(i)])
            out << pickList_[i];
    return out;
}

void ReportsPageState::updatePreview() {
    if (grouping_ != Grouping::SecuritiesInRange)
        return;
    // The preview needs a report and at least one checked security.
    previewEnabled_ =
        report_ >= 0 && std::find(checked_.begin(), checked_.end(), true) != checked_.end();
}

void ReportsPageState::pageShown(const QDateTime& now) {
    // Both dates are set to today first; the ThisYear preset below then overwrites them.
    start_ = stop_ = now.date();
    grouping_ = Grouping::AllDates;
    pickList_.clear();
    checked_.clear();
    all_ = false;
    applyPreset(reports::DatePreset::ThisYear, now.date());
    if (report_ >= 0)
        selectReport(report_);
    else
        groupingEnabled_ = false;
}

reports::ReportRequest ReportsPageState::request() const {
    reports::ReportRequest r;
    // With no report chosen, the key stays empty.
    if (report_ >= 0)
        r.key = QString::fromLatin1(reportCatalogue()[size_t(report_)].key);
    r.grouping = grouping_;
    r.start = start_;
    r.stop = stop_;
    r.securities = checkedSecurities();
    return r;
}

} // namespace holdfolio
