/*
 * Sets up the run object with its two search roads, held as std::function members, and builds the
 * engine's method options from the document's current state.
 */
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "runs/RunServices.h"
#include "runs/SearchThread.h"

namespace tarvelo {

AnalysisRuns::AnalysisRuns(ProjectDocument &document, RunServices &services, SlopeCanvas *canvas,
                           StatusLine *statusLine, QWidget *dialogParent, QObject *parent)
    : QObject(parent), document_(document), services_(services), canvas_(canvas), statusLine_(statusLine),
      dialogParent_(dialogParent) {
    // Both roads capture this, which stays valid because they are members of an object that, as a
    // QObject, cannot be copied.
    circularSearchRoad_ = [this](const QString &caseName, bool append) {
        return runCircularSearchRoad(caseName, append);
    };
    blockSearchRoad_ = [this](const QString &caseName, bool append) { return runBlockSearch(caseName, append); };
}

// Defined here because the unique_ptr member needs SearchThread complete to delete it, and the
// header only forward-declares it.
AnalysisRuns::~AnalysisRuns() = default;

slope_stability::AnalyzeOptions AnalysisRuns::methodOptions() const {
    // Read on each call, so an edit to the document reaches only options built after it.
    const ProjectState &state = document_.state();
    slope_stability::AnalyzeOptions options;
    options.kh = state.seismic.kh;
    options.kv = state.seismic.kv;
    options.janbu_soil_type = slope_stability::JanbuSoilType::CohesionAndFriction; // b1 = 0.50
    options.janbu_corrected = true;
    options.interslice_scheme = slope_stability::IntersliceScheme::SolvedFarShear;
    options.m_alpha_floor = 0.0;
    options.lambda_tolerance = state.settings.gleLambdaTol;
    return options;
}

} // namespace tarvelo
