// The DXF commands reached through the window: File > Import > DXF... filling the tables and the
// canvas, and Draw > Split region by DXF line... placed by a click, the arrow keys and the draw
// bar before Enter splits.
#include "../import/DialogAnswers.h"
#include "WindowTestCase.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "import/DxfImport.h"
#include "import/DxfNotesWindow.h"
#include "inputs/GeometryPage.h"
#include "inputs/SectionEditor.h"
#include "tests/support/region_record.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace {

// TARVELO_TEST_DATA has to expand to a string literal, because the preprocessor joins it to
// "/import/" inside QStringLiteral. The name is appended as it stands, so callers pass a bare file
// name with its extension.
QString data(const QString &name) {
    return QStringLiteral(TARVELO_TEST_DATA "/import/") + name;
}

// File > Import > the entry of that text; null when the menus have none.
QAction *fileImportEntry(QMainWindow &window, const QString &text) {
    // Texts are compared with their mnemonic ampersands, so a caller asks for "&DXF..." and not
    // "DXF...". Moving a shortcut letter in the menus makes this return null, which the callers
    // check before they trigger the entry.
    for (QAction *menu : window.menuBar()->actions()) {
        if (menu->text() != QLatin1String("&File") || !menu->menu())
            continue;
        for (QAction *sub : menu->menu()->actions()) {
            if (sub->text() != QLatin1String("&Import") || !sub->menu())
                continue;
            for (QAction *entry : sub->menu()->actions())
                if (entry->text() == text)
                    return entry;
        }
    }
    return nullptr;
}

// Hidden windows are left out on purpose: a closed top-level widget can stay in the application's
// list until it is deleted, and the tests count what the user still sees.
QList<QWidget *> openNotesWindows() {
    QList<QWidget *> open;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("importNotesWindow") && top->isVisible())
            open << top;
    }
    return open;
}

} // namespace

// Each test works on window_ and compares absolute counts (rows, undo steps, open notes windows),
// so it needs a window that starts with empty tables and an empty undo stack. A slot ending in
// _data supplies the rows for the slot of the same name without that ending.
class TestDxfWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void theImportFillsTheTablesAndTheCanvas();
    void aGridOfLinesIsRefusedBeforeTheTablesFill();
    void theDrawingsPointsStayWhereTheyWereDrawn_data();
    void theDrawingsPointsStayWhereTheyWereDrawn();
    void aLineOutOfReachRefusesOnlyTheImportThatKeepsItsLayer_data();
    void aLineOutOfReachRefusesOnlyTheImportThatKeepsItsLayer();
    void aSplitLineIsPlacedByClickAndKeysThenSplitsOnEnter();
};

// The file name source stands in for the file dialog. The answers are set up before the action is
// triggered, because the dialog has to be answered while trigger() is still running; everything
// after it reads the finished import.
void TestDxfWindow::theImportFillsTheTablesAndTheCanvas() {
    MainWindow &window = *window_;
    window.parts().dxfImport->setFileNameSource([] { return data(QStringLiteral("four_lines.dxf")); });
    DialogAnswers answers;
    answers.expect(QStringLiteral("Import DXF"), [](QDialog *dialog) { dialog->accept(); }); // merge 0.05
    window.findChild<QAction *>(QStringLiteral("importDxfAction"))->trigger();
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(", ")));

    // The same import is looked for in the points table, the regions table and the canvas scene,
    // so a view that missed the change fails here even if the others were refreshed.
    QCOMPARE(window.parts().geometryPage->pointsTable()->model()->rowCount(), 4);
    QCOMPARE(window.parts().geometryPage->regionsTable()->rowCount(), 1);
    QCOMPARE(window.canvas()->scene().regionOutlines.size(), std::size_t(1));
    // The step at count() - 1 is the last one pushed. On an empty stack the index is -1, for which
    // QUndoStack gives an empty text, so the comparison fails without a crash.
    QCOMPARE(window.undoStack()->text(window.undoStack()->count() - 1), QStringLiteral("Import DXF"));
    // Its notes window stays open beside the window, until a fresh project closes it.
    QCOMPARE(openNotesWindows().size(), 1);
    window.resetToFreshProject();
    // Polled instead of compared once, as the window may go only when the event loop runs again.
    QTRY_COMPARE(openNotesWindows().size(), 0);
}

void TestDxfWindow::aGridOfLinesIsRefusedBeforeTheTablesFill() {
    // 100 LINEs each way: 400 points, but 10 000 crossings and 9 801 cells.
    QTemporaryDir dir;
    // The directory is removed when dir goes out of scope, so it has to live until the import
    // below has read the file.
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("grid.dxf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray text = "0\nSECTION\n2\nENTITIES\n";
    // Pass i writes one vertical line from (i, -1) to (i, 100) and one horizontal line from (-1,
    // i) to (100, i). Running one unit past the outermost crossings keeps all 400 end points
    // distinct and makes every vertical cross every horizontal: 100 x 100 = 10 000 crossings,
    // enclosing 99 x 99 = 9 801 cells.
    for (int i = 0; i < 100; ++i) {
        const QByteArray at = QByteArray::number(i);
        text += "0\nLINE\n8\nGRID\n10\n" + at + "\n20\n-1\n11\n" + at + "\n21\n100\n";
        text += "0\nLINE\n8\nGRID\n10\n-1\n20\n" + at + "\n11\n100\n21\n" + at + "\n";
    }
    file.write(text + "0\nENDSEC\n0\nEOF\n");
    // Closed before the import opens the same path, so that no bytes are left in the write buffer
    // and the closing EOF record is on disk.
    file.close();

    MainWindow &window = *window_;
    window.parts().dxfImport->setFileNameSource([path] { return path; });
    DialogAnswers answers;
    // Two windows with the same title are expected: the options dialog, which is accepted, and a
    // message box, whose text is then read from boxText.
    answers.expect(QStringLiteral("Import DXF"), [](QDialog *dialog) { dialog->accept(); });
    answers.expectBox(QStringLiteral("Import DXF"));
    window.findChild<QAction *>(QStringLiteral("importDxfAction"))->trigger();
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(", ")));
    // Only the opening words are compared, so the rest of the message can change without touching
    // this test.
    QVERIFY(answers.boxText.startsWith(QStringLiteral("The lines of the drawing cross each other more than")));
    // A refusal must leave nothing half done: no points, no regions and no notes window.
    QCOMPARE(window.parts().geometryPage->pointsTable()->model()->rowCount(), 0);
    QCOMPARE(window.parts().geometryPage->regionsTable()->rowCount(), 0);
    QCOMPARE(openNotesWindows().size(), 0);
}

void TestDxfWindow::theDrawingsPointsStayWhereTheyWereDrawn_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("refusal"); // the box's text; empty when the drawing is imported
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("regions");
    // The 2 % ground, a vertex every metre, merged at the 0.05 m the dialog offers: once 6 cm stairs,
    // and the layer boundary's start a few millimetres off the ground it was drawn on.
    QTest::newRow("a ground line every metre") << QStringLiteral("ground_every_metre.dxf") << QString() << 25 << 2;
    QTest::newRow("a number with text after it")
        << QStringLiteral("number_with_text.dxf")
        << QStringLiteral("The LINE on layer \"GROUND\" at line 6 of the file has \"2.5abc\" in its group 21 (line "
                          "16), which is not a number: the file is damaged, so the drawing is not used. Correct it in "
                          "the CAD program and import again.")
        << 0 << 0;
}

// An empty refusal marks a row whose drawing is imported and decides which dialogs are expected.
// Both kinds of row share the row counts; the checks on single points apply to an imported drawing
// alone.
void TestDxfWindow::theDrawingsPointsStayWhereTheyWereDrawn() {
    QFETCH(QString, file);
    QFETCH(QString, refusal);
    QFETCH(int, points);
    QFETCH(int, regions);
    MainWindow &window = *window_;
    window.parts().dxfImport->setFileNameSource([file] { return data(file); });
    DialogAnswers answers;
    if (refusal.isEmpty()) {
        answers.expect(QStringLiteral("Import DXF"), [](QDialog *dialog) {
            QCOMPARE(dialog->findChild<QDoubleSpinBox *>(QStringLiteral("dxfMergeDistance"))->value(), 0.05);
            dialog->accept();
        });
        // This second dialog is turned down, yet the points and regions are still expected below:
        // rejecting it does not take the import back.
        answers.expect(QStringLiteral("Drawing layers and soils"), [](QDialog *dialog) { dialog->reject(); });
    } else {
        answers.expectBox(QStringLiteral("Import DXF"));
    }
    QAction *entry = fileImportEntry(window, QStringLiteral("&DXF..."));
    QVERIFY(entry);
    entry->trigger();
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(", ")));
    // This also covers the imported rows, where refusal is empty and the box text must be empty
    // too.
    QCOMPARE(answers.boxText, refusal);

    QCOMPARE(window.parts().geometryPage->pointsTable()->model()->rowCount(), points);
    QCOMPARE(window.parts().geometryPage->regionsTable()->rowCount(), regions);
    // A refused drawing must not leave an undo step either, or Undo would appear to do nothing.
    if (!refusal.isEmpty()) {
        QCOMPARE(window.undoStack()->count(), 0);
        return;
    }
    // Every point of the ground, the boundary's start among them, lies on the straight 2 % line.
    int onGround = 0;
    for (const slope_stability::RegionPoint &p : window.document()->state().points) {
        if (p.y < 9.0)
            continue;
        ++onGround;
        // The tolerance leaves room for floating-point rounding and nothing more; a vertex shifted
        // by even a millimetre while points are merged fails here.
        QVERIFY2(std::fabs(p.y - (10.0 - 0.02 * p.x)) < 1e-12, qPrintable(QString::number(p.x)));
    }
    // Without this count the loop would also pass if it had checked no point at all. Of the 25
    // points expected, 22 are on the ground and 3 lie below 9.
    QCOMPARE(onGround, 22);
    const auto &all = window.document()->state().points;
    // Compared exactly, without a tolerance: the boundary's start must keep the coordinates 4.5
    // and 9.91, and 10 - 0.02 x 4.5 = 9.91 puts it on the ground line.
    QVERIFY(std::any_of(all.begin(), all.end(),
                        [](const slope_stability::RegionPoint &p) { return p.x == 4.5 && p.y == 9.91; }));
}

void TestDxfWindow::aLineOutOfReachRefusesOnlyTheImportThatKeepsItsLayer_data() {
    QTest::addColumn<bool>("keepTitle");
    QTest::addColumn<QString>("refusal"); // the box's text; empty when the drawing is imported
    QTest::addColumn<QStringList>("notes");
    // Both rows begin their message with this text, so the refusal and the note must point to the
    // same coordinate. It is quoted as "1.0E+9", a hundred times the limit of 10000000.
    const QString named = QStringLiteral("The LINE on layer \"TITLE\" at line 104 of the file has the coordinate "
                                         "\"1.0E+9\" (group 10, line 108)");
    QTest::newRow("the title block kept")
        << true
        << named + QString::fromUtf8(", which is not within \u00b110000000 m: no section is that large, so the "
                                     "drawing is not used. Untick layer \"TITLE\" to import the other layers, or "
                                     "correct it in the CAD program and import again.")
        << QStringList();
    // Its other line, 60 km off and within reach, is left out with it: the drawing is 40 m wide.
    QTest::newRow("the title block left out")
        << false << QString()
        << QStringList{QStringLiteral("2 drawing entities were skipped: their layer was not selected."),
                       named + QString::fromUtf8(", beyond \u00b110000000 m, which no section can have; its layer "
                                                 "was left out, so it was not imported.")};
}

// A title block drawn far beyond any section, on a layer of its own: the layer list is shown, and the
// drawing is refused only when that layer stays ticked.
void TestDxfWindow::aLineOutOfReachRefusesOnlyTheImportThatKeepsItsLayer() {
    QFETCH(bool, keepTitle);
    QFETCH(QString, refusal);
    QFETCH(QStringList, notes);
    MainWindow &window = *window_;
    window.parts().dxfImport->setFileNameSource([] { return data(QStringLiteral("title_block_far.dxf")); });
    DialogAnswers answers;
    // Filled by reference from inside the dialog's answer, which runs during trigger(), and
    // compared after it.
    QStringList listed;
    answers.expect(QStringLiteral("Import DXF"), [&listed, keepTitle](QDialog *dialog) {
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("dxfLayerList"));
        if (!list) { // no layers offered: the comparison of `listed` below fails
            dialog->reject();
            return;
        }
        // Every layer is recorded, whether or not it is unticked, so the list can be checked in
        // both rows.
        for (int i = 0; i < list->count(); ++i) {
            listed << list->item(i)->text();
            if (!keepTitle && list->item(i)->text() == QLatin1String("TITLE"))
                list->item(i)->setCheckState(Qt::Unchecked);
        }
        // Clicking the real OK button, where accept() would bypass it, also requires the button to
        // be enabled with the chosen layers.
        QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    if (refusal.isEmpty())
        answers.expect(QStringLiteral("Drawing layers and soils"), [](QDialog *dialog) { dialog->reject(); });
    else
        answers.expectBox(QStringLiteral("Import DXF"));
    QAction *entry = fileImportEntry(window, QStringLiteral("&DXF..."));
    QVERIFY(entry);
    entry->trigger();
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(", ")));
    // The order counts as well as the names, and TITLE must be offered although one of its
    // coordinates is out of reach; otherwise the user could not untick it.
    QCOMPARE(listed, (QStringList{QStringLiteral("CLAY_TOP"), QStringLiteral("SOIL"), QStringLiteral("TITLE")}));
    QCOMPARE(answers.boxText, refusal);

    QCOMPARE(window.parts().geometryPage->pointsTable()->model()->rowCount(), refusal.isEmpty() ? 8 : 0);
    QCOMPARE(window.parts().geometryPage->regionsTable()->rowCount(), refusal.isEmpty() ? 2 : 0);
    QCOMPARE(window.undoStack()->count(), refusal.isEmpty() ? 1 : 0);
    const QList<QWidget *> open = openNotesWindows();
    QCOMPARE(open.size(), notes.isEmpty() ? 0 : 1);
    // The whole list is compared, so an extra note, a missing one or a changed order fails. The
    // skipped count of 2 covers both lines of the title block, the one out of reach included.
    if (!notes.isEmpty())
        QCOMPARE(qobject_cast<tarvelo::DxfNotesWindow *>(open.front())->notes(), notes);
}

void TestDxfWindow::aSplitLineIsPlacedByClickAndKeysThenSplitsOnEnter() {
    MainWindow &window = *window_;
    window.show();
    // The visibility checks and the key presses below need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Three squares of 10 by 10 stand side by side from x = 0 to 30. Points 1 to 4 run along the
    // bottom to the right and 5 to 8 back along the top, so region 1 is (0, 0), (10, 0), (10, 10),
    // (0, 10).
    tarvelo::ProjectState &project = window.document()->edit();
    project.points = {{1, 0, 0}, {2, 10, 0}, {3, 20, 0}, {4, 30, 0}, {5, 30, 10}, {6, 20, 10}, {7, 10, 10}, {8, 0, 10}};
    project.regions = {fixture::region(1, {1, 2, 7, 8}), fixture::region(2, {2, 3, 6, 7}),
                       fixture::region(3, {3, 4, 5, 6})};
    // Records changed through edit() are announced first and then stored as a step named "Set up",
    // which keeps them apart from the split checked at the end.
    window.document()->notifyChanged(tarvelo::ProjectDocument::Section);
    window.document()->pushSnapshotIfChanged(QStringLiteral("Set up"));

    window.parts().dxfImport->setFileNameSource([] { return data(QStringLiteral("split_layers.dxf")); });
    DialogAnswers answers;
    answers.expect(QStringLiteral("Split region by DXF line"), [](QDialog *dialog) {
        dialog->findChild<QRadioButton *>(QStringLiteral("dxfPlacePoint"))->setChecked(true); // clicked, left end
        dialog->findChild<QPushButton *>(QStringLiteral("dxfSplitPlace"))->click();
    });
    window.findChild<QAction *>(QStringLiteral("splitDxfAction"))->trigger();
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(", ")));

    tarvelo::SectionEditor &editor = *window.parts().sectionEditor;
    // Two separate states: the line stays pending until Enter confirms it, while the wait for a
    // click ends as soon as its left end is placed.
    QVERIFY(editor.dxfLinePending());
    QVERIFY(editor.dxfLineAwaitingClick());
    auto *bar = window.findChild<QWidget *>(QStringLiteral("drawBar"));
    auto *finish = window.findChild<QPushButton *>(QStringLiteral("drawBarFinish"));
    QVERIFY(bar->isVisible());
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("drawBarDxfMove"))->isVisible());
    QCOMPARE(finish->text(), QStringLiteral("Confirm split"));
    QVERIFY(!finish->isEnabled());
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("drawBarText"))->text(),
             QStringLiteral("DXF line, layer CUT: click where its left end goes"));

    // The mouse carries it; the click puts its left end down.
    Q_EMIT window.canvas()->mouseWorldPositionChanged(3, 3);
    // The front of the placed line is its left end, and it already follows the mouse before any
    // click. The signals are emitted with section coordinates, so the test does not depend on zoom
    // or pixel size.
    QCOMPARE(editor.placedDxfLine().front(), std::make_pair(3.0, 3.0));
    Q_EMIT window.canvas()->pointClicked(-5, 4);
    QVERIFY(!editor.dxfLineAwaitingClick());
    QVERIFY(finish->isEnabled());

    // Two presses of Up raise it by the snap spacing each; the dx box moves it as typed.
    window.canvas()->setFocus();
    // The arrow keys are sent to the canvas, which was given the focus just before.
    QTest::keyClick(window.canvas(), Qt::Key_Up);
    QTest::keyClick(window.canvas(), Qt::Key_Up);
    auto *dy = window.findChild<QDoubleSpinBox *>(QStringLiteral("drawBarDxfDy"));
    auto *dx = window.findChild<QDoubleSpinBox *>(QStringLiteral("drawBarDxfDx"));
    // The box shows the total offset since the click, not the last step: after two presses it
    // holds twice the snap spacing.
    QCOMPARE(dy->value(), 2 * window.canvas()->draftingAids().snapSpacing);
    QCOMPARE(dy->singleStep(), window.canvas()->draftingAids().snapSpacing);
    dx->setValue(0.5);
    // The offsets add to the clicked point (-5, 4): x becomes -5 + 0.5 = -4.5, and y becomes 4
    // plus the two snap steps. The left end is still outside the section, which begins at x = 0.
    QCOMPARE(editor.placedDxfLine().front(),
             std::make_pair(-4.5, 4.0 + 2 * window.canvas()->draftingAids().snapSpacing));
    QCOMPARE(window.statusLine()->styleSheet(), QStringLiteral("color: #069;"));

    QTest::keyClick(&window, Qt::Key_Return);
    QVERIFY(!editor.dxfLinePending());
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("drawBarDxfMove"))->isVisible());
    // One Enter takes the section from 3 regions to 6. The document and the regions table are both
    // checked, so a table left unrefreshed is noticed.
    QCOMPARE(window.document()->state().regions.size(), std::size_t(6));
    QCOMPARE(window.undoStack()->text(window.undoStack()->count() - 1), QStringLiteral("Split Region by Line"));
    QCOMPARE(window.parts().geometryPage->regionsTable()->rowCount(), 6);
}

QTEST_MAIN(TestDxfWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_dxfwindow.moc"
