// Any bytes as the files of the reminders: the folder's settings, a desk's
// settings and a desk's record of the reminders seen. A settings file saved
// over any file reads back what was saved and keeps the lines of the file
// it did not set; the record of the reminders keeps today's lines and adds
// the new ones, whatever it held.
#include "fuzzsupport.h"

#include "reminders/reminderrules.h"

#include <QFile>

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzz::fault("cannot write the scratch file");
}

QByteArray get(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file outside its [Promemoria] section, as a reader of
// plain lines sees them.
QStringList otherLines(const QByteArray& bytes)
{
    QStringList kept;
    bool inside = false;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']'))
            inside = line.mid(1, line.size() - 2).trimmed() == QStringLiteral("Promemoria");
        else if (!inside && !line.isEmpty())
            kept << line;
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString folderFile = fuzz::scratch() + QStringLiteral("/Impostazioni.ini");
    const QString deskFile = fuzz::scratch() + QStringLiteral("/Promemoria.ini");
    const QString ledgerFile = fuzz::scratch() + QStringLiteral("/Promemoria_Inviati_fuzz@fuzz.txt");

    // The folder's settings: what is saved reads back; the rest stays.
    put(folderFile, bytes);
    const reminders::FolderSettings read = reminders::FolderSettings::load(folderFile);
    for (const bool show : { !read.showPurpose, read.showPurpose }) {
        fuzz::expect((reminders::FolderSettings { show }).save(folderFile), "folder settings not saved");
        fuzz::expect(reminders::FolderSettings::load(folderFile).showPurpose == show, "folder settings read back");
    }
    fuzz::expect(otherLines(get(folderFile)) == otherLines(bytes), "lines outside the section changed",
        QString::fromUtf8(bytes.left(200)));

    // A desk's settings over any file: within their bounds, and read back.
    put(deskFile, bytes);
    reminders::Settings desk = reminders::Settings::load(deskFile, folderFile);
    fuzz::expect(desk.minutesBefore >= 0 && desk.minutesBefore <= reminders::Settings::MaxMinutes, "minutes");
    fuzz::expect(desk.dayStart >= 0 && desk.dayStart < 24 * 60, "working hour");
    desk.minutesBefore = int(size % 1441);
    desk.dayStart = int(size % (24 * 60));
    desk.sound = size % 2 == 0;
    fuzz::expect(desk.save(deskFile), "desk settings not saved");
    const reminders::Settings back = reminders::Settings::load(deskFile, folderFile);
    fuzz::expect(back.enabled == desk.enabled && back.minutesBefore == desk.minutesBefore
            && back.dayStart == desk.dayStart && back.sound == desk.sound && back.trayExplained == desk.trayExplained,
        "desk settings read back");

    // The record of the reminders seen: today's keys and the new one, no other.
    put(ledgerFile, bytes);
    const QDate today = fuzz::today();
    reminders::Ledger ledger(ledgerFile);
    const QSet<QString> before = ledger.given(today);
    for (const QString& key : before)
        fuzz::expect(key.left(8) >= today.toString(QStringLiteral("yyyyMMdd")), "a past day's key", key);
    const QString mine = QStringLiteral("20240310 preavviso 7 202403101030 0000abcd");
    fuzz::expect(ledger.add({ mine }, today), "ledger not written");
    const QSet<QString> after = reminders::Ledger(ledgerFile).given(today);
    fuzz::expect(after.contains(mine), "the key added is not there");
    fuzz::expect((after - before - QSet<QString> { mine }).isEmpty(), "keys appeared from nowhere");
    fuzz::expect((before - after).isEmpty(), "today's keys lost");
    return 0;
}
