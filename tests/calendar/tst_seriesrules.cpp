// The days of a repeating series, against python-dateutil's own reading of
// the same repeat rule over the same days (an independent implementation of
// RFC 5545): weekly on chosen days and every N weeks, the 31st of a month,
// "the second Tuesday", the last Friday every five months, the 29th of
// February, counts and end dates, and windows years after the start, where
// a series entered near the window must keep its phase.
#include "calendar/seriesrules.h"

#include <QProcess>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The days python-dateutil gives for the rule between the two dates.
QList<QDate> dateutilDays(const QDate& start, const QString& rule, const QDate& from, const QDate& to)
{
    QProcess p;
    p.start(u"python3"_s,
        { u"-c"_s,
            u"import sys\n"
            u"from datetime import datetime\n"
            u"from dateutil.rrule import rrulestr\n"
            u"r = rrulestr('DTSTART:' + sys.argv[1] + 'T000000\\nRRULE:' + sys.argv[2])\n"
            u"a = datetime.strptime(sys.argv[3], '%Y%m%d'); b = datetime.strptime(sys.argv[4], '%Y%m%d')\n"
            u"print(' '.join(d.strftime('%Y%m%d') for d in r.between(a, b, inc=True)))"_s,
            start.toString(u"yyyyMMdd"_s), rule, from.toString(u"yyyyMMdd"_s), to.toString(u"yyyyMMdd"_s) });
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        qFatal("python3 with dateutil did not answer: %s", p.readAllStandardError().constData());
    QList<QDate> days;
    for (const QString& word : QString::fromUtf8(p.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts))
        days.append(QDate::fromString(word.trimmed(), u"yyyyMMdd"_s));
    return days;
}

} // namespace

class TestSeriesRules : public QObject {
    Q_OBJECT

private slots:
    void daysAsAnotherReaderReadsThem_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("expected"); // how many, so that an empty answer on both sides is noticed
        const auto d = [](int y, int m, int day) { return QDate(y, m, day); };
        QTest::newRow("every other week, Monday and Wednesday")
            << d(2026, 12, 14) << u"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE"_s << d(2027, 1, 1) << d(2027, 3, 31) << 12;
        QTest::newRow("the 31st, months without one skipped")
            << d(2027, 1, 31) << u"FREQ=MONTHLY;BYMONTHDAY=31"_s << d(2027, 1, 1) << d(2027, 12, 31) << 7;
        QTest::newRow("the last day of the month")
            << d(2027, 1, 31) << u"FREQ=MONTHLY;BYMONTHDAY=-1"_s << d(2027, 1, 1) << d(2027, 12, 31) << 12;
        QTest::newRow("the second Tuesday")
            << d(2027, 1, 12) << u"FREQ=MONTHLY;BYDAY=2TU"_s << d(2027, 1, 1) << d(2027, 12, 31) << 12;
        QTest::newRow("the 16th, the F24 payment")
            << d(2026, 1, 16) << u"FREQ=MONTHLY"_s << d(2026, 12, 1) << d(2027, 6, 30) << 7;
        QTest::newRow("the 29th of February")
            << d(2028, 2, 29) << u"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29"_s << d(2028, 1, 1) << d(2040, 12, 31) << 4;
        QTest::newRow("daily across the change to summer time")
            << d(2027, 3, 26) << u"FREQ=DAILY"_s << d(2027, 3, 25) << d(2027, 4, 2) << 8;
        QTest::newRow("daily across the change to winter time")
            << d(2027, 10, 29) << u"FREQ=DAILY"_s << d(2027, 10, 25) << d(2027, 11, 2) << 5;
        QTest::newRow("five times") << d(2027, 5, 3) << u"FREQ=DAILY;COUNT=5"_s << d(2027, 1, 1) << d(2027, 12, 31)
                                    << 5;
        QTest::newRow("weekdays until a date") << d(2027, 5, 3) << u"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;UNTIL=20270521"_s
                                               << d(2027, 1, 1) << d(2027, 12, 31) << 15;
        QTest::newRow("daily for ever, decades on: no cap")
            << d(2000, 1, 1) << u"FREQ=DAILY"_s << d(2030, 6, 1) << d(2030, 6, 7) << 7;
        QTest::newRow("every third day, years on: the phase kept")
            << d(2026, 1, 1) << u"FREQ=DAILY;INTERVAL=3"_s << d(2031, 5, 1) << d(2031, 5, 20) << 7;
        QTest::newRow("every other week, years on: the phase kept")
            << d(2026, 1, 5) << u"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO"_s << d(2031, 5, 1) << d(2031, 7, 31) << 7;
        QTest::newRow("the last Friday every five months, years on")
            << d(2026, 1, 30) << u"FREQ=MONTHLY;INTERVAL=5;BYDAY=-1FR"_s << d(2029, 1, 1) << d(2032, 12, 31) << 9;
        QTest::newRow("every two years on the 15th of March")
            << d(2027, 3, 15) << u"FREQ=YEARLY;INTERVAL=2"_s << d(2030, 1, 1) << d(2040, 12, 31) << 5;
    }
    void daysAsAnotherReaderReadsThem()
    {
        QFETCH(QDate, start);
        QFETCH(QString, rule);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, expected);
        QVERIFY2(series::ruleProblem(rule).isEmpty(), qPrintable(series::ruleProblem(rule)));
        const QList<QDate> days = series::occurrences({ start, QTime(9, 0), rule, {}, {} }, from, to);
        QCOMPARE(days, dateutilDays(start, rule, from, to));
        QCOMPARE(days.size(), expected);
    }

    // An occurrence removed is left out, one added is put in order; a rule
    // that cannot be followed leaves the first occurrence alone.
    void removedAddedAndUnreadable()
    {
        series::Series weekly { QDate(2027, 1, 4), QTime(9, 0), u"FREQ=WEEKLY"_s, { QDate(2027, 1, 13) },
            { QDate(2027, 1, 11) } };
        QCOMPARE(series::occurrences(weekly, QDate(2027, 1, 1), QDate(2027, 1, 31)),
            (QList<QDate> { QDate(2027, 1, 4), QDate(2027, 1, 13), QDate(2027, 1, 18), QDate(2027, 1, 25) }));
        weekly.rule = u"FREQ=SOMETIMES"_s;
        QCOMPARE(series::occurrences(weekly, QDate(2027, 1, 1), QDate(2027, 1, 31)),
            (QList<QDate> { QDate(2027, 1, 4), QDate(2027, 1, 13) }));
        // A rule no day ever meets ends, with no day.
        QVERIFY(series::occurrences({ QDate(2027, 2, 1), QTime(), u"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30"_s, {}, {} },
            QDate(2027, 1, 1), QDate(2030, 12, 31))
                    .isEmpty());
        QCOMPARE(series::ruleProblem(u"FREQ=SOMETIMES"_s),
            u"la regola di ripetizione \"FREQ=SOMETIMES\" non si può leggere."_s);
        QCOMPARE(
            series::ruleProblem(u"FREQ=HOURLY"_s), u"le ripetizioni più fitte di una al giorno non sono gestite."_s);
        QCOMPARE(series::ruleProblem(QString()), u"la regola di ripetizione è vuota."_s);
    }
};

QTEST_GUILESS_MAIN(TestSeriesRules)
#include "tst_seriesrules.moc"
