// The view part of the project JSON: "ui_prefs" (display preferences shared by the cases, the
// per-case search filters, the view groups in four widths, the axis position) and "background".
#include "document/ProjectJsonView.h"

#include "document/ProjectJsonFields.h"
#include "document/ProjectJsonSections.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarvelo {

using json = nlohmann::json;
using namespace json_fields;

namespace {

// The display members every case of a project shares, in the order they are carried over.
const char *const kSharedPrefs[] = {"view_groups_17",
                                    "view_groups_16",
                                    "view_groups_13",
                                    "view_groups",
                                    "show_region_labels",
                                    "region_label_mode",
                                    "show_same_material_edges",
                                    "snap_enabled",
                                    "snap_grid_size",
                                    "axis_visible",
                                    "axis_font_size",
                                    "axis_position",
                                    "axis_range_mode",
                                    "axis_x_auto",
                                    "axis_y_auto",
                                    "axis_x_min",
                                    "axis_x_max",
                                    "axis_x_step",
                                    "axis_y_min",
                                    "axis_y_max",
                                    "axis_y_step",
                                    "x_axis_label",
                                    "y_axis_label",
                                    "show_origin_marker",
                                    "contour_auto_scale",
                                    "contour_bands",
                                    "contour_isolines",
                                    "contour_grid_lines",
                                    "contour_fs_min",
                                    "contour_fs_max",
                                    "contour_interval",
                                    "search_area_shown",
                                    "computation_table"};

// A view-group mask as stored: any integer, of which only the low bits count.
unsigned maskOf(const json &prefs, const char *key) {
    // at() throws for a missing key, so callers test contains() first. The result keeps the low 32
    // bits; narrowing to the groups that exist is left to the caller.
    const json &value = prefs.at(key);
    if (value.is_number_unsigned())
        return unsigned(value.get<std::uint64_t>() & 0xffffffffu);
    // Signed storage is left here, which is how a parsed negative number arrives. Going through
    // uint64 keeps the two's complement bits: -1 becomes 0xffffffff, which turns on every group
    // once it is masked with kAllViewGroups.
    if (value.is_number_integer())
        return unsigned(std::uint64_t(value.get<std::int64_t>()) & 0xffffffffu);
    // A whole number written with a decimal point still counts: 5.0 gives mask 5, while 5.5 is
    // refused.
    if (value.is_number_float()) {
        const double n = value.get<double>();
        // The bounds lie just inside the int64 range (about 9.223e18). Casting a double outside
        // that range is undefined behaviour, so they must be tested before the cast below.
        if (std::isfinite(n) && n == std::trunc(n) && n > -9.2e18 && n < 9.2e18)
            return unsigned(std::uint64_t(std::int64_t(n)) & 0xffffffffu);
    }
    // Text, booleans, null, fractions and floats beyond the bounds end here. refuse must not
    // return, since the function has no value to give after it.
    refuse("The project has no valid view groups (" + quotedMember(prefs, key) + ").");
}

// A coordinate of a reference row: missing or null when the user gave none (0 is a coordinate);
// anything else must be a number.
std::optional<double> optionalNumber(const Reader &row, const char *key, const char *what) {
    // The order of the two tests matters: at() throws when the key is absent, so presence is
    // settled before the value is compared with null.
    if (!row.has(key) || row.object().at(key).is_null())
        return std::nullopt;
    return row.requiredNumber(key, what);
}

// The counterpart of optionalNumber: an unset coordinate is written as null and read back as
// unset, while a coordinate of 0 is written as the number 0. The row thus keeps its "x" and "y"
// keys either way.
json optionalNumberJson(const std::optional<double> &value) {
    return value ? number(*value) : json(nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared members and view groups

void copyViewGroups(const json &from, json &to) {
    if (!from.is_object())
        return;
    const auto source = from.find("ui_prefs");
    if (source == from.end() || !source->is_object())
        return;
    // Each shared key is either copied or removed, so afterwards the two sides agree on all of
    // them. Removal matters for the view groups: if the source has only "view_groups_16" and the
    // target kept its old "view_groups_17", viewGroupsFromPrefs would prefer the stale wider mask
    // over the one just copied.
    for (const char *key : kSharedPrefs) {
        const auto value = source->find(key);
        if (value != source->end()) {
            // operator[] creates "ui_prefs" when the target has none, and turns a null target into
            // an object. A target of another kind, such as an array, makes it throw.
            to["ui_prefs"][key] = *value;
        } else if (to.is_object()) {
            // The lookup uses find rather than operator[] so that removing a member never creates
            // an empty "ui_prefs" in a target that had none. Erasing a key that is not there does
            // nothing.
            const auto target = to.find("ui_prefs");
            if (target != to.end() && target->is_object())
                target->erase(key);
        }
    }
}

// The 17-group form needs only its unknown high bits cut off, whereas the older forms are unfolded
// by their own converters. A "view_groups_17" that is present but invalid is refused; it does not
// fall back to a narrower form. Preferences that are not an object pass through to
// viewGroupsFromOlderPrefs, which refuses them.
unsigned viewGroupsFromPrefs(const json &prefs) {
    if (prefs.is_object() && prefs.contains("view_groups_17"))
        return maskOf(prefs, "view_groups_17") & kAllViewGroups;
    return viewGroupsFromOlderPrefs(prefs);
}

// Ignores "view_groups_17" even when it is present, and looks only at the three narrower forms.
unsigned viewGroupsFromOlderPrefs(const json &prefs) {
    if (!prefs.is_object())
        refuse("The project's view preferences are not a JSON object.");
    // The tests run from widest to narrowest. writeView stores all the widths side by side, so
    // several are usually present, and testing a narrow one first would lose the distinctions only
    // a wider one can hold.
    if (prefs.contains("view_groups_16"))
        return viewGroupsFromSixteen(maskOf(prefs, "view_groups_16"));
    if (prefs.contains("view_groups_13"))
        return viewGroupsFromThirteen(maskOf(prefs, "view_groups_13"));
    if (prefs.contains("view_groups"))
        return viewGroupsFromNine(maskOf(prefs, "view_groups"));
    // An object without any mask shows every group, the same result readView gives when "ui_prefs"
    // is missing altogether.
    return kAllViewGroups;
}

// ---------------------------------------------------------------------------------------------
// The background drawing

json backgroundToJson(const BackgroundImageState &state, const QString &projectPath) {
    json object = json::object();
    // The stored name is written as it stands, even when the relative name below is taken from
    // fileBesideProject instead.
    object["file"] = toUtf8(state.file);
    if (!projectPath.isEmpty() && !state.file.isEmpty()) {
        // A drawing that is gone from its stored place is written where the project last found it.
        const QString source =
            !QFileInfo::exists(state.file) && !state.fileBesideProject.isEmpty() ? state.fileBesideProject : state.file;
        // Relative to the folder of the project file, not to the working directory. With the
        // project at /work/a/p.json, a drawing at /work/a/img/s.png gives "img/s.png" and one at
        // /work/b/s.png gives "../b/s.png".
        const QString relative = QDir(QFileInfo(projectPath).absolutePath()).relativeFilePath(source);
        // On Windows a drawing on another drive has no relative name and comes back absolute.
        // "file_relative" is then left out, and the reader relies on "file" alone.
        if (QDir::isRelativePath(relative))
            object["file_relative"] = toUtf8(QDir::fromNativeSeparators(relative));
    }
    object["page"] = state.page;
    object["dpi"] = number(state.dpi);
    object["opacity"] = number(state.opacity);
    object["visible"] = state.visible;
    object["locked"] = state.locked;
    object["snap_lines"] = state.snapLines;
    object["method"] = state.method == BackgroundMethod::similarity ? "similarity" : "separate_scales";
    object["x_direction"] = state.xDirection == slope_stability::XDirection::left ? "left" : "right";
    object["points"] = json::array();
    // The order of the points is kept. u and v are always numbers; x and y may each be null on
    // their own, for a point where only one coordinate was given.
    for (const BackgroundRefPoint &p : state.points)
        object["points"].push_back(
            {{"u", number(p.u)}, {"v", number(p.v)}, {"x", optionalNumberJson(p.x)}, {"y", optionalNumberJson(p.y)}});
    const slope_stability::ImageCalibration &m = state.placement;
    object["placement"] = {{"a11", number(m.a11)}, {"a12", number(m.a12)}, {"a21", number(m.a21)},
                           {"a22", number(m.a22)}, {"tx", number(m.tx)},   {"ty", number(m.ty)}};
    object["calibrated"] = state.calibrated;
    return object;
}

BackgroundImageState backgroundFromJson(const json &value, const QString &projectPath) {
    BackgroundImageState state;
    // Anything but an object, null included, gives the default state instead of an error.
    if (!value.is_object())
        return state;
    const Reader b(value, "The background drawing");
    const auto file = value.find("file");
    // Tested by hand rather than through the Reader: a name that is missing or not text leaves
    // state.file as it was, without refusing the project.
    if (file != value.end() && file->is_string())
        state.file = fromUtf8(file->get<std::string>());
    const auto relative = value.find("file_relative");
    // This must come after "file" is read, because a relative name that finds a file overwrites
    // state.file. Without a project path there is no folder to resolve against, so the relative
    // name is ignored.
    if (!projectPath.isEmpty() && relative != value.end() && relative->is_string()) {
        // A project moved together with its drawing finds it beside it; the stored absolute name
        // is used only when the relative one finds nothing.
        const QString resolved = QDir::cleanPath(
            QDir(QFileInfo(projectPath).absolutePath()).filePath(fromUtf8(relative->get<std::string>())));
        // When nothing is found, the resolved name is kept in fileBesideProject and state.file
        // stays the stored one. If that is gone too, backgroundToJson derives "file_relative" from
        // the kept name, so saving while the drawing is away does not lose the place beside the
        // project.
        if (QFileInfo::exists(resolved))
            state.file = resolved;
        else
            state.fileBesideProject = resolved;
    }
    // A value that is there must be what it stands for: a page read in part, or a default in place
    // of a text, would place the drawing where nobody put it.
    state.page = b.intOr("page", 0, "page");
    state.dpi = b.numberOr("dpi", 200.0, "resolution");
    // A number outside 0 to 1 is brought to the nearer end rather than refused: 1.4 becomes 1.0
    // and -0.2 becomes 0.0.
    state.opacity = std::clamp(b.numberOr("opacity", 0.5, "opacity"), 0.0, 1.0);
    state.visible = b.boolOr("visible", true, "visibility setting");
    state.locked = b.boolOr("locked", false, "lock setting");
    state.snapLines = b.boolOr("snap_lines", true, "snapping setting");
    // Only the exact text "separate_scales" selects that method; any other text reads as
    // similarity. The x direction below works the same way, with "left" as the one text that is
    // tested and right as the result otherwise.
    state.method = b.stringOr("method", "similarity", "fitting method") == "separate_scales"
                       ? BackgroundMethod::separate_scales
                       : BackgroundMethod::similarity;
    state.xDirection = b.stringOr("x_direction", "right", "x direction") == "left" ? slope_stability::XDirection::left
                                                                                   : slope_stability::XDirection::right;
    const json &points = b.list("points", "The background drawing's reference points are not a list.");
    for (std::size_t k = 0; k < points.size(); ++k) {
        // The row's position goes into the Reader's name, so a message about a bad value can say
        // which point it belongs to.
        const Reader row(points[k], nth("Reference point", k) + " of the background drawing");
        // A missing pixel position becomes 0, but a missing coordinate stays unset, because 0
        // would be a real place in the section. For example {"u": 120, "v": 80, "x": 5} gives x =
        // 5 and no y.
        state.points.push_back({row.numberOr("u", 0.0, "pixel column"), row.numberOr("v", 0.0, "pixel row"),
                                optionalNumber(row, "x", "x coordinate"), optionalNumber(row, "y", "y coordinate")});
    }
    // Each fallback is the value m already holds from the default ImageCalibration, so a placement
    // with only some of its factors changes just those, and a missing placement leaves the default
    // whole.
    if (b.has("placement")) {
        const Reader placement(value.at("placement"), "The background drawing's placement");
        slope_stability::ImageCalibration &m = state.placement;
        m.a11 = placement.numberOr("a11", m.a11, "factor a11");
        m.a12 = placement.numberOr("a12", m.a12, "factor a12");
        m.a21 = placement.numberOr("a21", m.a21, "factor a21");
        m.a22 = placement.numberOr("a22", m.a22, "factor a22");
        m.tx = placement.numberOr("tx", m.tx, "offset tx");
        m.ty = placement.numberOr("ty", m.ty, "offset ty");
    }
    // The flag is taken as stored; it is not worked out from the reference points or the placement
    // read above.
    state.calibrated = b.boolOr("calibrated", false, "calibration setting");
    return state;
}

// ---------------------------------------------------------------------------------------------
// "ui_prefs" and "background" of one case

namespace json_sections {

void writeView(json &project, const ProjectState &state, const QString &projectPath) {
    const ViewPreferences &v = state.view;
    const SlipFilters &filters = state.analysis.filters;
    // The slip limits, sliding minimums and end-angle note come from the analysis filters but
    // share this object; they are not in kSharedPrefs, so copyViewGroups leaves them to each case.
    // "axis_range_mode" is 1 only when both axes are fixed. With x fixed and y automatic it is 0,
    // which alone would read as both automatic, so the two per-axis keys carry the exact state.
    // The mask is written in four widths, the narrower ones folded from the same set.
    json prefs = {{"snap_enabled", v.snapEnabled},
                  {"snap_grid_size", number(v.snapGridSize)},
                  {"axis_visible", v.axisVisible},
                  {"axis_font_size", v.axisFontSize},
                  {"show_origin_marker", v.showOriginMarker},
                  {"show_region_labels", v.showRegionLabels},
                  {"show_same_material_edges", v.showSameMaterialEdges},
                  {"computation_table", v.computationTable},
                  {"slip_limits_enabled", filters.limitsEnabled},
                  {"slip_limit_left", number(filters.limitLeft)},
                  {"slip_limit_right", number(filters.limitRight)},
                  {"contour_auto_scale", v.contourAutoScale},
                  {"contour_bands", v.contourBands},
                  {"contour_isolines", v.contourIsolines},
                  {"contour_grid_lines", v.contourGridLines},
                  {"contour_fs_min", number(v.contourFsMin)},
                  {"contour_fs_max", number(v.contourFsMax)},
                  {"contour_interval", number(v.contourInterval)},
                  {"min_sliding_area", number(filters.minSlidingArea)},
                  {"min_sliding_depth", number(filters.minSlidingDepth)},
                  {"warn_exit_angle", filters.warnExitAngle},
                  {"region_label_mode", v.regionLabelMode},
                  {"axis_range_mode", !v.axisXAuto && !v.axisYAuto ? 1 : 0},
                  {"axis_x_auto", v.axisXAuto},
                  {"axis_y_auto", v.axisYAuto},
                  {"axis_x_min", number(v.axisX.min)},
                  {"axis_x_max", number(v.axisX.max)},
                  {"axis_x_step", number(v.axisX.step)},
                  {"axis_y_min", number(v.axisY.min)},
                  {"axis_y_max", number(v.axisY.max)},
                  {"axis_y_step", number(v.axisY.step)},
                  {"x_axis_label", toUtf8(v.xAxisLabel)},
                  {"y_axis_label", toUtf8(v.yAxisLabel)},
                  {"search_area_shown", v.searchAreaShown},
                  {"view_groups_17", v.viewGroups & kAllViewGroups},
                  {"view_groups_16", viewGroupsSixteenMask(v.viewGroups)},
                  {"view_groups_13", viewGroupsThirteenMask(v.viewGroups)},
                  {"view_groups", viewGroupsNineMask(v.viewGroups)}};
    // Written only as a pair, since readView requires both numbers once the member exists. With
    // either one unset the member is left out, and both read back as unset.
    if (state.axisOriginX && state.axisOriginY)
        prefs["axis_position"] = {{"x", number(*state.axisOriginX)}, {"y", number(*state.axisOriginY)}};
    // Replaces the whole member, so preferences already in project that are not built above do not
    // survive.
    project["ui_prefs"] = prefs;

    // No file name means no "background" member, which readView turns back into a default
    // BackgroundImageState.
    if (!state.background.file.isEmpty())
        project["background"] = backgroundToJson(state.background, projectPath);
}

// previous matters only when the project has no "ui_prefs" at all. Once that object exists, a
// member it lacks takes the fixed default given here, not the value shown before.
void readView(const json &project, ProjectState &state, const ProjectState &previous, const QString &projectPath) {
    ViewPreferences &v = state.view;
    SlipFilters &filters = state.analysis.filters;
    const auto found = project.find("ui_prefs");
    if (found == project.end()) {
        // The display stays as it was shown; the search filters are the case's own and take
        // their defaults, as do the view groups and the search area.
        v = previous.view;
        // These two lines must follow the copy of previous.view, which would otherwise bring in
        // the groups and search-area setting of the project shown before.
        v.viewGroups = kAllViewGroups;
        v.searchAreaShown = true;
        state.axisOriginX = previous.axisOriginX;
        state.axisOriginY = previous.axisOriginY;
        filters = SlipFilters();
    } else {
        // A "ui_prefs" that is present but not an object, null included, is refused rather than
        // treated as missing.
        const Reader prefs(*found, "The project", "The project's view preferences are not a JSON object.");
        v.searchAreaShown = prefs.boolOr("search_area_shown", true, "search-area setting");
        // Takes the JSON object itself instead of the Reader, because the mask may sit under any
        // of four keys.
        v.viewGroups = viewGroupsFromPrefs(*found);

        v.contourAutoScale = prefs.boolOr("contour_auto_scale", true, "contour scale setting");
        v.contourBands = prefs.boolOr("contour_bands", true, "contour bands setting");
        v.contourIsolines = prefs.boolOr("contour_isolines", true, "isolines setting");
        v.contourGridLines = prefs.boolOr("contour_grid_lines", false, "contour grid lines setting");
        v.contourFsMin = prefs.numberOr("contour_fs_min", 1.0, "smallest contour F.S.");
        v.contourFsMax = prefs.numberOr("contour_fs_max", 2.5, "largest contour F.S.");
        v.contourInterval = prefs.numberOr("contour_interval", 0.1, "contour interval");

        v.snapEnabled = prefs.boolOr("snap_enabled", true, "snapping setting");
        v.snapGridSize = prefs.numberOr("snap_grid_size", 0.5, "snap spacing");

        v.axisVisible = prefs.boolOr("axis_visible", true, "axis frame setting");
        v.axisFontSize = prefs.intOr("axis_font_size", 8, "axis font size");
        // stringOr works on UTF-8 text, so the default title is converted to UTF-8 and back along
        // with a stored one.
        v.xAxisLabel = fromUtf8(prefs.stringOr("x_axis_label", toUtf8(QStringLiteral("Distance (m)")), "x axis title"));
        v.yAxisLabel =
            fromUtf8(prefs.stringOr("y_axis_label", toUtf8(QStringLiteral("Elevation (m)")), "y axis title"));
        // The three values are filled in by position as minimum, maximum and interval, so this
        // order has to match the one the axis type expects; a swap would still compile.
        v.axisX = {prefs.numberOr("axis_x_min", 0.0, "x axis minimum"),
                   prefs.numberOr("axis_x_max", 20.0, "x axis maximum"),
                   prefs.numberOr("axis_x_step", 5.0, "x axis interval")};
        v.axisY = {prefs.numberOr("axis_y_min", 0.0, "y axis minimum"),
                   prefs.numberOr("axis_y_max", 20.0, "y axis maximum"),
                   prefs.numberOr("axis_y_step", 5.0, "y axis interval")};

        v.showOriginMarker = prefs.boolOr("show_origin_marker", true, "origin marker setting");
        v.showRegionLabels = prefs.boolOr("show_region_labels", true, "region labels setting");
        v.showSameMaterialEdges = prefs.boolOr("show_same_material_edges", true, "same-material edges setting");
        v.computationTable = prefs.intOr("computation_table", 0, "computation table");

        filters.limitsEnabled = prefs.boolOr("slip_limits_enabled", false, "slip limits setting");
        filters.minSlidingArea = prefs.numberOr("min_sliding_area", 1.0, "minimum sliding area");
        filters.minSlidingDepth = prefs.numberOr("min_sliding_depth", 0.1, "minimum sliding depth");
        filters.warnExitAngle = prefs.boolOr("warn_exit_angle", true, "end-angle note setting");
        filters.limitLeft = prefs.numberOr("slip_limit_left", 0.0, "left slip limit");
        filters.limitRight = prefs.numberOr("slip_limit_right", 30.0, "right slip limit");

        v.regionLabelMode = prefs.intOr("region_label_mode", 0, "region label choice");

        // Files without the per-axis keys take both from the one older mode.
        bool autoDefault = true;
        // Mode 1 means both ranges are fixed, any other number that both are automatic. The mode
        // only supplies the default for the two keys below: {"axis_range_mode": 1, "axis_y_auto":
        // true} gives a fixed x axis and an automatic y axis.
        if (prefs.has("axis_range_mode"))
            autoDefault = prefs.requiredInt("axis_range_mode", "axis range mode") != 1;
        v.axisXAuto = prefs.boolOr("axis_x_auto", autoDefault, "x axis range setting");
        v.axisYAuto = prefs.boolOr("axis_y_auto", autoDefault, "y axis range setting");

        // Cleared first so that a missing or null "axis_position" leaves no origin behind from
        // what state held before.
        state.axisOriginX.reset();
        state.axisOriginY.reset();
        const auto axis = found->find("axis_position");
        if (axis != found->end() && !axis->is_null()) {
            // Both coordinates are required here, so an origin with only one of them is refused
            // rather than half set.
            const Reader position(*axis, "The axis position");
            state.axisOriginX = position.requiredNumber("x", "x coordinate");
            state.axisOriginY = position.requiredNumber("y", "y coordinate");
        }
    }

    // Read the same way whether or not "ui_prefs" was found, and never taken from previous: a
    // project without a background clears the one in state.
    const auto background = project.find("background");
    state.background =
        background != project.end() ? backgroundFromJson(*background, projectPath) : BackgroundImageState();
}

} // namespace json_sections

} // namespace tarvelo
