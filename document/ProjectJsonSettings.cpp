// The shared settings and the analysis settings of the project JSON: "project_settings",
// "report_contents", "import", "trial_circle", "slip_surface", "search" and "analysis_direction".
#include "document/ProjectJsonFields.h"

#include "document/ProjectJsonSections.h"
#include "document/QuantityLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvelo::json_sections {

using namespace json_fields;

namespace {

// A JSON text kept as text, as its value; null when it does not parse.
json parsedOrNull(const std::string &text) {
    // An import without settings has no text at all. Testing for that first avoids throwing and
    // catching a parse error for an ordinary case; the result is null either way.
    if (text.empty())
        return nullptr;
    try {
        return json::parse(text);
    } catch (const json::exception &) {
        return nullptr;
    }
}

// A whole number that fits 64 bits; nothing for a number with a fraction.
std::optional<std::int64_t> int64Of(const json &value) {
    // The library counts unsigned numbers as integers too, and its parser stores a whole number
    // without a minus sign as unsigned. So 21 from a file takes the inner branch, and -3 goes on
    // to the signed read below it.
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto n = value.get<std::uint64_t>();
            // The upper half of the unsigned range has no signed counterpart; converted unchecked,
            // such a value would come out negative.
            if (n > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
            return std::int64_t(n);
        }
        return value.get<std::int64_t>();
    }
    // A count may stand in the file as 21.0, which the parser stores as a floating-point number.
    // It is accepted as 21, while 21.5 gives nothing.
    if (value.is_number_float()) {
        const double n = value.get<double>();
        // The limits lie just inside the 64-bit range of about 9.223e18, because converting a
        // double outside that range to an integer is undefined. The finite test covers NaN and
        // infinity, which must not reach the conversion either.
        if (!std::isfinite(n) || n != std::trunc(n) || n < -9.2e18 || n > 9.2e18)
            return std::nullopt;
        return std::int64_t(n);
    }
    // Text, booleans, null, lists and objects are not numbers and end here.
    return std::nullopt;
}

// Lets callers add or subtract 1 in 64 bits and test the result afterwards, since the same step on
// an int at its limit would overflow. 2147483647 + 1 gives nothing here.
std::optional<int> asInt(std::int64_t n) {
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(n);
}

// A required member that must be an object.
const json &requiredObject(const json &owner, const char *key, const std::string &missing,
                           const std::string &notObject) {
    // The result refers into owner, which must outlive it. The steps after each test rely on
    // refuse not returning: without that, the end iterator would be dereferenced.
    const auto found = owner.find(key);
    if (found == owner.end())
        refuse(missing);
    if (!found->is_object())
        refuse(notObject);
    return *found;
}

// Points go out as objects with "x" and "y", the form readPoints takes back. The SLOPE/W corners
// use a two-number list instead, so the two forms cannot be exchanged.
json pointObject(const XYPoint &p) {
    return {{"x", number(p.x)}, {"y", number(p.y)}};
}

// notList: the sentence for a value that is not a list; pointName: "Slip surface point" (and its number).
std::vector<XYPoint> readPoints(const Reader &owner, const char *key, const char *notList, const char *pointName) {
    // Both keys must be there for every point, but a coordinate may be blank, so a half-entered
    // row survives saving and loading. The points keep the order of the file, which for a polyline
    // is the order of its vertices.
    std::vector<XYPoint> points;
    const json &list = owner.list(key, notList);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const Reader p(list[k], nth(pointName, k));
        points.push_back({p.requiredNumberOrBlank("x", "x coordinate"), p.requiredNumberOrBlank("y", "y coordinate")});
    }
    return points;
}

// ---------------------------------------------------------------------------------------------
// The block search's grids and SLOPE/W's Grid and Radius

json blockGridObject(const slope_stability::BlockGrid &grid) {
    // Shared by the left and the right grid. The keys must match those in readBlockGrid, where a
    // key that is not found quietly takes its fallback instead of refusing the file.
    return {{"ul_x", number(grid.ul_x)},
            {"ul_y", number(grid.ul_y)},
            {"ll_x", number(grid.ll_x)},
            {"ll_y", number(grid.ll_y)},
            {"lr_x", number(grid.lr_x)},
            {"lr_y", number(grid.lr_y)},
            {"nx", grid.nx},
            {"ny", grid.ny},
            {"angle1", number(grid.angle1)},
            {"angle2", number(grid.angle2)},
            {"n_angle_div", grid.n_angle_div}};
}

// Every member may be missing: corners then read as 0, the increments and angle divisions as 2,
// and the angles as 0 and 45. The owner's name goes to the Reader, which tells the left grid from
// the right one in a message.
slope_stability::BlockGrid readBlockGrid(const json &value, const std::string &owner) {
    const Reader g(value, owner);
    slope_stability::BlockGrid grid;
    grid.ul_x = g.numberOr("ul_x", 0.0, "upper-left x");
    grid.ul_y = g.numberOr("ul_y", 0.0, "upper-left y");
    grid.ll_x = g.numberOr("ll_x", 0.0, "lower-left x");
    grid.ll_y = g.numberOr("ll_y", 0.0, "lower-left y");
    grid.lr_x = g.numberOr("lr_x", 0.0, "lower-right x");
    grid.lr_y = g.numberOr("lr_y", 0.0, "lower-right y");
    grid.nx = g.intOr("nx", 2, "x increments");
    grid.ny = g.intOr("ny", 2, "y increments");
    grid.angle1 = g.numberOr("angle1", 0.0, "first angle");
    grid.angle2 = g.numberOr("angle2", 45.0, "second angle");
    grid.n_angle_div = g.intOr("n_angle_div", 2, "angle divisions");
    return grid;
}

using SlopeWGrid = slope_stability::GridSearchParams::SlopeWGrid;

json slopewPoint(const SlopeWGrid::Point &p) {
    return json::array({number(p.x), number(p.y)});
}

SlopeWGrid::Point readSlopewPoint(const Reader &grid, const char *key, const char *what) {
    // A corner must be a list of at least two entries; further ones are ignored. The lookup is
    // reused below, so this relies on fault not returning when the key is missing.
    const auto found = grid.object().find(key);
    if (found == grid.object().end() || !found->is_array() || found->size() < 2)
        grid.fault(key, what);
    SlopeWGrid::Point p;
    for (int k = 0; k < 2; ++k) {
        const json &c = (*found)[std::size_t(k)];
        // Null and a wrong kind both give no number here, and the next test separates them: null
        // is a blank coordinate and becomes NaN, while text or a boolean is refused. So [12.5,
        // null] reads as x 12.5 with y blank.
        const std::optional<double> value = finiteOf(c);
        if (!c.is_null() && !value)
            grid.fault(key, what);
        (k == 0 ? p.x : p.y) = value ? *value : std::nan("");
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// Older forms of the grid counts

// The increments of one direction from the pair (increments a, grid lines b): a when present
// (with a note when b disagrees), else b - 1, else 10.
int gridIncrements(const Reader &search, const char *a, const char *b, QString &notes) {
    // The increments win over the line count whenever both are there. 20 increments need 21 grid
    // lines: 20 with 21 agree silently, while 20 with 20 adds a note and the result stays 20.
    if (search.has(a)) {
        const int count = search.requiredInt(a, "grid increments");
        if (search.has(b)) {
            // Read in 64 bits, so that a line count too large for an int is reported as a
            // disagreement and not refused. A value that is no whole number is still a fault.
            const std::optional<std::int64_t> lines = int64Of(search.object().at(b));
            if (!lines)
                search.fault("grid line count");
            // The sum is formed in 64 bits, since count may be the largest int. The note starts
            // with a space and is appended, because the calls for X and Y share one text.
            if (*lines != std::int64_t(count) + 1)
                notes += QStringLiteral(" %1 = %2 and %3 = %4 disagree; %1 is used.")
                             .arg(QString::fromLatin1(a), QString::number(count), QString::fromLatin1(b),
                                  QString::number(*lines));
        }
        return count;
    }
    if (search.has(b)) {
        // Only the line count is there: 21 lines give 20 increments. The subtraction is done in 64
        // bits, so the smallest int becomes a fault and not an overflow.
        const std::optional<int> count = asInt(std::int64_t(search.requiredInt(b, "grid line count")) - 1);
        if (!count)
            search.fault("grid line count");
        return *count;
    }
    return 10;
}

// Finds the master grid from the newest form the file has, in the order of the tests below. The
// two numbers come back as the file gives them; nothing here brings them into a range.
std::pair<int, int> masterGrid(const Reader &search) {
    const json &object = search.object();
    const auto given = object.find("master_grid");
    // A "master_grid" that is not a list of two falls through to the older keys, but a list of two
    // with an entry that is no whole number is a fault.
    if (given != object.end() && given->is_array() && given->size() == 2) {
        const std::optional<int> nx = intOf((*given)[0]);
        const std::optional<int> ny = intOf((*given)[1]);
        if (!nx || !ny)
            search.fault("master grid");
        return {*nx, *ny};
    }
    // Turns increments into the count the master grid holds: 5 increments give 6.
    const auto plusOne = [&search](int n) {
        const std::optional<int> value = asInt(std::int64_t(n) + 1);
        if (!value)
            search.fault("grid increments");
        return *value;
    };
    // Without its own value, Y takes X's increments before 1 is added, so "grid_x_inc" 5 alone
    // gives 6 by 6.
    if (search.has("grid_x_inc")) {
        const int x = search.requiredInt("grid_x_inc", "grid increments");
        const int y = search.intOr("grid_y_inc", x, "grid increments");
        return {plusOne(x), plusOne(y)};
    }
    // Line counts are taken as they stand, without adding 1. They are looked at only when no
    // increments are there, the same precedence gridIncrements uses.
    if (search.has("grid_nx")) {
        const int x = search.requiredInt("grid_nx", "grid line count");
        return {x, search.intOr("grid_ny", x, "grid line count")};
    }
    return {6, 6};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The shared settings and the import source

void writeSharedSettings(json &project, const ProjectState &state) {
    const ProjectSettings &settings = state.settings;
    // The water levels are added only when set. The reader takes a missing group as unset, whereas
    // zeros written here would come back as real levels.
    json shared = {{"gamma_w", number(settings.gammaW)}, {"gle_lambda_tol", number(settings.gleLambdaTol)}};
    if (settings.waterLevels)
        shared["water_levels"] = {{"hwl", number(settings.waterLevels->hwl)},
                                  {"nwl", number(settings.waterLevels->nwl)},
                                  {"lwl", number(settings.waterLevels->lwl)}};
    project["project_settings"] = shared;

    project["report_contents"] = settings.reportContents.toJson();

    const ImportSource &source = state.importSource;
    // The file name decides whether there is an import at all: without one, the analysis name,
    // notes and settings are not written either.
    if (!source.file.isEmpty()) {
        json imported = {
            {"file", toUtf8(source.file)}, {"analysis", toUtf8(source.analysis)}, {"notes", json::array()}};
        for (const QString &note : source.notes)
            imported["notes"].push_back(toUtf8(note));
        // The settings are held as text but written as nested JSON, so they are readable in the
        // project file and not one escaped string. Text that does not parse, or parses to an empty
        // value, leaves the key out.
        const json settings = parsedOrNull(source.settings);
        if (!settings.is_null() && !settings.empty())
            imported["settings"] = settings;
        project["import"] = imported;
    }
}

void readSharedSettings(const json &project, ProjectState &state, ProjectReadNotes &notes) {
    const Reader root(project, "The project");

    // An "import" of another kind, and parts of it of another kind, are passed over: the importer
    // wrote them, and the case stands without them.
    const auto imported = project.find("import");
    if (imported != project.end() && imported->is_object()) {
        const Reader source(*imported, "The project's import source");
        const auto settings = imported->find("settings");
        // Turned back into text, the reverse of the parsing in writeSharedSettings. The content
        // survives a round trip, but the original spacing does not, because dump writes the
        // compact form.
        if (settings != imported->end() && settings->is_object())
            state.importSource.settings = settings->dump();
        state.importSource.file = fromUtf8(source.stringOr("file", std::string(), "file name"));
        state.importSource.analysis = fromUtf8(source.stringOr("analysis", std::string(), "analysis name"));
        // Inside this block, notes is the import's own list and hides the ProjectReadNotes
        // parameter of the same name.
        const auto notes = imported->find("notes");
        if (notes != imported->end() && notes->is_array()) {
            for (const json &note : *notes) {
                if (note.is_string())
                    state.importSource.notes.push_back(fromUtf8(note.get<std::string>()));
            }
        }
    }

    // The report's choices are no input of the analysis: whatever they hold gives a record.
    const auto report = project.find("report_contents");
    // A missing key is read as an empty object, so the defaults for the report come from
    // ReportContents alone and are not repeated here.
    state.settings.reportContents = ReportContents::fromJson(report != project.end() ? *report : json::object());

    // Without this object the unit weight, the tolerance and the river levels keep what the
    // caller's state already holds. The fallbacks 9.807 and 1e-5 apply only when the object is
    // there but lacks the key.
    if (root.has("project_settings")) {
        const Reader settings(project.at("project_settings"), "The project",
                              "The project's settings are not a JSON object.");
        // Read as its field takes it: within the field's range.
        state.settings.gammaW =
            intoRange(settings.numberOr("gamma_w", 9.807, "unit weight of water"), limits::unitWeightOfWater.min,
                      limits::unitWeightOfWater.max, "unit weight of water", notes.sharedValuesChanged);
        state.settings.gleLambdaTol =
            intoRange(settings.numberOr("gle_lambda_tol", 1e-5, "lambda tolerance"), limits::lambdaTolerance.min,
                      limits::lambdaTolerance.max, "lambda tolerance", notes.sharedValuesChanged);
        // River levels count only all three together: a level left out leaves them unset, and one
        // that is there must be a number.
        const auto levels = settings.object().find("water_levels");
        if (levels != settings.object().end() && levels->is_object()) {
            const Reader given(*levels, "The project's setting of river levels");
            const auto level = [&given](const char *key, const char *what) -> std::optional<double> {
                if (!given.has(key))
                    return std::nullopt;
                return given.requiredNumber(key, what);
            };
            // All three are read before the test below, so a level of the wrong kind is refused
            // even when another one is missing and the group would be dropped.
            const auto hwl = level("hwl", "high water level"), nwl = level("nwl", "normal water level"),
                       lwl = level("lwl", "low water level");
            if (hwl && nwl && lwl)
                state.settings.waterLevels = WaterLevels{*hwl, *nwl, *lwl};
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The analysis settings

void writeAnalysisSettings(json &project, const ProjectState &state) {
    const AnalysisSettings &analysis = state.analysis;
    const TrialCircle &circle = analysis.trialCircle;
    // The slice count belongs to the analysis and not to the circle, but it is stored here and
    // read back from here. The reader insists on every member of this object except "shown".
    project["trial_circle"] = {{"shown", circle.shown},
                               {"xc", number(circle.xc)},
                               {"yc", number(circle.yc)},
                               {"r", number(circle.r)},
                               {"n_slices", analysis.sliceCount}};

    const SlipSurfaceSettings &slip = analysis.slipSurface;
    json surface = {{"shape", slip.shape == SlipSurfaceSettings::Polyline ? "polyline" : "circle"},
                    {"axis_x", number(slip.axisX)},
                    {"axis_y", number(slip.axisY)},
                    {"axis_auto", slip.axisAuto},
                    {"points", json::array()}};
    // The points are written for a circle too, so switching the shape does not lose a polyline
    // that was entered.
    for (const XYPoint &p : slip.points)
        surface["points"].push_back(pointObject(p));
    // Written only when the imported file gave an axis; the reader takes the presence of the key
    // as the answer to whether there is one.
    if (slip.axisFromFile)
        surface["axis_file"] = pointObject(*slip.axisFromFile);
    project["slip_surface"] = surface;

    // A centre count is always one more than its increments, so 10 is written beside 11. The sum
    // is formed in 64 bits, and the reader compares the two, so both must come from the same
    // value.
    const SearchSettings &s = analysis.search;
    // The centre counts are written beside the increments for readers of the older keys.
    json search = {{"method", s.method},
                   {"thorough", s.thorough},
                   {"grid_x_inc", s.gridXInc},
                   {"grid_y_inc", s.gridYInc},
                   {"grid_nx", std::int64_t(s.gridXInc) + 1},
                   {"grid_ny", std::int64_t(s.gridYInc) + 1},
                   {"n_radii", s.radii},
                   {"master_grid", json::array({s.masterNx, s.masterNy})},
                   {"grid_auto", s.gridAuto},
                   {"grid_polygon_enabled", s.gridPolygonEnabled},
                   {"depth_auto", s.depthAuto}};
    // The block search takes its moments about the slip surface's axis: one field for both.
    search["block"] = {{"left", blockGridObject(s.blockLeft)},
                       {"right", blockGridObject(s.blockRight)},
                       {"axis_x", number(slip.axisX)},
                       {"axis_y", number(slip.axisY)}};
    search["optimize"] = {{"enabled", s.optimize}, {"segments", s.optimizeSegments}};
    // The on/off setting goes out only beside a grid, since without one there is nothing to switch
    // on. The reader looks for it under the same condition.
    if (s.slopewGrid) {
        const SlopeWGrid &g = *s.slopewGrid;
        search["slopew_grid"] = {{"ul", slopewPoint(g.ul)},
                                 {"ll", slopewPoint(g.ll)},
                                 {"lr", slopewPoint(g.lr)},
                                 {"x_inc", g.x_inc},
                                 {"y_inc", g.y_inc},
                                 {"r_ul", slopewPoint(g.r_ul)},
                                 {"r_ur", slopewPoint(g.r_ur)},
                                 {"r_ll", slopewPoint(g.r_ll)},
                                 {"r_lr", slopewPoint(g.r_lr)},
                                 {"r_inc", g.r_inc}};
        search["slopew_grid_enabled"] = s.slopewGridEnabled;
    }
    const EntryExitSettings &entryExit = s.entryExit;
    // Eight numbers in one array: 0 to 3 are the left range, 4 to 7 the right one. Ranges never
    // set are left out whole, so that loading does not mistake them for entered ones.
    if (entryExit.rangesSet) {
        json left = json::array(), right = json::array();
        for (std::size_t k = 0; k < 4; ++k) {
            left.push_back(number(entryExit.ranges[k]));
            right.push_back(number(entryExit.ranges[k + 4]));
        }
        search["entry_exit"] = {{"left", left},
                                {"right", right},
                                {"left_inc", entryExit.leftInc},
                                {"right_inc", entryExit.rightInc},
                                {"radius_inc", entryExit.radiusInc}};
    }
    // The bounds are written only while the automatic grid is off; the reader ignores them
    // otherwise. The depth range below follows the same rule.
    if (!s.gridAuto)
        search["grid_manual"] = {{"xc_min", number(s.gridXcMin)},
                                 {"xc_max", number(s.gridXcMax)},
                                 {"yc_min", number(s.gridYcMin)},
                                 {"yc_max", number(s.gridYcMax)}};
    // Written whenever there are points, even with the polygon switched off, so that switching it
    // on again after loading finds them.
    if (!s.gridPolygonPoints.empty()) {
        search["grid_polygon_points"] = json::array();
        for (const XYPoint &p : s.gridPolygonPoints)
            search["grid_polygon_points"].push_back(pointObject(p));
    }
    if (!s.depthAuto)
        search["depth_manual"] = {{"min_depth_y", number(s.depthMinY)}, {"max_depth_y", number(s.depthMaxY)}};
    project["search"] = search;

    project["analysis_direction"] = {{"reversed", analysis.reversed}};
}

void readAnalysisSettings(const json &project, ProjectState &state, ProjectReadNotes &notes) {
    AnalysisSettings &analysis = state.analysis;

    // The trial circle and the search are the two objects a project must have. The other groups
    // read here may be missing and then leave their defaults.
    const Reader circle(requiredObject(project, "trial_circle", "The project has no trial circle.",
                                       "The project's trial circle is not a JSON object."),
                        "The project's trial circle");
    analysis.trialCircle.xc = circle.requiredNumberOrBlank("xc", "centre x");
    analysis.trialCircle.yc = circle.requiredNumberOrBlank("yc", "centre y");
    analysis.trialCircle.r = circle.requiredNumberOrBlank("r", "radius");
    // Read as its field takes it.
    analysis.sliceCount = int(intoRange(circle.requiredInt("n_slices", "number of slices"), limits::sliceCount.min,
                                        limits::sliceCount.max, "number of slices", notes.caseValuesChanged));
    analysis.trialCircle.shown = circle.boolOr("shown", true, "shown setting");

    // The moment axis starts at (0, 0), not from the file's file axis or automatic setting.
    SlipSurfaceSettings &slip = analysis.slipSurface;
    // Put back to defaults first, so that points or a file axis from an earlier state do not
    // survive a text that leaves them out.
    slip = SlipSurfaceSettings();
    slip.axisX = 0.0;
    slip.axisY = 0.0;
    // Remembered for the block search below, which may supply the moment axis only when this
    // object is missing.
    const bool hasSlipSurface = project.contains("slip_surface");
    if (hasSlipSurface) {
        const Reader surface(project.at("slip_surface"), "The project's slip surface");
        slip.shape = surface.stringOr("shape", "circle", "shape") == "polyline" ? SlipSurfaceSettings::Polyline
                                                                                : SlipSurfaceSettings::Circle;
        slip.axisX = surface.numberOr("axis_x", 0.0, "moment axis x");
        slip.axisY = surface.numberOr("axis_y", 0.0, "moment axis y");
        slip.axisAuto = surface.boolOr("axis_auto", false, "automatic moment axis setting");
        // An axis stored under its own key wins. The older form has just a flag, meaning that the
        // current axis is the file's; it is then copied from axis_x and axis_y, which must
        // therefore be read first.
        if (surface.has("axis_file")) {
            const Reader axis(surface.object().at("axis_file"), "The moment axis of the imported file");
            slip.axisFromFile = XYPoint{axis.requiredNumberOrBlank("x", "x coordinate"),
                                        axis.requiredNumberOrBlank("y", "y coordinate")};
        } else if (surface.boolOr("axis_from_file", false, "moment axis source")) {
            slip.axisFromFile = XYPoint{slip.axisX, slip.axisY};
        }
        slip.points =
            readPoints(surface, "points", "The project's slip surface points are not a list.", "Slip surface point");
    }

    SearchSettings &s = analysis.search;
    // Reset before anything is read, so each optional group missing below leaves its defaults and
    // not the values of an earlier project.
    s = SearchSettings();
    const Reader search(requiredObject(project, "search", "The project has no search settings.",
                                       "The project's search settings are not a JSON object."),
                        "The project's search", "The project's search settings are not a JSON object.");

    // The block grids, and the block search's moment axis in files that kept it apart.
    const auto block = search.object().find("block");
    // Both sides must be there. With only one, the whole block is passed over, its axis included,
    // and both grids keep their defaults.
    if (block != search.object().end() && block->is_object() && block->contains("left") && block->contains("right")) {
        const Reader b(*block, "The project's block search");
        // The fallback is the slip surface's axis as read above, so a block without an axis of its
        // own agrees with it and raises no warning. This is why the slip surface must be read
        // first.
        const double bx = b.numberOr("axis_x", slip.axisX, "moment axis x");
        const double by = b.numberOr("axis_y", slip.axisY, "moment axis y");
        // Without a slip surface object the block's axis is the only one in the file, so it
        // becomes the shared axis together with its source and automatic setting.
        if (!hasSlipSurface) {
            slip.axisX = bx;
            slip.axisY = by;
            if (b.boolOr("axis_from_file", false, "moment axis source"))
                slip.axisFromFile = XYPoint{bx, by};
            if (b.boolOr("axis_auto", false, "automatic moment axis setting"))
                slip.axisAuto = true;
        } else if (std::abs(bx - slip.axisX) > 1e-9 || std::abs(by - slip.axisY) > 1e-9) {
            notes.axesWarning =
                QStringLiteral("This file has two moment axes: the slip surface's (%1, %2) and the block search's "
                               "(%3, %4). They are one field now, and the slip surface's has been kept. Check it "
                               "before running a block search.")
                    .arg(QString::number(slip.axisX, 'f', 3), QString::number(slip.axisY, 'f', 3),
                         QString::number(bx, 'f', 3), QString::number(by, 'f', 3));
        }
        s.blockLeft = readBlockGrid(block->at("left"), "The project's left block grid");
        s.blockRight = readBlockGrid(block->at("right"), "The project's right block grid");
    }

    if (search.has("optimize")) {
        const Reader optimize(search.object().at("optimize"), "The project's optimisation");
        s.optimize = optimize.boolOr("enabled", false, "on/off setting");
        // The fallback of 8 segments applies only when the object is there without the key;
        // without the object the default of SearchSettings stands.
        s.optimizeSegments = optimize.intOr("segments", 8, "number of segments");
    }

    if (search.has("slopew_grid")) {
        const Reader grid(search.object().at("slopew_grid"), "The project's SLOPE/W grid");
        // Filled completely before it is stored. All seven corners are required, while an
        // increment left out reads as 0.
        SlopeWGrid g;
        g.ul = readSlopewPoint(grid, "ul", "upper-left corner");
        g.ll = readSlopewPoint(grid, "ll", "lower-left corner");
        g.lr = readSlopewPoint(grid, "lr", "lower-right corner");
        g.r_ul = readSlopewPoint(grid, "r_ul", "upper-left radius corner");
        g.r_ur = readSlopewPoint(grid, "r_ur", "upper-right radius corner");
        g.r_ll = readSlopewPoint(grid, "r_ll", "lower-left radius corner");
        g.r_lr = readSlopewPoint(grid, "r_lr", "lower-right radius corner");
        g.x_inc = grid.intOr("x_inc", 0, "x increments");
        g.y_inc = grid.intOr("y_inc", 0, "y increments");
        g.r_inc = grid.intOr("r_inc", 0, "radius increments");
        s.slopewGrid = g;
        s.slopewGridEnabled = search.boolOr("slopew_grid_enabled", false, "SLOPE/W grid setting");
    }

    if (search.has("entry_exit")) {
        const Reader entryExit(search.object().at("entry_exit"), "The project's entry-exit search");
        // Left first, then right, into the one array of eight: side * 4 + k puts the right side's
        // second value at index 5.
        for (int side = 0; side < 2; ++side) {
            const char *key = side == 0 ? "left" : "right";
            const auto range = entryExit.object().find(key);
            // Once "entry_exit" is there, both sides must be lists of at least four entries;
            // entries after the fourth are not read.
            if (range == entryExit.object().end() || !range->is_array() || range->size() < 4)
                entryExit.fault(key, side == 0 ? "left range" : "right range");
            for (std::size_t k = 0; k < 4; ++k) {
                const json &value = (*range)[k];
                // As with the SLOPE/W corners, null is a blank and becomes NaN, and anything else
                // that is no number is refused.
                const std::optional<double> number = finiteOf(value);
                if (!value.is_null() && !number)
                    entryExit.fault(key, side == 0 ? "left range" : "right range");
                s.entryExit.ranges[std::size_t(side) * 4 + k] = number ? *number : std::nan("");
            }
        }
        // Read as their fields take them.
        const auto count = [&](const char *key, const limits::Range &range, const char *what, const char *label) {
            return int(intoRange(entryExit.intOr(key, 4, what), range.min, range.max, label, notes.caseValuesChanged));
        };
        s.entryExit.leftInc =
            count("left_inc", limits::entryExitRangeIncrements, "left increments", "entry-exit left increments");
        s.entryExit.rightInc =
            count("right_inc", limits::entryExitRangeIncrements, "right increments", "entry-exit right increments");
        s.entryExit.radiusInc =
            count("radius_inc", limits::entryExitRadiusIncrements, "radius increments", "entry-exit radius increments");
        // Set last, once both ranges and all three counts have been read; writeAnalysisSettings
        // saves the group only when this is on.
        s.entryExit.rangesSet = true;
    }

    s.method = search.requiredInt("method", "method");
    // A grid search no longer has a thorough mode: the file's grid is searched as set.
    const bool thorough = search.boolOr("thorough", false, "thorough setting");
    if (s.method == SearchSettings::GridSearch && thorough)
        notes.thoroughDropped = true;
    s.thorough = s.method != SearchSettings::GridSearch && thorough;

    const std::pair<int, int> master = masterGrid(search);
    s.masterNx = master.first;
    s.masterNy = master.second;
    // Cleared once, before both axes are read: gridIncrements only appends, so clearing between
    // the calls would lose the note for X.
    notes.loadNotes.clear();
    // Read as their fields take them.
    s.gridXInc =
        int(intoRange(gridIncrements(search, "grid_x_inc", "grid_nx", notes.loadNotes), limits::gridIncrements.min,
                      limits::gridIncrements.max, "grid increments X", notes.caseValuesChanged));
    s.gridYInc =
        int(intoRange(gridIncrements(search, "grid_y_inc", "grid_ny", notes.loadNotes), limits::gridIncrements.min,
                      limits::gridIncrements.max, "grid increments Y", notes.caseValuesChanged));
    s.radii = int(intoRange(search.intOr("n_radii", 8, "number of radius lines"), limits::radiusLines.min,
                            limits::radiusLines.max, "radius lines", notes.caseValuesChanged));

    s.gridAuto = search.boolOr("grid_auto", true, "automatic grid setting");
    // Switched off but without bounds, the grid keeps the default bounds. When the object is
    // there, all four keys must be too, though a value may be blank.
    if (!s.gridAuto && search.has("grid_manual")) {
        const Reader box(search.object().at("grid_manual"), "The project's grid of centres");
        s.gridXcMin = box.requiredNumberOrBlank("xc_min", "smallest centre x");
        s.gridXcMax = box.requiredNumberOrBlank("xc_max", "largest centre x");
        s.gridYcMin = box.requiredNumberOrBlank("yc_min", "smallest centre y");
        s.gridYcMax = box.requiredNumberOrBlank("yc_max", "largest centre y");
    }

    s.gridPolygonEnabled = search.boolOr("grid_polygon_enabled", false, "search polygon setting");
    // Read whatever the switch above says, in keeping with the writer. A missing list gives no
    // points.
    s.gridPolygonPoints = readPoints(search, "grid_polygon_points",
                                     "The project's search polygon points are not a list.", "Search polygon point");

    s.depthAuto = search.boolOr("depth_auto", true, "automatic depth setting");
    // Same rule as the grid bounds: looked at only while the automatic depth is off, and then both
    // ends must be there, blank or not.
    if (!s.depthAuto && search.has("depth_manual")) {
        const Reader depth(search.object().at("depth_manual"), "The project's depth range");
        s.depthMinY = depth.requiredNumberOrBlank("min_depth_y", "shallow end");
        s.depthMaxY = depth.requiredNumberOrBlank("max_depth_y", "deep end");
    }

    // Set before the test, so that a text without the key means not reversed instead of keeping
    // the direction of an earlier project.
    analysis.reversed = false;
    if (project.contains("analysis_direction")) {
        const Reader direction(project.at("analysis_direction"), "The project's analysis direction");
        analysis.reversed = direction.boolOr("reversed", false, "direction");
    }
}

} // namespace tarvelo::json_sections
