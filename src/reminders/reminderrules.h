#pragma once
// The rules of the desktop reminders: which commitments of the appointments
// archive are worth a reminder, what to remind of at a given moment, the
// texts of a reminder, the record of the reminders already seen (beside the
// archives, one for each person at each desk), the reminder settings of the
// desk and of the folder, and the entry that starts the program at login.

#include "storage/records.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace reminders {

// A reminder when the notice period begins (and on every day of it up to the
// commitment's date), and another a few minutes before its time.
enum class Kind { Notice, Soon };

// When the reminders of a desk come: the notices of a day at the working
// hour the desk set (never at midnight, with nobody there to see them), the
// minutes-before reminder that many minutes before the time (0: at the time).
struct Timing {
    int minutesBefore = 15;
    int dayStart = 8 * 60 + 30; // minutes after midnight
};

// A commitment not yet fulfilled, as one read of the archive keeps it:
// small, so that a million of them stay in memory.
struct Commitment {
    qint64 position = 0;
    qint64 noticeStart = 0; // Julian day: date − notice days (the agenda's rule)
    qint64 day = 0;         // Julian day of its date
    // Minutes after midnight; -1 when it has no time: one that cannot be
    // read, or the card's 00:00, which is what a date saved without
    // choosing a time holds.
    int minute = -1;
    // A few bits of its purpose: another record that comes to the same
    // position with the same date and time (a restore, an import) is
    // another reminder.
    quint32 tag = 0;

    QDate date() const { return QDate::fromJulianDay(day); }
    bool hasTime() const { return minute >= 0; }
    QDateTime moment() const;
    // The moment of the reminder `minutesBefore` minutes before its time.
    QDateTime soonMoment(int minutesBefore) const;
    // The order of urgency: the earlier date first, on a day the
    // commitments without time (of the whole day) before the others.
    bool operator<(const Commitment& other) const
    {
        return day != other.day      ? day < other.day
            : minute != other.minute ? minute < other.minute
                                     : position < other.position;
    }
};

// The commitment behind a record: not fulfilled (exactly "No") with a
// readable date and notice days; anything else has none.
std::optional<Commitment> commitment(const AppointmentView& record, qint64 position);

// One read of the archive, whole or from the record at `firstPosition`
// (what was appended since the last read). `complete` is false when it could
// not be read to its end; the commitments read so far are kept. `records` is
// how many records it holds.
struct Scan {
    std::vector<Commitment> commitments;
    qint64 records = 0;
    bool complete = true;
};
Scan scan(const QString& archivePath, qint64 firstPosition = 1);

// Why the archive cannot be read for the reminders (a folder, a device,
// no permission), in Italian; empty when it can, or when it is missing (no
// appointment yet).
QString archiveProblem(const QString& archivePath);

// The commitments due today, the count the tray shows: their date is today.
qsizetype dueCount(const std::vector<Commitment>& commitments, const QDate& today);

// The commitments that may be reminded of on `today`: in their notice period
// and not past, or with their time on today or early tomorrow. The moments
// of a day are decided on this short list.
std::vector<Commitment> ofTheDay(const std::vector<Commitment>& commitments, const QDate& today);

// What a reminder is recorded under once given: the day, the kind, the
// record and its date and time, so a commitment moved to another date or
// time is reminded of again.
QString key(const Commitment& c, Kind kind, const QDate& day);

struct Due {
    Commitment commitment;
    Kind kind;
    QStringList keys; // recorded once it is seen
};
// The reminders due at `now` and not in `given`, the most urgent first. A
// commitment enters once per day while in its notice period, up to its date,
// from the day's working hour on; its minutes-before reminder from that many
// minutes before its time to the time itself (with 0 minutes, in the five
// minutes from its time). When both fall at once only the minutes-before one
// is given, and the notice is counted as given with it.
QList<Due> dueAt(
    const std::vector<Commitment>& day, const QDateTime& now, const Timing& timing, const QSet<QString>& given);
// The next moment after `now` at which something of `day` falls due (the
// working hour among them), or the next midnight, when the list of the day
// is made again.
QDateTime nextMoment(const std::vector<Commitment>& day, const QDateTime& now, const Timing& timing);

// The texts of a reminder, Italian: the purpose, the date and time, the
// contact; `line` is the reminder on one line with its date, for a
// notification of several. Without `purpose` (a folder whose screens
// visitors see) neither purpose nor contact are told.
struct Texts {
    QString title;
    QString body;
    QString line;
};
Texts texts(const AppointmentView& record, Kind kind, bool purpose = true);
// Whether the record still is the commitment a reminder was decided for:
// not fulfilled, same date and time.
bool stillDue(const AppointmentView& record, const Commitment& c);

// The record of the reminders seen by one person at one desk, a text file
// beside the archives (programFolder::deskReminderLedger()), one key a
// line, read before reminding and added to once a reminder was seen. It is
// written whole to a temporary file and renamed over the old one, so a
// reader never sees half of it. Lines of past days are dropped when it is
// written.
class Ledger {
public:
    explicit Ledger(QString path);
    // The keys recorded for `today` or a later day, on the file or by this program.
    QSet<QString> given(const QDate& today);
    // The keys this program recorded: what the file holds besides can only
    // be more.
    const QSet<QString>& remembered() const { return m_own; }
    // Records the keys; false when the file could not be written (they are
    // still remembered for this run).
    bool add(const QStringList& keys, const QDate& today);

private:
    QString m_path;
    QSet<QString> m_own;
};

// The reminder preferences of this desk's user, kept in the user's own
// configuration (~/.config/quirvale/Promemoria.ini): each person at each
// desk chooses whether and when to be reminded. Until a desk saves its own,
// it takes what the program folder's settings held (copies before 5.0.35
// kept them there).
struct Settings {
    bool enabled = true;
    int minutesBefore = 15;
    int dayStart = 8 * 60 + 30;
    bool sound = true;
    // Whether the desk was told that closing the window leaves the program
    // in the notification area.
    bool trayExplained = false;
    static constexpr int MaxMinutes = 1440;
    Timing timing() const { return { minutesBefore, dayStart }; }
    // The desk's file, with the folder's settings file to fall back on.
    static Settings load(const QString& deskPath, const QString& folderPath);
    bool save(const QString& deskPath) const;
    // $XDG_CONFIG_HOME/quirvale/Promemoria.ini, ~/.config when unset.
    static QString deskPath();
};

// The reminder settings of the program folder, shared by every desk.
struct FolderSettings {
    // Whether notifications tell the purpose and contact of a commitment:
    // an office whose screens visitors see turns it off.
    bool showPurpose = true;
    static FolderSettings load(const QString& path);
    // Keeps whatever else the file holds.
    bool save(const QString& path) const;
    static const QString FileName;
};

// The XDG autostart entry that starts the program when the user logs in,
// in the notification area.
namespace autostart {
// ~/.config/autostart/quirvale.desktop, under $XDG_CONFIG_HOME when set.
QString entryPath();
bool isOn();
// The argument that starts the program in the notification area, the
// password asked only when a window is opened.
inline const QString TrayArgument = QStringLiteral("--tray");
// Writes the entry for `program` (with `icon`, on the program folder
// `folder` when it is not the program's own) or removes it; false when the
// file system refused.
bool set(bool on, const QString& program, const QString& icon, const QString& folder = {});
} // namespace autostart

} // namespace reminders
