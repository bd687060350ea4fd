#pragma once
// A case of the project drawn on a canvas of its own, for the report and the exported pictures: a
// copy of the project's records with that case open, its analysis runs and a canvas that shows it
// as the window shows its open case. The window's document, canvas and undo stack are only read.
#include <memory>

class SlopeCanvas;

namespace tarvelo {

class AnalysisRuns;
class ProjectDocument;

// The window's view choices that no record keeps.
struct CaseCanvasChoices {
    bool contourShown = false;       // the F.S. contour of the grid search
    bool contourValuesShown = false; // the F.S. written at each grid point
    bool sliceDiagramShown = false;  // the base forces along the slip surface
    bool tickedCasesShown = false;   // the other ticked cases' surfaces
};

class CaseCanvas {
public:
    // A copy of document's records and cases, drawn with the display settings of window (the
    // window's canvas; may be null: the canvas's own defaults).
    CaseCanvas(const ProjectDocument &document, const SlopeCanvas *window, const CaseCanvasChoices &choices);
    ~CaseCanvas();
    CaseCanvas(const CaseCanvas &) = delete;
    CaseCanvas &operator=(const CaseCanvas &) = delete;

    // Opens case index in the copy and draws it; false (nothing drawn) when its inputs do not load.
    bool open(int index);

    ProjectDocument &document() const;
    const AnalysisRuns &runs() const;
    SlopeCanvas &canvas() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    const SlopeCanvas *window_;
    CaseCanvasChoices choices_;
};

} // namespace tarvelo
