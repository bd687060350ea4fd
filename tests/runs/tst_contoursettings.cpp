// The F.S. contour's drawing choices and scale on the Results page, with a project document and no
// window: each change draws the overlay again at once, is kept in the open case's records and is
// one undo step of the page; records put back set the page without a redraw.
#include "../inputs/StepPageFakeServices.h"

#include "document/ProjectDocument.h"
#include "inputs/ResultsPage.h"
#include "runs/ContourSettings.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QtTest>

namespace {

struct Fixture {
    pagetest::StepPageFakeServices services;
    tarvelo::ProjectDocument document;
    tarvelo::ResultsPage page{services};
    tarvelo::ContourSettings settings{document, page, [this] { services.events << QStringLiteral("contours"); }};
    const tarvelo::ViewPreferences &view() const { return document.state().view; }
};

} // namespace

class TestContourSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gridLinesSegmentRedrawsAndRecords();
    void autoScaleFreesTheFieldsAndRedraws();
    void recordsPutBackSetThePageQuietly();
};

void TestContourSettings::gridLinesSegmentRedrawsAndRecords() {
    Fixture f;
    f.page.contourDrawSegments()->setSegmentChecked(2, true);
    QVERIFY(f.view().contourGridLines);
    // Drawn with the choice, which is in the records before the page records its step.
    QCOMPARE(f.services.events, (QStringList{"contours", "step Contour Display"}));
    f.page.contourDrawSegments()->setSegmentChecked(0, false);
    QVERIFY(!f.view().contourBands);
    QVERIFY(f.view().contourIsolines);
    QCOMPARE(f.services.events.count(QStringLiteral("contours")), 2);
}

void TestContourSettings::autoScaleFreesTheFieldsAndRedraws() {
    Fixture f;
    const QList<QDoubleSpinBox *> fields = {f.page.contourMinSpin(), f.page.contourMaxSpin(),
                                            f.page.contourIntervalSpin()};
    f.page.contourAutoScaleCheckBox()->setChecked(false);
    for (QDoubleSpinBox *field : fields)
        QVERIFY(field->isEnabled());
    QCOMPARE(f.page.contourMinSpin()->value(), 1.0);
    QCOMPARE(f.page.contourMaxSpin()->value(), 2.5);
    QVERIFY(!f.view().contourAutoScale);
    QCOMPARE(f.services.events.count(QStringLiteral("contours")), 1);

    // A new value shows at once and is kept.
    f.page.contourMaxSpin()->setValue(3.0);
    QCOMPARE(f.view().contourFsMax, 3.0);
    QCOMPARE(f.services.events.count(QStringLiteral("contours")), 2);

    f.page.contourAutoScaleCheckBox()->setChecked(true);
    for (QDoubleSpinBox *field : fields)
        QVERIFY(!field->isEnabled());
    QCOMPARE(f.page.contourMaxSpin()->value(), 3.0);
    QCOMPARE(f.services.events.count(QStringLiteral("contours")), 3);
    QCOMPARE(f.services.events.count(QStringLiteral("step Contour Scale")), 2);
}

void TestContourSettings::recordsPutBackSetThePageQuietly() {
    Fixture f;
    tarvelo::ViewPreferences view;
    view.contourAutoScale = false;
    view.contourBands = false;
    view.contourGridLines = true;
    view.contourFsMin = 0.8;
    view.contourInterval = 0.05;
    f.settings.show(view);
    QVERIFY(f.services.events.isEmpty());
    QVERIFY(!f.page.contourDrawSegments()->isSegmentChecked(0) && f.page.contourDrawSegments()->isSegmentChecked(2));
    QVERIFY(f.page.contourMinSpin()->isEnabled());
    QCOMPARE(f.page.contourMinSpin()->value(), 0.8);
    tarvelo::ViewPreferences stored;
    f.settings.store(stored);
    QCOMPARE(stored.contourInterval, 0.05);

    // While a state is being put back, a redraw leaves the records as that state has them.
    QVERIFY(f.view().contourIsolines);
    f.document.setApplyingSnapshot(true);
    f.page.contourDrawSegments()->setSegmentChecked(1, false);
    f.document.setApplyingSnapshot(false);
    QVERIFY(f.view().contourIsolines);
    QVERIFY(f.services.events.contains(QStringLiteral("contours")));
}

QTEST_MAIN(TestContourSettings)
#include "tst_contoursettings.moc"
