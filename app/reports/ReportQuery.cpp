#include "app/reports/ReportQuery.h"

#include "app/reports/ReportModel.h"

namespace holdfolio::reports {
namespace {

QString placeholders(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The category condition of a list. Categories compare without regard to case, as the account
// database always has; "Split" stands for every split, whose stored category carries its ratio
// ("Split 2/1") and so could never equal the bare word.
QString categoryCondition(const ReportDefinition& report, QVariantList& parameters) {
    bool splits = false;
    for (const char* c : report.categories) {
        parameters << QString::fromLatin1(c);
        splits = splits || QLatin1StringView(c) == u"Split";
    }
    const QString list = placeholders(qsizetype(report.categories.size()));
    if (report.listOperator == ListOperator::In)
        return splits
                   ? QStringLiteral("(CATAGORY COLLATE NOCASE IN (%1) OR CATAGORY LIKE 'Split%')")
                         .arg(list)
                   : QStringLiteral("CATAGORY COLLATE NOCASE IN (%1)").arg(list);
    return splits ? QStringLiteral(
                        "(CATAGORY COLLATE NOCASE NOT IN (%1) AND CATAGORY NOT LIKE 'Split%')")
                        .arg(list)
                  : QStringLiteral("CATAGORY COLLATE NOCASE NOT IN (%1)").arg(list);
}

} // namespace

DateBounds dateBounds(const QDate& start, const QDate& stop) {
    // Bare day texts: a stored "YYYY-MM-DD hh:mm:ss" sorts after its own day and before the next.
    return {start.toString(Qt::ISODate), stop.addDays(1).toString(Qt::ISODate)};
}

Grouping effectiveGrouping(const ReportDefinition& report, Grouping asked) {
    return report.groupingAllowed ? asked : Grouping::AllDates;
}

ComposedStatement composeStatement(const ReportDefinition& report, const ReportRequest& request) {
    ComposedStatement out;
    const Grouping grouping = effectiveGrouping(report, request.grouping);
    if (grouping == Grouping::AllDates) {
        QString sql = QString::fromLatin1(report.baseStatement);
        if (sql.contains(u"%1"))
            sql = sql.arg(categoryCondition(report, out.parameters));
        // Rows equal in every ordered column keep the order they were stored in.
        out.sql = sql + QStringLiteral(", ROWID");
        return out;
    }
    const QString date = QString::fromLatin1(report.dateColumn);
    const DateBounds bounds = dateBounds(request.start, request.stop);
    out.parameters << bounds.from << bounds.before;
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 >= ? AND %2 < ?")
                      .arg(QLatin1StringView(report.table), date);
    if (grouping == Grouping::SecuritiesInRange) {
        sql += QStringLiteral(" AND SECURITY IN (%1)").arg(placeholders(request.securities.size()));
        for (const QString& s : request.securities)
            out.parameters << s;
    }
    sql += QStringLiteral(" AND ") + categoryCondition(report, out.parameters);
    // Every date-grouped report reads by security, then date, whatever its own order.
    out.sql = sql + QStringLiteral(" ORDER BY SECURITY, %1, ROWID").arg(date);
    return out;
}

std::optional<QString> requestProblem(const ReportRequest& request) {
    const ReportDefinition* report = findReport(request.key);
    if (!report)
        return QString::fromLatin1(kMsgUnknownReport).arg(request.key);
    const Grouping grouping = effectiveGrouping(*report, request.grouping);
    if (grouping == Grouping::AllDates)
        return std::nullopt;
    if (!request.start.isValid() || !request.stop.isValid() || request.start > request.stop)
        return QString::fromLatin1(kMsgStartAfterStop);
    if (grouping == Grouping::SecuritiesInRange && request.securities.isEmpty())
        return QString::fromLatin1(kMsgNoSecurityChecked);
    return std::nullopt;
}

QString rangeText(const QDate& start, const QDate& stop) {
    return shownDate(start) + QStringLiteral("  To  ") + shownDate(stop);
}

QStringList pickListSecurities(Database& db) {
    QStringList out;
    Statement s =
        db.prepare(QStringLiteral("SELECT DISTINCT SECURITY FROM invest WHERE SHARES > 0"));
    while (s.next())
        out << s.text(0);
    return out;
}

} // namespace holdfolio::reports
