#pragma once
// The slice diagram on the section (the interslice normal and shear forces at every slice
// boundary of the surface on screen) kept up to date with its check box and with every edit of
// the open case's inputs, the slice-details command, and the source the canvas asks for the
// reported surface's slice boundaries.
#include "results/SliceForces.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QCheckBox;
class SlopeCanvas;

namespace tarvelo {

class AnalysisRuns;
class ProjectDocument;
class StatusLine;

class SliceDiagram : public QObject {
    Q_OBJECT

public:
    // Installs the slice-boundary source in canvas (taken out again when this goes). canvas,
    // statusLine and the check box may be null: without a check box the diagram stays off.
    SliceDiagram(AnalysisRuns &runs, SlopeCanvas *canvas, StatusLine *statusLine, QObject *parent = nullptr);
    ~SliceDiagram() override;

    // The "Show slices && interslice forces (E, X)" box the diagram follows.
    void setCheckBox(QCheckBox *box);
    // Redraws the diagram after every change the document signals (coalesced into one redraw once
    // the change's own handlers have run, so that a redraw clearing the results does not wipe it).
    void followDocument(ProjectDocument &document);

    // Draws the diagram of the surface on screen while the box is ticked, else clears it; any
    // failure (no slices, slicing, both methods failing) clears it silently.
    void updateSliceDiagram();
    void onShowSliceDiagramToggled(bool shown);
    // The slice details of the surface on screen for the slice-detail view, or the reason on the
    // status line why there are none.
    void onViewSliceDetails();
    // What shows the rows of the slice-details command.
    using SliceDetailsViewer = std::function<void(std::vector<SliceForceData>)>;
    void setSliceDetailsViewer(SliceDetailsViewer viewer) { viewer_ = std::move(viewer); }

private:
    void scheduleUpdate();

    AnalysisRuns &runs_;
    QPointer<SlopeCanvas> canvas_;
    QPointer<StatusLine> statusLine_;
    QPointer<QCheckBox> checkBox_;
    SliceDetailsViewer viewer_;
    bool updatePending_ = false;
};

} // namespace tarvelo
