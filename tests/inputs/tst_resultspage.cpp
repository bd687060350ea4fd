// The Results page without a window: its group and widgets in order, its defaults, and the
// contour scale fields that follow "Auto scale from the scan".
#include "PageWalk.h"
#include "StepPageFakeServices.h"

#include "inputs/ResultsPage.h"

#include "widgets/PreciseSpinBox.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QtTest>

using namespace pagetest;

// Each slot builds its own fake services and its own page, so no state passes from one test to the
// next. The page works against the fakes, which note the icons, hints, topics and events it asks
// for. The tests then compare those notes with exact lists, so one call too many fails just as a
// missing one does. The services are declared before the page because it is built from them, and
// so they are also destroyed after it.
class TestResultsPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void widgetsInOrder();
    // Qt Test ties this slot to scaleFields by the _data suffix and runs that test once for each
    // row added here.
    void scaleFields_data();
    void scaleFields();
    void autoScaleFreesTheScaleFields();
    void contourDrawSegmentsReportClicksOnly();
};

void TestResultsPage::widgetsInOrder() {
    StepPageFakeServices services;
    tarvelo::ResultsPage page(services);
    const QStringList expected = {
        "group \"Inspect results\"",
        "check sliceDiagramCheckBox \"Show slices && interslice forces (E, X)\"",
        "link slice-diagram",
        "button viewSliceDetailsButton \"View slice details (free body diagram)...\"",
        "label Computation table",
        "combo computationTableCombo \"Simplified Bishop|Spencer / Morgenstern-Price\"",
        "button viewComputationTableButton \"View computation table...\"",
        "label hint",
        "check contourCheckBox \"Show FS contour overlay\"",
        "check contourValuesCheckBox \"Show FS value at each grid point\"",
        "segments contourDrawSegments \"Colour bands|Isolines|Grid lines\"",
        "check contourAutoScaleCheckBox \"Auto scale from the scan\"",
        "label F.S. min",
        "spin contourMinSpin",
        "label F.S. max",
        "spin contourMaxSpin",
        "label Isoline interval",
        "spin contourIntervalSpin",
        "link contours",
        "end",
    };
    // The whole list is compared, so adding, moving or relabelling a widget means changing it here
    // too. Texts are expected raw: "&&" is Qt's escape for one visible ampersand.
    QCOMPARE(pagewalk::lines(&page), expected);

    QCOMPARE(pagewalk::toolTipOf(&page, "contourCheckBox"),
             QStringLiteral("Contours: Bishop, over the centres the search tried (its filters, reinforcement and "
                            "crack).\nWhite: no circle at that centre passed the filters.\nRed dot: the critical "
                            "centre."));
    const QStringList segmentTips = {"Colours between the isolines", "Lines of equal F.S.", "The grid's own lines"};
    // The index follows the segment order "Colour bands|Isolines|Grid lines", so the tips must
    // keep that order.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(pagewalk::toolTipOf(&page, "contourDrawSegments", i), segmentTips[i]);
    QCOMPARE(services.iconsAsked, (QStringList{"slice-forces", "computation-table"}));
    // Pointers are compared: exactly one label was handed over as a hint, and it is this one.
    QCOMPARE(services.hints, (QList<QLabel *>{page.computationTableNote()}));
    QVERIFY(page.computationTableNote()->wordWrap());
    QCOMPARE(page.computationTableCombo()->minimumHeight(), 26);
    QCOMPARE(services.topics.at("slice-diagram"),
             std::make_pair(QStringLiteral("Slice diagram"),
                            QStringLiteral("Computed from Morgenstern-Price on the current Trial Circle (falls back to "
                                           "Spencer if M-P doesn't converge). E = interslice normal force (kN), X = "
                                           "interslice shear force (kN), both zero at the slip surface's own "
                                           "entry/exit by definition. Recalculates automatically as inputs "
                                           "change.")));
    QCOMPARE(services.topics.at("contours").first, QStringLiteral("F.S. contours"));
    QVERIFY(services.topics.at("contours").second.contains("Colour bands run from red (lowest F.S.) to blue"));

    // The defaults: nothing shown, bands and isolines drawn, the scale from the scan.
    QCOMPARE(page.computationTableCombo()->currentIndex(), 0);
    // The object name goes into the failure message, since the line number alone would not tell
    // which of the three boxes was on.
    for (QCheckBox *off : {page.sliceDiagramCheckBox(), page.contourCheckBox(), page.contourValuesCheckBox()})
        QVERIFY2(!off->isChecked(), qPrintable(off->objectName()));
    QVERIFY(page.contourAutoScaleCheckBox()->isChecked());
    tarvelo::SegmentedControl *segments = page.contourDrawSegments();
    // The choices combine: bands and isolines are on together, which an exclusive control could
    // not show.
    QVERIFY(!segments->isExclusive());
    QVERIFY(segments->isSegmentChecked(0) && segments->isSegmentChecked(1) && !segments->isSegmentChecked(2));
    // Building the page and setting its defaults must not record a step.
    QVERIFY(services.events.isEmpty());
}

void TestResultsPage::scaleFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    // Values are matched to the columns by position and must have the column's exact type, hence
    // 1.0 and not 1.
    QTest::newRow("F.S. min") << "contourMinSpin" << 1.0 << 0.0 << 100.0 << 0.1;
    QTest::newRow("F.S. max") << "contourMaxSpin" << 2.5 << 0.0 << 100.0 << 0.1;
    QTest::newRow("isoline interval") << "contourIntervalSpin" << 0.1 << 0.01 << 10.0 << 0.05;
}

void TestResultsPage::scaleFields() {
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    StepPageFakeServices services;
    tarvelo::ResultsPage page(services);
    // Two decimals shown; a scale from a file or a scan is kept whole.
    auto *spin = page.findChild<tarvelo::PreciseSpinBox *>(field);
    // findChild gives null when no child has both this name and this type; the check leaves the
    // test before the pointer is used.
    QVERIFY(spin);
    QCOMPARE(spin->value(), value);
    QCOMPARE(spin->shownDecimals(), 2);
    QCOMPARE(spin->singleStep(), step);
    // Auto scale starts on, so the field starts locked. That stops only the user: setValue below
    // still works on a disabled field.
    QVERIFY(!spin->isEnabled());
    // Both probes lie outside every row's range, so the value must stop at the limit: the interval
    // field ends at 0.01, then at 10.
    spin->setValue(-1000.0);
    QCOMPARE(spin->value(), min);
    spin->setValue(1000.0);
    QCOMPARE(spin->value(), max);
}

void TestResultsPage::autoScaleFreesTheScaleFields() {
    StepPageFakeServices services;
    tarvelo::ResultsPage page(services);
    const QList<QDoubleSpinBox *> fields = {page.contourMinSpin(), page.contourMaxSpin(), page.contourIntervalSpin()};
    // The box starts checked, so this is a real change; setting the state it already has would
    // emit no toggled signal.
    page.contourAutoScaleCheckBox()->setChecked(false);
    for (QDoubleSpinBox *field : fields)
        QVERIFY(field->isEnabled());
    // Emitted by hand with the value untouched, which stands in for a user leaving the field.
    Q_EMIT page.contourMaxSpin()->editingFinished();
    page.contourAutoScaleCheckBox()->setChecked(true);
    for (QDoubleSpinBox *field : fields)
        QVERIFY(!field->isEnabled());
    // Three actions, three steps: auto scale off, a field edited, auto scale on. Locking and
    // freeing the fields adds none.
    QCOMPARE(services.events, (QStringList{"step Contour Scale", "step Contour Scale", "step Contour Scale"}));
}

// Each click of a drawing choice is reported, then recorded as one "Contour Display" step; the
// choices shown from the records move the segments without a word.
void TestResultsPage::contourDrawSegmentsReportClicksOnly() {
    StepPageFakeServices services;
    tarvelo::ResultsPage page(services);
    tarvelo::SegmentedControl *segments = page.contourDrawSegments();
    QSignalSpy toggles(&page, &tarvelo::ResultsPage::contourDrawToggled);
    // The step waits for the choice to be in the records: it comes after the report.
    connect(&page, &tarvelo::ResultsPage::contourDrawToggled, &page,
            [&services] { services.events << QStringLiteral("reported"); });

    // Isolines start checked, so the first click reports false and the second true, which leaves
    // the segment as it began.
    pagewalk::clickSegment(segments, tarvelo::ResultsPage::ContourIsolines);
    pagewalk::clickSegment(segments, tarvelo::ResultsPage::ContourIsolines);
    QCOMPARE(toggles.size(), 2);
    QCOMPARE(toggles[0], (QVariantList{int(tarvelo::ResultsPage::ContourIsolines), false}));
    QCOMPARE(toggles[1], (QVariantList{int(tarvelo::ResultsPage::ContourIsolines), true}));
    QCOMPARE(services.events, (QStringList{"reported", "step Contour Display", "reported", "step Contour Display"}));

    // The arguments follow the segment order. From on, on, off this turns the bands off and the
    // grid lines on, so two segments really change.
    page.showContourDraw(false, true, true);
    QVERIFY(!segments->isSegmentChecked(0) && segments->isSegmentChecked(1) && segments->isSegmentChecked(2));
    // Still the two reports and four events of the clicks: showing recorded choices must not
    // record them again.
    QCOMPARE(toggles.size(), 2);
    QCOMPARE(services.events.size(), 4);
}

// Supplies main() with the application object that widgets need before they can be built. The moc
// include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestResultsPage)
#include "tst_resultspage.moc"
