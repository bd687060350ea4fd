#pragma once
// What the case operations ask of the window around them: the parts of a switch that belong to
// other subsystems (the run's exploring, the section editor's picks, the other cases drawn on the
// section, the contours, the results summary and the case card). The window answers once; tests
// answer with a fake.

class QLabel;

namespace tarvelo {

class CaseServices {
public:
    virtual ~CaseServices() = default;

    // Before a case command reads the open case (a clone, a switch, a rename, a move, a delete, a
    // comparison): the edit still being typed in a field is finished and recorded as a step.
    virtual void commitPendingEdits() = 0;
    // Before another case loads: what was going on in the open case ends (exploring the trial
    // circle, with the circle it remembers; a Move / Offset pick).
    virtual void leaveOpenCase() = 0;
    // After a case loaded: the other ticked cases' surfaces drawn on the section again, or cleared.
    virtual void refreshCaseOverlays() = 0;
    // After a case loaded: the slice diagram drawn again on the surface the case shows, so that
    // no other case's forces stay on it.
    virtual void updateSliceDiagram() {}
    // The open case's F.S. contours drawn again, or cleared when it has none.
    virtual void updateContourOverlay() = 0;
    // The one-line summary of the open case's results, made again from the results table.
    virtual void refreshResultsSummary() = 0;
    // What follows the open case with its card (the direction line, the result tabs); the panel
    // fills the card itself afterwards.
    virtual void refreshCaseCard() = 0;
    // True while a run of the ticked cases goes on (it opens each case in turn itself).
    virtual bool batchRunning() const = 0;
    // Results hidden from the section (Escape, Select) drawn again: a step to another case shows them.
    virtual void showResultsOnSection() {}
    // A help text made later than the window: the help-text preference shows or hides it too.
    virtual void registerHint(QLabel *) {}
};

} // namespace tarvelo
