// Preparing a report: the calculation it needs first (holdings rebuild, FIFO build, rate of
// return), its statement, and its rows, groups, sums and summary figures as a banded model.
#pragma once

#include "app/reports/ReportModel.h"
#include "app/reports/ReportQuery.h"
#include "app/store/Database.h"

#include <QDateTime>
#include <functional>

namespace holdfolio::reports {

struct ReportContext {
    QString accountName; // the account folder's name, for the page footer
    QDateTime now;       // the print time, and the end of open positions' holding periods
    // Called now and then while rows are read: rows read so far and the rows in all.
    std::function<void(qint64 done, qint64 total)> progress;
};

// Runs the request. Throws StoreError for database failures (a failed calculation leaves its
// tables as they were) and ReportRequestError when requestProblem() has an objection. A report
// whose statement returns no rows comes back with no rows; callers say kMsgNothingToReport.
Report prepareReport(Database& db, const ReportRequest& request, const ReportContext& context);

class ReportRequestError : public StoreError {
public:
    explicit ReportRequestError(const QString& text) : StoreError(Kind::Engine, text) {}
};

} // namespace holdfolio::reports
