#pragma once
// The background drawing's tool window: which drawing, how it is shown, and its calibration from
// reference points picked on it. It edits a working copy of the record and says so by signals;
// the window copies the copy into the project and gives it back with setState.
#include "document/ViewPreferences.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;

namespace tarvelo {

struct BackgroundFit;

class BackgroundImageDialog : public QDialog {
    Q_OBJECT

public:
    explicit BackgroundImageDialog(QWidget *parent = nullptr);
    ~BackgroundImageDialog() override;

    // pageCount: pages of the PDF; 0 for a picture, -1 for a PDF that cannot be read. message: why
    // loading failed; snapInfo: what the snapping lines are. Emits nothing.
    void setState(const BackgroundImageState &state, int pageCount, const QString &message, const QString &snapInfo);
    const BackgroundImageState &state() const { return state_; }
    // A reference point picked on the canvas, in image pixels.
    void addPickedPoint(double u, double v);
    bool picking() const;
    void setPicking(bool on);
    QString summaryText() const;

Q_SIGNALS:
    void stateEdited();
    void openRequested();
    void imageSourceEdited();
    void pickingChanged(bool on);
    void removeRequested();

private:
    void updateEnabled();
    void rebuildTable();
    void readTable();
    BackgroundFit refreshFit();
    bool applyFit();
    void onDpiEdited();
    void onDeletePoint();

    BackgroundImageState state_;
    bool updating = false; // set while the dialog writes its own widgets
    QLabel *fileLabel = nullptr;
    QLabel *messageLabel = nullptr;
    QPushButton *openButton = nullptr;
    QPushButton *removeButton = nullptr;
    QSpinBox *pageSpin = nullptr;
    QDoubleSpinBox *dpiSpin = nullptr;
    QCheckBox *showCheck = nullptr;
    QSlider *opacitySlider = nullptr;
    QCheckBox *lockCheck = nullptr;
    QCheckBox *snapCheck = nullptr;
    QLabel *snapInfoLabel = nullptr;
    QComboBox *methodCombo = nullptr;
    QComboBox *directionCombo = nullptr;
    QTableWidget *pointsTable = nullptr;
    QPushButton *pickButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *fitButton = nullptr;
    QLabel *typedValueLabel = nullptr; // why a typed cell was not taken
    QLabel *fitSummaryLabel = nullptr;
};

} // namespace tarvelo
