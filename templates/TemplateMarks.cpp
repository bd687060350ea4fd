// The dimension marks and tags of each job's picture. Each mark carries the key of the field it
// shows, so the picture can draw the marks of the field being edited in the highlight colour.
#include "templates/TemplateMarks.h"

#include "templates/TemplateDrawing.h"

#include <algorithm>
#include <limits>
#include <map>

namespace tarvelo {

namespace {

using slope_stability::GeneratedSection;
using Marks = std::vector<TemplateMark>;

// Mark texts are built from UTF-8 pieces and are not translated.
QString u(const char *text) {
    return QString::fromUtf8(text);
}
// Fixed notation with a decimal point whatever the locale: 12.5 gives "12.50", or "12.5" with one
// decimal.
QString num(double v, int decimals = 2) {
    return QString::number(v, 'f', decimals);
}
// The map holds counts as doubles; a missing key counts as 0, which the callers treat as "none".
int countOf(const TemplateValues &values, const char *key) {
    return wholeValue(at(values, key));
}

// Appends a dimension between two heights at one x. The returned reference points into the vector,
// so it may be used only until the next mark is appended; the callers that adjust a mark do so at
// once.
TemplateMark &vdim(Marks &marks, const std::string &key, double x, double y1, double y2, const QString &text,
                   double offset) {
    TemplateMark m;
    m.kind = TemplateMark::VerticalDimension;
    m.key = key;
    m.x1 = x;
    m.y1 = y1;
    m.x2 = x;
    m.y2 = y2;
    m.text = text;
    m.offset = offset;
    marks.push_back(m);
    return marks.back();
}

TemplateMark &hdim(Marks &marks, const std::string &key, double y, double x1, double x2, const QString &text,
                   double offset) {
    TemplateMark m;
    m.kind = TemplateMark::HorizontalDimension;
    m.key = key;
    m.x1 = x1;
    m.y1 = y;
    m.x2 = x2;
    m.y2 = y;
    m.text = text;
    m.offset = offset;
    marks.push_back(m);
    return marks.back();
}

// A tag has one anchor point, so x2 and y2 stay 0. Pixel shifts are not parameters: the caller
// sets them on the returned reference.
TemplateMark &tag(Marks &marks, const std::string &key, double x, double y, const QString &text, double offset) {
    TemplateMark m;
    m.kind = TemplateMark::Tag;
    m.key = key;
    m.x1 = x;
    m.y1 = y;
    m.text = text;
    m.offset = offset;
    marks.push_back(m);
    return marks.back();
}

void aligned(Marks &marks, const std::string &key, double x1, double y1, double x2, double y2, const QString &text,
             double offset) {
    TemplateMark m;
    m.kind = TemplateMark::AlignedText;
    m.key = key;
    m.x1 = x1;
    m.y1 = y1;
    m.x2 = x2;
    m.y2 = y2;
    m.text = text;
    m.offset = offset;
    marks.push_back(m);
}

void level(Marks &marks, const std::string &key, double x, double y, const QString &text) {
    TemplateMark m;
    m.kind = TemplateMark::LevelMark;
    m.key = key;
    m.x1 = x;
    m.y1 = y;
    m.text = text;
    marks.push_back(m);
}

// Needs both the ticked row and a generated line, since `back()` on an empty line is undefined.
// The marker takes its height from the line's last point and its text from the page's value.
void waterMark(Marks &marks, const TemplateValues &values, const GeneratedSection &section) {
    if (at(values, "has_water_table") == 0 || section.water_line.empty())
        return;
    level(marks, "water_y", section.x_right, section.water_line.back().second,
          u("y_w = ") + num(at(values, "water_y")));
}

// Marks a load strip that ends at x = 0 and reaches `b` to the left, at height y.
void surchargeMarks(Marks &marks, const TemplateValues &values, const GeneratedSection &section, double y) {
    const double q = at(values, "surcharge");
    const double b = at(values, "surcharge_width");
    // Written as a negation so that NaN is skipped along with zero and negative loads.
    if (!(q > 0))
        return;
    hdim(marks, "surcharge_width", y, -b, 0, u("B_q = ") + num(b), 62);
    // The tag sits at the strip's left end but not outside the section: with b = 30 and x_left =
    // -20 it is anchored at -20.
    tag(marks, "surcharge", std::max(section.x_left, -b), y, u("q = ") + num(q, 1) + u(" kPa"), 30).shiftX = 48;
}

// side: 0 labels below the toe, 1 to its left, 2 to its right.
void crestPileMarks(Marks &marks, const TemplateValues &values, const std::string &name, const QString &subscript,
                    double x, double y, int side) {
    // The row keys are put together from the pile's name: "a" gives "pile_a_length",
    // "pile_a_shear_capacity" and "pile_a_spacing". A name without such rows would read 0 for each
    // value, because `at` does not report a missing key.
    const std::string prefix = "pile_" + name;
    const double length = at(values, (prefix + "_length").c_str());
    const double shiftX = side == 1 ? -62 : side == 2 ? 62 : 0;
    // The three labels share the toe as anchor and go down in steps of 16 pixels. Below the toe
    // they start at -16 and follow at -32 and -48; beside it the first is level with the toe,
    // giving 0, -16 and -32.
    const double first = side == 0 ? -16 : 0;
    const double toe = y - length;
    tag(marks, prefix + "_length", x, toe, u("L_") + subscript + u(" = ") + num(length), first).shiftX = shiftX;
    tag(marks, prefix + "_shear_capacity", x, toe,
        u("V_") + subscript + u(" = ") + num(at(values, (prefix + "_shear_capacity").c_str()), 1), first - 16)
        .shiftX = shiftX;
    tag(marks, prefix + "_spacing", x, toe,
        u("s_") + subscript + u(" = ") + num(at(values, (prefix + "_spacing").c_str())), first - 32)
        .shiftX = shiftX;
}

// Marks the piles standing in the slope. `y` is the level the head height is measured from; both
// callers pass the bed.
void slopePileMarks(Marks &marks, const TemplateValues &values, double y) {
    const int n = countOf(values, "n_slope_piles");
    // Without piles the other rows have nothing to point at, so none of their marks is made.
    if (n <= 0)
        return;
    const double xs = at(values, "slope_pile_x");
    const double pitch = at(values, "slope_pile_pitch");
    const double head = at(values, "slope_pile_head");
    const double length = at(values, "slope_pile_length");
    // The toe below is measured from this head level, not from `y`: y = 0, head 1 and length 8 put
    // the toe at -7.
    const double yh = y + head;
    hdim(marks, "slope_pile_x", yh, 0, xs, u("x_s = ") + num(xs), 14);
    vdim(marks, "slope_pile_head", xs, y, yh, u("h_p = ") + num(head), -14);
    // The pitch is shown once, between the first two piles, so a single pile has none.
    if (n != 1)
        hdim(marks, "slope_pile_pitch", yh, xs, xs + pitch, u("p_s = ") + num(pitch), 14);
    // The labels stack below the last pile's toe.
    const double xl = xs + (n - 1) * pitch;
    // With x_s = 2, three piles and pitch 1.5, the last pile stands at 2 + 2 * 1.5 = 5. The labels
    // are anchored there and step down by 16 pixels from -16 to -64.
    const double yl = yh - length;
    tag(marks, "n_slope_piles", xl, yl, u("N_s = ") + QString::number(n), -16).shiftX = 40;
    tag(marks, "slope_pile_length", xl, yl, u("L_s = ") + num(length), -32).shiftX = 40;
    tag(marks, "slope_pile_shear_capacity", xl, yl, u("V_s = ") + num(at(values, "slope_pile_shear_capacity"), 1), -48)
        .shiftX = 40;
    tag(marks, "slope_pile_spacing", xl, yl, u("s_s = ") + num(at(values, "slope_pile_spacing")), -64).shiftX = 40;
}

// Marks the rows that describe the model's extent and ground. `y0` is the bed level, from which
// the foundation and top layer depths are measured downwards.
void modelMarks(Marks &marks, const TemplateValues &values, const GeneratedSection &section, double y0) {
    const double df = at(values, "foundation_depth");
    level(marks, "bed_y", section.x_right, y0, u("y₀ = ") + num(y0));
    // The side limits show the generated section's own extents rather than the page's values, so
    // text and anchor agree with the picture.
    tag(marks, "x_left", section.x_left, y0 - df, u("‹ x_L = ") + num(section.x_left), 12);
    tag(marks, "x_right", section.x_right, y0 - df, u("x_R = ") + num(section.x_right) + u(" ›"), 12);
    // Shares its anchor with the x_left tag; the offsets 12 and 32 keep the two texts on separate
    // lines.
    tag(marks, "foundation_depth", section.x_left, y0 - df, u("D_f = ") + num(df) + u(" ↓"), 32);
    const double d1 = at(values, "top_layer_depth");
    // The top layer's depth matters only when there is a second layer beneath it.
    if (at(values, "n_layers") >= 2 && d1 > 0)
        vdim(marks, "top_layer_depth", section.x_left, y0 - d1, y0, u("d_1 = ") + num(d1), -6);
}

// Marks the cut face, which starts `bc` behind the crest edge at x = 0 and falls to the right.
void cutMarks(Marks &marks, const TemplateValues &values, double yTop, double yBed) {
    const double bc = at(values, "cut_setback");
    const double nc = at(values, "cut_slope");
    hdim(marks, "cut_setback", yTop, -bc, 0, u("B_c = ") + num(bc), 40);
    // The face moves nc metres sideways per metre of drop: from yTop = 5 to yBed = 0 with nc = 1
    // and bc = 2 it runs from x = -2 to x = 3.
    aligned(marks, "cut_slope", -bc, yTop, (yTop - yBed) * nc - bc, yBed, u("1 : n_c = ") + num(nc), -10);
    const double hf = at(values, "fill_depth");
    // The dimension stands midway between the cut face at depth h_f, x = nc * hf - bc, and pile B
    // at minus its offset. With nc = 1, hf = 2, bc = 5 and offset 1 these are -3 and -1, so it is
    // placed at -2.
    if (hf > 0)
        vdim(marks, "fill_depth", (nc * hf - bc - at(values, "pile_b_offset")) / 2, yTop - hf, yTop,
             u("h_f = ") + num(hf), 0);
}

// The caller supplies the geometry because the toe starts at a different x in each bank: `xa` to
// `xb` is the flat top at yHigh, and `xc` is where the outer face reaches yLow.
void rockToeMarks(Marks &marks, const TemplateValues &values, double xa, double xb, double xc, double yLow,
                  double yHigh) {
    const double top = at(values, "rock_toe_top_width");
    // A top of zero width brings `xa` and `xb` together, leaving no length to dimension.
    if (top > 0)
        hdim(marks, "rock_toe_top_width", yHigh, xa, xb, u("B_r = ") + num(top), 14);
    // The height shown is the difference of the two levels, so it always matches the drawn length.
    vdim(marks, "rock_toe_height", xc, yLow, yHigh, u("h_r = ") + num(yHigh - yLow), 16);
    aligned(marks, "rock_toe_slope", xb, yHigh, xc, yLow, u("1 : n_r = ") + num(at(values, "rock_toe_slope")), -12);
}

// Both levels are heights above the bed, not elevations, so each dimension starts at `yb` and a
// level of zero or less gets no mark. `offset` applies to the bank side only; callers that also
// draw the bank height at x_left choose it to keep the two apart.
void bankWaterMarks(Marks &marks, const TemplateValues &values, const GeneratedSection &section, double offset) {
    const double yb = at(values, "bed_y");
    const double hw = at(values, "river_level");
    if (hw > 0)
        vdim(marks, "river_level", section.x_right, yb, yb + hw, u("h_w = ") + num(hw), 8);
    const double hb = at(values, "bank_water_level");
    if (hb > 0)
        vdim(marks, "bank_water_level", section.x_left, yb, yb + hb, u("h_b = ") + num(hb), offset);
}

// One tag per generated load, at the middle of its width and on the ground surface there. The text
// shows the load's own q, and every tag carries the same key.
void loadTags(Marks &marks, const std::string &key, const GeneratedSection &section) {
    for (const auto &load : section.loads) {
        const double x = (load.x_start + load.x_end) / 2;
        tag(marks, key, x, groundAt(section, x), u("q = ") + num(load.q, 1) + u(" kPa"), 26);
    }
}

// The number n of a region named "Foundation n" or "Layer n" (n > 0), else 0.
int layerNumber(const std::string &name) {
    std::string rest;
    // The name must be longer than the prefix, so a bare "Layer " leaves `rest` empty and yields
    // 0.
    for (const std::string prefix : {"Foundation ", "Layer "}) {
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            rest = name.substr(prefix.size());
            break;
        }
    }
    if (rest.empty() || rest.size() > 9) // nine digits always fit an int
        return 0;
    int n = 0;
    // Any other character rejects the whole name: "Layer 12" gives 1 * 10 + 2 = 12, while "Layer
    // 2b" and "Layer -1" give 0.
    for (const char c : rest) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Puts one number on each soil layer. A layer may consist of several regions, so the first pass
// picks the region reaching furthest right for each number, and the second pass writes the tags.
void layerTags(Marks &marks, const GeneratedSection &section) {
    std::map<int, std::pair<double, double>> chosen; // n -> (right-most x, middle height)
    std::map<int, std::pair<double, double>> points;
    // Regions refer to points by id, not by position, hence the lookup map.
    for (const auto &p : section.points)
        points[p.id] = {p.x, p.y};
    // Regions and names are separate lists; stopping at the shorter one avoids reading past the
    // end when their lengths differ.
    const std::size_t named = std::min(section.regions.size(), section.region_names.size());
    for (std::size_t i = 0; i < named; ++i) {
        const int n = layerNumber(section.region_names[i]);
        if (n <= 0)
            continue;
        // The infinities lose to the first real point, and `right` still being minus infinity
        // afterwards shows that none was found.
        double right = -std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        double low = std::numeric_limits<double>::infinity();
        for (const int id : section.regions[i].point_ids) {
            // An id without a point is passed over, and the region is judged by its remaining
            // points.
            const auto p = points.find(id);
            if (p == points.end())
                continue;
            right = std::max(right, p->second.first);
            high = std::max(high, p->second.second);
            low = std::min(low, p->second.second);
        }
        // Also keeps infinite coordinates out of the tags: without a single point, `high + low`
        // would not be a number.
        if (!(right > -std::numeric_limits<double>::infinity()))
            continue;
        const auto it = chosen.find(n);
        // The first region wins a tie.
        if (it == chosen.end() || right > it->second.first)
            chosen[n] = {right, (high + low) / 2};
    }
    // The chosen x is the region's right edge, so the label is moved inwards by 4 % of the section
    // width, 2 m for a 50 m section.
    const double inset = 0.04 * (section.x_right - section.x_left);
    for (const auto &[n, where] : chosen) {
        // U+2460 is the circled 1 and the series runs without a gap to the circled 20, so n = 3
        // gives U+2462. Larger numbers have no sign in this series and are written as plain
        // digits.
        const QString text = n <= 20 ? QString(QChar(static_cast<char16_t>(0x2460 + n - 1))) : QString::number(n);
        tag(marks, "n_layers", where.first - inset, where.second, text, 0);
    }
}

} // namespace

// Anchors come from the generated section and texts from the page, so the marks follow the drawn
// shape while showing what was typed.
std::vector<TemplateMark> roadEmbankmentMarks(const TemplateValues &values, const GeneratedSection &s) {
    Marks marks;
    vdim(marks, "height", s.x_right_crest, s.y_toe, s.y_crest, u("H = ") + num(at(values, "height")), 0);
    hdim(marks, "road_width", s.y_crest, s.x_left_crest, s.x_right_crest, u("B = ") + num(at(values, "road_width")),
         30);
    // Runs down the right-hand face from crest to toe; the left-hand face gets no mark of its own.
    aligned(marks, "side_slope", s.x_right_crest, s.y_crest, s.x_right_toe, s.y_toe,
            u("1 : n = ") + num(at(values, "side_slope")), 10);
    level(marks, "ground_y", s.x_left, s.y_toe, u("y₀ = ") + num(at(values, "ground_y")));
    layerTags(marks, s);
    waterMark(marks, values, s);
    loadTags(marks, "traffic_load", s);
    return marks;
}

std::vector<TemplateMark> excavationMarks(const TemplateValues &values, const GeneratedSection &s) {
    Marks marks;
    const double depth = at(values, "depth");
    // Here `y_toe` serves as the ground level and the floor lies below it: ground 10 and depth 4
    // give a floor at 6.
    const double floor = s.y_toe - depth;
    vdim(marks, "depth", s.x_right_toe, floor, s.y_toe, u("D = ") + num(depth), 0);
    hdim(marks, "floor_width", floor, s.x_left_toe, s.x_right_toe, u("B = ") + num(at(values, "floor_width")), 16);
    // The side rises outwards, from the floor's right edge up to the ground at `x_right_crest`.
    aligned(marks, "side_slope", s.x_right_toe, floor, s.x_right_crest, s.y_toe,
            u("1 : n = ") + num(at(values, "side_slope")), 10);
    level(marks, "ground_y", s.x_left, s.y_toe, u("y₀ = ") + num(at(values, "ground_y")));
    layerTags(marks, s);
    waterMark(marks, values, s);
    loadTags(marks, "crest_load", s);
    return marks;
}

std::vector<TemplateMark> fillMarks(const TemplateValues &values, const GeneratedSection &s) {
    Marks marks;
    const int k = countOf(values, "n_benches");
    const double height = at(values, "height");
    const double slope = at(values, "side_slope");
    const double bench = at(values, "bench_width");
    // One slope step between benches, so the first bench's corner.
    const double h1 = height / (k + 1);
    // The benches split the height into k + 1 equal steps. With height 9, k = 2, slope 2 and the
    // crest edge at x = 12, h1 is 3 and the corner lies at x = 18, 3 m below the crest. Without
    // benches h1 is the whole height and the point is the toe.
    const double xb = s.x_right_crest + slope * h1;
    const double yb = s.y_crest - h1;
    // The crest is dimensioned from `x_left`, so the fill fills the section's left edge and its
    // height can be measured there.
    vdim(marks, "height", s.x_left, s.y_toe, s.y_crest, u("H = ") + num(height), -14);
    hdim(marks, "crest_width", s.y_crest, s.x_left, s.x_right_crest, u("B = ") + num(at(values, "crest_width")), 16);
    aligned(marks, "side_slope", s.x_right_crest, s.y_crest, xb, yb, u("1 : n = ") + num(slope), 10);
    // Only the uppermost bench is dimensioned; the count tag at its middle stands for the others.
    if (k > 0) {
        hdim(marks, "bench_width", yb, xb, xb + bench, u("b = ") + num(bench), 14);
        tag(marks, "n_benches", xb + bench / 2, yb, u("k = ") + QString::number(k), 34);
    }
    level(marks, "ground_y", s.x_right, s.y_toe, u("y₀ = ") + num(at(values, "ground_y")));
    layerTags(marks, s);
    waterMark(marks, values, s);
    loadTags(marks, "crest_load", s);
    return marks;
}

// The wall is laid out from the page's values with the stem's front face at x = 0: the stem takes
// -t to 0, the toe extends to the right and the heel to the left of the stem.
std::vector<TemplateMark> retainingWallMarks(const TemplateValues &values, const GeneratedSection &s) {
    Marks marks;
    const double groundY = at(values, "ground_y");
    const double embedment = at(values, "embedment");
    const double baseThickness = at(values, "base_thickness");
    const double stemHeight = at(values, "stem_height");
    const double toe = at(values, "toe_width");
    const double heel = at(values, "heel_width");
    const double slope = at(values, "backfill_slope");
    // The levels add up from here: ground 0, embedment 1, base 0.5 and stem 5 give yb = -1, ys =
    // -0.5 and yt = 4.5. `embedment` is measured to the underside, so it includes the base
    // thickness.
    const double yb = groundY - embedment; // underside of the base
    const double ys = yb + baseThickness;
    const double yt = ys + stemHeight;
    const double t = at(values, "stem_thickness");
    // A negative rise counts as level ground behind the wall, which drops both backfill marks
    // below.
    const double r = std::max(at(values, "backfill_rise"), 0.0);
    vdim(marks, "stem_height", 0, ys, yt, u("H = ") + num(stemHeight), 14);
    hdim(marks, "stem_thickness", yt, -t, 0, u("t = ") + num(t), 14);
    vdim(marks, "base_thickness", toe, yb, ys, u("t_b = ") + num(baseThickness), 14);
    hdim(marks, "heel_width", yb, -t - heel, -t, u("B_h = ") + num(heel), -14);
    hdim(marks, "toe_width", yb, 0, toe, u("B_t = ") + num(toe), -14);
    vdim(marks, "embedment", toe, yb, groundY, u("D = ") + num(embedment), 70);
    level(marks, "ground_y", s.x_right, groundY, u("y₀ = ") + num(groundY));
    if (r > 0) {
        // The backfill climbs away from the wall, to the left: a rise of 2 at slope 3 starts 6 m
        // behind the stem's back face.
        aligned(marks, "backfill_slope", -t - slope * r, yt + r, -t, yt, u("1 : n = ") + num(slope), 10);
        vdim(marks, "backfill_rise", s.x_left, yt, yt + r, u("h_r = ") + num(r), 14);
    }
    layerTags(marks, s);
    waterMark(marks, values, s);
    loadTags(marks, "surcharge", s);
    const int n = countOf(values, "n_piles");
    // The count alone is not enough: `front()` needs a pile that the generator really placed.
    if (n > 0 && !s.reinforcements.empty()) {
        const auto &pile = s.reinforcements.front();
        // Taking the smaller and larger end makes the result independent of the direction in which
        // the pile was generated; the tags hang from the lower end.
        const double lo = std::min(pile.y1, pile.y2);
        const double hi = std::max(pile.y1, pile.y2);
        vdim(marks, "pile_length", pile.x1, lo, hi, u("L = ") + num(at(values, "pile_length")), -14);
        tag(marks, "n_piles", pile.x1, lo, u("N = ") + QString::number(n), -16);
        tag(marks, "pile_diameter", pile.x1, lo, u("d = ") + num(at(values, "pile_diameter")), -32);
    }
    return marks;
}

std::vector<TemplateMark> pilingWallMarks(const TemplateValues &values, const GeneratedSection &s) {
    Marks marks;
    const double gy = at(values, "ground_y");
    const double retained = at(values, "retained_height");
    // Top of the retained ground and also the pile head, from which the pile length is measured
    // down. The front row stands at x = 0.
    const double yt = gy + retained;
    const double length = at(values, "pile_length");
    vdim(marks, "retained_height", 0, gy, yt, u("H = ") + num(retained), 14);
    level(marks, "ground_y", s.x_right, gy, u("y₀ = ") + num(gy));
    // The value is compared as a double, which is exact because a count row holds a whole number.
    // A single row has no spacing to show.
    if (at(values, "n_rows") == 2) {
        const double a = at(values, "row_spacing");
        hdim(marks, "row_spacing", yt, -a, 0, u("a = ") + num(a), 30);
    }
    layerTags(marks, s);
    waterMark(marks, values, s);
    loadTags(marks, "surcharge", s);
    // Shares x = 0 with the retained height; offsets 70 and 14 put the two dimension lines side by
    // side.
    vdim(marks, "pile_length", 0, yt - length, yt, u("L = ") + num(length), 70);
    tag(marks, "n_rows", 0, yt - length, u("N = ") + QString::number(countOf(values, "n_rows")), -16);
    tag(marks, "pile_diameter", 0, yt - length, u("d = ") + num(at(values, "pile_diameter")), -32);
    return marks;
}

std::vector<TemplateMark> earthDamMarks(const TemplateValues &values, const GeneratedSection &s, bool zoned) {
    Marks marks;
    const double h = at(values, "height");
    const double gy = at(values, "ground_y");
    const double yt = gy + h;
    const double up = at(values, "upstream_slope");
    const double down = at(values, "downstream_slope");
    // With height 10, slopes 3 and 2 and a crest width of 5, the crest runs from x = 30 to 35 and
    // the downstream toe is at 55.
    const double xu = up * h;                         // upstream crest; the upstream toe is at 0
    const double xd = xu + at(values, "crest_width"); // downstream crest
    const double xt = xd + down * h;                  // downstream toe
    // The zoned dam has its core and filter marks around the crest, so its height is dimensioned
    // at the downstream toe instead of the crest edge.
    vdim(marks, "height", zoned ? xt : xd, gy, yt, u("H = ") + num(h), zoned ? 40 : 0);
    hdim(marks, "crest_width", yt, xu, xd, u("B = ") + num(at(values, "crest_width")), 16);
    aligned(marks, "upstream_slope", 0, gy, xu, yt, u("1 : n₁ = ") + num(up), 10);
    // In the zoned dam the text follows only the lower half of the face, from x = 45 at half
    // height to the toe at 55 in the example above. The ratio is the same on either half.
    if (zoned)
        aligned(marks, "downstream_slope", (xd + xt) / 2, gy + h / 2, xt, gy, u("1 : n₂ = ") + num(down), 10);
    else
        aligned(marks, "downstream_slope", xd, yt, xt, gy, u("1 : n₂ = ") + num(down), 10);
    level(marks, "ground_y", s.x_left, gy, u("y₀ = ") + num(gy));
    const double reservoir = at(values, "reservoir_level");
    if (reservoir > 0)
        vdim(marks, "reservoir_level", s.x_left, gy, gy + reservoir, u("h_w = ") + num(reservoir), 40);

    if (!zoned) {
        const double ld = at(values, "toe_drain_length");
        if (ld > 0) {
            const double rock = at(values, "rock_toe_height");
            // Without a rock toe height the mark uses the height of the downstream face at half
            // the drain length in from the toe: a drain of 8 m under a slope of 2 gives 0.5 * 8 /
            // 2 = 2 m. The text then shows this derived value, not the zero on the page.
            const double ht = rock > 0 ? rock : 0.5 * ld / down;
            hdim(marks, "toe_drain_length", gy, xt - ld, xt, u("L_d = ") + num(ld), -16);
            vdim(marks, "rock_toe_height", xt, gy, gy + ht, u("h_t = ") + num(ht), 16);
        }
    } else {
        const double a = at(values, "core_top_below_crest");
        const double yc = yt - a;
        // The core is centred under the crest, so both its top corners follow from this x.
        const double xc = (xu + xd) / 2;
        const double coreTop = at(values, "core_top_width");
        const double c1 = xc - coreTop / 2;
        const double c2 = xc + coreTop / 2;
        const double filter = at(values, "filter_width");
        const double coreSlope = at(values, "core_slope");
        hdim(marks, "core_top_width", yc, c1, c2, u("B_c = ") + num(coreTop), 52);
        // The core widens downwards over its own height h - a: with h = 10, a = 1 and a core slope
        // of 0.5 its side meets the ground 4.5 m outside the top corner.
        aligned(marks, "core_slope", c1 - (h - a) * coreSlope, gy, c1, yc, u("1 : n_c = ") + num(coreSlope), 14);
        // The reference must be finished with before the next `vdim` appends, which may move the
        // vector's storage.
        TemplateMark &f = hdim(marks, "filter_width", yc, c2, c2 + filter, u("t_f = ") + num(filter), -1);
        f.shiftX = 52;
        f.shiftY = 10;
        vdim(marks, "core_top_below_crest", c2 + filter, yc, yt, u("h_c = ") + num(a), 36);
    }
    layerTags(marks, s);
    return marks;
}

std::vector<TemplateMark> riverBankMarks(const TemplateValues &values, const GeneratedSection &s) {
    Marks marks;
    const double h = at(values, "bank_height");
    const double yb = at(values, "bed_y");
    const double yt = yb + h;
    const double n = at(values, "slope");
    const double xs = n * h; // the toe; the crest edge is at 0
    vdim(marks, "bank_height", s.x_left, yb, yt, u("H = ") + num(h), 16);
    aligned(marks, "slope", 0, yt, xs, yb, u("1 : n = ") + num(n), 26);
    level(marks, "bed_y", s.x_right, yb, u("y₀ = ") + num(yb));
    const double hr = at(values, "rock_toe_height");
    if (hr > 0) {
        // The rock toe covers the lowest `hr` of the face, so its top begins where the face
        // reaches that height. With h = 6, n = 2 and hr = 1.5 the toe xs is 12 and m is 9; a top
        // width of 1 and a slope of 1.5 then give e = 10 and o = 12.25.
        const double m = xs - n * hr;
        const double e = m + at(values, "rock_toe_top_width");
        const double o = e + at(values, "rock_toe_slope") * hr;
        const double yr = yb + hr;
        hdim(marks, "rock_toe_top_width", yr, m, e, u("B_r = ") + num(at(values, "rock_toe_top_width")), 14);
        vdim(marks, "rock_toe_height", o, yb, yr, u("h_r = ") + num(hr), 16);
        aligned(marks, "rock_toe_slope", e, yr, o, yb, u("1 : n_r = ") + num(at(values, "rock_toe_slope")), -12);
        // Anchored 70 % of the way up from the rock toe's top to the crest: 4.65 m above the bed
        // for h = 6 and hr = 1.5.
        tag(marks, "armour_thickness", 0.3, yr + 0.7 * (h - hr), u("t = ") + num(at(values, "armour_thickness")), 30);
    }
    const double bc = at(values, "cut_setback");
    if (bc > 0) {
        const double nc = at(values, "cut_slope");
        hdim(marks, "cut_setback", yt, -bc, 0, u("B_c = ") + num(bc), 16);
        aligned(marks, "cut_slope", -bc, yt, h * nc - bc, yb, u("1 : n_c = ") + num(nc), -10);
    }
    // The bank height is already dimensioned at x_left with offset 16, so the bank water level is
    // placed at 90.
    bankWaterMarks(marks, values, s, 90);
    // Scour is measured from the bed downwards, at the toe of the slope.
    const double ds = at(values, "scour_depth");
    if (ds > 0)
        vdim(marks, "scour_depth", xs, yb - ds, yb, u("d_s = ") + num(ds), 16);
    layerTags(marks, s);
    return marks;
}

std::vector<TemplateMark> riverBankPilesMarks(const TemplateValues &values, const GeneratedSection &s) {
    Marks marks;
    const double h = at(values, "bank_height");
    const double yb = at(values, "bed_y");
    const double yt = yb + h;
    const double drop = at(values, "step_drop");
    const double ys = yt - drop; // the bench
    const double b = at(values, "bench_width");
    const double n = at(values, "slope");
    const double hr = at(values, "rock_toe_height");
    const double yr = yb + hr;
    // The face starts at the bench's outer edge and ends on top of the rock toe, not at the bed.
    // For bed 0, h = 6, drop 1, b = 2, n = 2 and hr = 1 the bench is at 5 and m = (5 - 1) * 2 + 2
    // = 10.
    const double m = (ys - yr) * n + b; // the foot of the face on the rock toe
    const double e = m + at(values, "rock_toe_top_width");
    const double o = e + at(values, "rock_toe_slope") * hr;
    vdim(marks, "bank_height", s.x_left, yb, yt, u("H = ") + num(h), 16);
    if (drop > 0)
        vdim(marks, "step_drop", 0, ys, yt, u("h_s = ") + num(drop), 14);
    if (b > 0)
        hdim(marks, "bench_width", ys, 0, b, u("b = ") + num(b), -14);
    aligned(marks, "slope", b, ys, m, yr, u("1 : n = ") + num(n), 30);
    const double armour = at(values, "armour_thickness");
    // The tag lies three quarters of the way down the face; in the example above that is x = 8 at
    // height 2.
    if (armour > 0)
        tag(marks, "armour_thickness", b + 0.75 * (m - b), ys + 0.75 * (yr - ys), u("t = ") + num(armour), 26);
    rockToeMarks(marks, values, m, e, o, yb, yr);
    cutMarks(marks, values, yt, yb);
    const double offsetB = at(values, "pile_b_offset");
    crestPileMarks(marks, values, "a", u("A"), 0, yt, 0);
    // Pile B stands to the left of A, so its labels go left of its toe while those of A go below,
    // which keeps the two groups apart.
    crestPileMarks(marks, values, "b", u("B"), -offsetB, yt, 1);
    hdim(marks, "pile_b_offset", yt, -offsetB, 0, u("a_B = ") + num(offsetB), 18);
    // The slope piles' heads are measured from the bed, unlike those of the crest piles, which are
    // at `yt`.
    slopePileMarks(marks, values, yb);
    modelMarks(marks, values, s, yb);
    bankWaterMarks(marks, values, s, 70);
    layerTags(marks, s);
    return marks;
}

std::vector<TemplateMark> riverBankDeckMarks(const TemplateValues &values, const GeneratedSection &s) {
    Marks marks;
    const double h = at(values, "bank_height");
    const double yb = at(values, "bed_y");
    const double yt = yb + h;
    const double hr = at(values, "rock_toe_height");
    const double br = at(values, "rock_toe_top_width");
    vdim(marks, "bank_height", s.x_left, yb, yt, u("H = ") + num(h), 16);
    // The rock toe starts directly at x = 0, below the crest edge, because this bank has no
    // sloping face whose foot would have to be found first.
    rockToeMarks(marks, values, 0, br, br + hr * at(values, "rock_toe_slope"), yb, yb + hr);
    cutMarks(marks, values, yt, yb);
    const double offsetB = at(values, "pile_b_offset");
    crestPileMarks(marks, values, "a", u("A"), 0, yt, 0);
    crestPileMarks(marks, values, "b", u("B"), -offsetB, yt, 1);
    hdim(marks, "pile_b_offset", yt, -offsetB, 0, u("a_B = ") + num(offsetB), 18);
    const double offsetC = at(values, "pile_c_offset");
    // An offset of zero or less means there is no third pile, so its labels and its offset
    // dimension are left out together.
    if (offsetC > 0) {
        crestPileMarks(marks, values, "c", u("C"), offsetC, yt, 2);
        hdim(marks, "pile_c_offset", yt, 0, offsetC, u("a_C = ") + num(offsetC), -18);
    }
    slopePileMarks(marks, values, yb);
    surchargeMarks(marks, values, s, yt);
    modelMarks(marks, values, s, yb);
    bankWaterMarks(marks, values, s, 70);
    layerTags(marks, s);
    return marks;
}

std::vector<TemplateMark> riverBankGabionMarks(const TemplateValues &values, const GeneratedSection &s) {
    Marks marks;
    const double yb = at(values, "bed_y");
    const double h0 = at(values, "gabion_base_height");
    const double y0 = yb + h0; // the base's top
    const int k = countOf(values, "gabion_courses");
    const double hg = at(values, "gabion_course_height");
    const double bg = at(values, "gabion_base_width");
    const double step = at(values, "gabion_step_back");
    // The base begins at x = 0 and the rock toe lies in front of it at the same top level, so its
    // flat top runs from `bg` to `a` and its face ends at `b` on the bed.
    const double a = at(values, "rock_toe_top_width") + bg;
    const double b = a + at(values, "rock_toe_slope") * h0;
    const double ytop = y0 + k * hg;
    // Each course above the first is one step narrower: a base of 3 m, three courses and a step of
    // 0.5 leave 3 - 2 * 0.5 = 2 m at the top.
    const double wt = bg - (k - 1) * step; // the top course's width
    vdim(marks, "gabion_base_height", b, yb, y0, u("h_0 = ") + num(h0), 16);
    hdim(marks, "gabion_base_width", y0, 0, bg, u("B_g = ") + num(bg), -16);
    // The top course stands for all of them, as every course has the same height.
    vdim(marks, "gabion_course_height", 0, ytop - hg, ytop, u("h_g = ") + num(hg), -14);
    tag(marks, "gabion_courses", wt / 2, ytop, u("N_g = ") + QString::number(k), 14);
    // The step is shown at the joint under the top course, where the next course sticks out from
    // `wt` to `wt + step`; a single course has no such joint.
    if (k > 1 && step > 0)
        hdim(marks, "gabion_step_back", ytop - hg, wt, wt + step, u("b_g = ") + num(step), 14);
    const double rockTop = at(values, "rock_toe_top_width");
    if (rockTop > 0)
        hdim(marks, "rock_toe_top_width", y0, bg, a, u("B_r = ") + num(rockTop), 14);
    aligned(marks, "rock_toe_slope", a, y0, b, yb, u("1 : n_r = ") + num(at(values, "rock_toe_slope")), -12);
    const int n = countOf(values, "n_piles");
    if (n > 0) {
        const double xp = at(values, "pile_x");
        const double length = at(values, "pile_length");
        // The pile heads are at the top of the base, so the length is measured from `y0`.
        const double yl = y0 - length; // the pile toes
        tag(marks, "n_piles", xp, yl, u("N = ") + QString::number(n), -16);
        tag(marks, "pile_length", xp, yl, u("L = ") + num(length), -32);
        tag(marks, "pile_shear_capacity", xp, yl, u("V = ") + num(at(values, "pile_shear_capacity"), 1), -48);
        tag(marks, "pile_spacing", xp, yl, u("s = ") + num(at(values, "pile_spacing")), -64);
        // Drawn at the toes between the first two piles, so one pile alone has no pitch.
        if (n != 1) {
            const double pitch = at(values, "pile_pitch");
            hdim(marks, "pile_pitch", yl, xp, xp + pitch, u("p = ") + num(pitch), 14);
        }
        // At x_p = 0 the dimension would have no length. It is drawn a quarter of the pile length
        // below the base's top, clear of the base width mark at `y0`.
        if (xp > 0)
            hdim(marks, "pile_x", y0 - length / 4, 0, xp, u("x_p = ") + num(xp), 0);
    }
    // The surcharge acts behind the wall at the level of the top course, not at the base.
    surchargeMarks(marks, values, s, ytop);
    modelMarks(marks, values, s, yb);
    bankWaterMarks(marks, values, s, 70);
    layerTags(marks, s);
    return marks;
}

} // namespace tarvelo
