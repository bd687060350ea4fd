// PDF pages fed damaged files: 2000 seeded mutations (truncations, altered bytes and numbers,
// moved and repeated pieces, swapped keywords) of pages from QPdfWriter, cairo, hand-made content
// and qpdf's object streams. Each is counted, rendered at 50 dpi and read for lines: no crash, no
// hang, and every failure comes with a sentence while a success leaves the error alone.
#include "import/PdfPage.h"

#include "PdfSamples.h"
#include "tests/support/input_watchdog.h"

#include <QImage>
#include <QSizeF>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <random>

using namespace pdf_test;

// Turns four sound one-page PDFs into a repeatable stream of damaged files and checks that the
// page functions keep their error contract on each. initTestCase runs first and fills bases_ and
// baseNames_ through addBase; the test loop then takes the bases in turn, passes a copy through
// mutate, writes it to one reused file and calls count, render and line reading on it. An error
// text preset to a known word shows whether a call wrote a message. The random engine belongs to
// the loop and is passed by reference, so each mutation depends on the draws before it.
class TestPdfMutation : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Runs parallel to baseNames_: entry i of one belongs to entry i of the other, so both grow
    // only together, in addBase.
    QList<QByteArray> bases_;
    QStringList baseNames_;

    // The page count is taken from the file on disk while the bytes given are what is kept, so the
    // caller must already have written those bytes under this name in dir_.
    void addBase(const QString &name, const QByteArray &bytes) {
        QVERIFY2(!bytes.isEmpty(), qPrintable(name));
        QCOMPARE(tarvelo::pdfPageCount(dir_.filePath(name)), 1);
        bases_ << bytes;
        baseNames_ << name;
    }

    // Takes the bytes by value, so the base stays whole for later rounds. One kind of damage is
    // applied per call; the result can be empty, or equal to the input when a drawn byte happens
    // to match the old one.
    static QByteArray mutate(QByteArray bytes, std::mt19937 &rng) {
        // Gives 0 to n - 1, and n must be at least 1: the distribution requires its lower bound
        // not to exceed its upper one.
        const auto pick = [&](qsizetype n) { return qsizetype(std::uniform_int_distribution<qint64>(0, n - 1)(rng)); };
        static const QList<QByteArray> tokens{"obj",
                                              "endobj",
                                              "stream",
                                              "endstream",
                                              " R ",
                                              "<<",
                                              ">>",
                                              "[",
                                              "]",
                                              "q",
                                              "Q",
                                              " cm",
                                              " re",
                                              " l ",
                                              " m ",
                                              " c ",
                                              " h ",
                                              " S ",
                                              " W n",
                                              "-1",
                                              "1e38",
                                              "0",
                                              "/Rotate 90",
                                              "/Rotate -1e9",
                                              "/CropBox [1e30 1e30 -1e30 -1e30]",
                                              "/MediaBox [0 0 0 0]",
                                              "/Count 2147483647",
                                              "/Filter /FlateDecode",
                                              "/Length 999999999",
                                              "/Encrypt"};
        // A first mutation can truncate to nothing, and a second one would then call pick(0).
        if (bytes.isEmpty())
            return bytes;
        // Draws 0 to 6; 6 has no case of its own and lands in default, so the seven kinds are
        // equally likely.
        switch (pick(7)) {
        case 0: // truncated
            // Keeps 0 to size - 1 bytes, so at least one byte is lost.
            bytes.truncate(pick(bytes.size()));
            break;
        case 1: // a few bytes altered
            for (qsizetype i = 0, n = 1 + pick(8); i < n; ++i)
                bytes[pick(bytes.size())] = char(pick(256));
            break;
        case 2: { // a number changed (offsets, lengths, coordinates, counts)
            // From a random place, moves on to the next digit and redraws the digits from there.
            // The length stays the same, so later offsets still hold and only the value is wrong.
            // Starting inside a number changes just its tail; with no digit ahead nothing changes.
            qsizetype at = pick(bytes.size());
            while (at < bytes.size() && !std::isdigit(static_cast<unsigned char>(bytes[at])))
                ++at;
            for (; at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])); ++at)
                bytes[at] = char('0' + pick(10));
            break;
        }
        case 3: // a piece removed
            bytes.remove(pick(bytes.size()), 1 + pick(64));
            break;
        case 4: { // random bytes inserted
            QByteArray noise;
            for (qsizetype i = 0, n = 1 + pick(16); i < n; ++i)
                noise += char(pick(256));
            // The + 1 lets the noise also land after the last byte.
            bytes.insert(pick(bytes.size() + 1), noise);
            break;
        }
        case 5: { // a piece repeated elsewhere
            const qsizetype from = pick(bytes.size());
            const QByteArray piece = bytes.mid(from, 1 + pick(200));
            bytes.insert(pick(bytes.size() + 1), piece);
            break;
        }
        default: { // a keyword or value put in place of a few bytes
            const QByteArray token = tokens[pick(tokens.size())];
            // Replaces 0 to 5 bytes; with 0 the token is purely inserted.
            bytes.replace(pick(bytes.size()), pick(6), token);
            break;
        }
        }
        return bytes;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        writeQtPage(dir_.filePath("qt.pdf"));
        addBase("qt.pdf", readFile(dir_.filePath("qt.pdf")));

        // One page with a scaled matrix, all three curve operators, a clip, a form, a rotation and
        // a crop box, so that damage can reach the handling of each.
        const QByteArray handMade = onePagePdf(
            "q 2 0 0 2 10 5 cm 10 10 m 40 10 l 40 40 l h S Q 20 10 100 50 re W n 5 5 m 20 30 40 30 50 10 c "
            "60 20 l 70 30 80 30 v 90 10 95 15 y f q /F1 Do Q 0.5 0.5 m 1 0.5 l 1.5 0.5 l 2 0.5 l S",
            "/Rotate 90 /CropBox [10 10 150 90]", "/MediaBox [0 0 200 100]", "<< /XObject << /F1 5 0 R >> >>",
            {stream("/Type /XObject /Subtype /Form /BBox [0 0 200 100]", "5 5 m 195 95 l S")});
        QVERIFY(writeFile(dir_.filePath("hand.pdf"), handMade));
        addBase("hand.pdf", handMade);

        QString reason;
        // Rewrites hand.pdf, which must be on disk by now, with its objects packed into compressed
        // streams; altered bytes then strike packed data instead of readable text.
        QVERIFY2(runTool("qpdf",
                         {"--object-streams=generate", "--compress-streams=y", dir_.filePath("hand.pdf"),
                          dir_.filePath("objstm.pdf")},
                         &reason),
                 qPrintable(reason));
        addBase("objstm.pdf", readFile(dir_.filePath("objstm.pdf")));

        const QString script = dir_.filePath("cairo_page.py");
        QVERIFY(writeFile(script, "import cairo, sys\n"
                                  "s = cairo.PDFSurface(sys.argv[1], 300, 200)\n"
                                  "c = cairo.Context(s)\n"
                                  "c.rectangle(20, 30, 100, 50)\n"
                                  "c.stroke()\n"
                                  "c.move_to(150, 20)\n"
                                  "c.curve_to(200, 50, 250, 50, 280, 180)\n"
                                  "c.stroke()\n"
                                  "c.move_to(20, 190)\n"
                                  "c.show_text('BH-3')\n"
                                  "s.finish()\n"));
        QVERIFY2(runTool("/usr/bin/python3", {script, dir_.filePath("cairo.pdf")}, &reason), qPrintable(reason));
        addBase("cairo.pdf", readFile(dir_.filePath("cairo.pdf")));
    }

    void mutatedFilesFailWithASentence() {
        // The fixed seed makes a reported mutation number lead to the same damage on a rerun of
        // the same build.
        std::mt19937 rng(20261214);
        test_support::InputWatchdog watchdog;
        const QString path = dir_.filePath("mutated.pdf");
        const QString untouched = "untouched";
        // Counted so that a run in which nearly every file is refused at opening cannot pass.
        int opened = 0, rendered = 0;
        for (int i = 0; i < 2000; ++i) {
            // Four bases against every fifth file damaged twice: the two cycles meet evenly,
            // giving 100 doubly damaged files for each base.
            const qsizetype base = i % bases_.size();
            QByteArray bytes = mutate(bases_[base], rng);
            if (i % 5 == 0) // some files damaged twice
                bytes = mutate(bytes, rng);
            QVERIFY(writeFile(path, bytes));
            const QString where = QString("mutation %1 of %2").arg(i).arg(baseNames_[base]);
            // Held until the end of the loop body, so it spans all three calls below, also when
            // continue leaves early.
            const auto timed = watchdog.input(where.toStdString());

            QString error = untouched;
            const int count = tarvelo::pdfPageCount(path, &error);
            if (count < 0) {
                QVERIFY2(count == -1 && error != untouched && error.startsWith("Cannot "), qPrintable(where));
                continue;
            }
            QVERIFY2(error == untouched, qPrintable(where + ": " + error));
            ++opened;

            error = untouched;
            // Preset to an impossible size, so that a render that forgets to set it fails the size
            // check.
            QSizeF pageSize(-1, -1);
            const QImage image = tarvelo::renderPdfPage(path, 0, 50, &error, &pageSize);
            if (image.isNull()) {
                QVERIFY2(error != untouched && !error.isEmpty(), qPrintable(where));
            } else {
                ++rendered;
                QVERIFY2(error == untouched, qPrintable(where + ": " + error));
                // For example, a page of 300 x 200 points at 50 dpi is 208.33 x 138.89 and must
                // give 208 x 139 pixels.
                QCOMPARE(image.size(), QSize(int(std::round(pageSize.width() * 50 / 72)),
                                             int(std::round(pageSize.height() * 50 / 72))));
            }

            error = untouched;
            // Asked for even when rendering was refused, since a page too large to draw may still
            // be read for lines.
            const tarvelo::PdfPageLines lines = tarvelo::pdfPageLines(path, 0, 50, &error);
            // An empty list alone is no failure, as a page may hold no lines; only a changed error
            // text marks one.
            if (error != untouched)
                QVERIFY2(lines.lines.isEmpty() && !error.isEmpty(), qPrintable(where));
            for (const QLineF &l : lines.lines)
                QVERIFY2(std::isfinite(l.x1()) && std::isfinite(l.y1()) && std::isfinite(l.x2()) &&
                             std::isfinite(l.y2()),
                         qPrintable(where));
        }
        // The loop reached past the opening of most files and rendered many.
        QVERIFY2(opened > 1000 && rendered > 800,
                 qPrintable(QString("%1 opened, %2 rendered").arg(opened).arg(rendered)));
    }
};

QTEST_MAIN(TestPdfMutation)
#include "tst_pdfmutation.moc"
