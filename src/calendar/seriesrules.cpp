#include "calendar/seriesrules.h"

#include <libical/ical.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace series {

namespace {

// A day as libical makes one from its iCalendar text: a day filled in by
// hand over icaltime_null_date() walks "every N weeks" out of order.
icaltimetype dayOf(const QDate& date)
{
    return icaltime_from_string(date.toString(u"yyyyMMdd"_s).toLatin1().constData());
}

// The rule as libical reads it, with the error it may leave behind cleared.
icalrecurrencetype parsed(const QString& rule, bool& ok)
{
    icalerror_clear_errno();
    const icalrecurrencetype r = icalrecurrencetype_from_string(rule.toUtf8().constData());
    ok = r.freq != ICAL_NO_RECURRENCE && icalerrno == ICAL_NO_ERROR;
    icalerror_clear_errno();
    return r;
}

} // namespace

QString ruleProblem(const QString& rule)
{
    if (rule.trimmed().isEmpty())
        return u"la regola di ripetizione è vuota."_s;
    bool ok = false;
    const icalrecurrencetype r = parsed(rule, ok);
    if (!ok)
        return u"la regola di ripetizione \"%1\" non si può leggere."_s.arg(rule);
    if (r.freq < ICAL_DAILY_RECURRENCE)
        return u"le ripetizioni più fitte di una al giorno non sono gestite."_s;
    if (r.interval < 1)
        return u"l'intervallo della ripetizione deve essere almeno 1."_s;
    return {};
}

QList<QDate> occurrences(const Series& series, const QDate& from, const QDate& to)
{
    QList<QDate> days;
    if (!series.start.isValid() || !from.isValid() || !to.isValid() || to < from)
        return days;
    bool ok = false;
    const icalrecurrencetype rule = parsed(series.rule, ok);
    if (ok && ruleProblem(series.rule).isEmpty()) {
        // The series is followed by its days alone: the time of day is the
        // same wall-clock time on every one of them.
        icalrecur_iterator* it = icalrecur_iterator_new(rule, dayOf(series.start));
        if (it) {
            // Walked from its start: entering near `from` (set_start) loses
            // the phase of "every N" rules in the libical of Debian 12.
            for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
                 t = icalrecur_iterator_next(it)) {
                const QDate day(t.year, t.month, t.day);
                if (day > to)
                    break;
                if (day >= from)
                    days.append(day);
            }
            icalrecur_iterator_free(it);
        }
    } else if (series.start >= from && series.start <= to) {
        days.append(series.start);
    }
    for (const QDate& day : series.added)
        if (day >= from && day <= to && !days.contains(day))
            days.append(day);
    days.removeIf([&series](const QDate& day) { return series.removed.contains(day); });
    std::sort(days.begin(), days.end());
    return days;
}

} // namespace series
