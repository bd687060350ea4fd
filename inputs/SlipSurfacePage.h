#pragma once
// The Slip surface step page: the shape of the surface analysed (the trial circle, or a polyline
// given point by point), the moment axis of a polyline surface, the help on the notes after a run
// and the analysis warnings. The window puts the search panel into this page's layout between the
// shape group and the moment axis (position 1). The shape's value is a hidden combo box; the
// segmented control is only its face.
//
// The polyline, the axis and the shape are the document's records: the page writes them as they
// are edited and records each edit; loading, undo and a case switch show the records again.
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvelo {

class CoordinateTables;
class PreciseSpinBox;
class ProjectDocument;
class SegmentedControl;
class SlipSurfacePageServices;

class SlipSurfacePage : public QWidget {
    Q_OBJECT

public:
    SlipSurfacePage(ProjectDocument &document, SlipSurfacePageServices &services, QWidget *parent = nullptr);
    ~SlipSurfacePage() override;

    // 0: the trial circle, 1: the polyline.
    QComboBox *slipShapeCombo() const { return slipShapeCombo_; }
    SegmentedControl *slipShapeSegments() const { return slipShapeSegments_; }
    // The polyline's table, warning and buttons; hidden until the shape calls for them.
    QWidget *slipPolylineWidget() const { return slipPolylineWidget_; }
    QTableWidget *slipPolylineTable() const { return slipPolylineTable_; }
    QLabel *slipPolylineWarning() const { return slipPolylineWarning_; }
    QPushButton *addSlipPointButton() const { return addSlipPointButton_; }
    QPushButton *deleteSlipPointButton() const { return deleteSlipPointButton_; }
    QGroupBox *momentAxisGroup() const { return momentAxisGroup_; }
    QCheckBox *axisAutoCheckBox() const { return axisAutoCheckBox_; }
    PreciseSpinBox *slipAxisXSpin() const { return slipAxisXSpin_; }
    PreciseSpinBox *slipAxisYSpin() const { return slipAxisYSpin_; }
    QLabel *axisSourceLabel() const { return axisSourceLabel_; }
    QLabel *analysisWarningLabel() const { return analysisWarningLabel_; }

    // The polyline table's rows are pasted and copied as (x, y).
    void registerXYTables(CoordinateTables &coordinateTables);

    // ---- What the rest of the window asks ----
    // The shape is the polyline.
    bool isPolylineSurface() const;
    // Each surface takes its own axis by the rule: Auto is ticked and the surface analysed is the
    // polyline, or the search is the block search.
    bool axisAutoInEffect() const;
    // The axis is still the one an imported file gave.
    bool axisIsFromFile() const;
    // Why a feature that works from the trial circle is not offered for a polyline surface.
    static QString polylineNotSupportedMessage(const QString &feature);

    // ---- Refreshes (no undo step) ----
    // Sets the shape segments from the combo box, without their signals.
    void refreshSegmentedFromCombos();
    // Every widget from the document, without recording anything.
    void refreshFromDocument();
    void refreshSlipPolylineTable();
    // The warning of a polyline too short to analyse.
    void refreshShapeWarning();
    // What hangs on the shape and the search method: the polyline's editor and warning, and the
    // moment axis (a polyline's, or the one the block search turns its blocks about).
    void showShapeAndMethod();
    void refreshAxisSourceLabel();
    // The axis fields enabled unless the rule gives the axis; under the rule, filled with the
    // axis it gives the polyline on screen.
    void refreshAutoAxis();

public Q_SLOTS:
    void onSlipShapeChanged(int index);
    void onAddSlipPoint();
    void onDeleteSlipPoint();
    void onSlipPolylineCellChanged(int row, int column);
    void onSlipAxisChanged();

private:
    QGroupBox *buildShapeGroup();
    QWidget *buildPolylineWidget(QWidget *parent);
    QGroupBox *buildMomentAxisGroup();
    void connectWidgets();
    void onAxisAutoToggled(bool ticked);
    // The axis fields set from code, and taken as the values last recorded.
    void showAxis(double x, double y);
    void sortPolyline();
    void commit(const QString &stepName);

    ProjectDocument &document_;
    SlipSurfacePageServices &services_;
    QComboBox *slipShapeCombo_ = nullptr;
    SegmentedControl *slipShapeSegments_ = nullptr;
    QWidget *slipPolylineWidget_ = nullptr;
    QTableWidget *slipPolylineTable_ = nullptr;
    QLabel *slipPolylineWarning_ = nullptr;
    QPushButton *addSlipPointButton_ = nullptr;
    QPushButton *deleteSlipPointButton_ = nullptr;
    QGroupBox *momentAxisGroup_ = nullptr;
    QCheckBox *axisAutoCheckBox_ = nullptr;
    PreciseSpinBox *slipAxisXSpin_ = nullptr;
    PreciseSpinBox *slipAxisYSpin_ = nullptr;
    QLabel *axisSourceLabel_ = nullptr;
    QLabel *analysisWarningLabel_ = nullptr;
    // Set while the table is refilled from the document: its cell handler then takes nothing.
    bool refreshingTable_ = false;
    // The axis as last recorded or shown: a finished edit that leaves it so changes nothing.
    double recordedAxisX_ = 0.0;
    double recordedAxisY_ = 0.0;
};

} // namespace tarvelo
