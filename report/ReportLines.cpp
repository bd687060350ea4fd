/*
 * Words the text blocks of a case report: the header, critical F.S., tension crack, pore water,
 * reinforcement, import notes, settings, and the note on labels the picture left out. Each
 * function builds its text from what it is handed and keeps nothing between calls; an empty result
 * means there is nothing to print. Where an input may be stored yet not take part in the analysis,
 * AnalysisRuns decides whether it counts, and the stored record supplies the wording. The settings
 * lines branch on surface shape and search method, and a grid search on a circle goes to a helper
 * that joins its own sentence to the run log's.
 */
#include "report/ReportLines.h"

#include "document/MaterialLibrary.h"
#include "document/ProjectDocument.h"
#include "document/ReinforcementTexts.h"
#include "runs/AnalysisRuns.h"
#include "widgets/BuildInfo.h"
#include "widgets/Preferences.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <set>

namespace tarvelo {

namespace {

using slope_stability::GridSearchParams;
using slope_stability::Reinforcement;

// Fixed notation keeps trailing zeros: 0.00001 at 6 decimals reads 0.000010, the same text the
// settings lines quote as the default tolerance.
QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// A point as the report prints it: each coordinate the shorter of fixed and exponent notation.
QString point(double x, double y) {
    // Six significant digits, not six decimals: 123.456789 prints as 123.457, and 1234567 as
    // 1.23457e+06.
    return QStringLiteral("(%1, %2)").arg(QString::number(x, 'g', 6), QString::number(y, 'g', 6));
}

// Only 1 is singular, so a count of zero reads "0 points".
QString plural(int n) {
    return n == 1 ? QString() : QStringLiteral("s");
}

// The centre counts of a grid pass: across, then up.
QString centres(const GridSearchParams &params) {
    return QStringLiteral("%1 x %2").arg(params.nx).arg(params.ny);
}

// Null when no case is open or the index lies outside the list, so callers test the result before
// use. The pointer refers into the document's case list: use it at once and do not keep it across
// a change of the cases.
const AnalysisCase *openCase(const ProjectDocument &document) {
    const int index = document.openCaseIndex();
    if (index < 0 || index >= int(document.cases().size()))
        return nullptr;
    return &document.cases()[std::size_t(index)];
}

// The type is tested first, so a pile reads "Pile" whatever its capacity mode. Other elements are
// named by their mode, and a mode without a name of its own falls through to "Anchor / nail".
QString reinforcementKind(const Reinforcement &element) {
    if (element.type == slope_stability::reinforcement_pile)
        return QStringLiteral("Pile");
    if (element.capacity_mode == slope_stability::capacity_bond_strip)
        return QStringLiteral("Geosynthetic");
    if (element.capacity_mode == slope_stability::capacity_bond)
        return QStringLiteral("Anchor");
    return QStringLiteral("Anchor / nail");
}

// Words the capacity by the capacity mode alone; the element's type plays no part here, unlike in
// reinforcementKind.
QString reinforcementCapacity(const Reinforcement &element) {
    // A spacing or reduction factor of 0 would divide by zero: it reads as 1.
    const double spacing = element.pile_spacing > 1e-9 ? element.pile_spacing : 1.0;
    // Comparing with 1e-9 rather than 0 makes a negative factor read as 1 too.
    const double srf = element.shear_reduction > 1e-9 ? element.shear_reduction : 1.0;
    // An empty structural text means no limit was given; the two bond modes then say so in words
    // instead of leaving a gap.
    const QString structural = reinforcementStructuralText(element);
    // The text brings its own leading comma, so an element without a bond length leaves nothing
    // dangling at the end of the line.
    const QString bondLength =
        element.bond_length > 0.0 ? QStringLiteral(", bond length %1 m").arg(fixed(element.bond_length, 2)) : QString();
    switch (element.capacity_mode) {
    case slope_stability::capacity_bond:
        // All values go in through one arg call, which replaces the markers in a single pass, so
        // nothing inside the inserted structural text can be taken for a marker.
        return QStringLiteral("bond diameter %1 m x %2 kPa, %3, spacing %4 m%5")
            .arg(fixed(element.bond_diameter, 3), fixed(element.bond_stress, 2),
                 structural.isEmpty() ? QStringLiteral("no tendon limit") : QStringLiteral("tendon ") + structural,
                 fixed(element.anchor_spacing, 2), bondLength);
    case slope_stability::capacity_bond_strip:
        return QStringLiteral("bond %1 kPa, %2, spacing %3 m%4")
            .arg(fixed(element.bond_stress, 2),
                 structural.isEmpty() ? QStringLiteral("no tensile limit") : QStringLiteral("tensile ") + structural,
                 fixed(element.anchor_spacing, 2), bondLength);
    // Prints the same guarded spacing and SRF it divides by, so a reader can redo the sum: 300 kN
    // per pile at 2 m spacing with SRF 1.5 gives 300 / 2 / 1.5 = 100.00 kN/m.
    case slope_stability::capacity_pile_shear:
        return QStringLiteral("shear %1 kN per pile, spacing %2 m, SRF %3 -> %4 kN/m")
            .arg(fixed(element.pile_shear_capacity, 2), fixed(spacing, 2), fixed(srf, 2),
                 fixed(element.pile_shear_capacity / spacing / srf, 2));
    // Lists the inputs only, with no resulting kN/m figure; the guarded pile spacing is what
    // prints as D1.
    case slope_stability::capacity_ito_matsui:
        return QStringLiteral("Ito-Matsui, D1 %1 m, D2 %2 m, c %3 kPa, phi %4 deg, gamma %5 kN/m3; structural %6 kN "
                              "per pile, SRF %7")
            .arg(fixed(spacing, 2), fixed(element.ito_D2, 2), fixed(element.ito_c, 2), fixed(element.ito_phi_deg, 2),
                 fixed(element.ito_gamma, 2), fixed(element.pile_shear_capacity, 2), fixed(srf, 2));
    // Takes every mode not named above. The SRF appears only together with a positive shear
    // capacity, as it has nothing to reduce otherwise.
    default: {
        QString text = QStringLiteral("capacity %1 kN/m").arg(fixed(element.capacity, 2));
        if (element.shear_capacity > 0.0)
            text += QStringLiteral(", shear %1 kN, SRF %2").arg(fixed(element.shear_capacity, 2), fixed(srf, 2));
        return text;
    }
    }
}

// The grid search's line (a grid search on a circle): this program's grid or the file's Grid
// and Radius, then the body of the run log's settings line.
QString gridSearchReportLine(const AnalysisRuns &runs, const QString &gleChoiceLine) {
    const SearchSettings &search = runs.document().state().analysis.search;
    // Two parameter sets are in play: the one asked for with true gives the centre counts and
    // polygon of the main sentence, while the one asked for with false is used below only for the
    // size of the Auto box.
    const GridSearchParams searched = runs.effectiveGridParams(true);
    QString body = gridSearchSettingsBody(runs);
    // The case's own line says which circle was critical; the report prints it after this one.
    const QString criticalSentence = QStringLiteral(" Critical circle: ");
    // The sentence is cut only when the case's line names the critical circle as well; otherwise
    // the body's copy would be the only one and must stay. The cut runs from the last occurrence
    // to the end of the body, so anything after that sentence goes too.
    if (gleChoiceLine.contains(QStringLiteral("Critical circle")) && body.contains(criticalSentence))
        body.truncate(body.lastIndexOf(criticalSentence));

    // The file's grid must be both present and enabled. It then returns at once, so the centre
    // counts, Auto box, polygon and second search below are never mentioned with it.
    if (search.slopewGrid && search.slopewGridEnabled) {
        const GridSearchParams::SlopeWGrid &grid = *search.slopewGrid;
        // Each further arg call fills the lowest markers still left, so the three corners must go
        // in before the increments.
        return QStringLiteral("Search: Grid and Radius (SLOPE/W form), grid %1 %2 %3, %4 x %5 increments; ")
                   .arg(point(grid.ul.x, grid.ul.y), point(grid.ll.x, grid.ll.y), point(grid.lr.x, grid.lr.y))
                   .arg(grid.x_inc)
                   .arg(grid.y_inc) +
               QStringLiteral("radius lines %1 %2 %3 %4, %5 increments")
                   .arg(point(grid.r_ul.x, grid.r_ul.y), point(grid.r_ur.x, grid.r_ur.y),
                        point(grid.r_ll.x, grid.r_ll.y), point(grid.r_lr.x, grid.r_lr.y))
                   .arg(grid.r_inc) +
               QStringLiteral("; ") + body;
    }

    // The increments and radius lines come from the stored settings, the centre count from the
    // pass actually searched, so the line shows both what was asked for and what it came to.
    QString line = QStringLiteral("Search: Grid (this program's), %1 x %2 increments and %3 radius lines: %4 centres")
                       .arg(search.gridXInc)
                       .arg(search.gridYInc)
                       .arg(search.radii)
                       .arg(centres(searched));
    if (runs.autoGridBoxInUse(searched))
        line += QStringLiteral(" down to the model's top, and the %1 Auto box")
                    .arg(centres(runs.effectiveGridParams(false)));
    // The polygon is read from the searched parameters, not from the settings. The remark on
    // precedence is added only when Auto is ticked too, where a reader could wonder which of them
    // applied.
    if (!searched.grid_polygon.empty()) {
        line += QStringLiteral(" inside the custom polygon (%1 vertices)").arg(searched.grid_polygon.size());
        if (search.gridAuto)
            line += QStringLiteral(", which takes precedence over Auto-compute");
    }
    // The second search runs beside every grid of this program's own.
    if (!searched.slopew_grid) {
        // An empty list means there is no second search and nothing is added. Otherwise both
        // figures come from the last pass in the list.
        const std::vector<GridSearchParams> second = runs.masterGridPasses();
        if (!second.empty())
            line += QStringLiteral("; and a second search on %1 centres with %2 radius lines, the lower answer is "
                                   "reported")
                        .arg(centres(second.back()))
                        .arg(second.back().n_radii);
    }
    return line + QStringLiteral("; ") + body;
}

} // namespace

// The time is handed in rather than read here, so the same document and time give the same lines.
QStringList reportHeaderLines(const ProjectDocument &document, const QDateTime &now) {
    QStringList lines;
    lines << QStringLiteral("Tarvelo2026 %1 (build %2)").arg(QLatin1String(kVersion), QLatin1String(kBuildId));
    lines << QStringLiteral("Generated: ") + now.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    const QString path = document.projectPath();
    // Only the file name is printed; the folder is left out of the report.
    lines << (path.isEmpty() ? QStringLiteral("Project file: (not saved)")
                             : QStringLiteral("Project file: ") + QFileInfo(path).fileName());
    const ImportSource &import = document.state().importSource;
    if (!import.file.isEmpty())
        lines << QStringLiteral("Imported from: %1, analysis \"%2\"").arg(import.file, import.analysis);
    // With no case open the line is dropped rather than printed without a name.
    if (const AnalysisCase *open = openCase(document))
        lines << QStringLiteral("Analysis case: ") + open->name;
    return lines;
}

// Reads the value and method the canvas is showing, not the case's record, so the canvas must
// already hold the results of the case being printed. The decimals are those of the current
// preference. Returns an empty string when the canvas has no critical F.S.
QString criticalFsReportLine(const SlopeCanvas &canvas) {
    if (!canvas.hasCriticalFs())
        return {};
    const SlopeCanvas::ResultsShown &shown = canvas.resultsShown();
    return QStringLiteral("Critical F.S. = %1 (%2)")
        .arg(fixed(shown.criticalFs, fsDecimalsPreference()), shown.criticalFsMethod);
}

// The angle rule and the crack line are reported independently, so both, either or neither may
// appear.
QStringList reportCrackLines(const AnalysisRuns &runs) {
    const ProjectState &state = runs.document().state();
    const TensionCrackInputs &crack = state.tensionCrack;
    // The options say what the slicing takes: a crack line only when ticked with two points.
    const slope_stability::AnalysisSliceOptions options =
        runs.currentSliceOptions(crack.line, state.analysis.sliceCount);
    QStringList lines;
    if (options.angle_enabled)
        lines << QStringLiteral("Crack at the slip surface where its base is steeper than %1 deg")
                     .arg(fixed(options.angle_deg, 1));
    // The slice options decide whether the line counts; the coordinates printed are those stored
    // in the project.
    if (!options.crack_line.empty()) {
        QString line = QStringLiteral("Crack line:");
        for (const auto &[x, y] : crack.line)
            line += QStringLiteral(" (%1, %2)").arg(fixed(x, 2), fixed(y, 2));
        lines << line;
        // A positive fraction wins over the older depth: with a fraction of 0.5 and a depth of 2 m
        // only "0.500 of its depth" is printed. The depth is mentioned only when the fraction is
        // zero.
        if (options.crack_water_fraction > 0.0)
            lines << QStringLiteral("Water in the crack: %1 of its depth").arg(fixed(options.crack_water_fraction, 3));
        else if (options.crack_water_depth > 0.0)
            lines << QStringLiteral("Water in the crack: %1 m deep (legacy depth; set a fraction to replace it)")
                         .arg(fixed(options.crack_water_depth, 3));
        else
            lines << QStringLiteral("Water in the crack: none");
    } else if (crack.enabled) {
        // The box is ticked but the options carry no crack line. Saying so keeps the reader from
        // assuming that the tick had an effect.
        const int n = int(crack.line.size());
        lines << QStringLiteral("Crack line: ticked, but %1 point%2, NOT USED (a crack line needs at least 2)")
                     .arg(n)
                     .arg(plural(n));
    }
    return lines;
}

// A pore pressure ratio is tested first and ends the function, so a water table that is also
// stored is not printed beside it. Without a ratio, a mode other than the water table gives an
// empty list.
QStringList reportPoreWaterLines(const AnalysisRuns &runs) {
    const ProjectState &state = runs.document().state();
    const WaterInputs &water = state.water;
    // These are the inputs as prepared for the analysis; whether they carry a ratio or a water
    // table decides the wording below, not the stored fields alone.
    const GeometryInputs inputs = runs.computeGeometryInputs();
    const QString uLine =
        QStringLiteral("u = ru x the total vertical stress at the slice base (soil + surcharge + ponded water)");
    QStringList lines;
    if (inputs.ru) {
        // The list by material needs more than stored entries: at least one region must carry a
        // ratio of its own. Entries that reach no region would otherwise suggest values the
        // analysis does not use, so the single ratio is printed instead.
        const bool regionHasOwnRu = std::any_of(inputs.regions.begin(), inputs.regions.end(),
                                                [](const slope_stability::Region &region) { return region.ru; });
        if (!water.ruByMaterial.empty() && regionHasOwnRu) {
            QStringList entries;
            for (const auto &[id, ru] : water.ruByMaterial) { // ascending ids
                // An entry may name a material that is not found in the project; it then prints by
                // its id, for example "material 7".
                const Material *material = findMaterial(state.materials, id);
                const QString name = material ? material->name : QStringLiteral("material %1").arg(id);
                entries << QStringLiteral("%1 %2").arg(name, fixed(ru, 3));
            }
            // The joined names and the general ratio go in by one arg call, so a material name
            // that happens to contain "%2" is printed as typed.
            lines << QStringLiteral("Pore pressure ratio ru by material at the slice base: %1; every other material %2")
                         .arg(entries.join(QStringLiteral(", ")), fixed(*inputs.ru, 3));
        } else {
            lines << QStringLiteral("Pore pressure ratio ru = %1").arg(fixed(*inputs.ru, 3));
        }
        lines << uLine;
        return lines;
    }
    if (water.mode == PorePressureMode::WaterTable) {
        QString points;
        // Each point brings its own leading space, which is why the %3 in both texts below follows
        // directly without one.
        for (const auto &[x, y] : water.waterTablePoints)
            points += QLatin1Char(' ') + point(x, y);
        // Counts the stored points, so the "NOT USED" line can show how many there are even though
        // the analysis inputs hold no water table.
        const int n = int(water.waterTablePoints.size());
        if (inputs.waterTable)
            lines << QStringLiteral("Piezometric line (gamma_w = %1 kN/m3, %2 points):%3")
                         .arg(fixed(state.settings.gammaW, 3), QString::number(n), points);
        else
            lines << QStringLiteral("Water table: %1 point%2%3, NOT USED (a water table needs at least 2 points); the "
                                    "analysis has no pore water")
                         .arg(QString::number(n), plural(n), points);
    }
    return lines;
}

// One line per element in stored order, joining the kind, the two end points and the capacity
// text.
QStringList reportReinforcementLines(const ProjectState &state) {
    QStringList lines;
    for (const Reinforcement &element : state.reinforcements) {
        QString line = QStringLiteral("%1 (%2, %3) to (%4, %5): ")
                           .arg(reinforcementKind(element), fixed(element.x1, 2), fixed(element.y1, 2),
                                fixed(element.x2, 2), fixed(element.y2, 2)) +
                       reinforcementCapacity(element);
        // The dependence on the factor of safety is stated for every element except piles, whose
        // line ends with the capacity.
        if (element.type != slope_stability::reinforcement_pile)
            line +=
                element.fos_dependent ? QStringLiteral("; F of S dependent") : QStringLiteral("; not F of S dependent");
        lines << line;
    }
    return lines;
}

// The notes pass through as stored, in their order and without added wording.
QStringList reportImportNoteLines(const ProjectState &state) {
    return state.importSource.notes;
}

// Condenses the labels the picture could not place into one sentence, or an empty string when
// there is nothing to name. Only point numbers and region names are reported; labels of other
// kinds are passed over. A result reads "Not labelled (crowded): points 3-5, 8; regions Clay."
QString notLabelledLine(const std::vector<SlopeCanvas::UnplacedLabel> &labels) {
    std::set<int> numbers; // ascending, without duplicates
    QStringList regions;
    for (const SlopeCanvas::UnplacedLabel &label : labels) {
        if (label.kind == QLatin1String("point number")) {
            // The number is taken from the last word, so "Point 12" gives 12. A label whose last
            // word is not a whole number is skipped.
            const QStringList words = label.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool ok = false;
            const int number = words.isEmpty() ? 0 : words.last().toInt(&ok, 10);
            if (ok)
                numbers.insert(number);
        } else if (label.kind == QLatin1String("region name")) {
            // Region names keep the order in which they came, and repeated names stay, unlike the
            // point numbers.
            regions << label.text;
        }
    }
    if (numbers.empty() && regions.isEmpty())
        return {};

    QStringList parts;
    if (!numbers.empty()) {
        QStringList items;
        const std::vector<int> sorted(numbers.begin(), numbers.end());
        // Groups the sorted numbers into runs of neighbours. For 3, 4, 5, 8, 9 the first run spans
        // indices 0 to 2 and prints "3-5"; the second spans 3 to 4, too short for a range, and
        // prints "8, 9".
        for (std::size_t first = 0; first < sorted.size();) {
            std::size_t last = first;
            // Compared in 64 bits so that adding 1 to the largest int cannot overflow.
            while (last + 1 < sorted.size() && qint64(sorted[last + 1]) == qint64(sorted[last]) + 1)
                ++last;
            // A difference of 2 means three numbers, the shortest run written as a range.
            if (last - first >= 2) {
                items << QStringLiteral("%1-%2").arg(sorted[first]).arg(sorted[last]);
            } else {
                for (std::size_t k = first; k <= last; ++k)
                    items << QString::number(sorted[k]);
            }
            // Continues after the whole run, so each number is printed once and the loop always
            // moves on.
            first = last + 1;
        }
        parts << QStringLiteral("points ") + items.join(QStringLiteral(", "));
    }
    if (!regions.isEmpty())
        parts << QStringLiteral("regions ") + regions.join(QStringLiteral(", "));
    return QStringLiteral("Not labelled (crowded): ") + parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

// Builds the lines in printing order: methods, direction, constants, slices, then the search or
// surface, its choice line and limits. The last two arguments arrive already worded and are
// printed at the end, each only when not empty.
QStringList reportSettingsLines(const AnalysisRuns &runs, const QStringList &gszSettings,
                                const QString &backgroundLine) {
    const ProjectState &state = runs.document().state();
    const AnalysisSettings &analysis = state.analysis;
    const SearchSettings &search = analysis.search;
    // Without an open case the choice line stays empty, so the tests on its wording below fail and
    // the line itself is not printed.
    const AnalysisCase *open = openCase(runs.document());
    const QString gleChoiceLine = open ? open->gleChoiceLine : QString();
    // A stored method outside the known range becomes -1, which matches none of the search
    // branches: a circle then gets no search line instead of a wrong one.
    const int method = search.method >= SearchSettings::GridSearch && search.method <= SearchSettings::SpecifiedCircle
                           ? search.method
                           : -1;
    const bool polyline = analysis.slipSurface.shape == SlipSurfaceSettings::Polyline;
    const bool reversed = runs.isDirectionReversed();
    const QString thorough = search.thorough ? QStringLiteral(", Thorough") : QString();

    QStringList lines;
    lines << QStringLiteral("Methods: Ordinary (Fellenius), Bishop Simplified, Janbu Simplified (uncorrected and "
                            "corrected f0), Spencer (constant interslice function), Morgenstern-Price (half-sine "
                            "interslice function, f(x) = sin(pi x))");
    lines << QStringLiteral("Direction: %1")
                 .arg(reversed ? QStringLiteral("right to left") : QStringLiteral("left to right"));

    const double gammaW = state.settings.gammaW;
    // The comparison allows for rounding, so a value that differs from 9.807 only in its last bits
    // still counts as the default. A value of 9.81 prints as 9.810 with "the default is 9.807"
    // behind it.
    lines << QStringLiteral("Unit weight of water: %1 kN/m3 (project value, all cases%2)")
                 .arg(fixed(gammaW, 3), std::abs(gammaW - 9.807) < 1e-12
                                            ? QStringLiteral("; the default")
                                            : QStringLiteral("; the default is %1").arg(fixed(9.807, 3)));

    const double tolerance = state.settings.gleLambdaTol;
    // The margin must be far smaller than the tolerance itself: 1e-15 against 1e-5 absorbs
    // rounding yet still tells 0.00002 apart, which prints as "NOT the default".
    if (std::abs(tolerance - 1e-5) < 1e-15)
        lines << QStringLiteral("Spencer / Morgenstern-Price: lambda searched until |Fm - Ff| < %1 (project value, the "
                                "default; SLOPE/W's default 0.001)")
                     .arg(fixed(tolerance, 6));
    else
        lines << QStringLiteral("Spencer / Morgenstern-Price: lambda searched until |Fm - Ff| < %1 (project value, NOT "
                                "the default 0.000010 this program was checked with against SLOPE/W)")
                     .arg(fixed(tolerance, 6));

    QString slicesLine = QStringLiteral("Slices: target %1").arg(analysis.sliceCount);
    if (!polyline) {
        // The trial circle cut as a calculation would cut it; a section that cannot be cut only
        // loses the count.
        try {
            const GeometryInputs inputs = runs.computeGeometryInputs();
            const auto geometry = runs.buildGeometry(inputs);
            const TrialCircle &circle = analysis.trialCircle;
            // For a reversed direction the centre goes in as -xc, so 12 becomes -12, while yc and
            // the radius stay: mirroring about x = 0 changes nothing else of a circle.
            const std::vector<slope_stability::Slice> slices = runs.generateSlicesWithExtras(
                *geometry, inputs.reinforcements, inputs.crackLine, reversed ? -circle.xc : circle.xc, circle.yc,
                circle.r, analysis.sliceCount);
            // The count can differ from the target, so both are shown, as in "target 30 (cut into
            // 34)". No slices leaves the target alone on the line.
            if (!slices.empty())
                slicesLine += QStringLiteral(" (cut into %1)").arg(slices.size());
        } catch (...) {
        }
    }
    lines << slicesLine;

    if (polyline) {
        // A polyline found by the block search is told from a typed one only by how the case's
        // choice line begins. This text must stay identical to the wording used where that line is
        // made, or a searched surface would be reported as given by hand.
        if (method == SearchSettings::BlockSearch &&
            gleChoiceLine.startsWith(QStringLiteral("Critical surface: the lowest Morgenstern-Price of")))
            lines << QStringLiteral("Search: Block (non-circular)%1; its critical surface is the case's polyline")
                         .arg(thorough);
        else
            lines << QStringLiteral("Slip surface: polyline, given vertex by vertex (no search)");
        const SlipSurfaceSettings &slip = analysis.slipSurface;
        // Auto wins over the other two sources. The file's axis is named only while both
        // coordinates still agree with it to 1e-9; once either is edited, the source reads "user"
        // again.
        QString source = QStringLiteral("user");
        // The rule gives each surface its own axis whenever the surface analysed is the polyline.
        if (slip.axisAuto)
            source = QStringLiteral("auto, per surface");
        else if (slip.axisFromFile && std::abs(slip.axisX - slip.axisFromFile->x) <= 1e-9 &&
                 std::abs(slip.axisY - slip.axisFromFile->y) <= 1e-9)
            source = QStringLiteral("from the file");
        lines << QStringLiteral("Moment axis: (%1, %2) (%3)").arg(fixed(slip.axisX, 6), fixed(slip.axisY, 6), source);
    } else if (method == SearchSettings::GridSearch) {
        lines << gridSearchReportLine(runs, gleChoiceLine);
    } else if (method == SearchSettings::EntryExitSearch) {
        // The array holds four points as x, y pairs: indices 0 to 3 are the two ends of the left
        // range, 4 to 7 those of the right range.
        const AnalysisRuns::EntryExitRanges r = runs.entryExitRanges();
        const EntryExitSettings &entryExit = search.entryExit;
        lines << QStringLiteral("Search: Entry and Exit, left range %1 to %2, %3 increments; right range %4 to %5, %6 "
                                "increments; %7 radius increments")
                     .arg(point(r[0], r[1]), point(r[2], r[3]), QString::number(entryExit.leftInc), point(r[4], r[5]),
                          point(r[6], r[7]), QString::number(entryExit.rightInc), QString::number(entryExit.radiusInc));
    } else if (method == SearchSettings::BlockSearch) {
        // Reached only while the surface is still a circle; a block search whose surface is a
        // polyline was worded in the first branch.
        lines << QStringLiteral("Search: Block (non-circular)%1").arg(thorough);
    } else if (method == SearchSettings::SpecifiedCircle) {
        const TrialCircle &circle = analysis.trialCircle;
        lines << QStringLiteral("Slip surface: specified circle Xc = %1, Yc = %2, R = %3 m (no search)")
                     .arg(fixed(circle.xc, 4), fixed(circle.yc, 4), fixed(circle.r, 4));
    }

    // A specified circle involves no search, so there is no critical circle to walk and the tick
    // is not reported.
    if (search.optimize && method != SearchSettings::SpecifiedCircle)
        lines << QStringLiteral("Optimize: on (the critical circle walked into a polyline)");
    if (!gleChoiceLine.isEmpty())
        lines << gleChoiceLine;

    // A grid search on a circle already names the limits in its own line.
    if (!(method == SearchSettings::GridSearch && !polyline)) {
        // A polyline gets this line even when the stored method is the grid search, because the
        // grid's own line was not printed for it. The x limits appear only when enabled; the
        // minimum depth and area are always given.
        const SlipFilters &filters = analysis.filters;
        QString line;
        if (filters.limitsEnabled)
            line = QStringLiteral("Slip limits: x = %1 to %2 m    ")
                       .arg(fixed(filters.limitLeft, 2), fixed(filters.limitRight, 2));
        line += QStringLiteral("Min sliding depth %1 m    Min sliding area %2 m2")
                    .arg(fixed(filters.minSlidingDepth, 2), fixed(filters.minSlidingArea, 2));
        lines << line;
    }

    if (!gszSettings.isEmpty())
        lines << QStringLiteral("From the .gsz file, not this program's defaults: ") +
                     gszSettings.join(QStringLiteral("; ")) + QLatin1Char('.');
    if (!backgroundLine.isEmpty())
        lines << backgroundLine;
    return lines;
}

// Strips the log line's opening so the rest can follow the report's own "Search:" wording: "Search
// settings: Grid, 9 x 9" and "Search settings: Grid 9 x 9" both give "9 x 9". The two openings
// exclude each other, and a line with neither comes back whole, so a change of the log's wording
// would show up in the report as a doubled heading.
QString gridSearchSettingsBody(const QString &line) {
    const QString withComma = QStringLiteral("Search settings: Grid, ");
    const QString plain = QStringLiteral("Search settings: Grid ");
    if (line.startsWith(withComma))
        return line.mid(withComma.size());
    if (line.startsWith(plain))
        return line.mid(plain.size());
    return line;
}

// Takes the line straight from the runs, so the report and the run log describe the grid in the
// same words.
QString gridSearchSettingsBody(const AnalysisRuns &runs) {
    return gridSearchSettingsBody(runs.gridSearchSettingsLine());
}

} // namespace tarvelo
