// Any bytes as a whole archive of each layout, a trailing partial record
// included: every list pass (the agenda's among them), a search with no
// criteria and one whose word comes from a record, and every export read
// into its grid and written to its file. Each pass is held against the
// records as the file holds them.
#include "fuzzsupport.h"

#include "storage/archivefile.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

template <typename Rules>
void oneArchive(const Rules& rules, const QByteArray& bytes)
{
    using Layout = typename Rules::Layout;
    using Record = records::Record<Layout>;
    using View = records::RecordView<Layout>;
    const QString name = QLatin1String(rules.name);
    const QString path = fuzz::scratch() + QStringLiteral("/") + name + QStringLiteral(".qzv");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            fuzz::fault("cannot write the scratch archive", path);
    }
    const qint64 count = bytes.size() / Record::Size;
    const auto recordAt = [&](qint64 position) { return View(bytes.constData() + (position - 1) * Record::Size); };

    fuzz::expect(archive::count(path, Record::Size) == count, "record count", name);

    for (const auto& pass : rules.passes) {
        const lists::Rows rows = pass.rows(path);
        qint64 last = 0;
        for (const lists::Row& row : rows) {
            fuzz::expect(row.position > last && row.position <= count, "row position out of order or range",
                name + QStringLiteral(" ") + QLatin1String(pass.name));
            fuzz::expect(row.text == pass.line(recordAt(row.position)), "row line differs from its record",
                name + QStringLiteral(" ") + QLatin1String(pass.name));
            last = row.position;
        }
    }

    lists::Criteria<Layout> none;
    const auto all = lists::collectRows<Layout>(
        path, [&](const View& r) { return none.matches(r); }, rules.searchLine);
    fuzz::expect(all.size() == count, "a search with no criteria leaves records out", name);
    if (count > 0 && bytes.size() >= 4) {
        // A word from inside a field, typed as it is, finds the record.
        const auto b = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
        const qint64 position = 1 + b(0) % count;
        const auto field = rules.searchFields[b(1) % rules.searchFields.size()];
        const QString text = recordAt(position).text(field);
        const QString word = text.mid(b(2) % (text.size() + 1), b(3));
        lists::Criteria<Layout> criteria;
        criteria.add(field, word);
        const auto found = lists::collectRows<Layout>(
            path, [&](const View& r) { return criteria.matches(r); }, rules.searchLine);
        bool listed = false;
        for (const lists::Row& row : found)
            listed = listed || row.position == position;
        fuzz::expect(listed, "a word from a record does not find it", name + QStringLiteral(": [") + word + u']');
    }

    for (const auto& table : rules.tables) {
        const exports::Reading reading = table.read(path);
        fuzz::expect(reading.complete, "export reading incomplete", reading.failure);
        const exports::Grid& grid = reading.grid;
        fuzz::expect(grid.rowCount() <= count, "export with more rows than records", name);
        if (!table.selection.keep) {
            fuzz::expect(grid.rowCount() == count, "export of every record leaves records out", name);
            for (qint64 r = 0; r < grid.rowCount() && table.selection.numbering == exports::Numbering::Position; ++r) {
                const qint64 position = grid.text(r, 0).toLongLong();
                fuzz::expect(position >= 1 && position <= count, "export row number", name);
                for (int c = 1; c < table.columns.size(); ++c)
                    fuzz::expect(
                        grid.text(r, c) == fuzz::expectedCell(table.columns[c].value, recordAt(position), position),
                        "export cell differs from its record", name);
            }
        }
        const QString file = fuzz::scratch() + QStringLiteral("/export.xls");
        fuzz::expect(
            exports::writeFile(file, QStringLiteral("Foglio"), table.heads(), grid), "export file not written", name);
        QFile written(file);
        fuzz::expect(written.open(QIODevice::ReadOnly), "export file missing", name);
        const QByteArray content = written.readAll();
        fuzz::expect(content.count("<tr>") == grid.rowCount() + 1, "export file rows", name);
    }
}

// Any bytes as the note of a group of writes cut short beside an archive of
// three records, as they are and as the mark, length and records of a note
// with the count and hash of the program's own (so that taking it back is
// what is tried): a reader sees at
// most the three records, a writer settles the note, never lengthens the
// archive and removes the note, and the archive opens normally afterwards.
void groupNote(const QByteArray& bytes)
{
    constexpr int Size = 64;
    const QString path = fuzz::scratch() + QStringLiteral("/gruppo.qzv");
    for (const bool headed : { false, true }) {
        QByteArray note = bytes;
        if (headed) {
            // The fuzzer's bytes as the mark, the length and the records
            // kept, with the count and the hash a note of the program has.
            QByteArray rest = bytes;
            rest.resize(std::max<qsizetype>(rest.size(), 16), '\0');
            const qint64 kept = (rest.size() - 16) / (8 + Size);
            note = QByteArray("QZVG") + QByteArray::fromRawData("\x40\0\0\0", 4) + rest.first(16)
                + QByteArray(reinterpret_cast<const char*>(&kept), 8) + rest.sliced(16, kept * (8 + Size));
            quint64 hash = 0xcbf29ce484222325ULL;
            for (const char c : std::as_const(note)) {
                hash ^= static_cast<unsigned char>(c);
                hash *= 0x100000001b3ULL;
            }
            note += QByteArray(reinterpret_cast<const char*>(&hash), 8);
        }
        QFile::remove(ArchiveFile::groupPath(path));
        {
            QFile archive(path);
            QFile file(ArchiveFile::groupPath(path));
            if (!archive.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || archive.write(QByteArray(3 * Size, 'r')) != 3 * Size
                || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(note) != note.size())
                fuzz::fault("cannot write the scratch archive", path);
        }
        try {
            fuzz::expect(archive::count(path, Size) <= 3, "a reader sees records the archive never had");
            ArchiveFile writer;
            writer.open(path, Size);
            fuzz::expect(writer.recordCount() <= 3, "a writer sees records the archive never had");
            writer.close();
            fuzz::expect(!QFile::exists(ArchiveFile::groupPath(path)), "the note outlives the writer");
            fuzz::expect(QFileInfo(path).size() <= 3 * Size, "the note lengthens the archive");
            archive::readAll(path, Size, [](const char*, qint64) {});
        } catch (const AccessFailure& failure) {
            fuzz::fault("a group note stops the archive", failure.detail());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzz::forEachLayout([&](const auto& rules) { oneArchive(rules, bytes); });
    groupNote(bytes);
    return 0;
}
