#pragma once

#include <QWidget>

#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class AxesSettingsBox;
class HelpTopics;
class SlopeCanvas;

namespace tarvelo {
class ProjectDocument;
}

// The Show page: which of the canvas's view groups are drawn, the boundaries between regions of
// one material, the region labels and what they show, and the Axes box. The canvas's mask is the
// one source of truth; the View > Show entries (made by the window, given here by group bit) and
// the page's boxes are set from it with their signals blocked, so they never echo each other.
class ShowPage : public QWidget {
    Q_OBJECT

public:
    struct ViewGroupEntry {
        int group;            // the canvas's view-group bit
        const char *menuText; // View > Show entry, with its mnemonic
        const char *label;    // the Show page's check box
    };
    // In menu and page order.
    static const std::vector<ViewGroupEntry> &viewGroupEntries();

    // viewGroupActions: the View > Show entries by view-group bit, null for bits 8 and 10.
    ShowPage(tarvelo::ProjectDocument *document, HelpTopics *help, std::vector<QAction *> viewGroupActions,
             QWidget *parent = nullptr);
    // The canvas is made after the settings pages; until it is given, nothing is pushed.
    void setCanvas(SlopeCanvas *canvas);

    // Shows the groups of mask (axes and region names stay on in the canvas; unticking their
    // boxes is what hides them) and sets the entries and boxes from the canvas.
    void applyViewGroups(unsigned mask);
    void syncViewGroupChecks();
    unsigned viewGroupsMask() const;
    // Show all / Hide all: every group and every box of the page, as one undo step.
    void showAllOrNone(bool show);

    AxesSettingsBox *axes() const { return axes_; }
    QCheckBox *regionLabelsCheck() const { return regionLabelsCheck_; }
    QComboBox *regionLabelModeCombo() const { return regionLabelModeCombo_; }
    // The page's box of view group `group`; null for bits 8 and 10.
    QAbstractButton *viewGroupCheck(int group) const;

Q_SIGNALS:
    // The region labels changed: the window redraws the regions and records the edit.
    void regionLabelsEdited();
    // Show all / Hide all changed what the regions show; the window redraws them (the page
    // records the step after).
    void regionsRedrawNeeded();

private:
    tarvelo::ProjectDocument *document_ = nullptr;
    SlopeCanvas *canvas_ = nullptr;
    std::vector<QAction *> viewGroupActions_;
    std::vector<QAbstractButton *> showPageChecks_; // by view-group bit; null for bits 8 and 10
    QCheckBox *sameMaterialEdgesCheck_ = nullptr;
    QCheckBox *regionLabelsCheck_ = nullptr;
    QComboBox *regionLabelModeCombo_ = nullptr;
    AxesSettingsBox *axes_ = nullptr;
};
