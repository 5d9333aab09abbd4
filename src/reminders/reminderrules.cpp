#include "reminders/reminderrules.h"

#include "appointments/appointmentrules.h"
#include "storage/archivefile.h"
#include "storage/fixedtext.h"
#include "storage/programfolder.h"
#include "storage/safefiles.h"
#include "storage/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using F = AppointmentField;

namespace reminders {

namespace {

// Two digits from 0 to `max`, as the card's hour and minute lists write them.
int smallNumber(const QString& text, int max)
{
    const QString t = texts::trim(text);
    if (t.isEmpty() || t.size() > 2 || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return -1;
    const int value = t.toInt();
    return value <= max ? value : -1;
}

QString kindName(Kind kind)
{
    return kind == Kind::Notice ? u"preavviso"_s : u"imminente"_s;
}

} // namespace

QDateTime Commitment::moment() const
{
    return QDateTime(date(), QTime(minute / 60, minute % 60));
}

QDateTime Commitment::soonMoment(int minutesBefore) const
{
    return moment().addSecs(-60LL * minutesBefore);
}

std::optional<Commitment> commitment(const AppointmentView& record, qint64 position)
{
    if (!record.isNo(F::fulfilled))
        return std::nullopt;
    const auto start = appointments::noticeStart(record);
    if (!start || !start->isValid())
        return std::nullopt;
    const auto date = texts::parseDate(record.text(F::date));
    Commitment c;
    c.position = position;
    c.noticeStart = start->toJulianDay();
    c.day = date->toJulianDay();
    const int hour = smallNumber(record.text(F::hour), 23);
    const int minute = smallNumber(record.text(F::minute), 59);
    const auto purpose = std::size_t(F::purpose);
    const QByteArrayView text = FixedText::trimmedBytes(
        record.data() + records::AppointmentLayout::Offsets[purpose], records::AppointmentLayout::Capacities[purpose]);
    c.tag = texts::shortHash(text);
    // The card's 00:00 is what a date saved without choosing a time holds:
    // a commitment of the whole day.
    if (hour >= 0 && minute >= 0 && hour * 60 + minute > 0)
        c.minute = hour * 60 + minute;
    return c;
}

Scan scan(const QString& archivePath, qint64 firstPosition)
{
    Scan result;
    try {
        ArchiveFile file;
        file.open(archivePath, AppointmentRecord::Size, ArchiveFile::Access::Read);
        result.records = file.recordCount();
        if (firstPosition > 1)
            file.seek(std::min(firstPosition - 1, result.records));
        while (!file.atEnd()) {
            const char* bytes = file.next();
            if (const auto c = commitment(AppointmentView(bytes), file.position()))
                result.commitments.push_back(*c);
        }
        file.close();
    } catch (const AccessFailure&) {
        result.complete = false;
    }
    return result;
}

QString archiveProblem(const QString& archivePath)
{
    const QFileInfo info(archivePath);
    if (!info.exists() && !info.isSymLink())
        return {};
    const QString name = info.fileName();
    if (info.isDir())
        return u"%1 è una cartella, non un archivio."_s.arg(name);
    if (!info.isFile())
        return u"%1 non è un file ordinario."_s.arg(name);
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return u"impossibile leggere %1: il file non si apre in lettura (permessi della cartella o del file)."_s.arg(
            name);
    return {};
}

qsizetype dueCount(const std::vector<Commitment>& commitments, const QDate& today)
{
    const qint64 day = today.toJulianDay();
    return std::count_if(commitments.begin(), commitments.end(), [day](const Commitment& c) { return c.day == day; });
}

std::vector<Commitment> ofTheDay(const std::vector<Commitment>& commitments, const QDate& today)
{
    const qint64 day = today.toJulianDay();
    std::vector<Commitment> kept;
    for (const Commitment& c : commitments) {
        const bool inNotice = c.noticeStart <= day && day <= c.day;
        const bool timeNear = c.hasTime() && (c.day == day || c.day == day + 1);
        if (inNotice || timeNear)
            kept.push_back(c);
    }
    return kept;
}

QString key(const Commitment& c, Kind kind, const QDate& day)
{
    const QString time = c.hasTime() ? QString::asprintf("%02d%02d", c.minute / 60, c.minute % 60) : u"----"_s;
    return day.toString(u"yyyyMMdd"_s) + u' ' + kindName(kind) + u' ' + QString::number(c.position) + u' '
        + c.date().toString(u"yyyyMMdd"_s) + time + u' ' + u"%1"_s.arg(c.tag, 8, 16, QChar(u'0'));
}

namespace {

// The minutes-before reminder is due from its moment to the commitment's
// time; one at the time itself for a few minutes after it, so that a wake a
// little late still gives it.
constexpr int AtTheTimeSeconds = 5 * 60;

bool soonNow(const Commitment& c, const QDateTime& now, int minutesBefore)
{
    if (!c.hasTime())
        return false;
    const QDateTime end = minutesBefore > 0 ? c.moment() : c.moment().addSecs(AtTheTimeSeconds);
    return c.soonMoment(minutesBefore) <= now && now < end;
}

} // namespace

QList<Due> dueAt(
    const std::vector<Commitment>& day, const QDateTime& now, const Timing& timing, const QSet<QString>& given)
{
    QList<Due> due;
    const QDate today = now.date();
    const qint64 todayNumber = today.toJulianDay();
    const int minuteNow = now.time().hour() * 60 + now.time().minute();
    std::vector<Commitment> ordered(day);
    std::sort(ordered.begin(), ordered.end());
    for (const Commitment& c : ordered) {
        // The keys are made only for what the moment allows.
        QString noticeKey;
        bool notice = c.noticeStart <= todayNumber && todayNumber <= c.day && minuteNow >= timing.dayStart;
        if (notice) {
            noticeKey = key(c, Kind::Notice, today);
            notice = !given.contains(noticeKey);
        }
        bool soon = soonNow(c, now, timing.minutesBefore);
        QString soonKey;
        if (soon) {
            // Recorded under the commitment's own day, so the reminder given
            // late in the evening before counts for it.
            soonKey = key(c, Kind::Soon, c.date());
            soon = !given.contains(soonKey);
        }
        if (soon)
            due.append({ c, Kind::Soon, notice ? QStringList { soonKey, noticeKey } : QStringList { soonKey } });
        else if (notice)
            due.append({ c, Kind::Notice, { noticeKey } });
    }
    return due;
}

QDateTime nextMoment(const std::vector<Commitment>& day, const QDateTime& now, const Timing& timing)
{
    QDateTime next(now.date().addDays(1), QTime(0, 0));
    const QDateTime dayStart(now.date(), QTime(timing.dayStart / 60, timing.dayStart % 60));
    if (dayStart > now)
        next = dayStart;
    for (const Commitment& c : day) {
        if (!c.hasTime())
            continue;
        const QDateTime soon = c.soonMoment(timing.minutesBefore);
        if (soon > now && soon < next)
            next = soon;
    }
    return next;
}

Texts texts(const AppointmentView& record, Kind kind, bool showPurpose)
{
    const QString purpose = showPurpose ? record.text(F::purpose) : QString();
    const QString date = record.text(F::date);
    const auto c = commitment(record, 0);
    const bool timed = c && c->hasTime();
    const QString time = timed ? QString::asprintf("%02d:%02d", c->minute / 60, c->minute % 60) : QString();
    const QString contact = showPurpose ? record.text(F::contact) : QString();
    Texts t;
    if (kind == Kind::Soon)
        t.title = u"Impegno alle "_s + time;
    else
        t.title = u"Impegno in scadenza"_s;
    if (!purpose.isEmpty())
        t.title += u": "_s + purpose;
    const QString when = date + (timed ? u" ore "_s + time : u", senza ora"_s);
    t.body = u"Data: "_s + when;
    if (!contact.isEmpty())
        t.body += u"\nContatto: "_s + contact;
    t.line = when + u" - "_s + (purpose.isEmpty() ? u"Impegno"_s : purpose);
    return t;
}

bool stillDue(const AppointmentView& record, const Commitment& c)
{
    const auto now = commitment(record, c.position);
    return now && now->day == c.day && now->minute == c.minute && now->noticeStart == c.noticeStart
        && now->tag == c.tag;
}

Ledger::Ledger(QString path)
    : m_path(std::move(path))
{
}

namespace {

// The files of the reminders live in the shared program folder: read
// without waiting on whatever has their name, never more than this much.
constexpr qint64 FileLimit = 16 * 1024 * 1024;

QStringList readLines(const QString& path)
{
    QByteArray bytes;
    if (!safefiles::readSmall(path, FileLimit, bytes))
        return {};
    QStringList lines;
    for (const QByteArray& line : bytes.split('\n'))
        lines.append(QString::fromUtf8(line).trimmed());
    return lines;
}

// Puts `bytes` in the place of `path` whole, never through a link there.
bool replaceWhole(const QString& path, const QByteArray& bytes)
{
    safefiles::Replacement file(path);
    return file.open() && safefiles::writeAll(file.handle(), bytes.constData(), bytes.size()) && file.commit();
}

} // namespace

QSet<QString> Ledger::given(const QDate& today)
{
    const QString first = today.toString(u"yyyyMMdd"_s);
    QSet<QString> keys;
    for (const QString& key : std::as_const(m_own))
        if (key.left(8) >= first)
            keys.insert(key);
    for (const QString& line : readLines(m_path))
        if (line.size() > 9 && line.left(8) >= first)
            keys.insert(line);
    return keys;
}

bool Ledger::add(const QStringList& keys, const QDate& today)
{
    // Keep today's lines and the reminders recorded under a later day (the
    // minutes-before reminder given the evening before).
    const QString first = today.toString(u"yyyyMMdd"_s);
    m_own.removeIf([&first](const QString& key) { return key.left(8) < first; });
    for (const QString& key : keys)
        m_own.insert(key);
    QStringList lines;
    QSet<QString> seen;
    const auto keep = [&](const QString& line) {
        if (line.size() > 9 && line.left(8) >= first && !seen.contains(line)) {
            seen.insert(line);
            lines.append(line);
        }
    };
    for (const QString& line : readLines(m_path))
        keep(line);
    for (const QString& key : keys)
        keep(key);
    return replaceWhole(m_path, lines.join(u'\n').toUtf8() + '\n');
}

namespace {

const QString Section = u"Promemoria"_s;

// The keys of the [Promemoria] section, read as plain text: nothing decoded.
QHash<QString, QString> sectionOf(const QString& path)
{
    QHash<QString, QString> values;
    QString section;
    for (const QString& line : readLines(path)) {
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (section == Section && equals > 0)
            values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return values;
}

// The file with `values` set in its [Promemoria] section; its other lines,
// and the section's other keys, as they were.
bool setInSection(const QString& path, const QList<std::pair<QString, QString>>& values)
{
    QStringList lines = readLines(path);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QSet<QString> written;
    QString section;
    qsizetype sectionEnd = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        if (section != Section)
            continue;
        sectionEnd = i + 1;
        const qsizetype equals = line.indexOf(u'=');
        const QString key = equals > 0 ? line.left(equals).trimmed() : QString();
        for (const auto& [name, value] : values)
            if (key == name) {
                lines[i] = name + u'=' + value;
                written.insert(name);
            }
    }
    if (sectionEnd < 0) {
        const qsizetype header = lines.indexOf(u'[' + Section + u']');
        if (header >= 0) {
            sectionEnd = header + 1;
        } else {
            lines.append(u'[' + Section + u']');
            sectionEnd = lines.size();
        }
    }
    for (const auto& [name, value] : values)
        if (!written.contains(name))
            lines.insert(sectionEnd++, name + u'=' + value);
    return replaceWhole(path, (lines.join(u'\n') + u'\n').toUtf8());
}

QString yesNo(bool value)
{
    return value ? u"Sì"_s : u"No"_s;
}

int minuteOfDay(const QString& text, int fallback)
{
    const QTime time = QTime::fromString(text, u"HH:mm"_s);
    return time.isValid() ? time.hour() * 60 + time.minute() : fallback;
}

QString configHome()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + u"/.config"_s;
    return config;
}

} // namespace

QString Settings::deskPath()
{
    return configHome() + u"/quirvale/Promemoria.ini"_s;
}

Settings Settings::load(const QString& deskPath, const QString& folderPath)
{
    Settings s;
    const bool own = QFileInfo::exists(deskPath);
    const QHash<QString, QString> values = sectionOf(own ? deskPath : folderPath);
    s.enabled = values.value(u"Attivi"_s) != u"No"_s;
    bool ok = false;
    const int minutes = values.value(u"Minuti"_s).toInt(&ok);
    if (ok && minutes >= 0 && minutes <= MaxMinutes)
        s.minutesBefore = minutes;
    if (own) {
        s.dayStart = minuteOfDay(values.value(u"InizioGiornata"_s), s.dayStart);
        s.sound = values.value(u"Suono"_s) != u"No"_s;
        s.trayExplained = values.value(u"AreaDiNotificaSpiegata"_s) == u"Sì"_s;
    }
    return s;
}

bool Settings::save(const QString& deskPath) const
{
    if (!QDir().mkpath(QFileInfo(deskPath).absolutePath()))
        return false;
    return setInSection(deskPath,
        { { u"Attivi"_s, yesNo(enabled) }, { u"Minuti"_s, QString::number(minutesBefore) },
            { u"InizioGiornata"_s, QString::asprintf("%02d:%02d", dayStart / 60, dayStart % 60) },
            { u"Suono"_s, yesNo(sound) }, { u"AreaDiNotificaSpiegata"_s, yesNo(trayExplained) } });
}

const QString FolderSettings::FileName = programFolder::ReminderSettings;

FolderSettings FolderSettings::load(const QString& path)
{
    FolderSettings s;
    s.showPurpose = sectionOf(path).value(u"MostraOggetto"_s) != u"No"_s;
    return s;
}

bool FolderSettings::save(const QString& path) const
{
    return setInSection(path, { { u"MostraOggetto"_s, yesNo(showPurpose) } });
}

namespace autostart {

QString entryPath()
{
    return configHome() + u"/autostart/quirvale.desktop"_s;
}

bool isOn()
{
    return QFileInfo::exists(entryPath());
}

namespace {

// A value of Exec quoted the way desktop entries want it (freedesktop.org rules).
QString quoted(const QString& program)
{
    QString q = program;
    for (const QString& special : { u"\\"_s, u"\""_s, u"`"_s, u"$"_s })
        q.replace(special, u"\\"_s + special);
    q.replace(u"\\"_s, u"\\\\"_s);
    // A literal percent sign is written twice (% starts a field code).
    q.replace(u"%"_s, u"%%"_s);
    return u'"' + q + u'"';
}

} // namespace

bool set(bool on, const QString& program, const QString& icon, const QString& folder)
{
    const QString path = entryPath();
    if (!on)
        return !QFileInfo::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QString entry = u"[Desktop Entry]\n"
                          u"Type=Application\n"
                          u"Name=Quirvale 5.0\n"
                          u"Comment=Agenda degli impegni con i promemoria sul desktop\n"
                          u"Exec="_s
        + quoted(program) + u' ' + TrayArgument
        + (folder.isEmpty() ? QString() : u" --program-folder "_s + quoted(folder)) + u"\nIcon="_s + icon
        + u"\nTerminal=false\nX-GNOME-Autostart-enabled=true\n"_s;
    const QByteArray bytes = entry.toUtf8();
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace autostart

} // namespace reminders
