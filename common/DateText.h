// Dates as the account files store them: ISO text "YYYY-MM-DD HH:MM:SS", local time, whole
// seconds, "00:00:00" where there is no time. The text sorts in date order.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace holdfolio {

QString toStoredDate(const QDateTime& moment);
QString toStoredDate(const QDate& day);

// Reads stored date text (also a bare "YYYY-MM-DD"); nothing for empty or unreadable text.
std::optional<QDateTime> fromStoredDate(const QString& text);

// Now, cut to whole seconds: what a new row's REC_TIME and the creation moment hold.
QDateTime nowToSecond();

} // namespace holdfolio
