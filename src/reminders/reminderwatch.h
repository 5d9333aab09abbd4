#pragma once
// The reminders at work: one read of the appointments archive after each
// change of the file, and a timer set to the next moment something falls
// due. While the archive is unchanged nothing reads it: the file is watched,
// and every few seconds a look at its size and time (nothing read) stands in
// for the shares where watching does not work. Where records were only
// appended, only they are read.
//
// A reminder handed out is held as shown until the desk says what became of
// it: seen (clicked, dismissed) is recorded in the desk's ledger; gone
// unseen (the notification expired) comes again a while later; shown where
// nobody can tell (the tray's own balloon) is held for this run alone.

#include "reminders/reminderrules.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>

namespace reminders {

// A reminder to give now, with the record's texts and the keys it is
// recorded under once seen.
struct Reminder {
    Kind kind;
    qint64 position;
    Texts texts;
    QStringList keys;
};

class Watch : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // `archive` is the appointments archive, `ledger` the record of the
    // reminders given; `clock` tells the moment.
    Watch(QString archive, QString ledger, Clock clock, QObject* parent = nullptr);

    void setTiming(const Timing& timing);
    const Timing& timing() const { return m_timing; }
    // Whether the texts tell the purpose and the contact: as the folder's
    // settings file says at each reminder, when one is given (another desk
    // may change it while this one runs); without one, they do.
    void setFolderSettings(const QString& path) { m_folderSettings = path; }
    // The first read, then the watch and the timers.
    void start();
    void stop();
    bool isRunning() const { return m_running; }
    // No reminder until `moment`; an invalid moment resumes them.
    void suspendUntil(const QDateTime& moment);
    QDateTime suspendedUntil() const { return m_suspendedUntil; }

    // The commitments the agenda lists today.
    qsizetype dueToday() const { return m_dueToday; }
    // The moment the wake timer is set for.
    QDateTime nextWake() const { return m_nextWake; }
    // How many times the archive was read, and how many records were read
    // in all.
    qint64 reads() const { return m_reads; }
    qint64 recordsRead() const { return m_recordsRead; }
    // Whether the last read reached the end of the archive.
    bool lastReadComplete() const { return m_lastComplete; }

    // What became of the reminders handed out with `keys`.
    void seen(const QStringList& keys);
    void unseen(const QStringList& keys);

    // What the watch and the timers do; a driver advancing the clock calls
    // them as the timers would.
    // The archive is read again when its size or time differ from the last read.
    void checkArchive();
    // The slow timer: the archive's check, and the wake when its moment passed
    // while the timer could not fire (the machine asleep).
    void fallbackTick();
    // Gives the reminders due now and sets the timer for the next moment.
    void wake();
    // The reminders due now, not yet given, without giving them: one read of
    // the archive when it was not read yet (the command line's listing).
    QList<Reminder> dueNow();

    // How long a change seen by the watch settles before the read, the
    // period of the look at the archive's size and time, and how long a
    // reminder gone unseen waits before it comes again.
    static constexpr int SettleMs = 500;
    static constexpr int FallbackMs = 10 * 1000;
    static constexpr int RetrySeconds = 30 * 60;

signals:
    void remind(const QList<reminders::Reminder>& reminders);
    void dueTodayChanged(qsizetype count);
    // The suspension ran out.
    void resumed();

private:
    struct Stamp {
        bool exists = false;
        qint64 size = -1;
        qint64 modified = -1;
        // The item map and the note of an import: an import or a sync may
        // rewrite records and append others at once.
        qint64 mapSize = -1;
        qint64 mapModified = -1;
        qint64 mapFile = -1;
        bool group = false;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp() const;
    // Whether between the two looks records were only appended.
    bool appendedAlone(const Stamp& before, const Stamp& now) const;
    // More of the map's lines than this, and the whole archive is read.
    static constexpr qint64 MaxMapTail = 1024 * 1024;
    // `tail`: only records were appended since the last read.
    void read(bool tail = false);
    void planDay(const QDate& day);
    void schedule(const QDateTime& now);
    void watchFiles();
    // The reminders due at `now`, with the keys that record them, each with
    // the time a reminder of minutes before must come by (none for a notice).
    QList<Reminder> collect(const QDateTime& now, QHash<QString, QDateTime>& keys);

    QString m_archive;
    Ledger m_ledger;
    Clock m_clock;
    Timing m_timing;
    QString m_folderSettings;
    bool m_running = false;
    QDateTime m_suspendedUntil;
    QDateTime m_nextWake;
    qint64 m_reads = 0;
    qint64 m_recordsRead = 0;
    bool m_lastComplete = true;
    qint64 m_records = 0;
    // Handed out, what became of them not known yet (with the time each must
    // come again by); gone unseen, with the moment they may come again.
    QHash<QString, QDateTime> m_shown;
    QHash<QString, QDateTime> m_retry;
    qsizetype m_dueToday = 0;
    Stamp m_stamp;
    std::vector<Commitment> m_all;
    std::vector<Commitment> m_day;
    QDate m_plannedDay;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QTimer m_fallback;
    QTimer m_wake;
};

} // namespace reminders
