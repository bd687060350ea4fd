/*
 * Works out a water line across a section from three levels. HWL, NWL and LWL give a level line of
 * two points; RDD sends the ground to the engine as a chain of runs and takes back the line it
 * computes. The engine expects the bank on the left, so a right-to-left section is mirrored on the
 * way in, and the line and remarks are mirrored on the way out. The result is then thinned of
 * points that lie on a straight stretch.
 */
#include "inputs/GeneratedWaterLine.h"

#include "engine/bank_water.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>

namespace tarvelo {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("tarvelo::GeneratedWaterLine", text);
}

QString fixed3(double value) {
    return QString::number(value, 'f', 3);
}

// A null target means the caller does not want that text.
void setText(QString *text, const QString &value) {
    if (text && *text != value)
        *text = value;
}

// Negating x reverses the direction, so the points are also taken backwards to keep x rising: (0,
// 5), (10, 2) becomes (-10, 2), (0, 5). Applying it twice gives the line back.
GeneratedLine mirrored(const GeneratedLine &line) {
    GeneratedLine out;
    out.reserve(line.size());
    for (auto it = line.rbegin(); it != line.rend(); ++it)
        out.emplace_back(-it->first, it->second);
    return out;
}

// t is clamped to 0..1, so beyond an end the distance is to that end; a chord of zero length uses
// s. For q (5, 1) and a chord from (0, 0) to (10, 0), t is 0.5 and the distance 1.
double distanceToChord(const std::pair<double, double> &q, const std::pair<double, double> &s,
                       const std::pair<double, double> &e) {
    const double dx = e.first - s.first, dy = e.second - s.second;
    const double length2 = dx * dx + dy * dy;
    double t = 0.0;
    if (length2 > 0.0)
        t = std::clamp(((q.first - s.first) * dx + (q.second - s.second) * dy) / length2, 0.0, 1.0);
    return std::hypot(q.first - (s.first + t * dx), q.second - (s.second + t * dy));
}

} // namespace

QString waterLineKindName(WaterLineKind kind) {
    switch (kind) {
    case WaterLineKind::HWL:
        return QStringLiteral("HWL");
    case WaterLineKind::NWL:
        return QStringLiteral("NWL");
    case WaterLineKind::LWL:
        return QStringLiteral("LWL");
    case WaterLineKind::RDD:
        return QStringLiteral("RDD");
    }
    return QString();
}

std::optional<GeneratedLine> generatedWaterLine(WaterLineKind kind, const WaterLevels &levels, double depth,
                                                const WaterLineSection &section, QString *error, QString *notes) {
    setText(notes, QString());
    const auto fail = [error](const QString &reason) {
        setText(error, reason);
        return std::optional<GeneratedLine>();
    };
    // Written as a negated comparison so that a NaN limit is refused too; the level check below
    // does the same.
    if (section.ground.size() < 2 || !(section.xMax > section.xMin))
        return fail(tr("Draw the cross section first."));
    if (!(levels.lwl <= levels.nwl && levels.nwl <= levels.hwl))
        return fail(tr("The levels must not rise from HWL to LWL: LWL ≤ NWL ≤ HWL."));
    const std::pair<WaterLineKind, double> named[] = {
        {WaterLineKind::HWL, levels.hwl}, {WaterLineKind::NWL, levels.nwl}, {WaterLineKind::LWL, levels.lwl}};
    // All three levels must lie in the section, whichever kind is asked for. The 1e-9 lets a level
    // on the edge pass despite rounding.
    for (const auto &[which, level] : named) {
        if (level < section.yMin - 1e-9 || level > section.yMax + 1e-9) {
            return fail(tr("%1 (%2 m) is outside the section, which runs from y = %3 to %4 m.")
                            .arg(waterLineKindName(which), fixed3(level), fixed3(section.yMin), fixed3(section.yMax)));
        }
    }
    setText(error, QString());

    if (kind != WaterLineKind::RDD) {
        const double level = kind == WaterLineKind::HWL   ? levels.hwl
                             : kind == WaterLineKind::NWL ? levels.nwl
                                                          : levels.lwl;
        return GeneratedLine{{section.xMin, level}, {section.xMax, level}};
    }

    // The engine always sees the bank on the left and the river on the right.
    GeneratedLine ground = section.ground;
    double xMin = section.xMin, xMax = section.xMax;
    if (section.rightToLeft) {
        ground = mirrored(ground);
        // The limits swap as well as change sign: 0 to 30 becomes -30 to 0.
        xMin = -section.xMax;
        xMax = -section.xMin;
    }
    // A run is the horizontal length, then the drop, positive where the ground falls: (0, 10) to
    // (4, 8) gives 4 and 2.
    std::vector<slope_stability::WaterFaceRun> runs;
    for (std::size_t i = 0; i + 1 < ground.size(); ++i)
        runs.push_back({ground[i + 1].first - ground[i].first, ground[i].second - ground[i + 1].second, 0.0});
    std::vector<slope_stability::WaterGroundRise> rises;
    GeneratedLine line;
    try {
        line = slope_stability::bank_water_line_below_face(ground.front().first, ground.front().second, runs, xMin,
                                                           xMax, levels.hwl, levels.lwl, depth, &rises);
    } catch (const std::exception &e) {
        return fail(QString::fromStdString(e.what()));
    }
    if (notes) {
        QStringList remarks;
        for (const slope_stability::WaterGroundRise &rise : rises) {
            if (!(rise.rise >= 0.001))
                continue;
            // Mirrored back with the ends swapped, so from stays the smaller: x_from -12 and x_to
            // -8 read as 8 to 12.
            const double from = section.rightToLeft ? -rise.x_to : rise.x_from;
            const double to = section.rightToLeft ? -rise.x_from : rise.x_to;
            remarks << tr("The ground rises between x = %1 and %2 m (%3 m): the line goes down with it there.")
                           .arg(fixed3(from), fixed3(to), fixed3(rise.rise));
        }
        setText(notes, remarks.join(QLatin1Char('\n')));
    }
    if (section.rightToLeft)
        line = mirrored(line);
    return simplifiedWaterLine(line, 1e-9);
}

// Greedy thinning that keeps both ends. In (0, 0), (1, 0), (2, 0), (3, 1) the chord to (2, 0)
// passes over (1, 0), but the chord to (3, 1) misses it by about 0.32, so (2, 0) is kept and
// becomes the new start.
GeneratedLine simplifiedWaterLine(const GeneratedLine &line, double tolerance) {
    if (line.size() <= 2)
        return line;
    GeneratedLine kept{line.front()};
    std::size_t start = 0;
    std::size_t i = start + 1;
    while (i + 1 < line.size()) {
        // Can the chord from the start reach point i + 1, skipping every point between?
        bool acceptable = true;
        for (std::size_t q = start + 1; q <= i; ++q) {
            const double d = distanceToChord(line[q], line[start], line[i + 1]);
            if (!(d <= tolerance)) {
                acceptable = false;
                break;
            }
        }
        if (!acceptable) {
            // Point i is a sound place to stop: the chord to it was accepted in the round before,
            // or it directly follows the start.
            kept.push_back(line[i]);
            start = i;
        }
        ++i;
    }
    kept.push_back(line.back());
    return kept;
}

} // namespace tarvelo
