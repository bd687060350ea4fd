/*
 * Builds the card record of a case and turns it into text lines. Both builders begin with what the
 * case itself holds and stop there when it has no F.S. One then parses the case's state from JSON
 * text, the other reads the open case's records, and both add the kind of surface, its centre and
 * its radius. The text lines are made from the finished record alone, so they come out alike
 * whichever builder filled it.
 */
#include "results/CaseCard.h"

#include "document/ProjectState.h"
#include "widgets/Preferences.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace tarvelo {

namespace {

// What the card takes from the case itself, whatever its state says.
CaseCardData cardOfCase(const AnalysisCase &entry) {
    CaseCardData data;
    // Without an F.S. the record goes back with its defaults, and hasFs false tells both builders
    // to skip the surface as well.
    if (!entry.criticalFs)
        return data;
    data.hasFs = true;
    data.method = entry.criticalFsMethod;
    data.fs = *entry.criticalFs;
    if (entry.surfaceEnds) {
        // The four numbers are entry x, entry y, exit x and exit y, in that order.
        const std::array<double, 4> &ends = *entry.surfaceEnds;
        data.entry = CaseCardData::Point(ends[0], ends[1]);
        data.exit = CaseCardData::Point(ends[2], ends[3]);
    }
    data.slidingArea = entry.slidingMass;
    data.deepestSlice = entry.deepestSlice;
    data.warnings = entry.warnings;
    return data;
}

} // namespace

CaseCardData caseCardDataOf(const AnalysisCase &entry, const std::string &stateJson) {
    CaseCardData data = cardOfCase(entry);
    if (!data.hasFs)
        return data;
    try {
        const nlohmann::json state = nlohmann::json::parse(stateJson);
        // Read into locals first: a value of the wrong kind leaves the whole surface out.
        bool byEnds = false;
        if (state.contains("slip_surface") && state.at("slip_surface").contains("shape"))
            byEnds = state.at("slip_surface").at("shape").get<std::string>() == "polyline";
        double xc = 0.0;
        double yc = 0.0;
        double r = 0.0;
        if (state.contains("trial_circle")) {
            const nlohmann::json &circle = state.at("trial_circle");
            xc = circle.value("xc", 0.0);
            yc = circle.value("yc", 0.0);
            r = circle.value("r", 0.0);
        }
        // The record is written here, after the last read that can throw, so it gets the whole
        // surface or none of it.
        data.surfaceByEnds = byEnds;
        data.centreX = xc;
        data.centreY = yc;
        data.radius = r;
    } catch (const std::exception &) {
        // The card still gives what the case itself holds.
    }
    return data;
}

CaseCardData caseCardDataOf(const AnalysisCase &entry, const ProjectState &state) {
    CaseCardData data = cardOfCase(entry);
    if (!data.hasFs)
        return data;
    const TrialCircle &circle = state.analysis.trialCircle;
    // nlohmann::json writes a number that is not finite as null, and reading that null back as a
    // double throws. Returning before the fields are set gives the same card as the text would.
    if (!std::isfinite(circle.xc) || !std::isfinite(circle.yc) || !std::isfinite(circle.r))
        return data;
    data.surfaceByEnds = state.analysis.slipSurface.shape == SlipSurfaceSettings::Polyline;
    data.centreX = circle.xc;
    data.centreY = circle.yc;
    data.radius = circle.r;
    return data;
}

QString cardPoint(const CaseCardData::Point &point) {
    return QStringLiteral("(%1, %2)").arg(point.first, 0, 'f', 4).arg(point.second, 0, 'f', 4);
}

QStringList caseCardLines(const CaseCardData &data) {
    if (!data.hasFs)
        return {QStringLiteral("Not run")};
    QStringList lines;
    lines << QStringLiteral("F.S. %1").arg(data.fs, 0, 'f', fsDecimalsPreference());
    if (data.surfaceByEnds) {
        if (data.entry)
            lines << QStringLiteral("Entry %1").arg(cardPoint(*data.entry));
        if (data.exit)
            lines << QStringLiteral("Exit %1").arg(cardPoint(*data.exit));
    } else if (data.radius > 0.0) {
        // A radius of 0, as when the state held no trial circle, gives no circle lines at all.
        lines << QStringLiteral("x %1").arg(data.centreX, 0, 'f', 4)
              << QStringLiteral("y %1").arg(data.centreY, 0, 'f', 4)
              << QStringLiteral("R %1 m").arg(data.radius, 0, 'f', 4);
    }
    if (data.slidingArea)
        lines << QStringLiteral("Sliding mass %1 m2").arg(*data.slidingArea, 0, 'f', 1);
    if (data.deepestSlice)
        lines << QStringLiteral("Deepest slice %1 m").arg(*data.deepestSlice, 0, 'f', 2);
    return lines;
}

} // namespace tarvelo
