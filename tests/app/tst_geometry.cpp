#include "../widgets/TestSettings.h"

#include "app/CoordinateText.h"
#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/SectionEditor.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

using Ids = std::vector<int>;

void setPoints(MainWindow &window, const std::vector<slope_stability::RegionPoint> &points) {
    window.document()->edit().points = points;
    window.refreshPointsTable();
}

slope_stability::Region region(int id, Ids outline) {
    slope_stability::Region r;
    r.id = id;
    r.point_ids = std::move(outline);
    r.unit_weight = 18.0;
    r.c = 10.0;
    r.phi_deg = 25.0;
    return r;
}

// A 10 x 5 block: points 1 (0, 0), 2 (10, 0), 3 (10, 5), 4 (0, 5) and region 1 over them.
void block(MainWindow &window) {
    setPoints(window, {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}});
    window.document()->edit().regions = {region(1, {1, 2, 3, 4})};
    window.document()->edit().regionMaterialIds = {-1};
    window.refreshRegionsTable();
    window.sectionEditor()->updateCanvasFromInputs();
    window.document()->takeSnapshotBaseline(); // the starting state of the test
}

Ids pointIds(const MainWindow &window) {
    Ids ids;
    for (const auto &p : window.document()->state().points)
        ids.push_back(p.id);
    return ids;
}

void typeInto(QTableWidget *table, int row, int column, const QString &text) {
    table->item(row, column)->setText(text);
}

} // namespace

class TestGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void nextIds_data();
    void nextIds();
    void pointsTableTyping_data();
    void pointsTableTyping();
    void pointIdRewritesRegions();
    void regionsTableTyping_data();
    void regionsTableTyping();
    void linkedRegionCellsReadOnly();
    void formSameNumberRecordsNothing();
    void parseRows_data();
    void parseRows();
    void pasteIntoPoints();
    void copyPoints();
    void drawRegionByMouse();
    void renumber();
    void renumberRefused_data();
    void renumberRefused();
    void soilDialogCustom();
    void soilDialogMissingMaterialIsCustom();
    void soilDialogNoSoil();
    void undoOfEachEdit();
    void deleteRegion();

private:
    std::unique_ptr<PrivateSettings> settings_;
};

void TestGeometry::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    QVERIFY(settings_->isValid());
}

void TestGeometry::init() {
    PrivateSettings::clear();
}

void TestGeometry::nextIds_data() {
    QTest::addColumn<Ids>("used");
    QTest::addColumn<int>("next");
    QTest::newRow("gap") << Ids{1, 2, 4} << 3;
    QTest::newRow("no 1") << Ids{2, 3} << 1;
    QTest::newRow("none") << Ids{} << 1;
    QTest::newRow("zero and negative do not count") << Ids{0, -5} << 1;
}

void TestGeometry::nextIds() {
    QFETCH(Ids, used);
    QFETCH(int, next);
    MainWindow window;
    for (int id : used) {
        window.document()->edit().points.push_back({id, 0, 0});
        window.document()->edit().regions.push_back(region(id, {}));
    }
    QCOMPARE(window.nextPointId(), next);
    QCOMPARE(window.nextRegionId(), next);
}

void TestGeometry::pointsTableTyping_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<double>("stored");
    QTest::newRow("x accepted") << 1 << "2.5"
                                << "" << 2.5;
    QTest::newRow("y accepted") << 2 << "-1e1"
                                << "" << -10.0;
    QTest::newRow("x text") << 1 << "abc"
                            << "X must be a number." << 10.0;
    QTest::newRow("x nan") << 1 << "nan"
                           << "X must be a number." << 10.0;
    QTest::newRow("y inf") << 2 << "inf"
                           << "Y must be a number." << 0.0;
    QTest::newRow("y -inf") << 2 << "-inf"
                            << "Y must be a number." << 0.0;
    QTest::newRow("id text") << 0 << "x"
                             << "Point ID must be an integer." << 2.0;
    QTest::newRow("id taken") << 0 << "1"
                              << "Point ID 1 is already used." << 2.0;
}

void TestGeometry::pointsTableTyping() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(double, stored);
    MainWindow window;
    block(window);
    const int stepsBefore = window.undoStack->count();
    typeInto(window.pointsTable, 1, column, text);
    const auto &p = window.document()->state().points[1];
    const double value = column == 0 ? p.id : column == 1 ? p.x : p.y;
    QCOMPARE(value, stored);
    if (message.isEmpty()) {
        QCOMPARE(window.pointsTable->item(1, column)->text(), text); // kept as typed until the next refill
        QCOMPARE(window.undoStack->count(), stepsBefore + 1);
        QCOMPARE(window.undoStack->text(stepsBefore), QStringLiteral("Edit Point"));
        QVERIFY(window.statusLine->text().isEmpty());
    } else {
        QCOMPARE(window.statusLine->text(), message);
        QCOMPARE(window.undoStack->count(), stepsBefore);
        // The refused cell shows the stored value again.
        const QString shown = column == 0 ? QStringLiteral("2") : QLocale::c().toString(stored, 'f', 3);
        QCOMPARE(window.pointsTable->item(1, column)->text(), shown);
    }
}

void TestGeometry::pointIdRewritesRegions() {
    MainWindow window;
    setPoints(window, {{7, 0, 0}, {2, 10, 0}, {3, 10, 5}});
    window.document()->edit().regions = {region(1, {7, 2, 3}), region(2, {3, 7, 2})};
    window.refreshRegionsTable();
    typeInto(window.pointsTable, 0, 0, QStringLiteral("12"));
    QCOMPARE(window.document()->state().regions[0].point_ids, (Ids{12, 2, 3}));
    QCOMPARE(window.document()->state().regions[1].point_ids, (Ids{3, 12, 2}));
    QCOMPARE(window.regionsTable->item(1, 1)->text(), QStringLiteral("3,12,2"));
    typeInto(window.pointsTable, 0, 0, QStringLiteral("2"));
    QCOMPARE(window.document()->state().points[0].id, 12);
    QCOMPARE(window.pointsTable->item(0, 0)->text(), QStringLiteral("12"));
}

void TestGeometry::regionsTableTyping_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Ids>("outline");
    QTest::addColumn<double>("unitWeight");
    QTest::newRow("ids with blanks and an empty piece") << 1 << "1, 2,,3"
                                                        << "" << Ids{1, 2, 3} << 18.0;
    QTest::newRow("ids emptied") << 1 << ""
                                 << "" << Ids{} << 18.0;
    QTest::newRow("id not an integer") << 1 << "1,2,x"
                                       << "Point IDs must be a comma-separated list of integers." << Ids{1, 2, 3, 4}
                                       << 18.0;
    QTest::newRow("id without a point") << 1 << "1,2,99"
                                        << "Point ID 99 doesn't exist; add it in the Points table first."
                                        << Ids{1, 2, 3, 4} << 18.0;
    QTest::newRow("unit weight") << 3 << "19.5"
                                 << "" << Ids{1, 2, 3, 4} << 19.5;
    QTest::newRow("unit weight inf") << 3 << "inf"
                                     << "Unit weight must be a number." << Ids{1, 2, 3, 4} << 18.0;
    QTest::newRow("cohesion nan") << 4 << "nan"
                                  << "Cohesion must be a number." << Ids{1, 2, 3, 4} << 18.0;
    QTest::newRow("phi -inf") << 5 << "-inf"
                              << "Friction angle must be a number." << Ids{1, 2, 3, 4} << 18.0;
    QTest::newRow("region id taken") << 0 << "2"
                                     << "Region ID 2 is already used." << Ids{1, 2, 3, 4} << 18.0;
}

void TestGeometry::regionsTableTyping() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(Ids, outline);
    QFETCH(double, unitWeight);
    MainWindow window;
    block(window);
    window.document()->edit().regions.push_back(region(2, {}));
    window.refreshRegionsTable();
    const int stepsBefore = window.undoStack->count();
    typeInto(window.regionsTable, 0, column, text);
    QCOMPARE(window.document()->state().regions[0].point_ids, outline);
    QCOMPARE(window.document()->state().regions[0].unit_weight, unitWeight);
    QCOMPARE(window.document()->state().regions[0].id, 1);
    if (message.isEmpty()) {
        QCOMPARE(window.undoStack->count(), stepsBefore + 1);
        QCOMPARE(window.undoStack->text(stepsBefore), QStringLiteral("Edit Region"));
    } else {
        QCOMPARE(window.statusLine->text(), message);
        QCOMPARE(window.undoStack->count(), stepsBefore);
    }
}

void TestGeometry::linkedRegionCellsReadOnly() {
    MainWindow window;
    block(window);
    window.document()->edit().materials.push_back({5, QStringLiteral("Clay"), 19, 5, 30, true, QString()});
    window.document()->edit().regions.push_back(region(2, {}));
    window.document()->edit().regionMaterialIds = {5, -2};
    window.refreshRegionsTable();
    for (int column = 3; column <= 5; ++column) {
        QVERIFY(!(window.regionsTable->item(0, column)->flags() & Qt::ItemIsEditable));
        QCOMPARE(window.regionsTable->item(0, column)->foreground().color(), QColor(110, 110, 110));
        QVERIFY(!window.regionsTable->item(0, column)->text().isEmpty());
        QVERIFY(window.regionsTable->item(1, column)->text().isEmpty());
        QVERIFY(!(window.regionsTable->item(1, column)->flags() & Qt::ItemIsEditable));
    }
    // The list names the material; No soil in italics with a white swatch.
    QCOMPARE(window.regionsList->item(0, 2)->text(), QStringLiteral("Clay"));
    QCOMPARE(window.regionsList->item(1, 2)->text(), QStringLiteral("(No soil)"));
    QVERIFY(window.regionsList->item(1, 2)->font().italic());
    const QImage swatch = window.regionsList->item(1, 1)->icon().pixmap(14, 14).toImage();
    QCOMPARE(QColor(swatch.pixel(6, 6)), QColor(Qt::white));
}

void TestGeometry::formSameNumberRecordsNothing() {
    MainWindow window;
    block(window);
    window.regionsTable->selectRow(0);
    QVERIFY(window.regionForm->isVisibleTo(window.regionForm->parentWidget()));
    const int steps = window.undoStack->count();
    window.writeRegionCell(0, 3, QStringLiteral("18"));
    QCOMPARE(window.undoStack->count(), steps);
    window.writeRegionCell(0, 3, QStringLiteral("20"));
    QCOMPARE(window.document()->state().regions[0].unit_weight, 20.0);
    QCOMPARE(window.undoStack->count(), steps + 1);
}

void TestGeometry::parseRows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("rows");       // rows joined by |, numbers by space
    QTest::addColumn<QString>("unreadable"); // line numbers joined by space
    QTest::newRow("mixed line ends, blank skipped") << "1;2\r\n\r\n3\t4\r5 6 7" << 2 << "1 2|3 4|5 6"
                                                    << "";
    QTest::newRow("header line left out") << "x;y\n1,2" << 2 << "1 2"
                                          << "1";
    QTest::newRow("comma always separates") << "1,5;2" << 2 << "1 5"
                                            << "";
    QTest::newRow("non-finite refused") << "inf 1\n2 nan\n-inf 3\n4 5" << 2 << "4 5"
                                        << "1 2 3";
    QTest::newRow("too few fields") << "1 2\n3" << 3 << ""
                                    << "1 2";
}

void TestGeometry::parseRows() {
    QFETCH(QString, text);
    QFETCH(int, columns);
    QFETCH(QString, rows);
    QFETCH(QString, unreadable);
    const tarvelo::ParsedRows parsed = tarvelo::parseRows(text, columns);
    QStringList gotRows;
    for (const auto &row : parsed.rows) {
        QCOMPARE(int(row.size()), columns);
        QStringList numbers;
        for (double v : row)
            numbers << QString::number(v);
        gotRows << numbers.join(QLatin1Char(' '));
    }
    QCOMPARE(gotRows.join(QLatin1Char('|')), rows);
    QStringList gotLines;
    for (const auto &[line, lineText] : parsed.unreadableLines)
        gotLines << QString::number(line);
    QCOMPARE(gotLines.join(QLatin1Char(' ')), unreadable);
}

void TestGeometry::pasteIntoPoints() {
    MainWindow window;
    setPoints(window, {{1, 0, 0}, {3, 5, 0}});
    QApplication::clipboard()->setText(QStringLiteral("7\t8\n9;10\nnan 1\n") + QString(80, QLatin1Char('z')));
    QString summary;
    QTimer::singleShot(0, this, [&summary] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("pasteDialog"));
        summary = dialog->findChild<QLabel *>(QStringLiteral("pasteSummary"))->text();
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("replace"))->isEnabled());
        dialog->accept();
    });
    window.pasteIntoTable(window.xyTables.front());
    QCOMPARE(pointIds(window), (Ids{1, 3, 2, 4})); // new ids fill the gaps first
    QCOMPARE(window.document()->state().points[2].x, 7.0);
    QCOMPARE(window.document()->state().points[3].y, 10.0);
    QVERIFY(summary.startsWith(QStringLiteral("2 row(s) of 2 number(s) read.")));
    QVERIFY(summary.contains(QStringLiteral("line 3: \"nan 1\"")));
    QVERIFY(summary.contains(QLatin1Char('"') + QString(60, QLatin1Char('z')) + QLatin1Char('"')));
    QCOMPARE(window.undoStack->text(window.undoStack->count() - 1), QStringLiteral("Paste Coordinates"));
    QCOMPARE(window.statusLine->text(), QStringLiteral("2 row(s) pasted into Points."));
    QCOMPARE(window.pointsTable->rowCount(), 4);

    // Cancelling changes nothing.
    QTimer::singleShot(0, this, [] { qobject_cast<QDialog *>(QApplication::activeModalWidget())->reject(); });
    window.pasteIntoTable(window.xyTables.front());
    QCOMPARE(window.document()->state().points.size(), std::size_t(4));
}

void TestGeometry::copyPoints() {
    MainWindow window;
    setPoints(window, {{1, 0.1, 2}, {2, 3, 4}, {3, 5, 6}});
    window.copyTableRows(window.xyTables.front());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0.1\t2\n3\t4\n5\t6\n"));
    window.pointsTable->selectRow(2);
    window.copyTableRows(window.xyTables.front());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("5\t6\n"));
    QCOMPARE(window.statusLine->text(),
             QStringLiteral("1 row(s) of Points copied (tab-separated, for Excel or another table)."));
}

void TestGeometry::drawRegionByMouse() {
    MainWindow window;
    block(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.canvas->setObjectSnapEnabled(false);
    window.drawRegionButton->click();
    // On the 1 m snap grid the clicks land on whole metres, so (0, 5) and (10, 5) are reused.
    const auto click = [&window](double x, double y) {
        const QPoint at = window.canvas->worldToScreen(x, y).toPoint();
        QTest::mouseClick(window.canvas, Qt::LeftButton, Qt::NoModifier, at);
    };
    click(0, 5);
    click(10, 5);
    click(10.1, 9.9);
    click(0, 10);
    QCOMPARE(window.sectionEditor()->newRegionPointIds(), (Ids{4, 3, 5, 6}));
    QCOMPARE(window.document()->state().points[4].x, 10.0);
    QCOMPARE(window.document()->state().points[4].y, 10.0);
    click(0, 5); // back on the first corner finishes
    QVERIFY(!window.sectionEditor()->drawingNewRegion());
    QCOMPARE(window.document()->state().regions.back().point_ids, (Ids{4, 3, 5, 6}));
    QCOMPARE(window.canvas->regionOutlines.size(), std::size_t(2));
}

void TestGeometry::renumber() {
    MainWindow window;
    setPoints(window, {{10, 1, 1}, {20, 2, 2}, {30, 3, 3}, {40, 4, 4}});
    window.document()->edit().regions = {region(7, {30, 10, 20})};
    window.refreshRegionsTable();
    window.pointsTable->selectRow(1); // old 20
    window.onRenumberPointsAndRegions();
    QCOMPARE(pointIds(window), (Ids{1, 2, 3, 4}));
    QCOMPARE(window.document()->state().points[0].x, 3.0); // old 30
    QCOMPARE(window.document()->state().points[1].x, 1.0); // old 10
    QCOMPARE(window.document()->state().points[2].x, 2.0); // old 20
    QCOMPARE(window.document()->state().points[3].x, 4.0); // the loose point comes last
    QCOMPARE(window.document()->state().regions[0].id, 1);
    QCOMPARE(window.document()->state().regions[0].point_ids, (Ids{1, 2, 3}));
    QCOMPARE(window.statusLine->text(), QStringLiteral("Renumbered 4 points and 1 regions."));
    QCOMPARE(window.undoStack->text(window.undoStack->count() - 1), QStringLiteral("Renumber Points and Regions"));
    const QModelIndexList selected = window.pointsTable->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), 2);
    const int steps = window.undoStack->count();
    window.onRenumberPointsAndRegions();
    QCOMPARE(window.statusLine->text(), QStringLiteral("Already numbered 1..N."));
    QCOMPARE(window.undoStack->count(), steps);
}

void TestGeometry::renumberRefused_data() {
    QTest::addColumn<Ids>("pointIds");
    QTest::addColumn<Ids>("outline");
    QTest::addColumn<QString>("message");
    QTest::newRow("repeated id") << Ids{4, 4, 5} << Ids{4, 5}
                                 << "Not renumbered: two points have ID 4. Nothing was changed.";
    QTest::newRow("missing point")
        << Ids{1, 2, 3} << Ids{1, 9, 2}
        << "Not renumbered: Region 3 lists point 9, which does not exist. Nothing was changed.";
}

void TestGeometry::renumberRefused() {
    QFETCH(Ids, pointIds);
    QFETCH(Ids, outline);
    QFETCH(QString, message);
    MainWindow window;
    for (int id : pointIds)
        window.document()->edit().points.push_back({id, double(id), 0});
    window.document()->edit().regions = {region(3, outline)};
    window.onRenumberPointsAndRegions();
    QCOMPARE(window.statusLine->text(), message);
    QCOMPARE(::pointIds(window), pointIds);
    QCOMPARE(window.document()->state().regions[0].point_ids, outline);
    QCOMPARE(window.undoStack->count(), 0);
}

void TestGeometry::soilDialogCustom() {
    MainWindow window;
    block(window);
    const auto apply = [&window](double unitWeight, double phi) {
        QDialog *dialog = window.buildRegionSoilDialog(0);
        dialog->findChild<tarvelo::PreciseSpinBox *>(QStringLiteral("unitWeight"))->setValue(unitWeight);
        dialog->findChild<tarvelo::PreciseSpinBox *>(QStringLiteral("phi"))->setValue(phi);
        window.applyRegionSoilDialog(dialog, 0);
        delete dialog;
    };
    const int steps = window.undoStack->count();
    apply(18.0004, 25.0);
    QCOMPARE(window.document()->state().regions[0].unit_weight, 18.0);
    QCOMPARE(window.undoStack->count(), steps);
    apply(18.001, 31.5);
    QCOMPARE(window.document()->state().regions[0].unit_weight, 18.001);
    QCOMPARE(window.document()->state().regions[0].phi_deg, 31.5);
    QCOMPARE(window.undoStack->count(), steps + 2); // one step per changed cell
    QCOMPARE(window.undoStack->text(steps), QStringLiteral("Edit Region"));
}

void TestGeometry::soilDialogMissingMaterialIsCustom() {
    MainWindow window;
    block(window);
    window.document()->edit().regionMaterialIds = {5}; // material 5 was deleted
    window.refreshRegionsTable();
    QDialog *dialog = window.buildRegionSoilDialog(0);
    QVERIFY(dialog);
    QCOMPARE(dialog->property("materialId").toInt(), -1);
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("name")));
    dialog->findChild<tarvelo::PreciseSpinBox *>(QStringLiteral("cohesion"))->setValue(42.0);
    window.applyRegionSoilDialog(dialog, 0);
    delete dialog;
    QCOMPARE(window.document()->state().regions[0].c, 42.0);
    QCOMPARE(window.document()->state().regionMaterialIds, (Ids{-1}));
    QVERIFY(window.regionsTable->item(0, 4)->flags() & Qt::ItemIsEditable);

    // With a material: the heading names every region that uses it, in order.
    window.document()->edit().materials.push_back({4, QStringLiteral("<b>Clay</b>"), 19, 5, 30, true, QString()});
    window.document()->edit().regions.push_back(region(5, {}));
    window.document()->edit().regions.push_back(region(2, {}));
    window.document()->edit().regionMaterialIds = {-1, 4, 4};
    QDialog *materialDialog = window.buildRegionSoilDialog(2);
    const QList<QLabel *> labels = materialDialog->findChildren<QLabel *>();
    bool named = false;
    for (const QLabel *label : labels) {
        if (label->text().startsWith(QStringLiteral("Material \"<b>Clay</b>\", used by region(s) 5, 2."))) {
            named = true;
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }
    QVERIFY(named);
    delete materialDialog;
}

void TestGeometry::soilDialogNoSoil() {
    MainWindow window;
    block(window);
    window.document()->edit().regionMaterialIds = {-2};
    QVERIFY(!window.buildRegionSoilDialog(0));
    window.onRegionDoubleClicked(0);
    QCOMPARE(
        window.statusLine->text(),
        QStringLiteral("This region has no soil (excluded from the analysis). Right click it to choose a material."));
    QMenu *menu = window.buildRegionContextMenu(0, &window);
    QCOMPARE(menu->objectName(), QStringLiteral("regionMenu"));
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.last()->text(), QStringLiteral("Soil properties..."));
    QVERIFY(!actions.last()->isEnabled());
    delete menu;
}

void TestGeometry::undoOfEachEdit() {
    MainWindow window;
    window.canvas->setObjectSnapEnabled(false);
    struct Step {
        QString name;
        std::function<void()> edit;
    };
    const std::vector<Step> steps = {
        {"Add Point", [&] { window.onAddPoint(); }},
        {"Add Point", [&] { window.onAddPoint(); }},
        {"Edit Point", [&] { typeInto(window.pointsTable, 1, 2, QStringLiteral("4")); }},
        {"Draw New Region",
         [&] {
             window.sectionEditor()->onDrawNewRegionClicked();
             Q_EMIT window.canvas->pointClicked(0, 0);
             Q_EMIT window.canvas->pointClicked(2, 0);
             Q_EMIT window.canvas->pointClicked(2, 4);
             Q_EMIT window.canvas->pointClicked(0, 3);
             window.sectionEditor()->onFinishNewRegion();
         }},
        {"Edit Region", [&] { typeInto(window.regionsTable, 0, 4, QStringLiteral("12")); }},
        {"Add Region", [&] { window.onAddRegion(); }},
        {"Renumber Points and Regions",
         [&] {
             window.document()->edit().points[0].id = 9;
             window.document()->edit().regions[0].point_ids[0] = 9;
             window.onRenumberPointsAndRegions();
         }},
    };
    std::vector<std::string> documents{window.document()->projectToJsonString()};
    for (const Step &step : steps) {
        step.edit();
        QCOMPARE(window.undoStack->text(window.undoStack->count() - 1), step.name);
        documents.push_back(window.document()->projectToJsonString());
    }
    QCOMPARE(window.undoStack->count(), int(steps.size()));
    for (int k = int(steps.size()) - 1; k >= 0; --k) {
        window.undoStack->undo();
        QCOMPARE(window.document()->projectToJsonString(), documents[std::size_t(k)]);
        QCOMPARE(window.pointsTable->rowCount(), int(window.document()->state().points.size()));
        QCOMPARE(window.regionsTable->rowCount(), int(window.document()->state().regions.size()));
    }
    QVERIFY(window.document()->state().points.empty());
    for (std::size_t k = 1; k <= steps.size(); ++k) {
        window.undoStack->redo();
        QCOMPARE(window.document()->projectToJsonString(), documents[k]);
    }
}

void TestGeometry::deleteRegion() {
    MainWindow window;
    block(window);
    window.document()->edit().regions.push_back(region(2, {3, 4, 2}));
    window.refreshRegionsTable();
    window.onDeleteRegion();
    QCOMPARE(window.statusLine->text(), QStringLiteral("Select a region row to delete first."));
    window.onDeletePoint();
    QCOMPARE(window.statusLine->text(), QStringLiteral("Select a point row to delete first."));
    QCOMPARE(window.document()->state().regions.size(), std::size_t(2));
    const std::string before = window.document()->projectToJsonString();
    window.document()->takeSnapshotBaseline();
    window.regionsTable->selectRow(1); // every point of region 2 is also region 1's
    window.onDeleteRegion();
    QCOMPARE(window.statusLine->text(), QStringLiteral("Region 2 deleted. Ctrl+Z undoes."));
    QCOMPARE(window.document()->state().points.size(), std::size_t(4));
    window.regionsTable->selectRow(0);
    window.onDeleteRegion();
    QCOMPARE(window.statusLine->text(),
             QStringLiteral("Region 1 deleted with 4 point(s) no other region used. Ctrl+Z undoes."));
    QVERIFY(window.document()->state().points.empty());
    QCOMPARE(window.undoStack->text(window.undoStack->count() - 1), QStringLiteral("Delete Region"));
    window.undoStack->undo();
    window.undoStack->undo();
    QCOMPARE(window.document()->projectToJsonString(), before);
    QCOMPARE(window.regionsTable->rowCount(), 2);

    // The Points table's row goes through the editor's deletion.
    window.pointsTable->selectRow(0);
    window.onDeletePoint();
    QCOMPARE(window.statusLine->text(), QStringLiteral("Deleted point 1 (Region 1). Ctrl+Z undoes."));
    QCOMPARE(window.pointsTable->rowCount(), 3);
}

QTEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
