// The section editor's text and arrow annotations: placing by clicks, adding rows on an empty and a drawn section,
// typed cells (non-numbers and non-finite numbers refused), deleting rows, and undo of each.
#include "SectionEditorFixture.h"

#include "canvas/SlopeCanvas.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

// Drives the section editor's annotation slots directly, without a real mouse, and checks four
// places after each action: the document state, the two tables, the status line and the undo
// stack. Before each test function and each data row, Qt Test calls init, which builds a new
// editor and two new tables, so no annotations or undo steps carry over. Tests that need existing
// annotations write them into the state, refresh the tables and push a snapshot before counting
// undo steps. Tests that place a label must queue the dialog's answer before the click that opens
// it.
class TestSectionEditorAnnotations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test skips the remaining test functions when initTestCase fails, so no editor is built
    // without valid settings.
    void initTestCase() { QVERIFY(settings_.isValid()); }
    void init();
    void cleanup();

    void addedRowsOnAnEmptySection();
    void anAddedArrowPointsOntoTheTopOfTheSection();
    void aTextIsPlacedByAClickAndADialog();
    void aBlankTextAddsNothing();
    void anArrowIsDrawnByTwoClicks();
    void typedCells_data();
    void typedCells();
    void deletingRows();

private:
    // Declared first, so it is constructed before the editor and tables and destroyed after them.
    PrivateSettings settings_;
    std::unique_ptr<fixture::Editor> e_;
    std::unique_ptr<QTableWidget> text_;
    std::unique_ptr<QTableWidget> arrow_;

    // Answers the next text dialog with text, or cancels it when text is null.
    void answerTextDialog(const QString &text);
    // QTableWidget::item returns null for a cell that was never filled, so the row and column must
    // already hold an item.
    QString cell(QTableWidget *table, int row, int column) const { return table->item(row, column)->text(); }
};

void TestSectionEditorAnnotations::init() {
    e_ = std::make_unique<fixture::Editor>();
    // The search page's two tables, given to the editor as that page gives them.
    text_ = std::make_unique<QTableWidget>(0, 3);
    // Columns are x1, y1, x2, y2, whereas the text table has x, y and the label.
    arrow_ = std::make_unique<QTableWidget>(0, 4);
    for (QTableWidget *table : {text_.get(), arrow_.get()}) {
        // The delete slots work on a selected row, so a selection here is one whole row, as
        // deletingRows makes with selectRow.
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    (*e_)->setAnnotationTables(text_.get(), arrow_.get());
}

// The editor goes first because it was handed raw pointers to both tables, which therefore outlive
// it.
void TestSectionEditorAnnotations::cleanup() {
    e_.reset();
    text_.reset();
    arrow_.reset();
}

void TestSectionEditorAnnotations::answerTextDialog(const QString &text) {
    // A modal dialog blocks its caller but runs its own event loop. The zero timer fires inside
    // that loop, once the dialog is the active modal widget, so this must be called before the
    // click. The text is captured by value because the caller's argument may be gone by then.
    QTimer::singleShot(0, this, [text] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Text label"));
        QCOMPARE(dialog->labelText(), QStringLiteral("Label:"));
        // isNull, not isEmpty: an empty but non-null string would still be typed and accepted,
        // while only QString() cancels.
        if (text.isNull()) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    });
}

void TestSectionEditorAnnotations::addedRowsOnAnEmptySection() {
    fixture::Editor &e = *e_;
    // Steps are counted from this index, so the test does not depend on the stack starting at
    // zero.
    const int stepsBefore = e.undoStack.index();
    e->onAddTextAnnotation();
    e->onAddArrowAnnotation();
    QCOMPARE(text_.get()->rowCount(), 1);
    QCOMPARE(cell(text_.get(), 0, 0), QStringLiteral("0.000"));
    QCOMPARE(cell(text_.get(), 0, 1), QStringLiteral("0.000"));
    QCOMPARE(cell(text_.get(), 0, 2), QStringLiteral("Label"));
    QCOMPARE(arrow_.get()->rowCount(), 1);
    const QStringList arrow{cell(arrow_.get(), 0, 0), cell(arrow_.get(), 0, 1), cell(arrow_.get(), 0, 2),
                            cell(arrow_.get(), 0, 3)};
    // With no geometry the arrow gets fixed coordinates, from tail (0, 5) to head (3, 0).
    QCOMPARE(arrow, (QStringList{"0.000", "5.000", "3.000", "0.000"}));
    QCOMPARE(e.canvas.scene().arrowAnnotations.size(), std::size_t(1));
    QCOMPARE(e.undoStack.index(), stepsBefore + 2);
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Add Arrow Annotation"));

    // Each add is its own step, and the newest is undone first: the arrow goes while the label
    // stays, then the label.
    e.undoStack.undo();
    QVERIFY(e.state().arrowAnnotations.empty());
    QCOMPARE(arrow_.get()->rowCount(), 0);
    QCOMPARE(e.state().textAnnotations.size(), std::size_t(1));
    e.undoStack.undo();
    QVERIFY(e.state().textAnnotations.empty());
    QCOMPARE(text_.get()->rowCount(), 0);
}

void TestSectionEditorAnnotations::anAddedArrowPointsOntoTheTopOfTheSection() {
    fixture::Editor &e = *e_;
    // The corners span x 10 to 50 and y 0 to 20. The head is expected at the middle of the top,
    // (30, 20), and the tail a fifth of each span away: 30 - 40/5 = 22 and 20 + 20/5 = 24.
    fixture::load(e, {{1, 10, 0}, {2, 50, 0}, {3, 50, 20}, {4, 10, 20}}, {});
    e->onAddArrowAnnotation();
    const auto &arrow = e.state().arrowAnnotations.at(0);
    QCOMPARE(arrow.x1, 22.0);
    QCOMPARE(arrow.y1, 24.0);
    QCOMPARE(arrow.x2, 30.0);
    QCOMPARE(arrow.y2, 20.0);
    e->onAddTextAnnotation();
    // A new label starts at the top left corner of the section's extent.
    QCOMPARE(e.state().textAnnotations.at(0).x, 10.0);
    QCOMPARE(e.state().textAnnotations.at(0).y, 20.0);

    // A section narrower and flatter than a metre keeps the arrow a readable size.
    fixture::load(e, {{1, 2, 3}, {2, 2.5, 3.2}}, {});
    e->onAddArrowAnnotation();
    // back() picks the newest arrow whether or not loading kept the earlier one. The spans are
    // only 0.5 and 0.2, but the expected numbers fit a span of 1 in both directions: the head at x
    // 2 + 1/2 = 2.5 and the tail 1/5 = 0.2 to the left and above. QCOMPARE compares doubles
    // approximately, so rounding in the last digits does no harm.
    const auto &small = e.state().arrowAnnotations.back();
    QCOMPARE(small.x1, 2.3);
    QCOMPARE(small.y1, 3.4);
    QCOMPARE(small.x2, 2.5);
    QCOMPARE(small.y2, 3.2);
}

void TestSectionEditorAnnotations::aTextIsPlacedByAClickAndADialog() {
    fixture::Editor &e = *e_;
    e->onPlaceTextAnnotationClicked();
    QCOMPARE(e->annotationMode(), 1);
    QVERIFY(e.canvas.editingState().drawingEnabled);
    QCOMPARE(e.status(), QStringLiteral("Click where the label goes. Esc cancels."));
    const int stepsBefore = e.undoStack.index();
    // The surrounding spaces must survive: a label is tested for blankness but stored as typed.
    answerTextDialog(QStringLiteral(" Toe "));
    e->onCanvasPointClickedForNewRegion(12.25, 3.5); // through the click router
    QCOMPARE(e->annotationMode(), 0);
    QVERIFY(!e.canvas.editingState().drawingEnabled);
    QCOMPARE(e.state().textAnnotations.size(), std::size_t(1));
    QCOMPARE(e.state().textAnnotations[0].text, QStringLiteral(" Toe "));
    QCOMPARE(cell(text_.get(), 0, 0), QStringLiteral("12.250"));
    QCOMPARE(cell(text_.get(), 0, 1), QStringLiteral("3.500"));
    QCOMPARE(e.undoStack.index(), stepsBefore + 1);
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Place Text Label"));
    QCOMPARE(e.status(), QStringLiteral("Label placed. Drag it on the section to move it."));
    e.undoStack.undo();
    QVERIFY(e.state().textAnnotations.empty());
}

void TestSectionEditorAnnotations::aBlankTextAddsNothing() {
    fixture::Editor &e = *e_;
    // Two different paths with one outcome: the spaces are accepted as an answer, the null string
    // cancels the dialog. Either way the mode ends and the placing hint is cleared.
    for (const QString &answer : {QStringLiteral("  "), QString()}) {
        e->onPlaceTextAnnotationClicked();
        answerTextDialog(answer);
        e->onCanvasPointClickedForAnnotation(1, 1);
        QCOMPARE(e->annotationMode(), 0);
        QVERIFY(e.state().textAnnotations.empty());
        QCOMPARE(e.status(), QString());
    }
}

void TestSectionEditorAnnotations::anArrowIsDrawnByTwoClicks() {
    fixture::Editor &e = *e_;
    e->onPlaceArrowAnnotationClicked();
    QCOMPARE(e.status(), QStringLiteral("Click the arrow's tail, then its head. Esc cancels."));
    e->onCanvasPointClickedForAnnotation(1, 2);
    QCOMPARE(e.status(), QStringLiteral("Now click the head."));
    // The first click is held only as a preview point. The state gains an arrow with the second
    // click, so the whole drawing is a single undo step.
    QCOMPARE(e.canvas.editingState().drawingPreview.size(), std::size_t(1));
    QVERIFY(e.state().arrowAnnotations.empty());
    e->onCanvasPointClickedForAnnotation(3, 4);
    QCOMPARE(e.state().arrowAnnotations.size(), std::size_t(1));
    QCOMPARE(e.state().arrowAnnotations[0].x1, 1.0);
    QCOMPARE(e.state().arrowAnnotations[0].y1, 2.0);
    QCOMPARE(e.state().arrowAnnotations[0].x2, 3.0);
    QCOMPARE(e->annotationMode(), 0);
    // Leftover clicks would be taken as the tail of the next arrow.
    QVERIFY(e->annotationClicks().empty());
    QVERIFY(e.canvas.editingState().drawingPreview.empty());
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Draw Arrow"));
    QCOMPARE(e.status(), QStringLiteral("Arrow drawn. Drag either end on the section to adjust it."));
}

void TestSectionEditorAnnotations::typedCells_data() {
    QTest::addColumn<bool>("arrowTable");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text x letters") << false << 0 << "abc" << false << "1.000";
    QTest::newRow("text y nan") << false << 1 << "nan" << false << "2.000";
    // An accepted cell keeps the text exactly as typed, spaces included, until the table is next
    // refreshed.
    QTest::newRow("text x 2.5") << false << 0 << " 2.5 " << true << " 2.5 ";
    QTest::newRow("text cleared") << false << 2 << "" << true << "";
    QTest::newRow("arrow inf") << true << 2 << "inf" << false << "3.000";
    QTest::newRow("arrow y2") << true << 3 << "-7.25" << true << "-7.25";
}

void TestSectionEditorAnnotations::typedCells() {
    QFETCH(bool, arrowTable);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    fixture::Editor &e = *e_;
    e.edit().textAnnotations = {{1, 2, QStringLiteral("Crest")}};
    e.edit().arrowAnnotations = {{1, 2, 3, 4}};
    e->refreshTextAnnotationTable();
    e->refreshArrowAnnotationTable();
    // Records the seeded annotations as a step of their own, so undoing the typed edit returns to
    // them and not to the empty state before.
    e.document.pushSnapshotIfChanged(QStringLiteral("Set up"));
    const int stepsBefore = e.undoStack.index();
    QTableWidget *table = arrowTable ? arrow_.get() : text_.get();
    // setText emits the table's change signal just as a finished cell edit does. The checks follow
    // with no event loop in between, so the editor must react synchronously.
    table->item(0, column)->setText(typed);

    QCOMPARE(cell(table, 0, column), shown);
    QCOMPARE(e.undoStack.index(), stepsBefore + (accepted ? 1 : 0));
    // A refused value leaves the state and the undo stack alone, and the cell goes back to the
    // stored number, for example "abc" to "1.000".
    if (!accepted) {
        QCOMPARE(e.status(), arrowTable ? QStringLiteral("Arrow coordinate values must be numbers.")
                                        : QStringLiteral("X/Y values must be numbers."));
        QCOMPARE(e.state().textAnnotations[0].x, 1.0);
        QCOMPARE(e.state().arrowAnnotations[0].x2, 3.0);
        return;
    }
    QCOMPARE(e.status(), QString());
    if (arrowTable) {
        QCOMPARE(e.state().arrowAnnotations[0].y2, -7.25);
        QCOMPARE(e.undoStack.undoText(), QStringLiteral("Edit Arrow Annotation"));
    } else if (column == 0) {
        QCOMPARE(e.state().textAnnotations[0].x, 2.5);
        // Refreshing rewrites the cell from the stored number with three decimals, so " 2.5 "
        // becomes "2.500".
        e->refreshTextAnnotationTable();
        QCOMPARE(cell(table, 0, 0), QStringLiteral("2.500"));
    } else {
        QCOMPARE(e.state().textAnnotations[0].text, QString());
    }
    // One undo must restore whichever field the row changed, so all three are checked in every
    // accepted case.
    e.undoStack.undo();
    QCOMPARE(e.state().textAnnotations[0].x, 1.0);
    QCOMPARE(e.state().textAnnotations[0].text, QStringLiteral("Crest"));
    QCOMPARE(e.state().arrowAnnotations[0].y2, 4.0);
}

void TestSectionEditorAnnotations::deletingRows() {
    fixture::Editor &e = *e_;
    e.edit().textAnnotations = {{1, 1, QStringLiteral("a")}, {2, 2, QStringLiteral("b")}};
    e.edit().arrowAnnotations = {{0, 0, 1, 1}};
    e->refreshTextAnnotationTable();
    e->refreshArrowAnnotationTable();
    e.document.pushSnapshotIfChanged(QStringLiteral("Set up"));

    // No row is selected yet, so both deletes only report that and remove nothing.
    e->onDeleteTextAnnotation();
    QCOMPARE(e.status(), QStringLiteral("Select a text annotation row to delete first."));
    e->onDeleteArrowAnnotation();
    QCOMPARE(e.status(), QStringLiteral("Select an arrow annotation row to delete first."));
    QCOMPARE(e.state().textAnnotations.size(), std::size_t(2));

    text_.get()->selectRow(0);
    e->onDeleteTextAnnotation();
    QCOMPARE(e.state().textAnnotations.size(), std::size_t(1));
    QCOMPARE(e.state().textAnnotations[0].text, QStringLiteral("b"));
    // The remaining label moves up to row 0, keeping table rows and state indexes in step.
    QCOMPARE(cell(text_.get(), 0, 2), QStringLiteral("b"));
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Delete Text Annotation"));
    arrow_.get()->selectRow(0);
    e->onDeleteArrowAnnotation();
    QVERIFY(e.state().arrowAnnotations.empty());
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Delete Arrow Annotation"));

    // The first undo brings back the arrow, the second the label, and the text table must follow
    // the state back to two rows.
    e.undoStack.undo();
    e.undoStack.undo();
    QCOMPARE(e.state().textAnnotations.size(), std::size_t(2));
    QCOMPARE(e.state().arrowAnnotations.size(), std::size_t(1));
    QCOMPARE(text_.get()->rowCount(), 2);
}

// Supplies main with the application object that widgets need. The moc include after it is
// required because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSectionEditorAnnotations)
#include "tst_sectioneditor_annotations.moc"
