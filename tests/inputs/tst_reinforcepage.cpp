// The Reinforce page with the section editor, without a window: the page's widgets in order, its
// table, adding (in the table and by clicking both ends on the section), editing one element or
// several, cloning, deleting several rows in one step, the length typed in place, paste and copy,
// and the elements on the section: drawn, dragged, deleted singly and in a selection. Every edit
// is undone to check its step.
#include "ReinforceFixture.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/SegmentedControl.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using fixture::anchor;
using fixture::Reinforce;
using slope_stability::Reinforcement;
using Elements = std::vector<Reinforcement>;
using Points = std::vector<slope_stability::RegionPoint>;

// Lets both types be columns of test data. RegionPoint lists need it for the section points,
// Reinforcement for the length rows.
Q_DECLARE_METATYPE(Reinforcement)
Q_DECLARE_METATYPE(Points)

namespace {

namespace kind = geometry_edit;

// What a layout holds, one line per item, in order.
QStringList describe(QLayout *layout) {
    QStringList lines;
    // Each layout item is a widget, a nested layout or a spacer, and each gives one line, so the
    // list can be compared with the expected order as a whole.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *widget = item->widget()) {
            QString line =
                QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
            // Buttons also give their text, so a changed caption shows up in the comparison.
            if (auto *button = qobject_cast<QPushButton *>(widget))
                line += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
            // isHidden() is true just for a widget that was hidden itself. With the window never
            // shown, !isVisible() would mark each widget as hidden.
            if (widget->isHidden())
                line += QStringLiteral(" hidden");
            lines << line;
        } else if (QLayout *inner = item->layout()) {
            // A nested row is described by the same function and joined into one line, for example
            // "row: QPushButton reinforcementAdd \"Add\", ..., stretch".
            lines << QStringLiteral("row: ") + describe(inner).join(QStringLiteral(", "));
        } else if (QSpacerItem *spacer = item->spacerItem()) {
            // A spacer that can expand is a stretch; otherwise its height is given, as in "spacing
            // 6".
            lines << (spacer->expandingDirections() ? QStringLiteral("stretch")
                                                    : QStringLiteral("spacing %1").arg(spacer->sizeHint().height()));
        }
    }
    return lines;
}

void samePoint(double x, double y, double ex, double ey) {
    // A failure here leaves this helper, not the test that called it. The test is still marked as
    // failed, but its later lines run.
    QVERIFY2(std::abs(x - ex) < 1e-9 && std::abs(y - ey) < 1e-9,
             qPrintable(QStringLiteral("(%1, %2) is not (%3, %4)").arg(x).arg(y).arg(ex).arg(ey)));
}

// The dialog's "Draw on canvas" button, pressed.
int drawOnCanvas(tarvelo::ReinforcementDialog &dialog) {
    // The click closes the dialog with a result, so a fixture answer can return this value where a
    // real run would return that of exec().
    dialog.findChild<QPushButton *>(QStringLiteral("reinfDrawOnCanvas"))->click();
    return dialog.result();
}

int capacityField(tarvelo::ReinforcementDialog &dialog, double t) {
    // The Direct page's only field.
    auto *pages = dialog.findChild<QStackedWidget *>(QStringLiteral("reinfModePages"));
    // Page 0 belongs to Direct mode, so the value is the element's capacity in kN/m.
    pages->widget(0)->findChild<tarvelo::PreciseSpinBox *>()->setValue(t);
    return int(QDialog::Accepted);
}

} // namespace

class TestReinforcePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    // Runs before each test and each data row, so settings saved by one cannot reach the next.
    void init() { PrivateSettings::clear(); }

    void widgetsInOrder();
    void pickedRowButtons();
    void tableShowsEachElement();
    void tableHeightFollowsTheRows_data();
    void tableHeightFollowsTheRows();
    void addPlacesTheNewElement_data();
    void addPlacesTheNewElement();
    void addThenDrawOnCanvas();
    void drawByTwoClicks();
    void drawingCancelled();
    void editOneOrSeveral_data();
    void editOneOrSeveral();
    void lengthColumnIsEditedInPlace();
    void cloneAppendsCopiesOfThePicked();
    void deleteRemovesEveryPickedRowInOneStep();
    void pickedButtonsRefuseWithoutRows();
    void lengthEdit_data();
    void lengthEdit();
    void pasteAndCopyRows();
    void canvasShowsTheElements();
    void dragAnEnd();
    void moveOffsetMovesPickedRows();
    void deleteOnTheSection();
    void deleteInASelection();

private:
    PrivateSettings settings_;
};

void TestReinforcePage::widgetsInOrder() {
    Reinforce f;
    auto *group = f.page->findChild<QGroupBox *>(QStringLiteral("reinforcementGroup"));
    QCOMPARE(group->title(), QStringLiteral("Reinforcement (anchor / sheet / pile)"));
    const QStringList expected = {
        QStringLiteral("QTableWidget reinforcementsTable"),
        QStringLiteral("spacing 6"),
        QStringLiteral("row: QPushButton reinforcementAdd \"Add\", QPushButton reinforcementEdit \"Edit...\", stretch"),
        QStringLiteral("row: QPushButton cloneReinforcementButton \"Clone\", QPushButton reinforcementDelete "
                       "\"Delete\", stretch"),
        QStringLiteral("row: QPushButton cancelReinforcementButton \"Cancel drawing\" hidden, stretch"),
        QStringLiteral("spacing 6"),
        QStringLiteral("QLabel hint"),
    };
    // The Cancel drawing button is in its place but hidden, as no drawing is going on.
    QCOMPARE(describe(group->layout()), expected);

    QTableWidget *table = f.table();
    QCOMPARE(table->rowCount(), 0);
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"Type", "L (m)", "Span", "Capacity"}));
    // Whole rows and several at a time: cloning, deleting and editing together all work on the
    // picked rows.
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The page sets the height from the number of rows, so the layout must not stretch the table
    // downwards.
    QCOMPARE(table->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(table->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QVERIFY(table->horizontalHeader()->stretchLastSection());

    // The help text becomes the topic's body.
    QCOMPARE(f.pageServices.helpId, QStringLiteral("reinforcement"));
    QCOMPARE(f.pageServices.helpTitle, QStringLiteral("Reinforcement: anchors, sheets and piles"));
    // Paragraphs of the help are parted by a blank line, and there are four of them.
    QCOMPARE(f.pageServices.helpBody.split(QStringLiteral("\n\n")).size(), 4);
    QVERIFY(f.pageServices.helpBody.endsWith(QStringLiteral("Greyed cells aren't used by that row's mode.")));
    QCOMPARE(f.pageServices.helpLabel->minimumHeight(), 56);
}

void TestReinforcePage::pickedRowButtons() {
    Reinforce f;
    f.setElements({anchor(0, 0, 1, 1)});
    auto *clone = f.page->cloneReinforcementButton();
    auto *remove = f.page->findChild<QPushButton *>(QStringLiteral("reinforcementDelete"));
    // While nothing is picked, both buttons are off and their tooltip says what to do; afterwards
    // the tooltip tells what the button does.
    for (QPushButton *button : {clone, remove}) {
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->toolTip(), QStringLiteral("Select a row in the table first"));
    }
    f.pickRows({0});
    QVERIFY(clone->isEnabled() && remove->isEnabled());
    QCOMPARE(clone->toolTip(), QStringLiteral("Copy the selected element(s), every value the same, to the end of the "
                                              "list, and select the copy to edit"));
    QCOMPARE(remove->toolTip(), QStringLiteral("Delete the selected row(s)"));
    // Picking redraws the section (picked elements red) and keeps the results.
    QVERIFY(f.pageServices.redrawsKeepingResults > 0);
    QVERIFY(f.e.canvas.scene().reinforcements.at(0).selected);
}

void TestReinforcePage::tableShowsEachElement() {
    Reinforce f;
    // The ends are chosen to show the rounding: 1.26 becomes 1.3 and 4.24 becomes 4.2 in the Span
    // column, while the tooltip keeps three decimals.
    Reinforcement pile = anchor(1.26, 8, 4.24, 4);
    pile.type = 1;
    pile.capacity_mode = 3;
    pile.pile_shear_capacity = 120;
    pile.pile_spacing = 1.5;
    f.setElements({anchor(0, 0, 3, 4), pile});
    QTableWidget *table = f.table();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Anchor"));
    // The ends are 3 m apart across and 4 m up, so the length is the square root of 9 + 16 = 5 m.
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("5.00"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("(0.0, 0.0) to (3.0, 4.0)"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("T = 50.00 kN/m"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Pile"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("(1.3, 8.0) to (4.2, 4.0)"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("V 120.0 kN / 1.50 m"));
    QCOMPARE(table->item(1, 3)->toolTip(),
             QStringLiteral("Pile\n(1.260, 8.000) to (4.240, 4.000)\nV 120.0 kN / 1.50 m\nDouble-click to edit"));
    // Column 1, the length, is the one cell that takes typing. The other three are changed through
    // the dialog.
    for (int c = 0; c < 4; ++c)
        QCOMPARE(bool(table->item(1, c)->flags() & Qt::ItemIsEditable), c == 1);
    QCOMPARE(table->item(0, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
}

// The height follows the row count between a floor of 5 rows and a ceiling of 10: 0 and 2 rows
// give 5, 7 gives 7, 12 gives 10.
void TestReinforcePage::tableHeightFollowsTheRows_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("shownRows");
    QTest::newRow("empty: room for five") << 0 << 5;
    QTest::newRow("two: room for five") << 2 << 5;
    QTest::newRow("seven") << 7 << 7;
    QTest::newRow("twelve: ten, then it scrolls") << 12 << 10;
}

void TestReinforcePage::tableHeightFollowsTheRows() {
    QFETCH(int, rows);
    QFETCH(int, shownRows);
    Reinforce f;
    f.setElements(Elements(std::size_t(rows), anchor(0, 0, 1, 1)));
    QTableWidget *table = f.table();
    const int rowHeight = table->verticalHeader()->defaultSectionSize();
    // Rows, header and the frame's two edges. Taking the sizes from the table itself keeps the
    // test independent of the platform's style.
    int expected = shownRows * rowHeight + table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    // When the columns are wider than the table, the horizontal bar needs room of its own, or it
    // would cover part of the last row.
    if (table->horizontalScrollBar()->maximum() > 0)
        expected += table->horizontalScrollBar()->sizeHint().height();
    QCOMPARE(table->height(), expected);
    // Minimum and maximum are equal, which pins the height so that a layout cannot change it.
    QCOMPARE(table->minimumHeight(), expected);
    QCOMPARE(table->maximumHeight(), expected);
}

void TestReinforcePage::addPlacesTheNewElement_data() {
    QTest::addColumn<Points>("points");
    QTest::addColumn<QList<double>>("ends");
    // With no points the ends still have a place: centre (-5, 2.5), 1.5 m to each side and 0.75 m
    // up and down. That fits the same shares as in the row below for a section 10 m wide and 5 m
    // high.
    QTest::newRow("empty section") << Points{} << QList<double>{-6.5, 3.25, -3.5, 1.75};
    // The points span 0 to 100 across and 0 to 20 up. The ends lie 15% of each span from the
    // centre (50, 10): 50 - 15 = 35 and 10 + 3 = 13, then 50 + 15 = 65 and 10 - 3 = 7.
    QTest::newRow("across the section") << Points{{1, 0, 0}, {2, 100, 20}, {3, 40, 5}} << QList<double>{35, 13, 65, 7};
}

void TestReinforcePage::addPlacesTheNewElement() {
    QFETCH(Points, points);
    QFETCH(QList<double>, ends);
    Reinforce f;
    f.e.edit().points = points;
    // The points were written straight into the document, so they get a step of their own.
    // Otherwise they would become part of the Add step, and undoing it would remove them as well.
    f.e.document.pushSnapshotIfChanged(QStringLiteral("Set up"));
    const int steps = f.e.undoStack.count();

    // Cancelled, nothing changes.
    f.page->onAddReinforcement();
    QCOMPARE(f.dialogsOpened, 1);
    QVERIFY(f.elements().empty());
    QCOMPARE(f.e.undoStack.count(), steps);

    Reinforcement shown;
    bool newElement = false;
    // Answers the dialog in place of a user, and first notes what it opened with, so the proposed
    // ends are checked as the user would see them.
    f.answer = [&shown, &newElement](tarvelo::ReinforcementDialog &dialog) {
        shown = dialog.element();
        newElement = dialog.newElement;
        return int(QDialog::Accepted);
    };
    f.page->onAddReinforcement();
    QVERIFY(newElement);
    samePoint(shown.x1, shown.y1, ends[0], ends[1]);
    samePoint(shown.x2, shown.y2, ends[2], ends[3]);
    QCOMPARE(f.elements().size(), std::size_t(1));
    const Reinforcement &added = f.elements()[0];
    QCOMPARE(added.capacity, 50.0);
    QCOMPARE(added.type, 0);
    QCOMPARE(added.capacity_mode, 0);
    QVERIFY(!added.fos_dependent);
    QCOMPARE(f.table()->rowCount(), 1);
    QCOMPARE(f.e.canvas.scene().reinforcements.size(), std::size_t(1));
    QCOMPARE(f.lastStep(), QStringLiteral("Add Reinforcement"));
    // One undo has to bring back the list, the table and the section together.
    f.e.undoStack.undo();
    QVERIFY(f.elements().empty());
    QCOMPARE(f.table()->rowCount(), 0);
    QVERIFY(f.e.canvas.scene().reinforcements.empty());
}

// Adding and then drawing makes two undo steps: the element with its dialog values, then its new
// ends.
void TestReinforcePage::addThenDrawOnCanvas() {
    Reinforce f;
    f.setElements({anchor(0, 0, 1, 1)});
    // Sets the capacity and then asks for drawing, so the dialog is accepted with drawRequested
    // on.
    f.answer = [](tarvelo::ReinforcementDialog &dialog) {
        // The capacity chosen in the dialog stays when the ends are drawn.
        dialog.findChild<QStackedWidget *>(QStringLiteral("reinfModePages"))
            ->widget(0)
            ->findChild<tarvelo::PreciseSpinBox *>()
            ->setValue(80.0);
        return drawOnCanvas(dialog);
    };
    f.page->onAddReinforcement();
    QCOMPARE(f.lastStep(), QStringLiteral("Add Reinforcement"));
    QVERIFY(f.e->drawingReinforcement());
    // The target is the index in the list of the element being drawn. The new one is at 1, after
    // the one that was there.
    QCOMPARE(f.e->reinforcementDrawTarget(), 1);
    QVERIFY(!f.page->cancelReinforcementButton()->isHidden());
    // The element whose ends are being picked is not drawn meanwhile.
    QCOMPARE(f.e.canvas.scene().reinforcements.size(), std::size_t(1));

    // Whatever its name says, this slot takes the section clicks for reinforcement as well while
    // that drawing is on.
    f.e->onCanvasPointClickedForNewRegion(10, 20);
    f.e->onCanvasPointClickedForNewRegion(30, 5);
    // The second end finishes the drawing without a further action by the user.
    QVERIFY(!f.e->drawingReinforcement());
    QCOMPARE(f.elements().size(), std::size_t(2));
    samePoint(f.elements()[1].x1, f.elements()[1].y1, 10, 20);
    samePoint(f.elements()[1].x2, f.elements()[1].y2, 30, 5);
    QCOMPARE(f.elements()[1].capacity, 80.0);
    QCOMPARE(f.lastStep(), QStringLiteral("Draw Reinforcement"));
    QCOMPARE(f.e.canvas.scene().reinforcements.size(), std::size_t(2));
    // The message counts from 1, so index 1 is called reinforcement 2.
    QCOMPARE(f.e.status(), QStringLiteral("Ends of reinforcement 2 placed; its other values are kept."));
    // The first undo takes back the drawn ends and leaves the added element with its 80 kN/m; the
    // second removes the element.
    f.e.undoStack.undo();
    QCOMPARE(f.elements()[1].capacity, 80.0);
    QVERIFY(f.elements()[1].x1 != 10.0);
    f.e.undoStack.undo();
    QCOMPARE(f.elements().size(), std::size_t(1));
}

void TestReinforcePage::drawByTwoClicks() {
    Reinforce f;
    f.setElements({});
    // A target of -1 stands for a new element; an index from 0 up redraws the ends of an existing
    // one.
    f.pageServices.startReinforcementDrawing(-1);
    QVERIFY(f.e.canvas.editingState().drawingEnabled);
    QVERIFY(f.e->anySectionToolActive());
    QCOMPARE(f.linked.drawBar->text, QStringLiteral("Reinforcement: click both ends"));
    QCOMPARE(f.e.status(), QStringLiteral("Click the two ends of the reinforcement on the Cross Section tab."));
    f.e->onCanvasPointClickedForNewRegion(2, 3);
    QCOMPARE(f.e.status(), QStringLiteral("Now click the other end."));
    // The first click is kept as a preview and nothing is added to the list yet.
    QCOMPARE(f.e.canvas.editingState().drawingPreview.size(), std::size_t(1));
    // A click on the same spot is the same end.
    f.e->onCanvasPointClickedForNewRegion(2 + 1e-8, 3);
    QVERIFY(f.e->drawingReinforcement());
    QVERIFY(f.elements().empty());
    // Finishing has to clean up the whole tool: drawing off on the canvas, preview empty and the
    // Cancel button hidden again.
    f.e->onCanvasPointClickedForNewRegion(12, -1);
    QVERIFY(!f.e->drawingReinforcement());
    QVERIFY(!f.e.canvas.editingState().drawingEnabled);
    QVERIFY(f.e.canvas.editingState().drawingPreview.empty());
    QVERIFY(f.page->cancelReinforcementButton()->isHidden());
    QCOMPARE(f.elements().size(), std::size_t(1));
    const Reinforcement &added = f.elements()[0];
    samePoint(added.x1, added.y1, 2, 3);
    samePoint(added.x2, added.y2, 12, -1);
    // No dialog was opened, so the element has the values a new one starts with: 50 kN/m and no
    // F.S. tick, the same as through Add.
    QCOMPARE(added.capacity, 50.0);
    QVERIFY(!added.fos_dependent);
    QCOMPARE(f.table()->rowCount(), 1);
    QCOMPARE(f.lastStep(), QStringLiteral("Draw Reinforcement"));
    QCOMPARE(f.e.status(),
             QStringLiteral("Reinforcement added (T = 50 kN/m, Anchor); edit its capacity and type in the table."));
    f.e.undoStack.undo();
    QVERIFY(f.elements().empty());
    QCOMPARE(f.table()->rowCount(), 0);
}

void TestReinforcePage::drawingCancelled() {
    Reinforce f;
    f.setElements({anchor(0, 0, 1, 1)});
    // Noted before the first drawing. None of the cancelled drawings below may leave an undo step.
    const int steps = f.e.undoStack.count();
    // A right click cancels, with the click taken so far.
    f.pageServices.startReinforcementDrawing(0);
    // The one element is the target here, so it leaves the section while its ends are being
    // picked.
    QCOMPARE(f.e.canvas.scene().reinforcements.size(), std::size_t(0));
    f.e->onCanvasPointClickedForNewRegion(5, 5);
    f.e->onCanvasDrawingFinishRequested();
    QVERIFY(!f.e->drawingReinforcement());
    // Without this reset the element would stay hidden, or the next drawing might take it for its
    // target.
    QCOMPARE(f.e->reinforcementDrawTarget(), -1);
    QCOMPARE(f.e.status(), QStringLiteral("Reinforcement drawing canceled."));
    QVERIFY(f.page->cancelReinforcementButton()->isHidden());
    QCOMPARE(f.e.canvas.scene().reinforcements.size(), std::size_t(1)); // shown again
    // The page's button, and another tool starting, cancel too.
    f.pageServices.startReinforcementDrawing(-1);
    f.page->cancelReinforcementButton()->click();
    QVERIFY(!f.e->drawingReinforcement());
    f.pageServices.startReinforcementDrawing(-1);
    // Starting the split line has to end the reinforcement drawing first, since both take clicks
    // on the section.
    f.e->onDrawSplitLineClicked();
    QVERIFY(!f.e->drawingReinforcement());
    // Ends the split line too, so the Escape part below starts with no other tool on.
    f.e->onCancelSplitLine();
    // Escape says the drawing was cancelled.
    f.pageServices.startReinforcementDrawing(-1);
    f.e->onEscapePressed();
    QVERIFY(!f.e->drawingReinforcement());
    QCOMPARE(f.e.status(), QStringLiteral("Drawing cancelled."));
    QCOMPARE(f.elements().size(), std::size_t(1));
    QCOMPARE(f.e.undoStack.count(), steps);
}

void TestReinforcePage::editOneOrSeveral_data() {
    QTest::addColumn<QList<int>>("picked");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<QString>("title");
    // Opening a row that is among the picked ones applies the dialog to each of them, and the
    // title says to how many.
    QTest::newRow("row 5 among 2 and 5") << QList<int>{2, 5} << 5 << QList<int>{2, 5}
                                         << QStringLiteral("Reinforcement Element: applying to 2 elements");
    // Opening a row outside the selection changes that row alone; the picked rows 2 and 5 stay as
    // they are.
    QTest::newRow("row 7, not picked") << QList<int>{2, 5} << 7 << QList<int>{7}
                                       << QStringLiteral("Reinforcement Element");
}

void TestReinforcePage::editOneOrSeveral() {
    QFETCH(QList<int>, picked);
    QFETCH(int, row);
    QFETCH(QList<int>, changed);
    QFETCH(QString, title);
    Reinforce f;
    Elements start;
    // Element k starts at x = k, so each row's ends can be told from the others'.
    for (int k = 0; k < 8; ++k)
        start.push_back(anchor(k, 0, k, -5));
    f.setElements(start);
    f.pickRows({picked.begin(), picked.end()});
    f.answer = [](tarvelo::ReinforcementDialog &dialog) {
        capacityField(dialog, 75.0);
        dialog.findChild<tarvelo::PreciseSpinBox *>(QStringLiteral("reinfX1"))->setValue(-20.0);
        return int(QDialog::Accepted);
    };
    // The signal is sent directly because a real double click would first change the selection.
    // Column 0 is used, as column 1 is edited in place.
    Q_EMIT f.table()->cellDoubleClicked(row, 0);
    QCOMPARE(f.dialogTitle, title);
    for (int k = 0; k < 8; ++k) {
        const bool isChanged = changed.contains(k);
        QCOMPARE(f.elements()[std::size_t(k)].capacity, isChanged ? 75.0 : 50.0);
        // The row opened takes the dialog's ends; the others keep their own.
        QCOMPARE(f.elements()[std::size_t(k)].x1, k == row ? -20.0 : double(k));
        QCOMPARE(f.elements()[std::size_t(k)].x2, double(k));
    }
    QCOMPARE(f.table()->item(row, 3)->text(), QStringLiteral("T = 75.00 kN/m"));
    QCOMPARE(f.pageServices.status, QStringLiteral("Reinforcement changed: run the analysis again (F5) to refresh "
                                                   "results."));
    QCOMPARE(f.lastStep(), QStringLiteral("Edit Reinforcement"));
    // Several elements were changed in one step, so one undo has to restore them all.
    f.e.undoStack.undo();
    for (int k = 0; k < 8; ++k)
        QCOMPARE(f.elements()[std::size_t(k)].capacity, 50.0);
    QCOMPARE(f.table()->item(row, 3)->text(), QStringLiteral("T = 50.00 kN/m"));
}

void TestReinforcePage::lengthColumnIsEditedInPlace() {
    Reinforce f;
    f.setElements({anchor(0, 0, 3, 4)});
    // Column 1 takes typing on a double click, so the dialog must stay closed there.
    Q_EMIT f.table()->cellDoubleClicked(0, 1);
    QCOMPARE(f.dialogsOpened, 0);
    // Edit... opens the current row, as a double click on it would.
    f.table()->setCurrentCell(0, 2);
    f.page->findChild<QPushButton *>(QStringLiteral("reinforcementEdit"))->click();
    QCOMPARE(f.dialogsOpened, 1);
}

void TestReinforcePage::cloneAppendsCopiesOfThePicked() {
    Reinforce f;
    Reinforcement second = anchor(1, 1, 2, 2, 70);
    // A bonded element with a diameter differs from the others in more than capacity, so a copy
    // that left fields behind would be noticed.
    second.capacity_mode = 1;
    second.bond_diameter = 0.2;
    f.setElements({anchor(0, 0, 1, 1, 10), second, anchor(2, 2, 3, 3, 20), anchor(3, 3, 4, 4, 30)});
    // Picked in the order 3, then 1.
    f.pickRows({3, 1});
    f.page->onCloneReinforcement();
    QCOMPARE(f.elements().size(), std::size_t(6));
    // The copies follow the order of the list, not of picking: index 4 copies element 1 with 70
    // kN/m and index 5 copies element 3 with 30.
    QCOMPARE(f.elements()[4].capacity, 70.0);
    QCOMPARE(f.elements()[4].bond_diameter, 0.2);
    QCOMPARE(f.elements()[4].x1, 1.0);
    QCOMPARE(f.elements()[5].capacity, 30.0);
    // The copies become the selection, with the first one as the current row, so that Edit... or a
    // double click goes on from there.
    QCOMPARE(f.page->selectedRows(), (std::vector<int>{4, 5}));
    QCOMPARE(f.table()->currentRow(), 4);
    QCOMPARE(f.pageServices.status,
             QStringLiteral("2 reinforcement element(s) cloned at the end of the list; double-click to edit."));
    QCOMPARE(f.lastStep(), QStringLiteral("Clone Reinforcement"));
    f.e.undoStack.undo();
    QCOMPARE(f.elements().size(), std::size_t(4));
    QCOMPARE(f.table()->rowCount(), 4);
}

void TestReinforcePage::deleteRemovesEveryPickedRowInOneStep() {
    Reinforce f;
    f.setElements({anchor(0, 0, 1, 1, 10), anchor(1, 1, 2, 2, 20), anchor(2, 2, 3, 3, 30), anchor(3, 3, 4, 4, 40)});
    const int steps = f.e.undoStack.count();
    // Picked as 2 and then 0. Removing 0 first would move element 2 to index 1, so the result
    // shows whether the shift is handled: 20 and 40 must remain.
    f.pickRows({2, 0});
    f.page->findChild<QPushButton *>(QStringLiteral("reinforcementDelete"))->click();
    QCOMPARE(f.elements().size(), std::size_t(2));
    QCOMPARE(f.elements()[0].capacity, 20.0);
    QCOMPARE(f.elements()[1].capacity, 40.0);
    QCOMPARE(f.table()->rowCount(), 2);
    QCOMPARE(f.e.canvas.scene().reinforcements.size(), std::size_t(2));
    // Two rows gone, one step more.
    QCOMPARE(f.e.undoStack.count(), steps + 1);
    QCOMPARE(f.lastStep(), QStringLiteral("Delete Reinforcement"));
    f.e.undoStack.undo();
    QCOMPARE(f.elements().size(), std::size_t(4));
    QCOMPARE(f.elements()[2].capacity, 30.0);
    QCOMPARE(f.table()->rowCount(), 4);
}

// The buttons are greyed without a selection, so the slots are called directly. They have to check
// for themselves, as they can be reached by other ways than the button.
void TestReinforcePage::pickedButtonsRefuseWithoutRows() {
    Reinforce f;
    f.setElements({anchor(0, 0, 1, 1)});
    const int steps = f.e.undoStack.count();
    f.page->onCloneReinforcement();
    QCOMPARE(f.pageServices.statusKind, tarvelo::StatusKind::Error);
    QCOMPARE(f.pageServices.status, QStringLiteral("Select a reinforcement row to clone first."));
    f.page->onDeleteReinforcement();
    QCOMPARE(f.pageServices.status, QStringLiteral("Select a reinforcement row to delete first."));
    QCOMPARE(f.elements().size(), std::size_t(1));
    QCOMPARE(f.e.undoStack.count(), steps);
}

void TestReinforcePage::lengthEdit_data() {
    QTest::addColumn<Reinforcement>("element");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<double>>("secondEnd"); // empty: refused
    QTest::addColumn<QString>("message");
    const QString notLength = QStringLiteral("L must be a length greater than 0 m.");
    const Reinforcement e = anchor(0, 0, 3, 4);
    // The element runs from (0, 0) to (3, 4), 5 m long with direction (0.6, 0.8). A length of 10
    // puts the second end at (6, 8), and 2.5 puts it at (1.5, 2).
    QTest::newRow("10 along the element") << e << QStringLiteral("10") << QList<double>{6, 8} << QString();
    QTest::newRow("shorter, with blanks") << e << QStringLiteral(" 2.5 ") << QList<double>{1.5, 2} << QString();
    QTest::newRow("text") << e << QStringLiteral("abc") << QList<double>{} << notLength;
    QTest::newRow("zero") << e << QStringLiteral("0") << QList<double>{} << notLength;
    QTest::newRow("negative") << e << QStringLiteral("-2") << QList<double>{} << notLength;
    // Qt reads "inf" and "nan" as numbers, so a check that the text converts is not enough to
    // refuse them.
    QTest::newRow("inf") << e << QStringLiteral("inf") << QList<double>{} << notLength;
    QTest::newRow("nan") << e << QStringLiteral("nan") << QList<double>{} << notLength;
    // With both ends on one point there is no direction to scale, so the message differs even
    // though 5 is a valid length.
    QTest::newRow("ends on one point")
        << anchor(2, 2, 2, 2) << QStringLiteral("5") << QList<double>{}
        << QStringLiteral("This element's two ends are the same point: it has no direction to lengthen along. Edit "
                          "its ends instead.");
    // Typing the length already there is not an error: no message, and no empty undo step either.
    QTest::newRow("the same length") << e << QStringLiteral("5") << QList<double>{} << QString();
}

void TestReinforcePage::lengthEdit() {
    QFETCH(Reinforcement, element);
    QFETCH(QString, typed);
    QFETCH(QList<double>, secondEnd);
    QFETCH(QString, message);
    Reinforce f;
    f.setElements({element});
    // Kept to check that a refused text gives way to the old one in the cell.
    const QString shown = f.table()->item(0, 1)->text();
    const int steps = f.e.undoStack.count();
    // Setting the item's text reports a change just as typing into the cell does.
    f.table()->item(0, 1)->setText(typed);
    if (!secondEnd.isEmpty()) {
        samePoint(f.elements()[0].x2, f.elements()[0].y2, secondEnd[0], secondEnd[1]);
        // The first end stays where it is; the length is changed by moving the second.
        samePoint(f.elements()[0].x1, f.elements()[0].y1, element.x1, element.y1);
        QCOMPARE(f.lastStep(), QStringLiteral("Change Reinforcement Length"));
        f.e.undoStack.undo();
        samePoint(f.elements()[0].x2, f.elements()[0].y2, element.x2, element.y2);
        return;
    }
    QCOMPARE(f.e.undoStack.count(), steps);
    QCOMPARE(f.table()->item(0, 1)->text(), shown);
    samePoint(f.elements()[0].x2, f.elements()[0].y2, element.x2, element.y2);
    // The row with the same length reaches this point with no message, so the status is not
    // checked for it.
    if (!message.isEmpty()) {
        QCOMPARE(f.pageServices.statusKind, tarvelo::StatusKind::Error);
        QCOMPARE(f.pageServices.status, message);
    }
}

void TestReinforcePage::pasteAndCopyRows() {
    Reinforce f;
    Reinforcement kept = anchor(0, 0, 1, 1, 99);
    f.setElements({kept});
    // The shared coordinate tables know this table by its widget. Four columns are registered, the
    // two ends, although the table shows type, length, span and capacity.
    const tarvelo::CoordinateTables::XYTable *entry = f.tables.xyTableFor(f.table());
    QVERIFY(entry);
    QCOMPARE(entry->title, QStringLiteral("Reinforcement"));
    QCOMPARE(entry->columns, 4);
    // Three separators in one text: tabs, semicolons and blanks. The third row has an inf and
    // should be dropped.
    QApplication::clipboard()->setText(QStringLiteral("1\t2\t3\t4\n5;6;7;8\n9 inf 1 1\n"));
    QStringList headers;
    // Pasting opens a modal dialog and waits in it. The timer is set before that and fires inside
    // the dialog's own event loop, where it reads the headers and accepts; without it the test
    // would hang.
    QTimer::singleShot(0, this, [&headers] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const auto *preview = dialog->findChild<QTableWidget *>(QStringLiteral("pastePreview"));
        for (int c = 0; c < preview->columnCount(); ++c)
            headers << preview->horizontalHeaderItem(c)->text();
        dialog->accept();
    });
    // A copy of the entry serves both the paste and the later copy, so neither depends on the
    // pointer into the list of tables.
    const tarvelo::CoordinateTables::XYTable copy = *entry;
    f.tables.pasteIntoTable(copy);
    QCOMPARE(headers, (QStringList{"X1 (m)", "Y1 (m)", "X2 (m)", "Y2 (m)"}));
    // Appended as new elements; the row with a non-finite number is left out.
    QCOMPARE(f.elements().size(), std::size_t(3));
    QCOMPARE(f.elements()[0].capacity, 99.0);
    // One element was there and two rows were accepted, so the second pasted row, 5;6;7;8, is at
    // index 2.
    samePoint(f.elements()[2].x1, f.elements()[2].y1, 5, 6);
    samePoint(f.elements()[2].x2, f.elements()[2].y2, 7, 8);
    QCOMPARE(f.elements()[2].capacity, 50.0);
    QCOMPARE(f.table()->rowCount(), 3);
    QCOMPARE(f.lastStep(), QStringLiteral("Paste Coordinates"));

    // Row 1 is the first pasted element. Copying gives the headers and the plain numbers, so the
    // text can be pasted again.
    f.pickRows({1});
    f.tables.copyTableRows(copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("X1 (m)\tY1 (m)\tX2 (m)\tY2 (m)\n1\t2\t3\t4\n"));

    // The two pasted rows go with a single undo.
    f.e.undoStack.undo();
    QCOMPARE(f.elements().size(), std::size_t(1));
}

void TestReinforcePage::canvasShowsTheElements() {
    Reinforce f;
    Reinforcement pile = anchor(0, 0, 0, -5);
    // Type 1 decides before the mode is looked at. With type 0, mode 2 is drawn as a sheet, kind
    // 2, and the dowel of mode 3 as an ordinary anchor, kind 0.
    pile.type = 1;
    pile.capacity_mode = 2; // a pile is drawn as a pile whatever its mode
    Reinforcement sheet = anchor(1, 1, 9, 1);
    sheet.capacity_mode = 2;
    Reinforcement dowel = anchor(2, 2, 3, 3);
    dowel.capacity_mode = 3;
    f.setElements({pile, sheet, dowel});
    const auto &items = f.e.canvas.scene().reinforcements;
    QCOMPARE(items.size(), std::size_t(3));
    QCOMPARE(items[0].kind, 1);
    QCOMPARE(items[1].kind, 2);
    QCOMPARE(items[2].kind, 0);
    QCOMPARE(items[1].x2, 9.0);
    f.pickRows({1});
    QVERIFY(!f.e.canvas.scene().reinforcements[0].selected);
    QVERIFY(f.e.canvas.scene().reinforcements[1].selected);
    // Emptying the list has to clear the section too, so no old element is left drawn.
    f.setElements({});
    QVERIFY(f.e.canvas.scene().reinforcements.empty());
}

void TestReinforcePage::dragAnEnd() {
    Reinforce f;
    f.setElements({anchor(0, 0, 1, 1), anchor(5, 5, 8, 2)});
    // The canvas moves the second end of element 1 and reports it.
    f.e.canvas.setPointWorldPos(kind::kReinforcementEnd, tarvelo::packItemEnd(1, 1), 10, 0);
    samePoint(f.elements()[1].x2, f.elements()[1].y2, 10, 0);
    samePoint(f.elements()[1].x1, f.elements()[1].y1, 5, 5);
    // During the drag the element itself already follows, as checked above. The end of the drag is
    // sent by hand here, before the table text and the undo step are checked.
    Q_EMIT f.e.canvas.boundaryDragFinished();
    QCOMPARE(f.table()->item(1, 2)->text(), QStringLiteral("(5.0, 5.0) to (10.0, 0.0)"));
    QCOMPARE(f.lastStep(), QStringLiteral("Move Point"));
    f.e.undoStack.undo();
    samePoint(f.elements()[1].x2, f.elements()[1].y2, 8, 2);
    QCOMPARE(f.e.canvas.scene().reinforcements[1].x2, 8.0);
    QCOMPARE(f.table()->item(1, 2)->text(), QStringLiteral("(5.0, 5.0) to (8.0, 2.0)"));
}

void TestReinforcePage::moveOffsetMovesPickedRows() {
    Reinforce f;
    f.setElements({anchor(0, 0, 1, 1), anchor(5, 5, 8, 2)});
    f.pickRows({1});
    QDialog *dialog = f.e->buildMoveOffsetDialog();
    // The picked table row has become the selection on the section, and its two ends count as one
    // object.
    QCOMPARE(f.e.canvas.selectedObjectCount(), 1);
    dialog->findChild<QDoubleSpinBox *>(QStringLiteral("dx"))->setValue(2.0);
    dialog->findChild<QDoubleSpinBox *>(QStringLiteral("dy"))->setValue(-1.0);
    QVERIFY(f.e->applyMoveOffsetDialog(dialog));
    // Both ends move by (2, -1): (5, 5) to (7, 4) and (8, 2) to (10, 1). The row that was not
    // picked keeps its ends.
    samePoint(f.elements()[1].x1, f.elements()[1].y1, 7, 4);
    samePoint(f.elements()[1].x2, f.elements()[1].y2, 10, 1);
    samePoint(f.elements()[0].x2, f.elements()[0].y2, 1, 1);
    QCOMPARE(f.lastStep(), QStringLiteral("Move Point"));
    f.e.undoStack.undo();
    samePoint(f.elements()[1].x1, f.elements()[1].y1, 5, 5);
    // The dialog was built but never run, so the test deletes it itself.
    delete dialog;
}

void TestReinforcePage::deleteOnTheSection() {
    Reinforce f;
    f.setElements({anchor(0, 0, 1, 1, 10), anchor(5, 5, 8, 2, 20), anchor(2, 2, 3, 3, 30)});
    // Delete Object on the body or an end of element 2 (number 2 in the table).
    Q_EMIT f.e.canvas.objectDeleteRequested(kind::kReinforcementEnd, tarvelo::packItemEnd(1, 1));
    QCOMPARE(f.elements().size(), std::size_t(2));
    QCOMPARE(f.elements()[1].capacity, 30.0);
    QCOMPARE(f.table()->rowCount(), 2);
    QCOMPARE(f.e.canvas.scene().reinforcements.size(), std::size_t(2));
    // Step and message use the number seen in the table, so index 1 is Reinforcement 2.
    QCOMPARE(f.lastStep(), QStringLiteral("Delete Reinforcement 2"));
    QCOMPARE(f.e.status(), QStringLiteral("Reinforcement 2 deleted. Ctrl+Z undoes."));
    f.e.undoStack.undo();
    QCOMPARE(f.elements().size(), std::size_t(3));
    QCOMPARE(f.table()->rowCount(), 3);
    // An item beyond the list deletes nothing.
    Q_EMIT f.e.canvas.objectDeleteRequested(kind::kReinforcementEnd, tarvelo::packItemEnd(7, 0));
    QCOMPARE(f.elements().size(), std::size_t(3));
    QCOMPARE(f.e.status(), QStringLiteral("Nothing deletable under the cursor."));
}

void TestReinforcePage::deleteInASelection() {
    Reinforce f;
    f.setElements({anchor(0, 0, 1, 1, 10), anchor(5, 5, 8, 2, 20), anchor(2, 2, 3, 3, 30)});
    f.e.edit().textAnnotations.push_back({1, 1, QStringLiteral("note")});
    // The note was put straight into the document, so the canvas has to be brought up to date
    // before the note can be selected on it.
    f.e->updateCanvasFromInputs();
    // Gives the note its own step, so undoing the deletion below does not remove it as well.
    f.e.document.pushSnapshotIfChanged(QStringLiteral("Set up"));
    const int steps = f.e.undoStack.count();
    // One end is enough to name an element. Elements 0 and 2 are chosen so that removing the first
    // shifts the other; 20 kN/m must be the one left.
    f.e.canvas.addObjectToSelection(kind::kReinforcementEnd, tarvelo::packItemEnd(0, 0));
    f.e.canvas.addObjectToSelection(kind::kReinforcementEnd, tarvelo::packItemEnd(2, 0));
    f.e.canvas.addObjectToSelection(kind::kText, 0);
    f.e->onDeleteSelection();
    QCOMPARE(f.elements().size(), std::size_t(1));
    QCOMPARE(f.elements()[0].capacity, 20.0);
    QVERIFY(f.e.state().textAnnotations.empty());
    QCOMPARE(f.table()->rowCount(), 1);
    // Elements and text go in one step, though they come from different lists.
    QCOMPARE(f.e.undoStack.count(), steps + 1);
    QCOMPARE(f.lastStep(), QStringLiteral("Delete Selection"));
    // The message counts elements and not ends: two reinforcement elements and one text.
    QCOMPARE(f.e.status(), QStringLiteral("Deleted 2 reinforcement element(s), 1 text(s). Ctrl+Z undoes."));
    f.e.undoStack.undo();
    QCOMPARE(f.elements().size(), std::size_t(3));
    QCOMPARE(f.table()->rowCount(), 3);
    // One element alone (its two ends) goes the same way.
    f.e.canvas.addObjectToSelection(kind::kReinforcementEnd, tarvelo::packItemEnd(1, 0));
    f.e->onDeleteSelection();
    QCOMPARE(f.elements().size(), std::size_t(2));
    // Elements 0 and 2 remain, so the one with 30 kN/m has moved up to index 1.
    QCOMPARE(f.elements()[1].capacity, 30.0);
}

// Supplies main() with the application object that the page, the canvas and the clipboard need. As
// the class is declared in this source file, its moc output is included after it.
QTEST_MAIN(TestReinforcePage)
#include "tst_reinforcepage.moc"
