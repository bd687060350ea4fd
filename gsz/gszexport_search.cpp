// The Entry sections of one case that describe its slip-surface search, slip limits, water,
// live loads, seismic load and tension crack.
#include "gsz/gszexport_state.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace tarvelo::gszexport {

namespace {

// The values the window derives for the case are written as they are, where one that is not finite
// would be written as 0: the case is refused instead.
void needFinite(std::initializer_list<double> values, const char *what) {
    // The check stops at the first bad value. Callers run it before they write the values
    // concerned.
    for (const double v : values)
        if (!std::isfinite(v))
            throw GszExportBadNumber(std::string(what) + ", as derived for the section, is not a finite number");
}

// A count the window derives for the case (a spin box's, never below 0): written as it is.
void needCount(int value, const char *what) {
    // Zero passes; only a negative count is refused.
    if (value < 0)
        throw GszExportBadNumber(std::string(what) + ", as set for the case, are " + std::to_string(value) +
                                 ", not a count");
}

// More than one array element or object member.
bool holdsSeveral(const Json &v) {
    // Used where at least two points are needed to make a line. Null, a missing line read as null,
    // and a single point all give false.
    return (v.is_array() || v.is_object()) && v.size() > 1;
}

} // namespace

// Each part goes into its own member string, and the points they refer to are numbered in the
// order addPoint is called, so a part must use the number it gets back rather than count for
// itself. The method relies on j and search being JSON objects, since value() raises a type error
// on anything else, and on method, uiPrefs and pore being set beforehand.
void CaseWriter::writeSearchWaterAndLoads() {
    // Tension crack.
    const Json tension = j.value("tension_crack", Json::object());
    if (jb(tension, "enabled", false)) {
        // The angle option is tested first, so a crack that has both an angle and a line gets the
        // note and no line.
        if (jb(tension, "angle_enabled", false)) {
            note("tension crack by angle (crack where the base is steeper than an angle) is not written",
                 "tension crack", "may differ");
        } else if (tension.is_object() && tension.contains("line") && holdsSeveral(tension.at("line"))) {
            const Json &points = tension.at("line");
            line(crack, 8, "<TensionCrack>");
            line(crack, 10, el("TensionOption", "Line"));
            // A missing fraction reads as 0, and 0 writes no element.
            const double water = jd(tension, "water_fraction");
            if (water != 0)
                line(crack, 10, el("PctFilledWithWater", num(water)));
            line(crack, 10, "<DataPoints" + attr("Len", std::to_string(points.size())) + ">");
            for (const Json &p : points)
                line(crack, 12, el("DataPoint", std::to_string(addPoint(jd(p, "x"), jd(p, "y")))));
            line(crack, 10, "</DataPoints>");
            line(crack, 8, "</TensionCrack>");
        }
    }

    // Grid and radius.
    const Json kept = search.value("slopew_grid", Json());
    // For entry and exit (method 1) a kept grid is used whenever there is one; the other methods
    // use it only when it is switched on. Without a kept grid, method 1 writes no grid at all,
    // while the others fall back on the grid derived for the case.
    const bool useKept = kept.is_object() && (method == 1 || search.value("slopew_grid_enabled", false));
    if (method != 1 || useKept) {
        int ul, ll, lr, rul, rur, rll, rlr, xInc, yInc, rInc;
        if (useKept) {
            // A kept grid must hold all seven corners: at() throws when one is missing, whereas
            // the increments below default to 10.
            ul = addCornerPoint(kept.at("ul"));
            ll = addCornerPoint(kept.at("ll"));
            lr = addCornerPoint(kept.at("lr"));
            rul = addCornerPoint(kept.at("r_ul"));
            rur = addCornerPoint(kept.at("r_ur"));
            rll = addCornerPoint(kept.at("r_ll"));
            rlr = addCornerPoint(kept.at("r_lr"));
            xInc = ji(kept, "x_inc", 10);
            yInc = ji(kept, "y_inc", 10);
            rInc = ji(kept, "r_inc", 10);
        } else {
            needFinite({c.gridXMin, c.gridXMax, c.gridYMin, c.gridYMax, c.radiusYTop, c.radiusYBottom, c.sectionXMin,
                        c.sectionXMax},
                       "search grid or radius range");
            // Three corners fix the grid, the fourth following from the parallelogram. The radius
            // range needs four and is stretched over the full width of the section.
            ul = addPoint(c.gridXMin, c.gridYMax);
            ll = addPoint(c.gridXMin, c.gridYMin);
            lr = addPoint(c.gridXMax, c.gridYMin);
            rul = addPoint(c.sectionXMin, c.radiusYTop);
            rur = addPoint(c.sectionXMax, c.radiusYTop);
            rll = addPoint(c.sectionXMin, c.radiusYBottom);
            rlr = addPoint(c.sectionXMax, c.radiusYBottom);
            xInc = std::max(1, c.gridXIncrements);
            yInc = std::max(1, c.gridYIncrements);
            // Lines become the gaps between them: 11 lines are 10 increments. A single line would
            // give 0 and is raised to 1, as are the grid's own counts.
            rInc = std::max(1, c.radiusLines - 1);
            s.notes.append(GszExportNote{"Search grid",
                                         "the search",
                                         {c.name},
                                         "SLOPE/W uses this grid as is (no refinement, no search outside the box); "
                                         "its F.S. may be slightly higher than Tarvelo."});
            if (c.gridPolygon)
                note("the polygon search area is written as its bounding box (a 2012 grid is a parallelogram)",
                     "the search", "may differ");
        }
        line(grid, 8,
             "<SlipSurfaceGrid" + attr("PointUL", std::to_string(ul)) + attr("PointLL", std::to_string(ll)) +
                 attr("PointLR", std::to_string(lr)) + attr("NumXInc", std::to_string(xInc)) +
                 attr("NumYInc", std::to_string(yInc)) + attr("ArrowCorner", "LowerRight") + " />");
        line(radius, 8,
             "<SlipSurfaceRadius" + attr("PointUL", std::to_string(rul)) + attr("PointUR", std::to_string(rur)) +
                 attr("PointLL", std::to_string(rll)) + attr("PointLR", std::to_string(rlr)) +
                 attr("NumInc", std::to_string(rInc)) + attr("PointLeftCorner", std::to_string(rul)) +
                 attr("PointRightCorner", std::to_string(rur)) + " />");
    }

    // Entry and exit.
    if (method == 1) {
        // Four x, y pairs in a fixed order: left and right end of the left range, then left and
        // right end of the right range. This runs in addition to the grid above, so a method 1
        // case with a kept grid gets both.
        const auto &r = c.entryExitRanges;
        needFinite({r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]}, "entry or exit range");
        const auto corner = [](const char *name, double x, double y) {
            return std::string("<") + name + attr("X", num(x)) + attr("Y", num(y)) + " />";
        };
        line(entryExit, 8, "<SlipEntryExit>");
        line(entryExit, 10, corner("LeftSideLeftPt", r[0], r[1]));
        line(entryExit, 10, corner("LeftSideRightPt", r[2], r[3]));
        line(entryExit, 10, corner("RightSideLeftPt", r[4], r[5]));
        line(entryExit, 10, corner("RightSideRightPt", r[6], r[7]));
        // The parts each range and the radius are divided in, where the reader takes them back.
        needCount(c.entryIncrements, "entry range's increments");
        needCount(c.exitIncrements, "exit range's increments");
        needCount(c.entryExitRadiusIncrements, "radius increments");
        line(entryExit, 10, el("LeftInc", std::to_string(c.entryIncrements)));
        line(entryExit, 10, el("RightInc", std::to_string(c.exitIncrements)));
        line(entryExit, 10, el("RadiusInc", std::to_string(c.entryExitRadiusIncrements)));
        line(entryExit, 8, "</SlipEntryExit>");
    }

    // Optimisation: the Analysis element carries GeoStudio's own switch for it.
    optimize = search.contains("optimize") && jb(search.at("optimize"), "enabled", false);
    if (optimize)
        note("the critical surface is optimised by GeoStudio's own optimisation, which may come to another surface "
             "than this program's",
             "the search", "may differ");

    // Slip limit.
    needFinite({c.sectionXMin, c.sectionXMax}, "x range of the section");
    // A 2012 file always has limits: the section's x range stands for none, as the reader takes it.
    double left = c.sectionXMin;
    double right = c.sectionXMax;
    // left and right already hold the section's x range and are replaced only by typed limits in
    // strict order. Missing keys read as 0 and 30. Limits of 30 and 0, or two equal ones, leave
    // the range in place and add a note.
    if (jb(uiPrefs, "slip_limits_enabled", false)) {
        const double typedLeft = jd(uiPrefs, "slip_limit_left");
        const double typedRight = jd(uiPrefs, "slip_limit_right", 30);
        if (typedLeft < typedRight) {
            left = typedLeft;
            right = typedRight;
        } else {
            // The searches pass over limits out of order, as over none.
            note("the slip limits (x " + num(typedLeft) + " to " + num(typedRight) +
                     ") are out of order and limit nothing here; written as the section's x range, which limits "
                     "nothing",
                 "the search", "none");
        }
    }
    // The limits are set on the ground surface at each x; where the ground cannot be measured, the
    // top of the section stands in for its height.
    line(slipLimit, 8,
         "<SlipSurfaceLimit" + attr("XLeft", num(left)) + attr("YLeft", num(s.groundAt(left).value_or(s.yMax))) +
             attr("XRight", num(right)) + attr("YRight", num(s.groundAt(right).value_or(s.yMax))) + " />");

    // Water.
    const int mode = ji(pore, "mode", 0);
    const Json table = j.value("water_table_points", Json::array());
    // Only mode 1 writes a water table. Any other value passes both branches and leaves the water
    // strings empty, without a note.
    if (mode == 1 && !holdsSeveral(table)) {
        note("the water table has fewer than 2 points; written as no water", "water table", "none");
    } else if (mode == 1) {
        // Set only once a line is really going to be written, so a table with too few points
        // leaves it false.
        piezometricWritten = true;
        line(piezometric, 8, R"(<PiezometricLines Len="1">)");
        line(piezometric, 10, "<PiezometricLine>");
        line(piezometric, 12, el("ID", "1"));
        line(piezometric, 12, "<DataPoints" + attr("Len", std::to_string(table.size())) + ">");
        for (const Json &p : table)
            line(piezometric, 14, el("DataPoint", std::to_string(addPoint(jd(p, "x"), jd(p, "y")))));
        line(piezometric, 12, "</DataPoints>");
        line(piezometric, 10, "</PiezometricLine>");
        line(piezometric, 8, "</PiezometricLines>");
        std::string uses;
        int count = 0;
        for (int id : usedMaterials) {
            // The file refers to a material by its 1-based position, not by the project's id: with
            // ids 5 and 9 in that order, material 9 is written as 2. Position 0 means the id was
            // not found, and must be tested before the subtraction in the index.
            const int position = s.materialPosition(id);
            if (position == 0 || !s.materials[std::size_t(position - 1)].poreWaterActs)
                continue;
            line(uses, 10, "<MaterialUsesPiez" + attr("ID", std::to_string(position)) + attr("UsesID", "1") + " />");
            ++count;
        }
        // If no used material takes pore water, the piezometric line stays in the file but no list
        // of uses is written for it.
        if (count > 0) {
            line(materialUsesPiez, 8, "<MaterialUsesPiezs" + attr("Len", std::to_string(count)) + ">");
            materialUsesPiez += uses;
            line(materialUsesPiez, 8, "</MaterialUsesPiezs>");
        }
    }

    // Unit weight of water.
    const double gammaW = jd(j.value("project_settings", Json::object()), "gamma_w", 9.807);
    // Nothing is written for this value; the tolerance merely keeps a rounding difference from
    // raising the note.
    if (std::fabs(gammaW - 9.807) > 1e-12)
        note("the unit weight of water (" + num(gammaW) + " kN/m3) has no place in a 2012 file; GeoStudio uses its own",
             "water", "may differ");

    // Live loads as pressure lines one metre above the ground.
    std::vector<double> sectionXs;
    for (const Pt &p : s.points)
        sectionXs.push_back(p.x);
    // The sort has to come first, because unique removes only equal neighbours. Points stacked at
    // one x would otherwise give a load the same station twice.
    std::sort(sectionXs.begin(), sectionXs.end());
    sectionXs.erase(std::unique(sectionXs.begin(), sectionXs.end()), sectionXs.end());
    std::string blocks;
    int written = 0;
    if (const auto loads = j.find("live_loads"); loads != j.end()) {
        for (const Json &load : *loads) {
            const double x0 = jd(load, "x_start");
            const double x1 = jd(load, "x_end");
            const double q = jd(load, "q");
            // Loads with no width, with their ends reversed or with no pressure are passed over
            // without a note.
            if (!(x0 < x1) || q == 0)
                continue;
            // A load is drawn through its two ends and every section point's x strictly between
            // them, so that the line follows each break in the ground. A load from 2 to 10 over
            // section points at 0, 4, 7 and 12 gets stations 2, 4, 7 and 10.
            std::vector<double> stations{x0};
            for (double x : sectionXs)
                if (x > x0 && x < x1)
                    stations.push_back(x);
            stations.push_back(x1);
            std::string points;
            bool measured = true;
            for (double x : stations) {
                const std::optional<double> ground = s.groundAt(x);
                // One unmeasured station gives up the whole load, since a line with a gap would
                // stand for a different load. The text gathered so far is local to this load and
                // is dropped with it.
                if (!ground) {
                    measured = false;
                    break;
                }
                line(points, 14, el("DataPoint", std::to_string(addPoint(x, *ground + 1.0))));
            }
            if (!measured) {
                note("a live load over ground that could not be measured is not written",
                     "live load " + num(x0) + " to " + num(x1) + " m", "may differ");
                continue;
            }
            // Counted after the checks, so the IDs run on without gaps over the loads that are
            // written and the last one equals the container's Len.
            ++written;
            line(blocks, 10, "<PressureLine>");
            line(blocks, 12, el("ID", std::to_string(written)));
            // One point was written for each station, so the number of stations is the right Len
            // here.
            line(blocks, 12, "<DataPoints" + attr("Len", std::to_string(stations.size())) + ">");
            blocks += points;
            line(blocks, 12, "</DataPoints>");
            line(blocks, 12, el("Pressure", num(q)));
            line(blocks, 10, "</PressureLine>");
        }
    }
    if (written > 0) {
        line(pressureLines, 8, "<PressureLines" + attr("Len", std::to_string(written)) + ">");
        pressureLines += blocks;
        line(pressureLines, 8, "</PressureLines>");
    }

    // Seismic load.
    const Json quake = j.value("seismic", Json::object());
    const double kh = jd(quake, "kh");
    const double kv = jd(quake, "kv");
    // The element is written for every case, even without an earthquake. A coefficient of 0 then
    // leaves its attribute present but empty instead of holding a 0.
    line(seismic, 8,
         "<Seismic" + attr("Horizontal", kh == 0 ? std::string() : num(kh)) +
             attr("Vertical", kv == 0 ? std::string() : num(kv)) + " />");
    // The sign does not matter: a negative kv is written and noted as well.
    if (kv != 0)
        note("kv is written in <Seismic Vertical>, which no 2012 file in hand carries a value in", "seismic", "check");
}

} // namespace tarvelo::gszexport
