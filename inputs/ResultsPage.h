#pragma once
// The Results step page ("Inspect results"): the slice diagram switch, the slice-detail and
// computation-table commands, and the F.S. contour overlay with its drawing choices and scale.
// The drawing choices are the view records' (colour bands, isolines, grid lines): the segmented
// control shows them and reports each click; it is set from the records, never read.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tarvelo {

class ResultsPageServices;
class SegmentedControl;

class ResultsPage : public QWidget {
    Q_OBJECT

public:
    explicit ResultsPage(ResultsPageServices &services, QWidget *parent = nullptr);
    ~ResultsPage() override;

    QCheckBox *sliceDiagramCheckBox() const { return sliceDiagramCheckBox_; }
    QPushButton *viewSliceDetailsButton() const { return viewSliceDetailsButton_; }
    // 0: Simplified Bishop, 1: Spencer / Morgenstern-Price.
    QComboBox *computationTableCombo() const { return computationTableCombo_; }
    QPushButton *viewComputationTableButton() const { return viewComputationTableButton_; }
    QLabel *computationTableNote() const { return computationTableNote_; }
    QCheckBox *contourCheckBox() const { return contourCheckBox_; }
    QCheckBox *contourValuesCheckBox() const { return contourValuesCheckBox_; }
    // The drawing choices, in segment order.
    enum ContourDraw { ContourBands = 0, ContourIsolines = 1, ContourGridLines = 2 };
    SegmentedControl *contourDrawSegments() const { return contourDrawSegments_; }
    QCheckBox *contourAutoScaleCheckBox() const { return contourAutoScaleCheckBox_; }
    QDoubleSpinBox *contourMinSpin() const { return contourMinSpin_; }
    QDoubleSpinBox *contourMaxSpin() const { return contourMaxSpin_; }
    QDoubleSpinBox *contourIntervalSpin() const { return contourIntervalSpin_; }

    // The slice diagram and both contour boxes unticked, without signals: a project without
    // results draws nothing over the section.
    void showOverlaysOff();
    // The drawing choices shown as given (bands, isolines, grid lines), without signals.
    void showContourDraw(bool bands, bool isolines, bool gridLines);
    // The note under the computation-table choice tells what the chosen table shows. The page
    // keeps it with the choice; after the choice was set with its signals blocked, call it.
    void refreshComputationTableNote();
    // The note's text for a choice of the computation table.
    static QString computationTableNoteText(int choice);
    // The Bishop table and the contour map work from the trial circle: for a polyline surface
    // they are not offered, and a Bishop choice becomes Spencer / Morgenstern-Price (without the
    // combo's signals: the view records take the choice from the combo with the edit that led
    // here).
    void showSlipShape(bool polyline);
    // While the result layers are hidden on the section (Esc), the boxes of the overlays drawn
    // over them are not offered: ticked, they would draw nothing.
    void showResultsHidden(bool hidden);

Q_SIGNALS:
    // The user switched drawing choice `choice` (a ContourDraw) on or off. Its undo step is
    // recorded once the signal's receivers have written the choice into the records.
    void contourDrawToggled(int choice, bool on);

private:
    ResultsPageServices &services_;
    QCheckBox *sliceDiagramCheckBox_ = nullptr;
    QPushButton *viewSliceDetailsButton_ = nullptr;
    QComboBox *computationTableCombo_ = nullptr;
    QPushButton *viewComputationTableButton_ = nullptr;
    QLabel *computationTableNote_ = nullptr;
    QCheckBox *contourCheckBox_ = nullptr;
    QCheckBox *contourValuesCheckBox_ = nullptr;
    SegmentedControl *contourDrawSegments_ = nullptr;
    QCheckBox *contourAutoScaleCheckBox_ = nullptr;
    QDoubleSpinBox *contourMinSpin_ = nullptr;
    QDoubleSpinBox *contourMaxSpin_ = nullptr;
    QDoubleSpinBox *contourIntervalSpin_ = nullptr;
    bool polyline_ = false;
    bool resultsHidden_ = false;
    // The overlay boxes' enabled state and tips from the slip shape and the hidden results.
    void refreshOverlayBoxes();
};

} // namespace tarvelo
