#include "inputs/SectionScene.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <exception>

namespace tarvelo {

namespace {

using PointList = SlopeCanvas::PointList;

// The points by id, the first point of an id first (it is the one the tables show): sorted once
// rather than a tree of every point, which a surveyed ground line makes large.
class PointsById {
public:
    explicit PointsById(const std::vector<slope_stability::RegionPoint> &points) : points_(points) {
        byId_.reserve(points.size());
        for (std::size_t k = 0; k < points.size(); ++k)
            byId_.emplace_back(points[k].id, k);
        std::sort(byId_.begin(), byId_.end());
    }
    const slope_stability::RegionPoint *find(int id) const {
        const auto found = std::lower_bound(byId_.begin(), byId_.end(), std::make_pair(id, std::size_t(0)));
        return found != byId_.end() && found->first == id ? &points_[found->second] : nullptr;
    }
    bool repeated(int id) const {
        const auto found = std::lower_bound(byId_.begin(), byId_.end(), std::make_pair(id, std::size_t(0)));
        return found != byId_.end() && found->first == id && found + 1 != byId_.end() && (found + 1)->first == id;
    }

private:
    const std::vector<slope_stability::RegionPoint> &points_;
    std::vector<std::pair<int, std::size_t>> byId_;
};

int materialOfRegion(const ProjectState &project, std::size_t k) {
    return k < project.regionMaterialIds.size() ? project.regionMaterialIds[k] : -1;
}

QStringList regionLabels(const ProjectState &project, int mode) {
    QStringList labels;
    for (std::size_t k = 0; k < project.regions.size(); ++k) {
        const int entry = materialOfRegion(project, k);
        if (entry == -2) {
            labels << QString();
            continue;
        }
        const QString idText = QStringLiteral("R%1").arg(project.regions[k].id);
        QString materialText;
        if (entry >= 0) {
            for (const Material &material : project.materials) {
                if (material.id == entry)
                    materialText = material.name;
            }
        } else {
            materialText = QCoreApplication::translate("tarvelo::SectionEditor", "Custom");
        }
        if (mode == 1)
            labels << materialText;
        else if (mode == 2)
            labels << (materialText.isEmpty() ? idText : idText + QStringLiteral(" - ") + materialText);
        else
            labels << idText;
    }
    return labels;
}

// The ids of the corners where the ground can step: a corner the outline turns back at in x, or
// one on a (nearly) vertical edge. Where an outline runs on through a corner in x, its top has no
// step there, so only these corners need the test on each side.
std::vector<int> stepCandidates(const std::vector<slope_stability::Region> &usable, const PointsById &at, double eps) {
    std::vector<int> ids;
    for (const slope_stability::Region &region : usable) {
        const std::vector<int> &outline = region.point_ids;
        const std::size_t n = outline.size();
        for (std::size_t i = 0; i < n; ++i) {
            const slope_stability::RegionPoint *p = at.find(outline[i]);
            const slope_stability::RegionPoint *before = at.find(outline[(i + n - 1) % n]);
            const slope_stability::RegionPoint *after = at.find(outline[(i + 1) % n]);
            const bool through = p && before && after && !at.repeated(outline[i]) &&
                                 ((before->x < p->x - eps && after->x > p->x + eps) ||
                                  (before->x > p->x + eps && after->x < p->x - eps));
            if (!through)
                ids.push_back(outline[i]);
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The ground line, sampled from the engine's section so that it is the ground the analysis sees;
// none when the section has no usable ground.
std::optional<PointList> groundProfileOf(const ProjectState &project, const PointsById &at) {
    if (project.points.empty() || project.regions.empty())
        return PointList();
    try {
        std::vector<slope_stability::Region> usable;
        for (std::size_t k = 0; k < project.regions.size(); ++k) {
            if (project.regions[k].point_ids.size() >= 3 && materialOfRegion(project, k) != -2) {
                // The ground line depends on the outlines only: soil values the engine would refuse
                // (a negative c' typed in a cell) must not freeze it.
                slope_stability::Region outline = project.regions[k];
                outline.unit_weight = 18.0;
                outline.c = 0.0;
                outline.phi_deg = 0.0;
                outline.ru.reset();
                usable.push_back(outline);
            }
        }
        const slope_stability::RegionGeometry geometry(project.points, usable);
        double xmin = project.points.front().x;
        double xmax = project.points.front().x;
        for (const slope_stability::RegionPoint &p : project.points) {
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
        }
        const double eps = std::max(1e-9, (xmax - xmin) * 1e-6);
        const std::vector<int> candidates = stepCandidates(usable, at, eps);
        std::vector<double> samples;
        samples.reserve(61 + project.points.size());
        for (int i = 0; i <= 60; ++i)
            samples.push_back(xmin + i * (xmax - xmin) / 60.0);
        for (const slope_stability::RegionPoint &p : project.points) {
            samples.push_back(p.x);
            if (p.x - eps > xmin && p.x + eps < xmax &&
                std::binary_search(candidates.begin(), candidates.end(), p.id)) {
                // A vertical step (a wall) needs a sample on each side of its corner.
                const std::optional<double> left = geometry.ground_elevation_opt(p.x - eps);
                const std::optional<double> right = geometry.ground_elevation_opt(p.x + eps);
                if (left && right && std::abs(*left - *right) > 1e-6) {
                    samples.push_back(p.x - eps);
                    samples.push_back(p.x + eps);
                }
            }
        }
        std::sort(samples.begin(), samples.end());
        PointList profile;
        profile.reserve(samples.size());
        std::size_t place = 0; // the samples go left to right: each lookup starts where the last ended
        bool first = true;
        double last = 0.0;
        for (double x : samples) {
            if (!first && x - last <= 1e-9)
                continue;
            first = false;
            last = x;
            if (const std::optional<double> y = geometry.ground_elevation_from(x, place))
                profile.emplace_back(x, *y);
        }
        if (profile.size() >= 2)
            return profile;
    } catch (const std::exception &) {
        // An unusable section keeps the last good ground line.
    }
    return std::nullopt;
}

int reinforcementKind(const slope_stability::Reinforcement &e) {
    if (e.type == slope_stability::reinforcement_pile)
        return 1;
    return e.capacity_mode == slope_stability::capacity_bond_strip ? 2 : 0;
}

} // namespace

DisplayPreferences displayPreferencesOf(const ViewPreferences &view) {
    DisplayPreferences preferences;
    preferences.regionLabelMode = view.regionLabelMode;
    preferences.regionLabelsShown = view.showRegionLabels;
    return preferences;
}

SlopeCanvas::Scene sceneOf(const ProjectState &project, const DisplayPreferences &preferences) {
    SlopeCanvas::Scene scene;
    const PointsById at(project.points);

    std::vector<int> usedIds;
    for (const slope_stability::Region &region : project.regions) {
        PointList outline;
        for (int id : region.point_ids) {
            usedIds.push_back(id);
            if (const slope_stability::RegionPoint *p = at.find(id))
                outline.emplace_back(p->x, p->y);
        }
        scene.regionOutlines.push_back(std::move(outline));
    }
    std::sort(usedIds.begin(), usedIds.end());

    const std::size_t regions = project.regions.size();
    scene.layerMaterialIds.reserve(regions);
    scene.regionLabelOffsets.reserve(regions);
    for (std::size_t k = 0; k < regions; ++k) {
        scene.layerMaterialIds.push_back(materialOfRegion(project, k));
        scene.regionLabelOffsets.push_back(k < project.labelOffsets.size() ? project.labelOffsets[k]
                                                                           : SlopeCanvas::LabelOffset());
    }
    scene.regionLabels = regionLabels(project, preferences.regionLabelMode);
    scene.regionLabelsVisible = preferences.regionLabelsShown;
    for (const Material &material : project.materials) {
        if (isHexColour(material.colour))
            scene.materialColours[material.id] = QColor(material.colour);
    }

    scene.points.reserve(project.points.size());
    scene.pointIds.reserve(project.points.size());
    for (const slope_stability::RegionPoint &p : project.points) {
        scene.points.emplace_back(p.x, p.y);
        scene.pointIds.push_back(p.id);
        if (!std::binary_search(usedIds.begin(), usedIds.end(), p.id))
            scene.standalonePoints.emplace_back(p.x, p.y);
    }
    scene.groundProfile = groundProfileOf(project, at);
    scene.analysisFromRight = preferences.analysisFromRight;

    for (const slope_stability::LiveLoad &load : project.liveLoads)
        scene.liveLoads.emplace_back(load.x_start, load.x_end, load.q);
    // The analysis uses a water table only in its condition and with two points or more.
    if (project.water.mode == PorePressureMode::WaterTable && project.water.waterTablePoints.size() >= 2)
        scene.waterTable = project.water.waterTablePoints;
    if (project.tensionCrack.enabled && project.tensionCrack.line.size() >= 2)
        scene.tensionCrackLine = project.tensionCrack.line;
    for (const slope_stability::Reinforcement &e : project.reinforcements)
        scene.reinforcements.push_back({e.x1, e.y1, e.x2, e.y2, reinforcementKind(e), false});
    for (const TextAnnotation &text : project.textAnnotations)
        scene.textAnnotations.emplace_back(text.x, text.y, text.text);
    for (const ArrowAnnotation &arrow : project.arrowAnnotations)
        scene.arrowAnnotations.push_back({arrow.x1, arrow.y1, arrow.x2, arrow.y2});
    return scene;
}

} // namespace tarvelo
