/*
 * Drives a whole MainWindow through edits of the section geometry: mouse clicks on the canvas,
 * text typed into the tables and the Geometry page's own actions. The tests then hold document,
 * tables, undo stack, status line and painted pixels against one another. The starting section is
 * written straight into the document, so tables and canvas have to be refreshed by hand, and a
 * snapshot baseline taken after that keeps the set-up out of the undo steps that follow.
 */
#include "../widgets/TestSettings.h"

#include "app/MainWindow.h"
#include "bench/survey_ground.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryPage.h"
#include "inputs/SectionEditor.h"
#include "tests/support/region_record.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

using Ids = std::vector<int>;

void setPoints(MainWindow &window, const std::vector<slope_stability::RegionPoint> &points) {
    window.document()->edit().points = points;
    window.parts().geometryPage->refreshPointsTable();
}

using fixture::region;

// A 10 x 5 block: points 1 (0, 0), 2 (10, 0), 3 (10, 5), 4 (0, 5) and region 1 over them.
void block(MainWindow &window) {
    setPoints(window, {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}});
    window.document()->edit().regions = {region(1, {1, 2, 3, 4})};
    window.document()->edit().regionMaterialIds = {-1};
    window.parts().geometryPage->refreshRegionsTable();
    window.parts().sectionEditor->updateCanvasFromInputs();
    window.document()->takeSnapshotBaseline(); // the starting state of the test
}

// A button of the Geometry page, by its object name.
QPushButton *button(const MainWindow &window, const char *name) {
    // findChild looks through all levels below the page and gives null for an unknown name, so
    // name must match the button's object name exactly.
    return window.parts().geometryPage->findChild<QPushButton *>(QString::fromLatin1(name));
}

// Changing the item's text makes the table emit cellChanged, as a user's edit does. The cell must
// already have an item, since item() gives null where there is none.
void typeInto(QTableWidget *table, int row, int column, const QString &text) {
    table->item(row, column)->setText(text);
}

// What the view's editor writes when the user types text into a cell and leaves it.
void typeInto(QTableView *table, int row, int column, const QString &text) {
    table->model()->setData(table->model()->index(row, column), text);
}

} // namespace

class TestGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void drawRegionByMouse();
    void undoOfEachEdit();
    void deleteRegion();
    void canvasShowsEachPointEditAsPaintedAfresh();

private:
    std::unique_ptr<PrivateSettings> settings_;
};

void TestGeometry::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    QVERIFY(settings_->isValid());
}

// Qt Test calls this before each test function and after initTestCase, so settings_ exists by the
// time clear() runs.
void TestGeometry::init() {
    PrivateSettings::clear();
}

void TestGeometry::drawRegionByMouse() {
    MainWindow window;
    block(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.canvas()->setObjectSnapEnabled(false);
    button(window, "drawRegionButton")->click();
    // On the 1 m snap grid the clicks land on whole metres, so (0, 5) and (10, 5) are reused.
    const auto click = [&window](double x, double y) {
        // worldToScreen gives fractions of a pixel and a mouse event takes whole ones; the snap
        // grid absorbs the small shift.
        const QPoint at = window.canvas()->worldToScreen(x, y).toPoint();
        QTest::mouseClick(window.canvas(), Qt::LeftButton, Qt::NoModifier, at);
    };
    click(0, 5);
    click(10, 5);
    click(10.1, 9.9);
    click(0, 10);
    // Ids 4 and 3 are the block's own top corners, in click order. 5 and 6 are new, so points[4],
    // the fifth entry, is the click at (10.1, 9.9) rounded to (10, 10).
    QCOMPARE(window.parts().sectionEditor->newRegionPointIds(), (Ids{4, 3, 5, 6}));
    QCOMPARE(window.document()->state().points[4].x, 10.0);
    QCOMPARE(window.document()->state().points[4].y, 10.0);
    click(0, 5); // back on the first corner finishes
    QVERIFY(!window.parts().sectionEditor->drawingNewRegion());
    QCOMPARE(window.document()->state().regions.back().point_ids, (Ids{4, 3, 5, 6}));
    QCOMPARE(window.canvas()->scene().regionOutlines.size(), std::size_t(2));
}

// Runs seven edits, undoes them all and redoes them all, comparing the whole project JSON each
// time. documents[0] is the untouched window and documents[k] the state after k steps. Undoing the
// step at index k must therefore give documents[k]: for the last step that is documents[6], the
// state before renumbering.
void TestGeometry::undoOfEachEdit() {
    MainWindow window;
    window.canvas()->setObjectSnapEnabled(false);
    struct Step {
        QString name;
        std::function<void()> edit;
    };
    // The steps build on one another, so their order matters: Edit Point types into row 1 and
    // needs both added points, Edit Region types into row 0 and needs the drawn region.
    const std::vector<Step> steps = {
        {"Add Point", [&] { window.parts().geometryPage->onAddPoint(); }},
        {"Add Point", [&] { window.parts().geometryPage->onAddPoint(); }},
        {"Edit Point", [&] { typeInto(window.parts().geometryPage->pointsTable(), 1, 2, QStringLiteral("4")); }},
        {"Draw New Region",
         [&] {
             window.parts().sectionEditor->onDrawNewRegionClicked();
             // Emitting the signal with world coordinates skips the mouse and the pixel mapping,
             // so the window need not be shown.
             Q_EMIT window.canvas()->pointClicked(0, 0);
             Q_EMIT window.canvas()->pointClicked(2, 0);
             Q_EMIT window.canvas()->pointClicked(2, 4);
             Q_EMIT window.canvas()->pointClicked(0, 3);
             window.parts().sectionEditor->onFinishNewRegion();
         }},
        {"Edit Region", [&] { typeInto(window.parts().geometryPage->regionsTable(), 0, 4, QStringLiteral("12")); }},
        {"Add Region", [&] { window.parts().geometryPage->onAddRegion(); }},
        {"Renumber Points and Regions",
         [&] {
             // These two writes bypass the page and give the renumbering an id out of sequence to
             // mend. documents[6] was saved before them, so one undo has to take back the 9s as
             // well.
             window.document()->edit().points[0].id = 9;
             window.document()->edit().regions[0].point_ids[0] = 9;
             window.parts().geometryPage->onRenumberPointsAndRegions();
         }},
    };
    std::vector<std::string> documents{window.document()->projectToJsonString()};
    for (const Step &step : steps) {
        step.edit();
        QCOMPARE(window.undoStack()->text(window.undoStack()->count() - 1), step.name);
        documents.push_back(window.document()->projectToJsonString());
    }
    // One command a step and no more: an edit that pushed two could still pass the name check
    // above.
    QCOMPARE(window.undoStack()->count(), int(steps.size()));
    for (int k = int(steps.size()) - 1; k >= 0; --k) {
        window.undoStack()->undo();
        QCOMPARE(window.document()->projectToJsonString(), documents[std::size_t(k)]);
        QCOMPARE(window.parts().geometryPage->pointsTable()->model()->rowCount(),
                 int(window.document()->state().points.size()));
        QCOMPARE(window.parts().geometryPage->regionsTable()->rowCount(), int(window.document()->state().regions.size()));
    }
    QVERIFY(window.document()->state().points.empty());
    for (std::size_t k = 1; k <= steps.size(); ++k) {
        window.undoStack()->redo();
        QCOMPARE(window.document()->projectToJsonString(), documents[k]);
    }
}

void TestGeometry::deleteRegion() {
    MainWindow window;
    block(window);
    window.document()->edit().regions.push_back(region(2, {3, 4, 2}));
    window.parts().geometryPage->refreshRegionsTable();
    window.parts().geometryPage->onDeleteRegion();
    QCOMPARE(window.statusLine()->text(), QStringLiteral("Select a region row to delete first."));
    window.parts().geometryPage->onDeletePoint();
    QCOMPARE(window.statusLine()->text(), QStringLiteral("Select a point row to delete first."));
    QCOMPARE(window.document()->state().regions.size(), std::size_t(2));
    const std::string before = window.document()->projectToJsonString();
    // Region 2 came in after block() took its baseline. Without a new one, the first deletion's
    // undo step would cover that set-up too, and the two undos below would go back too far.
    window.document()->takeSnapshotBaseline();
    window.parts().geometryPage->regionsTable()->selectRow(1); // every point of region 2 is also region 1's
    window.parts().geometryPage->onDeleteRegion();
    QCOMPARE(window.statusLine()->text(), QStringLiteral("Region 2 deleted. Ctrl+Z undoes."));
    QCOMPARE(window.document()->state().points.size(), std::size_t(4));
    // With region 2 gone, nothing else uses points 1 to 4, so they go with region 1.
    window.parts().geometryPage->regionsTable()->selectRow(0);
    window.parts().geometryPage->onDeleteRegion();
    QCOMPARE(window.statusLine()->text(),
             QStringLiteral("Region 1 deleted with 4 point(s) no other region used. Ctrl+Z undoes."));
    QVERIFY(window.document()->state().points.empty());
    QCOMPARE(window.undoStack()->text(window.undoStack()->count() - 1), QStringLiteral("Delete Region"));
    window.undoStack()->undo();
    window.undoStack()->undo();
    QCOMPARE(window.document()->projectToJsonString(), before);
    QCOMPARE(window.parts().geometryPage->regionsTable()->rowCount(), 2);

    // The Points table's row goes through the editor's deletion.
    window.parts().geometryPage->pointsTable()->selectRow(0);
    window.parts().geometryPage->onDeletePoint();
    QCOMPARE(window.statusLine()->text(), QStringLiteral("Deleted point 1 (Region 1). Ctrl+Z undoes."));
    QCOMPARE(window.parts().geometryPage->pointsTable()->model()->rowCount(), 3);
}


// What the window shows of the canvas after a y typed into the points table, after its undo and after a hover, is
// the canvas painted afresh: the pixels kept of a surveyed outline's region and drawn again where a corner moved
// are the whole picture's.
void TestGeometry::canvasShowsEachPointEditAsPaintedAfresh() {
    MainWindow window;
    std::vector<slope_stability::RegionPoint> points;
    slope_stability::Region survey = region(1, {});
    bench_survey::surveySection(3000, points, survey);
    // The document gets a copy. points keeps the unedited coordinates, which the hover at the end
    // needs once the edit is undone.
    setPoints(window, points);
    window.document()->edit().regions = {survey};
    window.document()->edit().regionMaterialIds = {-1};
    window.parts().geometryPage->refreshRegionsTable();
    window.parts().sectionEditor->updateCanvasFromInputs();
    window.document()->takeSnapshotBaseline();
    window.resize(1366, 768);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SlopeCanvas *canvas = window.canvas();
    // Grabs the canvas's part of the window as it is on screen. Pending events are delivered
    // first, and repaint paints at once instead of queueing.
    auto shown = [&] {
        QCoreApplication::processEvents();
        canvas->repaint(); // whether the update the edit asked for has come or not
        const QPoint at = canvas->mapTo(&window, QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(window.winId(), at.x(), at.y(), canvas->width(), canvas->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // The canvas painted afresh, with the window's buttons over it.
    auto afresh = [&] {
        QImage image = canvas->paintedAfresh(QImage::Format_RGB32);
        QPainter painter(&image);
        // Direct children only, because render() draws a child's own children with it.
        for (QWidget *child : canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                child->render(&painter, child->pos());
        return image;
    };
    // Equality before the edit shows that the two ways of taking the picture agree, so a later
    // difference comes from the edit.
    const QImage before = shown();
    QCOMPARE(before, afresh());
    const int row = 1500;
    // The typed text keeps three decimals, so the check below holds only while the survey's y has
    // no finer digits.
    const double y = window.document()->state().points[row].y + 0.4;
    typeInto(window.parts().geometryPage->pointsTable(), row, 2, QString::number(y, 'f', 3));
    QCOMPARE(window.document()->state().points[row].y, y);
    const QImage edited = shown();
    // Without this, an edit that changed no pixel would make the next comparison prove nothing.
    QVERIFY(edited != before);
    QCOMPARE(edited, afresh());
    window.undoStack()->undo();
    QCOMPARE(shown(), afresh());
    QTest::mouseMove(canvas, canvas->worldToScreen(points[row].x, points[row].y).toPoint());
    QCOMPARE(shown(), afresh());
}

QTEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
