/*
 * Builds chart-service picture URLs from the quote-service settings, and maps the chart source
 * setting to and from its name. chartPictureUrl picks settings lines by layout, period and type,
 * then appends the lower-cased, percent-encoded symbol. periodAfterRequest tells the period list
 * which picture a small request actually fetched.
 */
#include "app/market/ChartPicture.h"

#include "app/market/QuoteSource.h"

namespace holdfolio {

QString chartSourceName(ChartSource source) {
    return source == ChartSource::Picture ? QStringLiteral("picture") : QStringLiteral("drawn");
}

// The name is trimmed and compared without regard to case, so " Picture " still gives Picture.
ChartSource chartSourceFromName(const QString& name) {
    return name.trimmed().compare(u"picture", Qt::CaseInsensitive) == 0 ? ChartSource::Picture
                                                                        : ChartSource::Drawn;
}

const QStringList& chartPeriods() {
    static const QStringList periods = {QStringLiteral("1 Day"),   QStringLiteral("5 Day"),
                                        QStringLiteral("3 Month"), QStringLiteral("1 Year"),
                                        QStringLiteral("5 Year"),  QStringLiteral("Max")};
    return periods;
}

const QStringList& chartTypes() {
    static const QStringList types = {QStringLiteral("Basic"), QStringLiteral("vs S&P 500"),
                                      QStringLiteral("Moving Avg")};
    return types;
}

namespace {
// Lines of the settings block that hold the URL parts.
constexpr int kTypeSuffixLine = 17; // 17, 18, 19: Basic, vs S&P 500, Moving Avg
constexpr int kLargeLine = 20;      // 20 to 25: one a period
constexpr int kSmallOneDayLine = 26;
constexpr int kSmallFiveDayLine = 27;
constexpr int kSmallLongerLine = 28;
} // namespace

std::optional<QString> chartPictureUrl(const QuoteServiceSettings& settings, ChartLayout layout,
                                       int period, int type, const QString& symbol) {
    if (period < 0 || period >= chartPeriods().size())
        return std::nullopt;
    const QString lower = symbol.toLower();
    const QString suffix =
        type >= 0 && type < chartTypes().size() ? settings.line(kTypeSuffixLine + type) : QString();
    // This is the lower-cased first letter followed by a slash: "MSFT" gives "m/".
    const QString first = queryEncoded(lower.left(1)) + u'/';
    const QString name = queryEncoded(lower);
    if (layout == ChartLayout::Large) {
        const QString base = settings.line(kLargeLine + period);
        if (period <= kChartPeriodFiveDay)
            return base + name;
        return base + suffix + u'/' + first + name + QStringLiteral(".gif");
    }
    if (period == kChartPeriodOneDay)
        return settings.line(kSmallOneDayLine) + name;
    if (period == kChartPeriodFiveDay)
        return settings.line(kSmallFiveDayLine) + name;
    return settings.line(kSmallLongerLine) + first + name + QStringLiteral(".gif");
}

int periodAfterRequest(ChartLayout layout, int period) {
    // For example, a small layout with 3 Month (2) gives 3, which is 1 Year. Large periods, and
    // the small 1 Day and 5 Day, come back unchanged.
    return layout == ChartLayout::Small && period > kChartPeriodFiveDay ? kChartPeriodOneYear
                                                                        : period;
}

} // namespace holdfolio
