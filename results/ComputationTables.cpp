/*
 * Turns a converged slope stability solution into rows, sums and lines of text that can be
 * followed beside the formulas. The two compute functions collect geometry, slices and options
 * from the runs object and hand them to bishopTableOf or gleTableOf, which work on slices alone.
 * The remaining functions only format a table that is already built. Failure travels as data: an
 * exception or a missing solution becomes the table's message, and valid is set after the last row
 * is in, so a caller has to test it before reading the numbers.
 */
#include "results/ComputationTables.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/SlipSurfacePage.h"
#include "results/SliceForces.h"
#include "runs/AnalysisRuns.h"
#include "widgets/Preferences.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace tarvelo {

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

QString fsNumber(double value) {
    return fixed(value, fsDecimalsPreference());
}

// One decimal in exponent notation, the exponent without its leading zero (e-7, not e-07).
QString shortExponent(double value) {
    // Qt writes at least two exponent digits: 2.3e-07 becomes 2.3e-7, while 2.3e-10 has no leading
    // zero and stays as it is.
    QString text = QString::number(value, 'e', 1);
    text.replace(QLatin1String("e-0"), QLatin1String("e-"));
    text.replace(QLatin1String("e+0"), QLatin1String("e+"));
    return text;
}

QString noSlicesMessage(bool polyline) {
    return polyline ? QStringLiteral("No slices: check the polyline surface against the geometry.")
                    : QStringLiteral("No slices: check the trial circle against the geometry.");
}

} // namespace

// ---- Simplified Bishop ----

BishopTable bishopTableOf(const std::vector<slope_stability::Slice> &slices, double kh, double kv) {
    BishopTable table;
    if (slices.empty()) {
        table.message = noSlicesMessage(false);
        return table;
    }
    // F is solved here from the same slices and seismic coefficients that the rows use. m_alpha
    // depends on F, so rows built with any other F would not lead back to it in the summary.
    const double F = slope_stability::bishop_simplified_FS(slices, kh, kv, 1.5, 1e-6, 200);
    // Written as a negation so that NaN is caught as well, since every comparison with NaN is
    // false. Infinity passes the first test and is stopped by the second.
    if (!(F > 0.0) || !std::isfinite(F)) {
        table.message = QStringLiteral("Bishop did not converge for this circle, so there is no final trial to "
                                       "tabulate.");
        return table;
    }
    table.rows.reserve(slices.size());
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const slope_stability::Slice &slice = slices[i];
        const slope_stability::BishopSliceTerms terms = slope_stability::bishop_slice_term(slice, kh, kv, F);
        BishopRow row;
        row.slice = int(i) + 1;
        row.width = slice.width;
        row.weight = slice.weight;
        row.verticalForce = terms.vertical_force;
        row.alphaDeg = slice.alpha * kRadToDeg;
        row.c = slice.cohesion;
        row.phiDeg = slice.phi * kRadToDeg;
        row.u = slice.pore_pressure;
        row.numerator = terms.numerator;
        row.mAlpha = terms.m_alpha;
        row.arm = slice.shear_arm;
        row.resisting = terms.resisting_moment;
        row.driving = terms.driving_moment;
        table.rows.push_back(row);

        // Summed from the full-precision terms, not from the rounded cells. The two reinforcement
        // sums are different things: sumReinforcement adds to the resisting side as B, while
        // sumFixedReinforcement is listed among the parts of the driving moment.
        table.sumResisting += terms.resisting_moment;
        table.sumReinforcement += terms.reinforcement_fos_moment;
        table.sumDriving += terms.driving_moment;
        // From here on the parts of the driving moment are kept apart, for the breakdown that
        // bishopTableSummary prints behind C.
        table.sumWeight += terms.weight_moment;
        table.sumSeismic += terms.seismic_moment;
        table.sumSurfaceLoad += terms.load_moment;
        table.sumPondedWater += terms.ponded_water_moment;
        table.sumCrackWater += terms.crack_moment;
        table.sumFixedReinforcement += terms.reinforcement_moment;
    }
    table.fs = F;
    table.valid = true;
    return table;
}

BishopTable computeBishopTable(const AnalysisRuns &runs) {
    const ProjectState &state = runs.document().state();
    // Turned down before any geometry is built: the slicing below works from the trial circle's
    // centre and radius, which would tabulate a surface the user has not selected.
    if (state.analysis.slipSurface.shape == SlipSurfaceSettings::Polyline) {
        BishopTable table;
        table.message = SlipSurfacePage::polylineNotSupportedMessage(QStringLiteral("The Bishop computation table"));
        return table;
    }
    try {
        const GeometryInputs inputs = runs.computeGeometryInputs();
        // The pointer stays in a local because the slicing takes the geometry by reference.
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = runs.buildGeometry(inputs);
        const TrialCircle &circle = state.analysis.trialCircle;
        // For a reversed direction the centre is mirrored about x = 0: a centre at x = 12 is
        // sliced as -12. yc and r are unchanged by such a mirror.
        const double xc = runs.isDirectionReversed() ? -circle.xc : circle.xc;
        const std::vector<slope_stability::Slice> slices = runs.generateSlicesWithExtras(
            *geometry, inputs.reinforcements, inputs.crackLine, xc, circle.yc, circle.r, state.analysis.sliceCount);
        return bishopTableOf(slices, state.seismic.kh, state.seismic.kv);
    } catch (const std::exception &error) {
        BishopTable table;
        table.message = QString::fromUtf8(error.what());
        return table;
    }
}

QStringList bishopTableSummary(const BishopTable &table) {
    QStringList lines;
    lines << QStringLiteral("A = SUM resisting = %1 kN m;  B = SUM reinforcement (T arm) = %2 kN m")
                 .arg(fixed(table.sumResisting, 2), fixed(table.sumReinforcement, 2));

    QString breakdown = QStringLiteral("weight %1").arg(fixed(table.sumWeight, 2));
    const std::pair<const char *, double> parts[] = {
        {"seismic kh", table.sumSeismic},
        {"surface load / ponded water D d", table.sumSurfaceLoad},
        {"water thrust M_water", table.sumPondedWater},
        {"crack", table.sumCrackWater},
        {"reinforcement -T arm", table.sumFixedReinforcement},
    };
    // The weight is printed in any case, the other parts only when they are not exactly 0. With a
    // weight part of 6100 and a seismic part of 300 the text is "weight 6100.00, seismic kh
    // 300.00".
    for (const auto &[label, sum] : parts) {
        if (sum != 0.0)
            breakdown += QStringLiteral(", %1 %2").arg(QLatin1String(label), fixed(sum, 2));
    }
    lines << QStringLiteral("C = SUM driving = %1 kN m  (%2)").arg(fixed(table.sumDriving, 2), breakdown);

    // Worked out again from the sums instead of copied from table.fs, so that it checks the rows.
    // With A = 9000, B = 600 and C = 6400 it gives 9600 / 6400 = 1.5. A driving sum of 0 gives 0
    // instead of a division by zero.
    const double fs = table.sumDriving == 0.0 ? 0.0 : (table.sumResisting + table.sumReinforcement) / table.sumDriving;
    lines << QStringLiteral("FS = (A + B) / C = (%1 + %2) / %3 = %4")
                 .arg(fixed(table.sumResisting, 2), fixed(table.sumReinforcement, 2), fixed(table.sumDriving, 2),
                      fsNumber(fs));
    return lines;
}

// The longer title appears only when the canvas holds a critical F.S. with a method name, so that
// its value is not mistaken for this table's. A null canvas gives the plain title.
QString bishopTableTitle(const SlopeCanvas *canvas) {
    if (canvas && canvas->hasCriticalFs()) {
        // The read-back copies every result shown (contour grids included): take it once.
        const QString method = canvas->resultsShown().criticalFsMethod;
        if (!method.isEmpty())
            return QStringLiteral("Simplified Bishop: verification table (critical F.S. above is from %1)").arg(method);
    }
    return QStringLiteral("Simplified Bishop: Computation Table");
}

// ---- Spencer / Morgenstern-Price ----

GleTable gleTableOf(const std::vector<slope_stability::Slice> &slices, const QString &method, double fs, double lambda,
                    const std::function<double(double)> &interslice, const slope_stability::AnalyzeOptions &options) {
    using slope_stability::IntersliceScheme;
    GleTable table;
    table.method = method;
    table.fs = fs;
    table.lambda = lambda;
    // fs and lambda are taken as the converged pair and are not solved for again; the rows below
    // all rest on them.
    const double kh = options.kh;
    const double kv = options.kv;

    // Moment and force equilibrium checked apart at lambda*. A check that fails is said so:
    // repeating F here would print a perfect agreement that was never established.
    try {
        table.fm = slope_stability::solve_F_implicit(slices, lambda, interslice, slope_stability::Mode::moment, kh, kv,
                                                     1.5, 1e-6, 500, 0.5, IntersliceScheme::SolvedFarShear, 0.0);
        // The same arguments as above except for the mode, so a difference between the two factors
        // comes from the equilibrium condition alone.
        table.ff = slope_stability::solve_F_implicit(slices, lambda, interslice, slope_stability::Mode::force, kh, kv,
                                                     1.5, 1e-6, 500, 0.5, IntersliceScheme::SolvedFarShear, 0.0);
    } catch (const std::exception &error) {
        // Both are cleared even if the moment solve had succeeded, because their difference needs
        // the two together.
        table.fm = kNaN;
        table.ff = kNaN;
        table.fmFfFailure = QString::fromUtf8(error.what());
        // gleTableHeadLines recognises the failure by this text being non-empty, so an exception
        // without a message still needs one; otherwise NaN would be printed as a result.
        if (table.fmFfFailure.isEmpty())
            table.fmFfFailure = QStringLiteral("the equilibrium solve failed");
    }

    const slope_stability::IntersliceForces forces = slope_stability::compute_interslice_forces(
        slices, fs, lambda, interslice, kh, kv, IntersliceScheme::SolvedFarShear, nullptr, 0.0);
    // E and X are indexed by slice boundary, not by slice: slice i has boundary i on its left and
    // i + 1 on its right. The E_R of one slice is therefore the E_L of the next. An index past the
    // end reads as 0.
    const auto at = [](const std::vector<double> &values, std::size_t i) {
        return i < values.size() ? values[i] : 0.0;
    };

    table.rows.reserve(slices.size());
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const slope_stability::Slice &slice = slices[i];
        GleRow row;
        row.slice = int(i) + 1;
        row.width = slice.width;
        row.weight = slice.weight;
        row.alphaDeg = slice.alpha * kRadToDeg;
        const double cosAlpha = std::cos(slice.alpha);
        // The base length follows from the width: 2 m at 60 degrees gives 2 / 0.5 = 4 m. For a
        // nearly vertical base the cosine approaches 0 and the quotient would blow up, so the
        // slice's own length is used.
        row.baseLength = std::abs(cosAlpha) > 1e-12 ? slice.width / cosAlpha : slice.base_length;
        row.c = slice.cohesion;
        row.phiDeg = slice.phi * kRadToDeg;
        row.u = slice.pore_pressure;
        row.EL = at(forces.E, i);
        row.ER = at(forces.E, i + 1);
        row.XL = at(forces.X, i);
        row.XR = at(forces.X, i + 1);
        // With alpha = 30 degrees, phi = 20 degrees and F = 1.5 this is 0.866 + 0.364 * 0.5 / 1.5
        // = 0.987.
        row.mAlpha = cosAlpha + std::tan(slice.phi) * std::sin(slice.alpha) / fs;
        // Needs XL and XR, so it has to follow their assignment above.
        row.N = slope_stability::compute_N(slice, fs, row.XL, row.XR, kh, kv, 0.0);
        // Mohr-Coulomb strength on the base divided by F. For N = 100, u = 10, dL = 2, tan phi =
        // 0.5, c = 5 and F = 1.5: ((100 - 20) * 0.5 + 10) / 1.5 = 33.33 kN/m.
        row.shearMobilised =
            ((row.N - slice.pore_pressure * row.baseLength) * std::tan(slice.phi) + slice.cohesion * row.baseLength) /
            fs;
        row.crackWaterThrust = slice.crack_water_force;
        row.reinforcement = appliedReinforcement(slice, fs).force;
        table.rows.push_back(row);
    }
    table.valid = true;
    return table;
}

GleTable computeGleTable(const AnalysisRuns &runs) {
    GleTable table;
    try {
        const GeometryInputs inputs = runs.computeGeometryInputs();
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = runs.buildGeometry(inputs);
        const AnalysisRuns::CurrentSurface surface = runs.currentSurfaceSlices(*geometry, inputs);
        // Unlike the Bishop table, this one accepts a polyline surface; the flag only picks the
        // wording of the message.
        if (surface.slices.empty()) {
            table.message = noSlicesMessage(surface.isPolyline);
            return table;
        }
        const slope_stability::AnalyzeOptions options = runs.methodOptions();
        const AnalysisRuns::SliceDiagramSolve solve = runs.solveForSliceDiagram(surface.slices, options);
        // A note on the result is read as failure to converge, and its text is passed on below the
        // general sentence.
        if (solve.result.note) {
            table.message = QStringLiteral("Neither Morgenstern-Price nor Spencer converged for this circle, so there "
                                           "is no equilibrium state to tabulate.\n\n%1")
                                .arg(QString::fromStdString(*solve.result.note));
            return table;
        }
        // The options are those of the solve, so that kh and kv in the rows match the F being
        // audited. A result without a lambda is tabulated with 0.
        return gleTableOf(surface.slices, solve.method, solve.result.fs, solve.result.lambda.value_or(0.0),
                          solve.interslice, options);
    } catch (const std::exception &error) {
        table = GleTable();
        table.message = QString::fromUtf8(error.what());
        return table;
    }
}

QStringList gleTableHeadLines(const GleTable &table) {
    const QString start =
        QStringLiteral("F = %1     lambda* = %2     ").arg(fsNumber(table.fs), fixed(table.lambda, 4));
    QString first;
    if (!table.fmFfFailure.isEmpty())
        first = start + QStringLiteral("Fm(lambda*) and Ff(lambda*): not computed (%1)").arg(table.fmFfFailure);
    else
        first = start + QStringLiteral("Fm(lambda*) = %1     Ff(lambda*) = %2     Fm - Ff = %3")
                            .arg(fsNumber(table.fm), fsNumber(table.ff), shortExponent(table.fm - table.ff));
    return {first, QStringLiteral("The GLE solution is the lambda where moment and force equilibrium give the same F, "
                                  "so Fm - Ff should be ~0.")};
}

InterslicesScale interslicesScale(const std::vector<GleRow> &rows) {
    // Magnitudes only, so -120 counts as 120. Without rows both stay 0. The table window and
    // gleBoundaryLines share this scale, which makes them agree on what counts as round-off.
    InterslicesScale scale{0.0, 0.0};
    for (const GleRow &row : rows) {
        scale.first = std::max({scale.first, std::abs(row.EL), std::abs(row.ER)});
        scale.second = std::max({scale.second, std::abs(row.XL), std::abs(row.XR)});
    }
    return scale;
}

QString smallNumberText(double x) {
    if (x == 0.0)
        return QStringLiteral("0");
    // 0.0123 keeps four decimals, while 0.00042 would be cut to 0.0004 and is written as 4.2e-4
    // instead.
    if (std::abs(x) >= 0.001)
        return fixed(x, 4);
    return shortExponent(x);
}

QStringList gleBoundaryLines(const GleTable &table) {
    // front() and back() below are undefined on an empty vector.
    if (table.rows.empty())
        return {};
    const InterslicesScale scale = interslicesScale(table.rows);
    // A value that is round-off against the largest force of its kind is shown as the zero it is.
    const auto shown = [](double value, double largest) {
        // With a largest force of 800 kN/m the limit is 8e-7: 3e-9 is shown as 0, but 0.0002 is
        // kept and reads 2.0e-4.
        return std::abs(value) < 1e-9 * largest ? QStringLiteral("0") : smallNumberText(value);
    };
    const GleRow &first = table.rows.front();
    const GleRow &last = table.rows.back();
    QStringList lines;
    lines << QStringLiteral("Boundary condition: a free face carries no interslice force. First slice: E_L = %1, "
                            "X_L = %2; last slice: E_R = %3, X_R = %4 kN/m.")
                 .arg(shown(first.EL, scale.first), shown(first.XL, scale.second), shown(last.ER, scale.first),
                      shown(last.XR, scale.second));
    // Half a unit of the second decimal: a smaller force reads 0.00 in the table's cells and needs
    // no explanation. The tests use the raw values in kN/m, not the relative limit above.
    constexpr double kVisible = 0.005;
    if (std::abs(last.ER) >= kVisible || std::abs(last.XR) >= kVisible)
        lines << QStringLiteral("E_R and X_R on the last slice are not zero: the recursion carries this solver's "
                                "X_R = 0 approximation, so neither returns to zero exactly. Expected, not a failure.");
    if (std::abs(first.EL) >= kVisible || std::abs(first.XL) >= kVisible)
        lines << QStringLiteral("E_L and X_L on the first slice are not zero; a free face should carry none.");
    return lines;
}

} // namespace tarvelo
