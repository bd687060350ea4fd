#include "descriptions/TmdPreview.h"

#include "canvas/SlopeCanvas.h"
#include "descriptions/TmdCasesApply.h"
#include "document/GeneratedProject.h"
#include "document/ProjectDocument.h"
#include "inputs/SectionScene.h"
#include "runs/AnalysisRuns.h"
#include "runs/RunServices.h"
#include "widgets/FirstPaletteColours.h"

#include <QStringList>

namespace tarvelo {

namespace {

// The runs asked only for what they put on a section (the trial circle, the analysis direction and
// the slip limits).
class SectionOnlyServices : public DrawingOnlyRunServices {};

} // namespace

QString loadDescribedProject(ProjectDocument &document, const slope_stability::GeneratedSection &section,
                             bool paletteColours, const TmdDescription &description,
                             const std::vector<TmdCaseInputs> &cases, const QMap<QString, QString> *renaming) {
    // Coloured as the window's apply step colours a template, so that the review shows the
    // colours Import gives.
    loadGeneratedSection(document.edit(), section, paletteColours ? firstPaletteColours() : QStringList());
    document.notifyChanged(ProjectDocument::Section | ProjectDocument::Materials | ProjectDocument::Water |
                           ProjectDocument::Loads | ProjectDocument::Reinforcement | ProjectDocument::ViewPrefs);
    SectionOnlyServices services;
    AnalysisRuns(document, services, nullptr, nullptr, nullptr).setTrialCircleForCurrentSection();
    return applyTmdCasesToDocument(document, description, cases, renaming);
}

void showDescribedSection(SlopeCanvas &canvas, ProjectDocument &document) {
    SectionOnlyServices services;
    AnalysisRuns runs(document, services, &canvas, nullptr, nullptr);
    const ProjectState &project = document.state();
    const ViewPreferences &view = project.view;
    DisplayPreferences preferences = displayPreferencesOf(view);
    preferences.regionLabelMode = 1; // the material's name: the review is about the soils
    preferences.analysisFromRight = runs.isDirectionReversed();
    canvas.setRegionsMode(true);
    canvas.setScene(sceneOf(project, preferences));
    for (int group = 0; group <= SlopeCanvas::WaterTablePoints; ++group)
        canvas.setViewGroupShown(SlopeCanvas::ViewGroup(group), (view.viewGroups >> group) & 1u);
    // The search area would hide the section it is drawn over.
    canvas.setViewGroupShown(SlopeCanvas::GridAndRadius, false);
    canvas.setSameMaterialEdgesShown(view.showSameMaterialEdges);
    canvas.setAxisVisible(view.axisVisible);
    canvas.setOriginMarkerVisible(view.showOriginMarker);
    canvas.setAxisFontSize(view.axisFontSize);
    canvas.setAxisLabels(view.xAxisLabel, view.yAxisLabel);
    if (project.axisOriginX && project.axisOriginY)
        canvas.setAxisPosition(*project.axisOriginX, *project.axisOriginY);
    runs.showTrialCircleOnCanvas();
    runs.showSlipLimitsOnCanvas();
    // Hidden, but the view is fitted to it as the window's is, so the picture has the window's scale.
    runs.showSearchAreaOnCanvas();
}

} // namespace tarvelo
