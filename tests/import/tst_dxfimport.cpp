// The DXF import command on small drawings: what it adds to the section, "Imported soil", the
// status line, the notes, the layer filter, its failures, and the drawing layers' soils with what
// the settings remember of them.
#include "../widgets/TestSettings.h"
#include "DialogAnswers.h"

#include "document/MaterialLibrary.h"
#include "document/ProjectDocument.h"
#include "engine/geometry_region.h"
#include "import/DxfImport.h"
#include "import/DxfLayerSoils.h"
#include "import/DxfNotesWindow.h"
#include "widgets/StatusLine.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QUndoStack>
#include <QtTest>

#include <map>

using tarvelo::DxfImport;
using tarvelo::ProjectDocument;

namespace {

// What a tool tip shows once rendered: Qt renders it as markup when it looks like markup.
QString renderedToolTip(const QString &tip) {
    // A tip set to the raw text "One <b>note</b>" would come back as "One note", so comparing this
    // result with the note shows whether the markup was escaped. Text that does not look like
    // markup is returned as it is.
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

// For drawings kept with the tests. The ones that initTestCase() writes are reached through dir_
// instead.
QString data(const QString &name) {
    return QStringLiteral(TARVELO_TEST_DATA "/import/") + name;
}

// A document with its undo stack, a status line and the command, under a parent window.
struct Setup {
    // The baseline is taken after the stack is attached and while the document is still empty, so
    // the first import is recorded as a change from nothing and undoing it empties the section.
    Setup() {
        document.setUndoStack(&undo);
        document.takeSnapshotBaseline();
    }
    // The file name comes from a lambda, so no file dialog opens. Other dialogs open while this
    // call runs, so their answers must be queued in a DialogAnswers beforehand; when it returns,
    // the import is over and the state can be checked.
    void run(const QString &file) {
        import.setFileNameSource([file] { return file;
    });
    import.onImportDxf();
} const tarvelo::ProjectState &state() const {
    return document.state();
}
// The texts of the whole stack, oldest first. Steps that were undone but can be redone are listed
// too, since count() includes them.
QStringList undoSteps() const {
    QStringList steps;
    for (int i = 0; i < undo.count(); ++i)
        steps << undo.text(i);
    return steps;
}
// The notes window is looked up as a child of `window`. The result is null when the import had
// nothing to note, so tests check it before reading the notes.
tarvelo::DxfNotesWindow *notesWindow() const {
    return window.findChild<tarvelo::DxfNotesWindow *>();
}

// Members are destroyed in reverse order. `import` is declared last because it holds the addresses
// of the document, the status line and this window, and so it goes before any of them.
QWidget window;
ProjectDocument document;
QUndoStack undo;
tarvelo::StatusLine status;
DxfImport import{&document, nullptr, &status, &window};
}; // namespace

// The options dialog: a merge distance, the layers to untick, points only.
DialogAnswers::Answer options(double merge, const QStringList &untick = {}, bool pointsOnly = false,
                              QStringList *listed = nullptr) {
    // Captured by value because the answer runs long after options() has returned. `listed` is
    // copied as a pointer, so the caller's list must live until the dialog has been answered.
    return [=](QDialog *dialog) {
        auto *distance = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("dxfMergeDistance"));
        if (!distance) { // a message box of the same title came first: the test's comparisons fail
            dialog->reject();
            return;
        }
        distance->setValue(merge);
        dialog->findChild<QCheckBox *>(QStringLiteral("dxfPointsOnly"))->setChecked(pointsOnly);
        // The list may be absent, as in a drawing with a single layer, where there is nothing to
        // choose between.
        if (auto *list = dialog->findChild<QListWidget *>(QStringLiteral("dxfLayerList"))) {
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem *item = list->item(i);
                // Every row is recorded, including those about to be unticked, so a test can check
                // the whole list offered.
                if (listed)
                    *listed << item->text();
                // Names must match the row exactly. One that is not in the list is passed over
                // silently, so tests check the result as well.
                if (untick.contains(item->text()))
                    item->setCheckState(Qt::Unchecked);
            }
        }
        dialog->accept();
    };
}

// The soils dialog: each named layer's row set to the item of that text, then OK; the data
// each row started on goes to started.
DialogAnswers::Answer soils(const std::map<QString, QString> &pick, std::map<QString, int> *started = nullptr) {
    return [=](QDialog *dialog) {
        // The cast is unchecked, so this answer may be queued only under kSoilsTitle.
        auto *layers = static_cast<tarvelo::DxfLayerSoilsDialog *>(dialog);
        for (const QString &layer : layers->layers()) {
            // Read before the combo box is touched: afterwards choice() would give the pick and
            // not the value the row started on.
            if (started)
                (*started)[layer] = layers->choice(layer);
            // A layer missing from `pick` keeps the choice its row started on, so an empty map
            // simply accepts what the dialog offers.
            const auto found = pick.find(layer);
            if (found != pick.end()) {
                QComboBox *combo = layers->combo(layer);
                // The text has to be that of the item in full, such as Create soil "CLAY". If it
                // is not found, findText() gives -1 and the box is left with nothing selected.
                combo->setCurrentIndex(combo->findText(found->second));
            }
        }
        dialog->accept();
    };
}

// A 40 m section of release 12 (no unit) as LINEs on SOIL, a layer boundary on CLAY_TOP across it,
// scaled by `scale`; `header` goes in the header, `more` after the lines.
QByteArray section40(double scale, const QByteArray &header = {}, const QByteArray &more = {}) {
    // AC1009 is the version mark of release 12, which has no $INSUNITS, so the importer cannot
    // learn the unit from the file.
    QByteArray text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n" + header + "0\nENDSEC\n";
    text += "0\nSECTION\n2\nENTITIES\n";
    // Six lines close the outline: base, right side, lower ground, slope, crest and left side. The
    // seventh runs from (0, 8) to (40, 8) and ends in the middle of both sides, so the sides must
    // be split there. That gives two faces and 6 + 2 = 8 points.
    const double lines[][4] = {{0, 0, 40, 0},   {40, 0, 40, 10}, {40, 10, 28, 10}, {28, 10, 12, 18},
                               {12, 18, 0, 18}, {0, 18, 0, 0},   {0, 8, 40, 8}};
    for (const auto &l : lines) {
        // Only the seventh line has both ends at y = 8, so it alone goes on CLAY_TOP. The test
        // uses the unscaled numbers and so holds at every scale.
        text += QByteArray("0\nLINE\n8\n") + (l[1] == 8 && l[3] == 8 ? "CLAY_TOP" : "SOIL") + "\n";
        // For k = 0, 1, 2, 3 the group code comes out as 10, 20, 11, 21: x and y of the start,
        // then x and y of the end, in the order in which l holds them.
        for (int k = 0; k < 4; ++k)
            text += QByteArray::number(10 + k % 2 * 10 + k / 2) + "\n" + QByteArray::number(scale * l[k]) + "\n";
    }
    // `more` has to come before ENDSEC to count as part of the ENTITIES section.
    return text + more + "0\nENDSEC\n0\nEOF\n";
}

const QString kSoilsTitle = QStringLiteral("Drawing layers and soils");
// Message boxes about a refused drawing carry this title too, so a title alone does not tell the
// options dialog from a box.
const QString kImportTitle = QStringLiteral("Import DXF");

} // namespace

// Each test builds its own Setup, queues answers for the dialogs it expects, runs the import and
// then checks state, status line, notes and undo steps. The generated drawings in dir_ are shared
// by all tests and only read; the settings are shared too, but emptied before each test.
class TestDxfImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Writes the drawings that are too large or too odd to keep as files. Each QFile is a local,
    // so its data is flushed at the latest when this function returns, before the first test reads
    // it.
    void initTestCase() {
        QVERIFY(settings_.isValid() && dir_.isValid());
        // One polyline of 20001 vertices: one more than an import takes.
        QFile file(dir_.filePath(QStringLiteral("over the cap.dxf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\nBIG\n";
        // The loop includes 20000, hence 20001 vertices. The ordinate alternates between 0 and 1,
        // so neighbours are more than a metre apart and merging at 0.05 m cannot bring the number
        // under the cap.
        for (int i = 0; i <= 20000; ++i)
            text += "10\n" + QByteArray::number(i) + "\n20\n" + QByteArray::number(i % 2) + "\n";
        text += "0\nENDSEC\n0\nEOF\n";
        file.write(text);
        // The same vertices as two polylines on two layers.
        QFile twoLayers(dir_.filePath(QStringLiteral("over the cap in two layers.dxf")));
        QVERIFY(twoLayers.open(QIODevice::WriteOnly));
        text = "0\nSECTION\n2\nENTITIES\n";
        // Each layer gets 10001 vertices, below the cap of 20000 by itself; together they make
        // 20002. Unticking one layer would therefore help, which is the advice the message should
        // give.
        for (const char *layer : {"BIG", "HATCH"}) {
            text += QByteArray("0\nLWPOLYLINE\n8\n") + layer + "\n";
            for (int i = 0; i <= 10000; ++i)
                text += "10\n" + QByteArray::number(i) + "\n20\n" + QByteArray::number(i % 2) + "\n";
        }
        twoLayers.write(text + "0\nENDSEC\n0\nEOF\n");
        // 100 LINEs each way, 10 000 crossings: far within the point cap.
        QFile grid(dir_.filePath(QStringLiteral("grid.dxf")));
        QVERIFY(grid.open(QIODevice::WriteOnly));
        text = "0\nSECTION\n2\nENTITIES\n";
        // Upright lines at x = 0 to 99 and level ones at y = 0 to 99, all reaching from -1 to 100,
        // so each upright crosses each level line inside both. The 200 lines have only 400 ends,
        // so the limit on crossings is met and not the one on points.
        for (int i = 0; i < 100; ++i) {
            const QByteArray at = QByteArray::number(i);
            text += "0\nLINE\n8\nGRID\n10\n" + at + "\n20\n-1\n11\n" + at + "\n21\n100\n";
            text += "0\nLINE\n8\nGRID\n10\n-1\n20\n" + at + "\n11\n100\n21\n" + at + "\n";
        }
        grid.write(text + "0\nENDSEC\n0\nEOF\n");
        // A vertex at 1e308: the searches would have no finite range to work in.
        QFile far(dir_.filePath(QStringLiteral("far.dxf")));
        QVERIFY(far.open(QIODevice::WriteOnly));
        // 1e308 is still a finite double, so it reads as a number without error. Only a limit on
        // the size of coordinates can turn it away.
        far.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nGROUND\n10\n0\n20\n0\n11\n1e308\n21\n1\n"
                  "0\nENDSEC\n0\nEOF\n");
        // A 40 m section whose header gives limits and extents of 60 km; one with a text 50 km off;
        // the same section drawn in millimetres.
        QFile limits(dir_.filePath(QStringLiteral("limits 60 km.dxf")));
        QVERIFY(limits.open(QIODevice::WriteOnly));
        // The entities are those of the plain section. Only the header speaks of 60 km, so a size
        // taken from it would wrongly bring up the note about millimetres.
        limits.write(section40(1, "9\n$EXTMIN\n10\n0.0\n20\n0.0\n9\n$EXTMAX\n10\n60000.0\n20\n30000.0\n"
                                  "9\n$LIMMIN\n10\n0.0\n20\n0.0\n9\n$LIMMAX\n10\n60000.0\n20\n30000.0\n"));
        QFile farText(dir_.filePath(QStringLiteral("far text.dxf")));
        QVERIFY(farText.open(QIODevice::WriteOnly));
        farText.write(section40(1, {}, "0\nTEXT\n8\n0\n10\n50000.0\n20\n0.0\n40\n2.5\n1\nfar note\n"));
        // A polyline of one vertex 60 km off (no line, so not drawn); a block called ENTITIES, 60 km
        // wide, that is never placed.
        QFile oneVertex(dir_.filePath(QStringLiteral("one vertex far off.dxf")));
        QVERIFY(oneVertex.open(QIODevice::WriteOnly));
        // A single vertex makes no line, so it must count neither as an imported point nor towards
        // the size of the drawing.
        oneVertex.write(section40(1, {}, "0\nLWPOLYLINE\n8\nSOIL\n10\n60000.0\n20\n0.0\n"));
        QFile block(dir_.filePath(QStringLiteral("block named ENTITIES.dxf")));
        QVERIFY(block.open(QIODevice::WriteOnly));
        // The block's name stands under group 2, just as a section's name does. A reader that
        // looked only for the pair 2/ENTITIES would start here and take in the 60 km line.
        block.write("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nENTITIES\n0\nLINE\n8\nSOIL\n10\n0.0\n20\n0.0\n11\n"
                    "60000.0\n21\n0.0\n0\nENDBLK\n0\nENDSEC\n" +
                    section40(1));
        QFile millimetres(dir_.filePath(QStringLiteral("millimetres.dxf")));
        QVERIFY(millimetres.open(QIODevice::WriteOnly));
        // A factor of 1000 turns 40 m into 40000, which is over the 10 km at which the note about
        // the unit appears.
        millimetres.write(section40(1000));
        QFile binary(dir_.filePath(QStringLiteral("binary.dxf")));
        QVERIFY(binary.open(QIODevice::WriteOnly));
        // The length is given because the data holds zero bytes; without it QByteArray would stop
        // at the first one.
        binary.write(QByteArray("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\x02ENTITIES\0\0\0LINE\0", 38));
    }
    // Qt Test calls this before every test and every data row. Without it, a soil or folder
    // remembered in one test would change what the next one is offered.
    void init() { PrivateSettings::clear(); }

    void mergeZeroKeepsEveryVertexAndFormsNoFace();
    void mergedCornersCloseAFaceWithImportedSoil();
    void closedShapesAloneLeaveNothingToCheck();
    void importedSoilIsReusedUntilItIsEdited();
    void pointsOnlyLeavesLooseLinesAsPoints();
    void untickedLayersAreSkippedAndNoted();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void aClosedLensInsideLooseLinesWinsAtItsCentre();
    void whatTheReaderPassedOverIsNamedInTheNotes();
    void theNotesMeasureWhatIsDrawnAndImported_data();
    void theNotesMeasureWhatIsDrawnAndImported();
    void theNotesWindowListsAndCopiesTheNotes();
    void theSectionsOwnPointsNeverMove();

    void layerSoilsStartOnTheRememberedChoice_data();
    void layerSoilsStartOnTheRememberedChoice();
    void aCreatedSoilIsGivenRememberedAndOfferedNextTime();
    void chooseLaterForgetsTheLayer();
    void olderAnswersAreCopiedOnceIntoAnEmptyGroup();

private:
    PrivateSettings settings_;
    QTemporaryDir dir_;
};

// Four lines have eight ends. At distance 0 no two of them are joined, so the lines never share a
// corner and no face can close around them.
void TestDxfImport::mergeZeroKeepsEveryVertexAndFormsNoFace() {
    Setup s;
    DialogAnswers answers;
    answers.expect(kImportTitle, options(0.0));
    s.run(data(QStringLiteral("four_lines.dxf")));
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(", ")));

    QCOMPARE(s.state().points.size(), std::size_t(8));
    QVERIFY(s.state().regions.empty());
    QVERIFY(s.state().materials.empty()); // no region, so no "Imported soil"
    QCOMPARE(s.status.text(), QStringLiteral("Imported 8 point(s) from 4 entities, but no CLOSED shape was found, so "
                                             "no region was created. Build regions from the imported points using "
                                             "the Regions table's Point IDs column."));
    // The status line's colour goes with the outcome: #a00 when no region was made, #a60 when
    // regions came in but there are notes, #060 when there is nothing to check.
    QCOMPARE(s.status.styleSheet(), QStringLiteral("color: #a00;"));
    QCOMPARE(s.undoSteps(), QStringList{QStringLiteral("Import DXF")});
    QVERIFY(s.notesWindow());
    QVERIFY(s.notesWindow()->notes().first().startsWith(QStringLiteral("8 point(s) ended up on no region")));
}

// The same drawing as in the test before, now with 0.05 m: the eight ends fall together in pairs,
// four corners remain, and the lines close one face.
void TestDxfImport::mergedCornersCloseAFaceWithImportedSoil() {
    Setup s;
    DialogAnswers answers;
    answers.expect(kImportTitle, options(0.05));
    s.run(data(QStringLiteral("four_lines.dxf")));
    QVERIFY(answers.allAnswered());

    QCOMPARE(s.state().points.size(), std::size_t(4));
    QCOMPARE(s.state().regions.size(), std::size_t(1));
    QCOMPARE(s.state().regions[0].point_ids.size(), std::size_t(4));
    QCOMPARE(s.state().materials.size(), std::size_t(1));
    const tarvelo::Material &soil = s.state().materials[0];
    QCOMPARE(soil.name, QStringLiteral("Imported soil"));
    QCOMPARE(soil.colour, QStringLiteral("#DCB478"));
    QCOMPARE(soil.unitWeight, 18.0);
    QCOMPARE(soil.c, 10.0);
    QCOMPARE(soil.phi, 25.0);
    // regionMaterialId() takes the region's index in the list, not its id.
    QCOMPARE(tarvelo::regionMaterialId(s.state(), 0), soil.id);
    // The region carries its own copy of the strength beside the reference to the material, so
    // both have to be set by the import.
    QCOMPARE(s.state().regions[0].c, 10.0);
    QCOMPARE(s.status.text(), QStringLiteral("Imported 4 entities as 4 point(s) and 1 region(s) (points closer than "
                                             "0.050 m merged). All 1 were worked out from loose lines, not drawn as "
                                             "closed shapes; check them."));
    // Lines on no layer name no soil: the one note, so the status line warns.
    QCOMPARE(s.status.styleSheet(), QStringLiteral("color: #a60;"));
    QVERIFY(s.notesWindow());
    QCOMPARE(s.notesWindow()->notes(),
             QStringList{QStringLiteral("1 region(s) sit on a line with no drawing layer to name them, so no soil was "
                                        "suggested for them. Set those in the Regions table.")});

    // One ordinary undo step, the earlier history kept.
    QCOMPARE(s.undoSteps(), QStringList{QStringLiteral("Import DXF")});
    // One undo has to take back the points and the soil created for them alike; otherwise an
    // unused "Imported soil" would stay in the library.
    s.undo.undo();
    QVERIFY(s.state().points.empty());
    QVERIFY(s.state().materials.empty());
}

void TestDxfImport::closedShapesAloneLeaveNothingToCheck() {
    Setup s;
    DialogAnswers answers;
    answers.expect(kImportTitle, options(0.05));
    s.run(data(QStringLiteral("closed_squares.dxf")));
    QVERIFY(answers.allAnswered());
    // Two squares have eight corners. Six points mean that two corners are shared and the squares
    // use the same points there.
    QCOMPARE(s.state().points.size(), std::size_t(6));
    QCOMPARE(s.state().regions.size(), std::size_t(2));
    QCOMPARE(s.status.text(), QStringLiteral("Imported 2 entities as 6 point(s) and 2 region(s) (points closer than "
                                             "0.050 m merged). All were drawn as closed shapes."));
    QCOMPARE(s.status.styleSheet(), QStringLiteral("color: #060;"));
    // Closed shapes need no checking, and with no note to show no window is opened.
    QVERIFY(!s.notesWindow());
}

void TestDxfImport::importedSoilIsReusedUntilItIsEdited() {
    Setup s;
    DialogAnswers answers;
    // One options dialog for each import. No soils dialog is expected, as the lines of this
    // drawing are on no layer that could name a soil.
    for (int i = 0; i < 3; ++i)
        answers.expect(kImportTitle, options(0.05));
    s.run(data(QStringLiteral("four_lines.dxf")));
    s.run(data(QStringLiteral("four_lines.dxf")));
    // The vertices merged with the points already there; the face is made again, of the same soil.
    QCOMPARE(s.state().points.size(), std::size_t(4));
    // Importing again does not replace the earlier region: the second face lies on the first and
    // uses the same four points.
    QCOMPARE(s.state().regions.size(), std::size_t(2));
    QCOMPARE(s.state().materials.size(), std::size_t(1));
    QCOMPARE(tarvelo::regionMaterialId(s.state(), 1), s.state().materials[0].id);

    // With c changed from 10 to 12, the material is no longer the one an import would create.
    // Using it again would give new regions a strength that was set for other ones.
    s.document.edit().materials[0].c = 12.0;
    s.run(data(QStringLiteral("four_lines.dxf")));
    QVERIFY(answers.allAnswered());
    QCOMPARE(s.state().materials.size(), std::size_t(2));
    QCOMPARE(s.state().materials[1].name, QStringLiteral("Imported soil"));
    // The new soil has the same name as the edited one, so only the id tells them apart. The first
    // had 1, and the next free id is 2.
    QCOMPARE(s.state().materials[1].id, 2);
    // Index 2 is the region from the third import.
    QCOMPARE(tarvelo::regionMaterialId(s.state(), 2), 2);
}

void TestDxfImport::pointsOnlyLeavesLooseLinesAsPoints() {
    Setup s;
    DialogAnswers answers;
    answers.expect(kImportTitle, options(0.05, {}, true));
    s.run(data(QStringLiteral("four_lines.dxf")));
    QVERIFY(answers.allAnswered());
    // Merging still takes place with points only, so four points remain of the eight ends; it is
    // just the search for faces that is left out.
    QCOMPARE(s.state().points.size(), std::size_t(4));
    QVERIFY(s.state().regions.empty());
    QCOMPARE(s.status.styleSheet(), QStringLiteral("color: #a00;"));
    QVERIFY(s.notesWindow());
    QCOMPARE(s.notesWindow()->notes().first(),
             QStringLiteral("Regions were NOT worked out from loose lines, as asked. Only shapes the drawing itself "
                            "closes became regions."));
}

void TestDxfImport::untickedLayersAreSkippedAndNoted() {
    Setup s;
    DialogAnswers answers;
    QStringList listed;
    answers.expect(kImportTitle, options(0.05, {QStringLiteral("DIMENSIONS")}, false, &listed));
    // Cancelling this dialog must not take back the import, which has been made by the time it
    // opens.
    answers.expect(kSoilsTitle, [](QDialog *dialog) { dialog->reject(); });
    s.run(data(QStringLiteral("clay_sand.dxf")));
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(", ")));

    // The extra brackets keep the commas inside the braces from being read as further arguments of
    // the macro.
    QCOMPARE(listed, (QStringList{QStringLiteral("CLAY"), QStringLiteral("DIMENSIONS"), QStringLiteral("SAND")}));
    QCOMPARE(s.state().points.size(), std::size_t(4));
    QCOMPARE(s.state().regions.size(), std::size_t(1));
    QVERIFY(s.notesWindow());
    QCOMPARE(s.notesWindow()->notes().last(),
             QStringLiteral("1 drawing entity was skipped: their layer was not selected."));
    // The soils dialog was cancelled: the region keeps "Imported soil", and no second step.
    QCOMPARE(s.undoSteps(), QStringList{QStringLiteral("Import DXF")});
    // Material 0 is "Imported soil", the only one that the import itself creates.
    QCOMPARE(tarvelo::regionMaterialId(s.state(), 0), s.state().materials[0].id);
}

void TestDxfImport::refusalsChangeNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("untick"); // "*": every layer; "cancel": the options dialog cancelled
    // When empty, no message box is expected at all, as after cancelling.
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("boxText");

    const QString missing = data(QStringLiteral("no such drawing.dxf"));
    QTest::newRow("unreadable") << missing << QString() << "Import DXF Failed"
                                << "Could not read this DXF file:\nCould not open DXF file: " + missing;
    QTest::newRow("no lines") << data(QStringLiteral("circle_only.dxf")) << QString() << "Import DXF"
                              << "No LINE, LWPOLYLINE, or POLYLINE entities were found in this file (other entity "
                                 "types such as CIRCLE, TEXT, or curves with bulge/arc segments are not read by this "
                                 "importer). Found in it: 1 CIRCLE.";
    // The file is opened without trouble but recognised as binary, so it gets advice of its own
    // under the ordinary title, not the "Failed" box of an unreadable file.
    QTest::newRow("binary") << dir_.filePath(QStringLiteral("binary.dxf")) << QString() << "Import DXF"
                            << "This is a binary DXF file, which this importer does not read. Save the drawing as an "
                               "ASCII DXF file in the CAD program and import that.";
    QTest::newRow("every layer unticked") << data(QStringLiteral("clay_sand.dxf")) << "*"
                                          << "Import DXF"
                                          << "No drawing layers were selected, so there is nothing to import.";
    // One layer leaves nothing to untick: the lines themselves must lose vertices.
    QTest::newRow("over the cap") << dir_.filePath(QStringLiteral("over the cap.dxf")) << QString() << "Import DXF"
                                  << "The lines to import hold 20001 points; at most 20000 are imported at once. Thin "
                                     "them in the CAD program (fewer vertices along each line) and import again.";
    // The same kind of excess as in the row before, but with two layers to choose from, so the
    // advice is to untick and not to thin the lines.
    QTest::newRow("over the cap in two layers")
        << dir_.filePath(QStringLiteral("over the cap in two layers.dxf")) << QString() << "Import DXF"
        << "The chosen layers hold 20002 points; at most 20000 are imported at once. Untick the layers that are not "
           "the section.";
    // 100 x 100 lines make 10000 crossings, five times the limit of 2000. The points alone would
    // be accepted, which is why the message offers to import points only.
    QTest::newRow("a grid") << dir_.filePath(QStringLiteral("grid.dxf")) << QString() << "Import DXF"
                            << "The lines of the drawing cross each other more than 2000 times, which is a grid or "
                               "hatching rather than a section, and too many to work regions out from. Import points "
                               "only, or remove what is not the section in the CAD program.";
    // The line numbers count from 1 in the text that initTestCase() writes: the word LINE is its
    // sixth line and 1e308 its fourteenth, just after the group code 11.
    QTest::newRow("a coordinate beyond the limit")
        << dir_.filePath(QStringLiteral("far.dxf")) << QString() << "Import DXF"
        << QString::fromUtf8("The LINE on layer \"GROUND\" at line 6 of the file has the coordinate \"1e308\" (group "
                             "11, line 14), which is not within \u00b110000000 m: no section is that large, so the "
                             "drawing is not used. Correct it in the CAD program and import again.");
    // Several layers: the layer list is offered first, and the refusal says which to untick.
    QTest::newRow("a title block beyond reach, kept")
        << data(QStringLiteral("title_block_far.dxf")) << QString() << "Import DXF"
        << QString::fromUtf8("The LINE on layer \"TITLE\" at line 104 of the file has the coordinate \"1.0E+9\" "
                             "(group 10, line 108), which is not within \u00b110000000 m: no section is that large, "
                             "so the drawing is not used. Untick layer \"TITLE\" to import the other layers, or "
                             "correct it in the CAD program and import again.");
    QTest::newRow("a number with text after it")
        << data(QStringLiteral("number_with_text.dxf")) << QString() << "Import DXF"
        << "The LINE on layer \"GROUND\" at line 6 of the file has \"2.5abc\" in its group 21 (line 16), which is "
           "not a number: the file is damaged, so the drawing is not used. Correct it in the CAD program and import "
           "again.";
    QTest::newRow("options cancelled") << data(QStringLiteral("clay_sand.dxf")) << "cancel" << QString() << QString();
}

void TestDxfImport::refusalsChangeNothing() {
    QFETCH(QString, file);
    QFETCH(QString, untick);
    QFETCH(QString, boxTitle);
    QFETCH(QString, boxText);
    Setup s;
    // The whole project is compared as text, so a change to anything that is saved would show, not
    // only to points and regions.
    const std::string before = s.document.projectToJsonString();
    DialogAnswers answers;
    // Which answer to queue depends on when the refusal comes. The point cap, the crossings and
    // the far title block are judged only after the options dialog; an unreadable, binary or
    // damaged file, or one without lines, is refused before it opens, so an answer queued for it
    // would be left over.
    if (untick == QLatin1String("cancel"))
        answers.expect(kImportTitle, [](QDialog *dialog) { dialog->reject(); });
    else if (file.contains(QLatin1String("over the cap")) || file.endsWith(QLatin1String("grid.dxf")) ||
             file.endsWith(QLatin1String("title_block_far.dxf")))
        answers.expect(kImportTitle, options(0.05));
    else if (untick == QLatin1String("*"))
        answers.expect(kImportTitle,
                       options(0.05, {QStringLiteral("CLAY"), QStringLiteral("DIMENSIONS"), QStringLiteral("SAND")}));
    // Queued after the options answer because the box comes second. Both bear the title "Import
    // DXF", so the order matters.
    if (!boxTitle.isEmpty())
        answers.expectBox(boxTitle);
    const QString remembered = dir_.filePath(QStringLiteral("remembered"));
    // A folder that no row imports from is stored first, so if the refused drawing's folder were
    // remembered the value would change.
    QSettings().setValue(QStringLiteral("recentFolders/dxf"), remembered);
    s.run(file);
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(", ")));
    // When cancelled, no box appears and both texts are empty.
    QCOMPARE(answers.boxText, boxText);
    QCOMPARE(s.document.projectToJsonString(), before);
    QCOMPARE(s.undo.count(), 0);
    QVERIFY(!s.notesWindow());
    // The folder of a drawing that was not imported is not the one offered next.
    QCOMPARE(QSettings().value(QStringLiteral("recentFolders/dxf")).toString(), remembered);
}

void TestDxfImport::aClosedLensInsideLooseLinesWinsAtItsCentre() {
    Setup s;
    DialogAnswers answers;
    answers.expect(kImportTitle, options(0.05));
    answers.expect(kSoilsTitle, soils({{QStringLiteral("CLAY"), QStringLiteral("Create soil \"CLAY\"")}}));
    s.run(data(QStringLiteral("lens.dxf")));
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(", ")));
    // One region is the face worked out from the loose lines, the other the closed lens inside it.
    // They overlap, as the lens is not cut out of the face.
    QCOMPARE(s.state().regions.size(), std::size_t(2));
    QVERIFY(s.status.text().contains(QStringLiteral("1 from closed shapes in the drawing, 1 worked out from loose "
                                                    "lines; check those.")));

    // The analysis takes the later of overlapping regions: the lens must come after the face.
    const slope_stability::RegionGeometry geometry(s.state().points, s.state().regions);
    // The first spot lies within the lens and so within both regions, the second only within the
    // face. If the order were reversed, both would give the same region.
    const slope_stability::Region *atLens = geometry.region_containing(6.5, 4.5);
    const slope_stability::Region *outside = geometry.region_containing(15, 8);
    QVERIFY(atLens && outside);
    QVERIFY(atLens->id != outside->id);
    QCOMPARE(atLens->point_ids.size(), std::size_t(4));
    // The soil named by the CLAY lines went to the face, not to the lens.
    const tarvelo::Material *clay = nullptr;
    // Found by name, as the library also holds the "Imported soil" that the lens keeps.
    for (const tarvelo::Material &m : s.state().materials)
        if (m.name == QLatin1String("CLAY"))
            clay = &m;
    QVERIFY(clay);
    for (std::size_t i = 0; i < s.state().regions.size(); ++i) {
        const int reference = tarvelo::regionMaterialId(s.state(), int(i));
        // Both sides are booleans, so this checks two things at once: the outer face has the clay,
        // and the lens has not.
        QCOMPARE(reference == clay->id, s.state().regions[i].id == outside->id);
    }
}

void TestDxfImport::whatTheReaderPassedOverIsNamedInTheNotes() {
    Setup s;
    DialogAnswers answers;
    answers.expect(kImportTitle, options(0.05));
    s.run(data(QStringLiteral("losses.dxf")));
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(", ")));
    // The square came in whole; what was passed over makes the status line warn.
    QCOMPARE(s.state().regions.size(), std::size_t(1));
    QCOMPARE(s.state().regions[0].point_ids.size(), std::size_t(4));
    QCOMPARE(s.status.styleSheet(), QStringLiteral("color: #a60;"));
    QVERIFY(s.notesWindow());
    const QStringList notes = s.notesWindow()->notes();
    // There may be further notes after these three; only the first three and their order are
    // fixed.
    QVERIFY(notes.size() >= 3);
    QCOMPARE(notes.mid(0, 3),
             (QStringList{QStringLiteral("1 ARC and 2 CIRCLE entities were not read: this importer reads straight "
                                         "lines only (LINE, LWPOLYLINE, POLYLINE). If any of them is a soil boundary, "
                                         "explode it into lines in the CAD program and import again."),
                          QStringLiteral("1 polyline arc(s) (a bulge) were read as straight chords between their "
                                         "vertices; where the curve matters, add vertices along it in the CAD "
                                         "program."),
                          QStringLiteral("The drawing's unit is millimetres ($INSUNITS 4), but its numbers were taken "
                                         "as metres as they stand: nothing was scaled. Check the section's size, and "
                                         "scale the drawing to metres in the CAD program if it is wrong.")}));
}

void TestDxfImport::theNotesMeasureWhatIsDrawnAndImported_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("untick");
    // The soils dialog is cancelled in these rows, so no note about created or assigned soils can
    // join the lists.
    QTest::addColumn<QStringList>("notes"); // the notes window's, in order; empty: no window
    // The 40000 m are the 40 m width of the section times 1000.
    const QString millimetres = QStringLiteral(
        "The drawing names no unit (a DXF of release 12 or older has no $INSUNITS) and spans 40000 m, more than 10 km: "
        "it may be in millimetres. Its numbers were taken as metres as they stand: nothing was scaled. Check the "
        "section's size, and scale the drawing to metres in the CAD program if it is wrong.");
    QTest::newRow("limits of 60 km") << dir_.filePath(QStringLiteral("limits 60 km.dxf")) << QStringList()
                                     << QStringList();
    QTest::newRow("text 50 km off") << dir_.filePath(QStringLiteral("far text.dxf")) << QStringList() << QStringList();
    QTest::newRow("a polyline of one vertex 60 km off")
        << dir_.filePath(QStringLiteral("one vertex far off.dxf")) << QStringList() << QStringList();
    QTest::newRow("a block called ENTITIES, never placed")
        << dir_.filePath(QStringLiteral("block named ENTITIES.dxf")) << QStringList() << QStringList();
    // The same drawing that refusalsChangeNothing() sees turned away with its layer kept. With
    // TITLE unticked the coordinate no longer stops the import and is only noted.
    QTest::newRow("a title block beyond reach, left out")
        << data(QStringLiteral("title_block_far.dxf")) << QStringList{QStringLiteral("TITLE")}
        << QStringList{QStringLiteral("2 drawing entities were skipped: their layer was not selected."),
                       QString::fromUtf8("The LINE on layer \"TITLE\" at line 104 of the file has the coordinate "
                                         "\"1.0E+9\" (group 10, line 108), beyond \u00b110000000 m, which no section "
                                         "can have; its layer was left out, so it was not imported.")};
    QTest::newRow("a drawing in millimetres")
        << dir_.filePath(QStringLiteral("millimetres.dxf")) << QStringList() << QStringList{millimetres};
}

// The size of the drawing and what was left out, as the notes say them, are those of the lines
// imported: not the header's limits, a text or a title block drawn far off.
void TestDxfImport::theNotesMeasureWhatIsDrawnAndImported() {
    QFETCH(QString, file);
    QFETCH(QStringList, untick);
    QFETCH(QStringList, notes);
    Setup s;
    DialogAnswers answers;
    answers.expect(kImportTitle, options(0.05, untick));
    // The layer names would otherwise bring soils and their notes into the result. Cancelling
    // leaves only the notes about the drawing itself.
    answers.expect(kSoilsTitle, [](QDialog *dialog) { dialog->reject(); });
    s.run(file);
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(", ")));
    // The section came in: the face under the CLAY_TOP line and the one above it.
    QCOMPARE(s.state().regions.size(), std::size_t(2));
    // Six corners of the outline and the two ends of the CLAY_TOP line. A ninth point would mean
    // that something drawn far off had come in.
    QCOMPARE(s.state().points.size(), std::size_t(8));
    // No window counts as an empty list, so the rows without notes can use the same comparison.
    QCOMPARE(s.notesWindow() ? s.notesWindow()->notes() : QStringList(), notes);
}

void TestDxfImport::theNotesWindowListsAndCopiesTheNotes() {
    QWidget parent;
    // A layer name may hold markup or an ampersand; the note and its tool tip show it as it stands.
    const QStringList notes{QStringLiteral("One <b>note</b>"), QStringLiteral("Layer SAND & CLAY")};
    // Made with new because the window deletes itself when closed. If the test ends early,
    // `parent` deletes it instead.
    auto *window = new tarvelo::DxfNotesWindow(notes, &parent);
    QCOMPARE(window->objectName(), QStringLiteral("importNotesWindow"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Import notes"));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    auto *list = window->findChild<QListWidget *>();
    QCOMPARE(list->count(), 2);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(list->item(row)->text(), notes[row]);
        // The text of a list item is shown as it stands, but a tool tip may be rendered as markup,
        // so the two need different handling to look the same.
        QCOMPARE(renderedToolTip(list->item(row)->toolTip()), notes[row]);
    }
    QVERIFY(window->findChild<QLabel *>()->text().startsWith(
        QStringLiteral("The drawing was imported. 2 thing(s) are worth checking")));
    auto *copy = window->findChild<QPushButton *>(QStringLiteral("importNotesCopy"));
    auto *close = window->findChild<QPushButton *>(QStringLiteral("importNotesClose"));
    // Close answers to the Enter key. Copy must not be an automatic default, or it would take that
    // over once it had the focus.
    QVERIFY(copy && close && close->isDefault() && !copy->autoDefault());
    window->show();
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("One <b>note</b>\nLayer SAND & CLAY"));
    // QPointer becomes null when the window is destroyed. Qt deletes a closed window from the
    // event loop, so the check has to wait; `list`, `copy` and `close` must not be used after
    // that.
    QPointer<tarvelo::DxfNotesWindow> guard(window);
    close->click();
    QTRY_VERIFY(!guard);
}

// ---------------------------------------------------------------------------------------------
// Drawing layers and soils

void TestDxfImport::theSectionsOwnPointsNeverMove() {
    // A ground line surveyed every metre at 2 %, a layer 3 cm under it, both in one region with a
    // base; then a drawing of one LINE far away, imported with the merge distance the dialog offers.
    Setup s;
    {
        tarvelo::ProjectState &project = s.document.edit();
        std::vector<int> corners;
        // 41 stations, with ids 1 to 41 on the ground and 101 to 141 on the layer below. The two
        // points at a station are 0.03 m apart, closer than the merge distance of 0.05 m, so an
        // import that merged the section's own points would join them.
        for (int k = 0; k <= 40; ++k) {
            project.points.push_back({1 + k, double(k), 10.0 + 0.02 * k});
            project.points.push_back({101 + k, double(k), 10.0 + 0.02 * k - 0.03});
        }
        project.points.push_back({201, 40, 0});
        project.points.push_back({202, 0, 0});
        // The ring follows the layer from left to right, then goes down to (40, 0) and back to (0,
        // 0), so it closes without crossing itself.
        for (int k = 0; k <= 40; ++k)
            corners.push_back(101 + k);
        corners.push_back(201);
        corners.push_back(202);
        project.regions = {slope_stability::Region{1, corners, 19, 5, 30, true, {}}};
        // One entry for each region, kept in step with the list above. The library is empty, so -1
        // refers to no material.
        project.regionMaterialIds = {-1};
        // The section is reported and a new baseline taken, so that building it by hand leaves no
        // undo step and "Import DXF" is the only one found below.
        s.document.notifyChanged(ProjectDocument::Section);
        s.document.takeSnapshotBaseline();
    }
    // Copies, not references: the import changes the state these are compared with.
    const std::vector<slope_stability::RegionPoint> before = s.state().points;
    const std::vector<slope_stability::Region> regionsBefore = s.state().regions;
    QFile file(dir_.filePath(QStringLiteral("far line.dxf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The ends are at 10.002 and 10.797, while the ground runs from 10.0 to 10.8. The differences
    // of 0.002 and 0.003 are under 0.05, so merging that looked at heights alone would pull these
    // ends onto the section's values.
    file.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nDIM\n10\n500\n20\n10.002\n11\n600\n21\n10.797\n"
               "0\nENDSEC\n0\nEOF\n");
    // The file object is still in scope during the import, so without this the text could still be
    // sitting in its buffer.
    file.close();
    DialogAnswers answers;
    answers.expect(kImportTitle, [](QDialog *dialog) {
        // The merge distance as the dialog offers it.
        QCOMPARE(dialog->findChild<QDoubleSpinBox *>(QStringLiteral("dxfMergeDistance"))->value(), 0.05);
        dialog->accept();
    });
    // One loose line closes no region, so no soils dialog follows and none is queued.
    s.run(file.fileName());
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(", ")));

    QCOMPARE(s.undoSteps(), QStringList{QStringLiteral("Import DXF")});
    const std::vector<slope_stability::RegionPoint> &after = s.state().points;
    QCOMPARE(after.size(), before.size() + 2);
    // The old points must keep their place in the list as well as their values. QCOMPARE allows
    // doubles a relative difference of only about 1e-12, so a shift of a millimetre would fail.
    for (std::size_t i = 0; i < before.size(); ++i) {
        QCOMPARE(after[i].id, before[i].id);
        QCOMPARE(after[i].x, before[i].x);
        QCOMPARE(after[i].y, before[i].y);
    }
    QCOMPARE(s.state().regions.size(), regionsBefore.size());
    QCOMPARE(s.state().regions[0].point_ids, regionsBefore[0].point_ids);
    // The line lies 460 m from every point of the section: its ends keep the heights they were drawn
    // at, however near those are to the section's own heights.
    QCOMPARE(after[before.size()].x, 500.0);
    QCOMPARE(after[before.size()].y, 10.002);
    QCOMPARE(after[before.size() + 1].x, 600.0);
    QCOMPARE(after[before.size() + 1].y, 10.797);
}

void TestDxfImport::layerSoilsStartOnTheRememberedChoice_data() {
    QTest::addColumn<bool>("library");
    QTest::addColumn<QString>("remembered");
    // Either the id of a material in the library or one of the two constants for the fixed
    // entries.
    QTest::addColumn<int>("choice");

    QTest::newRow("empty library, nothing remembered") << false << QString() << tarvelo::kDxfCreateSoil;
    // With soils to choose from, creating another one is not proposed unasked. With an empty
    // library it is, as there is nothing to pick.
    QTest::newRow("a library, nothing remembered") << true << QString() << tarvelo::kDxfChooseLater;
    QTest::newRow("a remembered material") << true << "Stiff clay" << 7;
    // An answer given before still counts when its material is missing here: the layer did get a
    // soil, so the row starts on creating one and not on "(choose later)".
    QTest::newRow("remembered, but no such material") << true << "Peat" << tarvelo::kDxfCreateSoil;
    QTest::newRow("a remembered name in another case") << true << "stiff clay" << tarvelo::kDxfCreateSoil;
}

void TestDxfImport::layerSoilsStartOnTheRememberedChoice() {
    QFETCH(bool, library);
    QFETCH(QString, remembered);
    QFETCH(int, choice);
    std::vector<tarvelo::Material> materials;
    if (library) {
        // The ids 3 and 7 differ from the places in the list, so a dialog giving back a position
        // instead of an id would be caught: "Stiff clay" is item 3 of the combo box but has id 7.
        materials.push_back({3, QStringLiteral("Sand")});
        materials.push_back({7, QStringLiteral("Stiff clay")});
    }
    std::map<QString, QString> answers;
    // Nothing remembered means no entry in the map, not an entry with an empty name.
    if (!remembered.isEmpty())
        answers[QStringLiteral("CLAY")] = remembered;
    const QStringList layers{QStringLiteral("CLAY"), QStringLiteral("clay")};
    tarvelo::DxfLayerSoilsDialog dialog(layers, materials, answers, nullptr);
    QCOMPARE(dialog.choice(QStringLiteral("CLAY")), choice);
    // Names differing only in case are rows of their own; the second was never answered.
    QCOMPARE(dialog.choice(QStringLiteral("clay")), library ? tarvelo::kDxfChooseLater : tarvelo::kDxfCreateSoil);
    QComboBox *combo = dialog.combo(QStringLiteral("CLAY"));
    QCOMPARE(combo->itemText(0), QStringLiteral("(choose later)"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Create soil \"CLAY\""));
    // The two fixed entries come first, then one for each material: 2 with an empty library, 4
    // with the two soils above.
    QCOMPARE(combo->count(), 2 + int(materials.size()));
}

void TestDxfImport::aCreatedSoilIsGivenRememberedAndOfferedNextTime() {
    Setup s;
    DialogAnswers answers;
    std::map<QString, int> started;
    answers.expect(kImportTitle, options(0.05));
    answers.expect(kSoilsTitle, soils({{QStringLiteral("CLAY"), QStringLiteral("Create soil \"CLAY\"")}}, &started));
    s.run(data(QStringLiteral("clay_sand.dxf")));
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(", ")));
    // "Imported soil" is in the library by then: nothing remembered starts on "(choose later)".
    QCOMPARE(started, (std::map<QString, int>{{QStringLiteral("CLAY"), tarvelo::kDxfChooseLater}}));

    QCOMPARE(s.state().materials.size(), std::size_t(2));
    // Material 0 is "Imported soil", created by the import before the dialog opened; the soil made
    // for the layer comes after it.
    const tarvelo::Material &clay = s.state().materials[1];
    QCOMPARE(clay.name, QStringLiteral("CLAY"));
    QCOMPARE(clay.id, 2);
    // The cohesion is a placeholder of 0, unlike the 10 of "Imported soil", so the two cannot be
    // confused in the check of the region below.
    QCOMPARE(clay.c, 0.0);
    QVERIFY(clay.colour.isEmpty());
    QCOMPARE(tarvelo::regionMaterialId(s.state(), 0), 2);
    // The region's own copy of the strength has to follow when its material is changed, here from
    // 10 to 0.
    QCOMPARE(s.state().regions[0].c, 0.0);
    // The import and the soils its layers gave are one step.
    QCOMPARE(s.undoSteps(), QStringList{QStringLiteral("Import DXF")});
    const QStringList notes = s.notesWindow()->notes();
    QVERIFY(notes.contains(QStringLiteral(
        "1 soil(s) were created from drawing layer names, with PLACEHOLDER strengths (18 kN/m3, c = 0, phi = 25). "
        "The layer name says which soil it is, never how strong; set the real values in the Materials table.")));
    QVERIFY(notes.contains(QStringLiteral(
        "1 region(s) were given a soil from the drawing layer of the line they SIT ON. That is a convention, not a "
        "fact about DXF; check them against the drawing.")));
    QSettings settings;
    // The soil is remembered by name and not by id, so the answer can be used in another project,
    // where the same soil may have another id.
    QCOMPARE(settings.value(QStringLiteral("dxfLayerMaterials/CLAY")).toString(), QStringLiteral("CLAY"));
    // Set even though there were no older answers to copy, so the copy is not tried again at later
    // imports.
    QVERIFY(settings.value(QStringLiteral("dxfLayerMaterialsMoved")).toBool());

    // Undo takes back the import with its soils: never the regions without the soils they were given.
    const std::string imported = s.document.projectToJsonString();
    s.undo.undo();
    QVERIFY(s.state().materials.empty());
    QVERIFY(s.state().regions.empty());
    s.undo.redo();
    // The regions, soils and references must all come back from one redo, exactly as the import
    // left them.
    QVERIFY(s.document.projectToJsonString() == imported);

    // The next drawing offers the soil of that name.
    answers.expect(kImportTitle, options(0.05));
    // The empty map leaves each row on its starting choice, so the result shows what is remembered
    // and not what the test picked. `started` still holds the value from the first run, which this
    // one overwrites.
    answers.expect(kSoilsTitle, soils({}, &started));
    s.run(data(QStringLiteral("clay_sand.dxf")));
    QVERIFY(answers.allAnswered());
    // This is the id of the soil CLAY, found through the remembered name.
    QCOMPARE(started[QStringLiteral("CLAY")], 2);
    QCOMPARE(s.state().materials.size(), std::size_t(2));
    // The second import adds its region at index 1 and gives it the existing soil instead of
    // creating another.
    QCOMPARE(tarvelo::regionMaterialId(s.state(), 1), 2);
}

void TestDxfImport::chooseLaterForgetsTheLayer() {
    // Stored before the import, as though an earlier drawing had been answered. The import itself
    // creates a soil of this name, so the row can start on it.
    QSettings().setValue(QStringLiteral("dxfLayerMaterials/CLAY"), QStringLiteral("Imported soil"));
    Setup s;
    DialogAnswers answers;
    std::map<QString, int> started;
    answers.expect(kImportTitle, options(0.05));
    answers.expect(kSoilsTitle, soils({{QStringLiteral("CLAY"), QStringLiteral("(choose later)")}}, &started));
    s.run(data(QStringLiteral("clay_sand.dxf")));
    QVERIFY(answers.allAnswered());
    QCOMPARE(started[QStringLiteral("CLAY")], 1); // the remembered name, found in the library
    // The entry is removed, not emptied, so next time the layer counts as one that was never
    // answered.
    QVERIFY(!QSettings().contains(QStringLiteral("dxfLayerMaterials/CLAY")));
    QCOMPARE(tarvelo::regionMaterialId(s.state(), 0), 1); // "Imported soil" still
    QCOMPARE(s.undoSteps(), QStringList{QStringLiteral("Import DXF")});
}

void TestDxfImport::olderAnswersAreCopiedOnceIntoAnEmptyGroup() {
    // A second settings store with names of its own, from which the import is expected to take
    // over answers.
    QSettings older(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Zeziz Erevodeza"),
                    QStringLiteral("Zeziz Erevodeza"));
    older.setValue(QStringLiteral("dxfLayerMaterials/CLAY"), QStringLiteral("Old clay"));
    older.setValue(QStringLiteral("dxfLayerMaterials/ROCK"), QStringLiteral("Old rock"));
    // Writes the answers out now, before the import opens the store for itself.
    older.sync();

    // The group already holds an answer: nothing is copied, but the copy counts as done.
    QSettings().setValue(QStringLiteral("dxfLayerMaterials/SAND"), QStringLiteral("Sand"));
    {
        Setup s;
        DialogAnswers answers;
        answers.expect(kImportTitle, options(0.05));
        // The dialog is cancelled, so whatever is in the settings afterwards comes from the
        // copying and not from an answer.
        answers.expect(kSoilsTitle, [](QDialog *dialog) { dialog->reject(); });
        s.run(data(QStringLiteral("clay_sand.dxf")));
        QVERIFY(answers.allAnswered());
    }
    QSettings settings;
    // The mark is set although nothing was copied. Without it, older answers could come back
    // later, once the user had emptied the group.
    QVERIFY(settings.value(QStringLiteral("dxfLayerMaterialsMoved")).toBool());
    QVERIFY(!settings.contains(QStringLiteral("dxfLayerMaterials/CLAY")));

    // An empty group, the copy not done yet: every older answer comes over, even when cancelled.
    settings.clear();
    settings.sync();
    {
        // A new Setup, so the library is empty again and the regions of the first run play no
        // part.
        Setup s;
        DialogAnswers answers;
        std::map<QString, int> started;
        answers.expect(kImportTitle, options(0.05));
        answers.expect(kSoilsTitle, [&started](QDialog *dialog) {
            // Read within the dialog because the copy has to be done before it opens; a copy made
            // afterwards would leave this row on "(choose later)", as "Imported soil" is in the
            // library by then.
            started[QStringLiteral("CLAY")] =
                static_cast<tarvelo::DxfLayerSoilsDialog *>(dialog)->choice(QStringLiteral("CLAY"));
            dialog->reject();
        });
        s.run(data(QStringLiteral("clay_sand.dxf")));
        QVERIFY(answers.allAnswered());
        QCOMPARE(started[QStringLiteral("CLAY")], tarvelo::kDxfCreateSoil); // "Old clay" is no material here
        QCOMPARE(s.undoSteps(), QStringList{QStringLiteral("Import DXF")});
    }
    // Takes in what the import wrote through a QSettings object of its own.
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("dxfLayerMaterials/CLAY")).toString(), QStringLiteral("Old clay"));
    // ROCK is no layer of this drawing, so the whole group is copied and not just the answers for
    // the layers at hand.
    QCOMPARE(settings.value(QStringLiteral("dxfLayerMaterials/ROCK")).toString(), QStringLiteral("Old rock"));
    QVERIFY(settings.value(QStringLiteral("dxfLayerMaterialsMoved")).toBool());
}

// Dialogs, widgets and the clipboard need a full QApplication, which this macro creates.
QTEST_MAIN(TestDxfImport)
#include "tst_dxfimport.moc"
