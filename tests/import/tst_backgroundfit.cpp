// The fit of the background drawing's reference rows, its summary, the report line and the small
// placement helpers.
#include "import/BackgroundImage.h"

#include <QRectF>
#include <QSize>
#include <QTest>
#include <QTransform>

#include <optional>

using tarvelo::BackgroundFit;
using tarvelo::BackgroundImageState;
using tarvelo::BackgroundMethod;
using tarvelo::BackgroundRefPoint;

// QTest::addColumn and QFETCH carry values through Qt's metatype system, so a type used as a data
// column is registered here, at global scope.
Q_DECLARE_METATYPE(std::vector<BackgroundRefPoint>)
Q_DECLARE_METATYPE(BackgroundImageState)

namespace {

// Marks a coordinate that is not known. It differs from 0.0, which is a real coordinate and takes
// part in the fit.
constexpr auto none = std::nullopt;

// Rows of a drawing at 0.1 m a pixel, pixel (0, 0) at (0, 50): u 100 is x 10, v 100 is y 40.
BackgroundRefPoint row(double u, double v, std::optional<double> x, std::optional<double> y) {
    return {u, v, x, y};
}

// The fields not set here keep their defaults. A test that wants a placed drawing therefore sets
// calibrated itself, as reportLine_data does.
BackgroundImageState stateWith(BackgroundMethod method, std::vector<BackgroundRefPoint> points) {
    BackgroundImageState state;
    state.file = QStringLiteral("/drawings/section.png");
    state.method = method;
    state.points = std::move(points);
    return state;
}

// Ends the expected summary when a similarity rests on exactly two rows. It is compared as part of
// the whole string, so a change of wording in the summary must be repeated here.
const QString kTwoPointNote = QStringLiteral(
    "Two points fix the transformation exactly, so nothing checks it, and they cannot tell whether the drawing's x "
    "runs right or left: add a third point (well away from the line through these two).");

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per table row, so the two names must stay in step.
class TestBackgroundFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowTexts_data();
    void rowTexts();
    void separateScalesCountRowsAndNameBothRows();
    void worstRowIsTheFirstLargest();
    void summaryNamesTheRowOnlyAboveTheLastDecimal();
    void residualDecimals_data();
    void residualDecimals();
    void engineRefusalBecomesTheMessage();
    void referenceCoordinatesBeyondTheLimitAreRefused();
    void pdfNames_data();
    void pdfNames();
    void networkPaths_data();
    void networkPaths();
    void provisionalPlacementCentresTheImage();
    void placementTransformMapsAsTheCalibration();
    void reportLine_data();
    void reportLine();
};

// The values streamed into a row must follow the addColumn calls in order and type. The method
// travels as an int and is cast back in rowTexts().
void TestBackgroundFit::rowTexts_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<std::vector<BackgroundRefPoint>>("points");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("rowTexts");
    QTest::addColumn<QString>("summary");
    // Expected for a similarity row that has just an x or just a y. One scale serves both axes, so
    // half a point is left out of the fit rather than used on one axis.
    const QString oneKnown =
        QStringLiteral("not used: one scale needs both x and y (only one known: choose separate x and y scales)");
    const QString noXY = QStringLiteral("not used: no x or y");
    // Two of the four rows are complete, so the summary counts 2 points. The texts keep the
    // positions of their rows, with a reason in place of a residual for the rows left out.
    QTest::newRow("similarity: a full row, one coordinate, none, a full row")
        << 0
        << std::vector<BackgroundRefPoint>{row(0, 0, 0.0, 50.0), row(50, 0, 5.0, none), row(3, 3, none, none),
                                           row(100, 100, 10.0, 40.0)}
        << true << QStringList{"0.0000", oneKnown, noXY, "0.0000"}
        << QStringLiteral("2 point(s), max residual 0.0000 m, rms 0.0000 m. ") + kTwoPointNote;
    // When the fit fails, a row that would have been used has an empty text, while a row left out
    // still gets its reason.
    QTest::newRow("similarity: one complete row")
        << 0 << std::vector<BackgroundRefPoint>{row(0, 0, 0.0, 50.0), row(50, 0, none, 2.0)} << false
        << QStringList{"", oneKnown} << QStringLiteral("A similarity needs two points with both x and y (1 given).");
    // Rows 1 and 2 give the x values 0 and 1, but only row 2 gives a y. The x axis alone could be
    // fitted, yet the whole fit is refused.
    QTest::newRow("separate scales: too few y values")
        << 1 << std::vector<BackgroundRefPoint>{row(0, 0, 0.0, none), row(9, 0, 1.0, 2.0), row(3, 3, none, none)}
        << false << QStringList{"", "", noXY}
        << QStringLiteral("Separate scales need two points with an x and two with a y (2 with x, 1 with y).");
    // Here no row has both coordinates. Rows 1 and 2 give x = 0.1 u and rows 3 and 4 give y = 50 -
    // 0.1 v, so pixel (100, 100) lands on (10, 40) as in the similarity case.
    QTest::newRow("separate scales: two on each axis")
        << 1
        << std::vector<BackgroundRefPoint>{row(0, 0, 0.0, none), row(100, 0, 10.0, none), row(0, 0, none, 50.0),
                                           row(0, 100, none, 40.0)}
        << true << QStringList{"x 0.0000", "x 0.0000", "y 0.0000", "y 0.0000"}
        << QStringLiteral("4 row(s): 2 x-value(s), 2 y-value(s), max residual 0.0000 m, rms 0.0000 m. Two points per "
                          "axis fix each scale exactly, so nothing checks them: add a third point on either axis.");
}

void TestBackgroundFit::rowTexts() {
    QFETCH(int, method);
    QFETCH(std::vector<BackgroundRefPoint>, points);
    QFETCH(bool, ok);
    QFETCH(QStringList, rowTexts);
    QFETCH(QString, summary);
    const BackgroundFit fit = tarvelo::fitBackground(stateWith(BackgroundMethod(method), points));
    QCOMPARE(fit.ok, ok);
    QCOMPARE(fit.rowResiduals, rowTexts);
    QCOMPARE(tarvelo::fitSummary(fit), summary);
    if (ok) {
        // The data rows that fit have just the minimum: two complete points, or two values per
        // axis. As many equations as unknowns leave the residuals at zero, whatever was typed.
        QVERIFY(!fit.overdetermined);
        const auto [x, y] = fit.calibration.to_world(100, 100);
        QVERIFY(qAbs(x - 10.0) < 1e-9 && qAbs(y - 40.0) < 1e-9);
    } else {
        // Nothing fitted: the default placement.
        QCOMPARE(fit.calibration.a22, -1.0);
    }
}

// Each axis is fitted on its own values: x from rows 1, 2 and 4, y from rows 3 and 4. Five values
// thus come from four rows, and row 4 counts once in pointsUsed though it serves both axes.
void TestBackgroundFit::separateScalesCountRowsAndNameBothRows() {
    const BackgroundFit fit = tarvelo::fitBackground(
        stateWith(BackgroundMethod::separate_scales,
                  {row(0, 0, 0.0, none), row(100, 0, 10.0, none), row(0, 100, none, 40.0), row(200, 0, 20.5, 50.0)}));
    QVERIFY(fit.ok);
    QVERIFY(fit.separateScales);
    QCOMPARE(fit.xValues, 3);
    QCOMPARE(fit.yValues, 2);
    QCOMPARE(fit.pointsUsed, 4);
    // Row numbers in the result start at 1, as the user sees them, while rowResiduals is indexed
    // from 0. Row 4 is therefore at(3) below.
    QCOMPARE(fit.bothRows, std::vector<int>{4});
    // A third value on one axis is enough: x has three values, while y still has its minimum of
    // two.
    QVERIFY(fit.overdetermined);
    // The x line is 0.1025 u - 1/12: the middle x row lies furthest off it.
    QCOMPARE(fit.worstRow, 2);
    // At u = 100 the line gives 10.1667 against the 10 typed, a residual of 0.1667. The two outer
    // x rows are off by 0.0833 each.
    QCOMPARE(fit.worstAxis, QStringLiteral("x"));
    QCOMPARE(fit.rowResiduals.at(3), QStringLiteral("x 0.0833 / y 0.0000"));
    // The rms is taken over the five values, not the four rows: the squares 0.00694, 0.02778,
    // 0.00694, 0 and 0 sum to 0.04167, and the root of a fifth of that is 0.0913.
    QCOMPARE(tarvelo::fitSummary(fit),
             QStringLiteral("4 row(s): 3 x-value(s), 2 y-value(s), max residual 0.167 m (row 2, x), rms 0.0913 m. "
                            "Row(s) 4 have both an x and a y, and each is used on BOTH axes. Leave a cell empty where "
                            "that point's coordinate is not known (0.000 is a coordinate)"));
}

void TestBackgroundFit::worstRowIsTheFirstLargest() {
    // Noise of +1, -1, -1, +1 on a level line leaves every residual exactly 1, on both axes.
    const BackgroundFit fit = tarvelo::fitBackground(
        stateWith(BackgroundMethod::separate_scales,
                  {row(0, 0, 1.0, 1.0), row(1, 1, -1.0, -1.0), row(2, 2, -1.0, -1.0), row(3, 3, 1.0, 1.0)}));
    QVERIFY(fit.ok);
    // Four rows with both coordinates give eight residuals, one for each row and axis.
    QCOMPARE(fit.residuals, std::vector<double>(8, 1.0));
    // With all eight tied, the first row wins and x comes before y. A comparison that let an equal
    // value replace the current worst would name a later row or the other axis.
    QCOMPARE(fit.worstRow, 1);
    QCOMPARE(fit.worstAxis, QStringLiteral("x"));
    QCOMPARE(fit.bothRows, (std::vector<int>{1, 2, 3, 4}));
    QCOMPARE(fit.pointsUsed, 4);
    QCOMPARE(fit.rowResiduals.at(2), QStringLiteral("x 1.000 / y 1.000"));
}

// The fit is filled in by hand, so the summary's rounding is tested apart from the fitting. With
// four decimals 4.9e-5 prints as 0.0000, and naming a worst row beside a zero would mislead; 5e-5
// prints as 0.0001 and the row is named.
void TestBackgroundFit::summaryNamesTheRowOnlyAboveTheLastDecimal() {
    BackgroundFit fit;
    fit.ok = true;
    fit.pointsUsed = 3;
    fit.worstRow = 2;
    fit.maxResidual = 4.9e-5;
    QCOMPARE(tarvelo::fitSummary(fit), QStringLiteral("3 point(s), max residual 0.0000 m, rms 0.0000 m"));
    fit.maxResidual = 5e-5;
    QCOMPARE(tarvelo::fitSummary(fit), QStringLiteral("3 point(s), max residual 0.0001 m (row 2), rms 0.0000 m"));
}

// The number of decimals follows the value before rounding: below 0.1 there are four, from 0.1 on
// three. So 0.09999 rounds up to 0.1000 and keeps its fourth decimal, while 0.1 itself shows as
// 0.100.
void TestBackgroundFit::residualDecimals_data() {
    QTest::addColumn<double>("metres");
    QTest::addColumn<QString>("text");
    QTest::newRow("just below 0.1") << 0.09999 << "0.1000";
    QTest::newRow("0.1") << 0.1 << "0.100";
    QTest::newRow("large") << 12.34567 << "12.346";
    QTest::newRow("zero") << 0.0 << "0.0000";
}

void TestBackgroundFit::residualDecimals() {
    QFETCH(double, metres);
    QFETCH(QString, text);
    QCOMPARE(tarvelo::formatResidual(metres), text);
}

void TestBackgroundFit::engineRefusalBecomesTheMessage() {
    // Rows 1 and 2 are complete, so the count of two points is met and the refusal comes from
    // their shared pixel (5, 5), which leaves no distance to scale by. Row 3 has no coordinates
    // and keeps its own reason.
    const BackgroundFit fit = tarvelo::fitBackground(
        stateWith(BackgroundMethod::similarity, {row(5, 5, 0.0, 0.0), row(5, 5, 1.0, 1.0), row(7, 7, none, none)}));
    QVERIFY(!fit.ok);
    QCOMPARE(fit.message,
             QStringLiteral("The reference points are all at the same pixel: pick points far apart on the drawing."));
    QCOMPARE(fit.rowResiduals, (QStringList{"", "", "not used: no x or y"}));
    // The x rows lie 9 pixels apart, but only in v. With separate scales x depends on u alone, and
    // u is 5 in both, so the x scale cannot be found, though the y rows are good.
    const BackgroundFit line = tarvelo::fitBackground(
        stateWith(BackgroundMethod::separate_scales,
                  {row(5, 0, 0.0, none), row(5, 9, 1.0, none), row(0, 0, none, 0.0), row(0, 9, none, 1.0)}));
    // For a failed fit the summary is the refusal message itself, without counts or residuals.
    QCOMPARE(tarvelo::fitSummary(line),
             QStringLiteral("The x reference points are at the same pixel position: pick two far apart along that "
                            "axis."));
}

void TestBackgroundFit::referenceCoordinatesBeyondTheLimitAreRefused() {
    // Placed by such a row, every point snapped onto the drawing would be as far out.
    const BackgroundFit far =
        tarvelo::fitBackground(stateWith(BackgroundMethod::similarity, {row(0, 0, 0.0, 0.0), row(100, 0, 1e308, 0.0)}));
    QVERIFY(!far.ok);
    // 1e308 is a finite double, so a test for infinity or NaN alone would let it through. The
    // message names the row, the axis and the value, so that the wrong cell can be found.
    QCOMPARE(far.message, QString::fromUtf8("Row 2's x of 1e+308 m is not within \u00b110000000 m: no section is that "
                                            "large. Type the coordinate in metres."));
    // Row 4's y is only half a metre past the limit on the negative side. The value is printed
    // with its .5, since rounded to whole metres it would look like the limit itself.
    const BackgroundFit separate = tarvelo::fitBackground(
        stateWith(BackgroundMethod::separate_scales,
                  {row(5, 0, 0.0, none), row(9, 0, 1.0, none), row(0, 0, none, 0.0), row(0, 9, none, -10000000.5)}));
    QCOMPARE(separate.message, QString::fromUtf8("Row 4's y of -10000000.5 m is not within \u00b110000000 m: no "
                                                 "section is that large. Type the coordinate in metres."));
    // The limit itself is a coordinate.
    QVERIFY(
        tarvelo::fitBackground(stateWith(BackgroundMethod::similarity, {row(0, 0, -1e7, 0.0), row(100, 0, 1e7, 0.0)}))
            .ok);
}

// Only the name is judged, so these files need not exist. What counts is the last suffix of the
// last path component, in either case: "section.pdf.png" ends in png, and the dot in
// "/a.pdf/section" belongs to a folder.
void TestBackgroundFit::pdfNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("pdf");
    QTest::newRow("capitals") << "/a/SECTION.PDF" << true;
    QTest::newRow("lower case") << "C:\\drawings\\a.pdf" << true;
    QTest::newRow("picture named after a pdf") << "/a/section.pdf.png" << false;
    QTest::newRow("no dot") << "/a/pdf" << false;
    QTest::newRow("a dotted folder") << "/a.pdf/section" << false;
}

void TestBackgroundFit::pdfNames() {
    QFETCH(QString, path);
    QFETCH(bool, pdf);
    QCOMPARE(tarvelo::isPdfFile(path), pdf);
}

void TestBackgroundFit::networkPaths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("network");
    QTest::newRow("two slashes") << "//server/share/a.png" << true;
    QTest::newRow("two backslashes") << "\\\\server\\share\\a.png" << true;
    QTest::newRow("a URL") << "smb://server/a.png" << true;
    QTest::newRow("a file URL") << "file:///home/a.png" << true;
    QTest::newRow("a drive letter") << "C:/drawings/a.png" << false;
    QTest::newRow("a local path") << "/home/me/a.png" << false;
    QTest::newRow("a colon later") << "/home/me/a:b.png" << false;
}

void TestBackgroundFit::networkPaths() {
    QFETCH(QString, path);
    QFETCH(bool, network);
    QCOMPARE(tarvelo::isNetworkPath(path), network);
}

void TestBackgroundFit::provisionalPlacementCentresTheImage() {
    const slope_stability::ImageCalibration m = tarvelo::provisionalPlacement(QSize(1000, 500), QRectF(0, 0, 100, 100));
    // The width decides the scale: 100 m over 1000 pixels is 0.1. The height alone would allow 100
    // / 500 = 0.2, which would make the image 200 m wide and overflow the rectangle.
    QCOMPARE(m.a11, 0.1);
    // Negative because pixel rows count downwards while y grows upwards.
    QCOMPARE(m.a22, -0.1);
    QCOMPARE(m.a12, 0.0);
    QCOMPARE(m.a21, 0.0);
    // 50 high, centred: rows 0 to 500 run from y 75 down to y 25.
    QCOMPARE(m.to_world(0, 0), std::make_pair(0.0, 75.0));
    QCOMPARE(m.to_world(1000, 500), std::make_pair(100.0, 25.0));
    // A rectangle given upside down is normalised; an empty one keeps one pixel a metre.
    const auto flipped = tarvelo::provisionalPlacement(QSize(1000, 500), QRectF(100, 100, -100, -100));
    QCOMPARE(flipped.ty, 75.0);
    const auto empty = tarvelo::provisionalPlacement(QSize(0, -3), QRectF(10, 20, 0, 5));
    QCOMPARE(empty.a11, 1.0);
    // The expected corner is that of an image one pixel a side, centred on the rectangle: its
    // centre is (10, 22.5), half a metre to the left gives 9.5 and half a metre up gives 23.
    QCOMPARE(empty.tx, 9.5);
    QCOMPARE(empty.ty, 23.0);
}

// Qt's m21, not m12, is the factor of y in the new x, so the two mixed terms are easily exchanged.
// They differ here (0.02 and -0.03), so an exchange would move the point far beyond the tolerance.
void TestBackgroundFit::placementTransformMapsAsTheCalibration() {
    const slope_stability::ImageCalibration m{0.1, 0.02, -0.03, -0.2, 5.0, 7.0};
    const QPointF p = tarvelo::placementTransform(m).map(QPointF(30.0, 40.0));
    const auto [x, y] = m.to_world(30.0, 40.0);
    QVERIFY(qAbs(p.x() - x) < 1e-12 && qAbs(p.y() - y) < 1e-12);
}

void TestBackgroundFit::reportLine_data() {
    QTest::addColumn<BackgroundImageState>("state");
    QTest::addColumn<QString>("loadError");
    QTest::addColumn<QString>("line");
    // The third row's y is 0.1 off the exact 50.0. The fit spreads this over the points: the third
    // stays 0.05 off and the squared distances sum to 0.005, so the rms over three points is
    // 0.0408.
    BackgroundImageState placed = stateWith(BackgroundMethod::similarity,
                                            {row(0, 0, 0.0, 50.0), row(100, 100, 10.0, 40.0), row(100, 0, 10.0, 50.1)});
    // Rows that could be fitted do not make a drawing placed; the report goes by this flag, which
    // stateWith leaves at its default.
    placed.calibrated = true;
    QTest::newRow("no file") << BackgroundImageState() << QString() << QString();
    QTest::newRow("not placed") << stateWith(BackgroundMethod::similarity, {}) << QString()
                                << "Background drawing (not printed): section.png; not placed (no fit): its position "
                                   "means nothing";
    QTest::newRow("placed by three points")
        << placed << QString()
        << "Background drawing (not printed): section.png; placed by one scale, x increasing to the right from 3 "
           "point(s), max residual 0.0500 m, rms 0.0408 m";
    // The page index starts at 0, so page 2 is reported as page 3. The load error only switches on
    // the "not found" remark; its own text does not appear in the line.
    BackgroundImageState pdf = placed;
    pdf.file = QStringLiteral("/drawings/Plans.PDF");
    pdf.page = 2;
    pdf.dpi = 150;
    pdf.xDirection = slope_stability::XDirection::left;
    // Drops the row that was 0.1 off. The two left fit exactly even with x running left, which is
    // why the report adds that nothing checks the placement.
    pdf.points.pop_back();
    QTest::newRow("a PDF page gone missing, two points, mirrored")
        << pdf << QStringLiteral("Plans.PDF has 1 page(s); page 3 is not one of them.")
        << "Background drawing (not printed): Plans.PDF, page 3 at 150 dpi (not found when this report was made); "
           "placed by one scale, x increasing to the left from 2 point(s), max residual 0.0000 m, rms 0.0000 m (the "
           "minimum number of points: nothing checks it)";
    BackgroundImageState scales =
        stateWith(BackgroundMethod::separate_scales,
                  {row(0, 0, 0.0, none), row(100, 0, 10.0, none), row(0, 0, none, 50.0), row(0, 100, none, 40.0)});
    scales.calibrated = true;
    QTest::newRow("separate scales")
        << scales << QString()
        << "Background drawing (not printed): section.png; placed by separate x and y scales from 4 row(s) (2 x, 2 "
           "y), max residual 0.0000 m, rms 0.0000 m (the minimum number of points: nothing checks it)";
    // The flag stays set while the last y row is gone. The report fits the rows afresh, finds one
    // y where two are needed, and gives that refusal in place of the residuals.
    BackgroundImageState stale = scales;
    stale.points.pop_back();
    QTest::newRow("rows edited after the fit")
        << stale << QString()
        << "Background drawing (not printed): section.png; placed by separate x and y scales (its points no longer "
           "fit: Separate scales need two points with an x and two with a y (2 with x, 1 with y).)";
}

void TestBackgroundFit::reportLine() {
    QFETCH(BackgroundImageState, state);
    QFETCH(QString, loadError);
    QFETCH(QString, line);
    QCOMPARE(tarvelo::backgroundReportLine(state, loadError), line);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file
// must be included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBackgroundFit)
#include "tst_backgroundfit.moc"
