// The New from dimensions dialog: its tables read into a model, the fill from horizontal dimensions,
// the assumptions to confirm (ticks kept by exact wording), the preview, the blocking line, the
// description frame with the toe at 0, and Import refused while something blocks.
#include "import/SketchImportDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// The lookup matches both the object name and the widget type, so a widget renamed or replaced by
// another class is not found. qFatal then ends the whole test run, which is why callers use the
// result without testing it for null.
template <typename T> T *child(const SketchImportDialog &dialog, const char *name) {
    T *found = dialog.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// The pointer belongs to the dialog and may be used only as long as that dialog lives.
QTableWidget *table(const SketchImportDialog &dialog, const char *name) {
    return child<QTableWidget>(dialog, name);
}

// Appends a row as a user would type it, one cell after the other.
void typeRow(QTableWidget *table, const QStringList &cells) {
    const int row = table->rowCount();
    // The row is inserted empty and then given one item per text, so an empty string still makes
    // an item while a column beyond the list gets none. The table takes ownership of the items.
    table->insertRow(row);
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

// Types into a cell as a user does: the cell's editor opened, the text typed over what it held, Enter.
void typeInto(QTableWidget *table, int row, int column, const QString &text) {
    table->setCurrentCell(row, column);
    // The editor is an ordinary line edit that the view puts into its viewport, which is where the
    // next line looks for it. The cell must already hold an item, and the callers show the dialog
    // first so that the keys reach a visible editor.
    table->editItem(table->item(row, column));
    auto *editor = table->viewport()->findChild<QLineEdit *>();
    // A failed QVERIFY returns from this helper only. The failure is recorded, but the calling
    // test goes on with its next line.
    QVERIFY(editor);
    // The old text is selected and deleted explicitly, so the outcome does not depend on what the
    // editor happens to select when it opens.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view takes the text once the key has been handled.
    QTRY_COMPARE(table->item(row, column)->text(), text);
}

// An empty text means that nothing blocks, so tests compare it with QString() to say that Import
// is free.
QString blocker(const SketchImportDialog &dialog) {
    return child<QLabel>(dialog, "sketchBlocker")->text();
}

QString preview(const SketchImportDialog &dialog) {
    return child<QPlainTextEdit>(dialog, "sketchPreview")->toPlainText();
}

bool importOn(const SketchImportDialog &dialog) {
    return child<QPushButton>(dialog, "sketchImport")->isEnabled();
}

// The button is clicked last because both values have to be in place when the dialog reads them.
// Note that setValue clamps to the spin box's range, so a height outside it would be changed
// without a failure here.
void fill(SketchImportDialog &dialog, const QString &dims, double height) {
    child<QLineEdit>(dialog, "sketchHorizontalDims")->setText(dims);
    child<QDoubleSpinBox>(dialog, "sketchHeight")->setValue(height);
    child<QPushButton>(dialog, "sketchFillSurface")->click();
}

// The section of the worked example: flat crest 15 m, slope 5 m falling 4 m, flat toe 20 m, over
// layers of 3 m and 5 m with all their soil values.
void workedSection(SketchImportDialog &dialog) {
    // The middle run takes the whole height, so the ground is 15 + 5 + 20 = 40 m wide. The layers
    // reach 3 + 5 = 8 m below the toe, which puts the toe at y = 8 and the crest at y = 8 + 4 =
    // 12.
    fill(dialog, QStringLiteral("15, 5, 20"), 4.0);
    // The cells are name, thickness, unit weight, c and phi. With all five given for both layers
    // and an odd number of dimensions, this section leaves nothing to block Import, and several
    // tests build on that.
    typeRow(table(dialog, "sketchLayerTable"), {"Fill", "3", "19", "5", "30"});
    typeRow(table(dialog, "sketchLayerTable"), {"Clay", "5", "18", "10", "25"});
}

// The row of the assumption table with that id, or -1.
int assumptionRow(const SketchImportDialog &dialog, const QString &id) {
    // Column 0 holds the id, column 1 the text and column 2 the Confirmed box. A row number is
    // good only until the table is rebuilt, so tick and retext look it up again each time.
    QTableWidget *assumptions = table(dialog, "sketchAssumptionTable");
    for (int row = 0; row < assumptions->rowCount(); ++row) {
        if (assumptions->item(row, 0)->text() == id)
            return row;
    }
    return -1;
}

// Ticks or unticks a Confirmed box as a click would, and lets the queued call run.
void tick(SketchImportDialog &dialog, const QString &id, bool on) {
    const int row = assumptionRow(dialog, id);
    QVERIFY(row >= 0);
    // The state is set on the item itself, so the item's flags are not consulted. A test that
    // cares whether the user could click the box has to check the flags separately.
    table(dialog, "sketchAssumptionTable")->item(row, 2)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    QCoreApplication::processEvents();
}

void retext(SketchImportDialog &dialog, const QString &id, const QString &text) {
    const int row = assumptionRow(dialog, id);
    QVERIFY(row >= 0);
    // Setting the item's text goes round the cell editor, so this would also change a text that
    // the user is not allowed to edit. Callers use it on their own A1 only.
    table(dialog, "sketchAssumptionTable")->item(row, 1)->setText(text);
    QCoreApplication::processEvents();
}

// True when a cell editor is open on the table (the editors live in its viewport).
bool editing(const QTableWidget *table) {
    for (const QLineEdit *editor : table->viewport()->findChildren<QLineEdit *>()) {
        // An editor that was closed can linger until its deferred deletion, so it must be visible
        // to count. The text must be the placeholder of a new assumption, so an editor open on
        // other wording does not count.
        if (editor->isVisible() && editor->text() == QLatin1String("(describe what you settled)"))
            return true;
    }
    return false;
}

// What fillFromDescription reads of a model description.
struct Description {
    std::string title;
    // When this is set it is shown as the drawing's name in place of the title; left empty, the
    // title is shown.
    std::string sourceFile;
    slope_stability::SketchModel sketch;
    std::vector<slope_stability::SketchAssumption> assumptions;
};

// An empty optional stands for a value that was not given, which is different from 0: a sand with
// c = 0 is complete, while a layer with no c blocks Import.
slope_stability::SketchLayer layer(int id, const std::string &name, double thickness, std::optional<double> unitWeight,
                                   std::optional<double> c, std::optional<double> phi) {
    slope_stability::SketchLayer made;
    made.id = id;
    made.name = name;
    made.thickness = thickness;
    // Only id 1 becomes the top layer, so callers have to number from 1 downwards. This matches
    // what the dialog's own model() gives for its first and second layer.
    made.top = id == 1;
    made.unit_weight = unitWeight;
    made.c = c;
    made.phi = phi;
    return made;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration, and a slot whose name ends in
// _data supplies the rows for the slot with the same name without that ending. Every test builds
// its own dialog, so no table content, tick or numbering passes from one test to the next.
class TestSketchDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aFreshDialogAsksForTheGroundThenForALayer();
    void fillReadsThePositiveDimensions_data();
    void fillReadsThePositiveDimensions();
    void aFillWithoutNumbersChangesNothing();
    void aFillRefusesADimensionItCannotTake_data();
    void aFillRefusesADimensionItCannotTake();
    void aSecondFillReplacesOnlyTheFillsAssumptions();
    void theTablesAreReadIntoTheModel();
    void aTypedCellThatIsNoNumberBlocksImport_data();
    void aTypedCellThatIsNoNumberBlocksImport();
    void removeRowTakesTheCurrentOrTheLastRow();
    void theWorkedSectionPreviewsAndImports();
    void anUnconfirmedFillAssumptionBlocksUntilTicked();
    void aConfirmationBelongsToTheWording();
    void ownAssumptionsAreNumberedOnAndOpenForEditing();
    void onlyOwnTextsAreEditableAndNoTickIsOwedWhereNoneIsNeeded();
    void aGeometryThatDoesNotBuildBlocksWithItsFirstError();
    void aLayerWithoutSoilValuesBlocksWithTheSectionsMessage();
    void userNamesStayPlainText();
    void aDescriptionIsShownWithTheToeAtZero();
};

void TestSketchDialog::aFreshDialogAsksForTheGroundThenForALayer() {
    SketchImportDialog dialog(nullptr);
    for (const char *name : {"sketchSurfaceTable", "sketchLayerTable", "sketchSurchargeTable", "sketchWaterTable"})
        QCOMPARE(table(dialog, name)->rowCount(), 0);
    QCOMPARE(child<QDoubleSpinBox>(dialog, "sketchHeight")->value(), 0.0);
    QCOMPARE(child<QDoubleSpinBox>(dialog, "sketchDatum")->value(), 0.0);
    // The dialog is not shown in this test, so isVisible() would be false for all its children.
    // isHidden() tells whether the cases box itself was hidden.
    QVERIFY(child<QPlainTextEdit>(dialog, "tmdCases")->isHidden());
    QVERIFY(!importOn(dialog));
    QVERIFY(!dialog.importEnabled());
    QCOMPARE(blocker(dialog), QStringLiteral("Enter the ground surface (or its dimensions and Fill the table)."));

    // A length with an empty drop already counts as ground, namely a flat run. The blocking line
    // therefore moves on from the surface to the layers, which shows the order in which the dialog
    // asks.
    typeRow(table(dialog, "sketchSurfaceTable"), {"12", ""});
    QCOMPARE(blocker(dialog), QStringLiteral("Enter at least one soil layer with its thickness."));
    QVERIFY(!importOn(dialog));
}

void TestSketchDialog::fillReadsThePositiveDimensions_data() {
    QTest::addColumn<QString>("dims");
    QTest::addColumn<QStringList>("lengths");
    QTest::addColumn<QStringList>("falls");
    // The id of the assumption that the fill has to add, or empty when it must add none.
    QTest::addColumn<QString>("assumed");

    // Three dimensions have a clear middle, so row 1 takes the full 6 m and the flat runs on both
    // sides get 0. Nothing has to be assumed.
    QTest::newRow("commas") << "15, 5, 20" << QStringList{"15.000", "5.000", "20.000"}
                            << QStringList{"0.000", "6.000", "0.000"} << QString();
    QTest::newRow("semicolon and space") << "15; 5 20" << QStringList{"15.000", "5.000", "20.000"}
                                         << QStringList{"0.000", "6.000", "0.000"} << QString();
    // The blanks next to the commas must not produce empty parts, otherwise the list would hold
    // more than three dimensions.
    QTest::newRow("blanks around") << " 15 ,5 , 20 " << QStringList{"15.000", "5.000", "20.000"}
                                   << QStringList{"0.000", "6.000", "0.000"} << QString();
    // Two dimensions have no middle run, so which one slopes has to be assumed. The fall goes to
    // the second run and S1 asks the user to confirm it.
    QTest::newRow("two dimensions") << "15, 20" << QStringList{"15.000", "20.000"} << QStringList{"0.000", "6.000"}
                                    << QStringLiteral("S1");
}

void TestSketchDialog::fillReadsThePositiveDimensions() {
    QFETCH(QString, dims);
    QFETCH(QStringList, lengths);
    QFETCH(QStringList, falls);
    QFETCH(QString, assumed);

    SketchImportDialog dialog(nullptr);
    fill(dialog, dims, 6.0);
    QTableWidget *surface = table(dialog, "sketchSurfaceTable");
    // QCOMPARE needs both sides to be of the same type, hence the cast of the list's size to int.
    QCOMPARE(surface->rowCount(), int(lengths.size()));
    for (int row = 0; row < surface->rowCount(); ++row) {
        QCOMPARE(surface->item(row, 0)->text(), lengths[row]);
        QCOMPARE(surface->item(row, 1)->text(), falls[row]);
    }
    const std::vector<SketchImportDialog::ShownAssumption> shown = dialog.assumptions();
    // This comparison has to come before front() below: if the expected assumption is missing, the
    // test returns here and does not read from an empty vector.
    QCOMPARE(shown.empty(), assumed.isEmpty());
    if (!assumed.isEmpty()) {
        QCOMPARE(QString::fromStdString(shown.front().id), assumed);
        QVERIFY(shown.front().needsConfirmation);
    }
}

void TestSketchDialog::aFillWithoutNumbersChangesNothing() {
    SketchImportDialog dialog(nullptr);
    // This fill gives the state to be kept: two rows, a fall of 3 m in the second one, and
    // assumption S1 because the number of dimensions is even.
    fill(dialog, QStringLiteral("10, 6"), 3.0);
    const QString before = preview(dialog);
    const QString blockedBy = blocker(dialog);
    // Only separators and blanks are left here, so there is no part to refuse. Unlike a wrong
    // dimension, this leaves the blocking line as it was and gives no reason.
    fill(dialog, QStringLiteral(" ; "), 5.0);
    QCOMPARE(table(dialog, "sketchSurfaceTable")->rowCount(), 2);
    // The height field already says 5, so 3.000 in the cell shows that the second click did not
    // write to the table.
    QCOMPARE(table(dialog, "sketchSurfaceTable")->item(1, 1)->text(), QStringLiteral("3.000"));
    QCOMPARE(int(dialog.assumptions().size()), 1);
    QCOMPARE(dialog.assumptions().front().id, std::string("S1"));
    QCOMPARE(preview(dialog), before);
    QCOMPARE(blocker(dialog), blockedBy);
}

// A dimension is taken whole or the fill is refused with the reason: a table filled from the
// dimensions that happened to read is not the drawing (15, -5, abc, 0, 20 gave two runs), and a
// part dropped would move every later dimension to the place of the one before. Typing in the
// field takes the sentence back.
void TestSketchDialog::aFillRefusesADimensionItCannotTake_data() {
    QTest::addColumn<QString>("dims");
    QTest::addColumn<QString>("why");
    const QString noLength = QStringLiteral("%1 is no length: a dimension is more than 0");
    // Three parts are wrong here, and the sentence names the first from the left: -5, not abc or
    // 0.
    QTest::newRow("a negative part") << "15, -5, abc, 0, 20" << noLength.arg("-5");
    QTest::newRow("a negative length") << "15; -5 20" << noLength.arg("-5");
    QTest::newRow("zero") << "15 0 20" << noLength.arg("0");
    QTest::newRow("a word") << "15, abc, 20"
                            << "\"abc\" is not a number";
    QTest::newRow("digits then letters") << "15, 5abc, 20"
                                         << "\"5abc\" is not a number";
    QTest::newRow("a number with a unit") << "15 5m 20"
                                          << "\"5m\" is not a number";
    // The text is a well-formed number, but 1e999 lies beyond the range of a double (about
    // 1.8e308). It therefore gets a reason of its own and not "is not a number".
    QTest::newRow("too large") << "10 1e999 20"
                               << "\"1e999\" is too large a number";
    QTest::newRow("not finite") << "10 inf 20"
                                << "\"inf\" is not a number";
    // No part can be used here, yet this is still a refusal with a reason. It differs from a field
    // with separators only, which is passed over in silence.
    QTest::newRow("no number at all") << "abc; -2, 0"
                                      << "\"abc\" is not a number";
}

void TestSketchDialog::aFillRefusesADimensionItCannotTake() {
    QFETCH(QString, dims);
    QFETCH(QString, why);
    SketchImportDialog dialog(nullptr);
    // A good fill comes first so that there are rows, an assumption, a preview and a blocker that
    // the refused fill could damage.
    fill(dialog, QStringLiteral("10, 6"), 3.0);
    const QString before = preview(dialog);
    const QString blockedBy = blocker(dialog);
    fill(dialog, dims, 5.0);
    QCOMPARE(table(dialog, "sketchSurfaceTable")->rowCount(), 2);
    QCOMPARE(table(dialog, "sketchSurfaceTable")->item(1, 1)->text(), QStringLiteral("3.000"));
    QCOMPARE(int(dialog.assumptions().size()), 1);
    QCOMPARE(dialog.assumptions().front().id, std::string("S1"));
    QCOMPARE(preview(dialog), before);
    // The refusal takes the place of whatever blocked before. The earlier sentence was kept in
    // blockedBy, because it has to come back once the field is edited.
    QCOMPARE(blocker(dialog), QStringLiteral("Horizontal dimensions: %1; the table was not filled.").arg(why));
    QVERIFY(!importOn(dialog));
    // The sentence stands until the text it refused changes.
    QTest::keyClick(child<QLineEdit>(dialog, "sketchHorizontalDims"), Qt::Key_End);
    // Real key events are sent so that the field sees typing, as from a user. The added blank does
    // not make the dimensions any better; the change of text alone is enough to withdraw the
    // sentence.
    QTest::keyClicks(child<QLineEdit>(dialog, "sketchHorizontalDims"), QStringLiteral(" "));
    QCOMPARE(blocker(dialog), blockedBy);
}

void TestSketchDialog::aSecondFillReplacesOnlyTheFillsAssumptions() {
    SketchImportDialog dialog(nullptr);
    fill(dialog, QStringLiteral("10, 6"), 3.0);
    // The user's own A1 is added between two fills to show that a fill clears only what an earlier
    // fill has added.
    dialog.addAssumption();
    fill(dialog, QStringLiteral("8 4 12 6"), 2.5);

    const std::vector<SketchImportDialog::ShownAssumption> shown = dialog.assumptions();
    QCOMPARE(int(shown.size()), 2);
    QCOMPARE(shown[0].id, std::string("A1"));
    // S1 is listed once, after A1: the old S1 was taken out and a new one appended, with a wording
    // made from the 4 dimensions and the 2.5 m of this fill.
    QCOMPARE(shown[1].id, std::string("S1"));
    QVERIFY(QString::fromStdString(shown[1].text).contains(QStringLiteral("gives 4 horizontal dimensions")));
    QVERIFY(QString::fromStdString(shown[1].text).contains(QStringLiteral("fall of 2.5 m")));
    QCOMPARE(table(dialog, "sketchSurfaceTable")->rowCount(), 4);

    // An odd number of dimensions needs no assumption, so this fill removes the earlier S1 and
    // puts nothing in its place.
    fill(dialog, QStringLiteral("15 5 20"), 4.0);
    QCOMPARE(int(dialog.assumptions().size()), 1);
    QCOMPARE(dialog.assumptions().front().id, std::string("A1"));
}

void TestSketchDialog::theTablesAreReadIntoTheModel() {
    SketchImportDialog dialog(nullptr);
    dialog.setSourceName(QStringLiteral("  sheet 4.pdf "));
    // Of these three rows the second has no length and is left out of the model. The third keeps
    // its length of 4 once the blanks are trimmed, while its drop cannot be read.
    typeRow(table(dialog, "sketchSurfaceTable"), {"12", ""});
    typeRow(table(dialog, "sketchSurfaceTable"), {"", "7"});
    typeRow(table(dialog, "sketchSurfaceTable"), {" 4 ", "1e999"});
    // Sand has no thickness and is left out, so Clay in the second table row becomes layer 1 and
    // the top. The nameless third row becomes layer 2. Ids count the layers taken, not the table
    // rows.
    typeRow(table(dialog, "sketchLayerTable"), {"Sand", "", "18", "0", "32"});
    typeRow(table(dialog, "sketchLayerTable"), {" Clay ", "6", "1e999", "12", ""});
    typeRow(table(dialog, "sketchLayerTable"), {"", "2", "20", "1", "35"});
    // A surcharge needs its q, while its ends may be left open: the first row is kept with only
    // x_to set, and the other two are dropped.
    typeRow(table(dialog, "sketchSurchargeTable"), {"10", "", "5"});
    typeRow(table(dialog, "sketchSurchargeTable"), {"", "1", "2"});
    // A decimal comma is not read as a thousands separator: 2,500 is no q at all, not 2500 (nor 2.5).
    typeRow(table(dialog, "sketchSurchargeTable"), {"2,500", "", ""});
    typeRow(table(dialog, "sketchWaterTable"), {"WL", "104.5"});
    typeRow(table(dialog, "sketchWaterTable"), {"dry", "x"});
    child<QDoubleSpinBox>(dialog, "sketchDatum")->setValue(100.0);

    // model() returns a result even while Import is blocked. Cells that cannot be read look like
    // empty ones in it, so the 1e999 drop shows up as 0 and the 1e999 unit weight as not given.
    // Callers need unreadableCells() or importEnabled() to tell the difference.
    const slope_stability::SketchModel model = dialog.model();
    QCOMPARE(model.source_name, std::string("sheet 4.pdf"));
    QCOMPARE(model.origin, std::string("manual"));
    QCOMPARE(int(model.surface.size()), 2);
    QCOMPARE(model.surface[0].length, 12.0);
    QCOMPARE(model.surface[0].fall, 0.0);
    QCOMPARE(model.surface[1].length, 4.0);
    QCOMPARE(model.surface[1].fall, 0.0);

    QCOMPARE(int(model.layers.size()), 2);
    QCOMPARE(model.layers[0].id, 1);
    QCOMPARE(model.layers[0].name, std::string("Clay"));
    QVERIFY(model.layers[0].top);
    QVERIFY(!model.layers[0].unit_weight);
    QCOMPARE(model.layers[0].c, std::optional<double>(12.0));
    QVERIFY(!model.layers[0].phi);
    QCOMPARE(model.layers[1].id, 2);
    QVERIFY(!model.layers[1].top);
    QVERIFY(model.layers[1].name.empty());

    QCOMPARE(int(model.surcharges.size()), 1);
    QVERIFY(!model.surcharges[0].x_from);
    QCOMPARE(model.surcharges[0].x_to, std::optional<double>(5.0));
    QCOMPARE(int(model.water_levels.size()), 1);
    QCOMPARE(model.water_levels[0].label, std::string("WL"));
    QCOMPARE(model.water_levels[0].elevation, 104.5);
    QCOMPARE(model.datum, 100.0);
    // A cell that holds no number is not taken for an empty one: Import waits until it is typed
    // again, and the dialog says which cell, cell by cell.
    QVERIFY(!importOn(dialog));
    // The list goes through the tables in the order surface, layers, surcharges, water. It counts
    // table rows from 1, including rows the model leaves out, so the user can find the cell. Empty
    // cells, such as the missing length in surface row 2, are not listed.
    QCOMPARE(dialog.unreadableCells(),
             QStringList({QStringLiteral("Ground surface, row 3, Drop to the right (m, rise < 0): \"1e999\" is too "
                                         "large a number."),
                          QStringLiteral("Soil layers, row 2, Unit weight (kN/m3): \"1e999\" is too large a number."),
                          QStringLiteral("Surcharges, row 3, q (kPa): \"2,500\" is not a number here, where the "
                                         "decimal separator is \".\"."),
                          QStringLiteral("Water levels, row 2, Elevation: \"x\" is not a number.")}));
    // The blocking line has room for one sentence, so the first unreadable cell is shown and the
    // next one follows when that is mended.
    QCOMPARE(blocker(dialog), dialog.unreadableCells().front());
}

// A cell typed with text that is no number is never read as empty or in part: Import waits, and
// the line below says which cell and why; typing a number takes the line back.
void TestSketchDialog::aTypedCellThatIsNoNumberBlocksImport_data() {
    QTest::addColumn<QString>("tableName");
    // Row and column count from 0 as the table does, while the expected sentence counts rows from
    // 1: row 1, column 1 is "row 2, Drop to the right".
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sentence");
    const auto row = [](const char *name, const char *tableName, int row, int column, const char *typed,
                        const char *sentence) {
        QTest::newRow(name) << tableName << row << column << typed << QString::fromUtf8(sentence);
    };
    row("a drop read in part", "sketchSurfaceTable", 1, 1, "4abc",
        "Ground surface, row 2, Drop to the right (m, rise < 0): \"4abc\" is not a number.");
    // A comma gets the longer sentence that names the decimal separator, since the user probably
    // meant a number. Text such as 15.0.1 or 4abc gets the short one.
    row("a drop with a decimal comma", "sketchSurfaceTable", 0, 1, "2,5",
        "Ground surface, row 1, Drop to the right (m, rise < 0): \"2,5\" is not a number here, where the decimal "
        "separator is \".\".");
    row("a length with two points", "sketchSurfaceTable", 0, 0, "15.0.1",
        "Ground surface, row 1, Length (m): \"15.0.1\" is not a number.");
    row("a thickness that is nan", "sketchLayerTable", 1, 1, "nan",
        "Soil layers, row 2, Thickness (m): \"nan\" is not a number.");
    row("a unit weight with letters", "sketchLayerTable", 0, 2, "19kN",
        "Soil layers, row 1, Unit weight (kN/m3): \"19kN\" is not a number.");
    row("a grouped unit weight", "sketchLayerTable", 0, 2, "1,234.5",
        "Soil layers, row 1, Unit weight (kN/m3): \"1,234.5\" is not a number here, where the decimal separator is "
        "\".\".");
    row("a cohesion too large", "sketchLayerTable", 0, 3, "1e999",
        "Soil layers, row 1, c (kPa): \"1e999\" is too large a number.");
    row("a friction angle with a decimal comma", "sketchLayerTable", 0, 4, "31,5",
        "Soil layers, row 1, phi (deg): \"31,5\" is not a number here, where the decimal separator is \".\".");
    // The column title says that an empty cell means the crest, but the word itself is not
    // accepted in its place.
    row("a surcharge end in words", "sketchSurchargeTable", 0, 2, "crest",
        "Surcharges, row 1, To x (empty = crest): \"crest\" is not a number.");
    row("a water level with a unit", "sketchWaterTable", 0, 1, "10m",
        "Water levels, row 1, Elevation: \"10m\" is not a number.");
}

void TestSketchDialog::aTypedCellThatIsNoNumberBlocksImport() {
    QFETCH(QString, tableName);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, sentence);
    SketchImportDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    workedSection(dialog);
    // Both ends are given. With the left end empty the dialog would add assumption L1, and the
    // check for an empty blocker below would fail before the case under test began.
    typeRow(table(dialog, "sketchSurchargeTable"), {"10", "0", "15"});
    typeRow(table(dialog, "sketchWaterTable"), {"WL1", "6"});
    QCOMPARE(blocker(dialog), QString());
    QVERIFY(importOn(dialog));
    QTableWidget *cells = table(dialog, tableName.toLatin1().constData());
    // The good text is kept before it is overwritten, because putting it back at the end has to
    // free Import again.
    const QString before = cells->item(row, column)->text();

    typeInto(cells, row, column, typed);
    QCOMPARE(blocker(dialog), sentence);
    QVERIFY(!importOn(dialog));
    QCOMPARE(dialog.unreadableCells(), QStringList{sentence});
    // Clicking a disabled button does nothing in Qt, so this shows that the refusal holds for the
    // click itself and not just for the sentence.
    child<QPushButton>(dialog, "sketchImport")->click();
    QVERIFY(dialog.isVisible()); // Import refused: the dialog stays open
    typeInto(cells, row, column, before);
    QCOMPARE(blocker(dialog), QString());
    QVERIFY(importOn(dialog));
}

void TestSketchDialog::removeRowTakesTheCurrentOrTheLastRow() {
    SketchImportDialog dialog(nullptr);
    QTableWidget *water = table(dialog, "sketchWaterTable");
    QPushButton *add = nullptr;
    QPushButton *remove = nullptr;
    // The water table's buttons are the last "Add row" and "Remove row" of the dialog.
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        // Each match overwrites the one before, so the last button found wins. This rests on the
        // order in which the dialog creates its buttons: another table with such buttons added
        // after the water table would be picked instead.
        if (button->text() == QLatin1String("Add row"))
            add = button;
        if (button->text() == QLatin1String("Remove row"))
            remove = button;
    }
    QVERIFY(add && remove);
    // With no rows at all, Remove row must do nothing.
    remove->click();
    QCOMPARE(water->rowCount(), 0);

    add->click();
    add->click();
    add->click();
    QCOMPARE(water->rowCount(), 3);
    // Add row has to create the items as well as the row, or the setText calls below would go
    // through a null pointer.
    QVERIFY(water->item(2, 1));
    water->item(0, 0)->setText(QStringLiteral("first"));
    water->item(2, 0)->setText(QStringLiteral("last"));
    // Without a current cell the last row is the one to go: "last" disappears from row 2 and
    // "first" stays in row 0.
    water->setCurrentCell(-1, -1);
    remove->click();
    QCOMPARE(water->rowCount(), 2);
    QCOMPARE(water->item(0, 0)->text(), QStringLiteral("first"));
    water->setCurrentCell(0, 1);
    remove->click();
    QCOMPARE(water->rowCount(), 1);
    // Row 0, "first", was current and is gone. The blank middle row has moved up into its place.
    QCOMPARE(water->item(0, 0)->text(), QString());

    // Removing a row rebuilds: the only layer gone, the dialog asks for one again.
    SketchImportDialog other(nullptr);
    workedSection(other);
    QCOMPARE(blocker(other), QString());
    QTableWidget *layers = table(other, "sketchLayerTable");
    layers->setCurrentCell(0, 0);
    // The rows are removed on the table and not through the button, so the dialog has to notice
    // the change by itself. Both calls use row 0, because Clay moves up once Fill is gone.
    layers->removeRow(0);
    layers->removeRow(0);
    QCOMPARE(blocker(other), QStringLiteral("Enter at least one soil layer with its thickness."));
}

void TestSketchDialog::theWorkedSectionPreviewsAndImports() {
    SketchImportDialog dialog(nullptr);
    workedSection(dialog);
    // Both ends are open. The right one is the crest at x = 15 by the column's own rule, and the
    // left one is assumed to be 0, which adds L1.
    typeRow(table(dialog, "sketchSurchargeTable"), {"10", "", ""});
    // The level of 10 lies between the toe at 8 and the crest at 12. It meets the slope at x = 15
    // + 5 * (12 - 10) / 4 = 17.5, the start of the stretch named in the note below.
    typeRow(table(dialog, "sketchWaterTable"), {"WL1", "10"});

    // Fill is 3 m thick at the toe, from y = 5 to 8, and also holds all the ground up to the crest
    // at 12. Clay lies flat below it from y = 0 to 5. The note about the water is information and
    // does not block.
    QCOMPARE(preview(dialog).split(QLatin1Char('\n')),
             QStringList({"40.000 m wide; crest at y = 12.000, toe at y = 8.000",
                          "Fill: (0, 5) (40, 5) (40, 8) (20, 8) (15, 12) (0, 12)",
                          "Clay: (0, 0) (40, 0) (40, 5) (0, 5)", "Surcharge 10 kPa from x = 0.000 to 15.000",
                          "Note: The water level (y = 10 m) stands above the ground from x = 17.5 to 40 m. There the "
                          "water table was cut down to the ground, so the water standing on it is not in the model."}));
    // The surcharge's left end was assumed.
    QCOMPARE(blocker(dialog), QStringLiteral("Confirm assumption L1 (or change what it is about)."));
    QVERIFY(!importOn(dialog));
    // The dialog has to be on screen, or the isVisible() checks below could not tell a refused
    // Import from an accepted one.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QPushButton>(dialog, "sketchImport")->click();
    QVERIFY(dialog.isVisible());

    tick(dialog, QStringLiteral("L1"), true);
    QCOMPARE(blocker(dialog), QString());
    QVERIFY(importOn(dialog));
    const tarvelo::SketchSectionResult &result = dialog.sectionResult();
    QVERIFY(result.ok);
    // Fill has six corners and Clay four, but the two at y = 5 are shared: 6 + 4 - 2 = 8 points.
    QCOMPARE(int(result.section.points.size()), 8);
    QCOMPARE(int(result.section.regions.size()), 2);
    QCOMPARE(result.section.region_names, std::vector<std::string>({"Fill", "Clay"}));
    QCOMPARE(int(result.section.loads.size()), 1);
    QVERIFY(!result.section.water_line.empty());
    child<QPushButton>(dialog, "sketchImport")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestSketchDialog::anUnconfirmedFillAssumptionBlocksUntilTicked() {
    SketchImportDialog dialog(nullptr);
    fill(dialog, QStringLiteral("10, 6"), 3.0);
    // The missing name does not block; only S1 is left to settle.
    typeRow(table(dialog, "sketchLayerTable"), {"", "5", "19", "5", "30"});
    QCOMPARE(blocker(dialog), QStringLiteral("Confirm assumption S1 (or change what it is about)."));
    tick(dialog, QStringLiteral("S1"), true);
    QVERIFY(dialog.importEnabled());
    QVERIFY(dialog.assumptions().front().confirmed);
    QCOMPARE(table(dialog, "sketchAssumptionTable")->item(0, 2)->checkState(), Qt::Checked);
    tick(dialog, QStringLiteral("S1"), false);
    QCOMPARE(blocker(dialog), QStringLiteral("Confirm assumption S1 (or change what it is about)."));

    // The same wording after a refill keeps its tick.
    tick(dialog, QStringLiteral("S1"), true);
    // The same two dimensions are written with another separator. The wording of S1 does not
    // change with that, so the tick given before carries over to the new row.
    fill(dialog, QStringLiteral("10 6"), 3.0);
    QVERIFY(dialog.importEnabled());
}

void TestSketchDialog::aConfirmationBelongsToTheWording() {
    SketchImportDialog dialog(nullptr);
    // The worked section leaves nothing open, so A1 alone decides whether Import is free in this
    // test.
    workedSection(dialog);
    dialog.addAssumption();
    retext(dialog, QStringLiteral("A1"), QStringLiteral("The berm is taken as level."));
    QCOMPARE(blocker(dialog), QStringLiteral("Confirm assumption A1 (or change what it is about)."));
    tick(dialog, QStringLiteral("A1"), true);
    QVERIFY(dialog.importEnabled());

    retext(dialog, QStringLiteral("A1"), QStringLiteral("The berm is taken as level, 2 m wide."));
    QCOMPARE(blocker(dialog), QStringLiteral("Confirm assumption A1 (or change what it is about)."));
    QCOMPARE(table(dialog, "sketchAssumptionTable")->item(assumptionRow(dialog, "A1"), 2)->checkState(), Qt::Unchecked);
    // Going back to the earlier wording brings the tick back without a click. The dialog therefore
    // has to remember which wording was confirmed, not just the present state of the box.
    retext(dialog, QStringLiteral("A1"), QStringLiteral("The berm is taken as level."));
    QVERIFY(dialog.importEnabled());
}

void TestSketchDialog::ownAssumptionsAreNumberedOnAndOpenForEditing() {
    SketchImportDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.addAssumption();
    QTableWidget *assumptions = table(dialog, "sketchAssumptionTable");
    QCOMPARE(assumptions->item(0, 0)->text(), QStringLiteral("A1"));
    QCOMPARE(assumptions->item(0, 1)->text(), QStringLiteral("(describe what you settled)"));
    QCOMPARE(assumptions->currentRow(), 0);
    QCOMPARE(assumptions->currentColumn(), 1);
    QVERIFY(editing(assumptions));

    Description description;
    description.sketch.surface = {{10.0, 0.0}};
    description.sketch.layers = {layer(1, "Sand", 2.0, 18.0, 0.0, 30.0)};
    // Only A4 is an A followed by a plain number, so the next own id is A5. "A-7x" and "Ax" must
    // neither raise the count nor break it.
    description.assumptions = {{"A4", "Borehole BH2 stands for the whole section.", true},
                               {"A-7x", "A sign is read as part of the number.", true},
                               {"Ax", "No number at all.", true}};
    dialog.fillFromDescription(description, {});
    dialog.addAssumption();
    // The row is taken from the current cell, since a new assumption has to become current
    // wherever it stands in the table.
    QCOMPARE(assumptions->item(assumptions->currentRow(), 0)->text(), QStringLiteral("A5"));
    QVERIFY(editing(assumptions));
}

void TestSketchDialog::onlyOwnTextsAreEditableAndNoTickIsOwedWhereNoneIsNeeded() {
    SketchImportDialog dialog(nullptr);
    Description description;
    description.title = "Quay wall";
    description.sketch.surface = {{15.0, 0.0}, {5.0, 4.0}, {20.0, 0.0}};
    description.sketch.layers = {layer(1, "Fill", 3.0, 19.0, 5.0, 30.0), layer(2, "Clay", 5.0, 18.0, 10.0, 25.0)};
    // The last value says whether a confirmation is needed: D1 waits for a tick, D2 is information
    // only.
    description.assumptions = {{"D1", "The quay is taken as a slope.", true}, {"D2", "Units are metres.", false}};
    dialog.fillFromDescription(description, {QStringLiteral("Case 1: dry")});
    dialog.addAssumption();

    QTableWidget *assumptions = table(dialog, "sketchAssumptionTable");
    QCOMPARE(assumptions->rowCount(), 3);
    for (int row = 0; row < assumptions->rowCount(); ++row) {
        QVERIFY(!(assumptions->item(row, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(!(assumptions->item(row, 2)->flags() & Qt::ItemIsEditable));
        // The id's first letter tells the user's own rows from the others, which works here
        // because the description's ids start with D.
        const bool own = assumptions->item(row, 0)->text().startsWith(QLatin1Char('A'));
        QCOMPARE(bool(assumptions->item(row, 1)->flags() & Qt::ItemIsEditable), own);
    }
    const int unneeded = assumptionRow(dialog, "D2");
    // A row that needs no confirmation is shown ticked and disabled, so it looks settled and
    // cannot be unticked. Only D1 and A1 are ticked below, and that is enough to free Import.
    QCOMPARE(assumptions->item(unneeded, 2)->checkState(), Qt::Checked);
    QVERIFY(!(assumptions->item(unneeded, 2)->flags() & Qt::ItemIsEnabled));

    tick(dialog, QStringLiteral("D1"), true);
    tick(dialog, QStringLiteral("A1"), true);
    QVERIFY(dialog.importEnabled());
}

void TestSketchDialog::aGeometryThatDoesNotBuildBlocksWithItsFirstError() {
    SketchImportDialog dialog(nullptr);
    // A negative drop is a rise, so the ground ends 2 m above its start. The layer below is
    // complete, which leaves the shape of the ground as the only thing wrong.
    typeRow(table(dialog, "sketchSurfaceTable"), {"10", "-2"});
    typeRow(table(dialog, "sketchLayerTable"), {"", "3", "19", "5", "30"});
    const QString error =
        QStringLiteral("The ground ends 2 m higher than it starts, so its right-hand end is not the toe. "
                       "Enter the ground from the crest down to the toe, falling to the right.");
    QCOMPARE(blocker(dialog), error);
    QCOMPARE(preview(dialog), QStringLiteral("Cannot build: ") + error);
    QVERIFY(!importOn(dialog));
    QVERIFY(!dialog.sectionResult().ok);
}

void TestSketchDialog::aLayerWithoutSoilValuesBlocksWithTheSectionsMessage() {
    SketchImportDialog dialog(nullptr);
    fill(dialog, QStringLiteral("15 5 20"), 4.0);
    typeRow(table(dialog, "sketchLayerTable"), {"", "3", "19", "5", "30"});
    // The thickness is enough to draw the layer, so the preview still shows it. Only the missing
    // soil values block, and the nameless layer is called by its number, Layer 2.
    typeRow(table(dialog, "sketchLayerTable"), {"", "5", "", "", ""});
    QCOMPARE(blocker(dialog), QStringLiteral("Layer 2 has no unit weight, c, phi: enter it. Nothing is assumed."));
    QVERIFY(preview(dialog).contains(QStringLiteral("Layer 2: (0, 0) (40, 0) (40, 5) (0, 5)")));
    QVERIFY(!importOn(dialog));
}

void TestSketchDialog::userNamesStayPlainText() {
    SketchImportDialog dialog(nullptr);
    fill(dialog, QStringLiteral("15 5 20"), 4.0);
    typeRow(table(dialog, "sketchLayerTable"), {"<b>Made</b> ground & ash", "3", "", "", ""});
    QLabel *label = child<QLabel>(dialog, "sketchBlocker");
    // By default a QLabel guesses whether its text is rich and would show "Made" in bold with the
    // tags gone. Plain text shows the name exactly as typed.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(),
             QStringLiteral("<b>Made</b> ground & ash has no unit weight, c, phi: enter it. Nothing is assumed."));

    Description description;
    description.sketch = dialog.model();
    description.assumptions = {{"D1", "Levels from <i>sheet 2</i> & 3", true}};
    dialog.fillFromDescription(description, {});
    // Tool tips have no plain text setting like the label's, and Qt renders markup it detects in
    // them. The user's text must therefore be escaped before it goes into the tip.
    const QString tip = table(dialog, "sketchAssumptionTable")->item(assumptionRow(dialog, "D1"), 1)->toolTip();
    QVERIFY(tip.contains(QStringLiteral("&lt;i&gt;sheet 2&lt;/i&gt; &amp; 3")));
    QVERIFY(!tip.contains(QStringLiteral("<i>")));
}

void TestSketchDialog::aDescriptionIsShownWithTheToeAtZero() {
    SketchImportDialog dialog(nullptr);
    // Left as they are by a description: the datum and the dimensions field.
    child<QDoubleSpinBox>(dialog, "sketchDatum")->setValue(3.0);
    // These two rows are there to be cleared: the description has no surcharge or water level, so
    // filling from it must leave both tables empty.
    typeRow(table(dialog, "sketchSurchargeTable"), {"10", "", ""});
    typeRow(table(dialog, "sketchWaterTable"), {"WL", "5"});

    Description description;
    description.title = "Cutting at km 4";
    // 4/3 cannot be written exactly in a few decimals, so this fall shows whether the table keeps
    // the full value.
    description.sketch.surface = {{10.0, 0.0}, {8.0, 4.0 / 3.0}, {12.0, 0.0}};
    description.sketch.layers = {layer(1, "Clay", 4.0, 18.5, 8.0, 24.0), layer(2, "Gravel", 8.0, 21.0, 0.0, 38.0)};
    dialog.fillFromDescription(description, {QStringLiteral("Dry"), QStringLiteral("Flood")});

    QCOMPARE(dialog.windowTitle(), QStringLiteral("New from AI description"));
    // Without a name, findChild returns the first line edit it meets, here the field for the
    // drawing's name. Another line edit placed before it in the dialog would break this check.
    QCOMPARE(dialog.findChild<QLineEdit *>()->text(), QStringLiteral("Cutting at km 4"));
    QTableWidget *surface = table(dialog, "sketchSurfaceTable");
    // Seventeen significant digits are enough for any double to read back as the same value, which
    // the next line checks. The three decimals used by the dimension fill would turn it into 1.333
    // and change the section.
    QCOMPARE(surface->item(1, 1)->text(), QString::number(4.0 / 3.0, 'g', 17));
    QCOMPARE(surface->item(1, 1)->text().toDouble(), 4.0 / 3.0);
    QCOMPARE(table(dialog, "sketchLayerTable")->item(1, 3)->text(), QStringLiteral("0"));
    QCOMPARE(table(dialog, "sketchSurchargeTable")->rowCount(), 0);
    QCOMPARE(table(dialog, "sketchWaterTable")->rowCount(), 0);
    QCOMPARE(child<QDoubleSpinBox>(dialog, "sketchDatum")->value(), 3.0);
    auto *cases = child<QPlainTextEdit>(dialog, "tmdCases");
    QVERIFY(!cases->isHidden());
    QCOMPARE(cases->toPlainText(), QStringLiteral("Cases to be created:\nDry\nFlood"));

    const QStringList lines = preview(dialog).split(QLatin1Char('\n'));
    QCOMPARE(
        lines.value(0),
        QStringLiteral("30.000 m wide; crest at y = 1.333, toe at y = 0.000 (the description's frame: the toe at 0)"));
    // With the toe at 0 the layers go down from there: Clay to -4 and Gravel to -4 - 8 = -12.
    QCOMPARE(lines.value(2), QStringLiteral("Gravel: (0, -12) (30, -12) (30, -4) (0, -4)"));
    QVERIFY(lines.value(1).endsWith(QStringLiteral("(0, 1.33333)")));

    QVERIFY(dialog.sectionResult().ok);
    const slope_stability::GeneratedSection &section = dialog.sectionResult().section;
    // The datum field still says 3, yet the toe stays at 0, so a section from a description does
    // not take its level from that field.
    QCOMPARE(section.y_toe, 0.0);
    QCOMPARE(section.y_base, -12.0);
    // Starting from 0, the toe level, is enough, since the base expected here lies below it.
    double lowest = 0.0;
    for (const slope_stability::RegionPoint &point : section.points)
        lowest = std::min(lowest, point.y);
    QCOMPARE(lowest, -12.0);
    QVERIFY(dialog.importEnabled());

    // The source file, when the description names one, is the drawing's name.
    SketchImportDialog named(nullptr);
    // The title is still set, so this shows that the source file goes before it when both are
    // given.
    description.sourceFile = "km4.pdf";
    named.fillFromDescription(description, {});
    QCOMPARE(named.findChild<QLineEdit *>()->text(), QStringLiteral("km4.pdf"));
}

// The macro supplies main() with the application object that the widgets need. The generated moc
// code is included after it because the class with Q_OBJECT is declared in this source file and
// not in a header.
QTEST_MAIN(TestSketchDialog)
#include "tst_sketchdialog.moc"
