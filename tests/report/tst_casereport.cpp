// The case report's page writer on a real PDF writer at 150 dpi: the page test at the bottom
// margin, the skip flag, a heading kept with two lines, the picture's place and scale, tables
// continued across pages, and whole reports read back with poppler's tools (page size, text by
// page, the embedded font, the picture).
#include "report/CaseReport.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using tarvelo::CaseReportInput;
using tarvelo::CaseReportWriter;

namespace {

// Taken from the class under test, so the expected positions below follow its margin if that
// changes.
constexpr int kMargin = CaseReportWriter::kMargin;

// The report's writer, counting the pages it starts.
class CountingPdfWriter : public QPdfWriter {
public:
    explicit CountingPdfWriter(const QString &path) : QPdfWriter(path) {
        // Size and resolution are set in the constructor, before Page begins painting, so the
        // first page already has them. At 150 dpi one painter unit is 1/150 inch, the unit of the
        // positions in these tests.
        setPageSize(QPageSize(QPageSize::A4));
        setResolution(150);
    }
    // The count is kept by overriding the virtual call, so page breaks made inside the report code
    // are seen as well. It rises before the base call and does not depend on its result.
    bool newPage() override {
        ++pages;
        return QPdfWriter::newPage();
    }
    // Starts at 1 because painting begins on a first page for which newPage() is not called.
    int pages = 1;
};

// A writer and its painter on a PDF file in a private folder.
struct Page {
    // The painter is begun here, so a CaseReportWriter made from a Page gets an active painter
    // with font metrics to measure by.
    explicit Page(const QString &path) : writer(path) { painter.begin(&writer); }
    // Must stay declared before the painter. Members are destroyed in reverse order, so the
    // painter ends first, while its device still exists, and that completes the PDF. This is why
    // tests that read a file back close the Page in an inner block first.
    CountingPdfWriter writer;
    QPainter painter;
};

// Runs a tool to its end and returns its standard output. A failure does not stop the test here:
// it comes back as a "<... failed: ...>" text, which then fails the caller's comparison and, where
// the text is part of the message, shows up in it.
QString run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished() also returns false when the program could not be started, so a missing
    // tool takes this branch as well as one that runs over 30 seconds or exits with an error code.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page of a PDF file, as pdftotext -layout gives it.
QStringList pageTexts(const QString &path) {
    // The "-" sends the text to standard output, where pdftotext ends each page with a form feed.
    // If the tool fails, the error text has no form feed and arrives as a single page.
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    // The form feed after the last page leaves one empty piece behind it. One piece at most is
    // removed, so a page that is really blank still counts: "A\f\f" splits into three pieces and
    // gives two pages.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Returns the first line that is not blank, without the spaces that -layout puts before centred or
// indented text, or an empty string for a blank page. Tests use it to see what stands at the top
// of a page.
QString firstLine(const QString &page) {
    for (const QString &line : page.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return {};
}

// The base input of the whole-report tests: one soil region, a trial circle and a picture, but no
// result rows and no slice forces, which the report words as "not analysed". Tests that need
// results add them to the returned copy.
CaseReportInput notRunInput() {
    CaseReportInput input;
    input.caseName = QStringLiteral("Dry slope");
    input.headerLines = {QStringLiteral("Tarvelo2026 test (build test)"), QStringLiteral("Analysis case: Dry slope")};
    slope_stability::Region soil;
    soil.id = 1;
    soil.unit_weight = 18.0;
    soil.c = 10.0;
    soil.phi_deg = 30.0;
    input.regions = {soil};
    // Runs parallel to regions, one entry for each. The value -1 is a region without a linked
    // material, which soilLines() prints as "Custom".
    input.regionMaterialIds = {-1};
    input.settingsLines = {QStringLiteral("Direction: left to right")};
    input.trialCircle = {true, 25.0, 25.0, 21.2};
    // The pixel size matters: unrunCaseReadsBack() looks for an image of 900 by 600 in the
    // finished file.
    input.picture = QImage(900, 600, QImage::Format_RGB32);
    input.picture.fill(Qt::darkCyan);
    return input;
}

// Derives the columns from the slice number, so that a printed row can be recognised: slice 60
// runs from x = 60 to 61 and weighs 160. The remaining values are the same in all slices.
tarvelo::SliceForceData sliceRow(int number) {
    tarvelo::SliceForceData slice;
    slice.slice = number;
    slice.method = QStringLiteral("Morgenstern-Price");
    slice.fs = 1.2345;
    slice.lambda = 0.25;
    slice.baseLeftX = number;
    slice.baseRightX = number + 1;
    slice.weight = 100.0 + number;
    slice.EL = -1e-4; // prints as 0.00, not -0.00
    slice.ER = 12.5;
    return slice;
}

} // namespace

class TestCaseReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase() before the other slots and fills a test's table from the slot
    // of the same name with _data added, so these names must not be changed on their own.
    void initTestCase();
    void pageTestAtTheBottomMargin();
    void skipFlagDrawsNothing();
    void headingMovesWithFewerThanTwoLines();
    void pictureIsCentredAndScaled_data();
    void pictureIsCentredAndScaled();
    void tableRowEndingOnTheMarginStays();
    void unrunCaseReadsBack();
    void longSliceForceTableContinues();
    void soilAndNotes();
    void noSectionPrintsOnlyTheHeader();
    void bishopTitlePointsAboveOnlyAtPrintedResults_data();
    void bishopTitlePointsAboveOnlyAtPrintedResults();

private:
    QString path(const QString &name) const { return dir_.filePath(name); }
    // The folder and the PDF files in it are removed when the test object is destroyed.
    QTemporaryDir dir_;
};

void TestCaseReport::initTestCase() {
    QVERIFY(dir_.isValid());
    // The report takes the painter's font; a fixed family keeps the measures and the embedded font known.
    QFont font(QStringLiteral("DejaVu Sans"));
    // Set on the application before any Page exists, as painters begun later start from this
    // default. Heights such as lineHeight() depend on it, and unrunCaseReadsBack() expects to find
    // DejaVuSans in the file.
    font.setPointSize(9);
    QApplication::setFont(font);
}

void TestCaseReport::pageTestAtTheBottomMargin() {
    Page page(path(QStringLiteral("margin.pdf")));
    CaseReportWriter writer(page.writer, page.painter);
    // The lowest position that content may reach. The two cases below differ by one unit: bottom -
    // 100 + 100 is bottom and fits, bottom - 99 + 100 is bottom + 1 and does not.
    const int bottom = writer.pageHeight() - kMargin;
    writer.setY(bottom - 100);
    writer.ensureSpace(100); // ends exactly on the margin: stays
    QCOMPARE(page.writer.pages, 1);
    QCOMPARE(writer.y(), bottom - 100);
    writer.setY(bottom - 99);
    writer.ensureSpace(100); // one unit more: a new page, from the top margin
    QCOMPARE(page.writer.pages, 2);
    QCOMPARE(writer.y(), kMargin);
}

void TestCaseReport::skipFlagDrawsNothing() {
    const QString file = path(QStringLiteral("skip.pdf"));
    {
        Page page(file);
        CaseReportWriter writer(page.writer, page.painter);
        writer.setSkip(true);
        // One unit above the margin neither the 500 units nor the paragraph would fit, so a skip
        // flag that was ignored would show as a new page or a changed y().
        writer.setY(writer.pageHeight() - kMargin - 1);
        writer.ensureSpace(500);
        writer.drawParagraph(QStringLiteral("Hidden words that must not appear"));
        QCOMPARE(writer.y(), writer.pageHeight() - kMargin - 1);
        QCOMPARE(page.writer.pages, 1);
        writer.setSkip(false);
        // Drawn after the flag is cleared, to show that the writer works again and that the file
        // has readable text. Without it, the missing "Hidden" would prove nothing. The pages are
        // joined below, as it does not matter on which one these words land.
        writer.drawParagraph(QStringLiteral("Shown words"));
    }
    const QString text = pageTexts(file).join(QString());
    QVERIFY2(text.contains(QStringLiteral("Shown words")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Hidden")));
}

void TestCaseReport::headingMovesWithFewerThanTwoLines() {
    const QString file = path(QStringLiteral("heading.pdf"));
    {
        Page page(file);
        CaseReportWriter writer(page.writer, page.painter);
        // The least that must stay together. Starting the block one unit too low for this height
        // has to move the heading along with its lines.
        const int block = writer.headingHeight() + 2 * writer.lineHeight();
        // Room for the heading and one line only.
        writer.setY(writer.pageHeight() - kMargin - block + 1);
        writer.drawTitledBlock(QStringLiteral("Pore Water"), {QStringLiteral("first line"), QStringLiteral("second")});
        QCOMPARE(page.writer.pages, 2);
        // Measured from the top margin of the new page: the heading, the two lines, and 4 and 12
        // units of fixed spacing. A change of spacing in the writer has to be repeated here.
        QCOMPARE(writer.y(), kMargin + writer.headingHeight() + 4 + 2 * writer.lineHeight() + 12);
    }
    const QStringList pages = pageTexts(file);
    // The first page is blank, as nothing was drawn before the block moved, but pageTexts() still
    // counts it.
    QCOMPARE(pages.size(), 2);
    QCOMPARE(firstLine(pages[1]), QStringLiteral("Pore Water"));
}

// Each row makes a different limit decide the scale. At 300 pixels to the inch, 600 x 300 is 2 by
// 1 inches and fits as it is; 3000 pixels are 10 inches, wider than A4; 4000 pixels are over 13
// inches, taller than A4.
void TestCaseReport::pictureIsCentredAndScaled_data() {
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("small: natural size") << QSize(600, 300);
    QTest::newRow("wide: between one-inch sides") << QSize(3000, 600);
    QTest::newRow("tall: 55 % of the page less 120") << QSize(600, 4000);
}

void TestCaseReport::pictureIsCentredAndScaled() {
    QFETCH(QSize, pixels);
    Page page(path(QStringLiteral("picture.pdf")));
    CaseReportWriter writer(page.writer, page.painter);
    QImage picture(pixels, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    writer.setY(200);
    const QRect drawn = writer.placePicture(picture);

    // The writer's resolution, so one r is also one inch. Picture pixels count as 1/300 inch: 600
    // pixels give 600 * 150 / 300 = 300 units.
    const double r = 150.0;
    const double w = pixels.width() * r / 300.0;
    const double h = pixels.height() * r / 300.0;
    const int width = writer.pageWidth();
    // The smallest factor wins and is used for both directions, which keeps the proportions. The
    // 1.0 stops small pictures from growing, the second term leaves an inch at each side, and the
    // third limits the height.
    const double scale = std::min({1.0, (width - 2 * r) / w, ((writer.pageHeight() - 120) * 0.55) / h});
    const int dw = int(std::lround(w * scale));
    const int dh = int(std::lround(h * scale));
    // Compared exactly, so the rounding with lround() and the whole-number division for the left
    // edge must match the writer's. The top is the y set before the call.
    QCOMPARE(drawn, QRect((width - dw) / 2, 200, dw, dh));
    // The position moves below the picture by its drawn height and a gap of 24 units.
    QCOMPARE(writer.y(), 200 + dh + 24);
    // These two checks do not rely on the scale worked out above. The extra 1 and 0.5 allow for
    // rounding the drawn width to whole units.
    QVERIFY(drawn.width() <= width - 2 * r + 1);
    QVERIFY(drawn.width() <= w + 0.5); // never enlarged

    // A null picture gives a null rectangle and must leave no gap: y stays where the real picture
    // left it.
    QCOMPARE(writer.placePicture(QImage()), QRect());
    QCOMPARE(writer.y(), 200 + dh + 24);
}

void TestCaseReport::tableRowEndingOnTheMarginStays() {
    // With 0 the last row ends exactly on the margin and the table stays on one page; with 1 it
    // ends one unit lower and must move. The same number is then the count of added pages.
    for (int extra : {0, 1}) {
        const QString file = path(QStringLiteral("table%1.pdf").arg(extra));
        {
            Page page(file);
            CaseReportWriter writer(page.writer, page.painter);
            CaseReportWriter::Table table;
            table.title = QStringLiteral("Slice forces: Spencer");
            table.continuedTitle = QStringLiteral("Slice forces: Spencer (continued)");
            table.heads = {QStringLiteral("Slice"), QStringLiteral("W")};
            const int rows = 5;
            for (int k = 1; k <= rows; ++k)
                table.rows.push_back({QString::number(k), QStringLiteral("%1.00").arg(100 + k)});
            const int lineH = writer.lineHeight();
            // The height used before the first row: title, head row and fixed spacing of 4, 4 and
            // 3 units. It has to equal what drawTable() uses, or the last row would miss the
            // margin by the difference.
            const int opening = writer.headingHeight() + 4 + 4 + lineH + 3;
            writer.setY(writer.pageHeight() - kMargin - rows * lineH - opening + extra);
            writer.drawTable(table);
            QCOMPARE(page.writer.pages, 1 + extra);
        }
        const QStringList pages = pageTexts(file);
        QCOMPARE(pages.size(), 1 + extra);
        if (extra) {
            // The last row moved: the new page repeats the title, continued, and the head row.
            QCOMPARE(firstLine(pages[1]), QStringLiteral("Slice forces: Spencer (continued)"));
            // Row 5 must follow the head row directly, which shows that rows 1 to 4 stayed on the
            // first page.
            QVERIFY2(pages[1].contains(QRegularExpression(QStringLiteral("Slice +W\\s+5 +105.00"))),
                     qPrintable(pages[1]));
        }
    }
}

void TestCaseReport::unrunCaseReadsBack() {
    const QString file = path(QStringLiteral("unrun.pdf"));
    {
        Page page(file);
        tarvelo::writeCaseReport(page.writer, page.painter, notRunInput());
        QCOMPARE(page.writer.pages, 1);
    }
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    // A4 is about 595.28 by 841.89 points. The pattern takes either whole or decimal figures, and
    // a height that starts with 841 or 842.
    QVERIFY2(info.contains(
                 QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))),
             qPrintable(info));
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    const QStringList pages = pageTexts(file);
    QCOMPARE(pages.size(), 1);
    const QString text = pages[0];
    QCOMPARE(firstLine(text), QStringLiteral("Zeziz Erevodeza Analysis Report"));
    const QStringList inOrder = {
        QStringLiteral("Tarvelo2026 test (build test)"),
        QStringLiteral("Analysis case: Dry slope"),
        QStringLiteral("Sections printed: Section picture, Soil properties"),
        QStringLiteral("Soil Properties (by Region)"),
        QStringLiteral("Analysis Settings"),
        QStringLiteral("Analysis Results"),
        QStringLiteral("Trial circle: Xc = 25.000 m, Yc = 25.000 m, R = 21.200 m (not analysed)"),
        QStringLiteral("No results for this case yet; it has not been analysed.")};
    // Each search starts behind the previous match, so a piece that is present but printed too
    // early fails as well.
    qsizetype at = 0;
    for (const QString &piece : inOrder) {
        const qsizetype found = text.indexOf(piece, at);
        QVERIFY2(found >= 0, qPrintable(piece + QStringLiteral(" not found in order in:\n") + text));
        at = found + piece.size();
    }
    // simplified() turns line breaks and runs of spaces into single spaces, so a phrase that the
    // page wraps can still be found whole.
    const QString flat = text.simplified();
    QVERIFY2(flat.contains(QStringLiteral("Pore water and tension crack (none in this case)")), qPrintable(flat));
    QVERIFY(flat.contains(QStringLiteral("Analysis results (not analysed), Computation table (not analysed), Slice "
                                         "forces (not analysed)")));
    // The search is case-sensitive: it finds the section heading "Pore Water" but not the "Pore
    // water and tension crack" of the header's list, which has to be there.
    QVERIFY(!text.contains(QStringLiteral("Pore Water")));

    // The font is embedded (without it the text would be empty boxes), and the picture is there.
    const QString fonts = run(QStringLiteral("pdffonts"), {file});
    QVERIFY2(fonts.contains(QStringLiteral("DejaVuSans")), qPrintable(fonts));
    // The first two lines of pdffonts are its column heads and a rule. In the rows after them, the
    // first of the three yes/no columns tells whether the font is embedded, so that one must be
    // "yes".
    for (const QString &line : fonts.split(QLatin1Char('\n')).mid(2)) {
        if (!line.trimmed().isEmpty())
            QVERIFY2(
                line.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))),
                qPrintable(fonts));
    }
    const QString images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
    // The columns are page, image number, type, width and height. Finding 900 by 600 shows that
    // the picture was stored with all its pixels and scaled only when placed.
    QVERIFY2(images.contains(QRegularExpression(QStringLiteral("\\n\\s+1\\s+0\\s+image\\s+900\\s+600\\s"))),
             qPrintable(images));
}

void TestCaseReport::longSliceForceTableContinues() {
    CaseReportInput input = notRunInput();
    input.picture = QImage();
    // The first field is the case name. The row of "Other case" must not be printed, and the row
    // whose name has an addition in brackets is printed with that addition but without the case
    // name.
    input.resultRows = {
        {QStringLiteral("Dry slope"), QStringLiteral("Morgenstern-Price"), QStringLiteral("1.235"), QString(),
         QString()},
        {QStringLiteral("Dry slope [moved circle]"), QStringLiteral("Spencer"), QStringLiteral("1.240"), QString(),
         QStringLiteral("moved")},
        {QStringLiteral("Other case"), QStringLiteral("Bishop"), QStringLiteral("1.300"), QString(), QString()}};
    input.criticalFsLine = QStringLiteral("Critical F.S. = 1.235 (Morgenstern-Price)");
    // Enough rows to run past the first page, whatever the height of the text above the table.
    for (int k = 1; k <= 60; ++k)
        input.sliceForces.push_back(sliceRow(k));
    // Differs from the 12.5 of the other slices, so the closing line about the last slice can be
    // checked. It must round to 0.000 without a minus sign.
    input.sliceForces.back().ER = -0.0002;

    const QString file = path(QStringLiteral("slices.pdf"));
    {
        Page page(file);
        tarvelo::writeCaseReport(page.writer, page.painter, input);
    }
    const QStringList pages = pageTexts(file);
    QVERIFY2(pages.size() >= 2, qPrintable(pages.join(QStringLiteral("\n----\n"))));
    const QString first = pages[0];
    const QString flat = first.simplified();
    // The circle is the one that the unrun report calls "Trial circle" with three decimals. With
    // results it becomes "Critical circle" with four.
    QVERIFY(flat.contains(QStringLiteral("Critical circle: Xc = 25.0000 m, Yc = 25.0000 m, R = 21.2000 m")));
    QVERIFY2(flat.contains(QStringLiteral("Morgenstern-Price: FS = 1.235")), qPrintable(flat));
    QVERIFY(flat.contains(QStringLiteral("[moved circle] Spencer: FS = 1.240 (moved)")));
    QVERIFY(!first.contains(QStringLiteral("Bishop:")));
    // The 1.234 is formatted from the slices' fs of 1.2345, which is stored slightly below that
    // value and rounds down. The 1.235 in the lines above came in as finished text.
    QVERIFY(flat.contains(QStringLiteral("F.S. = 1.234 (Morgenstern-Price), lambda = 0.2500, 60 slices.")));
    // W beside D: the legend says that W holds D's vertical part, so that nobody adds it twice.
    QVERIFY2(flat.contains(QStringLiteral("D = surcharge; W = W (1 + kv) + D sin(omega) holds D's vertical part "
                                          "already.")),
             qPrintable(flat));
    // The space after x is optional because pdftotext may or may not set a subscript apart from
    // its letter.
    QVERIFY2(first.contains(QRegularExpression(
                 QStringLiteral("Slice +x ?L +x ?R +W +alpha +U +N +S res +S mob +E_L +X_L +E_R +X_R +D"))),
             qPrintable(first));
    QVERIFY(!first.contains(QStringLiteral("-0.00")));
    // The table goes on at the top of the next page under its title and head row.
    QCOMPARE(firstLine(pages[1]), QStringLiteral("Slice forces: Morgenstern-Price (continued)"));
    QVERIFY(pages[1].contains(QRegularExpression(QStringLiteral("Slice +x ?L +x ?R"))));
    // Slice 60 as sliceRow() builds it, at the start of a line on the last page: no row was lost
    // at the page break.
    QVERIFY(pages.last().contains(QRegularExpression(QStringLiteral("\\n\\s*60 +60.000 +61.000 +160.00"))));
    QVERIFY(pages.last().simplified().contains(
        QStringLiteral("At the last slice's right side E_R = 0.000, X_R = 0.000 kN")));
    // No computation table: none was prepared, and the header says so.
    QVERIFY(flat.contains(QStringLiteral("Computation table (no table for this surface)")));
}

void TestCaseReport::soilAndNotes() {
    CaseReportInput input = notRunInput();
    slope_stability::Region linked;
    linked.id = 2;
    linked.unit_weight = 19.0;
    linked.c = 5.0;
    linked.phi_deg = 28.0;
    // Copied before the id and weight are changed, so cohesion and friction angle stay equal to
    // region 2's, and to those of both materials below.
    slope_stability::Region same = linked;
    same.id = 3;
    same.unit_weight = 20.0 + 1e-12; // the same within the tolerance
    slope_stability::Region excluded;
    excluded.id = 4;
    // The list is built before it is assigned, so regions[0] is still the region from
    // notRunInput() and stays first.
    input.regions = {input.regions[0], linked, same, excluded};
    // Matches the regions by position: -1 for custom values, 7 and 8 for the ids of the materials
    // below, -2 for an excluded region.
    input.regionMaterialIds = {-1, 7, 8, -2};
    tarvelo::Material clay;
    clay.id = 7;
    clay.name = QStringLiteral("Clay");
    // Region 2 has 19.0, and this one difference is enough for the NOTE line. Region 3 is within
    // 1e-12 of Sand's 20.0 and gets no note.
    clay.unitWeight = 18.5;
    clay.c = 5.0;
    clay.phi = 28.0;
    tarvelo::Material sand = clay;
    sand.id = 8;
    sand.name = QStringLiteral("Sand");
    sand.unitWeight = 20.0;
    input.materials = {clay, sand};
    // Called without a PDF, so the exact wording can be compared unwrapped. A NOTE stands directly
    // after its region, and the excluded region prints no values.
    const QStringList lines = tarvelo::soilLines(input);
    QCOMPARE(lines,
             QStringList({
                 QStringLiteral("Region 1 (Custom): unit weight = 18.00 kN/m3, cohesion c' = 10.00 kPa, friction "
                                "angle phi' = 30.00 deg, pore water acts"),
                 QStringLiteral("Region 2 (Clay): unit weight = 19.00 kN/m3, cohesion c' = 5.00 kPa, friction "
                                "angle phi' = 28.00 deg, pore water acts"),
                 QStringLiteral("  NOTE: region 2's values differ from material \"Clay\" (unit weight = 18.50 "
                                "kN/m3, c' = 5.00 kPa, phi' = 28.00 deg, pore water acts); the analysis used "
                                "the region's, above."),
                 QStringLiteral("Region 3 (Sand): unit weight = 20.00 kN/m3, cohesion c' = 5.00 kPa, friction "
                                "angle phi' = 28.00 deg, pore water acts"),
                 QStringLiteral("Region 4: No soil (excluded)"),
             }));

    // The notes of the "Sections printed" line.
    input.kv = 0.1;
    input.contents.sections[tarvelo::ReportContents::Picture] = false;
    // The notes depend on the input at the time of the call, so they are asked for again after
    // each change. An empty note means that nothing stands in the way of the section.
    auto notes = tarvelo::sectionNotes(input);
    QCOMPARE(notes[tarvelo::ReportContents::Loads], QString());
    // The contour is drawn in the picture, so its note goes through three states here: no picture,
    // then a grid that exists but is hidden, then a grid that is shown and needs no note.
    QCOMPARE(notes[tarvelo::ReportContents::Contour], QStringLiteral("no picture"));
    QCOMPARE(notes[tarvelo::ReportContents::Reinforcement], QStringLiteral("none in this case"));
    input.contents.sections[tarvelo::ReportContents::Picture] = true;
    input.hasContourGrid = true;
    QCOMPARE(tarvelo::sectionNotes(input)[tarvelo::ReportContents::Contour], QStringLiteral("hidden by View > Show"));
    input.contourShown = true;
    QCOMPARE(tarvelo::sectionNotes(input)[tarvelo::ReportContents::Contour], QString());
}

void TestCaseReport::noSectionPrintsOnlyTheHeader() {
    CaseReportInput input = notRunInput();
    // Import notes and reinforcement are filled in so that their absence below comes from the
    // section switches and not from a lack of data.
    input.importNotes = {QStringLiteral("GeoStudio: the second piezometric line was left out")};
    input.reinforcementLines = {QStringLiteral("Anchor 1: 100 kN")};
    input.contents.sections.fill(false);
    const QString file = path(QStringLiteral("none.pdf"));
    {
        Page page(file);
        tarvelo::writeCaseReport(page.writer, page.painter, input);
    }
    const QString text = pageTexts(file).join(QLatin1Char('\n')).simplified();
    QVERIFY2(text.contains(QStringLiteral("Analysis case: Dry slope Sections printed: none; not printed: Section "
                                          "picture, Soil properties,")),
             qPrintable(text));
    // The header's list must be the last text of the whole document, so anything printed after it
    // fails here, even if it is not among the strings below.
    QVERIFY2(text.endsWith(QStringLiteral("Slice forces, F.S. contour in the picture")), qPrintable(text));
    for (const char *absent : {"Import Notes", "second piezometric", "(no picture)", "(none in this case)",
                               "Soil Properties", "Anchor 1", "Analysis Results", "No results for this case"})
        QVERIFY2(!text.contains(QLatin1String(absent)), absent);

    // One section on brings the notes back, as they qualify what is printed.
    input.contents.sections[tarvelo::ReportContents::Settings] = true;
    {
        // Writes to the same path again, which replaces the earlier file. The earlier Page is
        // closed by then, and its text has already been read.
        Page page(file);
        tarvelo::writeCaseReport(page.writer, page.painter, input);
    }
    QVERIFY(pageTexts(file).join(QLatin1Char('\n')).contains(QStringLiteral("Import Notes")));
}

void TestCaseReport::bishopTitlePointsAboveOnlyAtPrintedResults_data() {
    QTest::addColumn<bool>("results");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("title");
    // The word "above" is right only when the results section is printed before the table. The
    // second row keeps the method without that word, and the third has no method to name.
    QTest::newRow("results printed") << true << "M-P"
                                     << "Simplified Bishop: verification table (critical F.S. above is from M-P)";
    QTest::newRow("computation table alone") << false << "M-P"
                                             << "Simplified Bishop: verification table (critical F.S. from M-P)";
    QTest::newRow("no critical F.S. shown") << false << ""
                                            << "Simplified Bishop: Computation Table";
}

void TestCaseReport::bishopTitlePointsAboveOnlyAtPrintedResults() {
    QFETCH(bool, results);
    QFETCH(QString, method);
    QFETCH(QString, title);
    CaseReportInput input = notRunInput();
    input.picture = QImage();
    input.contents.sections.fill(false);
    input.contents.sections[tarvelo::ReportContents::Computation] = true;
    // The result rows and the critical line are supplied in all three cases, so the title has to
    // follow this switch and the method, not the presence of data.
    input.contents.sections[tarvelo::ReportContents::Results] = results;
    input.resultRows = {{QStringLiteral("Dry slope"), QStringLiteral("Morgenstern-Price"), QStringLiteral("1.235"),
                         QString(), QString()}};
    input.criticalFsLine = QStringLiteral("Critical F.S. = 1.235 (M-P)");
    input.criticalFsMethod = method;
    tarvelo::BishopTable bishop;
    bishop.valid = true;
    bishop.fs = 1.24;
    for (int k = 1; k <= 3; ++k) {
        tarvelo::BishopRow row;
        row.slice = k;
        row.width = 1.0;
        bishop.rows.push_back(row);
    }
    input.bishopTable = bishop;
    // The title is checked first as the function returns it and then, below, in the finished PDF,
    // so both the wording and its use by the report are covered.
    QCOMPARE(tarvelo::reportBishopTitle(input), title);

    const QString file = path(QStringLiteral("bishop.pdf"));
    {
        Page page(file);
        tarvelo::writeCaseReport(page.writer, page.painter, input);
    }
    // pdftotext gives the "fi" of the font's ligature as one character.
    const QString text = pageTexts(file).join(QLatin1Char('\n')).replace(QChar(0xFB01), QStringLiteral("fi"));
    QVERIFY2(text.contains(title), qPrintable(text));
    // Wherever the title names the method of the critical F.S., the value is printed too.
    QCOMPARE(text.contains(QStringLiteral("Critical F.S. = 1.235 (M-P)")), !method.isEmpty());
    // Counts the line once even when results and table are both printed, so the table must not
    // repeat it. With the results off but a method given, it still has to appear. With no method
    // it is left out, although criticalFsLine is set.
    QCOMPARE(text.count(QStringLiteral("Critical F.S. = 1.235")), method.isEmpty() ? 0 : 1);
}

// Supplies main(), which creates the application object and runs the slots. As the class is
// declared in this .cpp file, its moc output has to be included after it.
QTEST_MAIN(TestCaseReport)
#include "tst_casereport.moc"
