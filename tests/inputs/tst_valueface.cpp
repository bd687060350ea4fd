// The choices shown as segmented controls and held by hidden combo boxes: a click
// on a segment sets the value once; a change of the value moves the segments without their
// signals; neither echoes the other.
#include "PageWalk.h"
#include "StepPageFakeServices.h"

#include "document/ProjectDocument.h"
#include "inputs/AnalysisPage.h"
#include "inputs/SlipSurfacePage.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace pagetest;

namespace {

// One page with one of its one-of-many pairs.
struct OneOfMany {
    std::unique_ptr<QWidget> page;
    QComboBox *combo = nullptr;
    tarvelo::SegmentedControl *segments = nullptr;
    std::function<void()> refresh;
};

OneOfMany build(const QString &pair, tarvelo::ProjectDocument &document, StepPageFakeServices &services) {
    OneOfMany made;
    if (pair == QLatin1String("direction")) {
        auto *page = new tarvelo::AnalysisPage(document, services);
        made = {std::unique_ptr<QWidget>(page), page->directionCombo(), page->directionSegments(),
                [page] { page->refreshSegmentedFromCombos(); }};
    } else {
        auto *page = new tarvelo::SlipSurfacePage(document, services);
        made = {std::unique_ptr<QWidget>(page), page->slipShapeCombo(), page->slipShapeSegments(),
                [page] { page->refreshSegmentedFromCombos(); }};
    }
    return made;
}

} // namespace

class TestValueFace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneOfMany_data();
    void oneOfMany();
};

void TestValueFace::oneOfMany_data() {
    QTest::addColumn<QString>("pair");
    QTest::newRow("analysis direction") << "direction";
    QTest::newRow("slip surface shape") << "shape";
}

void TestValueFace::oneOfMany() {
    QFETCH(QString, pair);
    tarvelo::ProjectDocument document;
    StepPageFakeServices services;
    OneOfMany p = build(pair, document, services);
    QSignalSpy valueChanges(p.combo, &QComboBox::currentIndexChanged);
    QSignalSpy faceChanges(p.segments, &tarvelo::SegmentedControl::currentIndexChanged);

    // A click on the other segment sets the value once.
    pagewalk::clickSegment(p.segments, 1);
    QCOMPARE(p.combo->currentIndex(), 1);
    QCOMPARE(valueChanges.size(), 1);
    QCOMPARE(faceChanges.size(), 1); // the click itself
    pagewalk::clickSegment(p.segments, 1);
    QCOMPARE(valueChanges.size(), 1);

    // The value set by the program (a file, undo) moves the face silently.
    p.combo->setCurrentIndex(0);
    QCOMPARE(p.segments->currentIndex(), 0);
    QCOMPARE(valueChanges.size(), 2);
    QCOMPARE(faceChanges.size(), 1);

    // A value set with its signals blocked is caught up by the refresh, silently too.
    {
        const QSignalBlocker blocker(p.combo);
        p.combo->setCurrentIndex(1);
    }
    QCOMPARE(p.segments->currentIndex(), 0);
    p.refresh();
    QCOMPARE(p.segments->currentIndex(), 1);
    QCOMPARE(faceChanges.size(), 1);
    QCOMPARE(valueChanges.size(), 2);
}

QTEST_MAIN(TestValueFace)
#include "tst_valueface.moc"
