// The .gsz archive reader and writer: archives of Python's zipfile (stored, deflated, streamed with
// data descriptors), forged fields, the writer's exact layout read back by our reader, Python's
// zipfile and unzip, and a seeded mutation loop.
#include "gsz/GszArchive.h"
#include "gsz/GszExport.h"
#include "gsz/GszImporter.h"
#include "gsztestsupport.h"
#include "tests/support/input_watchdog.h"

#include <QtTest>

using namespace gsz_test;

namespace {

// The tests here feed archives to the reader and compare what comes back, with each refusal turned
// into text starting "refused: " so that one string comparison settles success and failure alike.
// Archives reach the reader as files in a temporary folder, as a CountingSource that tallies the
// bytes asked for, or as plain strings in memory. initTestCase has to run first: its Python script
// writes the archives that python_ lists, and the mutation loop takes three of them as its
// starting corpus. The writer is checked the other way round, field by field in its output and
// then through three independent readers.
struct PythonMember {
    std::string archive;
    std::string name;
    std::string dataPath;
};

// The member's bytes, or the refusal's message.
std::string readOrRefusal(const std::string &path, const std::string &name) {
    // Only std::runtime_error counts as a refusal. An exception of another kind, such as a
    // std::length_error from a forged size, passes through and fails the test.
    try {
        return tarvelo::gszReadArchiveMember(path, name);
    } catch (const std::runtime_error &error) {
        return std::string("refused: ") + error.what();
    }
}

// The length field has 16 bits, so data may hold at most 65535 bytes. For the 10 bytes of
// "<GSIData/>" the result is 01, 0A 00, its complement F5 FF, then the text: 15 bytes in all.
std::string deflatedStored(const std::string &data) {
    // One final stored block: a deflate stream any reader decodes.
    std::string s(1, '\x01');
    put16(s, std::uint32_t(data.size()));
    put16(s, std::uint32_t(data.size()) ^ 0xFFFF);
    return s + data;
}

// An archive of any size whose bytes are zeros except for the given ones at its end (and at its
// start), counting every byte the reader asks for.
class CountingSource : public tarvelo::GszByteSource {
public:
    // The end must not be longer than size, because read subtracts the one from the other without
    // a sign. Where start and end overlap, the end's bytes win.
    CountingSource(std::uint64_t size, std::string end, std::string start = {})
        : size_(size), end_(std::move(end)), start_(std::move(start)) {}
    std::uint64_t size() const override { return size_; }
    std::string read(std::uint64_t offset, std::size_t length) override {
        // A std::logic_error is no std::runtime_error, so the tests' catch clauses do not take an
        // out-of-range read for a refusal.
        if (offset + length > size_)
            throw std::logic_error("read past the end of the source");
        // Every request counts in full, so a range read twice is counted twice. The check that a
        // small archive is read once depends on this.
        read_ += length;
        ++calls_;
        // The gaps between start and end are made up as zeros on request, so an archive of
        // gigabytes costs only the memory of the piece asked for.
        std::string out(length, '\0');
        const std::uint64_t endStart = size_ - end_.size();
        for (std::size_t i = 0; i < length; ++i) {
            if (offset + i >= endStart)
                out[i] = end_[std::size_t(offset + i - endStart)];
            else if (offset + i < start_.size())
                out[i] = start_[std::size_t(offset + i)];
        }
        return out;
    }
    std::uint64_t bytesRead() const { return read_; }

private:
    std::uint64_t size_;
    std::string end_;
    std::string start_;
    std::uint64_t read_ = 0;
    int calls_ = 0;
};

// A member whose local header opens the archive and whose data fills it up to its directory: the
// local header, and the directory with its end record, for an archive of `size` bytes.
std::pair<std::string, std::string> memberFillingTheArchive(std::uint64_t size, std::uint16_t method,
                                                            std::uint32_t uncompressed) {
    // The tests ask for the member by this same name. With its 5 letters the local header takes 35
    // bytes.
    const std::string name = "m.xml";
    std::string local;
    put32(local, 0x04034b50);
    put16(local, 20);
    put16(local, 0);
    put16(local, method);
    put32(local, 0);
    // Checksum and sizes stay zero in the local header; the sizes under test stand in the
    // directory entry alone.
    put32(local, 0);
    put32(local, 0);
    put32(local, 0);
    put16(local, std::uint32_t(name.size()));
    put16(local, 0);
    local += name;
    // The tail is the directory entry (46 bytes and the name) and the 22-byte end record, 73 bytes
    // here. An archive of 200000000 bytes thus records 200000000 - 73 - 35 = 199999892 packed
    // bytes, and its directory starts at 199999927. Size must fit the 32-bit fields and exceed the
    // 108 bytes of headers.
    const std::uint64_t tail = 46 + name.size() + 22;
    const auto packed = std::uint32_t(size - tail - local.size());
    std::string end;
    put32(end, 0x02014b50);
    put16(end, 20);
    put16(end, 20);
    put16(end, 0);
    put16(end, method);
    put32(end, 0);
    put32(end, 0);
    put32(end, packed);
    put32(end, uncompressed);
    put16(end, std::uint32_t(name.size()));
    put16(end, 0);
    put16(end, 0);
    put32(end, 0);
    put32(end, 0);
    put32(end, 0); // the local header's offset
    end += name;
    put32(end, 0x06054b50);
    put32(end, 0);
    put16(end, 1);
    put16(end, 1);
    put32(end, 46 + std::uint32_t(name.size()));
    put32(end, std::uint32_t(size - tail));
    put16(end, 0);
    return {local, end};
}

// The expected refusals are compared whole, so a change of wording in the reader has to be made
// here too. Those that name a.xml serve only tests whose member has that name; mismatch takes the
// name for the others.
const char *const kTooSmall = "refused: gsz: the file is damaged or cut short, or is no GeoStudio file: it is too "
                              "small to be one (a .gsz file is a ZIP archive)";
const char *const kNoEndRecord = "refused: gsz: the file is damaged or cut short, or is no GeoStudio file: the end of "
                                 "its list of contents is missing (no ZIP end-of-central-directory record)";
const char *const kDamagedDirectory =
    "refused: gsz: the file is damaged: its list of contents is broken (damaged ZIP central directory)";
const char *const kDamagedHeader =
    "refused: gsz: the file is damaged: a.xml is not where its list of contents says (damaged ZIP local header)";
std::string mismatch(const std::string &name) {
    return "refused: gsz: the file is damaged: " + name +
           " does not unpack to the size its list of contents records (size mismatch)";
}
const std::string kMismatch = mismatch("a.xml");

// The model has exactly one point, which archiveIsReadFromItsDirectory counts to know that this
// member was the one parsed.
const char *kSmallModel = "<GSIData Version=\"8.15\"><GeometryItems><Points><Point ID=\"1\" X=\"1\" Y=\"2\"/></Points>"
                          "</GeometryItems></GSIData>";

} // namespace

// Qt Test runs initTestCase before the other slots, and calls a slot once for each row that its
// _data partner adds. A failure in initTestCase keeps the remaining tests from running.
class TestGszArchive : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Filled once from the script's manifest and only read afterwards; archive and dataPath are
    // file paths, name is the member inside the archive.
    std::vector<PythonMember> python_;

    std::string path(const char *name) const { return dir_.filePath(name).toStdString(); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        bool ok = false;
        QString error;
        const QByteArray manifest = runPython(TARVELO_TEST_DATA "/gsz/zip_archives.py", {dir_.path()}, &ok, &error);
        QVERIFY2(ok, qPrintable(error));
        for (const QByteArray &line : manifest.split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            // A line without exactly three tab-separated fields is passed over, as is the empty
            // piece that split leaves after a final newline.
            if (f.size() == 3)
                python_.push_back({toStd(f[0]), toStd(f[1]), toStd(f[2])});
        }
        // The loops below run over whatever was listed, so a short manifest would let them pass
        // having checked less. The count must change together with the script.
        QCOMPARE(int(python_.size()), 13);
    }

    void pythonArchivesReadByteForByte() {
        // Grouping keeps the manifest's order within each archive, and the reader must list the
        // members in that same order.
        std::map<std::string, std::vector<std::string>> names;
        for (const PythonMember &m : python_)
            names[m.archive].push_back(m.name);
        for (const auto &[archive, expected] : names) {
            if (archive.find("bzip2") != std::string::npos)
                continue;
            QCOMPARE(tarvelo::gszListArchiveMembers(archive), expected);
        }
        for (const PythonMember &m : python_) {
            if (m.archive.find("bzip2") != std::string::npos)
                continue;
            QVERIFY2(readOrRefusal(m.archive, m.name) == readFile(m.dataPath), (m.archive + " " + m.name).c_str());
        }
        // The streamed archive really has local headers without sizes, followed by data descriptors.
        const std::string streamed = readFile(dir_.filePath("streamed.zip").toStdString());
        // Bit 3 of the flags at offset 6 says that checksum and sizes follow the data, and offset
        // 18 is the packed size. Without this check the streamed case could turn into an ordinary
        // archive unnoticed.
        QVERIFY(get16(streamed, 6) & 0x8);
        QCOMPARE(get32(streamed, 18), 0u);
    }

    void bzip2MemberIsRefusedByItsMethod() {
        QCOMPARE(readOrRefusal(dir_.filePath("bzip2.zip").toStdString(), "model.xml"),
                 std::string("refused: gsz: model.xml is packed in a way this program does not read (unsupported ZIP "
                             "compression method 12); save the file again from GeoStudio"));
    }

    void forgedArchives_data() {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QByteArray>("member"); // empty: list the members
        QTest::addColumn<QByteArray>("expected");

        const std::string text = "<GSIData/>";
        const std::uint32_t crc = tarvelo::crc32Of(text);
        // QByteArray carries zero bytes through the table, which the archives and one of the
        // member names contain. %PATH% in an expected text stands for the file that forgedArchives
        // writes.
        auto add = [](const char *name, const std::string &archive, const std::string &member,
                      const std::string &expected) {
            QTest::newRow(name) << QByteArray::fromStdString(archive) << QByteArray::fromStdString(member)
                                << QByteArray::fromStdString(expected);
        };
        const std::string good = makeZip({stored("a.xml", text, crc)});
        add("stored member", good, "a.xml", text);
        // The smallest ZIP is a bare end record of 22 bytes; these are its last 21.
        add("21 bytes", good.substr(good.size() - 21), "", kTooSmall);
        add("22 bytes, no entries, listed", makeZip({}), "", "");
        add("22 bytes, no entries, read", makeZip({}), "a.xml", "refused: gsz: no member named a.xml in %PATH%");
        // The 22-byte end record starts 65978 + 22 = 66000 bytes before the end here, the farthest
        // the search reaches; one more byte and it is not found. A comment can be at most 65535
        // bytes long, so a record with its comment always lies within that distance.
        add("end record 65978 bytes before the end", good + std::string(65978, 'x'), "a.xml", text);
        add("end record 65979 bytes before the end", good + std::string(65979, 'x'), "a.xml", kNoEndRecord);
        // The archive is 118 bytes long, so 117 are left: enough to get past the size check, but
        // the end record's signature now has only 21 bytes from its start to the end of the file.
        add("cut short by one byte", good.substr(0, good.size() - 1), "", kNoEndRecord);
        add("cut short in its first member", good.substr(0, 40), "a.xml", kNoEndRecord);
        {
            // An empty end record inside the comment is nearer the end and wins.
            std::string fake = "PK\x05\x06";
            // The 18 zero bytes give a complete record that counts no entries, so the listing
            // comes out empty although a.xml is in the archive.
            fake += std::string(18, '\0');
            add("end signature inside the comment", makeZip({stored("a.xml", text, crc)}, "note " + fake), "", "");
        }
        add("names are case-sensitive", good, "A.xml", "refused: gsz: no member named A.xml in %PATH%");
        // The second member's checksum is wrong for its data, so picking it could not give the
        // expected text.
        add("first of two equal names", makeZip({stored("a.xml", text, crc), stored("a.xml", "second", 0)}), "a.xml",
            text);
        {
            ZipMember m = stored("a.xml", text, crc);
            // The field is a signed 64-bit number, so this value stays distinct from the -1 that
            // makes makeZip write the real offset.
            m.localHeaderOffset = 0xFFFFFFFF; // ZIP64's marker is taken at face value
            add("local header offset 0xFFFFFFFF", makeZip({m}), "a.xml", kDamagedHeader);
        }
        {
            ZipMember m = stored("a.xml", text, crc);
            // Only the directory entry is forged; makeZip writes the payload's true size into the
            // local header.
            m.compressedSize = 0xFFFFFFFF;
            add("compressed size 0xFFFFFFFF", makeZip({m}), "a.xml",
                "refused: gsz: the file is damaged or cut short: a.xml runs past the end of the file (member data "
                "runs past end of file)");
        }
        {
            std::string zip = good;
            // Six bytes before the end is offset 16 of the 22-byte end record, the directory's
            // offset. This holds only while the archive has no comment.
            set32(zip, zip.size() - 6, 0xFFFFFFFF);
            add("directory offset 0xFFFFFFFF", zip, "", kDamagedDirectory);
            std::string more = good;
            // Twelve bytes before the end is the total number of entries, at offset 10 of the
            // record. The count for this disk, at offset 8, still says 1.
            set16(more, more.size() - 12, 2);
            add("more entries counted than written", more, "", kDamagedDirectory);
            // 65535 entries of 46 bytes each cannot follow the directory's start in a small file.
            std::string many = good;
            set16(many, many.size() - 12, 65535);
            add("more entries counted than the file holds", many, "", kDamagedDirectory);
        }
        {
            // A zero byte of a name would end the message where the window shows it.
            ZipMember m = stored(std::string("a\0b", 3), text, crc);
            // The unsupported method brings about a refusal that names the member. In the expected
            // text the zero byte has become U+FFFD, and the literal is split before "b" because b
            // is a hex digit and would be drawn into the escape.
            m.method = 12;
            add("a zero byte in the name of a member refused", makeZip({m}), std::string("a\0b", 3),
                "refused: gsz: a\xEF\xBF\xBD"
                "b is packed in a way this program does not read (unsupported ZIP compression method 12); save "
                "the file again from GeoStudio");
        }
        {
            std::string zip = good;
            set32(zip, 0, 0x04034b51);
            add("local header signature", zip, "a.xml", kDamagedHeader);
        }
        {
            // The sizes agree at 0 and 0, so the refusal has to come from the unpacking: there is
            // not even a block header to read.
            ZipMember m{"a.xml", "", 8, 0, 0, 0, -1};
            add("deflated member of 0 bytes", makeZip({m}), "a.xml",
                "refused: gsz: the file is damaged: a.xml cannot be unpacked (deflate stream ended mid-symbol)");
        }
        {
            const std::string stream = deflatedStored(text);
            ZipMember m{"a.xml", stream, 8, crc, std::uint32_t(stream.size()), std::uint32_t(text.size()), -1};
            add("deflated member", makeZip({m}), "a.xml", text);
            // The stream still yields 10 bytes while the entry records 9, and then 11. Output
            // beyond the record and output short of it must both be refused.
            m.uncompressedSize = std::uint32_t(text.size() - 1);
            add("deflated to more than recorded", makeZip({m}), "a.xml", kMismatch);
            m.uncompressedSize = std::uint32_t(text.size() + 1);
            add("deflated to less than recorded", makeZip({m}), "a.xml", kMismatch);
            // One byte above the limit is refused for its size alone. A member recorded at exactly
            // the limit gets past this check, as the last row of packedSizeIsBoundedBeforeItIsRead
            // shows.
            m.uncompressedSize = std::uint32_t(tarvelo::kGszMaxMemberSize + 1);
            add("recorded above 64 MiB", makeZip({m}), "a.xml",
                "refused: gsz: member a.xml is larger than 64 MiB, far more than a GeoStudio model holds; it is "
                "refused before it is unpacked");
        }
        {
            ZipMember m = stored("a.xml", text, crc);
            // A stored member is not compressed, so 10 packed bytes recorded as 13 unpacked
            // contradict each other.
            m.uncompressedSize = std::uint32_t(text.size() + 3);
            add("stored sizes differ", makeZip({m}), "a.xml", kMismatch);
            add("CRC-32 differs", makeZip({stored("a.xml", text, crc ^ 1)}), "a.xml",
                "refused: gsz: the file is damaged: the contents of a.xml do not match their checksum (CRC "
                "mismatch)");
        }
    }
    void forgedArchives() {
        QFETCH(QByteArray, archive);
        QFETCH(QByteArray, member);
        QFETCH(QByteArray, expected);
        const std::string file = path("forged.zip");
        writeFile(file, toStd(archive));
        std::string got;
        // An empty member name asks for the listing, one name per line. An archive without entries
        // therefore gives an empty text, the same as its expected value.
        if (member.isEmpty()) {
            try {
                for (const std::string &name : tarvelo::gszListArchiveMembers(file))
                    got += name + "\n";
            } catch (const std::runtime_error &error) {
                got = std::string("refused: ") + error.what();
            }
        } else {
            got = readOrRefusal(file, toStd(member));
        }
        QCOMPARE(QByteArray::fromStdString(got), expected.replace("%PATH%", QByteArray::fromStdString(file)));
    }

    void missingFileOrFolderCannotBeOpened() {
        const std::string file = path("nothing here.gsz");
        QCOMPARE(readOrRefusal(file, "a.xml"), "refused: gsz: cannot open " + file);
        const std::string folder = dir_.path().toStdString();
        // A folder exists, and on some systems even opens as a file, so it gets a sentence of its
        // own.
        QCOMPARE(readOrRefusal(folder, "a.xml"), "refused: gsz: cannot open " + folder + ": it is not a regular file");
    }

    // A file of 1.9 GB that is no ZIP is refused on its last 66 kB, never read whole; a valid archive
    // is read once, its directory and model member only, whatever else it holds.
    void archiveIsReadFromItsDirectory() {
        CountingSource notZip(std::uint64_t(1900) * 1000 * 1000, "not a zip at all");
        try {
            tarvelo::parseGszArchive(notZip, "big.gsz");
            QFAIL("a file that is no ZIP was read");
        } catch (const std::runtime_error &error) {
            QCOMPARE("refused: " + std::string(error.what()), std::string(kNoEndRecord));
        }
        // 66000 bytes is the reach of the search for the end record, so the refusal must cost no
        // more than that one window.
        QVERIFY2(notZip.bytesRead() <= 66000, qPrintable(QString::number(notZip.bytesRead())));

        // A results member of 300 kB before the model, as GeoStudio stores its solved files.
        const std::string results(300000, 'r');
        const std::string zip = makeZip({stored("results/slip_surface.csv", results, tarvelo::crc32Of(results)),
                                         stored("m.xml", kSmallModel, tarvelo::crc32Of(kSmallModel))});
        CountingSource valid(zip.size(), zip);
        const tarvelo::GszModel model = tarvelo::parseGszArchive(valid, "m.gsz");
        QCOMPARE(int(model.points.size()), 1);
        QCOMPARE(model.memberName, std::string("m.xml"));
        // The directory and the small model both lie within the last 66000 bytes. The bound leaves
        // no room to fetch the model again from the source or to touch most of the results before
        // it.
        QVERIFY2(valid.bytesRead() <= 66000, qPrintable(QString::number(valid.bytesRead())));

        // A directory of forged name lengths is refused before its names fill the memory.
        std::string directory;
        // 257 is the smallest count that passes 16 MiB (16777216 bytes): 256 names of 65535 bytes
        // make 16776960, 257 make 16842495.
        for (int i = 0; i < 257; ++i) {
            std::string entry(46, '\0');
            set32(entry, 0, 0x02014b50);
            set16(entry, 28, 65535);
            directory += entry + std::string(65535, 'n');
        }
        std::string end;
        put32(end, 0x06054b50);
        put32(end, 0);
        put16(end, 257);
        put16(end, 257);
        put32(end, std::uint32_t(directory.size()));
        // The directory opens this archive, so its offset is 0; there are no local headers, since
        // the refusal comes before any member is looked up.
        put32(end, 0);
        put16(end, 0);
        CountingSource names(directory.size() + end.size(), directory + end);
        try {
            tarvelo::parseGszArchive(names, "names.gsz");
            QFAIL("a directory of 16 MiB of names was read");
        } catch (const std::runtime_error &error) {
            QCOMPARE(std::string(error.what()), std::string("gsz: the archive's member names take more than 16 MiB, "
                                                            "far more than a GeoStudio file holds"));
        }

        // A small archive lies in the end window whole: it is read once, not twice.
        const std::string small = makeZip({stored("m.xml", kSmallModel, tarvelo::crc32Of(kSmallModel))});
        CountingSource once(small.size(), small);
        tarvelo::parseGszArchive(once, "s.gsz");
        QCOMPARE(once.bytesRead(), std::uint64_t(small.size()));
    }

    // A member whose directory records far more packed bytes than its unpacked size can take is
    // refused on its directory entry: its packed bytes, which the file does hold, are never read.
    void packedSizeIsBoundedBeforeItIsRead_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<quint32>("uncompressed");
        QTest::newRow("stored, 100 bytes unpacked") << 0 << 100u;
        QTest::newRow("deflated, 100 bytes unpacked") << 8 << 100u;
        // Even in stored blocks 64 MiB needs only 5 extra bytes per 65535, about 67.1 MB, so
        // nearly 200 MB packed is too much at the largest permitted size as well.
        QTest::newRow("deflated, 64 MiB unpacked") << 8 << quint32(tarvelo::kGszMaxMemberSize);
    }
    void packedSizeIsBoundedBeforeItIsRead() {
        QFETCH(int, method);
        QFETCH(quint32, uncompressed);
        // 200 MB packed, which the reader must not hold to find out.
        const std::uint64_t size = std::uint64_t(200) * 1000 * 1000;
        const auto [local, end] = memberFillingTheArchive(size, std::uint16_t(method), uncompressed);
        CountingSource source(size, end, local);
        // The reader is made outside the try block: the directory itself is sound, and only the
        // request for the member may be refused.
        tarvelo::GszArchiveReader archive(source, "big.gsz");
        try {
            archive.member("m.xml");
            QFAIL("a member whose sizes disagree was read");
        } catch (const std::runtime_error &error) {
            QCOMPARE("refused: " + std::string(error.what()), mismatch("m.xml"));
        }
        QVERIFY2(source.bytesRead() <= 70000, qPrintable(QString::number(source.bytesRead())));
    }

    // 1.5 MB of DEFLATE that would make 1 GiB of zeros, recorded as 1 KiB, is refused quickly.
    void zipBombIsRefusedAtItsRecordedSize() {
        // 2^30 / 258 gives 4161790 copies of three bits each, about 1.56 MB, which would unpack to
        // 1073741821 bytes.
        const std::string bomb = zerosStream((std::uint64_t(1) << 30) / 258);
        ZipMember m{"a.xml", bomb, 8, 0, std::uint32_t(bomb.size()), 1024, -1};
        const std::string file = path("bomb.gsz");
        writeFile(file, makeZip({m}));
        const test_support::ThreadCpuStopwatch spent;
        QCOMPARE(readOrRefusal(file, "a.xml"), kMismatch);
        QVERIFY(spent.seconds() < 5.0);
    }

    void writerLayout_data() {
        QTest::addColumn<int>("xmlSize");
        QTest::addColumn<QList<int>>("blocks"); // the stored blocks of the XML member
        // A DEFLATE stream needs a final block even when there is nothing to pack, so empty XML
        // still takes one block of length 0.
        QTest::newRow("empty") << 0 << QList<int>{0};
        QTest::newRow("65535 bytes: one block") << 65535 << QList<int>{65535};
        QTest::newRow("65536 bytes: two blocks") << 65536 << QList<int>{65535, 1};
        QTest::newRow("small") << 1234 << QList<int>{1234};
    }
    void writerLayout() {
        QFETCH(int, xmlSize);
        QFETCH(QList<int>, blocks);
        std::string xml;
        // The letters repeat every 26 bytes and 65535 is no multiple of 26, so a block joined at
        // the wrong place shows when the XML is read back.
        for (int i = 0; i < xmlSize; ++i)
            xml += char('a' + i % 26);
        const std::string zip = tarvelo::gszExportArchive("model.xml", xml);

        // The first member's local header, at offset 0.
        QCOMPARE(get32(zip, 0), 0x04034b50u);
        QCOMPARE(get16(zip, 4), 20u);
        // No flags means that the sizes stand in this header with no data descriptor after the
        // data, and that the name is not marked as UTF-8.
        QCOMPARE(get16(zip, 6), 0u);
        QCOMPARE(get16(zip, 8), 8u);
        QCOMPARE(get16(zip, 10), 0u);
        // Time and date are constants, so the archive's bytes do not depend on the clock.
        QCOMPARE(get16(zip, 12), 0x5C21u);
        QCOMPARE(get32(zip, 14), tarvelo::crc32Of(xml));
        const std::uint32_t streamSize = get32(zip, 18);
        // Each stored block adds 5 bytes of header: 65536 bytes in two blocks make a stream of
        // 65546.
        QCOMPARE(streamSize, std::uint32_t(xmlSize + 5 * blocks.size()));
        QCOMPARE(get32(zip, 22), std::uint32_t(xmlSize));
        QCOMPARE(get16(zip, 26), 9u);
        QCOMPARE(get16(zip, 28), 0u);
        QCOMPARE(zip.substr(30, 9), std::string("model.xml"));
        // The data starts after the 30 fixed bytes and the 9 of the name. The loop moves this
        // position over every block, so it ends where the second member begins.
        std::size_t at = 39;
        for (int i = 0; i < blocks.size(); ++i) {
            QCOMPARE(int(zip[at]), i + 1 == blocks.size() ? 1 : 0);
            QCOMPARE(int(get16(zip, at + 1)), blocks[i]);
            QCOMPARE(int(get16(zip, at + 3)), blocks[i] ^ 0xFFFF);
            at += 5 + std::size_t(blocks[i]);
        }
        if (xmlSize == 0) {
            QCOMPARE(zip.substr(39, 5), std::string("\x01\x00\x00\xFF\xFF", 5));
            QCOMPARE(get32(zip, 14), 0u);
        }

        // The thumbnail directly after: 155958 bytes in blocks of 65535, 65535 and 24888.
        QCOMPARE(at, std::size_t(39 + streamSize));
        QCOMPARE(get32(zip, at), 0x04034b50u);
        // 155958 bytes and three block headers of 5 bytes make 155973.
        QCOMPARE(get32(zip, at + 18), 155973u);
        QCOMPARE(get32(zip, at + 22), 155958u);
        QCOMPARE(zip.substr(at + 30, 13), std::string("ThumbNail.bmp"));
        std::size_t block = at + 43;
        for (int n : {65535, 65535, 24888}) {
            QCOMPARE(int(get16(zip, block + 1)), n);
            QCOMPARE(int(zip[block]), n == 24888 ? 1 : 0);
            block += 5 + std::size_t(n);
        }

        // The end record is the last 22 bytes and names two entries of the directory before it.
        const std::size_t end = zip.size() - 22;
        QCOMPARE(get32(zip, end), 0x06054b50u);
        QCOMPARE(get16(zip, end + 8), 2u);
        QCOMPARE(get16(zip, end + 10), 2u);
        QCOMPARE(get32(zip, end + 16), std::uint32_t(block));
        QCOMPARE(get32(zip, end + 12), std::uint32_t(end - block));
        QCOMPARE(get16(zip, end + 20), 0u);
        const std::vector<tarvelo::Entry> entries = tarvelo::centralDirectory(zip);
        QCOMPARE(int(entries.size()), 2);
        QCOMPARE(entries[0].localHeaderOffset, 0u);
        QCOMPARE(entries[1].localHeaderOffset, std::uint32_t(at));
        for (const tarvelo::Entry &e : entries)
            QCOMPARE(e.method, std::uint16_t(8));
        QCOMPARE(get16(zip, block + 12), 0u);      // central: time
        QCOMPARE(get16(zip, block + 14), 0x5C21u); // central: date

        // Read back by our reader.
        const std::string file = path("written.gsz");
        writeFile(file, zip);
        QCOMPARE(tarvelo::gszListArchiveMembers(file), (std::vector<std::string>{"model.xml", "ThumbNail.bmp"}));
        QVERIFY(tarvelo::gszReadArchiveMember(file, "model.xml") == xml);
        const std::string bmp = tarvelo::gszReadArchiveMember(file, "ThumbNail.bmp");
        // A 54-byte BMP header for 256 by 203 pixels of 24 bits. A row takes 768 bytes, a multiple
        // of 4 and so without padding; 768 * 203 = 155904 bytes of pixels, and with the header
        // 155958. All pixels are white.
        std::string header = "BM";
        for (std::uint32_t v : {155958u, 0u, 54u, 40u, 256u, 203u})
            put32(header, v);
        put16(header, 1);
        put16(header, 24);
        for (std::uint32_t v : {0u, 155904u, 2835u, 2835u, 0u, 0u})
            put32(header, v);
        QVERIFY(bmp.substr(0, 54) == header);
        QVERIFY(bmp.substr(54) == std::string(155904, '\xFF'));
    }

    // Other readers agree: Python's zipfile finds every CRC-32 right and reads the non-ASCII name
    // as cp437 (no UTF-8 flag), and unzip tests the archive clean.
    void writerArchiveReadsInOtherReaders() {
        const std::string name = "Hang \xc3\xa9tude.xml";
        // More than 65535 bytes, so the other readers also have to join two stored blocks.
        const std::string xml = "<GSIData Version=\"8.15\">\xc3\xa9</GSIData>\n" + std::string(70000, 'x');
        const std::string file = path("other readers.gsz");
        writeFile(file, tarvelo::gszExportArchive(name, xml));

        bool ok = false;
        QString error;
        const QByteArray out =
            runPython(TARVELO_TEST_DATA "/gsz/zip_check.py", {QString::fromStdString(file)}, &ok, &error);
        QVERIFY2(ok, qPrintable(error));
        const QList<QByteArray> lines = out.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QByteArray("None"));
        // The name is compared in hex, byte for byte. The thumbnail's line is checked only up to
        // its size, leaving its checksum open.
        QCOMPARE(lines[1], QByteArray::fromStdString(name).toHex() + " 0 8 " + QByteArray::number(int(xml.size())) +
                               " " + QByteArray::number(tarvelo::crc32Of(xml)));
        QVERIFY(lines[2].startsWith(QByteArray("ThumbNail.bmp").toHex() + " 0 8 155958 "));

        const QString unzip = QStandardPaths::findExecutable("unzip");
        // Skipping ends the test here, after the checks through Python have already been made.
        if (unzip.isEmpty())
            QSKIP("unzip is not installed");
        QProcess p;
        p.start(unzip, {"-t", QString::fromStdString(file)});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput().constData());
    }

    void writerRefusesANameItsFieldCannotHold() {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, tarvelo::gszExportArchive(std::string(65536, 'n'), "x"));
        // The macro above proves that the call throws; this second call is there to compare the
        // sentence.
        try {
            tarvelo::gszExportArchive(std::string(65536, 'n'), "x");
        } catch (const std::runtime_error &e) {
            QCOMPARE(std::string(e.what()),
                     std::string("gsz: a member name of 65536 bytes is too large for a ZIP archive without ZIP64"));
        }
        // 65535 is the largest length a 16-bit field holds, and a name that long must still be
        // found again by the reader.
        const std::string file = path("long name.gsz");
        writeFile(file, tarvelo::gszExportArchive(std::string(65535, 'n'), "x"));
        QCOMPARE(tarvelo::gszReadArchiveMember(file, std::string(65535, 'n')), std::string("x"));
    }

    // Seeded mutations of small archives: each ends listed and read or refused with a sentence.
    void mutatedArchivesEndInAResultOrASentence() {
        std::vector<std::string> corpus;
        for (const char *name : {"stored.zip", "deflated.zip", "streamed.zip"})
            corpus.push_back(readFile(path(name)));
        const std::string text = "<GSIData Version=\"8.15\"/>";
        corpus.push_back(makeZip({stored("a.xml", text, tarvelo::crc32Of(text))}));

        // In memory: the file is only read whole, and the disk would set the pace.
        test_support::InputWatchdog watchdog;
        // The seed is fixed and std::mt19937 gives the same numbers everywhere, so the number in
        // "archive N" identifies one input. The corpus entry is drawn from the same generator, so
        // adding an entry changes the inputs of the whole loop.
        std::mt19937 rng(31);
        int read = 0, refused = 0;
        for (int i = 0; i < 50000; ++i) {
            const std::string input = mutate(corpus[rng() % corpus.size()], rng);
            const auto timed = watchdog.input("archive " + std::to_string(i));
            try {
                for (const tarvelo::Entry &entry : tarvelo::centralDirectory(input)) {
                    // The inner try lets the loop go on to the next entry when one member is
                    // refused. A broken directory ends in the outer catch and counts as one
                    // refusal.
                    try {
                        tarvelo::readMember(input, entry.name, "mutated.zip");
                        ++read;
                    } catch (const std::runtime_error &error) {
                        QVERIFY2(isGszRefusal(error.what()), error.what());
                        ++refused;
                    }
                }
            } catch (const std::runtime_error &error) {
                QVERIFY2(isGszRefusal(error.what()), error.what());
                ++refused;
            }
        }
        // Both outcomes must occur: a loop that only refused, or only read, would leave one of the
        // two paths untried.
        QVERIFY(read > 0 && refused > 0);
    }
};

// No application object is made; QProcess is used here only through its blocking waits, which need
// no running event loop. The .moc file is included below because the Q_OBJECT class is defined in
// a source file.
QTEST_APPLESS_MAIN(TestGszArchive)
#include "tst_gszarchive.moc"
