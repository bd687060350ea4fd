// Geometry editing: pushing the section of points and regions to the canvas.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "engine/geometry_region.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// The length test is needed beside the pattern because "$" also matches just before a final line
// break: "#12ab34" with a line break after it would pass the pattern alone, but has eight
// characters.
bool isHexColour(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return text.size() == 7 && pattern.match(text).hasMatch();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pushing the section to the canvas

void MainWindow::rebuildCanvasRegions() {
    tarvelo::ProjectState &project = document_->edit();
    if (!canvas)
        return;
    std::map<int, std::pair<double, double>> byId;
    for (const slope_stability::RegionPoint &p : project.points)
        byId.emplace(p.id, std::make_pair(p.x, p.y)); // the first point of an id, as the tables show it
    std::vector<SlopeCanvas::PointList> outlines;
    std::set<int> usedIds;
    for (const slope_stability::Region &region : project.regions) {
        SlopeCanvas::PointList outline;
        for (int id : region.point_ids) {
            usedIds.insert(id);
            const auto found = byId.find(id);
            if (found != byId.end())
                outline.push_back(found->second);
        }
        // An outline is pushed even when none of its ids has a point, so that outline k stays
        // region k; the labels, offsets and material ids below are matched to it by position
        // alone.
        outlines.push_back(outline);
    }
    canvas->setLayerBoundaries(outlines);
    refreshTableHighlight();

    // Both lists run parallel to the regions and may be shorter or longer than them here. With
    // three regions, a material list of [5] becomes [5, -1, -1], and -1 is labelled "Custom"
    // below.
    project.regionMaterialIds.resize(project.regions.size(), -1);
    project.labelOffsets.resize(project.regions.size());
    canvas->setLayerLabelOffsets(project.labelOffsets);

    const int mode = regionLabelModeCombo ? regionLabelModeCombo->currentIndex() : 0;
    QStringList labels;
    for (std::size_t k = 0; k < project.regions.size(); ++k) {
        const int entry = project.regionMaterialIds[k];
        // The empty text keeps the label list in step with the regions. Regions with this entry
        // are also left out of the ground line further down.
        if (entry == -2) {
            labels << QString();
            continue;
        }
        const QString idText = QStringLiteral("R%1").arg(project.regions[k].id);
        QString materialText;
        if (entry >= 0) {
            // The search does not stop at the first match, so of two materials with one id the
            // later gives the name, as it gives the colour below. An id missing from the library
            // leaves the text empty, and mode 2 then shows "R3" rather than "R3 - ".
            for (const tarvelo::Material &material : project.materials) {
                if (material.id == entry)
                    materialText = material.name;
            }
        } else {
            materialText = tr("Custom");
        }
        if (mode == 1)
            labels << materialText;
        else if (mode == 2)
            labels << (materialText.isEmpty() ? idText : idText + QStringLiteral(" - ") + materialText);
        else
            labels << idText;
    }
    canvas->setLayerLabels(labels);
    canvas->setLayerLabelsVisible(regionLabelsCheck && regionLabelsCheck->isChecked());
    canvas->setLayerMaterialIds(project.regionMaterialIds);
    std::map<int, QColor> colours;
    for (const tarvelo::Material &material : project.materials) {
        if (isHexColour(material.colour))
            colours[material.id] = QColor(material.colour);
    }
    canvas->setMaterialColors(colours);

    std::vector<SlopeCanvas::LabelledPoint> pointLabels;
    SlopeCanvas::PointList loose;
    for (const slope_stability::RegionPoint &p : project.points) {
        pointLabels.emplace_back(p.x, p.y, QString::number(p.id));
        if (!usedIds.count(p.id))
            loose.emplace_back(p.x, p.y);
    }
    canvas->setPointLabels(pointLabels);
    canvas->setStandalonePoints(loose);

    // The ground line: sampled from the engine's section so that it is the ground the analysis sees.
    if (project.points.empty() || project.regions.empty()) {
        // With nothing to sample, the old ground line is removed; a section that fails to evaluate
        // keeps it instead.
        canvas->setGroundProfile({});
        return;
    }
    try {
        std::vector<slope_stability::Region> usable;
        for (std::size_t k = 0; k < project.regions.size(); ++k) {
            // Fewer than three points enclose no area, as in a region still being filled in, so
            // such a region must not reach the engine's section.
            if (project.regions[k].point_ids.size() >= 3 && project.regionMaterialIds[k] != -2)
                usable.push_back(project.regions[k]);
        }
        const slope_stability::RegionGeometry geometry(project.points, usable);
        double xmin = project.points.front().x;
        double xmax = project.points.front().x;
        for (const slope_stability::RegionPoint &p : project.points) {
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
        }
        std::vector<double> samples;
        // The 61 even samples include both ends: a section from 0 to 30 m is sampled every 0.5 m.
        // The points' own x values are added so that corners between those steps are not cut off.
        for (int i = 0; i <= 60; ++i)
            samples.push_back(xmin + i * (xmax - xmin) / 60.0);
        // A section 30 m wide gives 3e-5 m. The lower bound keeps the offset above zero when the
        // points share one x.
        const double eps = std::max(1e-9, (xmax - xmin) * 1e-6);
        for (const slope_stability::RegionPoint &p : project.points) {
            samples.push_back(p.x);
            // At the section's two ends one of the two probes would fall outside it, so no step is
            // looked for there.
            if (p.x - eps > xmin && p.x + eps < xmax) {
                try {
                    // A vertical step (a wall) needs a sample on each side of its corner.
                    if (std::abs(geometry.ground_elevation(p.x - eps) - geometry.ground_elevation(p.x + eps)) > 1e-6) {
                        samples.push_back(p.x - eps);
                        samples.push_back(p.x + eps);
                    }
                } catch (const std::exception &) {
                }
            }
        }
        std::sort(samples.begin(), samples.end());
        std::vector<double> kept;
        // A corner that falls on an even step would appear twice. Samples closer than 1e-9 m to
        // the last kept one are dropped, while the pair around a wall, far wider apart in a
        // section of ordinary width, survives.
        for (double x : samples) {
            if (kept.empty() || x - kept.back() > 1e-9)
                kept.push_back(x);
        }
        SlopeCanvas::PointList profile;
        for (double x : kept) {
            try {
                // An x at which the engine finds no ground is skipped on its own, so one bad
                // sample does not cost the whole profile.
                profile.emplace_back(x, geometry.ground_elevation(x));
            } catch (const std::exception &) {
            }
        }
        if (profile.size() >= 2) {
            canvas->setAnalysisFromRight(false);
            canvas->setGroundProfile(profile);
        }
    } catch (const std::exception &) {
        // An unusable section keeps the last good ground line.
    }
}

// Brings the canvas in line with the project state. Unless keepResultsOnRedraw is set, the redraw
// also discards the open case's results, since they belong to the section as it was; while a case
// is loading, the rows and the stored results are left alone.
void MainWindow::updateCanvasFromInputs() {
    const tarvelo::ProjectState &project = document_->state();
    // The axis fields follow the canvas once the whole update has reached it.
    QTimer::singleShot(0, this, [this] { refreshAxisRangeFields(); });
    refreshDrawOverlay();
    // The old flag must be read before it is overwritten: the zoom at the end happens only when a
    // section appears where there was none, so later edits leave the user's view alone.
    const bool wasEmpty = sectionWasEmpty;
    sectionWasEmpty = project.points.empty() && project.regions.empty();
    rebuildCanvasRegions();
    if (!canvas)
        return;
    if (!keepResultsOnRedraw) {
        canvas->clearCriticalFsLabel();
        canvas->setResultsHidden(false);
    }
    if (!document_->loadingCase() && !keepResultsOnRedraw) {
        if (resultsTable)
            resultsTable->setRowCount(0);
        document_->clearOpenCaseResults();
    }
    if (project.axisOriginX && project.axisOriginY)
        canvas->setAxisPosition(*project.axisOriginX, *project.axisOriginY);
    if (project.textAnnotations.empty()) {
        canvas->clearTextAnnotations();
    } else {
        std::vector<SlopeCanvas::LabelledPoint> texts;
        for (const tarvelo::TextAnnotation &text : project.textAnnotations)
            texts.emplace_back(text.x, text.y, text.text);
        canvas->setTextAnnotations(texts);
    }
    if (project.arrowAnnotations.empty()) {
        canvas->clearArrowAnnotations();
    } else {
        std::vector<SlopeCanvas::ArrowSegment> arrows;
        for (const tarvelo::ArrowAnnotation &arrow : project.arrowAnnotations)
            arrows.push_back({arrow.x1, arrow.y1, arrow.x2, arrow.y2});
        canvas->setArrowAnnotations(arrows);
    }
    refreshCaseOverlays();
    if (wasEmpty && !sectionWasEmpty)
        canvas->zoomToExtent();
}

// The flag holds for this one redraw, which runs to its end before the flag drops. Anything that
// must not throw away results has to come through here rather than call updateCanvasFromInputs
// directly.
void MainWindow::redrawKeepingResults() {
    keepResultsOnRedraw = true;
    updateCanvasFromInputs();
    keepResultsOnRedraw = false;
}
