// Which stored results an edit in the window drops: what the cases share (the section) drops every
// case's result, what the open case holds of its own drops only its result, and what the solver
// does not read drops none. A dropped result's rows leave the results table.
#include "WindowTestCase.h"

#include "document/ProjectDocument.h"
#include "inputs/GeometryPage.h"
#include "inputs/MaterialsPage.h"
#include "inputs/SectionEditor.h"
#include "results/ResultsTable.h"
#include "tests/support/region_record.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTableWidget>

#include <functional>

namespace {

using Edit = std::function<void(MainWindow &)>;

// A 10 x 5 block of one material in two cases, "Case 1" open, each with a result and its rows shown.
void twoCasesWithResults(MainWindow &window) {
    tarvelo::ProjectDocument &document = *window.document();
    tarvelo::ProjectState &state = document.edit();
    state.points = {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}};
    state.regions = {fixture::region(1, {1, 2, 3, 4})};
    state.materials = {{1, QStringLiteral("Clay"), 18, 10, 25, true, QStringLiteral("#a0b0c0")}};
    state.regionMaterialIds = {-1}; // its own soil values: the material is only in the library
    window.parts().geometryPage->refreshPointsTable();
    window.parts().geometryPage->refreshRegionsTable();
    window.parts().materialsPage->refreshMaterialsTable();
    window.parts().sectionEditor->updateCanvasFromInputs();
    std::vector<tarvelo::AnalysisCase> cases(2);
    cases[0].name = QStringLiteral("Case 1");
    cases[1].name = QStringLiteral("Case 2");
    for (tarvelo::AnalysisCase &entry : cases)
        entry.state = document.projectToJsonString();
    document.setCases(cases, 0);

    auto *results = window.findChild<tarvelo::ResultsTable *>(QStringLiteral("resultsTableRows"));
    QVERIFY(results);
    slope_stability::MethodResult bishop;
    bishop.name = "Bishop";
    bishop.fs = 1.3;
    for (int index : {0, 1}) {
        results->populateResultsTable({{slope_stability::Method::bishop, bishop}}, cases[std::size_t(index)].name,
                                      index == 1, nullptr);
        document.editCases()[std::size_t(index)].criticalFs = 1.3;
        QVERIFY(document.stampCaseResult(index, std::string()));
    }
    document.takeSnapshotBaseline();
}

QStringList rowLabels(const MainWindow &window) {
    auto *table = window.findChild<QTableWidget *>(QStringLiteral("resultsTable"));
    QStringList labels;
    for (int row = 0; row < table->rowCount(); ++row)
        labels << (table->item(row, 0) ? table->item(row, 0)->text() : QString());
    return labels;
}

template <typename T> T *named(const MainWindow &window, const char *name) {
    return window.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestStoredResultsWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void editDropsTheResultsItChanges_data();
    void editDropsTheResultsItChanges();
};

void TestStoredResultsWindow::editDropsTheResultsItChanges_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("openKept");
    QTest::addColumn<bool>("otherKept");
    QTest::newRow("point moved") << Edit([](MainWindow &w) {
        QAbstractItemModel *points = w.parts().geometryPage->pointsTable()->model();
        points->setData(points->index(2, 2), QStringLiteral("6"));
    }) << false << false;
    QTest::newRow("soil value of the open case") << Edit([](MainWindow &w) {
        w.parts().geometryPage->regionsTable()->item(0, 4)->setText(QStringLiteral("12"));
    }) << false << true;
    QTest::newRow("seismic") << Edit([](MainWindow &w) {
        auto *kh = named<QDoubleSpinBox>(w, "khSpin");
        kh->setValue(0.1);
        Q_EMIT kh->editingFinished();
    }) << false << true;
    QTest::newRow("direction") << Edit([](MainWindow &w) {
        auto *direction = named<QComboBox>(w, "directionCombo");
        direction->setCurrentIndex(direction->currentIndex() == 1 ? 2 : 1);
    }) << false << true;
    QTest::newRow("slices") << Edit([](MainWindow &w) {
        auto *slices = named<QSpinBox>(w, "sliceCountSpin");
        slices->setValue(slices->value() + 5);
        Q_EMIT slices->editingFinished();
    }) << false << true;
    QTest::newRow("material colour") << Edit([](MainWindow &w) {
        w.parts().materialsPage->setMaterialColor(0, QColor(Qt::red));
    }) << true << true;
    QTest::newRow("text annotation") << Edit([](MainWindow &w) { w.parts().sectionEditor->onAddTextAnnotation(); })
                                     << true << true;
}

void TestStoredResultsWindow::editDropsTheResultsItChanges() {
    QFETCH(Edit, edit);
    QFETCH(bool, openKept);
    QFETCH(bool, otherKept);
    MainWindow &window = *window_;
    twoCasesWithResults(window);
    QCOMPARE(rowLabels(window), (QStringList{"Case 1", "Case 2"}));
    const int steps = window.undoStack()->count();

    edit(window);
    QVERIFY2(window.undoStack()->count() > steps, "the edit recorded no step");
    const std::vector<tarvelo::AnalysisCase> &cases = window.document()->cases();
    QCOMPARE(cases[0].hasResult(), openKept);
    QCOMPARE(cases[1].hasResult(), otherKept);
    // A result that went takes its rows along; an edit of the open case's inputs empties the table
    // (the other case's rows come back from the case when it is opened again).
    const QStringList labels = rowLabels(window);
    QCOMPARE(labels.contains(QStringLiteral("Case 1")), openKept);
    if (!otherKept)
        QVERIFY(!labels.contains(QStringLiteral("Case 2")));
    if (openKept)
        QCOMPARE(labels, (QStringList{"Case 1", "Case 2"}));
}

QTEST_MAIN(TestStoredResultsWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_storedresultswindow.moc"
