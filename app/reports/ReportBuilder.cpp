/*
 * Prepares a banded report model from a catalogue entry and a request. The request is checked
 * first and the entry's calculation is run, then a statement is composed and its rows are read.
 * Each column, group total and summary total is bound once to the statement's column indexes as a
 * BoundSource, so each row is read by index. Groups break wherever the group column changes, and
 * sums build up row by row. Summary figures are taken from separate queries only when rows came
 * back. An optional progress callback gets a counted total before rows are read and a final call
 * at the end.
 */
#include "app/reports/ReportBuilder.h"

#include "app/reports/MoneyWeighted.h"
#include "app/valuation/Fifo.h"
#include "app/valuation/Holdings.h"
#include "app/valuation/RateOfReturn.h"

#include <QByteArrayView>

namespace holdfolio::reports {
namespace {

// A value source resolved against one statement's columns.
struct BoundSource {
    std::array<std::pair<int, int>, 3> terms{}; // sign, column (-1 absent)
    int termCount = 0;
    int percentOf = -1;
    bool percent = false;

    // Terms with a null column name are skipped, so termCount counts only the named terms. A
    // source with no percentOf keeps percent false.
    BoundSource(const ValueSource& source, const Statement& s) {
        for (const Term& t : source.terms)
            if (t.column)
                terms[size_t(termCount++)] = {t.sign, s.columnIndex(QString::fromLatin1(t.column))};
        if (source.percentOf) {
            percent = true;
            percentOf = s.columnIndex(QString::fromLatin1(source.percentOf));
        }
    }

    // Null or missing columns are skipped, and the result is empty only when every term is. For
    // COMMISSION + FEES with COMMISSION 5 and FEES null, the result is 5.
    std::optional<double> number(const Statement& s) const {
        std::optional<double> sum;
        for (int i = 0; i < termCount; ++i) {
            const auto [sign, column] = terms[size_t(i)];
            if (column < 0 || s.isNull(column))
                continue;
            sum = sum.value_or(0.0) + sign * s.number(column);
        }
        // A percent source divides the sum by its divisor column and multiplies by 100: a SELLGL
        // of 50 over a SELLBASIS of 200 gives 25. A null, missing or zero divisor gives an empty
        // value instead of a division by zero.
        if (!percent || !sum)
            return sum;
        if (percentOf < 0 || s.isNull(percentOf) || s.number(percentOf) == 0)
            return std::nullopt;
        return *sum / s.number(percentOf) * 100;
    }

    // Text and date cells read one plain column. A multi-term or percent source returns -1, so
    // such a cell comes out empty.
    int single() const { return termCount == 1 && !percent ? terms[0].second : -1; }
};

// Stored date text "YYYY-MM-DD…" as a day, read by hand: large reports read many.
QDate storedDay(QByteArrayView t) {
    // Digits are checked one by one, so "YYYY-MM-DD" is the only accepted shape. QDate marks an
    // impossible day as invalid, and the caller then falls back to text.
    if (t.size() < 10 || t[4] != '-' || t[7] != '-')
        return {};
    int n[3] = {0, 0, 0};
    const int at[3][2] = {{0, 4}, {5, 2}, {8, 2}};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < at[k][1]; ++i) {
            const char c = t[at[k][0] + i];
            if (c < '0' || c > '9')
                return {};
            n[k] = n[k] * 10 + (c - '0');
        }
    return QDate(n[0], n[1], n[2]);
}

QVariant cellValue(const ColumnSpec& spec, const BoundSource& source, const Statement& s) {
    // Number cells use the whole source, including sums and percents. Text and Date cells need a
    // single column.
    if (spec.kind == CellKind::Number) {
        const std::optional<double> v = source.number(s);
        return v ? QVariant(*v) : QVariant();
    }
    const int column = source.single();
    if (column < 0 || s.isNull(column))
        return {};
    if (spec.kind == CellKind::Date) {
        const QDate d = storedDay(s.bytes(column));
        // Date text that does not parse is shown as it is stored.
        return d.isValid() ? QVariant(d) : QVariant(s.text(column));
    }
    return s.text(column);
}

QString maskOf(const char* mask) {
    // A spec with no mask falls back to kDefaultAmountMask.
    return QString::fromLatin1(mask ? mask : kDefaultAmountMask);
}

// Each total starts empty rather than at zero, so a column with no non-null values shows no sum.
std::vector<ReportTotal> emptyTotals(std::span<const TotalSpec> specs) {
    std::vector<ReportTotal> out;
    for (const TotalSpec& t : specs)
        out.push_back({t.column, maskOf(t.mask), std::nullopt,
                       t.label ? QString::fromLatin1(t.label) : QString()});
    return out;
}

void addTo(std::vector<ReportTotal>& totals, const std::vector<BoundSource>& sources,
           const Statement& s) {
    // totals[i] pairs with sources[i], which holds only because both are built from the same
    // TotalSpec list in the same order.
    for (size_t i = 0; i < totals.size(); ++i)
        if (const std::optional<double> v = sources[i].number(s))
            totals[i].value = totals[i].value.value_or(0.0) + *v;
}

// No row gives an empty value, and a NULL result, such as a sum over no rows, gives an empty value
// through numberOrNull.
std::optional<double> scalar(Database& db, const char* sql) {
    Statement s = db.prepare(QString::fromLatin1(sql));
    if (!s.next())
        return std::nullopt;
    return s.numberOrNull(0);
}

void addFigures(Report& report, const ReportDefinition& def, Database& db,
                const ReportContext& context) {
    // Figures are added in the order the definition lists them.
    for (Figure f : def.figures) {
        switch (f) {
        case Figure::TotalLong:
            report.figures.push_back(
                {QStringLiteral("Total Long"),
                 QString::fromLatin1(kMoneyMask),
                 scalar(db, "SELECT sum(CURRVAL) FROM UpdateV WHERE L_S = 'L'"),
                 {}});
            break;
        case Figure::TotalShort:
            report.figures.push_back(
                {QStringLiteral("Total Short"),
                 QString::fromLatin1(kMoneyMask),
                 scalar(db, "SELECT sum(CURRVAL) * -1 FROM UpdateV WHERE L_S = 'S'"),
                 {}});
            break;
        case Figure::CashBalance:
            report.figures.push_back(
                {QStringLiteral("Cash Balance"),
                 QString::fromLatin1(kMoneyMask),
                 scalar(db, "SELECT CASH_BAL FROM invest WHERE CATAGORY = 'Info'"),
                 {}});
            break;
        case Figure::PercentTotal:
            report.figures.push_back(
                {QStringLiteral("Percent Gain/Loss"),
                 QStringLiteral("0.00%"),
                 scalar(db, "SELECT sum(G_L) / sum(TOTSHARES * AVGPRICE) * 100 FROM UpdateV"),
                 {}});
            break;
        case Figure::MoneyWeighted: {
            const MoneyWeightedReturns r = moneyWeightedReturns(db, context.now.date());
            // The XIRR rate is multiplied by 100 like the other percent figures. These figures
            // carry kXirrNotAvailable as their fourth field, where the others pass an empty one.
            const auto figure = [](const QString& label, std::optional<double> rate) {
                return ReportFigure{label, QStringLiteral("0.00%"),
                                    rate ? std::optional(*rate * 100) : std::nullopt,
                                    QString::fromLatin1(kXirrNotAvailable)};
            };
            report.figures.push_back(
                figure(QStringLiteral("Money-Weighted Return (XIRR), Account"), r.account));
            for (const SecurityReturn& s : r.securities)
                report.figures.push_back(
                    figure(QStringLiteral("Money-Weighted Return (XIRR), ") + s.security, s.rate));
            break;
        }
        }
    }
}

// Runs the table build that a report reads before its statement is composed, so the rows reflect
// the current data.
void runCalculation(Database& db, Calculation calculation, const QDateTime& now) {
    switch (calculation) {
    case Calculation::None:
        break;
    case Calculation::Holdings:
        valuation::rebuildHoldings(db);
        break;
    case Calculation::Fifo:
        valuation::buildFifoReport(db);
        break;
    case Calculation::RateOfReturn: {
        // The open rows are read from the holdings, so both builds stand or fall together.
        DbTransaction tx(db);
        valuation::rebuildHoldings(db);
        valuation::buildRateOfReturn(db, now);
        // Committed only after both builds succeed. A throw from either one skips the commit.
        tx.commit();
        break;
    }
    }
}

} // namespace

Report prepareReport(Database& db, const ReportRequest& request, const ReportContext& context) {
    // The request is checked before any calculation or query runs.
    if (const std::optional<QString> problem = requestProblem(request))
        throw ReportRequestError(*problem);
    const ReportDefinition& def = *findReport(request.key);
    runCalculation(db, def.calculation, context.now);

    Report report;
    report.key = QString::fromLatin1(def.key);
    report.title = def.title ? QString::fromLatin1(def.title) : QString();
    report.notice = def.notice;
    report.account = context.accountName;
    report.printed = context.now;
    const Grouping grouping = effectiveGrouping(def, request.grouping);
    // The range text is cleared for reports without grouping and set only when the grouping is not
    // AllDates.
    if (!def.groupingAllowed)
        report.range.clear();
    else if (grouping != Grouping::AllDates)
        report.range = rangeText(request.start, request.stop);
    for (const ColumnSpec& c : def.columns)
        report.columns.push_back({QString::fromLatin1(c.title), c.kind,
                                  c.kind == CellKind::Number ? maskOf(c.mask) : QString(),
                                  c.width});
    report.summaryTotals = emptyTotals(def.summaryTotals);
    if (def.groupColumn)
        report.groupTitle = QString::fromLatin1(def.groupTitle);

    const ComposedStatement composed = composeStatement(def, request);
    // total stays -1 when there is no progress callback. The count query runs only when progress
    // is wanted, and it wraps the composed SQL so the same parameters bind to it.
    qint64 total = -1;
    if (context.progress) {
        Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM (%1)").arg(composed.sql));
        for (qsizetype i = 0; i < composed.parameters.size(); ++i)
            count.bind(int(i) + 1, composed.parameters[i]);
        total = count.next() ? count.integer(0) : 0;
        report.reserveRows(size_t(total));
        context.progress(0, total);
    }
    Statement s = db.prepare(composed.sql);
    for (qsizetype i = 0; i < composed.parameters.size(); ++i)
        s.bind(int(i) + 1, composed.parameters[i]);

    // Column names are resolved against this statement once, before the loop, rather than on every
    // row.
    std::vector<BoundSource> cells, groupSources, summarySources;
    for (const ColumnSpec& c : def.columns)
        cells.emplace_back(c.source, s);
    for (const TotalSpec& t : def.groupTotals)
        groupSources.emplace_back(t.source, s);
    for (const TotalSpec& t : def.summaryTotals)
        summarySources.emplace_back(t.source, s);
    const int groupColumn =
        def.groupColumn ? s.columnIndex(QString::fromLatin1(def.groupColumn)) : -1;

    qint64 done = 0;
    std::vector<QVariant> row;
    while (s.next()) {
        if (def.groupColumn) {
            // A group ends wherever its column's value changes between two rows in reading
            // order, as a banded report's group band does.
            const QString key = groupColumn < 0 ? QString() : s.text(groupColumn);
            // A new group starts whenever the key differs from the last group's key. Its start is
            // the row about to be added: keys A, A, B give A at 0 with 2 rows and B at 2 with 1
            // row. The same key further on starts a second group.
            if (report.groups.empty() || report.groups.back().key != key)
                report.groups.push_back({key, report.rowCount(), 0, emptyTotals(def.groupTotals)});
            ReportGroup& g = report.groups.back();
            ++g.rowCount;
            addTo(g.totals, groupSources, s);
        }
        addTo(report.summaryTotals, summarySources, s);
        for (size_t c = 0; c < cells.size(); ++c)
            row.push_back(cellValue(def.columns[c], cells[c], s));
        report.appendRow(row);
        // Progress is reported every 5000 rows; the final call below covers the remainder.
        if (context.progress && ++done % 5000 == 0)
            context.progress(done, total);
    }
    // A report with no rows drops its summary totals and gets no figures.
    if (report.rowCount() == 0)
        report.summaryTotals.clear();
    else
        addFigures(report, def, db, context);
    // The closing call passes total for both arguments, even when fewer rows were read.
    if (context.progress)
        context.progress(total, total);
    return report;
}

} // namespace holdfolio::reports
