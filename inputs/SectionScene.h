#pragma once
// The section picture as a function of the records: what the canvas draws of a project's section,
// its water, loads, reinforcement and annotations, built without a widget and without touching the
// project, so that the window, the report and a preview draw the same picture.
#include "canvas/SlopeCanvas.h"
#include "document/ProjectState.h"

namespace tarvelo {

// How the picture reads where the records leave it open.
struct DisplayPreferences {
    int regionLabelMode = 0; // 0 the region's ID, 1 its material, 2 both
    bool regionLabelsShown = true;
    bool analysisFromRight = false; // a circle's ends and crack face are taken from the right

    bool operator==(const DisplayPreferences &other) const {
        return regionLabelMode == other.regionLabelMode && regionLabelsShown == other.regionLabelsShown &&
               analysisFromRight == other.analysisFromRight;
    }
};

// The display preferences as a project stores them, the analysis direction left to the caller.
DisplayPreferences displayPreferencesOf(const ViewPreferences &view);

SlopeCanvas::Scene sceneOf(const ProjectState &project, const DisplayPreferences &preferences);

// The same scene worked out plainly: every corner and point looked up on its own id, the engine's
// section built over every point and the ground line's samples sorted whole. sceneOf resolves each
// corner once and builds the section over the points the outlines name, which a surveyed section of
// hundreds of thousands of points needs; the tests hold the two together.
SlopeCanvas::Scene sceneOfPlain(const ProjectState &project, const DisplayPreferences &preferences);

} // namespace tarvelo
