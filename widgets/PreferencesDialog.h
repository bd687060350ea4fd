#pragma once

#include "widgets/Preferences.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

namespace tarvelo {

class PreciseSpinBox;

// The editor of the display preferences. Apply writes those the user changed and emits applied();
// OK writes them and closes; Cancel closes and, after an Apply, puts the store back as it was at
// opening. Nothing is written while the user only edits fields, nor for a field left as it opened.
class PreferencesDialog : public QDialog {
    Q_OBJECT

public:
    // The preferences as they were when the dialog was built.
    struct Opened {
        bool saveComputedFs = false;
        int fsDecimals = 3;
        int fsLabelSize = 18;
        int fsPictureLabelSize = 12;
        QColor fsLabelColor;
        bool fsLabelMethod = true;
        bool fsLabelBackground = true;
        SlipStyle slipStyle;
        FsCriteria criteria;
        QString soilPaletteKey;
        // The palette the combo showed (the default one for a key that names none).
        int paletteIndexShown = 0;
        // Every key the dialog writes, as stored (an invalid value for a key that was absent),
        // so that Cancel can put the store back exactly.
        std::vector<std::pair<QString, QVariant>> stored;
    };

    explicit PreferencesDialog(QWidget *parent = nullptr);
    ~PreferencesDialog() override;

    bool apply();
    void accept() override;
    void reject() override;

    bool criteriaFromFields(FsCriteria *out);
    void storeFromFields(const FsCriteria &criteria);
    void setFsLevelColour(int band, const QColor &colour);
    void setFsLabelColor(const QColor &colour);
    void setSlipLineColor(const QColor &colour);
    void setSlipHatchColor(const QColor &colour);
    void refreshFsLevelLabels();
    void refreshSoilPaletteStrip();

Q_SIGNALS:
    void applied();

private:
    void buildSaveComputed(QVBoxLayout *column);
    void buildFsGroup(QVBoxLayout *column);
    void buildCriteriaGroup(QVBoxLayout *column);
    void buildSlipGroup(QVBoxLayout *column);
    void buildPaletteGroup(QVBoxLayout *column);
    void restoreOpened();
    void restoreCriteriaDefaults();
    void restoreSlipDefaults();

    std::shared_ptr<Opened> opened_;
    bool applied_ = false;
    QPushButton *applyButton_ = nullptr;
    QSlider *opacitySlider_ = nullptr;
    QCheckBox *saveComputedCheck_ = nullptr;
    QComboBox *paletteCombo_ = nullptr;
    QLabel *paletteStrip_ = nullptr;
    QSpinBox *decimalsSpin_ = nullptr;
    QSpinBox *labelSizeSpin_ = nullptr;
    QSpinBox *pictureLabelSizeSpin_ = nullptr;
    QCheckBox *methodCheck_ = nullptr;
    QCheckBox *backgroundCheck_ = nullptr;
    QPushButton *fsLabelColorButton_ = nullptr;
    QColor fsLabelColor_;
    QPushButton *slipLineColorButton_ = nullptr;
    QCheckBox *haloCheck_ = nullptr;
    QPushButton *slipHatchColorButton_ = nullptr;
    QComboBox *patternCombo_ = nullptr;
    QSpinBox *opacitySpin_ = nullptr;
    QPushButton *slipRestoreButton_ = nullptr;
    QColor slipLineColor_;
    QColor slipHatchColor_;
    std::array<PreciseSpinBox *, 3> limitSpins_{};
    std::array<QPushButton *, 4> levelColourButtons_{};
    std::array<QLabel *, 4> levelLabels_{};
    std::array<QColor, 4> levelColours_;
    QCheckBox *allBlackCheck_ = nullptr;
    QPushButton *criteriaRestoreButton_ = nullptr;
    QLabel *criteriaError_ = nullptr;
};

} // namespace tarvelo
