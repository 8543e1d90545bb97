/*
 * Produces the labelled values of the nine chart kinds from a table indexed by kind. Each kind
 * either runs its own grouped query or, for the two Portfolio Assets kinds, sums holdings by card
 * type and adds the Info row's cash. Pie kinds drop zero values and move negative ones into
 * leftOut, which note() then lists. groupSmallest reduces a point list to a drawable count.
 * chartKindFromText maps numbers and loosely typed names back to kinds.
 */
#include "app/reports/ChartData.h"

#include "common/FormatFloat.h"

#include <algorithm>
#include <cmath>

namespace holdfolio::reports {
namespace {

// One row of the kind table: a kind's list text, chart title, series and query.
struct KindDefinition {
    const char* name;
    const char* title;
    ChartSeries series;
    // Label in column 0, value in column 1; null for the kinds filled by type and cash.
    const char* sql;
};

// The commission chart sums COMMISSION alone: it already holds a trade's other fees (FEES keeps
// them apart only as entered), so adding FEES would count those fees twice.
const KindDefinition kKinds[kChartKinds] = {
    {"Portfolio Assets %", "Portfolio Assets Allocation", ChartSeries::Pie, nullptr},
    {"Portfolio Assets $", "Portfolio Assets Allocation", ChartSeries::VerticalBar, nullptr},
    {"Stock Assets", "Stock Assets", ChartSeries::VerticalBar,
     "SELECT SYMBOL, sum(CURRVAL) FROM UpdateV GROUP BY SYMBOL, XTYPE HAVING XTYPE = 'Stock' "
     "ORDER BY SYMBOL"},
    {"Firm Assets", "Firm Assets", ChartSeries::VerticalBar,
     "SELECT FIRM, sum(NET) FROM invest GROUP BY FIRM ORDER BY FIRM"},
    {"Firm Commissions", "Brokerage Commission Breakdown", ChartSeries::VerticalBar,
     "SELECT FIRM, sum(COMMISSION) FROM invest GROUP BY FIRM ORDER BY FIRM"},
    {"Exchange Assets", "Exchange Assets Breakdown", ChartSeries::HorizontalBar,
     "SELECT info.EXCHANGE, sum(UpdateV.CURRVAL) FROM UpdateV INNER JOIN info "
     "ON UpdateV.SECURITY = info.SECURITY GROUP BY info.EXCHANGE ORDER BY info.EXCHANGE"},
    {"Industry", "Industry Breakdown", ChartSeries::HorizontalBar,
     "SELECT info.INDUSTRY, sum(UpdateV.CURRVAL) FROM UpdateV INNER JOIN info "
     "ON UpdateV.SECURITY = info.SECURITY GROUP BY info.INDUSTRY ORDER BY info.INDUSTRY"},
    {"Transaction History", "Transaction History Category", ChartSeries::VerticalBar,
     "SELECT CATAGORY, sum(NET) FROM invest GROUP BY CATAGORY HAVING CATAGORY <> 'Info' "
     "ORDER BY CATAGORY"},
    {"Gain/Loss $", "Gain/Loss", ChartSeries::VerticalBar,
     "SELECT SYMBOL, G_L FROM UpdateV GROUP BY SYMBOL, G_L ORDER BY SYMBOL, G_L"},
};

// Used by both Portfolio Assets kinds. The equality join leaves out holdings whose SECURITY has no
// info card.
const char* const kSumType =
    "SELECT info.XTYPE, sum(UpdateV.CURRVAL) FROM UpdateV, info "
    "WHERE UpdateV.SECURITY = info.SECURITY GROUP BY info.XTYPE ORDER BY info.XTYPE";

// A group without a name (rows without a firm, cards without an exchange) still gets a label
// a reader can point at.
QString label(const QString& text) {
    // A blank or all-space group name becomes "(none)".
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("(none)") : trimmed;
}

void addRows(Database& db, const char* sql, QList<ChartPoint>& points) {
    Statement s(db, QLatin1StringView(sql));
    // Column 0 becomes the label and column 1 the value, in the query's order.
    while (s.next())
        points.push_back({label(s.text(0)), s.number(1)});
}

// Keeps only letters and digits, lower-cased, so "Firm-Assets" becomes "firmassets".
QString simplified(const QString& text) {
    QString out;
    for (QChar c : text)
        if (c.isLetterOrNumber())
            out += c.toLower();
    return out;
}

} // namespace

bool ChartData::empty() const {
    // all_of is true on an empty list, so no points also counts as empty.
    return std::all_of(points.begin(), points.end(),
                       [](const ChartPoint& p) { return p.value == 0; });
}

QString ChartData::note() const {
    if (leftOut.isEmpty())
        return {};
    QStringList parts;
    for (const ChartPoint& p : leftOut)
        parts << p.label + u' ' + formatFloat(pictures::kMoney, p.value);
    return QStringLiteral("Below zero, not in the pie: ") + parts.join(QStringLiteral(", "));
}

QString chartKindName(int kind) {
    // The kind is not range-checked; callers keep it within 0..8.
    return QLatin1StringView(kKinds[kind].name);
}

int chartKindFromText(const QString& text) {
    bool number = false;
    const int n = text.toInt(&number);
    // Numeric text never falls through to name matching: "3" gives 3, while "12" gives -1.
    if (number)
        return n >= 0 && n < kChartKinds ? n : -1;
    const QString wanted = simplified(text);
    for (int k = 0; k < kChartKinds; ++k)
        if (!wanted.isEmpty() && simplified(QLatin1StringView(kKinds[k].name)) == wanted)
            return k;
    return -1;
}

ChartData chartData(Database& db, int kind) {
    // The kind is used as an index without a check.
    const KindDefinition& def = kKinds[kind];
    ChartData data;
    data.kind = kind;
    data.title = QLatin1StringView(def.title);
    data.series = def.series;
    QList<ChartPoint> points;
    // A null query marks the two Portfolio Assets kinds, which are filled by type and cash
    // instead.
    if (def.sql) {
        addRows(db, def.sql, points);
    } else {
        addRows(db, kSumType, points);
        Statement cash(db, QStringLiteral("SELECT CASH_BAL FROM invest WHERE CATAGORY = 'Info'"));
        // Only the first Info row is read; with none, Cash is still added with value 0.
        points.push_back({QStringLiteral("Cash"), cash.next() ? cash.number(0) : 0});
    }
    // Bar kinds keep every point, including zero and negative values.
    if (data.series != ChartSeries::Pie) {
        data.points = points;
        return data;
    }
    // A slice of nothing would only put a "0%" mark on the pie.
    for (const ChartPoint& p : points) {
        // A zero value lands in neither list.
        if (p.value > 0)
            data.points.push_back(p);
        else if (p.value < 0)
            data.leftOut.push_back(p);
    }
    return data;
}

QList<ChartPoint> groupSmallest(const QList<ChartPoint>& points, int maxPoints) {
    // A maxPoints below 1 returns the list unchanged.
    if (points.size() <= maxPoints || maxPoints < 1)
        return points;
    QList<qsizetype> order(points.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indices are sorted by absolute value, largest first; stable_sort keeps equal sizes in list
    // order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return std::abs(points.at(a).value) > std::abs(points.at(b).value);
    });
    QList<bool> kept(points.size(), false);
    // maxPoints - 1 points are kept to leave room for Other. With 12 points and a maxPoints of 10,
    // the 9 largest stay in their original order and the 3 smallest are summed.
    for (qsizetype i = 0; i < maxPoints - 1; ++i)
        kept[order.at(i)] = true;
    QList<ChartPoint> out;
    ChartPoint other{QStringLiteral("Other"), 0};
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (kept.at(i))
            out.push_back(points.at(i));
        else
            other.value += points.at(i).value;
    }
    // Other goes last and holds the signed sum, which can be negative.
    out.push_back(other);
    return out;
}

} // namespace holdfolio::reports
