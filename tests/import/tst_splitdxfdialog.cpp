// The split-by-DXF-line dialog: each layer's verdict in the table, the line it offers and where
// it is to go, the states of the placement fields, the files it cannot use, and the preview.
#include "../widgets/TestSettings.h"

#include "import/SplitDxfDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>

#include <array>
#include <cmath>

using tarvelo::SplitDxfDialog;

namespace {

// The literals are joined before QStringLiteral sees them, so TARVELO_TEST_DATA must expand to a
// string literal, not to a variable.
QString data(const QString &name) {
    return QStringLiteral(TARVELO_TEST_DATA "/import/") + name;
}

// Searches the whole widget tree for both type and object name. A renamed widget, or one of
// another class, ends the test program at once through qFatal, so callers use the result without a
// null check.
template <typename T> T *child(const SplitDxfDialog &dialog, const char *name) {
    T *found = dialog.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// The entries keep the combo's order, so an entry's place in this list is the index that
// setCurrentIndex() and referenceIndex() use. The list is empty while no usable layer is chosen.
QStringList referenceItems(const SplitDxfDialog &dialog) {
    QStringList items;
    auto *combo = child<QComboBox>(dialog, "dxfPlaceReference");
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QString cell(const SplitDxfDialog &dialog, int row, int column) {
    const QTableWidgetItem *item = child<QTableWidget>(dialog, "dxfSplitLayers")->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

} // namespace

// Each test builds its own dialog or preview. What the tests share is the settings, cleared before
// each one, and the temporary folder, which is not, so drawings written there need names of their
// own.
class TestSplitDxfDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test skips the test functions when initTestCase() fails, so none of them runs without its
    // own settings and a folder to write in.
    void initTestCase() { QVERIFY(settings_.isValid() && dir_.isValid()); }
    // Qt Test calls init() before each test function and before each data row, so a folder
    // remembered by one run is gone in the next.
    void init() { PrivateSettings::clear(); }

    void opensOnTheOnlyUsableLayer();
    void thePlacementFieldsFollowTheChoices();
    void anUnusableLayerSaysWhyAndCannotBePlaced();
    void filesWithoutALineSayWhy_data();
    void filesWithoutALineSayWhy();
    void aTwoPointLineOffersItsTwoEnds();
    void aLayerOutOfReachIsRefusedAndTheOthersStayUsable();
    void aLineFarOffKeepsItsOwnCoordinatesAsTheTarget();
    void openFileLoadsFromTheSourceAndRemembersTheFolder();
    void thePreviewCentresAVerticalLine();

private:
    // A drawing of LINEs on layer L, each (x1, y1, x2, y2), written to the temporary folder.
    QString lines(const QString &name, const std::vector<std::array<double, 4>> &segments) {
        // Opening for writing truncates, so a second drawing under the same name replaces the
        // first.
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        QByteArray text = "0\nSECTION\n2\nENTITIES\n";
        // Each coordinate pair fills groups 10 and 20 for the start and 11 and 21 for the end.
        // arg() writes a double with six significant digits: 2000040 becomes 2.00004e+06, which is
        // still exact, but 2000041 would be rounded. Keep test coordinates within six digits.
        for (const auto &s : segments)
            text += QStringLiteral("0\nLINE\n8\nL\n10\n%1\n20\n%2\n11\n%3\n21\n%4\n")
                        .arg(s[0])
                        .arg(s[1])
                        .arg(s[2])
                        .arg(s[3])
                        .toUtf8();
        text += "0\nENDSEC\n0\nEOF\n";
        file.write(text);
        // The QFile goes out of scope here, which flushes and closes it, so the dialog finds the
        // whole drawing on disk when it opens the path.
        return path;
    }

    PrivateSettings settings_;
    // The folder and its drawings are deleted with the test object, after the last test.
    QTemporaryDir dir_;
};

// The drawing holds a closed shape, a branching layer and one usable line. As the usable one comes
// last, the test shows that the dialog picks by verdict and not simply the first row.
void TestSplitDxfDialog::opensOnTheOnlyUsableLayer() {
    // The second argument is the function that supplies a file to the Open button. It can be empty
    // here because the test calls loadFile() itself.
    SplitDxfDialog dialog(nullptr, {});
    QVERIFY(dialog.loadFile(data(QStringLiteral("split_layers.dxf"))));
    QCOMPARE(child<QLineEdit>(dialog, "dxfSplitFile")->text(), QStringLiteral("split_layers.dxf"));
    QCOMPARE(dialog.fileName(), QStringLiteral("split_layers.dxf"));

    auto *table = child<QTableWidget>(dialog, "dxfSplitLayers");
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(cell(dialog, 0, 0), QStringLiteral("(no layer)"));
    QCOMPARE(cell(dialog, 1, 0), QStringLiteral("BRANCH"));
    QCOMPARE(cell(dialog, 1, 1), QStringLiteral("3"));
    QCOMPARE(cell(dialog, 1, 2), QString()); // no points or length for a refused layer
    QCOMPARE(cell(dialog, 1, 4), QStringLiteral("0.000, 10.000"));
    QCOMPARE(cell(dialog, 1, 5), QStringLiteral("20.000, 25.000"));
    QVERIFY(cell(dialog, 0, 6).startsWith(QStringLiteral("not usable: closed shape")));
    QVERIFY(cell(dialog, 1, 6).startsWith(QStringLiteral("not usable: branches at (5.000, 20.000): 3 lines")));
    // The colour is read straight from the item, so a refused layer's length column must hold an
    // item even though it has nothing to show.
    QCOMPARE(table->item(1, 3)->foreground().color(), QColor(176, 0, 32));
    const QString tip = table->item(1, 0)->toolTip();
    // The tooltip may be plain or rich text. Rich text is turned back into plain first, so that
    // markup and escaped characters do not count as a difference from the verdict in the cell.
    QCOMPARE(Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip, cell(dialog, 1, 6));
    QCOMPARE(cell(dialog, 2, 0), QStringLiteral("CUT"));
    QCOMPARE(cell(dialog, 2, 2), QStringLiteral("3"));
    // The line runs (-5, 5), (15, 6), (40, 5), so its pieces span 20 by 1 and 25 by 1: 20.025 +
    // 25.020, shown as 45.04.
    QCOMPARE(cell(dialog, 2, 3), QString::number(std::hypot(20, 1) + std::hypot(25, 1), 'f', 2));
    QCOMPARE(cell(dialog, 2, 6), QStringLiteral("usable"));

    // The usable row is chosen, its points offered left end first, X and Y at the left end.
    QCOMPARE(table->currentRow(), 2);
    QVERIFY(dialog.chosen());
    QCOMPARE(dialog.chosen()->name, std::string("CUT"));
    QCOMPARE(referenceItems(dialog),
             (QStringList{QStringLiteral("left end  (-5.000, 5.000)"), QStringLiteral("point 2  (15.000, 6.000)"),
                          QStringLiteral("right end  (40.000, 5.000)")}));
    QCOMPARE(dialog.target(), std::make_pair(-5.0, 5.0));
    auto *preview = child<tarvelo::DxfLinePreview>(dialog, "dxfSplitPreview");
    QCOMPARE(preview->line, dialog.chosen()->points);
    // With the line placed as in the file no reference point is in use, so the preview marks none,
    // although the combo already offers three.
    QCOMPARE(preview->markedIndex, -1);
    QVERIFY(child<QPushButton>(dialog, "dxfSplitPlace")->isEnabled());
    QVERIFY(child<QLabel>(dialog, "dxfSplitWhy")->text().isEmpty());
    QCOMPARE(dialog.placement(), 0);
}

// The steps run on one dialog and build on each other: each expected state depends on the choices
// made before it, so they cannot be reordered freely.
void TestSplitDxfDialog::thePlacementFieldsFollowTheChoices() {
    SplitDxfDialog dialog(nullptr, {});
    dialog.loadFile(data(QStringLiteral("split_layers.dxf")));
    auto *reference = child<QComboBox>(dialog, "dxfPlaceReference");
    auto *click = child<QRadioButton>(dialog, "dxfPlaceClick");
    auto *typed = child<QRadioButton>(dialog, "dxfPlaceTyped");
    auto *x = child<QDoubleSpinBox>(dialog, "dxfPlaceX");
    auto *y = child<QDoubleSpinBox>(dialog, "dxfPlaceY");
    auto *preview = child<tarvelo::DxfLinePreview>(dialog, "dxfSplitPreview");
    // Asks the widgets anew at each call, in the order reference, click, typed, X, Y. isEnabled()
    // is also false when a parent is disabled, so the check holds whether the dialog locks single
    // fields or a whole group.
    const auto enabled = [&] {
        return QList<bool>{reference->isEnabled(), click->isEnabled(), typed->isEnabled(), x->isEnabled(),
                           y->isEnabled()};
    };

    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, false})); // as in the file
    child<QRadioButton>(dialog, "dxfPlacePoint")->setChecked(true);
    // Choosing a point opens the reference list and the two ways to place it. X and Y stay locked
    // because clicking, placement 1, is what applies until typing is chosen.
    QCOMPARE(enabled(), (QList<bool>{true, true, true, false, false}));
    QCOMPARE(dialog.placement(), 1);
    QCOMPARE(preview->markedIndex, 0);

    typed->setChecked(true);
    QCOMPARE(enabled(), (QList<bool>{true, true, true, true, true}));
    QCOMPARE(dialog.placement(), 2);
    reference->setCurrentIndex(2);
    QCOMPARE(dialog.referenceIndex(), 2);
    // Picking another reference point refills X and Y with that point's own coordinates, here the
    // right end of CUT.
    QCOMPARE(dialog.target(), std::make_pair(40.0, 5.0));
    QCOMPARE(preview->markedIndex, 2);
    x->setValue(12.5);
    // The target follows the field as edited: X is now 12.5, while Y keeps the 5 filled in from
    // the reference point.
    QCOMPARE(dialog.target(), std::make_pair(12.5, 5.0));

    child<QRadioButton>(dialog, "dxfPlaceFile")->setChecked(true);
    // Going back to the file's position must lock all five fields and report placement 0, even
    // though typing was the last way chosen.
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, false}));
    QCOMPARE(preview->markedIndex, -1);
    QCOMPARE(dialog.placement(), 0);
}

void TestSplitDxfDialog::anUnusableLayerSaysWhyAndCannotBePlaced() {
    SplitDxfDialog dialog(nullptr, {});
    dialog.loadFile(data(QStringLiteral("split_layers.dxf")));
    // Row 0 is the closed shape. Selecting it in the table goes through the same selection change
    // as a user's click, so the rest of the dialog has to follow by itself.
    child<QTableWidget>(dialog, "dxfSplitLayers")->selectRow(0);
    QVERIFY(!dialog.chosen());
    // The unnamed layer is named by nothing in the sentence.
    QCOMPARE(child<QLabel>(dialog, "dxfSplitWhy")->text(),
             QStringLiteral("Layer  cannot be used: ") + QString::fromStdString(dialog.layers()[0].reason));
    QVERIFY(!child<QPushButton>(dialog, "dxfSplitPlace")->isEnabled());
    QVERIFY(referenceItems(dialog).isEmpty());
    QVERIFY(child<tarvelo::DxfLinePreview>(dialog, "dxfSplitPreview")->line.empty());
    // Accepting without a usable layer leaves the dialog open.
    dialog.show();
    // Emitting the signal directly bypasses the disabled Place button, so this reaches the
    // dialog's own check on accepting.
    Q_EMIT dialog.findChild<QDialogButtonBox *>()->accepted();
    // Accepting would hide the dialog, so a dialog that was shown and is still visible has
    // refused. The result is checked as well, since it must not read Accepted either.
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.result() != QDialog::Accepted);

    // Choosing the usable layer by name must undo the refusal, including the sentence that
    // explained it.
    dialog.chooseLayer(QStringLiteral("CUT"));
    QVERIFY(dialog.chosen());
    QVERIFY(child<QLabel>(dialog, "dxfSplitWhy")->text().isEmpty());
}

void TestSplitDxfDialog::filesWithoutALineSayWhy_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("why");
    const QString missing = data(QStringLiteral("not there.dxf"));
    // The addition binds tighter than the stream operator, so the message and the path enter the
    // column as one string.
    QTest::newRow("unreadable") << missing << "Could not read this file: Could not open DXF file: " + missing;
    QTest::newRow("no lines") << data(QStringLiteral("circle_only.dxf"))
                              << "This file has no lines (LINE, LWPOLYLINE or POLYLINE) to split with.";
    // The message gives two positions: the line holding the word LINE and the line holding the bad
    // value. Counting in the layout that lines() writes, these are 6 and 16: four header lines,
    // then a code and a value per pair, with group 21 last.
    QTest::newRow("a number with text after it")
        << data(QStringLiteral("number_with_text.dxf"))
        << "Could not read this file: The LINE on layer \"GROUND\" at line 6 of the file has \"2.5abc\" in its group "
           "21 (line 16), which is not a number: the file is damaged, so the drawing is not used. Correct it in the "
           "CAD program and import again.";
}

void TestSplitDxfDialog::filesWithoutALineSayWhy() {
    QFETCH(QString, file);
    QFETCH(QString, why);
    SplitDxfDialog dialog(nullptr, {});
    // A good drawing is loaded first so that there is something to clear: the failed load must
    // empty the table, the choice and the reference points rather than leave the earlier ones on
    // offer.
    dialog.loadFile(data(QStringLiteral("split_layers.dxf")));
    QVERIFY(!dialog.loadFile(file));
    QCOMPARE(child<QTableWidget>(dialog, "dxfSplitLayers")->rowCount(), 0);
    QCOMPARE(child<QLabel>(dialog, "dxfSplitWhy")->text(), why);
    QVERIFY(!child<QPushButton>(dialog, "dxfSplitPlace")->isEnabled());
    QVERIFY(!dialog.chosen());
    QVERIFY(referenceItems(dialog).isEmpty());
}

void TestSplitDxfDialog::aTwoPointLineOffersItsTwoEnds() {
    SplitDxfDialog dialog(nullptr, {});
    // Drawn right to left: offered left end first.
    QVERIFY(dialog.loadFile(lines(QStringLiteral("two.dxf"), {{{10, 2, 0, 0}}})));
    QCOMPARE(referenceItems(dialog),
             (QStringList{QStringLiteral("left end  (0.000, 0.000)"), QStringLiteral("right end  (10.000, 2.000)")}));
}

void TestSplitDxfDialog::aLayerOutOfReachIsRefusedAndTheOthersStayUsable() {
    // The text holds a plus-minus sign, hence fromUtf8(). The reason quotes the coordinate as
    // text, "1.0E+9", and counts lines as for a damaged number: LINE at 104, its layer at 106, the
    // value of group 10 at 108.
    const QString reason = QString::fromUtf8(
        "a coordinate beyond \u00b110000000 m, which no section can have: the LINE on layer \"TITLE\" at line 104 of "
        "the file has the coordinate \"1.0E+9\" (group 10, line 108)");
    SplitDxfDialog dialog(nullptr, {});
    QVERIFY(dialog.loadFile(data(QStringLiteral("title_block_far.dxf"))));
    auto *table = child<QTableWidget>(dialog, "dxfSplitLayers");
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(cell(dialog, 2, 0), QStringLiteral("TITLE"));
    QCOMPARE(cell(dialog, 2, 6), QStringLiteral("not usable: ") + reason);
    // The section's own line is offered and chosen.
    QCOMPARE(table->currentRow(), 0);
    QVERIFY(dialog.chosen());
    QCOMPARE(dialog.chosen()->name, std::string("CLAY_TOP"));
    table->selectRow(2);
    QVERIFY(!dialog.chosen());
    QCOMPARE(child<QLabel>(dialog, "dxfSplitWhy")->text(), QStringLiteral("Layer TITLE cannot be used: ") + reason);
    QVERIFY(!child<QPushButton>(dialog, "dxfSplitPlace")->isEnabled());

    // A file whose one layer is out of reach is still read: the layer is listed, and refused.
    QVERIFY(dialog.loadFile(data(QStringLiteral("far_vertex.dxf"))));
    QCOMPARE(table->rowCount(), 1);
    QVERIFY(cell(dialog, 0, 6).startsWith(QStringLiteral("not usable: a coordinate beyond")));
    QVERIFY(!dialog.chosen());
}

void TestSplitDxfDialog::aLineFarOffKeepsItsOwnCoordinatesAsTheTarget() {
    // 2 000 km east: within every input's reach, so "At X, Y" unchanged places the line where it is.
    SplitDxfDialog dialog(nullptr, {});
    QVERIFY(dialog.loadFile(lines(QStringLiteral("east.dxf"), {{{2000000, 5, 2000040, 3}}})));
    child<QRadioButton>(dialog, "dxfPlacePoint")->setChecked(true);
    child<QRadioButton>(dialog, "dxfPlaceTyped")->setChecked(true);
    // A spin box clamps what it is given to its range, so a range narrower than 2000000 would show
    // up here as a changed target.
    QCOMPARE(dialog.target(), std::make_pair(2000000.0, 5.0));
    child<QComboBox>(dialog, "dxfPlaceReference")->setCurrentIndex(1);
    QCOMPARE(dialog.target(), std::make_pair(2000040.0, 3.0));
}

void TestSplitDxfDialog::openFileLoadsFromTheSourceAndRemembersTheFolder() {
    const QString path = lines(QStringLiteral("opened.dxf"), {{{0, 0, 5, 5}}});
    QString answer = path;
    // The function captures answer by reference, so the test can change what the next press of
    // Open receives.
    SplitDxfDialog dialog(nullptr, [&answer] { return answer; });
    child<QPushButton>(dialog, "dxfSplitOpen")->click();
    QCOMPARE(dialog.fileName(), QStringLiteral("opened.dxf"));
    QVERIFY(dialog.chosen());
    // The folder is stored without the file name and as an absolute path.
    QCOMPARE(QSettings().value(QStringLiteral("recentFolders/dxf")).toString(), QFileInfo(path).absolutePath());

    answer.clear(); // no file chosen: the drawing stays
    child<QPushButton>(dialog, "dxfSplitOpen")->click();
    QCOMPARE(dialog.fileName(), QStringLiteral("opened.dxf"));
}

void TestSplitDxfDialog::thePreviewCentresAVerticalLine() {
    tarvelo::DxfLinePreview preview;
    preview.resize(200, 140);
    // The line has no width, so a scale taken from the width would divide by zero. The height
    // gives it instead: 140 px less 10 px at each end leaves 120 px for 10 units, or 12 px per
    // unit. Drawing y runs upwards, so the marked point 1 is the upper end.
    preview.line = {{3, 0}, {3, 10}};
    preview.markedIndex = 1;
    // grab() paints the widget without showing it, at the size set above. The expected pixel
    // positions hold for a device pixel ratio of 1.
    const QImage image = preview.grab().toImage();
    // The line's colour: fitted by its height alone, in the middle column, from 10 px to 130 px.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int py = 0; py < image.height(); ++py) {
        for (int px = 0; px < image.width(); ++px) {
            const QColor c = image.pixelColor(px, py);
            // Antialiased over the white base: any pixel of the line's hue, however pale.
            if (c.red() - c.blue() > 60 && c.red() - c.green() > 30) {
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
        }
    }
    QVERIFY(right >= 0);
    // The ring of 10 px round the top end widens the drawn columns around x = 100 alone.
    QVERIFY2(std::abs((left + right) / 2.0 - 100) <= 1.5, qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
    // The ring of 10 px sets the width, not the line: roughly 95 to 105, with some room for the
    // pen and its soft edges.
    QVERIFY(right - left >= 9 && right - left <= 13);
    QVERIFY(top >= 3 && top <= 6); // the ring's top, 5 px above the line's end at 10
    // The lower end has no ring, so the colour stops about where the line does, at 130.
    QVERIFY(bottom >= 129 && bottom <= 132);
}

// QTEST_MAIN creates the QApplication that widgets need. The .moc file is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSplitDxfDialog)
#include "tst_splitdxfdialog.moc"
