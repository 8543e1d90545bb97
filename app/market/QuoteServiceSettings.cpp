/*
 * Reads the 58-line quote-service block from the data folder or the built-in resource and can
 * point its request prefix at another host.
 */
#include "app/market/QuoteServiceSettings.h"

#include <QDir>
#include <QFile>

namespace holdfolio {

QuoteServiceSettings parseQuoteServiceSettings(const QString& text) {
    QuoteServiceSettings s;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Indices count from 0, so lines.at(6) is the seventh line. Padding and truncation leave
    // exactly kLineCount entries, so every fixed index below is in range.
    s.lines = normalized.split(u'\n');
    while (s.lines.size() < QuoteServiceSettings::kLineCount)
        s.lines << QString();
    s.lines = s.lines.mid(0, QuoteServiceSettings::kLineCount);

    bool ok = false;
    const int limit = s.lines.at(6).trimmed().toInt(&ok);
    s.batchLimit = ok && limit >= 2 ? limit : QuoteServiceSettings::kDefaultBatchLimit;
    s.requestPrefix = s.lines.at(8);
    s.requestSuffix = s.lines.at(9);
    s.loginFlag = s.lines.at(11);
    s.separator = s.lines.at(42);
    return s;
}

QString shippedQuoteServiceText() {
    QFile file(QStringLiteral(":/market/quote-service.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QuoteServiceSettings loadQuoteServiceSettings(const QString& dataFolder,
                                              const QString& classicHost) {
    QString text;
    QFile own(QDir(dataFolder).filePath(QLatin1StringView(kQuoteServiceFileName)));
    // An empty folder or a file that fails to open falls back to the resource. If that fails too,
    // every line is empty and the limit is 150.
    if (!dataFolder.isEmpty() && own.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(own.readAll());
    else
        text = shippedQuoteServiceText();
    QuoteServiceSettings s = parseQuoteServiceSettings(text);

    QString host = classicHost.trimmed();
    while (host.endsWith(u'/'))
        host.chop(1);
    if (!host.isEmpty()) {
        const qsizetype scheme = s.requestPrefix.indexOf(QStringLiteral("://"));
        const qsizetype path = s.requestPrefix.indexOf(u'/', scheme < 0 ? 0 : scheme + 3);
        s.requestPrefix = host + (path < 0 ? QString() : s.requestPrefix.mid(path));
    }
    return s;
}

} // namespace holdfolio
