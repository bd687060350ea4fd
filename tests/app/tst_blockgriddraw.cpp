// The block grid drawn from the search page's buttons reaches the section editor, and the page's
// grid table shows what was drawn; the draw bar's Cancel ends the drawing. With Block Search
// chosen the grids show on the section, their handles drag them, and the built-in grids are
// placed over the section.
#include "../inputs/PageFields.h"
#include "WindowTestCase.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/SearchPage.h"
#include "inputs/SectionEditor.h"
#include "tests/support/homogeneous_slope.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>

using pagefields::field;

namespace {

const QColor kBlockColour(20, 110, 40);

// The homogeneous slope moved by (dx, dy), mirrored about x = 0 first when mirrored.
void drawSlope(tarvelo::ProjectDocument &document, double dx, double dy, bool mirrored) {
    tarvelo::ProjectState &state = document.edit();
    fixture::drawHomogeneousSlope(state);
    for (slope_stability::RegionPoint &p : state.points) {
        p.x = (mirrored ? -p.x : p.x) + dx;
        p.y += dy;
    }
    document.notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials);
}

// A left-button drag on the canvas from one world point to another, as the mouse does it.
void dragOnCanvas(SlopeCanvas *canvas, QPointF from, QPointF to) {
    const QPointF a = canvas->worldToScreen(from.x(), from.y());
    const QPointF b = canvas->worldToScreen(to.x(), to.y());
    const auto send = [canvas](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, canvas->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    };
    send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (a + b) / 2.0, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

} // namespace

class TestBlockGridDraw : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void buttonsDrawAGridThatThePageShows();
    void drawBarCancelEndsDrawing();
    void drawnGridShowsOnTheSectionAndDragsByItsHandle();
    void builtInGridsArePlacedOverTheSection_data();
    void builtInGridsArePlacedOverTheSection();
};

void TestBlockGridDraw::buttonsDrawAGridThatThePageShows() {
    MainWindow &w = *window_;
    field<QPushButton>(w.parts().searchPage, "drawRightBlockButton")->click();
    QCOMPARE(w.parts().sectionEditor->blockGridDrawSide(), 2);
    QVERIFY(w.findChild<QWidget *>(QStringLiteral("drawBar"))->isVisibleTo(&w));
    Q_EMIT w.canvas()->pointClicked(10, 2);
    Q_EMIT w.canvas()->pointClicked(4, 8);
    QCOMPARE(w.parts().sectionEditor->blockGridDrawSide(), 0);
    QCOMPARE(w.document()->state().analysis.search.blockRight.lr_x, 10.0);
    // The grid view is the table transposed: "LR X" of the right grid.
    QCOMPARE(field<QTableView>(w.parts().searchPage, "blockGridView")->model()->index(4, 1).data().toString(),
             QStringLiteral("10"));
    QCOMPARE(field<QTableView>(w.parts().searchPage, "blockGridView")->model()->index(0, 1).data().toString(),
             QStringLiteral("4"));
}

void TestBlockGridDraw::drawBarCancelEndsDrawing() {
    MainWindow &w = *window_;
    const double ulX = w.document()->state().analysis.search.blockLeft.ul_x;
    field<QPushButton>(w.parts().searchPage, "drawLeftBlockButton")->click();
    Q_EMIT w.canvas()->pointClicked(1, 1);
    w.findChild<QPushButton *>(QStringLiteral("drawBarCancel"))->click();
    QCOMPARE(w.parts().sectionEditor->blockGridDrawSide(), 0);
    Q_EMIT w.canvas()->pointClicked(3, 3);
    Q_EMIT w.canvas()->pointClicked(5, 5);
    QCOMPARE(w.document()->state().analysis.search.blockLeft.ul_x, ulX);
}

void TestBlockGridDraw::drawnGridShowsOnTheSectionAndDragsByItsHandle() {
    MainWindow &w = *window_;
    w.resize(1400, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    drawSlope(*w.document(), 0.0, 0.0, false);
    SlopeCanvas *canvas = w.canvas();
    canvas->zoomToExtent();
    canvas->setObjectSnapEnabled(false);
    QVERIFY(canvas->analysisShown().blockGrids.empty());

    field<QComboBox>(w.parts().searchPage, "searchMethodCombo")->setCurrentIndex(tarvelo::SearchPage::BlockSearch);
    QCOMPARE(canvas->analysisShown().blockGrids.size(), std::size_t(2));

    // Two corners clicked with the mouse (on the 1 m snap grid).
    field<QPushButton>(w.parts().searchPage, "drawLeftBlockButton")->click();
    for (const QPointF corner : {QPointF(12.0, 11.0), QPointF(4.0, 6.0)})
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier,
                          canvas->worldToScreen(corner.x(), corner.y()).toPoint());
    const slope_stability::BlockGrid &left = w.document()->state().analysis.search.blockLeft;
    QVERIFY(near(left.ul_x, 4.0) && near(left.ul_y, 11.0) && near(left.ll_x, 4.0) && near(left.ll_y, 6.0) &&
            near(left.lr_x, 12.0) && near(left.lr_y, 6.0));

    // The section holds the drawn grid: origin at its lower-left corner, edges to the other two.
    QCOMPARE(canvas->analysisShown().blockGrids.size(), std::size_t(2));
    const SlopeCanvas::BlockGridOverlay g = canvas->analysisShown().blockGrids.front();
    QVERIFY(near(g.originX, 4.0) && near(g.originY, 6.0) && near(g.ux, 8.0) && near(g.uy, 0.0) && near(g.vx, 0.0) &&
            near(g.vy, 5.0));
    // ... and paints it: the handle at each of its three corners is a square of the block colour.
    const QImage picture = canvas->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    for (const QPointF corner : {QPointF(4.0, 11.0), QPointF(4.0, 6.0), QPointF(12.0, 6.0)}) {
        const QPointF at = canvas->worldToScreen(corner.x(), corner.y()) * ratio;
        QCOMPARE(picture.pixelColor(at.toPoint()).rgb(), kBlockColour.rgb());
    }

    // The lower-left handle moves the whole grid by the drag.
    dragOnCanvas(canvas, {4.0, 6.0}, {6.0, 7.0});
    const slope_stability::BlockGrid &moved = w.document()->state().analysis.search.blockLeft;
    QVERIFY2(near(moved.ll_x, 6.0) && near(moved.ll_y, 7.0) && near(moved.ul_x, 6.0) && near(moved.ul_y, 12.0) &&
                 near(moved.lr_x, 14.0) && near(moved.lr_y, 7.0),
             qPrintable(QStringLiteral("lower-left (%1, %2)").arg(moved.ll_x).arg(moved.ll_y)));
    QVERIFY(near(canvas->analysisShown().blockGrids.front().originX, 6.0));
    QCOMPARE(field<QTableView>(w.parts().searchPage, "blockGridView")->model()->index(2, 0).data().toString(),
             QStringLiteral("6"));

    // Another method: the grids leave the section.
    field<QComboBox>(w.parts().searchPage, "searchMethodCombo")->setCurrentIndex(tarvelo::SearchPage::GridSearch);
    QVERIFY(canvas->analysisShown().blockGrids.empty());
}

void TestBlockGridDraw::builtInGridsArePlacedOverTheSection_data() {
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("far right, falling right") << 1000.0 << 200.0 << false;
    QTest::newRow("far left, falling left") << -700.0 << -50.0 << true;
}

void TestBlockGridDraw::builtInGridsArePlacedOverTheSection() {
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(bool, mirrored);
    MainWindow &w = *window_;
    drawSlope(*w.document(), dx, dy, mirrored);
    field<QComboBox>(w.parts().searchPage, "searchMethodCombo")->setCurrentIndex(tarvelo::SearchPage::BlockSearch);

    const tarvelo::SearchSettings &search = w.document()->state().analysis.search;
    // The slope's crest is at 15 m from its edge, its toe at 30 m; ground 15 m and 5 m above its base.
    const auto ground = [](double u) { return u <= 15.0 ? 15.0 : u >= 30.0 ? 5.0 : 15.0 - (u - 15.0) * 10.0 / 15.0; };
    const slope_stability::BlockGrid *crestSide = mirrored ? &search.blockRight : &search.blockLeft;
    const slope_stability::BlockGrid *toeSide = mirrored ? &search.blockLeft : &search.blockRight;
    for (const slope_stability::BlockGrid *grid : {crestSide, toeSide}) {
        // Corners in the section's own frame (u from its edge, height above its base).
        for (const QPointF corner :
             {QPointF(grid->ul_x, grid->ul_y), QPointF(grid->ll_x, grid->ll_y), QPointF(grid->lr_x, grid->lr_y)}) {
            const double u = mirrored ? -(corner.x() - dx) : corner.x() - dx;
            const double h = corner.y() - dy;
            QVERIFY2(u >= 0.0 && u <= 50.0 && h >= 0.0 && h <= ground(u) + 1e-9,
                     qPrintable(QStringLiteral("corner (%1, %2) outside the soil").arg(corner.x()).arg(corner.y())));
        }
        QVERIFY(grid->ul_y > grid->ll_y);
    }
    // The crest's square lies under the crest, the other beyond the toe; the left grid is left.
    const auto uRange = [&](const slope_stability::BlockGrid *grid) {
        const double a = mirrored ? -(grid->ll_x - dx) : grid->ll_x - dx;
        const double b = mirrored ? -(grid->lr_x - dx) : grid->lr_x - dx;
        return std::make_pair(std::min(a, b), std::max(a, b));
    };
    QVERIFY(uRange(crestSide).second > 14.0 && uRange(crestSide).second < 17.0);
    QVERIFY(uRange(toeSide).first > 28.0 && uRange(toeSide).first < 31.0);
    QVERIFY(search.blockLeft.lr_x <= search.blockRight.ll_x);
    QVERIFY(crestSide->ul_y > toeSide->ul_y);
    // The section shows them.
    QCOMPARE(w.canvas()->analysisShown().blockGrids.size(), std::size_t(2));
    QVERIFY(near(w.canvas()->analysisShown().blockGrids[0].originX, search.blockLeft.ll_x));
}

QTEST_MAIN(TestBlockGridDraw)
#include "moc_WindowTestCase.cpp"
#include "tst_blockgriddraw.moc"
