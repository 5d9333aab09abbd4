// The rules of the reminders without screens: what falls due at a moment
// (the day's reminders at the working hour, commitments without time, the
// reminder at the time itself, the most urgent first), the record of the
// reminders seen by each person at each desk, the desk's and the folder's
// settings, the autostart entry and the watch's reads.
#include "reminders/reminderrules.h"
#include "reminders/reminderwatch.h"
#include "storage/archivefile.h"
#include "storage/programfolder.h"
#include "support/folders.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using namespace reminders;

namespace {

AppointmentRecord record(
    const QString& date, const QString& hour, const QString& minute, const QString& notice, bool fulfilled = false)
{
    AppointmentRecord r;
    r.setText(AppointmentField::date, date);
    r.setText(AppointmentField::hour, hour);
    r.setText(AppointmentField::minute, minute);
    r.setText(AppointmentField::time, hour + u':' + minute);
    r.setText(AppointmentField::noticeDays, notice);
    r.setText(AppointmentField::purpose, u"Firma contratto"_s);
    r.setText(AppointmentField::contact, u"Studio Rossi & C."_s);
    r.setFlag(AppointmentField::fulfilled, fulfilled);
    return r;
}

Commitment of(const AppointmentRecord& r, qint64 position = 1)
{
    const auto c = commitment(AppointmentView(r.data()), position);
    if (!c)
        qFatal("not a commitment");
    return *c;
}

QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
}

// An INI value read by Python's own reader, not by the program's.
QString iniValue(const QString& path, const QString& section, const QString& key)
{
    QProcess p;
    p.start(u"python3"_s,
        { u"-c"_s,
            u"import configparser,sys\n"
            u"c=configparser.RawConfigParser(interpolation=None); c.optionxform=str\n"
            u"c.read(sys.argv[1], encoding='utf-8'); print(c.get(sys.argv[2], sys.argv[3]), end='')"_s,
            path, section, key });
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestReminderRules : public QObject {
    Q_OBJECT

private slots:
    void commitmentOnlyWhenTheAgendaCouldListIt_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("fulfilled");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("timed");
        QTest::newRow("open, with time") << u"15/03/2024"_s << u"10"_s << u"5"_s << false << true << true;
        QTest::newRow("fulfilled") << u"15/03/2024"_s << u"10"_s << u"5"_s << true << false << false;
        QTest::newRow("unreadable date") << u"31/02/2024"_s << u"10"_s << u"5"_s << false << false << false;
        QTest::newRow("unreadable notice") << u"15/03/2024"_s << u"10"_s << u"x"_s << false << false << false;
        QTest::newRow("hour out of range") << u"15/03/2024"_s << u"24"_s << u"0"_s << false << true << false;
        QTest::newRow("no hour") << u"15/03/2024"_s << u""_s << u"0"_s << false << true << false;
    }
    void commitmentOnlyWhenTheAgendaCouldListIt()
    {
        QFETCH(QString, date);
        QFETCH(QString, hour);
        QFETCH(QString, notice);
        QFETCH(bool, fulfilled);
        QFETCH(bool, kept);
        QFETCH(bool, timed);
        const AppointmentRecord r = record(date, hour, u"30"_s, notice, fulfilled);
        const auto c = commitment(AppointmentView(r.data()), 7);
        QCOMPARE(c.has_value(), kept);
        if (c)
            QCOMPARE(c->hasTime(), timed);
    }

    // What is due at a moment, for a commitment on 15/03 at 10:30 with five
    // days of notice, reminded 15 minutes before.
    void dueAtAMoment_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("kinds");
        QTest::newRow("day before the notice") << at(9, 23, 59) << u""_s;
        QTest::newRow("first day of notice") << at(10, 0, 0) << u"N"_s;
        QTest::newRow("inside the notice") << at(13, 17, 0) << u"N"_s;
        QTest::newRow("its day, early") << at(15, 8, 0) << u"N"_s;
        QTest::newRow("a minute before the reminder") << at(15, 10, 14, 59) << u"N"_s;
        QTest::newRow("the reminder's minute") << at(15, 10, 15) << u"S"_s;
        QTest::newRow("just before the time") << at(15, 10, 29, 59) << u"S"_s;
        QTest::newRow("its time") << at(15, 10, 30) << u"N"_s;
        QTest::newRow("the day after") << at(16, 9, 0) << u""_s;
    }
    void dueAtAMoment()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, kinds);
        const std::vector<Commitment> all { of(record(u"15/03/2024"_s, u"10"_s, u"30"_s, u"5"_s)) };
        const auto day = ofTheDay(all, now.date());
        QString found;
        for (const Due& d : dueAt(day, now, Timing { 15, 0 }, {}))
            found += d.kind == Kind::Notice ? u'N' : u'S';
        QCOMPARE(found, kinds);
    }

    void givenOncePerKindAndDay()
    {
        const std::vector<Commitment> all { of(record(u"15/03/2024"_s, u"10"_s, u"30"_s, u"5"_s)) };
        const QDateTime now = at(15, 10, 20);
        const Timing t { 15, 0 };
        const auto due = dueAt(all, now, t, {});
        QCOMPARE(due.size(), 1);
        // The minutes-before reminder counts for the notice of the same day too.
        QCOMPARE(due[0].keys.size(), 2);
        const QSet<QString> given(due[0].keys.begin(), due[0].keys.end());
        QVERIFY(dueAt(all, now, t, given).isEmpty());
        QVERIFY(dueAt(all, at(15, 10, 29), t, given).isEmpty());
        // The next day of the notice the commitment is reminded again.
        const std::vector<Commitment> earlier { of(record(u"20/03/2024"_s, u"10"_s, u"30"_s, u"10"_s)) };
        const auto first = dueAt(earlier, at(15, 9, 0), t, {});
        const QSet<QString> firstKeys(first[0].keys.begin(), first[0].keys.end());
        QVERIFY(dueAt(earlier, at(15, 18, 0), t, firstKeys).isEmpty());
        QCOMPARE(dueAt(earlier, at(16, 9, 0), t, firstKeys).size(), 1);
    }

    void movedCommitmentIsANewReminder()
    {
        const Commitment before = of(record(u"15/03/2024"_s, u"10"_s, u"30"_s, u"5"_s), 4);
        const Commitment later = of(record(u"15/03/2024"_s, u"11"_s, u"30"_s, u"5"_s), 4);
        const Commitment otherDay = of(record(u"16/03/2024"_s, u"10"_s, u"30"_s, u"5"_s), 4);
        const QDate today(2024, 3, 15);
        QCOMPARE(key(before, Kind::Soon, today), key(before, Kind::Soon, today));
        QVERIFY(key(before, Kind::Soon, today) != key(later, Kind::Soon, today));
        QVERIFY(key(before, Kind::Notice, today) != key(otherDay, Kind::Notice, today));
        QVERIFY(key(before, Kind::Notice, today) != key(before, Kind::Soon, today));
        // Another record at the same position, date and time (a restore, an
        // import over it): another reminder.
        AppointmentRecord other = record(u"15/03/2024"_s, u"10"_s, u"30"_s, u"5"_s);
        other.setText(AppointmentField::purpose, u"Dopo il ripristino"_s);
        QVERIFY(key(before, Kind::Soon, today) != key(of(other, 4), Kind::Soon, today));
        QVERIFY(!stillDue(AppointmentView(other.data()), before));
    }

    void nextMomentIsTheNextReminderOrMidnight()
    {
        const std::vector<Commitment> all { of(record(u"15/03/2024"_s, u"10"_s, u"30"_s, u"0"_s), 1),
            of(record(u"15/03/2024"_s, u"09"_s, u"00"_s, u"0"_s), 2),
            of(record(u"16/03/2024"_s, u"00"_s, u"10"_s, u"0"_s), 3) };
        const auto day = ofTheDay(all, QDate(2024, 3, 15));
        const Timing t { 15, 8 * 60 + 30 };
        // The working hour first, when the day's notices come.
        QCOMPARE(nextMoment(day, at(15, 7, 0), t), at(15, 8, 30));
        QCOMPARE(nextMoment(day, at(15, 8, 30), t), at(15, 8, 45));
        QCOMPARE(nextMoment(day, at(15, 8, 45), t), at(15, 10, 15));
        // Ten past midnight tomorrow: its reminder falls this evening.
        QCOMPARE(nextMoment(day, at(15, 10, 15), t), at(15, 23, 55));
        QCOMPARE(nextMoment(day, at(15, 23, 55), t), at(16, 0, 0));
        // Late in the evening the reminder of the commitment after midnight is due today.
        const auto late = dueAt(day, at(15, 23, 56), t, {});
        QCOMPARE(std::count_if(late.begin(), late.end(), [](const Due& d) { return d.kind == Kind::Soon; }), 1);
        QCOMPARE(late.last().commitment.position, 3);
    }

    void textsInItalian()
    {
        const AppointmentRecord r = record(u"15/03/2024"_s, u"10"_s, u"30"_s, u"5"_s);
        const Texts notice = texts(AppointmentView(r.data()), Kind::Notice);
        QCOMPARE(notice.title, u"Impegno in scadenza: Firma contratto"_s);
        QCOMPARE(notice.body, u"Data: 15/03/2024 ore 10:30\nContatto: Studio Rossi & C."_s);
        QCOMPARE(notice.line, u"15/03/2024 ore 10:30 - Firma contratto"_s);
        QCOMPARE(texts(AppointmentView(r.data()), Kind::Soon).title, u"Impegno alle 10:30: Firma contratto"_s);
        // Saved without choosing a time: no hour is told.
        const AppointmentRecord allDay = record(u"15/03/2024"_s, u"00"_s, u"00"_s, u"5"_s);
        QCOMPARE(texts(AppointmentView(allDay.data()), Kind::Notice).body,
            u"Data: 15/03/2024, senza ora\nContatto: Studio Rossi & C."_s);
        // A folder whose screens visitors see: neither purpose nor contact.
        const Texts hidden = texts(AppointmentView(r.data()), Kind::Soon, false);
        QCOMPARE(hidden.title, u"Impegno alle 10:30"_s);
        QCOMPARE(hidden.body, u"Data: 15/03/2024 ore 10:30"_s);
        QCOMPARE(hidden.line, u"15/03/2024 ore 10:30 - Impegno"_s);
    }

    // Left running overnight: the notices of a day come at the working hour,
    // never at midnight; a commitment without time comes at that hour on its
    // day and has no minutes-before reminder; 0 minutes is at the time.
    void whenADeskIsReminded_data()
    {
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<int>("minutesBefore");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("kinds");
        const QString h10 = u"10"_s, m30 = u"30"_s, zero = u"00"_s;
        QTest::newRow("midnight of its notice day") << h10 << m30 << 15 << at(14, 0, 0) << u""_s;
        QTest::newRow("before the working hour") << h10 << m30 << 15 << at(14, 8, 29, 59) << u""_s;
        QTest::newRow("the working hour") << h10 << m30 << 15 << at(14, 8, 30) << u"N"_s;
        QTest::newRow("started in the evening") << h10 << m30 << 15 << at(14, 21, 0) << u"N"_s;
        QTest::newRow("no time: midnight of its day") << zero << zero << 15 << at(15, 0, 0) << u""_s;
        // Its notice day, with no reminder of minutes before a time it lacks.
        QTest::newRow("no time: the evening before") << zero << zero << 15 << at(14, 23, 45) << u"N"_s;
        QTest::newRow("no time: its day, working hour") << zero << zero << 15 << at(15, 8, 30) << u"N"_s;
        QTest::newRow("0 minutes: a minute before") << h10 << m30 << 0 << at(15, 10, 29) << u"N"_s;
        QTest::newRow("0 minutes: the time") << h10 << m30 << 0 << at(15, 10, 30) << u"S"_s;
        QTest::newRow("0 minutes: woken late") << h10 << m30 << 0 << at(15, 10, 33) << u"S"_s;
        QTest::newRow("0 minutes: long past") << h10 << m30 << 0 << at(15, 10, 36) << u"N"_s;
    }
    void whenADeskIsReminded()
    {
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(int, minutesBefore);
        QFETCH(QDateTime, now);
        QFETCH(QString, kinds);
        const Commitment c = of(record(u"15/03/2024"_s, hour, minute, u"1"_s));
        QCOMPARE(c.hasTime(), hour != u"00"_s);
        const Timing timing { minutesBefore, 8 * 60 + 30 };
        const auto day = ofTheDay({ c }, now.date());
        QString found;
        for (const Due& d : dueAt(day, now, timing, {}))
            found += d.kind == Kind::Notice ? u'N' : u'S';
        QCOMPARE(found, kinds);
        if (minutesBefore == 0 && now < c.moment())
            QCOMPARE(nextMoment(day, now, timing), c.moment());
    }

    // Many at once: the earlier date first, on a day the commitments without
    // time first, then by the time. The tray counts only today's.
    void mostUrgentFirst()
    {
        const std::vector<Commitment> all { of(record(u"18/03/2024"_s, u"09"_s, u"00"_s, u"5"_s), 1),
            of(record(u"15/03/2024"_s, u"16"_s, u"00"_s, u"5"_s), 2),
            of(record(u"15/03/2024"_s, u"00"_s, u"00"_s, u"5"_s), 3),
            of(record(u"16/03/2024"_s, u"08"_s, u"00"_s, u"5"_s), 4),
            of(record(u"15/03/2024"_s, u"11"_s, u"00"_s, u"5"_s), 5),
            of(record(u"12/03/2024"_s, u"11"_s, u"00"_s, u"5"_s), 6) };
        QList<qint64> order;
        for (const Due& d : dueAt(ofTheDay(all, QDate(2024, 3, 15)), at(15, 9, 0), Timing {}, {}))
            order.append(d.commitment.position);
        QCOMPARE(order, (QList<qint64> { 3, 5, 2, 4, 1 }));
        QCOMPARE(dueCount(all, QDate(2024, 3, 15)), 3);
    }

    // A restart reads what was seen; each person at each desk has a record
    // of their own, named so in the program folder.
    void ledgerKeptAndRewrittenWhole()
    {
        testsupport::ProgramFolderFixture folder;
        const QString name = programFolder::deskReminderLedger();
        QVERIFY2(
            QRegularExpression(u"^Promemoria_Inviati_[A-Za-z0-9._-]+@[A-Za-z0-9._-]+\\.txt$"_s).match(name).hasMatch(),
            qPrintable(name));
        QCOMPARE(programFolder::roleOf(u"Promemoria_Inviati_rossi@ufficio-2.txt"_s), programFolder::Role::DeskState);
        qputenv("USER", "bianchi");
        QVERIFY(programFolder::deskReminderLedger() != name);
        qputenv("USER", "../rossi");
        QVERIFY(programFolder::deskReminderLedger().startsWith(u"Promemoria_Inviati_.._rossi@"_s));
        qunsetenv("USER");
        const QString path = folder.file(name);
        const QDate today(2024, 3, 15);
        const QString old = u"20240314 preavviso 1 202403150930"_s;
        testsupport::writeFile(path, (old + u'\n').toUtf8());
        struct stat before { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

        Ledger first(path);
        const QString mine = u"20240315 preavviso 2 202403151030"_s;
        const QString tomorrow = u"20240316 imminente 3 202403160010"_s;
        QVERIFY(first.add({ mine, tomorrow }, today));
        Ledger second(path); // the next run
        QCOMPARE(second.given(today), (QSet<QString> { mine, tomorrow }));
        QVERIFY(second.given(today.addDays(2)).isEmpty());
        // Past days are dropped, and the file is a new one renamed over the old.
        QCOMPARE(testsupport::readFile(path), (mine + u'\n' + tomorrow + u'\n').toUtf8());
        struct stat after { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QVERIFY(before.st_ino != after.st_ino);

        // Two runs at once add: neither loses the other's lines.
        const QString theirs = u"20240315 imminente 9 202403151200"_s;
        QVERIFY(second.add({ theirs }, today));
        QVERIFY(first.add({}, today));
        QCOMPARE(Ledger(path).given(today).size(), 3);
    }

    void ledgerUnwritableStillRemembered()
    {
        testsupport::ProgramFolderFixture folder;
        const QString path = folder.file(u"missing/"_s + programFolder::deskReminderLedger());
        Ledger ledger(path);
        const QString key = u"20240315 preavviso 2 202403151030"_s;
        QVERIFY(!ledger.add({ key }, QDate(2024, 3, 15)));
        QVERIFY(ledger.given(QDate(2024, 3, 15)).contains(key));
    }

    // The desk's preferences with the user, the folder's with the folder;
    // a desk without its own takes what copies before kept in the folder.
    void settingsOfTheDeskAndOfTheFolder()
    {
        testsupport::ProgramFolderFixture folder;
        QTemporaryDir config;
        const QString desk = config.filePath(u"quirvale/Promemoria.ini"_s);
        const QString shared = folder.file(FolderSettings::FileName);
        const Settings fresh = Settings::load(desk, shared);
        QVERIFY(fresh.enabled);
        QCOMPARE(fresh.minutesBefore, 15);
        QCOMPARE(fresh.dayStart, 8 * 60 + 30);
        QVERIFY(fresh.sound);
        QVERIFY(FolderSettings::load(shared).showPurpose);

        // An older copy's settings in the folder, with a key of another section.
        testsupport::writeFile(shared, "[Promemoria]\nAttivi=No\nMinuti=40\n[Altro]\nChiave=valore\n");
        const Settings inherited = Settings::load(desk, shared);
        QVERIFY(!inherited.enabled);
        QCOMPARE(inherited.minutesBefore, 40);

        Settings mine;
        mine.minutesBefore = 0;
        mine.dayStart = 7 * 60 + 45;
        mine.sound = false;
        QVERIFY(mine.save(desk));
        QCOMPARE(iniValue(desk, u"Promemoria"_s, u"Minuti"_s), u"0"_s);
        QCOMPARE(iniValue(desk, u"Promemoria"_s, u"InizioGiornata"_s), u"07:45"_s);
        const Settings back = Settings::load(desk, shared);
        QVERIFY(back.enabled);
        QCOMPARE(back.minutesBefore, 0);
        QCOMPARE(back.dayStart, 7 * 60 + 45);
        QVERIFY(!back.sound);

        // The folder's own setting leaves what the older copies read as it was.
        QVERIFY((FolderSettings { false }).save(shared));
        QVERIFY(!FolderSettings::load(shared).showPurpose);
        QCOMPARE(iniValue(shared, u"Promemoria"_s, u"Attivi"_s), u"No"_s);
        QCOMPARE(iniValue(shared, u"Promemoria"_s, u"Minuti"_s), u"40"_s);
        QCOMPARE(iniValue(shared, u"Promemoria"_s, u"MostraOggetto"_s), u"No"_s);
        QCOMPARE(iniValue(shared, u"Altro"_s, u"Chiave"_s), u"valore"_s);

        testsupport::writeFile(desk, "[Promemoria]\nMinuti=-3\nInizioGiornata=25:00\n");
        QCOMPARE(Settings::load(desk, shared).minutesBefore, 15);
        QCOMPARE(Settings::load(desk, shared).dayStart, 8 * 60 + 30);
    }

    void autostartEntryWrittenAndRemoved()
    {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const QString program = config.filePath(u"Programmi/Quirvale \"5\"/Quirvale"_s);
        QCOMPARE(autostart::entryPath(), config.filePath(u"autostart/quirvale.desktop"_s));
        QVERIFY(!autostart::isOn());
        const QString other = config.filePath(u"Ufficio 100%/Quirvale"_s);
        QVERIFY(autostart::set(true, program, config.filePath(u"quirvale.svg"_s), other));
        QVERIFY(autostart::isOn());
        const QString entry = autostart::entryPath();
        QCOMPARE(iniValue(entry, u"Desktop Entry"_s, u"Type"_s), u"Application"_s);
        // The Exec value, unescaped as the desktop entry rules say: the string
        // escapes first, then the quoting of the argument.
        QString exec = iniValue(entry, u"Desktop Entry"_s, u"Exec"_s);
        exec.replace(u"\\\\"_s, u"\\"_s);
        QVERIFY2(exec.startsWith(u'"'), qPrintable(exec));
        // Started at login it goes to the notification area, on its folder;
        // a percent sign is written twice.
        const QString folderArgument
            = u" --tray --program-folder \""_s + QString(other).replace(u"%"_s, u"%%"_s) + u'"';
        QVERIFY2(exec.endsWith(folderArgument), qPrintable(exec));
        exec.chop(folderArgument.size());
        exec = exec.mid(1, exec.size() - 2).replace(u"\\\""_s, u"\""_s).replace(u"\\\\"_s, u"\\"_s);
        QCOMPARE(exec, program);
        QVERIFY(autostart::set(false, program, QString()));
        QVERIFY(!QFileInfo::exists(entry));
        qunsetenv("XDG_CONFIG_HOME");
    }

    // One read when the archive changed, none while it stays as it is; the
    // records appended alone when the item map tells that nothing else
    // changed.
    void watchReadsOnlyAfterAChange()
    {
        testsupport::ProgramFolderFixture folder;
        const QString archive = folder.file(u"Archivio_Appuntamenti.qzv"_s);
        // The map of a folder that exchanged with a calendar: every writer
        // adds a line to it for each record appended or saved in place.
        testsupport::writeFile(programFolder::itemMapOf(archive), "");
        archive::append(archive, AppointmentRecord::Size, record(u"15/03/2024"_s, u"10"_s, u"30"_s, u"5"_s).data());
        QDateTime now = at(15, 9, 0);
        Watch watch(archive, folder.file(programFolder::deskReminderLedger()), [&now] { return now; });
        QList<Reminder> given;
        connect(&watch, &Watch::remind, this, [&](const QList<Reminder>& r) { given += r; });
        watch.start();
        QCOMPARE(watch.reads(), 1);
        QCOMPARE(given.size(), 1);
        QCOMPARE(watch.dueToday(), 1);
        QCOMPARE(watch.nextWake(), at(15, 10, 15));
        for (int i = 0; i < 12; ++i)
            watch.fallbackTick();
        QCOMPARE(watch.reads(), 1);
        archive::append(archive, AppointmentRecord::Size, record(u"14/03/2024"_s, u"10"_s, u"30"_s, u"0"_s).data());
        watch.fallbackTick();
        QCOMPARE(watch.reads(), 2);
        QCOMPARE(watch.dueToday(), 1); // the tray counts today's alone
        QCOMPARE(given.size(), 1);     // past its date: the agenda lists it, no reminder
        now = at(15, 10, 15);
        watch.fallbackTick(); // the wake's moment passed while its timer slept
        QCOMPARE(given.size(), 2);
        QCOMPARE(given.last().kind, Kind::Soon);
        QCOMPARE(watch.reads(), 2);
        // The append was read alone; a card saved in place makes the whole read again.
        QCOMPARE(watch.recordsRead(), 2);
        archive::rewriteAt(
            archive, AppointmentRecord::Size, 2, record(u"14/03/2024"_s, u"10"_s, u"30"_s, u"0"_s, true).data());
        watch.fallbackTick();
        QCOMPARE(watch.reads(), 3);
        QCOMPARE(watch.recordsRead(), 4);
        QCOMPARE(watch.dueToday(), 1);
        // A card saved in place and another appended within one look: whole.
        archive::rewriteAt(
            archive, AppointmentRecord::Size, 2, record(u"15/03/2024"_s, u"11"_s, u"00"_s, u"0"_s).data());
        archive::append(archive, AppointmentRecord::Size, record(u"15/03/2024"_s, u"17"_s, u"00"_s, u"0"_s).data());
        watch.fallbackTick();
        QCOMPARE(watch.recordsRead(), 7);
        QCOMPARE(watch.dueToday(), 3);
        // An import (its item map written anew with it) is read whole, appends and all.
        const QString map = programFolder::itemMapOf(archive);
        QVERIFY(QFile::remove(map));
        testsupport::writeFile(map, "QUIRVALE-ELEMENTI 1\n");
        archive::append(archive, AppointmentRecord::Size, record(u"15/03/2024"_s, u"18"_s, u"00"_s, u"0"_s).data());
        watch.fallbackTick();
        QCOMPARE(watch.recordsRead(), 11);
        QCOMPARE(watch.dueToday(), 4);
        // Without a map nothing tells a card saved in place: whole.
        QVERIFY(QFile::remove(map));
        watch.fallbackTick();
        archive::append(archive, AppointmentRecord::Size, record(u"16/03/2024"_s, u"18"_s, u"00"_s, u"0"_s).data());
        watch.fallbackTick();
        QCOMPARE(watch.recordsRead(), 20);
    }

    // New settings take effect at once: what they make due now is given now;
    // another desk hiding the purpose is obeyed at the next reminder.
    void newTimingAndFolderSettingsAtOnce()
    {
        testsupport::ProgramFolderFixture folder;
        const QString archive = folder.file(u"Archivio_Appuntamenti.qzv"_s);
        const QString shared = folder.file(FolderSettings::FileName);
        archive::append(archive, AppointmentRecord::Size, record(u"15/03/2024"_s, u"14"_s, u"00"_s, u"0"_s).data());
        QDateTime now = at(15, 13, 20);
        Watch watch(archive, folder.file(programFolder::deskReminderLedger()), [&now] { return now; });
        watch.setFolderSettings(shared);
        QList<Reminder> given;
        connect(&watch, &Watch::remind, this, [&](const QList<Reminder>& r) { given += r; });
        watch.start();
        QCOMPARE(given.size(), 1);
        QCOMPARE(given.last().texts.title, u"Impegno in scadenza: Firma contratto"_s);
        QVERIFY((FolderSettings { false }).save(shared));
        watch.setTiming({ 60, 8 * 60 + 30 });
        QCOMPARE(given.size(), 2);
        QCOMPARE(given.last().kind, Kind::Soon);
        QCOMPARE(given.last().texts.title, u"Impegno alle 14:00"_s);
    }

    // A reminder counts as given once seen: gone unseen it comes again a
    // while later, seen it is recorded and never comes again, not even after
    // a restart; while on the screen it is not given twice.
    void seenUnseenAndShown()
    {
        testsupport::ProgramFolderFixture folder;
        const QString archive = folder.file(u"Archivio_Appuntamenti.qzv"_s);
        const QString ledger = folder.file(programFolder::deskReminderLedger());
        archive::append(archive, AppointmentRecord::Size, record(u"15/03/2024"_s, u"16"_s, u"30"_s, u"1"_s).data());
        QDateTime now = at(15, 0, 0);
        QList<Reminder> given;
        auto watch = std::make_unique<Watch>(archive, ledger, [&now] { return now; });
        connect(watch.get(), &Watch::remind, this, [&](const QList<Reminder>& r) { given += r; });
        watch->start();
        QVERIFY(given.isEmpty()); // midnight: nobody there
        QCOMPARE(watch->nextWake(), at(15, 8, 30));
        now = at(15, 8, 30);
        watch->wake();
        QCOMPARE(given.size(), 1);
        now = at(15, 9, 0);
        watch->wake();
        QCOMPARE(given.size(), 1); // still on the screen
        watch->unseen(given.first().keys);
        QVERIFY(!QFile::exists(ledger));
        QCOMPARE(watch->nextWake(), at(15, 9, 30));
        now = at(15, 9, 10);
        watch->wake();
        QCOMPARE(given.size(), 1);
        now = at(15, 9, 30);
        watch->wake();
        QCOMPARE(given.size(), 2);
        watch->seen(given.last().keys);
        QVERIFY(QFile::exists(ledger));
        now = at(15, 12, 0);
        watch->wake();
        QCOMPARE(given.size(), 2);
        // A reminder of minutes before a time, gone unseen, comes again
        // before that time: half way to it.
        now = at(15, 16, 15);
        watch->wake();
        QCOMPARE(given.size(), 3);
        QCOMPARE(given.last().kind, Kind::Soon);
        watch->unseen(given.last().keys);
        QCOMPARE(watch->nextWake(), at(15, 16, 22, 30));
        now = at(15, 16, 22, 30);
        watch->wake();
        QCOMPARE(given.size(), 4);
        watch->seen(given.last().keys);
        watch.reset();
        Watch again(archive, ledger, [&now] { return now; });
        connect(&again, &Watch::remind, this, [&](const QList<Reminder>& r) { given += r; });
        again.start();
        QCOMPARE(given.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestReminderRules)
#include "tst_reminderrules.moc"
