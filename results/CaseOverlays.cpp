/*
 * Turns the stored states of the ticked cases into overlays for the canvas. Each state is parsed
 * and read into a fresh overlay: first the grid of centres as a polygon or a box, then the trial
 * circle, its direction and its crack face. What the cases share comes through the section record,
 * whose two callbacks give the automatic grid and the crack face. A state that does not parse or
 * holds a value of the wrong kind drops its own case and leaves the others.
 */
#include "results/CaseOverlays.h"

#include "document/ProjectState.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarvelo {

namespace {

using json = nlohmann::json;

// The member of an object, or null when it is absent (or the value is no object).
const json &member(const json &object, const char *key) {
    // Static because the function returns a reference: the shared null outlives the call. It also
    // lets lookups be chained, since a member of null is null again.
    static const json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

template <typename T> T valueOr(const json &object, const char *key, T fallback) {
    // A member stored as null counts as absent and gives the fallback.
    const json &value = member(object, key);
    return value.is_null() ? fallback : value.get<T>(); // the wrong kind throws: the case is skipped
}

// Fills the overlay from one case's state; throws on a value of the wrong kind.
void readOverlay(const json &state, const OverlaySection &section, SlopeCanvas::CaseOverlay &overlay) {
    const json &search = member(state, "search");
    const int method = valueOr<int>(search, "method", 0);
    // A state without a search object draws no grid, although the method would fall back to 0.
    if (search.is_object() && method == 0) {
        if (valueOr<bool>(search, "grid_polygon_enabled", false)) {
            const json &points = member(search, "grid_polygon_points");
            if (points.is_array()) {
                for (const json &point : points)
                    overlay.gridPolygon.emplace_back(valueOr<double>(point, "x", 0.0),
                                                     valueOr<double>(point, "y", 0.0));
            }
        }
        // Two points or fewer enclose nothing, so they are dropped and the box takes their place.
        // An overlay therefore carries a polygon or a box, not both.
        if (overlay.gridPolygon.size() <= 2) {
            overlay.gridPolygon.clear();
            const json &manual = member(search, "grid_manual");
            std::optional<std::pair<OverlaySection::XY, OverlaySection::XY>> box;
            // The automatic box is the default: it is used when grid_auto is absent and also when
            // it is false but no manual box was stored.
            if (valueOr<bool>(search, "grid_auto", true) || !manual.is_object()) {
                if (section.autoGridRanges)
                    box = section.autoGridRanges();
            } else {
                box.emplace(
                    OverlaySection::XY(valueOr<double>(manual, "xc_min", 0.0), valueOr<double>(manual, "xc_max", 0.0)),
                    OverlaySection::XY(valueOr<double>(manual, "yc_min", 0.0), valueOr<double>(manual, "yc_max", 0.0)));
            }
            if (box) {
                overlay.gridShown = true;
                // The limits may be stored in either order: xc_min 12 with xc_max 5 is drawn from
                // 5 to 12.
                overlay.gridXMin = std::min(box->first.first, box->first.second);
                overlay.gridXMax = std::max(box->first.first, box->first.second);
                overlay.gridYMin = std::min(box->second.first, box->second.second);
                overlay.gridYMax = std::max(box->second.first, box->second.second);
            }
        }
    }

    const json &circle = member(state, "trial_circle");
    if (!valueOr<bool>(circle, "shown", false))
        return;
    overlay.xc = valueOr<double>(circle, "xc", 0.0);
    overlay.yc = valueOr<double>(circle, "yc", 0.0);
    overlay.r = valueOr<double>(circle, "r", 0.0);
    overlay.circleShown = overlay.r > 0.0;
    if (!overlay.circleShown)
        return;

    // The direction as that case's run would take it: its own setting for a specified circle or a
    // polyline, else the facing of the shared section where it decides.
    const bool storedReversed = valueOr<bool>(member(state, "analysis_direction"), "reversed", false);
    const std::string shape = valueOr<std::string>(member(state, "slip_surface"), "shape", "circle");
    bool reversed = storedReversed;
    // Here facing 2 forces the direction to reversed and facing 1 forces it to not reversed. With
    // 0 or 3 the section does not decide, and the stored setting stands.
    if (method != 3 && shape != "polyline") {
        if (section.facing == 2)
            reversed = true;
        else if (section.facing == 1)
            reversed = false;
    }
    overlay.fromRight = reversed;

    const json &crack = member(state, "tension_crack");
    std::vector<OverlaySection::XY> line;
    const json &linePoints = member(crack, "line");
    if (linePoints.is_array()) {
        for (const json &point : linePoints)
            line.emplace_back(valueOr<double>(point, "x", 0.0), valueOr<double>(point, "y", 0.0));
    }
    const bool enabled = valueOr<bool>(crack, "enabled", false);
    // The two crack rules exclude each other: a crack that is enabled switches the angle rule off
    // even when its own flag is set.
    const bool angleOn = !enabled && valueOr<bool>(crack, "angle_enabled", false);
    slope_stability::CrackWater water;
    water.water_fraction = valueOr<double>(crack, "water_fraction", 0.0);
    water.water_depth = valueOr<double>(crack, "water_depth", 0.0);
    const double angle = valueOr<double>(crack, "angle_deg", 60.0);
    const int slices = valueOr<int>(circle, "n_slices", 30);
    if (!section.crackFace)
        return;
    try {
        overlay.crackFace = section.crackFace(reversed, overlay.xc, overlay.yc, overlay.r, slices, std::move(line),
                                              enabled, angleOn, angle, water);
    } catch (const std::exception &) {
        overlay.crackFace.reset(); // the circle is drawn without its crack
    }
}

} // namespace

QColor caseOverlayColour(int index) {
    static const QColor palette[] = {QColor(0x00, 0x82, 0x82), QColor(0xc8, 0x6e, 0x00), QColor(0x1e, 0x78, 0x28),
                                     QColor(0xa0, 0x28, 0x8c), QColor(0x46, 0x5a, 0xbe), QColor(0x96, 0x5a, 0x1e)};
    // The second step makes a negative remainder positive: index -1 gives -1, then 5, while index
    // 7 gives 1. A plain remainder would read before the palette for a negative index.
    return palette[((index % 6) + 6) % 6];
}

std::vector<SlopeCanvas::CaseOverlay> caseOverlaysOf(const std::vector<AnalysisCase> &cases, int openIndex,
                                                     const OverlaySection &section) {
    std::vector<SlopeCanvas::CaseOverlay> overlays;
    for (int k = 0; k < int(cases.size()); ++k) {
        const AnalysisCase &entry = cases[std::size_t(k)];
        if (!entry.checked || k == openIndex || entry.state.empty())
            continue;
        SlopeCanvas::CaseOverlay overlay;
        overlay.name = entry.name;
        // Taken from the place in the full list, not among the ticked cases, so ticking one case
        // does not recolour another.
        overlay.colour = caseOverlayColour(k);
        try {
            readOverlay(json::parse(entry.state), section, overlay);
        } catch (const std::exception &) {
            continue; // a state that does not read is passed over without a word
        }
        if (entry.criticalFs) {
            overlay.hasFs = true;
            overlay.fs = *entry.criticalFs;
        }
        // The polygon is tested by itself because gridShown is set for a box alone.
        if (overlay.gridShown || !overlay.gridPolygon.empty() || overlay.circleShown)
            overlays.push_back(std::move(overlay));
    }
    return overlays;
}

} // namespace tarvelo
