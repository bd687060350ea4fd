#include "inputs/SectionScene.h"

#include "engine/thread_scratch.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

namespace tarvelo {

namespace {

using PointList = SlopeCanvas::PointList;

// The points by id, the first point of an id first (it is the one the tables show): each id looked up
// on its own. The plain form of PointSlots.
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
std::vector<int> stepCandidatesPlain(const std::vector<slope_stability::Region> &usable, const PointsById &at,
                                     double eps) {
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

// Whether region k takes part in the ground line: three corners or more, and not left out of the analysis.
bool takesPartInGround(const ProjectState &project, std::size_t k) {
    return project.regions[k].point_ids.size() >= 3 && materialOfRegion(project, k) != -2;
}

// The region as the ground line's section takes it. The ground line depends on the outlines only: soil
// values the engine would refuse (a negative c' typed in a cell) must not freeze it.
slope_stability::Region groundOutline(const slope_stability::Region &region) {
    slope_stability::Region outline = region;
    outline.unit_weight = 18.0;
    outline.c = 0.0;
    outline.phi_deg = 0.0;
    outline.ru.reset();
    return outline;
}

// The ground's height at each of the sorted samples, samples closer than 1e-9 to the last one taken
// passed over; the x where the section has no ground give no point. Geometry is the full section or
// its ground alone: both answer ground_elevation_from alike.
template <typename Geometry> PointList groundAtSamples(const Geometry &geometry, const std::vector<double> &samples) {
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
    return profile;
}

// The ground line, sampled from the engine's section so that it is the ground the analysis sees;
// none when the section has no usable ground. The plain form of groundProfileOf: the section built
// over every point, every corner looked up on its own and the samples sorted whole.
std::optional<PointList> groundProfileOfPlain(const ProjectState &project, const PointsById &at) {
    if (project.points.empty() || project.regions.empty())
        return PointList();
    try {
        std::vector<slope_stability::Region> usable;
        for (std::size_t k = 0; k < project.regions.size(); ++k) {
            if (takesPartInGround(project, k))
                usable.push_back(groundOutline(project.regions[k]));
        }
        const slope_stability::RegionGeometry geometry(project.points, usable);
        double xmin = project.points.front().x;
        double xmax = project.points.front().x;
        for (const slope_stability::RegionPoint &p : project.points) {
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
        }
        const double eps = std::max(1e-9, (xmax - xmin) * 1e-6);
        const std::vector<int> candidates = stepCandidatesPlain(usable, at, eps);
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
        if (PointList profile = groundAtSamples(geometry, samples); profile.size() >= 2)
            return profile;
    } catch (const std::exception &) {
        // An unusable section keeps the last good ground line.
    }
    return std::nullopt;
}

// The points by id as one list of (id, place) in the order of the ids, the first point of an id first
// (it is the one the tables show). A table's ids mostly ascend already and are taken as they stand;
// an outline mostly names its corners in the table's order, so the slot after the one found before is
// tried ahead of a search.
class PointSlots {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    // storage: where the list is kept (its old contents replaced).
    PointSlots(const std::vector<slope_stability::RegionPoint> &points,
               std::vector<std::pair<int, std::uint32_t>> &storage)
        : byId_(storage) {
        byId_.resize(points.size());
        for (std::size_t k = 0; k < points.size(); ++k)
            byId_[k] = {points[k].id, static_cast<std::uint32_t>(k)};
        if (!std::is_sorted(byId_.begin(), byId_.end()))
            std::sort(byId_.begin(), byId_.end());
    }
    // The slot of the first point of id, kNone when no point has it; hint is a slot found before (or kNone).
    std::uint32_t slotOf(int id, std::uint32_t hint) const {
        if (hint != kNone && std::size_t(hint) + 1 < byId_.size() && byId_[hint + 1].first == id &&
            byId_[hint].first != id)
            return hint + 1;
        const auto found = std::lower_bound(byId_.begin(), byId_.end(), std::make_pair(id, std::uint32_t(0)));
        return found != byId_.end() && found->first == id ? static_cast<std::uint32_t>(found - byId_.begin()) : kNone;
    }
    // Where the point of a slot stands in the points.
    std::uint32_t place(std::uint32_t slot) const { return byId_[slot].second; }
    // Whether another point has the id of the first slot of an id.
    bool repeated(std::uint32_t slot) const {
        return std::size_t(slot) + 1 < byId_.size() && byId_[slot + 1].first == byId_[slot].first;
    }
    // Marks (one per point) given to the first point of each id, handed on to the other points of that id.
    void spreadOverRepeatedIds(std::vector<std::uint8_t> &marks) const {
        for (std::size_t s = 1; s < byId_.size(); ++s) {
            if (byId_[s].first == byId_[s - 1].first)
                marks[byId_[s].second] = marks[byId_[s - 1].second];
        }
    }

private:
    std::vector<std::pair<int, std::uint32_t>> &byId_;
};

// The scene's working lists: the thread's, kept from one scene to the next, so that a large section redrawn at
// each edit does not take fresh memory for them each time.
struct SceneWork {
    std::vector<std::pair<int, std::uint32_t>> slots;     // PointSlots
    std::vector<double> samples;                          // the ground line's samples
    std::vector<double> merged;                           // sortAlongRuns's merges
    std::optional<slope_stability::GroundSurface> ground; // the last scene's ground, rebuilt in its room
};

// What the outlines make of a point (of its id, as the tables number it).
enum PointMark : std::uint8_t {
    kNamed = 1,      // a region's outline names it: not a loose point
    kStepCorner = 2, // a corner of the ground line's outlines where the ground can step (see stepCandidatesPlain)
};

// The regions' outlines as the scene draws them, and the marks of the points: each corner looked up once.
void resolveOutlines(const ProjectState &project, const PointSlots &slots, double eps, std::vector<PointList> &outlines,
                     std::vector<std::uint8_t> &marks) {
    const std::vector<slope_stability::RegionPoint> &points = project.points;
    std::vector<std::uint32_t> corners;
    std::uint32_t hint = PointSlots::kNone;
    outlines.reserve(project.regions.size());
    for (std::size_t k = 0; k < project.regions.size(); ++k) {
        const std::vector<int> &ids = project.regions[k].point_ids;
        const bool ground = takesPartInGround(project, k);
        corners.resize(ids.size());
        PointList outline;
        outline.reserve(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            corners[i] = slots.slotOf(ids[i], hint);
            if (corners[i] == PointSlots::kNone)
                continue;
            hint = corners[i];
            const std::uint32_t place = slots.place(corners[i]);
            outline.emplace_back(points[place].x, points[place].y);
            marks[place] |= kNamed;
        }
        outlines.push_back(std::move(outline));
        if (!ground)
            continue;
        const std::size_t n = ids.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t at = corners[i];
            if (at == PointSlots::kNone)
                continue;
            const std::uint32_t before = corners[(i + n - 1) % n];
            const std::uint32_t after = corners[(i + 1) % n];
            bool through = false;
            if (before != PointSlots::kNone && after != PointSlots::kNone && !slots.repeated(at)) {
                const double x = points[slots.place(at)].x;
                const double xBefore = points[slots.place(before)].x;
                const double xAfter = points[slots.place(after)].x;
                through = (xBefore < x - eps && xAfter > x + eps) || (xBefore > x + eps && xAfter < x - eps);
            }
            if (!through)
                marks[slots.place(at)] |= kStepCorner;
        }
    }
    slots.spreadOverRepeatedIds(marks);
}

// Sorts ascending. The ground line's samples come in a few long runs (the even stations, a surveyed line
// taken one way or the other, a region's base corners, the sides of the steps): merging the runs costs a
// pass per halving of their number, where a sort of the whole list does not see them (and its pivots fare
// badly on such lists). Many runs (points in no order) are sorted whole.
void sortAlongRuns(std::vector<double> &values, std::vector<double> &merged) {
    constexpr std::size_t kMostRuns = 64;
    const std::size_t n = values.size();
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        if (j < n && values[j] < values[i]) {
            while (j < n && values[j] < values[j - 1])
                ++j;
            std::reverse(values.begin() + std::ptrdiff_t(i), values.begin() + std::ptrdiff_t(j));
        } else {
            while (j < n && !(values[j] < values[j - 1]))
                ++j;
        }
        starts.push_back(i);
        if (starts.size() > kMostRuns) {
            std::sort(values.begin(), values.end());
            return;
        }
        i = j;
    }
    while (starts.size() > 1) {
        std::size_t kept = 0;
        for (std::size_t r = 0; r < starts.size(); r += 2) {
            if (r + 1 < starts.size()) {
                const std::size_t end = r + 2 < starts.size() ? starts[r + 2] : n;
                // As std::inplace_merge (stable: of equal values the first run's first), through kept storage.
                const auto begin = values.begin() + std::ptrdiff_t(starts[r]);
                const auto middle = values.begin() + std::ptrdiff_t(starts[r + 1]);
                merged.resize(end - starts[r]);
                std::merge(begin, middle, middle, values.begin() + std::ptrdiff_t(end), merged.begin());
                std::copy(merged.begin(), merged.end(), begin);
            }
            starts[kept++] = starts[r];
        }
        starts.resize(kept);
    }
}

// The ground line as groundProfileOfPlain samples it, from the marks of resolveOutlines: the engine's
// ground alone (no slicing lookups, no copy of the points), the walls tested
// only at the marked corners, and the samples sorted along their runs.
std::optional<PointList> groundProfileOf(const ProjectState &project, const std::vector<std::uint8_t> &marks,
                                         double xmin, double xmax, double eps, SceneWork &work) {
    const std::vector<slope_stability::RegionPoint> &points = project.points;
    if (points.empty() || project.regions.empty())
        return PointList();
    try {
        // The engine refuses a section with a coordinate that is not a finite number, named or not.
        for (const slope_stability::RegionPoint &p : points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return std::nullopt;
        }
        std::vector<slope_stability::Region> usable;
        for (std::size_t k = 0; k < project.regions.size(); ++k) {
            if (takesPartInGround(project, k))
                usable.push_back(groundOutline(project.regions[k]));
        }
        // The ground alone, over the points as they stand (it reads them, it keeps no copy): the scene never
        // slices, and the slicing lookups would be most of the build.
        if (work.ground)
            work.ground->rebuild(points, std::move(usable));
        else
            work.ground.emplace(points, std::move(usable));
        const slope_stability::GroundSurface &geometry = *work.ground;
        std::vector<double> &samples = work.samples;
        samples.clear();
        samples.reserve(61 + points.size());
        for (int i = 0; i <= 60; ++i)
            samples.push_back(xmin + i * (xmax - xmin) / 60.0);
        for (const slope_stability::RegionPoint &p : points)
            samples.push_back(p.x);
        // A vertical step (a wall) needs a sample on each side of its corner; these go after the points, so
        // that the points' runs stay whole.
        for (std::size_t k = 0; k < points.size(); ++k) {
            const double x = points[k].x;
            if ((marks[k] & kStepCorner) && x - eps > xmin && x + eps < xmax) {
                const std::optional<double> left = geometry.ground_elevation_opt(x - eps);
                const std::optional<double> right = geometry.ground_elevation_opt(x + eps);
                if (left && right && std::abs(*left - *right) > 1e-6) {
                    samples.push_back(x - eps);
                    samples.push_back(x + eps);
                }
            }
        }
        sortAlongRuns(samples, work.merged);
        if (PointList profile = groundAtSamples(geometry, samples); profile.size() >= 2)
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

// The scene's records beside the points and the regions: the regions' labels, soil and colours, the
// water, the loads, the reinforcement and the annotations.
void fillRecordsOutsideTheSection(const ProjectState &project, const DisplayPreferences &preferences,
                                  SlopeCanvas::Scene &scene) {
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
    const std::vector<slope_stability::RegionPoint> &points = project.points;
    double xmin = points.empty() ? 0.0 : points.front().x;
    double xmax = xmin;
    for (const slope_stability::RegionPoint &p : points) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
    }
    const double eps = std::max(1e-9, (xmax - xmin) * 1e-6);
    std::vector<std::uint8_t> marks(points.size(), 0);
    const slope_stability::ThreadScratch<SceneWork> work;
    {
        const PointSlots slots(points, work->slots);
        resolveOutlines(project, slots, eps, scene.regionOutlines, marks);
    }

    scene.points.reserve(points.size());
    scene.pointIds.reserve(points.size());
    scene.standalonePoints.reserve(static_cast<std::size_t>(
        std::count_if(marks.begin(), marks.end(), [](std::uint8_t m) { return (m & kNamed) == 0; })));
    for (std::size_t k = 0; k < points.size(); ++k) {
        const slope_stability::RegionPoint &p = points[k];
        scene.points.emplace_back(p.x, p.y);
        scene.pointIds.push_back(p.id);
        if (!(marks[k] & kNamed))
            scene.standalonePoints.emplace_back(p.x, p.y);
    }
    scene.groundProfile = groundProfileOf(project, marks, xmin, xmax, eps, *work);
    fillRecordsOutsideTheSection(project, preferences, scene);
    return scene;
}

SlopeCanvas::Scene sceneOfPlain(const ProjectState &project, const DisplayPreferences &preferences) {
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

    scene.points.reserve(project.points.size());
    scene.pointIds.reserve(project.points.size());
    for (const slope_stability::RegionPoint &p : project.points) {
        scene.points.emplace_back(p.x, p.y);
        scene.pointIds.push_back(p.id);
        if (!std::binary_search(usedIds.begin(), usedIds.end(), p.id))
            scene.standalonePoints.emplace_back(p.x, p.y);
    }
    scene.groundProfile = groundProfileOfPlain(project, at);
    fillRecordsOutsideTheSection(project, preferences, scene);
    return scene;
}

} // namespace tarvelo
