#include "reminders/reminderwatch.h"

#include "storage/archivefile.h"
#include "storage/programfolder.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>

namespace reminders {

Watch::Watch(QString archive, QString ledger, Clock clock, QObject* parent)
    : QObject(parent)
    , m_archive(std::move(archive))
    , m_ledger(std::move(ledger))
    , m_clock(std::move(clock))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    m_fallback.setInterval(FallbackMs);
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_settle, &QTimer::timeout, this, &Watch::checkArchive);
    connect(&m_fallback, &QTimer::timeout, this, &Watch::fallbackTick);
    connect(&m_wake, &QTimer::timeout, this, &Watch::wake);
}

void Watch::setTiming(const Timing& timing)
{
    m_timing.minutesBefore = std::clamp(timing.minutesBefore, 0, Settings::MaxMinutes);
    m_timing.dayStart = std::clamp(timing.dayStart, 0, 24 * 60 - 1);
    // What the new timing makes due now is given now.
    if (m_running)
        wake();
}

void Watch::seen(const QStringList& keys)
{
    for (const QString& key : keys)
        m_shown.remove(key);
    m_ledger.add(keys, m_clock().date());
}

void Watch::unseen(const QStringList& keys)
{
    const QDateTime now = m_clock();
    // A while later; a reminder of minutes before a time comes again
    // before that time (half way to it, a minute at least).
    QDateTime again = now.addSecs(RetrySeconds);
    for (const QString& key : keys) {
        const QDateTime by = m_shown.value(key);
        if (by.isValid() && by > now)
            again = std::min(again, now.addSecs(std::max<qint64>(60, now.secsTo(by) / 2)));
    }
    for (const QString& key : keys) {
        m_shown.remove(key);
        m_retry.insert(key, again);
    }
    if (m_running)
        schedule(m_clock());
}

void Watch::start()
{
    if (m_running)
        return;
    m_running = true;
    read();
    watchFiles();
    m_fallback.start();
    wake();
}

void Watch::stop()
{
    m_running = false;
    m_settle.stop();
    m_fallback.stop();
    m_wake.stop();
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
}

void Watch::suspendUntil(const QDateTime& moment)
{
    m_suspendedUntil = moment;
    if (!m_running)
        return;
    if (moment.isValid())
        schedule(m_clock());
    else
        wake();
}

Watch::Stamp Watch::stamp() const
{
    const QFileInfo info(m_archive);
    if (!info.exists())
        return {};
    Stamp s { true, info.size(), info.lastModified().toMSecsSinceEpoch() };
    struct stat map { };
    if (::stat(QFile::encodeName(programFolder::itemMapOf(m_archive)).constData(), &map) == 0) {
        s.mapSize = map.st_size;
        s.mapModified = qint64(map.st_mtim.tv_sec) * 1000000000 + map.st_mtim.tv_nsec;
        s.mapFile = qint64(map.st_ino);
    }
    s.group = QFileInfo::exists(ArchiveFile::groupPath(m_archive));
    return s;
}

bool Watch::appendedAlone(const Stamp& before, const Stamp& now) const
{
    // The archive grew by whole records, no import on either side...
    if (!before.exists || before.size < 0 || now.size <= before.size || before.size % AppointmentRecord::Size != 0
        || before.group || now.group)
        return false;
    // ...and the item map, which every writer tells of each record it adds
    // ("A") and each it saves in place ("W"), grew by lines of added
    // records alone. Without a map nothing tells a card saved in place.
    if (before.mapSize < 0 || now.mapFile != before.mapFile || now.mapSize <= before.mapSize
        || now.mapSize - before.mapSize > MaxMapTail)
        return false;
    QFile map(programFolder::itemMapOf(m_archive));
    if (!map.open(QIODevice::ReadOnly) || !map.seek(before.mapSize))
        return false;
    const QByteArray tail = map.read(now.mapSize - before.mapSize);
    if (tail.size() != now.mapSize - before.mapSize || !tail.endsWith('\n'))
        return false;
    for (const QByteArray& line : tail.split('\n'))
        if (!line.isEmpty() && !line.startsWith("A\t"))
            return false;
    return true;
}

void Watch::watchFiles()
{
    // A save that replaces the file ends the watch of the old one; the
    // folder's watch sees the new one arrive.
    const QString folder = QFileInfo(m_archive).absolutePath();
    if (!m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
    if (QFileInfo::exists(m_archive) && !m_watcher.files().contains(m_archive))
        m_watcher.addPath(m_archive);
}

void Watch::read(bool tail)
{
    m_stamp = stamp();
    ++m_reads;
    Scan scan = reminders::scan(m_archive, tail ? m_records + 1 : 1);
    m_recordsRead += scan.records - (tail ? std::min(m_records, scan.records) : 0);
    m_lastComplete = scan.complete;
    if (!scan.complete) {
        // The archive could not be read to its end (held by a long save,
        // a share gone): the next look reads it again, and until then the
        // commitments of the last whole read stand, or what was found.
        m_stamp.size = -2;
        if (tail || scan.commitments.size() < m_all.size())
            return;
    }
    if (tail && scan.records >= m_records) {
        m_all.insert(m_all.end(), scan.commitments.begin(), scan.commitments.end());
    } else {
        m_all = std::move(scan.commitments);
        m_all.shrink_to_fit();
    }
    m_records = scan.records;
    planDay(m_clock().date());
}

void Watch::planDay(const QDate& day)
{
    m_plannedDay = day;
    m_day = ofTheDay(m_all, day);
    const qsizetype due = dueCount(m_all, day);
    if (due != m_dueToday) {
        m_dueToday = due;
        emit dueTodayChanged(due);
    }
}

void Watch::checkArchive()
{
    if (!m_running)
        return;
    watchFiles();
    const Stamp now = stamp();
    if (now == m_stamp)
        return;
    // Records added at the end, and nothing else: only they are read. A
    // card saved in place, an import, a sync, a restore: the whole archive.
    read(appendedAlone(m_stamp, now));
    wake();
}

void Watch::fallbackTick()
{
    checkArchive();
    if (m_running && m_nextWake.isValid() && m_clock() >= m_nextWake)
        wake();
}

void Watch::wake()
{
    if (!m_running)
        return;
    const QDateTime now = m_clock();
    if (now.date() != m_plannedDay) {
        // A new day reads the whole archive again: what a look could have
        // taken for an append alone is set right at least once a day.
        if (m_plannedDay.isValid())
            read();
        planDay(now.date());
    }
    if (m_suspendedUntil.isValid() && now < m_suspendedUntil) {
        schedule(now);
        return;
    }
    if (m_suspendedUntil.isValid()) {
        m_suspendedUntil = QDateTime();
        emit resumed();
    }
    QHash<QString, QDateTime> keys;
    const QList<Reminder> given = collect(now, keys);
    if (!keys.isEmpty()) {
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            m_shown.insert(it.key(), it.value());
            m_retry.remove(it.key());
        }
        emit remind(given);
    }
    schedule(now);
}

QList<Reminder> Watch::dueNow()
{
    const QDateTime now = m_clock();
    if (m_reads == 0)
        read();
    if (now.date() != m_plannedDay)
        planDay(now.date());
    QHash<QString, QDateTime> keys;
    return collect(now, keys);
}

QList<Reminder> Watch::collect(const QDateTime& now, QHash<QString, QDateTime>& keys)
{
    QList<Reminder> given;
    // What is on the screen now, or gone unseen a moment ago, is not given again yet.
    QSet<QString> held(m_shown.keyBegin(), m_shown.keyEnd());
    for (auto it = m_retry.cbegin(); it != m_retry.cend(); ++it)
        if (it.value() > now)
            held.insert(it.key());
    // The record of what was seen is read only when something this
    // program has not given yet may be due.
    if (dueAt(m_day, now, m_timing, m_ledger.remembered() | held).isEmpty())
        return given;
    const QList<Due> due = dueAt(m_day, now, m_timing, m_ledger.given(now.date()) | held);
    const bool showPurpose = m_folderSettings.isEmpty() || FolderSettings::load(m_folderSettings).showPurpose;
    // Each record as it is now, in one opening of the archive: fulfilled or
    // moved since the last read, it is left alone.
    AppointmentRecord record;
    try {
        ArchiveFile file;
        file.open(m_archive, AppointmentRecord::Size, ArchiveFile::Access::Read);
        const qint64 count = file.recordCount();
        for (const Due& d : due) {
            if (d.commitment.position > count)
                continue;
            file.readRecord(d.commitment.position - 1, record.data());
            const AppointmentView view(record.data());
            if (!stillDue(view, d.commitment)) {
                if (m_running)
                    m_settle.start();
                continue;
            }
            given.append({ d.kind, d.commitment.position, texts(view, d.kind, showPurpose), d.keys });
            for (const QString& key : d.keys)
                keys.insert(key, QDateTime());
            if (d.kind == Kind::Soon)
                keys.insert(d.keys.first(), d.commitment.moment());
        }
    } catch (const AccessFailure&) {
        // What was read stands; the rest is tried again at the next wake.
    }
    return given;
}

void Watch::schedule(const QDateTime& now)
{
    m_nextWake = nextMoment(m_day, now, m_timing);
    for (auto it = m_retry.cbegin(); it != m_retry.cend(); ++it)
        if (it.value() > now && it.value() < m_nextWake)
            m_nextWake = it.value();
    if (m_suspendedUntil.isValid() && m_suspendedUntil > now)
        m_nextWake = m_suspendedUntil;
    if (m_running)
        m_wake.start(int(std::clamp<qint64>(now.msecsTo(m_nextWake), 0, 24LL * 3600 * 1000)));
}

} // namespace reminders
