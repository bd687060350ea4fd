// The search of an imported case: GeoStudio's slip-surface option, grids, radius lines, entry and
// exit ranges, block grids, fully specified surface and limits as this program's search settings.
#include "gsz/gszproject_stages.h"

#include "document/QuantityLimits.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::gszcase {

namespace {

// Returns null for a number the analysis does not have, which the callers use as their test for a
// broken reference. The pointer leads into the analysis's own points, so it must not outlive them.
const GszPoint *pointOf(const GszAnalysis &a, int number) {
    const auto found = a.points.find(number);
    return found == a.points.end() ? nullptr : &found->second;
}

std::string xy(const GszPoint &p) {
    return "{\"x\": " + jnum(p.x) + ", \"y\": " + jnum(p.y) + "}";
}

// Three corners are enough, since searchText works out the fourth from them. Callers dereference
// the three corners without a further test once this is true.
bool gridResolved(const GszAnalysis &a) {
    return a.hasGrid && pointOf(a, a.gridUL) && pointOf(a, a.gridLL) && pointOf(a, a.gridLR);
}

// Writes one side's grid as a JSON object into out. When a corner is missing it returns false,
// leaves out untouched and adds no note; searchText reports that failure for both sides together.
bool blockGrid(const GszAnalysis &a, const GszBlockGrid &g, const char *side, std::string &out, Notes &notes) {
    const GszPoint *ul = pointOf(a, g.pointUL);
    const GszPoint *ll = pointOf(a, g.pointLL);
    const GszPoint *lr = pointOf(a, g.pointLR);
    if (a.points.empty() || !ul || !ll || !lr)
        return false;
    // Angle2 starts as a copy of Angle1 and the divisions as 0, so a grid with neither Angle2 nor
    // NumAngleDiv is written with one angle. For example, Angle1 of 135 alone gives 135, 135 and 0
    // divisions.
    const double angle1 = g.hasAngle1 ? g.angle1 : 0.0;
    double angle2 = angle1;
    int divisions = g.hasNumAngleDiv ? g.numAngleDiv : 0;
    const char *missing = nullptr;
    if (g.hasAngle2) {
        angle2 = g.angle2;
        if (!g.hasNumAngleDiv)
            missing = "NumAngleDiv";
    } else {
        missing = "Angle2";
    }
    // One attribute is named at most: when both are absent, the note speaks of Angle2.
    if (missing)
        notes.push_back(std::string("the block search's ") + side + " grid gives no " + missing +
                        ", so a single projection angle of " + jnum(angle1) +
                        " degrees is used; check it against GeoStudio");
    out = "{\"ul_x\": " + jnum(ul->x) + ", \"ul_y\": " + jnum(ul->y) + ", \"ll_x\": " + jnum(ll->x) +
          ", \"ll_y\": " + jnum(ll->y) + ", \"lr_x\": " + jnum(lr->x) + ", \"lr_y\": " + jnum(lr->y) +
          ", \"nx\": " + std::to_string(g.numXInc) + ", \"ny\": " + std::to_string(g.numYInc) +
          ", \"angle1\": " + jnum(angle1) + ", \"angle2\": " + jnum(angle2) +
          ", \"n_angle_div\": " + std::to_string(divisions) + "}";
    return true;
}

// The increments of this program's own grid search, 1 to 50 a side, from the file's count; a count
// it cannot take is named, with what is taken instead and whether GeoStudio's own grid keeps it.
int gridIncrements(int given, const char *attribute, bool keptAsGiven, Notes &notes) {
    const int least = int(tarvelo::limits::gridIncrements.min);
    const int most = int(tarvelo::limits::gridIncrements.max);
    const int taken = std::clamp(given, least, most);
    // A count within the range passes without a note. A count of 80 is taken as 50 and 0 as 1, and
    // the note gives both the file's number and the one used.
    if (taken != given)
        notes.push_back(std::string("the search grid's ") + attribute + " is " + std::to_string(given) + ", " +
                        (given > most ? "more than the " + std::to_string(most) + " increments"
                                      : "fewer than the " + std::to_string(least) + " increment") +
                        " this program's own grid search takes a side; it takes " + std::to_string(taken) +
                        (keptAsGiven ? ", while SLOPE/W's Grid and Radius, which the case searches with, keeps " +
                                           std::to_string(given)
                                     : std::string()));
    return taken;
}

} // namespace

// Returns the case's search settings as one JSON object and adds a note for each departure from
// the file. The method is settled first: 2 for a block search, 1 for entry and exit, and 0 for the
// grid search, which is also the fallback. Grid, radius and entry-and-exit data are then written
// whenever they are usable, even if another method was chosen.
std::string searchText(const GszAnalysis &a, Notes &notes) {
    const std::string &option = a.slipSurfaceOption;
    int method = 0;
    bool entryExit = false;
    std::string block;
    if (option == "Block") {
        if (a.blockLeft.present && a.blockRight.present) {
            const GszPoint *axis = pointOf(a, a.axisPointId);
            std::string left, right;
            // The right grid is tried only when the left one resolved. Both must succeed, because
            // a block search with one side cannot be written; the method then stays 0.
            if (blockGrid(a, a.blockLeft, "left", left, notes) && blockGrid(a, a.blockRight, "right", right, notes)) {
                // A missing axis is written as 0, 0 together with "axis_auto", so the flag and not
                // the coordinates tells a reader that there is no axis point.
                block = "{\"left\": " + left + ", \"right\": " + right + ", \"axis_x\": " + jnum(axis ? axis->x : 0.0) +
                        ", \"axis_y\": " + jnum(axis ? axis->y : 0.0) +
                        (axis ? ", \"axis_from_file\": true}" : ", \"axis_auto\": true}");
                if (!axis)
                    notes.push_back("the block search has no moment axis in the file; imported with Auto: every trial "
                                    "surface takes SLOPE/W's own axis for it, the entry-exit chord's perpendicular "
                                    "bisector a quarter of its height above the higher end");
                method = 2;
            } else {
                notes.push_back("the analysis uses a BLOCK search, but its grids refer to points that are not in this "
                                "analysis; imported with a grid search instead, which is NOT the same analysis");
            }
        }
    } else if ((option == "EntryAndExit" || option.empty()) && a.hasEntryExit) {
        // An analysis that names no option but has entry and exit ranges is also taken as an
        // entry-and-exit search.
        method = 1;
        entryExit = true;
    }

    // The object is built as text from here to the closing brace near the end. Each later piece
    // starts with its own comma, so optional pieces can be left out without breaking the JSON.
    std::string t = "{\"method\": " + std::to_string(method) + ", \"thorough\": false, \"depth_auto\": true";
    if (!block.empty())
        t += ", \"block\": " + block;

    // GeoStudio's own grid and radius, when every corner of both resolves.
    const GszPoint *corners[7] = {pointOf(a, a.gridUL),   pointOf(a, a.gridLL),   pointOf(a, a.gridLR),
                                  pointOf(a, a.radiusUL), pointOf(a, a.radiusUR), pointOf(a, a.radiusLL),
                                  pointOf(a, a.radiusLR)};
    // The entries of corners may be null until this is true. Their order is fixed, grid UL, LL, LR
    // and then radius UL, UR, LL, LR, and the "slopew_grid" text below picks them by index.
    const bool slopewGrid = a.hasGrid && a.hasRadius &&
                            std::all_of(std::begin(corners), std::end(corners), [](const GszPoint *p) { return p; });

    // This asks for the grid's corners alone. A grid whose radius block is broken can therefore
    // still place this program's own grid search, though not "slopew_grid".
    const bool resolved = gridResolved(a);
    bool polygon = false;
    if (resolved) {
        const GszPoint &ul = *pointOf(a, a.gridUL), &ll = *pointOf(a, a.gridLL), &lr = *pointOf(a, a.gridLR);
        // The two edges leave the lower left corner, and the fourth corner is the lower right one
        // moved by the left edge. LL (10, 20), LR (30, 25) and UL (10, 40) give (30, 45), so the
        // bounds are x 10 to 30 and y 20 to 45.
        const double ex = lr.x - ll.x, ey = lr.y - ll.y, ux = ul.x - ll.x, uy = ul.y - ll.y;
        const double urx = lr.x + ux, ury = lr.y + uy;
        const double xmin = std::min({ll.x, lr.x, ul.x, urx}), xmax = std::max({ll.x, lr.x, ul.x, urx});
        const double ymin = std::min({ll.y, lr.y, ul.y, ury}), ymax = std::max({ll.y, lr.y, ul.y, ury});
        // The tolerance follows the grid's larger extent but never falls below 1e-9, so small
        // rounding in the coordinates does not turn a rectangle into a polygon.
        const double tol = 1e-9 * std::max({xmax - xmin, ymax - ymin, 1.0});
        // Each edge must run along an axis. In the example above the lower edge rises by 5 over
        // 20, so the grid is not a rectangle and its outline is written as a polygon.
        const bool rectangle =
            (std::abs(ex) <= tol || std::abs(ey) <= tol) && (std::abs(ux) <= tol || std::abs(uy) <= tol);
        // This must stay the same condition as the one written to "slopew_grid_enabled" below, or
        // the note would promise that a count is kept when that grid is switched off.
        const bool keptAsGiven = slopewGrid && !entryExit;
        int nx = gridIncrements(a.gridNumXInc, "NumXInc", keptAsGiven, notes);
        int ny = gridIncrements(a.gridNumYInc, "NumYInc", keptAsGiven, notes);
        // When the lower edge runs vertically and the left edge horizontally, the file's X count
        // belongs to the y direction. LL (0, 0), LR (0, 10) and UL (-20, 0) with NumXInc 5 and
        // NumYInc 10 become 10 increments in x and 5 in y. The swap follows the clamping so that
        // the notes keep the file's attribute names.
        if (std::abs(ey) > tol && std::abs(ex) <= tol && std::abs(uy) <= tol)
            std::swap(nx, ny);
        // "grid_nx" and "grid_ny" count grid points, one more than the increments: 10 increments
        // make 11 points.
        t += ", \"grid_auto\": false, \"grid_x_inc\": " + std::to_string(nx) +
             ", \"grid_y_inc\": " + std::to_string(ny) + ", \"grid_nx\": " + std::to_string(nx + 1) +
             ", \"grid_ny\": " + std::to_string(ny + 1) + ", \"grid_manual\": {\"xc_min\": " + jnum(xmin) +
             ", \"xc_max\": " + jnum(xmax) + ", \"yc_min\": " + jnum(ymin) + ", \"yc_max\": " + jnum(ymax) + "}";
        // "grid_manual" holds only the bounding box, which is larger than a tilted or skewed grid.
        // The four corners are listed in order around the outline; swapping two of them would make
        // it cross itself.
        if (!rectangle) {
            polygon = true;
            t += ", \"grid_polygon_points\": [" + xy(ll) + ", " + xy(lr) + ", " + xy(GszPoint{0, urx, ury}) + ", " +
                 xy(ul) + "]";
        }
    } else {
        t += ", \"grid_auto\": true, \"grid_x_inc\": 10, \"grid_y_inc\": 10, \"grid_nx\": 11, \"grid_ny\": 11";
    }
    t += std::string(", \"n_radii\": 10, \"grid_polygon_enabled\": ") + (polygon ? "true" : "false");
    t += std::string(", \"optimize\": {\"enabled\": ") + (a.optimize ? "true" : "false") + ", \"segments\": 8}";

    // The counts go in here as the file gives them, without the clamping applied to this program's
    // own grid above.
    if (slopewGrid)
        t += ", \"slopew_grid\": {" + pointPair("ul", *corners[0]) + ", " + pointPair("ll", *corners[1]) + ", " +
             pointPair("lr", *corners[2]) + ", \"x_inc\": " + std::to_string(a.gridNumXInc) +
             ", \"y_inc\": " + std::to_string(a.gridNumYInc) + ", " + pointPair("r_ul", *corners[3]) + ", " +
             pointPair("r_ur", *corners[4]) + ", " + pointPair("r_ll", *corners[5]) + ", " +
             pointPair("r_lr", *corners[6]) + ", \"r_inc\": " + std::to_string(a.radiusNumInc) + "}";
    // The flag is separate from the data: an entry-and-exit search keeps the "slopew_grid" block
    // but has it switched off.
    t += std::string(", \"slopew_grid_enabled\": ") + (slopewGrid && !entryExit ? "true" : "false");
    // The ranges are written whenever the file has them, not only for method 1.
    if (a.hasEntryExit) {
        // The parts each range is divided in, as the file gives them, within what a case takes.
        const auto increments = [&notes](int given, const char *range) {
            constexpr int most = 50;
            // A negative count stands for one that is not given and becomes 4. A 0 passes through
            // unchanged, and 80 becomes 50.
            if (given < 0) {
                notes.push_back(std::string("the entry-and-exit search gives no increments for its ") + range +
                                " range; 4 are used");
                return 4;
            }
            if (given > most) {
                notes.push_back(std::string("the entry-and-exit search divides its ") + range + " range in " +
                                std::to_string(given) + ", more than the " + std::to_string(most) +
                                " this program takes; " + std::to_string(most) + " are used");
                return most;
            }
            return given;
        };
        const int left = increments(a.leftInc, "entry");
        const int right = increments(a.rightInc, "exit");
        // The radius is divided in at most 100 parts, as the case's own setting takes it.
        constexpr int mostRadii = 100;
        // Only the upper end is limited here: 150 becomes 100 with a note, and 60 stays 60.
        const int radii = std::min(a.radiusInc, mostRadii);
        if (radii != a.radiusInc)
            notes.push_back("the entry-and-exit search divides its radius range in " + std::to_string(a.radiusInc) +
                            ", more than the " + std::to_string(mostRadii) + " this program takes; " +
                            std::to_string(mostRadii) + " are used");
        t += ", \"entry_exit\": {\"left\": [" + jnum(a.leftSideLeftX) + ", " + jnum(a.leftSideLeftY) + ", " +
             jnum(a.leftSideRightX) + ", " + jnum(a.leftSideRightY) + "], \"right\": [" + jnum(a.rightSideLeftX) +
             ", " + jnum(a.rightSideLeftY) + ", " + jnum(a.rightSideRightX) + ", " + jnum(a.rightSideRightY) +
             "], \"left_inc\": " + std::to_string(left) + ", \"right_inc\": " + std::to_string(right) +
             ", \"radius_inc\": " + std::to_string(radii) + "}";
    }
    t += "}";

    // The polygon, bounds and counts of such a grid are all dropped; the text above already holds
    // the automatic grid with 10 increments a side.
    if (a.hasGrid && !resolved)
        notes.push_back(
            "the search grid refers to points that are not in this analysis; the automatic grid is used instead");
    // An entry-and-exit search keeps only its radius count in the radius block; no points are missing.
    if (a.hasRadius && !slopewGrid && !entryExit)
        notes.push_back(
            "the radius block refers to points that are not in this analysis; SLOPE/W's own Grid and Radius "
            "is not available, and this program's grid search derives its own radii");
    // Circles take their moments about their centre here; only a block or a fully specified surface
    // reads the file's axis.
    if (a.axisPointId != 0 && option != "Block" && option != "FullySpecified") {
        // The note is written even when the axis point is not in the analysis; it then gives the
        // point's number without coordinates.
        const GszPoint *axis = pointOf(a, a.axisPointId);
        notes.push_back("the moment axis of the file (point " + std::to_string(a.axisPointId) +
                        (axis ? " at (" + jnum(axis->x) + ", " + jnum(axis->y) + ")" : std::string()) +
                        ") is not imported: a circle's moments are taken about its centre, which gives the same "
                        "Spencer and Morgenstern-Price factor of safety but may change Bishop's, Janbu's and the "
                        "Ordinary method's");
    }
    return t;
}

namespace {

// Least and greatest x and y of all the model's points; 0 for every extreme without points.
struct Bounds {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// Goes over the points of the whole model, not only those of one analysis, so the trial circle and
// the slip limits are measured against the full section.
Bounds bounds(const GszModel &m) {
    Bounds b;
    for (std::size_t i = 0; i < m.points.size(); ++i) {
        const GszPoint &p = m.points[i];
        // The first point replaces the zeros of the defaults. Otherwise a section from x 50 to 80
        // would get a least x of 0.
        if (i == 0) {
            b = {p.x, p.x, p.y, p.y};
            continue;
        }
        b.xmin = std::min(b.xmin, p.x);
        b.xmax = std::max(b.xmax, p.x);
        b.ymin = std::min(b.ymin, p.y);
        b.ymax = std::max(b.ymax, p.y);
    }
    return b;
}

} // namespace

// Places a starting circle that is written as not shown. Its centre is the middle of the search
// grid when that resolves; otherwise it lies midway along the section, a quarter of the section's
// height above its top. For a section of x 0 to 60 and y 0 to 20 without a grid, that gives the
// centre (30, 25) and a radius of 25.
std::string trialCircleText(const GszModel &m, const GszAnalysis &a) {
    const Bounds b = bounds(m);
    double xc, yc;
    if (gridResolved(a)) {
        const GszPoint &ul = *pointOf(a, a.gridUL), &ll = *pointOf(a, a.gridLL), &lr = *pointOf(a, a.gridLR);
        // The mean of the lower corners gives x and the mean of the left corners gives y. This is
        // the exact centre of an upright rectangle.
        xc = (ll.x + lr.x) / 2;
        yc = (ul.y + ll.y) / 2;
    } else {
        xc = (b.xmin + b.xmax) / 2;
        yc = b.ymax + 0.25 * (b.ymax - b.ymin);
    }
    // The radius reaches down to the level of the lowest point. The floor of 0.1 keeps it positive
    // when the centre is at or below that level, or when the model has no points and both heights
    // are 0.
    const double r = std::max(yc - b.ymin, 0.1);
    return "{\"shown\": false, \"xc\": " + jnum(xc) + ", \"yc\": " + jnum(yc) + ", \"r\": " + jnum(r) +
           ", \"n_slices\": 30}";
}

// Returns the slip surface as a polyline, or an empty string when the case has none to write:
// either the option is another one, or fewer than two points resolved. Only the second case adds a
// note.
std::string slipSurfaceText(const GszAnalysis &a, Notes &notes) {
    if (a.slipSurfaceOption != "FullySpecified")
        return {};
    const std::vector<XY> pts = resolve(a, a.fullySpecifiedSurface);
    if (pts.size() < 2) {
        notes.push_back("the analysis uses a fully specified slip surface, but its points could not be resolved; "
                        "imported with a trial circle instead, which is NOT the same analysis");
        return {};
    }
    const GszPoint *axis = pointOf(a, a.axisPointId);
    if (!axis)
        notes.push_back(
            "the fully specified slip surface has no moment axis in the file; imported with Auto: SLOPE/W's "
            "own rule, the entry-exit chord's perpendicular bisector a quarter of its height above the "
            "higher end");
    // As in the block search, a missing axis is written as 0, 0 with "axis_auto", and a found one
    // carries "axis_from_file".
    return "{\"shape\": \"polyline\", \"axis_x\": " + jnum(axis ? axis->x : 0.0) +
           ", \"axis_y\": " + jnum(axis ? axis->y : 0.0) +
           (axis ? ", \"axis_from_file\": true" : ", \"axis_auto\": true") + ", \"points\": " + points(pts) + "}";
}

namespace {

// Slip limits that leave the whole section between them, as GeoStudio's own do until they are
// moved, limit nothing: the case has none.
bool limitsNothing(const GszModel &m, const GszAnalysis &a) {
    // For a section from x 0 to 60, limits at 0 and 60 or at -5 and 100 limit nothing, while 10
    // and 60 do. A model without points is excluded first, since its bounds are all 0 and limits
    // of 0 and 0 would seem to enclose it.
    const Bounds b = bounds(m);
    return !m.points.empty() && a.limitXLeft <= b.xmin && a.limitXRight >= b.xmax;
}

// One given limit is enough. Both uiPrefsText and slipLimitNote ask this function, so notes about
// the limits appear only for a case whose limits are switched on.
bool slipLimits(const GszModel &m, const GszAnalysis &a) {
    return (a.hasLimitLeft || a.hasLimitRight) && !limitsNothing(m, a);
}

} // namespace

std::string uiPrefsText(const GszModel &m, const GszAnalysis &a) {
    // A limit the file does not give is 0, as GeoStudio leaves out a limit at 0.
    const bool limits = slipLimits(m, a);
    // With the limits off, both are written as 0 even if the file holds values for them. A file
    // without a minimum volume gives an area of 0, which importedSettings treats as different from
    // its default of 1.0.
    return std::string("{\"slip_limits_enabled\": ") + (limits ? "true" : "false") +
           ", \"slip_limit_left\": " + jnum(limits ? a.limitXLeft : 0.0) +
           ", \"slip_limit_right\": " + jnum(limits ? a.limitXRight : 0.0) +
           ", \"min_sliding_depth\": " + jnum(a.minSlipSurfaceDepth) +
           ", \"min_sliding_area\": " + jnum(a.hasMinSlipSurfaceVolume ? a.minSlipSurfaceVolume : 0.0) + "}";
}

// Adds the notes on slip limits that are in force; limits that enclose the whole section are
// passed over in silence. The two checks are independent, so one analysis can get both notes.
// Equal limits count as out of order: 20 and 20 are reported, and so is a left limit of 10 whose
// right limit is 0.
void slipLimitNote(const GszModel &m, const GszAnalysis &a, Notes &notes) {
    if (!slipLimits(m, a))
        return;
    if (a.limitYLeft != 0 || a.limitYRight != 0)
        notes.push_back("the slip limits carry a Y as well as an X in the file; this program's limits are vertical "
                        "lines, so only the X is used");
    // Imported as the file gives them; the searches pass over limits out of order, as over none.
    if (!(a.limitXLeft < a.limitXRight))
        notes.push_back("the slip limits are out of order in the file (left x " + jnum(a.limitXLeft) + ", right x " +
                        jnum(a.limitXRight) + "; GeoStudio leaves out a coordinate of 0), so they limit nothing here");
}

} // namespace tarvelo::gszcase
