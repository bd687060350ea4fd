#pragma once

#include <QGroupBox>
#include <QString>

#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SlopeCanvas;
class HelpTopics;

namespace tarvelo {
class ProjectDocument;
}

// The "Axes" box of the Show page: the axis frame and origin marker, the font size, each axis's
// title and range (Auto or typed), and the reset of the axis position. The canvas keeps the axes;
// the box mirrors them and pushes changes in. An edit that the window must answer (a redraw and
// an undo step) is announced by edited().
class AxesSettingsBox : public QGroupBox {
    Q_OBJECT

public:
    struct AxisRange {
        double min = 0.0;
        double max = 20.0;
        double interval = 5.0;
    };

    AxesSettingsBox(tarvelo::ProjectDocument *document, HelpTopics *help, QWidget *parent = nullptr);
    // The canvas is made after the settings pages; until it is given, nothing is pushed.
    void setCanvas(SlopeCanvas *canvas);

    // Empty when the range can be drawn; otherwise the sentence that says why not.
    static QString axisRangeProblem(double min, double max, double interval);

    void refreshAxisFieldsEnabled();
    // Takes the typed ranges (each axis Auto while its range is refused, with a red line that
    // says why) to the canvas, then shows the drawn ranges of the Auto axes.
    void applyAxisRangeToCanvas();
    void refreshAxisRangeFields();
    void pushAxisDisplayToCanvas();
    // The live form of an edit: skipped while a project or undo state is being applied.
    void onAxisSettingsLive();
    // The state of a new project: frame and marker shown, font 8, both axes Auto with their
    // titles, no refusal shown.
    void resetToDefaults();
    // The field that an axis's settings start at: its Auto box when ticked, else its Min.
    QWidget *axisField(bool yAxis) const;

    QCheckBox *axisFrameCheck() const { return axisFrameCheck_; }
    QCheckBox *originMarkerCheck() const { return originMarkerCheck_; }
    QPushButton *resetPositionButton() const { return resetPosition_; }
    AxisRange lastXAxisRange() const { return lastXAxisRange_; }
    AxisRange lastYAxisRange() const { return lastYAxisRange_; }

Q_SIGNALS:
    void edited();
    void resetPositionRequested();

private:
    struct AxisGroup {
        QWidget *group = nullptr;
        QLineEdit *title = nullptr;
        QCheckBox *autoBox = nullptr;
        QDoubleSpinBox *min = nullptr;
        QDoubleSpinBox *max = nullptr;
        QDoubleSpinBox *interval = nullptr;
        QLabel *problem = nullptr;
    };
    AxisGroup buildAxisGroup(const QString &heading, const QString &prefix, const QString &defaultTitle);

    tarvelo::ProjectDocument *document_ = nullptr;
    SlopeCanvas *canvas_ = nullptr;
    QCheckBox *axisFrameCheck_ = nullptr;
    QCheckBox *originMarkerCheck_ = nullptr;
    QSpinBox *axisFontSpin_ = nullptr;
    QPushButton *resetPosition_ = nullptr;
    AxisGroup x_;
    AxisGroup y_;
    AxisRange lastXAxisRange_;
    AxisRange lastYAxisRange_;
};
