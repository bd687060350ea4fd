// Damaged outside input for the background drawing: pictures cut short or altered, and "background"
// objects of every shape. Nothing may crash or hang; every failure gives a reason.
#include "document/ProjectJson.h"
#include "document/ProjectJsonView.h"
#include "import/BackgroundImage.h"
#include "tests/import/PictureBytes.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <random>

using json = nlohmann::json;

namespace {

// Returns an empty array when the writer cannot produce the format, for example because its image
// plugin is absent; callers have to check before relying on the bytes.
QByteArray encoded(const char *format) {
    QImage image(48, 32, QImage::Format_RGB32);
    // A new QImage of a given size has uninitialised pixels. Without the fill the encoded bytes,
    // and with them the seeded mutations, would differ from run to run.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawLine(0, 0, 47, 31);
    painter.drawRect(4, 6, 20, 14);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// One seeded engine drives both the byte edits and the JSON values. The same seed and the same
// order of calls give the same sequence with a given standard library, so a failing mutation
// number can be reached again; an extra draw anywhere shifts all that follow.
class Mutator {
public:
    explicit Mutator(unsigned seed) : random_(seed) {}

    // A number from 0 to n - 1. For n = 0 it returns 0 without drawing, since n - 1 would wrap
    // round to the largest size_t.
    std::size_t below(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    // Works on its own copy, so the caller's original stays whole. One to four edits are made,
    // stopping early once a cut has left no bytes, because there is then no valid position. An
    // edit may change nothing, such as writing 0xff over 0xff.
    QByteArray mutate(QByteArray bytes) {
        const int edits = 1 + int(below(4));
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const qsizetype at = qsizetype(below(std::size_t(bytes.size())));
            switch (below(6)) {
            case 0: // cut short
                // The position lies below the size, so at least one byte goes, and all of them
                // when it is 0.
                bytes.truncate(at);
                break;
            case 1: // one bit flipped
                bytes[at] = char(bytes[at] ^ char(1 << below(8)));
                break;
            case 2: // a byte of extremes, as sizes and lengths go wrong
                bytes[at] = char(below(2) ? 0xff : 0x00);
                break;
            case 3: // a run repeated
                // Repeats up to 63 bytes; mid() stops at the end of the data, so a run near the
                // end is shorter.
                bytes.insert(at, bytes.mid(at, qsizetype(below(64))));
                break;
            case 4: // a run dropped
                bytes.remove(at, qsizetype(below(64)));
                break;
            default: // a width or height made huge
                // Four bytes of 0x7f read as 2139062143, a huge size that is still positive in a
                // signed 32-bit field. The second condition keeps the write inside the array.
                for (int k = 0; k < 4 && at + k < bytes.size(); ++k)
                    bytes[at + k] = char(0x7f);
            }
        }
        return bytes;
    }

    // A value of any JSON kind, numbers no drawing can use among them.
    json anyValue(int depth) {
        static const double numbers[] = {0.0,
                                         -1.0,
                                         2.9,
                                         1e20,
                                         -1e20,
                                         2147483648.0,
                                         1e308,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::nan(""),
                                         5e-324};
        // From depth 3 on only cases 0 to 6 can be drawn. Arrays and filled objects are then out
        // of reach, which ends the mutual recursion with anyObject().
        switch (below(depth > 2 ? 7 : 9)) {
        case 0:
            return nullptr;
        case 1:
            return below(2) == 0;
        case 2:
            return numbers[below(std::size(numbers))];
        case 3:
            // Whole numbers from -524288 to 524287, stored as signed integers and not as doubles.
            return std::int64_t(below(1u << 20)) - (1 << 19);
        case 4:
            // One of the three largest unsigned 64-bit values, which no signed integer type of
            // that width can hold.
            return std::uint64_t(std::numeric_limits<std::uint64_t>::max() - below(3));
        case 5: {
            // Words the format uses stand beside an empty text and file paths. As the key is drawn
            // separately, a valid word can also land under a key that needs a number.
            static const char *texts[] = {"",      "similarity", "separate_scales", "left",
                                          "right", "../x.png",   "//h/s.pdf"};
            return texts[below(std::size(texts))];
        }
        case 6:
            return json::object();
        case 7: {
            json list = json::array();
            for (std::size_t i = below(4); i > 0; --i)
                list.push_back(below(2) ? anyObject(depth + 1) : anyValue(depth + 1));
            return list;
        }
        default:
            return anyObject(depth + 1);
        }
    }

    // The keys of the background object, its points and its placement are drawn from one list, so
    // they turn up at the wrong level too. Up to seven are drawn, and a key drawn twice keeps the
    // later value.
    json anyObject(int depth) {
        static const char *keys[] = {
            "file",   "file_relative", "page",   "dpi",       "opacity",    "visible", "locked", "snap_lines",
            "method", "x_direction",   "points", "placement", "calibrated", "u",       "v",      "x",
            "y",      "a11",           "a22",    "tx",        "ty"};
        json object = json::object();
        for (std::size_t i = below(8); i > 0; --i)
            object[keys[below(std::size(keys))]] = anyValue(depth);
        return object;
    }

private:
    std::mt19937 random_;
};

bool isFiniteNumber(double v) {
    return std::isfinite(v);
}

} // namespace

class TestBackgroundFuzz : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void damagedPicturesGiveAReason_data();
    void damagedPicturesGiveAReason();
    void decodedPicturesStayWithinTheCap_data();
    void decodedPicturesStayWithinTheCap();
    void backgroundObjectsOfEveryShape();
};

// The seed is fixed for each row, so the run is the same every time. It needs the u suffix because
// the streamed type must match the unsigned column.
void TestBackgroundFuzz::damagedPicturesGiveAReason_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<unsigned>("seed");
    QTest::newRow("PNG") << QByteArray("png") << "d.png" << 20261u;
    QTest::newRow("JPEG") << QByteArray("jpeg") << "d.jpg" << 20262u;
}

void TestBackgroundFuzz::damagedPicturesGiveAReason() {
    QFETCH(QByteArray, format);
    QFETCH(QString, name);
    QFETCH(unsigned, seed);
    const QByteArray original = encoded(format.constData());
    QVERIFY(!original.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    tarvelo::BackgroundImageState state;
    state.file = dir.filePath(name);
    Mutator mutator(seed);
    int refused = 0;
    for (int i = 0; i < 2000; ++i) {
        // The same file is written over in each round. It is truncated first, so a short mutation
        // carries no tail of a longer one before it, and closed before loading so that the reader
        // finds all the bytes.
        QFile file(state.file);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each mutation starts from the undamaged bytes; damage does not build up over the rounds.
        file.write(mutator.mutate(original));
        file.close();
        QString error;
        const QImage image = tarvelo::loadBackgroundImage(state, &error);
        if (image.isNull()) {
            ++refused;
            // "Cannot read " has 12 characters. Asking for more than the path plus 14 means the
            // message cannot consist of the opening and the path alone: some reason has to follow.
            QVERIFY2(error.startsWith(QStringLiteral("Cannot read ")) && error.size() > state.file.size() + 14,
                     qPrintable(QStringLiteral("mutation %1: %2").arg(i).arg(error)));
        } else {
            QVERIFY(error.isEmpty());
            QVERIFY(image.width() > 0 && image.height() > 0);
        }
    }
    // The loop reached the reader's refusals, not only harmless changes.
    QVERIFY(refused > 100);
}

// Whatever sizes a mutation writes into a header, what is decoded never passes the cap: the
// picture comes back within it, or is refused with a reason. (A cap of 4 million pixels keeps each
// decoding small.)
void TestBackgroundFuzz::decodedPicturesStayWithinTheCap_data() {
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<unsigned>("seed");
    QTest::newRow("GIF") << picture_bytes::gif(40, 20, 40, 20) << 20264u;
    // An icon states the size in its own directory and again in the PNG it holds, so damage to one
    // makes the two disagree.
    QTest::newRow("icon holding a PNG") << picture_bytes::icon(16, 16, picture_bytes::png(16, 16)) << 20265u;
    QTest::newRow("PNG") << encoded("png") << 20266u;
}

void TestBackgroundFuzz::decodedPicturesStayWithinTheCap() {
    QFETCH(QByteArray, original);
    QFETCH(unsigned, seed);
    constexpr qint64 cap = 4000000;
    QString reason;
    // The undamaged picture has to decode first. Otherwise every mutation would be refused and the
    // loop would pass without testing the cap.
    QVERIFY2(!tarvelo::decodePicture(original, cap, &reason).isNull(), qPrintable(reason));
    Mutator mutator(seed);
    int refused = 0;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray bytes = mutator.mutate(original);
        // Cleared in each round, or a reason left from an earlier refusal would hide one given
        // without a reason.
        reason.clear();
        const QImage image = tarvelo::decodePicture(bytes, cap, &reason);
        if (image.isNull()) {
            ++refused;
            QVERIFY2(!reason.isEmpty(), qPrintable(QStringLiteral("mutation %1 refused without a reason").arg(i)));
        } else {
            // Widened to 64 bits before multiplying, since the product of two large int sizes
            // could overflow and seem to be within the cap.
            QVERIFY2(qint64(image.width()) * image.height() <= cap,
                     qPrintable(
                         QStringLiteral("mutation %1 decoded %2 x %3").arg(i).arg(image.width()).arg(image.height())));
        }
    }
    // More than one mutation in twenty has to be refused, which shows that the damage reaches the
    // decoder's checks.
    QVERIFY(refused > 100);
}

void TestBackgroundFuzz::backgroundObjectsOfEveryShape() {
    Mutator mutator(20263u);
    int read = 0;
    for (int i = 0; i < 2000; ++i) {
        // Every tenth input may be any kind of value, even null or a number at the top level; the
        // others are objects, which get further into the reader.
        const json value = i % 10 == 0 ? mutator.anyValue(0) : mutator.anyObject(0);
        try {
            // Odd rounds pass a project path and even rounds an empty one, so the input is read
            // both with and without a project file to relate to.
            const tarvelo::BackgroundImageState state =
                tarvelo::backgroundFromJson(value, i % 2 ? QStringLiteral("/projects/dam.tvlp") : QString());
            ++read;
            QVERIFY(isFiniteNumber(state.dpi));
            QVERIFY(state.opacity >= 0.0 && state.opacity <= 1.0);
            const slope_stability::ImageCalibration &m = state.placement;
            QVERIFY(isFiniteNumber(m.a11) && isFiniteNumber(m.a12) && isFiniteNumber(m.a21) && isFiniteNumber(m.a22) &&
                    isFiniteNumber(m.tx) && isFiniteNumber(m.ty));
            // A point may lack its x or y, but a coordinate that is present must be finite.
            for (const tarvelo::BackgroundRefPoint &p : state.points)
                QVERIFY(isFiniteNumber(p.u) && isFiniteNumber(p.v) && (!p.x || isFiniteNumber(*p.x)) &&
                        (!p.y || isFiniteNumber(*p.y)));
            // What was read is written and read again alike.
            const tarvelo::BackgroundImageState again =
                tarvelo::backgroundFromJson(tarvelo::backgroundToJson(state, QString()), QString());
            QCOMPARE(again.page, state.page);
            QCOMPARE(again.points.size(), state.points.size());
            QCOMPARE(again.file, state.file);
            // And the fit and the report line take it whatever it holds.
            tarvelo::fitSummary(tarvelo::fitBackground(state));
            // The results of the fit and the report line are dropped; what counts is that both
            // return for rows and names that make no sense.
            tarvelo::backgroundReportLine(state, QString());
        } catch (const tarvelo::ProjectFormatError &error) {
            // Only this exception type counts as a refusal. Any other one leaves the loop and
            // fails the test, and a message of ten characters or fewer is taken as no reason.
            QVERIFY(std::string(error.what()).size() > 10);
        }
    }
    // The checks above run only for input that was accepted, so more than one in ten must be read
    // for the test to mean anything.
    QVERIFY(read > 200);
}

// No QGuiApplication is created. Painting on a QImage works without one as long as no text is
// drawn, so encoded() keeps to lines and rectangles.
QTEST_GUILESS_MAIN(TestBackgroundFuzz)
#include "tst_backgroundfuzz.moc"
