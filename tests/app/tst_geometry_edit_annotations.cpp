// Text and arrow annotations: placing by clicks, adding rows on an empty and a drawn section,
// typed cells (non-numbers and non-finite numbers refused), deleting rows, and undo of each.
#include "WindowTestCase.h"
#include "tst_geometry_edit_fixture.h"

#include "canvas/SlopeCanvas.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

// Works on the window_ of WindowTestCase and reaches straight into MainWindow's members. An edit
// starts in a handler, in a click passed to the window or in a cell's text; the tests then check
// that document, table, canvas, status text and undo stack agree. An accepted edit is expected to
// add one undo step, a refused one none.
class TestGeometryEditAnnotations : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void addedRowsOnAnEmptySection();
    void anAddedArrowPointsOntoTheTopOfTheSection();
    void aTextIsPlacedByAClickAndADialog();
    void aBlankTextAddsNothing();
    void anArrowIsDrawnByTwoClicks();
    void typedCells_data();
    void typedCells();
    void deletingRows();

private:
    // Answers the next text dialog with text, or cancels it when text is null.
    void answerTextDialog(const QString &text);
    QString cell(QTableWidget *table, int row, int column) const { return table->item(row, column)->text(); }
};

// Extends the base class's init, which has to run first because window_ is used right after it.
void TestGeometryEditAnnotations::init() {
    WindowTestCase::init();
    MainWindow &w = *window_;
    // The search page's two tables, wired as that page wires them.
    w.textAnnotationTable = new QTableWidget(0, 3, &w);
    w.arrowAnnotationTable = new QTableWidget(0, 4, &w);
    MainWindow::numericColumns(w.textAnnotationTable, {0, 1});
    MainWindow::numericColumns(w.arrowAnnotationTable, {0, 1, 2, 3});
    for (QTableWidget *table : {w.textAnnotationTable, w.arrowAnnotationTable}) {
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // From here on a change to a cell's text, typed or set by code, runs these handlers unless the
    // table's signals are blocked.
    connect(w.textAnnotationTable, &QTableWidget::cellChanged, &w, &MainWindow::onTextAnnotationTableCellChanged);
    connect(w.arrowAnnotationTable, &QTableWidget::cellChanged, &w, &MainWindow::onArrowAnnotationTableCellChanged);
}

// Must be called before the click that opens the dialog. The dialog runs its own event loop inside
// that click; the zero timer fires there, finds the dialog as the active modal widget and closes
// it. Only then does the click return to the test.
void TestGeometryEditAnnotations::answerTextDialog(const QString &text) {
    // text is copied, since the reference may point at a temporary that is gone when the timer
    // fires.
    QTimer::singleShot(0, this, [text] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Text label"));
        QCOMPARE(dialog->labelText(), QStringLiteral("Label:"));
        // Null and empty differ: QString() cancels the dialog, while a string of two spaces is
        // entered and accepted.
        if (text.isNull()) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    });
}

// Without a section to measure, a new label starts at (0, 0) and a new arrow runs from (0, 5) to
// (3, 0).
void TestGeometryEditAnnotations::addedRowsOnAnEmptySection() {
    MainWindow &w = *window_;
    const int stepsBefore = w.undoStack->index();
    w.onAddTextAnnotation();
    w.onAddArrowAnnotation();
    QCOMPARE(w.textAnnotationTable->rowCount(), 1);
    QCOMPARE(cell(w.textAnnotationTable, 0, 0), QStringLiteral("0.000"));
    QCOMPARE(cell(w.textAnnotationTable, 0, 1), QStringLiteral("0.000"));
    QCOMPARE(cell(w.textAnnotationTable, 0, 2), QStringLiteral("Label"));
    QCOMPARE(w.arrowAnnotationTable->rowCount(), 1);
    const QStringList arrow{cell(w.arrowAnnotationTable, 0, 0), cell(w.arrowAnnotationTable, 0, 1),
                            cell(w.arrowAnnotationTable, 0, 2), cell(w.arrowAnnotationTable, 0, 3)};
    QCOMPARE(arrow, (QStringList{"0.000", "5.000", "3.000", "0.000"}));
    QCOMPARE(w.canvas->arrowAnnotations.size(), std::size_t(1));
    QCOMPARE(w.undoStack->index(), stepsBefore + 2);
    QCOMPARE(w.undoStack->undoText(), QStringLiteral("Add Arrow Annotation"));

    // The arrow came last and is undone first, so the label must survive this step.
    w.undoStack->undo();
    QVERIFY(w.document()->state().arrowAnnotations.empty());
    QCOMPARE(w.arrowAnnotationTable->rowCount(), 0);
    QCOMPARE(w.document()->state().textAnnotations.size(), std::size_t(1));
    w.undoStack->undo();
    QVERIFY(w.document()->state().textAnnotations.empty());
    QCOMPARE(w.textAnnotationTable->rowCount(), 0);
}

// The first section is 40 wide and 20 high. The head lands at (30, 20), the middle of the top
// edge, and the tail sits 8 to the left and 4 above, a fifth of the width and of the height. The
// label takes the top left corner, (10, 20).
void TestGeometryEditAnnotations::anAddedArrowPointsOntoTheTopOfTheSection() {
    MainWindow &w = *window_;
    fixture::load(w, {{1, 10, 0}, {2, 50, 0}, {3, 50, 20}, {4, 10, 20}}, {});
    w.onAddArrowAnnotation();
    const auto &arrow = w.document()->state().arrowAnnotations.at(0);
    QCOMPARE(arrow.x1, 22.0);
    QCOMPARE(arrow.y1, 24.0);
    QCOMPARE(arrow.x2, 30.0);
    QCOMPARE(arrow.y2, 20.0);
    w.onAddTextAnnotation();
    QCOMPARE(w.document()->state().textAnnotations.at(0).x, 10.0);
    QCOMPARE(w.document()->state().textAnnotations.at(0).y, 20.0);

    // A section narrower and flatter than a metre keeps the arrow a readable size.
    fixture::load(w, {{1, 2, 3}, {2, 2.5, 3.2}}, {});
    w.onAddArrowAnnotation();
    // The head is on the highest point, (2.5, 3.2). A fifth of this section's 0.5 by 0.2 would put
    // the tail only 0.1 and 0.04 away; it is 0.2 away in both directions instead, a fifth of one
    // metre.
    const auto &small = w.document()->state().arrowAnnotations.back();
    QCOMPARE(small.x1, 2.3);
    QCOMPARE(small.y1, 3.4);
    QCOMPARE(small.x2, 2.5);
    QCOMPARE(small.y2, 3.2);
}

void TestGeometryEditAnnotations::aTextIsPlacedByAClickAndADialog() {
    MainWindow &w = *window_;
    w.onPlaceTextAnnotationClicked();
    QCOMPARE(w.annotationMode, 1);
    QVERIFY(w.canvas->drawingEnabled);
    QCOMPARE(fixture::status(w), QStringLiteral("Click where the label goes. Esc cancels."));
    const int stepsBefore = w.undoStack->index();
    answerTextDialog(QStringLiteral(" Toe "));
    w.onCanvasPointClickedForNewRegion(12.25, 3.5); // through the click router
    QCOMPARE(w.annotationMode, 0);
    QVERIFY(!w.canvas->drawingEnabled);
    QCOMPARE(w.document()->state().textAnnotations.size(), std::size_t(1));
    // The text is stored with its outer spaces, though a text of spaces alone adds nothing, as
    // aBlankTextAddsNothing checks.
    QCOMPARE(w.document()->state().textAnnotations[0].text, QStringLiteral(" Toe "));
    QCOMPARE(cell(w.textAnnotationTable, 0, 0), QStringLiteral("12.250"));
    QCOMPARE(cell(w.textAnnotationTable, 0, 1), QStringLiteral("3.500"));
    QCOMPARE(w.undoStack->index(), stepsBefore + 1);
    QCOMPARE(w.undoStack->undoText(), QStringLiteral("Place Text Label"));
    QCOMPARE(fixture::status(w), QStringLiteral("Label placed. Drag it on the section to move it."));
    w.undoStack->undo();
    QVERIFY(w.document()->state().textAnnotations.empty());
}

void TestGeometryEditAnnotations::aBlankTextAddsNothing() {
    MainWindow &w = *window_;
    // Spaces are accepted by the dialog and then dropped; the null string cancels it. Both must
    // end the placing mode and clear the hint, and the second round shows that the mode can be
    // entered again.
    for (const QString &answer : {QStringLiteral("  "), QString()}) {
        w.onPlaceTextAnnotationClicked();
        answerTextDialog(answer);
        w.onCanvasPointClickedForAnnotation(1, 1);
        QCOMPARE(w.annotationMode, 0);
        QVERIFY(w.document()->state().textAnnotations.empty());
        QCOMPARE(fixture::status(w), QString());
    }
}

// The first click is held back: it shows as one preview point and leaves the document alone. The
// second makes the arrow, with the clicks as tail and head in that order, and clears the mode, the
// stored clicks and the preview, so the next arrow starts fresh.
void TestGeometryEditAnnotations::anArrowIsDrawnByTwoClicks() {
    MainWindow &w = *window_;
    w.onPlaceArrowAnnotationClicked();
    QCOMPARE(fixture::status(w), QStringLiteral("Click the arrow's tail, then its head. Esc cancels."));
    w.onCanvasPointClickedForAnnotation(1, 2);
    QCOMPARE(fixture::status(w), QStringLiteral("Now click the head."));
    QCOMPARE(w.canvas->drawingPreview.size(), std::size_t(1));
    QVERIFY(w.document()->state().arrowAnnotations.empty());
    w.onCanvasPointClickedForAnnotation(3, 4);
    QCOMPARE(w.document()->state().arrowAnnotations.size(), std::size_t(1));
    QCOMPARE(w.document()->state().arrowAnnotations[0].x1, 1.0);
    QCOMPARE(w.document()->state().arrowAnnotations[0].y1, 2.0);
    QCOMPARE(w.document()->state().arrowAnnotations[0].x2, 3.0);
    QCOMPARE(w.annotationMode, 0);
    QVERIFY(w.annotationClicks.empty());
    QVERIFY(w.canvas->drawingPreview.empty());
    QCOMPARE(w.undoStack->undoText(), QStringLiteral("Draw Arrow"));
    QCOMPARE(fixture::status(w), QStringLiteral("Arrow drawn. Drag either end on the section to adjust it."));
}

// shown is the cell's text right after the edit. A refused cell goes back to the stored value with
// three decimals, as abc typed over 1 gives 1.000; an accepted one keeps the typed text, spaces
// included.
void TestGeometryEditAnnotations::typedCells_data() {
    QTest::addColumn<bool>("arrowTable");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text x letters") << false << 0 << "abc" << false << "1.000";
    // Qt's text conversion reads nan and inf as numbers, so checking for a failed conversion alone
    // would let them through.
    QTest::newRow("text y nan") << false << 1 << "nan" << false << "2.000";
    QTest::newRow("text x 2.5") << false << 0 << " 2.5 " << true << " 2.5 ";
    // The third column holds the label's text, so an empty string is a valid entry there.
    QTest::newRow("text cleared") << false << 2 << "" << true << "";
    QTest::newRow("arrow inf") << true << 2 << "inf" << false << "3.000";
    QTest::newRow("arrow y2") << true << 3 << "-7.25" << true << "-7.25";
}

void TestGeometryEditAnnotations::typedCells() {
    QFETCH(bool, arrowTable);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    MainWindow &w = *window_;
    w.document()->edit().textAnnotations = {{1, 2, QStringLiteral("Crest")}};
    w.document()->edit().arrowAnnotations = {{1, 2, 3, 4}};
    w.refreshTextAnnotationTable();
    w.refreshArrowAnnotationTable();
    // The starting rows become an undo step of their own before stepsBefore is read. Otherwise
    // they would be part of the typed cell's step, and the undo at the end would remove them too.
    w.document()->pushSnapshotIfChanged(QStringLiteral("Set up"));
    const int stepsBefore = w.undoStack->index();
    QTableWidget *table = arrowTable ? w.arrowAnnotationTable : w.textAnnotationTable;
    table->item(0, column)->setText(typed);

    QCOMPARE(cell(table, 0, column), shown);
    QCOMPARE(w.undoStack->index(), stepsBefore + (accepted ? 1 : 0));
    if (!accepted) {
        QCOMPARE(fixture::status(w), arrowTable ? QStringLiteral("Arrow coordinate values must be numbers.")
                                                : QStringLiteral("X/Y values must be numbers."));
        QCOMPARE(w.document()->state().textAnnotations[0].x, 1.0);
        QCOMPARE(w.document()->state().arrowAnnotations[0].x2, 3.0);
        return;
    }
    QCOMPARE(fixture::status(w), QString());
    if (arrowTable) {
        QCOMPARE(w.document()->state().arrowAnnotations[0].y2, -7.25);
        QCOMPARE(w.undoStack->undoText(), QStringLiteral("Edit Arrow Annotation"));
    } else if (column == 0) {
        QCOMPARE(w.document()->state().textAnnotations[0].x, 2.5);
        // The refresh rewrites the cell from the document, which turns the typed text into the
        // three-decimal form.
        w.refreshTextAnnotationTable();
        QCOMPARE(cell(table, 0, 0), QStringLiteral("2.500"));
    } else {
        QCOMPARE(w.document()->state().textAnnotations[0].text, QString());
    }
    w.undoStack->undo();
    QCOMPARE(w.document()->state().textAnnotations[0].x, 1.0);
    QCOMPARE(w.document()->state().textAnnotations[0].text, QStringLiteral("Crest"));
    QCOMPARE(w.document()->state().arrowAnnotations[0].y2, 4.0);
}

void TestGeometryEditAnnotations::deletingRows() {
    MainWindow &w = *window_;
    w.document()->edit().textAnnotations = {{1, 1, QStringLiteral("a")}, {2, 2, QStringLiteral("b")}};
    w.document()->edit().arrowAnnotations = {{0, 0, 1, 1}};
    w.refreshTextAnnotationTable();
    w.refreshArrowAnnotationTable();
    w.document()->pushSnapshotIfChanged(QStringLiteral("Set up"));

    w.onDeleteTextAnnotation();
    QCOMPARE(fixture::status(w), QStringLiteral("Select a text annotation row to delete first."));
    w.onDeleteArrowAnnotation();
    QCOMPARE(fixture::status(w), QStringLiteral("Select an arrow annotation row to delete first."));
    QCOMPARE(w.document()->state().textAnnotations.size(), std::size_t(2));

    // Row 0 holds a, so b moves up and must now be in row 0 of the table as well.
    w.textAnnotationTable->selectRow(0);
    w.onDeleteTextAnnotation();
    QCOMPARE(w.document()->state().textAnnotations.size(), std::size_t(1));
    QCOMPARE(w.document()->state().textAnnotations[0].text, QStringLiteral("b"));
    QCOMPARE(cell(w.textAnnotationTable, 0, 2), QStringLiteral("b"));
    QCOMPARE(w.undoStack->undoText(), QStringLiteral("Delete Text Annotation"));
    w.arrowAnnotationTable->selectRow(0);
    w.onDeleteArrowAnnotation();
    QVERIFY(w.document()->state().arrowAnnotations.empty());
    QCOMPARE(w.undoStack->undoText(), QStringLiteral("Delete Arrow Annotation"));

    // The arrow's deletion is undone first, then the label's. The text table must be filled again
    // too, not just the document.
    w.undoStack->undo();
    w.undoStack->undo();
    QCOMPARE(w.document()->state().textAnnotations.size(), std::size_t(2));
    QCOMPARE(w.document()->state().arrowAnnotations.size(), std::size_t(1));
    QCOMPARE(w.textAnnotationTable->rowCount(), 2);
}

QTEST_MAIN(TestGeometryEditAnnotations)
#include "moc_WindowTestCase.cpp"
#include "tst_geometry_edit_annotations.moc"
