/*
 * Turns one line of the classic service's comma-separated answer into a Quote, and holds the
 * helpers all sources share: trimming control characters, grouping a volume, marking blank fields
 * "N/A" and reading a price. parseQuoteLine trims each field, fills the Quote in field order and
 * ends with markNotAvailable.
 */
#include "app/market/Quote.h"

#include "common/FormatFloat.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace holdfolio {

QString trimControl(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).unicode() <= 32)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(start, end - start);
}

QString volumeText(const QString& field) {
    bool ok = false;
    const double v = QLocale::c().toDouble(field, &ok);
    if (!ok || !std::isfinite(v))
        return field;
    return formatFloat(u"###,###,###", v);
}

void markNotAvailable(Quote& q) {
    const QString na = QLatin1StringView(kQuoteNotAvailable);
    for (QString* f : {&q.low, &q.high, &q.bid, &q.ask, &q.time, &q.low52, &q.high52, &q.open,
                       &q.prevClose, &q.divShare, &q.percent, &q.company, &q.date, &q.exchange})
        if (f->isEmpty())
            *f = na;
    q.divShare = na;
}

Quote parseQuoteLine(const QString& response, const QString& symbol) {
    Quote q;
    const qsizetype at = symbol.isEmpty() ? -1 : response.indexOf(symbol);
    // The first line's length plus one, counting its CR: the length every line is read with.
    const qsizetype length = response.indexOf(QStringLiteral("\r\n")) + 1;
    // With no CR LF in the response the length is 0 and the line reads empty, so every field comes
    // back empty.
    const QString line = at < 0 ? QString() : trimControl(response.mid(at, length));

    QStringList fields = line.split(u',');
    // split always yields at least one part, so removeLast never meets an empty list.
    fields.removeLast(); // the text after the last comma is not a field
    for (QString& f : fields)
        f = trimControl(f);
    const auto field = [&fields](int i) { return fields.value(i); };

    q.symbol = field(0);
    const QString last = field(1);
    // The time is the text before the first '-', empty without one; the price lies between the
    // first '>' and the next '<'. "t-<b>1.5</b>" gives time "t" and price "1.5", and without a '<'
    // the price stays empty.
    q.time = last.left(qMax<qsizetype>(last.indexOf(u'-'), 0));
    const qsizetype priceStart = last.indexOf(u'>') + 1;
    const qsizetype priceEnd = last.indexOf(u'<', priceStart);
    if (priceEnd >= 0)
        q.price = last.mid(priceStart, priceEnd - priceStart);
    const QString change = field(2);
    // The change ends at the first blank and the percent starts two characters after it: "+1 (2%)"
    // gives "+1" and "2%)". With no blank the change is empty and the percent starts at the second
    // character.
    const qsizetype blank = change.indexOf(u' ');
    q.change = change.left(qMax<qsizetype>(blank, 0));
    q.percent = change.mid(blank + 2);
    q.volume = volumeText(field(3));
    q.company = field(4);
    q.exchange = field(5);
    q.bid = field(6);
    q.ask = field(7);
    q.low = field(8);
    q.high = field(9);
    q.low52 = field(10);
    q.high52 = field(11);
    q.open = field(12);
    q.prevClose = field(13);
    q.date = field(14);
    markNotAvailable(q);
    return q;
}

std::optional<double> quotePrice(const QString& text) {
    bool ok = false;
    double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        v = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace holdfolio
