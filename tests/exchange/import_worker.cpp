// A copy of the program that imports a calendar file into a program folder
// and is killed half way, for the killed-import tests:
//   import_worker FOLDER FILE BYTES [KEEP]
// plans the import of FILE as the program does and writes it; after BYTES
// bytes have gone into the archive, the write under way puts in what is
// left of them and the worker is killed (SIGKILL). BYTES -1 lets the import
// finish; KEEP, when given, is where a copy of the import's group note is
// made at every write into the archive, as it stands then.
#include "exchange/exchangeplan.h"
#include "storage/archivefile.h"
#include "storage/programfolder.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5)
        return 2;
    programFolder::setOverride(QString::fromLocal8Bit(argv[1]));
    static qint64 budget = QByteArray(argv[3]).toLongLong();
    static QString keep = argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString();
    static QString archive = exchange::archivePath(exchange::Archive::Appointments);
    ArchiveFile::setWriteCall([](int fd, const char* bytes, size_t size, off_t offset) -> ssize_t {
        if (!keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(ArchiveFile::groupPath(archive), keep);
        }
        if (budget < 0 || qint64(size) <= budget) {
            if (budget >= 0)
                budget -= qint64(size);
            return ::pwrite(fd, bytes, size, offset);
        }
        if (budget > 0 && ::pwrite(fd, bytes, size_t(budget), offset) < 0)
            std::_Exit(5);
        ::fdatasync(fd);
        std::raise(SIGKILL);
        return -1;
    });
    try {
        const QByteArray file = exchange::readImportFile(QString::fromLocal8Bit(argv[2]));
        const exchange::Plan plan = exchange::planCalendarFile(file, { QDate(2020, 1, 1), QDate(2040, 12, 31) });
        exchange::applyImport(plan);
    } catch (...) {
        return 3;
    }
    return 0;
}
