// An import killed half way: a second process imports a calendar that
// updates some appointments and adds many, and is killed at points spread
// over its writes. Afterwards a reader sees the archive as it was before
// the import, and the next action takes the half-done writes back, so that
// importing the file again gives exactly what one whole import gives.
#include "exchange/exchangeplan.h"
#include "storage/archivefile.h"
#include "storage/itemmap.h"
#include "storage/programfolder.h"
#include "storage/records.h"
#include "support/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace exchange;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

constexpr int Size = AppointmentRecord::Size;
constexpr int Updated = 3;
constexpr int Added = 300;
const ical::Range Range { QDate(2020, 1, 1), QDate(2040, 12, 31) };

// Events ev-1 … ev-`count` on successive days of 2027, titled `title N`.
QByteArray calendar(int from, int count, const QString& title)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Prova//IT\r\n";
    for (int n = from; n < from + count; ++n) {
        const QDate day = QDate(2027, 1, 1).addDays(n);
        text += "BEGIN:VEVENT\r\nUID:ev-" + QByteArray::number(n) + "@prova\r\nDTSTAMP:20261201T080000Z\r\n"
            + "DTSTART:" + day.toString(u"yyyyMMdd"_s).toLatin1()
            + "T090000\r\nSUMMARY:" + (title + u' ' + QString::number(n)).toUtf8() + "\r\nEND:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

void import(const QString& folder, const QByteArray& file)
{
    programFolder::setOverride(folder);
    applyImport(planCalendarFile(file, Range));
}

QByteArray archiveBytes(const QString& folder)
{
    QByteArray all;
    archive::readAll(QDir(folder).filePath(programFolder::Appointments), Size,
        [&](const char* bytes, qint64) { all.append(bytes, Size); });
    return all;
}

void copyFolder(const QString& from, const QString& to)
{
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QVERIFY(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)));
}

// The worker killed after `bytes` bytes into the archive (-1: not killed).
int runWorker(const QString& folder, const QString& file, qint64 bytes, const QString& keep = {})
{
    QProcess worker;
    QStringList arguments { folder, file, QString::number(bytes) };
    if (!keep.isEmpty())
        arguments << keep;
    worker.start(QString::fromUtf8(WORKER_PATH), arguments);
    if (!worker.waitForFinished(60000))
        return -1;
    return worker.exitStatus() == QProcess::CrashExit ? -9 : worker.exitCode();
}

} // namespace

class TestKilledImport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_before; // the folder before the second import
    QString m_whole;  // the same after a whole second import
    QString m_second; // the calendar of the second import
    QByteArray m_beforeRecords;
    QByteArray m_wholeRecords;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_before = m_dir.filePath(u"prima"_s);
        m_whole = m_dir.filePath(u"intera"_s);
        QVERIFY(QDir().mkpath(m_before) && QDir().mkpath(m_whole));
        import(m_before, calendar(1, 10, u"Riunione"_s));
        // The second file changes ev-1 … ev-3 and brings ev-11 onwards.
        QByteArray second = calendar(1, Updated, u"Spostata"_s);
        second.chop(qsizetype(strlen("END:VCALENDAR\r\n")));
        const QByteArray added = calendar(11, Added, u"Nuova"_s);
        second += added.sliced(added.indexOf("BEGIN:VEVENT"));
        m_second = m_dir.filePath(u"seconda.ics"_s);
        writeFile(m_second, second);
        copyFolder(m_before, m_whole);
        const Plan plan = (programFolder::setOverride(m_whole), planCalendarFile(second, Range));
        QCOMPARE(plan.count(PlanEntry::Action::Update), Updated);
        QCOMPARE(plan.count(PlanEntry::Action::Add), Added);
        applyImport(plan);
        m_beforeRecords = archiveBytes(m_before);
        m_wholeRecords = archiveBytes(m_whole);
        QCOMPARE(m_beforeRecords.size(), 10 * Size);
        QCOMPARE(m_wholeRecords.size(), (10 + Added) * Size);
    }

    void killedHalfWay_data()
    {
        QTest::addColumn<qint64>("bytes");
        const qint64 appended = qint64(Added) * Size;
        const qint64 rewrites = qint64(Updated) * Size;
        QTest::newRow("before anything") << qint64(0);
        QTest::newRow("inside the first rewrite") << qint64(Size / 2);
        QTest::newRow("after the rewrites") << rewrites;
        QTest::newRow("inside the first added record") << rewrites + 100;
        QTest::newRow("after a few added records") << rewrites + 7 * Size;
        QTest::newRow("half the added records and a piece") << rewrites + appended / 2 + 333;
        QTest::newRow("all but a byte") << rewrites + appended - 1;
    }

    // Killed at a point of its writes: nothing of the import is seen, and
    // the import done again gives what one whole import gives.
    void killedHalfWay()
    {
        QFETCH(qint64, bytes);
        QTemporaryDir folder;
        copyFolder(m_before, folder.path());
        QCOMPARE(runWorker(folder.path(), m_second, bytes), -9);
        const QString archive = folder.filePath(programFolder::Appointments);
        QCOMPARE(ArchiveFile::pendingGroupLength(archive, Size), m_beforeRecords.size());

        // A reader, before any writer: the archive as it was.
        QCOMPARE(archiveBytes(folder.path()), m_beforeRecords);
        QVERIFY(QFile::exists(ArchiveFile::groupPath(archive)));

        // The next import takes the kill back first, then does its work whole.
        import(folder.path(), readFile(m_second));
        QVERIFY(!QFile::exists(ArchiveFile::groupPath(archive)));
        QCOMPARE(QFileInfo(archive).size(), m_wholeRecords.size());
        QCOMPARE(archiveBytes(folder.path()), m_wholeRecords);
        // And the map knows every item: a third import adds and changes nothing.
        const Plan again = planCalendarFile(readFile(m_second), Range);
        QCOMPARE(again.count(PlanEntry::Action::Add), 0);
        QCOMPARE(again.count(PlanEntry::Action::Update), 0);
    }

    // Killed when all was written but the note: the import stands.
    void killedBeforeTheNoteWasRemoved()
    {
        QTemporaryDir folder;
        copyFolder(m_before, folder.path());
        const QString kept = m_dir.filePath(u"nota"_s);
        QCOMPARE(runWorker(folder.path(), m_second, -1, kept), 0);
        const QString archive = folder.filePath(programFolder::Appointments);
        QVERIFY(!QFile::exists(ArchiveFile::groupPath(archive)));
        QVERIFY(QFile::copy(kept, ArchiveFile::groupPath(archive)));
        QCOMPARE(ArchiveFile::pendingGroupLength(archive, Size), -1); // the check names nothing

        QCOMPARE(archiveBytes(folder.path()), m_wholeRecords);
        programFolder::setOverride(folder.path());
        QCOMPARE(planCalendarFile(readFile(m_second), Range).count(PlanEntry::Action::Add), 0);
        archive::count(archive, Size); // a reader leaves the note
        QVERIFY(QFile::exists(ArchiveFile::groupPath(archive)));
        archive::rewriteAt(archive, Size, 20, m_wholeRecords.constData() + 19 * Size);
        QVERIFY(!QFile::exists(ArchiveFile::groupPath(archive)));
        QCOMPARE(archiveBytes(folder.path()), m_wholeRecords);

        // The same note cut short while it was being written: the import had
        // not begun, and the note is no more than a leftover.
        QTemporaryDir other;
        copyFolder(m_before, other.path());
        const QString otherArchive = other.filePath(programFolder::Appointments);
        writeFile(ArchiveFile::groupPath(otherArchive), readFile(kept).chopped(5));
        archive::rewriteAt(otherArchive, Size, 1, m_beforeRecords.constData());
        QVERIFY(!QFile::exists(ArchiveFile::groupPath(otherArchive)));
        QCOMPARE(archiveBytes(other.path()), m_beforeRecords);
    }
};

QTEST_GUILESS_MAIN(TestKilledImport)
#include "tst_killedimport.moc"
