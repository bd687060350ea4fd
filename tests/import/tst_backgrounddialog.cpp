// The background drawing's tool window: what it enables, how it reads its table, the dpi change
// that keeps the drawing in place, picking, locking and fitting.
#include "import/BackgroundImageDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using tarvelo::BackgroundImageDialog;
using tarvelo::BackgroundImageState;

namespace {

// Compares the whole text, and the first match in the dialog's object tree wins. Callers use the
// result directly without testing for nullptr, so the texts passed here have to stay equal to the
// ones the dialog puts on its buttons.
QPushButton *button(BackgroundImageDialog &dialog, const QString &text) {
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QCheckBox *check(BackgroundImageDialog &dialog, const QString &text) {
    for (QCheckBox *b : dialog.findChildren<QCheckBox *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Found by object name, so the dialog has to keep that name. The tests fetch the table and its
// items afresh for each check instead of holding on to an item, because adding a point rebuilds
// the rows.
QTableWidget *table(BackgroundImageDialog &dialog) {
    return dialog.findChild<QTableWidget *>(QStringLiteral("backgroundPointsTable"));
}

// The method combo is recognised by having no object name, while the direction combo is called
// backgroundXDirection. Naming the method combo, or adding another unnamed combo ahead of it,
// would break this lookup.
QComboBox *methodCombo(BackgroundImageDialog &dialog) {
    for (QComboBox *c : dialog.findChildren<QComboBox *>())
        if (c->objectName().isEmpty())
            return c;
    return nullptr;
}

// A picture with three rows at 0.1 m a pixel, pixel (0, 0) at (0, 50), the last without its y.
BackgroundImageState picture() {
    // The complete rows follow x = 0.1 u and y = 50 - 0.1 v: pixel (100, 100) gives (10, 40).
    // Page, dpi, method, placement and lock keep their defaults, and the tests that need others
    // set them on the returned copy.
    BackgroundImageState state;
    state.file = QStringLiteral("/drawings/section A.png");
    state.points = {{0, 0, 0.0, 50.0}, {100, 100, 10.0, 40.0}, {200, 0, 20.0, std::nullopt}};
    return state;
}

// Every signal of the dialog, counted by name.
struct Spies {
    // Counting starts at construction, so where this is declared decides what is counted: before
    // setState it catches signals sent while the fields are filled, after it only those of the
    // action under test.
    explicit Spies(BackgroundImageDialog &d)
        : edited(&d, &BackgroundImageDialog::stateEdited), open(&d, &BackgroundImageDialog::openRequested),
          source(&d, &BackgroundImageDialog::imageSourceEdited), picking(&d, &BackgroundImageDialog::pickingChanged),
          remove(&d, &BackgroundImageDialog::removeRequested) {}
    // Used where no signal of any kind may go out, so a failure shows even if the wrong signal was
    // the one sent.
    int total() const { return edited.size() + open.size() + source.size() + picking.size() + remove.size(); }
    QSignalSpy edited, open, source, picking, remove;
};

} // namespace

// Each test builds its own dialog and record, so the tests share no state and can run alone or in
// another order.
class TestBackgroundDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutAFileOnlyOpenAndClose();
    void setStateEmitsNothingAndShowsTheRecord();
    void lockingWhilePickingReleasesThePick();
    // Qt Test pairs this with tableCellsAreRead through the _data suffix and runs that test once
    // for each row added here. Renaming one of the two means renaming both.
    void tableCellsAreRead_data();
    void tableCellsAreRead();
    void valuesKeepTheirPrecisionThroughTheTable();
    void dpiChangeKeepsTheDrawingInPlace();
    void storedDpiBeyondTheFieldShowsAsItIs();
    void pickedPointOpensItsXCell();
    void fitAppliesOnlyWhenItSucceeds();
    void deletePointRemovesTheCurrentRow();
    void pagesCountFromOne();
    void directionOnlyForOneScale();
};

void TestBackgroundDialog::withoutAFileOnlyOpenAndClose() {
    BackgroundImageDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("backgroundImageDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Background image"));
    QVERIFY(!dialog.isModal());
    QVERIFY(dialog.windowFlags().testFlag(Qt::Tool));
    QVERIFY(dialog.findChildren<QLabel *>().size() > 3);
    QStringList labels;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    QVERIFY(labels.contains(QStringLiteral("No image")));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("backgroundSnapInfo"))->text(),
             QStringLiteral("(no lines: not a PDF, or none on the page)"));
    QCOMPARE(dialog.summaryText(), QStringLiteral("Open an image of the section to trace over."));
    QStringList enabled;
    // Walks the widgets a user can operate and notes the enabled ones by button text or class
    // name, so a control wrongly left on is named in the failure. Labels and plain containers are
    // enabled too, but are passed over.
    for (QWidget *w : dialog.findChildren<QWidget *>()) {
        if (!w->isEnabled())
            continue;
        // Check boxes are QAbstractButtons as well, so a "Show" or "Lock" left enabled would join
        // the list by its text.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            enabled << b->text();
        else if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QSlider *>(w) ||
                 qobject_cast<QTableWidget *>(w))
            enabled << QString::fromLatin1(w->metaObject()->className());
    }
    // findChildren returns widgets in object tree order, which moves with the layout. Sorting
    // leaves the comparison to depend on the set of controls alone.
    enabled.sort();
    QCOMPARE(enabled, (QStringList{"Close", "Open..."}));
}

void TestBackgroundDialog::setStateEmitsNothingAndShowsTheRecord() {
    BackgroundImageDialog dialog;
    // Attached before setState on purpose of the check at hand: filling the slider, boxes and
    // table changes their values, and none of those changes may come out as a user's edit.
    Spies spies(dialog);
    BackgroundImageState state = picture();
    state.opacity = 0.05;
    state.visible = false;
    state.method = tarvelo::BackgroundMethod::separate_scales;
    // The arguments after the record are the page count, the load error and the text about the
    // lines found. That last text, not being empty, is enough to enable the snapping box below,
    // even for a .png with page count 0.
    dialog.setState(state, 0, QStringLiteral("Cannot read it"), QStringLiteral("12 lines (3 letter strokes left out)"));
    QCOMPARE(spies.total(), 0);
    QCOMPARE(dialog.findChild<QSlider *>()->value(), 10);
    // The slider shows its least; the record keeps its own value until the slider moves.
    QCOMPARE(dialog.state().opacity, 0.05);
    QVERIFY(!check(dialog, QStringLiteral("Show"))->isChecked());
    QCOMPARE(methodCombo(dialog)->currentIndex(), 1);
    QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("backgroundSnapLines"))->isEnabled());
    QCOMPARE(table(dialog)->rowCount(), 3);
    // Column 0 holds the row number, 1 u, 3 x, 4 y and 5 the residual. Pixels are written with one
    // decimal and metres with three, so the cells are a rounded view of the record.
    QCOMPARE(table(dialog)->item(1, 1)->text(), QStringLiteral("100.0"));
    QCOMPARE(table(dialog)->item(1, 3)->text(), QStringLiteral("10.000"));
    // A missing coordinate is an empty cell, not "0.000", which keeps it apart from a real
    // coordinate of 0.
    QCOMPARE(table(dialog)->item(2, 4)->text(), QString());
    // The number and the residual are worked out by the dialog, so typing into them would have
    // nothing to change in the record.
    QVERIFY(!(table(dialog)->item(0, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(!(table(dialog)->item(0, 5)->flags() & Qt::ItemIsEditable));
    QVERIFY(table(dialog)->item(0, 3)->flags() & Qt::ItemIsEditable);
    QStringList labels;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    QVERIFY(labels.contains(QStringLiteral("section A.png")));
    QVERIFY(labels.contains(QStringLiteral("Cannot read it")));
    // Moved, the slider writes its value.
    dialog.findChild<QSlider *>()->setValue(40);
    // The slider counts in percent: 40 becomes 0.4. One move sends one stateEdited.
    QCOMPARE(dialog.state().opacity, 0.4);
    QCOMPARE(spies.edited.size(), 1);
}

void TestBackgroundDialog::lockingWhilePickingReleasesThePick() {
    BackgroundImageDialog dialog;
    dialog.setState(picture(), 0, QString(), QString());
    Spies spies(dialog);
    dialog.setPicking(true);
    QCOMPARE(spies.picking.size(), 1);
    QCOMPARE(spies.picking.at(0).at(0).toBool(), true);
    // One click has to do three things: set locked in the record, end the pick with
    // pickingChanged(false), and send a single stateEdited. The canvas depends on that second
    // signal to leave its pick mode.
    check(dialog, QStringLiteral("Lock"))->click();
    QVERIFY(dialog.state().locked);
    QVERIFY(!dialog.picking());
    QCOMPARE(spies.picking.size(), 2);
    QCOMPARE(spies.picking.at(1).at(0).toBool(), false);
    QCOMPARE(spies.edited.size(), 1);
    // The list type is spelled out because the entries are pointers to different widget classes,
    // from which a braced list alone could not deduce a common type.
    for (QWidget *w : std::initializer_list<QWidget *>{
             table(dialog), button(dialog, QStringLiteral("Pick point on drawing")),
             button(dialog, QStringLiteral("Delete point")), button(dialog, QStringLiteral("Fit")), methodCombo(dialog),
             dialog.findChild<QComboBox *>(QStringLiteral("backgroundXDirection"))})
        QVERIFY(!w->isEnabled());
    // A pick that arrives while the drawing is locked is dropped: the record keeps its 3 points.
    dialog.addPickedPoint(5, 5);
    QCOMPARE(dialog.state().points.size(), std::size_t(3));
    // Fit ignores a click while locked, even one that reaches it.
    QMetaObject::invokeMethod(button(dialog, QStringLiteral("Fit")), "clicked");
    // click() does nothing on a disabled button, so the signal was invoked by name to get to the
    // dialog's handler. Neither a fit nor a further edit may come of it.
    QVERIFY(!dialog.state().calibrated);
    QCOMPARE(spies.edited.size(), 1);
}

// Typed into a cell: a number is taken whole, an emptied x or y is a coordinate not given, and
// any other text (a decimal comma among them) leaves the value as it was, shown again in its cell,
// with a sentence that says so.
void TestBackgroundDialog::tableCellsAreRead_data() {
    // u, xKnown and x describe the second point as it must stand after the typing. Where xKnown is
    // false, x is only a filler: the test skips comparing it.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("u");
    QTest::addColumn<bool>("xKnown");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("refusal"); // empty: the cell is taken
    const QString again = QStringLiteral("; the cell shows the point's value again.");
    // Builds the expected sentence for column 3. "Point 2" is row index 1, since the dialog
    // numbers its points from 1.
    const auto keptX = [&again](const char *why) { return QStringLiteral("Point 2, x (m): ") + why + again; };
    // Spaces around the number are dropped: " 120.5 " is read as 120.5, and the point's x stays at
    // 10.
    QTest::newRow("a new u") << 1 << " 120.5 " << 120.5 << true << 10.0 << QString();
    QTest::newRow("an emptied x is missing") << 3 << "" << 100.0 << false << 0.0 << QString();
    QTest::newRow("0 is a coordinate") << 3 << "0" << 100.0 << true << 0.0 << QString();
    // A text that is no number is neither the value it stood for nor a missing one: the point
    // keeps its value and the dialog says why.
    QTest::newRow("a u that is no number keeps u")
        << 1 << "abc" << 100.0 << true << 10.0 << "Point 2, u (px): \"abc\" is not a number" + again;
    // Unlike x and y, u is a plain number that cannot be missing, so the emptied cell is refused
    // instead of being stored as a gap.
    QTest::newRow("an emptied u keeps u")
        << 1 << "" << 100.0 << true << 10.0 << "Point 2, u (px): an empty field is no value" + again;
    QTest::newRow("an x that is no number keeps x")
        << 3 << "abc" << 100.0 << true << 10.0 << keptX("\"abc\" is not a number");
    QTest::newRow("a decimal comma is no number")
        << 3 << "1,5" << 100.0 << true << 10.0
        << keptX("\"1,5\" is not a number here, where the decimal separator is \".\"");
    QTest::newRow("an x read in part is none")
        << 3 << "20abc" << 100.0 << true << 10.0 << keptX("\"20abc\" is not a number");
    // A reader that accepts group separators would take this as 1234.5. It is refused with the
    // same sentence as "1,5", so a comma is never given a meaning by guesswork.
    QTest::newRow("a grouped x is none")
        << 3 << "1,234.5" << 100.0 << true << 10.0
        << keptX("\"1,234.5\" is not a number here, where the decimal separator is \".\"");
    // Qt's number parsing accepts "inf", so a successful conversion is not enough: the value has
    // to be finite as well.
    QTest::newRow("infinity is no number") << 3 << "inf" << 100.0 << true << 10.0 << keptX("\"inf\" is not a number");
}

void TestBackgroundDialog::tableCellsAreRead() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(double, u);
    QFETCH(bool, xKnown);
    QFETCH(double, x);
    QFETCH(QString, refusal);
    BackgroundImageDialog dialog;
    dialog.setState(picture(), 0, QString(), QString());
    // This test types through the cell's real editor, which needs a window on the screen, instead
    // of calling setText on the item.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Spies spies(dialog);
    QTableWidget *points = table(dialog);
    // Kept before typing, because a refused cell has to return to exactly this text.
    const QString shown = points->item(1, column)->text();
    points->setCurrentCell(1, column);
    // The view creates the editor as a child of its viewport, which is where the next line looks
    // for it.
    points->editItem(points->item(1, column));
    auto *editor = points->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    // Clears the old text first, which also covers the rows with an empty text: keyClicks then
    // types nothing and the cell is submitted empty.
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return); // the view takes the text once the key has been handled
    auto *message = dialog.findChild<QLabel *>(QStringLiteral("backgroundMessage"));
    QVERIFY(message);
    // The two outcomes leave different traces to wait for: a cell that is taken sends stateEdited,
    // a refused one sends nothing and shows the message label instead.
    if (refusal.isEmpty())
        QTRY_COMPARE(spies.edited.size(), 1);
    else
        QTRY_VERIFY(!message->isHidden());
    QCOMPARE(spies.edited.size(), refusal.isEmpty() ? 1 : 0);
    const tarvelo::BackgroundRefPoint &p = dialog.state().points[1];
    QCOMPARE(p.u, u);
    // Whether x is known is checked first, since an empty optional must not be dereferenced.
    QCOMPARE(p.x.has_value(), xKnown);
    if (xKnown)
        QCOMPARE(*p.x, x);
    if (!refusal.isEmpty()) {
        // A refused text is not left in its cell: the cell shows the value the point keeps.
        QCOMPARE(points->item(1, column)->text(), shown);
        QCOMPARE(message->text(), refusal);
        // The next cell that reads takes the sentence away.
        points->item(1, 2)->setText(QStringLiteral("90"));
        QVERIFY(message->isHidden());
        return;
    }
    // The residuals follow the table: a row without its x is not used.
    if (!xKnown)
        QCOMPARE(points->item(1, 5)->text(),
                 QStringLiteral("not used: one scale needs both x and y (only one known: choose separate x and y "
                                "scales)"));
}

// The cells hold rounded text, so reading a whole row back would turn u = 138.888889 into 138.9.
// The dialog has to keep the stored number for each cell the user did not change, even after the
// table has been rebuilt.
void TestBackgroundDialog::valuesKeepTheirPrecisionThroughTheTable() {
    BackgroundImageState state = picture();
    state.points = {{138.888889, 1805.555556, 0.0, 10.0}};
    BackgroundImageDialog dialog;
    dialog.setState(state, 0, QString(), QString());
    // A line end picked to a fraction of a pixel, and a coordinate typed to the millimetre's tenth.
    dialog.addPickedPoint(1527.777778, 1944.444444);
    table(dialog)->item(1, 3)->setText(QStringLiteral("100.00004"));
    table(dialog)->item(1, 4)->setText(QStringLiteral("0"));
    dialog.addPickedPoint(10.25, 20.75); // rebuilds the table: every cell written again, rounded
    // An edit in another row, made after the rebuild, must not cause rows 0 and 1 to be read again
    // from their rounded cells.
    table(dialog)->item(2, 3)->setText(QStringLiteral("1"));
    const std::vector<tarvelo::BackgroundRefPoint> &points = dialog.state().points;
    QCOMPARE(points[0].u, 138.888889);
    QCOMPARE(points[0].v, 1805.555556);
    QCOMPARE(points[1].u, 1527.777778);
    QCOMPARE(*points[1].x, 100.00004);
    QCOMPARE(table(dialog)->item(1, 3)->text(), QStringLiteral("100.000"));
    // An edited cell still counts.
    table(dialog)->item(0, 1)->setText(QStringLiteral("140"));
    QCOMPARE(dialog.state().points[0].u, 140.0);
    // Keeping the stored number must not go too far: an emptied cell still clears x, though
    // 100.00004 was held for it.
    table(dialog)->item(1, 3)->setText(QStringLiteral(""));
    QVERIFY(!dialog.state().points[1].x);
}

// A resolution stored beyond the field's 50 to 600 (a project of another version) is shown as it
// is, not as 600, and stays in the record.
void TestBackgroundDialog::storedDpiBeyondTheFieldShowsAsItIs() {
    BackgroundImageState state = picture();
    state.file = QStringLiteral("/drawings/plan.pdf");
    state.dpi = 1200.0;
    BackgroundImageDialog dialog;
    dialog.setState(state, 2, QString(), QString());
    // A spin box clamps what it is given to its range, so 1200 can only show if the range reaches
    // that far for this record.
    QCOMPARE(dialog.findChild<QDoubleSpinBox *>(QStringLiteral("backgroundDpi"))->value(), 1200.0);
    QCOMPARE(dialog.state().dpi, 1200.0);
}

// Going from 200 to 400 dpi doubles the pixel coordinates, so the four matrix terms are halved and
// the shift stays. Pixel (100, 100) gives x = 10 + 2 + 3 = 15 before; afterwards (200, 200) gives
// 0.05 * 200 + 0.01 * 200 + 3 = 15.
void TestBackgroundDialog::dpiChangeKeepsTheDrawingInPlace() {
    BackgroundImageState state = picture();
    state.file = QStringLiteral("/drawings/plan.pdf");
    // The off-diagonal terms are not 0, so a change that scaled only a11 and a22 would be caught.
    state.placement = {0.1, 0.02, -0.02, -0.1, 3.0, 50.0};
    BackgroundImageDialog dialog;
    dialog.setState(state, 2, QString(), QString());
    Spies spies(dialog);
    auto *dpi = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("backgroundDpi"));
    QVERIFY(dpi->isEnabled());
    // The field works in whole numbers: 200.3 becomes 200, which is the record's value already, so
    // nothing is rescaled and no new image is asked for.
    dpi->setValue(200.3);
    // setValue from code does not send editingFinished, which a user's Enter or leaving the field
    // would, so the test sends it.
    Q_EMIT dpi->editingFinished();
    QCOMPARE(spies.source.size(), 0);
    QCOMPARE(dialog.state().dpi, 200.0);

    dpi->setValue(400);
    Q_EMIT dpi->editingFinished();
    QCOMPARE(spies.source.size(), 1);
    QCOMPARE(dialog.state().dpi, 400.0);
    // This refers to the dialog's own record, while state is still the test's copy from before the
    // change. The checks below compare the new with the old.
    const slope_stability::ImageCalibration &m = dialog.state().placement;
    QCOMPARE(m.a11, 0.05);
    QCOMPARE(m.a12, 0.01);
    QCOMPARE(m.a21, -0.01);
    QCOMPARE(m.a22, -0.05);
    QCOMPARE(m.tx, 3.0);
    // Includes the third point, whose y is missing: the pixel pair is scaled whether or not the
    // coordinates are known.
    for (std::size_t i = 0; i < state.points.size(); ++i) {
        QCOMPARE(dialog.state().points[i].u, 2 * state.points[i].u);
        QCOMPARE(dialog.state().points[i].v, 2 * state.points[i].v);
        // Each reference pixel lands where it did.
        QCOMPARE(m.to_world(dialog.state().points[i].u, dialog.state().points[i].v),
                 state.placement.to_world(state.points[i].u, state.points[i].v));
    }
    QCOMPARE(table(dialog)->item(1, 1)->text(), QStringLiteral("200.0"));

    // A resolution no page can have is replaced without wiping out the placement.
    state.dpi = 0;
    // This brings back the unscaled placement and points from the test's copy. A factor of 300 / 0
    // has no usable value, so only the dpi may change: a11 stays 0.1 and u stays 100.
    dialog.setState(state, 2, QString(), QString());
    dpi->setValue(300);
    Q_EMIT dpi->editingFinished();
    QCOMPARE(dialog.state().dpi, 300.0);
    QCOMPARE(dialog.state().placement.a11, 0.1);
    QCOMPARE(dialog.state().points[1].u, 100.0);
}

void TestBackgroundDialog::pickedPointOpensItsXCell() {
    BackgroundImageDialog dialog;
    dialog.setState(picture(), 0, QString(), QString());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A value typed but not yet read is kept.
    {
        // With the table's signals blocked the dialog does not hear of the new text, so cell and
        // record differ. Adding a point rebuilds the table, so the cells must be read before that
        // or the 45 is lost.
        const QSignalBlocker quiet(table(dialog));
        table(dialog)->item(2, 4)->setText(QStringLiteral("45"));
    }
    Spies spies(dialog);
    dialog.addPickedPoint(12.5, 30.25);
    // The waiting 45 and the new point go out together as one edit.
    QCOMPARE(spies.edited.size(), 1);
    QCOMPARE(dialog.state().points.size(), std::size_t(4));
    const tarvelo::BackgroundRefPoint &p = dialog.state().points.back();
    QCOMPARE(p.u, 12.5);
    QCOMPARE(p.v, 30.25);
    QVERIFY(!p.x && !p.y);
    QCOMPARE(*dialog.state().points[2].y, 45.0);
    QCOMPARE(table(dialog)->currentRow(), 3);
    QCOMPARE(table(dialog)->currentColumn(), 3);
    // The cell's editor is open.
    auto *editor = table(dialog)->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(table(dialog)->item(3, 5)->text(), QStringLiteral("not used: no x or y"));
}

void TestBackgroundDialog::fitAppliesOnlyWhenItSucceeds() {
    BackgroundImageState state = picture();
    state.points.pop_back();
    state.points[1].y.reset(); // one complete row: no fit
    // A placement that no fit of these points would give, so the check on a11 shows whether the
    // failed fit wrote anything.
    state.placement = {2, 0, 0, -2, 1, 1};
    BackgroundImageDialog dialog;
    dialog.setState(state, 0, QString(), QString());
    Spies spies(dialog);
    button(dialog, QStringLiteral("Fit"))->click();
    QCOMPARE(spies.total(), 0);
    QVERIFY(!dialog.state().calibrated);
    QCOMPARE(dialog.state().placement.a11, 2.0);
    QCOMPARE(dialog.summaryText(), QStringLiteral("A similarity needs two points with both x and y (1 given).\nThe "
                                                  "drawing is not placed yet. Press Fit."));

    // Typed in but not yet read, the missing y counts when Fit is pressed.
    {
        // The same unread state as after typing without leaving the cell: Fit has to read the
        // table before it counts the complete rows.
        const QSignalBlocker quiet(table(dialog));
        table(dialog)->item(1, 4)->setText(QStringLiteral("40"));
    }
    button(dialog, QStringLiteral("Fit"))->click();
    QCOMPARE(spies.edited.size(), 1);
    QVERIFY(dialog.state().calibrated);
    // Two complete points settle a similarity exactly: scale 0.1 with y turned over, so (100, 100)
    // gives x = 10 and y = 50 - 10 = 40. The tolerance allows for rounding in the solution, and
    // the residuals come out as 0.
    const auto [x, y] = dialog.state().placement.to_world(100, 100);
    QVERIFY(qAbs(x - 10.0) < 1e-9 && qAbs(y - 40.0) < 1e-9);
    QVERIFY(dialog.summaryText().endsWith(QStringLiteral("\nThe drawing is placed by its last fit.")));
    QVERIFY(dialog.summaryText().startsWith(QStringLiteral("2 point(s), max residual 0.0000 m, rms 0.0000 m. Two")));
}

void TestBackgroundDialog::deletePointRemovesTheCurrentRow() {
    BackgroundImageDialog dialog;
    dialog.setState(picture(), 0, QString(), QString());
    Spies spies(dialog);
    button(dialog, QStringLiteral("Delete point"))->click();
    QCOMPARE(spies.edited.size(), 0); // no current row
    table(dialog)->setCurrentCell(0, 1);
    button(dialog, QStringLiteral("Delete point"))->click();
    QCOMPARE(spies.edited.size(), 1);
    QCOMPARE(dialog.state().points.size(), std::size_t(2));
    // The former second point moves up to index 0, and the number column starts again from 1.
    QCOMPARE(dialog.state().points[0].u, 100.0);
    QCOMPARE(table(dialog)->item(0, 0)->text(), QStringLiteral("1"));
}

void TestBackgroundDialog::pagesCountFromOne() {
    BackgroundImageState state;
    state.file = QStringLiteral("/drawings/plans.PDF");
    state.page = 2;
    BackgroundImageDialog dialog;
    // The page field is the dialog's QSpinBox. The dpi field is a QDoubleSpinBox, which is not
    // derived from it, so the search cannot return that one.
    auto *page = dialog.findChild<QSpinBox *>();
    // With no usable page count the range shrinks to 1 to 1 and the field is disabled, although
    // the record names page index 2.
    for (int count : {0, -1}) {
        dialog.setState(state, count, QString(), QString());
        QCOMPARE(page->minimum(), 1);
        QCOMPARE(page->maximum(), 1);
        QVERIFY(!page->isEnabled());
    }
    dialog.setState(state, 5, QString(), QString());
    // The record counts pages from 0 and the field from 1: index 2 shows as 3, and setting 4 below
    // stores 3.
    QCOMPARE(page->value(), 3);
    QVERIFY(page->isEnabled());
    Spies spies(dialog);
    page->setValue(4);
    QCOMPARE(spies.source.size(), 1);
    QCOMPARE(dialog.state().page, 3);
    // A picture has no pages and no resolution to set.
    dialog.setState(picture(), 0, QString(), QString());
    QVERIFY(!page->isEnabled());
    QVERIFY(!dialog.findChild<QDoubleSpinBox *>(QStringLiteral("backgroundDpi"))->isEnabled());
    QVERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("backgroundSnapLines"))->isEnabled());
}

void TestBackgroundDialog::directionOnlyForOneScale() {
    BackgroundImageDialog dialog;
    dialog.setState(picture(), 0, QString(), QString());
    auto *direction = dialog.findChild<QComboBox *>(QStringLiteral("backgroundXDirection"));
    QVERIFY(direction->isEnabled());
    Spies spies(dialog);
    methodCombo(dialog)->setCurrentIndex(1);
    QCOMPARE(dialog.state().method, tarvelo::BackgroundMethod::separate_scales);
    QVERIFY(!direction->isEnabled());
    // The third point has x but no y. With separate scales it counts for x, and since u = 0, 100,
    // 200 lie evenly on x = 0, 10, 20 its residual is 0.
    QCOMPARE(table(dialog)->item(2, 5)->text(), QStringLiteral("x 0.0000"));
    methodCombo(dialog)->setCurrentIndex(0);
    direction->setCurrentIndex(1);
    QCOMPARE(dialog.state().xDirection, slope_stability::XDirection::left);
    // One edit for each change: to separate scales, back to one scale, and the direction.
    QCOMPARE(spies.edited.size(), 3);
}

QTEST_MAIN(TestBackgroundDialog)
#include "tst_backgrounddialog.moc"
