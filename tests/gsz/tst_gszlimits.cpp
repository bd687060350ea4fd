// Hostile .gsz files that would fill the memory, written here: floods of empty elements or of
// attributes, a member past its size cap, models of more points, region corners or analyses than
// any slope model, and many analyses over a large geometry. Each is refused with a sentence, and
// the heap the XML reader takes, counted by this program's operator new, shows that a refused
// text is refused before its tree is built.
#include "gsz/GszArchive.h"
#include "gsz/GszImporter.h"
#include "gsztestsupport.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

using namespace gsz_test;

// Live and peak heap bytes of this program, as the allocator sizes its blocks.
namespace heap {
std::atomic<long> live{0};
std::atomic<long> peak{0};

void add(void *p) {
    const long now = live += long(malloc_usable_size(p));
    long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}
} // namespace heap

// GCC pairs the inlined malloc and free across the replaced operators and warns of a mismatch that is not one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void *operator new(std::size_t size) {
    void *p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    heap::add(p);
    return p;
}
void *operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void *p) noexcept {
    if (p)
        heap::live -= long(malloc_usable_size(p));
    std::free(p);
}
void operator delete[](void *p) noexcept {
    operator delete(p);
}
void operator delete(void *p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void *p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

std::string repeated(const std::string &piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::string model(const std::string &inner) {
    return "<GSIData Version=\"8.15\">" + inner + "</GSIData>";
}

std::string points(std::size_t count) {
    std::string out = "<GeometryItems><Points>";
    for (std::size_t i = 1; i <= count; ++i)
        out += "<Point ID=\"" + std::to_string(i) + "\" X=\"" + std::to_string(i) + "\" Y=\"0\"/>";
    return out + "</Points></GeometryItems>";
}

std::string analyses(std::size_t first, std::size_t count, const std::string &kind) {
    std::string out;
    for (std::size_t i = first; i < first + count; ++i)
        out += "<Analysis><ID>" + std::to_string(i) + "</ID><Kind>" + kind + "</Kind></Analysis>";
    return out;
}

// Elements of 676 distinct attributes each, written without spaces: 5 bytes of text per attribute,
// and about 22 times that in a map.
std::string attributeFlood(std::size_t bytes) {
    std::string element = "<a ";
    for (char c = 'a'; c <= 'z'; ++c)
        for (char d = 'a'; d <= 'z'; ++d)
            element += std::string{c, d, '=', '"', '"'};
    element += "/>";
    return model(repeated(element, bytes / element.size()));
}

std::string readOrRefusal(const std::string &path) {
    try {
        const tarvelo::GszModel m = tarvelo::parseGszFile(path);
        return "read: " + std::to_string(m.points.size()) + " points, " + std::to_string(m.analyses.size()) +
               " analyses";
    } catch (const std::runtime_error &error) {
        return std::string("refused: ") + error.what();
    }
}

const char *const kTooManyElements = "refused: gsz: the model XML has more than 200000 elements, far more than any "
                                     "slope model; it is refused before reading it fills the memory";

} // namespace

class TestGszLimits : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void hostileArchivesAreRefusedWithASentence_data() {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QByteArray>("expected");
        const auto add = [](const char *name, const std::string &xml, const std::string &expected) {
            QTest::newRow(name) << QByteArray::fromStdString(makeZip({stored("m.xml", xml, tarvelo::crc32Of(xml))}))
                                << QByteArray::fromStdString(expected);
        };
        add("200000 elements", model(repeated("<a/>", 199999)), "read: 0 points, 0 analyses");
        add("200001 empty elements", model(repeated("<a/>", 200000)), kTooManyElements);
        add("200001 points", model(points(200001)), kTooManyElements);
        add("4 MB of attributes", attributeFlood(4000000),
            "refused: gsz: the model XML would take more than 64 MiB of memory to read, far more than a slope model "
            "needs; it is refused before that memory is spent");
        add("50001 points", model(points(50001)),
            "refused: This file has 50001 points; Tarvelo reads GeoStudio models of at most 50000 points, far more "
            "than a slope model holds, and refuses a larger one before building it.");
        add("200001 corners in one region",
            model("<GeometryItems><Regions><Region><ID>1</ID><PointIDs>" + repeated("1,", 200000) +
                  "1</PointIDs></Region></Regions></GeometryItems>"),
            "refused: This file has more than 200000 region corners; Tarvelo reads GeoStudio models of at most "
            "200000 region corners, far more than a slope model holds, and refuses a larger one before building it.");
        add("1001 analyses", model("<Analyses>" + analyses(1, 1001, "SEEP/W") + "</Analyses>"),
            "refused: This file has 1001 analyses; Tarvelo reads GeoStudio models of at most 1000 analyses, far more "
            "than a slope model holds, and refuses a larger one before building it.");
        // Each SLOPE/W analysis would become a case holding the whole geometry.
        add("1000 SLOPE/W analyses over 2001 points",
            model(points(2001) + "<Analyses>" + analyses(1, 1000, "SLOPE/W") + "</Analyses>"),
            "refused: This file has 1000 SLOPE/W analyses over 2001 points and region corners; Tarvelo reads "
            "GeoStudio models of at most 2000000 points and region corners over all its analyses, far more than a "
            "slope model holds, and refuses a larger one before building it.");
        add("999 SLOPE/W and one SEEP/W analyses over 2001 points",
            model(points(2001) + "<Analyses>" + analyses(1, 999, "SLOPE/W") + analyses(1000, 1, "SEEP/W") +
                  "</Analyses>"),
            "read: 2001 points, 1000 analyses");

        // 100 MiB of zeros in 150 KB of DEFLATE, recorded at its true size.
        const std::string zeros = zerosStream((std::uint64_t(100) << 20) / 258);
        ZipMember big{"m.xml", zeros, 8, 0, std::uint32_t(zeros.size()), std::uint32_t(((100u << 20) / 258) * 258 + 1),
                      -1};
        QTest::newRow("member recorded at 100 MiB")
            << QByteArray::fromStdString(makeZip({big}))
            << QByteArray("refused: gsz: member m.xml is larger than 64 MiB, far more than a GeoStudio model holds; "
                          "it is refused before it is unpacked");
    }
    void hostileArchivesAreRefusedWithASentence() {
        QFETCH(QByteArray, archive);
        QFETCH(QByteArray, expected);
        const std::string file = dir_.filePath("hostile.gsz").toStdString();
        writeFile(file, toStd(archive));
        QCOMPARE(QByteArray::fromStdString(readOrRefusal(file)), expected);
    }

    // Files of 1.9 GB (sparse: they take no disk) are refused with a heap far below their size: one
    // that is no ZIP on the end its end record is sought in, one whose directory records a member
    // of 1.9 GB packed and 100 bytes unpacked on that directory entry, before its bytes are read.
    void largeFilesAreRefusedUnread_data() {
        QTest::addColumn<int>("method"); // -1: no archive at all
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("no ZIP") << -1
                                << QByteArray("refused: gsz: the file is damaged or cut short, or is no GeoStudio "
                                              "file: the end of its list of contents is missing (no ZIP "
                                              "end-of-central-directory record)");
        const QByteArray mismatch("refused: gsz: the file is damaged: m.xml does not unpack to the size its list of "
                                  "contents records (size mismatch)");
        QTest::newRow("stored member of 1.9 GB packed, 100 bytes unpacked") << 0 << mismatch;
        QTest::newRow("deflated member of 1.9 GB packed, 100 bytes unpacked") << 8 << mismatch;
    }
    void largeFilesAreRefusedUnread() {
        QFETCH(int, method);
        QFETCH(QByteArray, expected);
        const QString name = dir_.filePath("large.gsz");
        const qint64 size = qint64(1900) * 1000 * 1000;
        {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.resize(size));
            if (method >= 0) {
                // The member's local header opens the file; its data runs up to the directory.
                const std::string tiny = makeZip({stored("m.xml", "x", 0)});
                const std::string local = tiny.substr(0, 30 + 5);
                std::string directory = tiny.substr(30 + 5 + 1);
                const std::uint32_t directoryAt = std::uint32_t(size - qint64(directory.size()));
                set16(directory, 10, std::uint32_t(method));
                set32(directory, 20, directoryAt - std::uint32_t(local.size()));
                set32(directory, 24, 100);
                set32(directory, directory.size() - 6, directoryAt);
                QVERIFY(file.seek(0));
                QVERIFY(file.write(local.data(), qint64(local.size())) == qint64(local.size()));
                QVERIFY(file.seek(directoryAt));
                QVERIFY(file.write(directory.data(), qint64(directory.size())) == qint64(directory.size()));
            }
        }
        const long before = heap::live;
        heap::peak = before;
        const std::string got = readOrRefusal(name.toStdString());
        const long taken = heap::peak - before;
        QFile::remove(name);
        QCOMPARE(QByteArray::fromStdString(got), expected);
        QVERIFY2(taken < 1000000, qPrintable(QString::number(taken)));
    }

    // The heap the reader takes over the text it reads: a refused flood builds no tree (less than the
    // text itself), and a long list of bare points, the densest a real file gets, stays within the
    // tree's budget of 16 times its text.
    void xmlReaderHeapStaysWithinItsBudget_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("mostPerTextByte");
        QTest::newRow("10^6 empty elements") << QByteArray::fromStdString(model(repeated("<a/>", 1000000))) << 1.0;
        QTest::newRow("4 MB of attributes") << QByteArray::fromStdString(attributeFlood(4000000)) << 1.0;
        QTest::newRow("100000 bare points") << QByteArray::fromStdString(model(points(100000))) << 16.0;
    }
    void xmlReaderHeapStaysWithinItsBudget() {
        QFETCH(QByteArray, text);
        QFETCH(double, mostPerTextByte);
        const std::string xml = toStd(text);
        text.clear();
        const long before = heap::live;
        heap::peak = before;
        try {
            tarvelo::gszParseXml(xml);
        } catch (const std::runtime_error &) {
        }
        const double perTextByte = double(heap::peak - before) / double(xml.size());
        QVERIFY2(perTextByte <= mostPerTextByte, qPrintable(QString::number(perTextByte)));
    }
};

QTEST_APPLESS_MAIN(TestGszLimits)
#include "tst_gszlimits.moc"
