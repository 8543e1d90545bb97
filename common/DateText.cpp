#include "common/DateText.h"

namespace holdfolio {

namespace {

// "yyyy-MM-dd HH:mm:ss" written digit by digit: every recorded row stores two of these, and
// Qt's pattern formatting was a noticeable part of a large import. Years outside four digits
// are left to Qt.
QString storedText(QDate day, QTime time) {
    char text[19];
    const auto put = [&text](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, day.year(), 4);
    put(5, day.month(), 2);
    put(8, day.day(), 2);
    put(11, time.hour(), 2);
    put(14, time.minute(), 2);
    put(17, time.second(), 2);
    text[4] = text[7] = '-';
    text[10] = ' ';
    text[13] = text[16] = ':';
    return QString::fromLatin1(text, sizeof text);
}

} // namespace

QString toStoredDate(const QDateTime& moment) {
    const QDate day = moment.date();
    if (day.year() < 1 || day.year() > 9999)
        return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return storedText(day, moment.time());
}

QString toStoredDate(const QDate& day) {
    if (day.year() < 1 || day.year() > 9999)
        return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    return storedText(day, QTime(0, 0));
}

std::optional<QDateTime> fromStoredDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) {
        QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            return std::nullopt;
        dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QDateTime nowToSecond() {
    QDateTime now = QDateTime::currentDateTime();
    QTime t = now.time();
    now.setTime(QTime(t.hour(), t.minute(), t.second()));
    return now;
}

} // namespace holdfolio
