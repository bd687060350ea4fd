#pragma once
// The reinforcement element dialog: where an element lies, how it acts (anchor, pile or sheet),
// how its capacity is worked out (direct, bond, bond strip, pile shear, Ito-Matsui) and the
// values every mode shares, with the force an Ito-Matsui row can take and the structural limit
// of the bond modes shown as the numbers change.
#include "engine/reinforcement.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QStackedWidget;

namespace tarvelo {

class PreciseSpinBox;
class SegmentedControl;

class ReinforcementDialog : public QDialog {
    Q_OBJECT

public:
    // The "Acts as" choices, in segment order.
    enum Kind { Anchor = 0, Pile = 1, Sheet = 2 };

    explicit ReinforcementDialog(const slope_stability::Reinforcement &element, QWidget *parent = nullptr);
    ~ReinforcementDialog() override;

    // The element the widgets describe; the fields the dialog does not show come back unchanged,
    // and so does every value of a field the user left alone (not rounded, not held to its range).
    slope_stability::Reinforcement element() const;
    // Another element of a several-row edit with the user's changes: every value the user changed
    // in the dialog, and other's own for the rest, its two ends included.
    slope_stability::Reinforcement changesAppliedTo(const slope_stability::Reinforcement &other) const;

    // Set when the dialog was closed with "Draw on canvas" (it then counts as accepted).
    bool drawRequested = false;
    // Set by the caller for an element being added: the F.S. tick then follows the kind until
    // the user clicks it.
    bool newElement = false;

private:
    void buildWidgets();
    void loadFrom(const slope_stability::Reinforcement &element);
    void applyKindToMode(int kind);
    void onKindChangedForFos(int kind);
    void refreshFosTick();
    void applyModeVisibility();
    void refreshItoResult();
    void refreshStructural();
    void scheduleHeightFit();
    void fitHeight();

    slope_stability::Reinforcement stored_;
    bool fosTouched_ = false;
    bool wasPile_ = false;
    bool rememberedFos_ = false;

    SegmentedControl *kind_ = nullptr;
    QLabel *kindLine_ = nullptr;
    PreciseSpinBox *x1_ = nullptr;
    PreciseSpinBox *y1_ = nullptr;
    PreciseSpinBox *x2_ = nullptr;
    PreciseSpinBox *y2_ = nullptr;

    SegmentedControl *mode_ = nullptr;
    QStackedWidget *modePages_ = nullptr;
    PreciseSpinBox *capacity_ = nullptr;
    // Bond (anchor)
    PreciseSpinBox *bondDiameter_ = nullptr;
    PreciseSpinBox *bondStressAnchor_ = nullptr;
    PreciseSpinBox *bondLengthAnchor_ = nullptr;
    PreciseSpinBox *tendonAreaAnchor_ = nullptr;
    PreciseSpinBox *tendonFyAnchor_ = nullptr;
    PreciseSpinBox *tendonCapacityAnchor_ = nullptr;
    QLabel *structuralAnchor_ = nullptr;
    // Bond (sheet)
    PreciseSpinBox *bondStressSheet_ = nullptr;
    PreciseSpinBox *bondLengthSheet_ = nullptr;
    PreciseSpinBox *tensileCapacitySheet_ = nullptr;
    PreciseSpinBox *tendonAreaSheet_ = nullptr;
    PreciseSpinBox *tendonFySheet_ = nullptr;
    QLabel *structuralSheet_ = nullptr;
    // Shear/spacing
    PreciseSpinBox *pileShear_ = nullptr;
    PreciseSpinBox *pileSpacing_ = nullptr;
    // Ito-Matsui
    PreciseSpinBox *pileSpacingIto_ = nullptr;
    PreciseSpinBox *pileShearIto_ = nullptr;
    PreciseSpinBox *itoD2_ = nullptr;
    PreciseSpinBox *itoC_ = nullptr;
    PreciseSpinBox *itoPhi_ = nullptr;
    PreciseSpinBox *itoGamma_ = nullptr;
    QLabel *itoResult_ = nullptr;
    // Every mode
    PreciseSpinBox *spacing_ = nullptr;
    PreciseSpinBox *shear_ = nullptr;
    PreciseSpinBox *shearReduction_ = nullptr;
    QCheckBox *fosDependent_ = nullptr;
    QCheckBox *distributePullout_ = nullptr;
    QLabel *note_ = nullptr;
};

} // namespace tarvelo
