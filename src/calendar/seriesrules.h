#pragma once
// The rules of a repeating series of appointments: which days and times its
// occurrences fall on, as an iCalendar repeat rule (RRULE, RFC 5545) says,
// with the occurrences added by date (RDATE) and the ones removed (EXDATE).
// Times are the office's own wall-clock times: a meeting at 09:00 stays at
// 09:00 across the changes of summer time.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

namespace series {

struct Series {
    QDate start;        // the first occurrence
    QTime time;         // its time; invalid for an appointment of the whole day
    QString rule;       // "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", without "RRULE:"
    QList<QDate> added; // occurrences outside the rule
    QList<QDate> removed;
};

// Why `rule` is no repeat rule the series can follow, in Italian; empty
// when it is one.
QString ruleProblem(const QString& rule);

// The days of the occurrences from `from` to `to` (both included), in
// order, however many there are and however far the series goes; a removed
// occurrence is left out, an added one put in its place in the order.
QList<QDate> occurrences(const Series& series, const QDate& from, const QDate& to);

} // namespace series
