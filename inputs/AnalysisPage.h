#pragma once
// The Analysis step page: which way the slope descends, and the slices (their target number and
// the lambda tolerance of the general methods). It also builds the "Trial circle" group, which
// the search panel places. The direction's value is a hidden combo box; the segmented control is
// only its face. Every field writes the document's record as it is edited, and an edit is
// recorded when it is finished; loading, undo and a case switch show the records again.
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QSpinBox;

namespace tarvelo {

class AnalysisPageServices;
class PreciseSpinBox;
class ProjectDocument;
class SegmentedControl;

class AnalysisPage : public QWidget {
    Q_OBJECT

public:
    AnalysisPage(ProjectDocument &document, AnalysisPageServices &services, QWidget *parent = nullptr);
    ~AnalysisPage() override;

    // 0: left to right (crest on the left), 1: right to left.
    QComboBox *directionCombo() const { return directionCombo_; }
    SegmentedControl *directionSegments() const { return directionSegments_; }
    QLabel *analysisDirectionNote() const { return analysisDirectionNote_; }
    QSpinBox *sliceCountSpin() const { return sliceCountSpin_; }
    QDoubleSpinBox *gleLambdaTol() const { return gleLambdaTol_; }
    QLabel *gleLambdaTolNote() const { return gleLambdaTolNote_; }
    // A hidden child of the page until the search panel takes it into its own layout (and shows it).
    QGroupBox *trialCircleGroup() const { return trialCircleGroup_; }
    PreciseSpinBox *circleCenterX() const { return circleCenterX_; }
    PreciseSpinBox *circleCenterY() const { return circleCenterY_; }
    PreciseSpinBox *circleRadius() const { return circleRadius_; }

    // Sets the direction segments from the combo box, without their signals.
    void refreshSegmentedFromCombos();
    // Every field from the document, without recording anything.
    void refreshFromDocument();
    // The direction chosen elsewhere (the grid area's menu): as if chosen here, with its effects.
    void setAnalysisDirection(bool reversed);

private:
    QGroupBox *buildDirectionGroup();
    QGroupBox *buildSlicesGroup();
    void buildTrialCircleGroup();
    void connectFields();
    // A finished edit of a field: recorded as "Edit parameters" when it changed a value.
    void onParameterEditFinished();
    // The note on a lambda tolerance other than the default.
    void refreshGleTolNote();

    // The values as last recorded or shown: a finished edit that leaves them so changes nothing
    // (and drops no result).
    struct Parameters {
        int sliceCount = 0;
        double gleLambdaTol = 0.0;
        double xc = 0.0;
        double yc = 0.0;
        double r = 0.0;
        bool operator==(const Parameters &other) const;
    };
    Parameters parametersNow() const;

    ProjectDocument &document_;
    AnalysisPageServices &services_;
    Parameters recorded_;
    QComboBox *directionCombo_ = nullptr;
    SegmentedControl *directionSegments_ = nullptr;
    QLabel *analysisDirectionNote_ = nullptr;
    QSpinBox *sliceCountSpin_ = nullptr;
    QDoubleSpinBox *gleLambdaTol_ = nullptr;
    QLabel *gleLambdaTolNote_ = nullptr;
    QGroupBox *trialCircleGroup_ = nullptr;
    PreciseSpinBox *circleCenterX_ = nullptr;
    PreciseSpinBox *circleCenterY_ = nullptr;
    PreciseSpinBox *circleRadius_ = nullptr;
};

} // namespace tarvelo
