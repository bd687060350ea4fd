// The Slip surface page without a window: its groups and widgets in order, its defaults, the
// polyline table's selection and the moment axis's Auto switch.
#include "PageWalk.h"
#include "StepPageFakeServices.h"

#include "inputs/SlipSurfacePage.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/UnchangedNumberDelegate.h"

#include <QItemSelectionModel>
#include <QtTest>

using namespace pagetest;

class TestSlipSurfacePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void widgetsInOrder();
    void polylineTableTakesSeveralRows();
    void autoAxisRedrawsAndNamesItsStep();
};

void TestSlipSurfacePage::widgetsInOrder() {
    StepPageFakeServices services;
    tarvelo::SlipSurfacePage page(services);
    const QStringList expected = {
        "group \"Slip surface shape\"",
        "combo slipShapeCombo \"Circle (the Trial Circle above)|Polyline (fully specified)\" (hidden)",
        "segments slipShapeSegments \"Circle|Polyline\"",
        "holder slipPolylineWidget (hidden)",
        "table slipPolylineTable \"X (m)|Y (m)\"",
        "label slipPolylineWarning (hidden)",
        "button addSlipPointButton \"Add\"",
        "button deleteSlipPointButton \"Delete\"",
        "link polyline-surface",
        "end",
        "end",
        "group \"Moment axis\"",
        "check axisAutoCheckBox \"Auto (SLOPE/W's rule, per surface)\"",
        "label Axis X (m)",
        "spin slipAxisXSpin",
        "label Axis Y (m)",
        "spin slipAxisYSpin",
        "label axisSourceLabel",
        "end",
        "link after-a-run",
        "label analysisWarningLabel (hidden)",
    };
    QCOMPARE(pagewalk::lines(&page), expected);

    QCOMPARE(pagewalk::toolTipOf(&page, "slipShapeSegments", 0), QStringLiteral("The Trial Circle above"));
    QCOMPARE(pagewalk::toolTipOf(&page, "slipShapeSegments", 1),
             QStringLiteral("A fully specified surface, point by point"));
    QVERIFY(pagewalk::toolTipOf(&page, "axisAutoCheckBox")
                .startsWith("The axis SLOPE/W takes when none is given: on the perpendicular bisector"));
    QCOMPARE(services.topics.at("polyline-surface"),
             std::make_pair(QStringLiteral("A fully specified (polyline) surface"),
                            QStringLiteral("Points left to right, from where the surface leaves the ground to where it "
                                           "returns. Moments are taken about the axis; place it above the sliding "
                                           "mass. Morgenstern-Price and Spencer are reported; Bishop and Fellenius "
                                           "are defined only on a circle. The slice diagram, computation tables, "
                                           "slice details, contours, search and report still work on circles only "
                                           "and say so.")));
    QCOMPARE(services.topics.at("after-a-run").first, QStringLiteral("The notes after a run"));
    QVERIFY(services.topics.at("after-a-run").second.contains("not Rankine's z0 = 2c/(gamma*sqrt(Ka))"));
    QCOMPARE(services.iconsAsked, (QStringList{"add", "delete"}));
    QCOMPARE(services.greyed.size(), 1);
    QCOMPARE(services.greyed.first(), std::make_pair(page.slipPolylineTable(), page.deleteSlipPointButton()));

    QTableWidget *table = page.slipPolylineTable();
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->minimumHeight(), 100);
    for (int column : {0, 1}) {
        QVERIFY(dynamic_cast<tarvelo::UnchangedNumberDelegate *>(table->itemDelegateForColumn(column)));
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(column), QHeaderView::Stretch);
    }
    QCOMPARE(page.slipPolylineWarning()->styleSheet(), QStringLiteral("color: #a00;"));
    QCOMPARE(page.analysisWarningLabel()->styleSheet(), QStringLiteral("color: #a60;"));
    QVERIFY(page.analysisWarningLabel()->wordWrap() && page.axisSourceLabel()->wordWrap());

    // The defaults: the circle, the axis at (0, 0) typed by hand.
    QCOMPARE(page.slipShapeCombo()->currentIndex(), 0);
    QCOMPARE(page.slipShapeSegments()->currentIndex(), 0);
    QVERIFY(!page.axisAutoCheckBox()->isChecked());
    for (tarvelo::PreciseSpinBox *axis : {page.slipAxisXSpin(), page.slipAxisYSpin()}) {
        QCOMPARE(axis->value(), 0.0);
        QCOMPARE(axis->shownDecimals(), 6);
        QCOMPARE(axis->minimum(), -1000.0);
        QCOMPARE(axis->maximum(), 1000.0);
        QCOMPARE(axis->singleStep(), 0.5);
    }
}

void TestSlipSurfacePage::polylineTableTakesSeveralRows() {
    StepPageFakeServices services;
    tarvelo::SlipSurfacePage page(services);
    QTableWidget *table = page.slipPolylineTable();
    table->setRowCount(4);
    table->selectRow(0);
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(table->selectionModel()->selectedRows().size(), 2);
}

void TestSlipSurfacePage::autoAxisRedrawsAndNamesItsStep() {
    StepPageFakeServices services;
    tarvelo::SlipSurfacePage page(services);
    page.axisAutoCheckBox()->setChecked(true);
    page.axisAutoCheckBox()->setChecked(false);
    QCOMPARE(services.events, (QStringList{"redraw", "step Auto Moment Axis", "redraw", "step Manual Moment Axis"}));
}

QTEST_MAIN(TestSlipSurfacePage)
#include "tst_slipsurfacepage.moc"
