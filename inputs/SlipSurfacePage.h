#pragma once
// The Slip surface step page: the shape of the surface analysed (the trial circle, or a polyline
// given point by point), the moment axis of a polyline surface, the help on the notes after a run
// and the analysis warnings. The window puts the search panel into this page's layout between the
// shape group and the moment axis (position 1). The shape's value is a hidden combo box that the
// rest of the program reads and writes; the segmented control is only its face.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvelo {

class PreciseSpinBox;
class SegmentedControl;
class SlipSurfacePageServices;

class SlipSurfacePage : public QWidget {
    Q_OBJECT

public:
    explicit SlipSurfacePage(SlipSurfacePageServices &services, QWidget *parent = nullptr);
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

    // Sets the shape segments from the combo box, without their signals.
    void refreshSegmentedFromCombos();

private:
    QGroupBox *buildShapeGroup();
    QWidget *buildPolylineWidget(QWidget *parent);
    QGroupBox *buildMomentAxisGroup();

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
};

} // namespace tarvelo
