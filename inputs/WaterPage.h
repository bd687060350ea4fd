#pragma once
// The Water step page: the pore-pressure condition with the water-table points and the ru inputs,
// the unit weight of water, and the tension crack (its drawn line, the water in it and the
// base-angle rule). Its values live in the document; the page shows them and records each edit
// through its services. Drawing on the section is the section editor's.
#include "inputs/WaterPageServices.h"

#include "engine/tension_crack.h"

#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace tarvelo {

class CoordinateTables;
class ProjectDocument;
class SegmentedControl;

class WaterPage : public QWidget {
    Q_OBJECT

public:
    // Builds the page's widgets, registers the water-table table as a coordinate table and
    // follows the document's changes.
    WaterPage(ProjectDocument &document, WaterPageServices &services, CoordinateTables &coordinateTables,
              QWidget *parent = nullptr);
    ~WaterPage() override;

    QComboBox *porePressureModeCombo() const { return porePressureModeCombo_; }
    SegmentedControl *porePressureSegments() const { return porePressureSegments_; }
    QTableWidget *waterTableTable() const { return waterTableTable_; }
    QTableWidget *ruTable() const { return ruTable_; }
    // The material of each row of the ru table, in row order.
    const std::vector<int> &ruTableMaterialIds() const { return ruTableMaterialIds_; }

    // kN/m3, the one value of the project.
    double gammaW() const;
    slope_stability::CrackWater crackWater() const;
    // The materials the open case's regions use, each once, in the order of first use.
    std::vector<int> ruMaterialIdsInUse() const;
    // The warning the runs give when some material carries no pore pressure; empty when none.
    QString poreWaterOffMessage() const;

    // Every widget from the document, with their signals blocked.
    void refreshFromDocument();
    // Rebuilt only when its rows changed since the last time, so that an edit in progress survives.
    void refreshRuTable();
    void refreshWaterTableTable();
    void refreshWaterTableWarning();
    void refreshTensionCrackUi();
    // The crack angle's suggestion works from the trial circle: not offered for a polyline surface.
    void showSlipShape(bool polyline);
    // While the crack line is drawn, Finish and Cancel take the place of Draw and Clear; the
    // Finish button counts the points clicked so far.
    void showCrackLineDrawing(bool drawing);
    void showCrackLinePointCount(int count);

public Q_SLOTS:
    void onPorePressureModeChanged(int condition);
    void onRuModeChanged(int index);
    void onRuTableCellChanged(int row, int column);
    void onAddWaterPoint();
    void onDeleteWaterPoint();
    void onWaterTableCellChanged(int row, int column);
    // From the line box, the angle box or the angle field (the one that changed).
    void onTensionCrackSettingsChanged(QObject *source);
    void onClearTensionCrack();
    // "45 + phi'/2": the angle field from the friction angle of the soil the trial circle enters.
    void onSuggestTensionCrackAngle();
    // "Generate water line...": the dialog on the open section, its line previewed on the canvas,
    // and on Generate the case's water table replaced in one undo step.
    void onGenerateWaterLine();

private:
    void buildWaterPage();
    QWidget *buildPorePressureGroup();
    QWidget *buildWaterTableWidget();
    QWidget *buildRuInputs();
    QWidget *buildTensionCrackGroup();
    void registerWaterTable();
    void showConditionPage(int condition);
    // An edit of the water inputs is complete: redraw and record stepName.
    void commit(const QString &stepName);
    // A number field's edit is finished: true when its value is not the one last recorded, which
    // it then becomes. Enter or Tab on a field left as it was changes nothing.
    bool takeFieldEdit(const QDoubleSpinBox *field);

    ProjectDocument &document_;
    WaterPageServices &services_;
    CoordinateTables &coordinateTables_;

    // Pore pressure
    QComboBox *porePressureModeCombo_ = nullptr;
    SegmentedControl *porePressureSegments_ = nullptr;
    QStackedWidget *porePressureStack_ = nullptr;
    QPushButton *generateWaterLineButton_ = nullptr;
    QDoubleSpinBox *gammaW_ = nullptr;
    QComboBox *ruModeCombo_ = nullptr;
    QLabel *ruLabel_ = nullptr;
    QDoubleSpinBox *ruSpin_ = nullptr;
    QTableWidget *ruTable_ = nullptr;
    std::vector<int> ruTableMaterialIds_;
    QString ruTableSignature_; // the rows of the last rebuild; empty forces the next
    QWidget *waterTableWidget_ = nullptr;
    QTableWidget *waterTableTable_ = nullptr;
    QLabel *waterTableWarning_ = nullptr;
    QPushButton *drawWaterTableButton_ = nullptr;

    // Tension crack
    QCheckBox *tensionCrackEnabledCheckBox_ = nullptr;
    QLabel *crackLineLabel_ = nullptr;
    QPushButton *drawCrackButton_ = nullptr;
    QPushButton *clearCrackButton_ = nullptr;
    QPushButton *finishCrackButton_ = nullptr;
    QPushButton *cancelCrackButton_ = nullptr;
    QFormLayout *crackWaterForm_ = nullptr;
    QDoubleSpinBox *crackWaterFraction_ = nullptr;
    QDoubleSpinBox *crackWaterDepthLegacy_ = nullptr;
    QCheckBox *crackAngleCheckBox_ = nullptr;
    QDoubleSpinBox *crackAngleSpin_ = nullptr;
    QPushButton *crackAngleSuggestButton_ = nullptr;

    bool tableRefreshGuard_ = false; // set while code fills a table, so its cell handlers record nothing
    // The number fields' values as last shown from the document or recorded.
    std::map<const QDoubleSpinBox *, double> recordedFields_;
};

} // namespace tarvelo
