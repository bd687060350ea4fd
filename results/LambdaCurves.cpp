/*
 * Solves a slice set twice over, once per interslice function, and turns each solve into plottable
 * moment and force curves plus the sentences shown under the graph. solveLambdaCurves runs the
 * solver, keeps the points it traced, then walks the equations outward from them on both sides.
 * solveLambdaZero needs those curves: it computes Bishop and Janbu on the same slices and has
 * judge compare them with the moment and force curves at lambda 0. The text functions at the end
 * only read the finished records, so they must be called after both steps.
 */
#include "results/LambdaCurves.h"

#include "runs/MethodNames.h"
#include "widgets/Preferences.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

namespace tarvelo {

namespace sl = slope_stability;

namespace {

// Locale-independent fixed-point text.
QString fixed(double value, int decimals) {
    // QString::number formats in the C locale, so the decimal separator is a point whatever the
    // user's locale.
    return QString::number(value, 'f', decimals);
}

QString fsText(double value) {
    return fixed(value, fsDecimalsPreference());
}

// The lambdas the solver evaluated, widened to take in 0.
std::pair<double, double> solverRange(const std::vector<sl::GLETracePoint> &points) {
    // Starting both ends at 0 gives the widening: points at 0.1 and 0.25 give 0 to 0.25, and no
    // points give 0 to 0.
    double lo = 0.0, hi = 0.0;
    for (const sl::GLETracePoint &p : points) {
        lo = std::min(lo, p.lambda);
        hi = std::max(hi, p.lambda);
    }
    return {lo, hi};
}

void splitCurve(const std::vector<sl::GLETracePoint> &down, const std::vector<sl::GLETracePoint> &up,
                std::vector<double> &lambdas, std::vector<double> &values, double sl::GLETracePoint::*value) {
    // The downward walk runs away from zero, so it is read backwards; followed by the upward walk
    // as it stands, this leaves lambda ascending across both.
    for (auto it = down.rbegin(); it != down.rend(); ++it) {
        lambdas.push_back(it->lambda);
        values.push_back((*it).*value);
    }
    for (const sl::GLETracePoint &p : up) {
        lambdas.push_back(p.lambda);
        values.push_back(p.*value);
    }
}

// Judges one lambda-0 value against the curves; the flag and, when not drawn, the note.
void judge(const std::optional<double> &value, const std::vector<LambdaCurves> &curves,
           const std::vector<double> LambdaCurves::*lambdas, const std::vector<double> LambdaCurves::*values,
           const QString &methodWord, const QString &curveWord, bool &onCurve, QString &note) {
    // Takes the first finite value stored at exactly lambda 0, from the first record that has one.
    // The comparison is exact, so a point merely close to zero does not count.
    std::optional<double> v;
    for (const LambdaCurves &c : curves) {
        const std::vector<double> &ls = c.*lambdas;
        const std::vector<double> &vs = c.*values;
        for (std::size_t i = 0; i < ls.size() && i < vs.size() && !v; ++i)
            if (ls[i] == 0.0 && std::isfinite(vs[i]))
                v = vs[i];
        if (v)
            break;
    }
    onCurve = false;
    // Without a value the note is left alone, which keeps the failure text solveLambdaZero has
    // already written there.
    if (!value)
        return;
    if (!v) {
        note = QStringLiteral("%1 is not drawn: the %2 curve has no value at lambda = 0").arg(methodWord, curveWord);
        return;
    }
    const double b = *value;
    // Relative above 1 and absolute below, meeting at 1e-4. For a curve value of 1.5 the tolerance
    // is 0.00015, so 1.5001 is on the curve and 1.5002 is not.
    const double tolerance = std::abs(*v) > 1.0 ? 1e-4 * std::abs(*v) : 1e-4;
    if (std::isfinite(b) && std::abs(b - *v) <= tolerance) {
        onCurve = true;
        // An accepted value must carry no note, because lambdaZeroLine prints whatever note is not
        // empty.
        note.clear();
        return;
    }
    note = QStringLiteral("%1 is not drawn: %2 is not on the %3 curve at lambda = 0 (%4)")
               .arg(methodWord, fixed(b, 4), curveWord, fixed(*v, 4));
}

} // namespace

std::vector<LambdaCurves> solveLambdaCurves(const std::vector<sl::Slice> &slices, const sl::AnalyzeOptions &options) {
    struct Entry {
        QString method;
        std::function<double(double)> f;
    };
    // The order is fixed: the graph colours, labels and toggles the curves by index, with
    // Morgenstern-Price at 0 and Spencer at 1. An unset interslice function falls back to the half
    // sine.
    const std::vector<Entry> entries = {
        {QStringLiteral("Morgenstern-Price"),
         options.interslice_function ? options.interslice_function : std::function<double(double)>(sl::f_half_sine)},
        {QStringLiteral("Spencer"), std::function<double(double)>(sl::f_constant)},
    };
    std::vector<LambdaCurves> result;
    for (const Entry &entry : entries) {
        LambdaCurves record;
        record.method = entry.method;
        try {
            // The solver writes its trace straight into the record, so points gathered before an
            // exception are still there for the walks below.
            const sl::GLESolution solution =
                sl::find_GLE_solution(slices, entry.f, options.kh, options.kv, -0.3, 0.3, options.lambda_tolerance, 60,
                                      true, options.interslice_scheme, options.m_alpha_floor, &record.solverPoints);
            record.fs = solution.fs;
            record.lambda = solution.lambda;
        } catch (const sl::GLENoSolution &refusal) {
            // Handlers are tried in the order written, so the specific refusal has to stand before
            // the general ones to keep its own wording.
            record.note = refusalDisplayName(refusal.refusal);
        } catch (const sl::EngineFailure &) {
            record.note = QStringLiteral("No convergence");
        } catch (const std::exception &fault) {
            // A fault in the program is no refusal of the surface: the graph says which it is.
            record.note = QStringLiteral("Internal fault: %1").arg(QString::fromUtf8(fault.what()));
        }
        if (!record.solverPoints.empty()) {
            // Looks for the traced point that is the solution itself: reseeded, at the same
            // lambda, with the mean of its fm and ff equal to fs. The comparisons are exact, and
            // the pointer stays null when nothing matches. It points into solverPoints, so that
            // vector must not change until both walks are done.
            const sl::GLETracePoint *anchor = nullptr;
            if (record.fs && record.lambda) {
                for (const sl::GLETracePoint &p : record.solverPoints)
                    if (p.reseeded && p.lambda == *record.lambda && (p.fm + p.ff) * 0.5 == *record.fs)
                        anchor = &p;
            }
            const auto [lo, hi] = solverRange(record.solverPoints);
            // Each walk goes as far as the solver went on that side, but no farther than 2 from
            // zero: a highest lambda of 0.25 ends it at 0.25, one of 3.1 at 2.
            const sl::GLEWalk up =
                sl::walk_gle_curve(slices, entry.f, options.kh, options.kv, +1, std::min(hi, 2.0), record.solverPoints,
                                   options.interslice_scheme, options.m_alpha_floor, anchor);
            // A non-finite diverges_at means the walk was not cut short, and the field then keeps
            // its NaN.
            if (std::isfinite(up.diverges_at))
                record.walkHigh = up.diverges_at;
            const sl::GLEWalk down =
                sl::walk_gle_curve(slices, entry.f, options.kh, options.kv, -1, std::max(lo, -2.0), record.solverPoints,
                                   options.interslice_scheme, options.m_alpha_floor, anchor);
            if (std::isfinite(down.diverges_at))
                record.walkLow = down.diverges_at;
            splitCurve(down.points, up.points, record.fmLambdas, record.fmValues, &sl::GLETracePoint::fm);
            splitCurve(down.points, up.points, record.ffLambdas, record.ffValues, &sl::GLETracePoint::ff);
        }
        result.push_back(std::move(record));
    }
    return result;
}

LambdaZero solveLambdaZero(const std::vector<sl::Slice> &slices, const sl::AnalyzeOptions &options,
                           const std::vector<LambdaCurves> &curves) {
    LambdaZero zero;
    try {
        // Bishop and Janbu have separate try blocks, so a failure of one still leaves the other's
        // value to draw.
        zero.bishop = sl::analyze_slope(slices, sl::Method::bishop, options).fs;
    } catch (const sl::EngineFailure &) {
        zero.bishopNote = QStringLiteral("Bishop has no value on this surface");
    } catch (const std::exception &fault) {
        zero.bishopNote = QStringLiteral("Internal fault: %1").arg(QString::fromUtf8(fault.what()));
    }
    try {
        const sl::MethodResult janbu = sl::analyze_slope(slices, sl::Method::janbu, options);
        // The force curve carries no correction factor, so the uncorrected value is the one to
        // compare with it; fs stands in when the engine gives no separate one.
        zero.janbu = janbu.uncorrected_fs.value_or(janbu.fs);
        if (janbu.janbu_f0) {
            zero.janbuF0 = *janbu.janbu_f0;
            zero.janbuCorrected = janbu.fs;
        }
    } catch (const sl::EngineFailure &) {
        zero.janbuNote = QStringLiteral("Janbu has no value on this surface");
    } catch (const std::exception &fault) {
        zero.janbuNote = QStringLiteral("Internal fault: %1").arg(QString::fromUtf8(fault.what()));
    }
    // Has to come last, since it judges the values set above.
    lambdaZeroOnCurves(zero, curves);
    return zero;
}

void lambdaZeroOnCurves(LambdaZero &zero, const std::vector<LambdaCurves> &curves) {
    // Bishop satisfies moment equilibrium and Janbu force equilibrium, hence the fm curve for the
    // first and the ff curve for the second.
    judge(zero.bishop, curves, &LambdaCurves::fmLambdas, &LambdaCurves::fmValues, QStringLiteral("Bishop"),
          QStringLiteral("moment"), zero.bishopOnCurve, zero.bishopNote);
    judge(zero.janbu, curves, &LambdaCurves::ffLambdas, &LambdaCurves::ffValues, QStringLiteral("Janbu"),
          QStringLiteral("force"), zero.janbuOnCurve, zero.janbuNote);
}

QString lambdaSummaryLine(const LambdaCurves &curves) {
    const auto [lo, hi] = solverRange(curves.solverPoints);
    const int n = int(curves.solverPoints.size());
    QString line;
    // The multi-argument arg replaces all markers in one pass, so a percent sign inside a note is
    // not taken for a marker.
    if (curves.fs && curves.lambda)
        line = QStringLiteral("%1: F.S. %2 at lambda %3, where the moment and force curves cross (%4 points evaluated "
                              "by the solver).")
                   .arg(curves.method, fsText(*curves.fs), fixed(*curves.lambda, 4), QString::number(n));
    else
        line = QStringLiteral("%1: %2; the solver evaluated lambda %3 to %4 (%5 points).")
                   .arg(curves.method, curves.note, fixed(lo, 2), fixed(hi, 2), QString::number(n));
    // One finite end is enough for the sentence; the other end then falls back to the solver's
    // range. With walkHigh 0.4, walkLow NaN and a lowest solver lambda of -0.3 it reads -0.30 to
    // 0.40.
    if (std::isfinite(curves.walkLow) || std::isfinite(curves.walkHigh))
        line += QStringLiteral(" The curve between the points is drawn from lambda %1 to %2 only: beyond, Fm depends "
                               "on its starting value and only the solver's points are shown.")
                    .arg(fixed(std::isfinite(curves.walkLow) ? curves.walkLow : lo, 2),
                         fixed(std::isfinite(curves.walkHigh) ? curves.walkHigh : hi, 2));
    return line;
}

QString lambdaZeroLine(const LambdaZero &zero) {
    QStringList sentences;
    if (zero.bishopOnCurve)
        sentences << QStringLiteral("Bishop: the moment curve at lambda = 0.");
    if (zero.janbuOnCurve)
        sentences << (zero.janbuF0 ? QStringLiteral("Janbu: the force curve at lambda = 0 (corrected by f0 in the "
                                                    "results).")
                                   : QStringLiteral("Janbu: the force curve at lambda = 0."));
    // Notes are stored without a full stop, which is added here.
    if (!zero.bishopNote.isEmpty())
        sentences << zero.bishopNote + QLatin1Char('.');
    if (!zero.janbuNote.isEmpty())
        sentences << zero.janbuNote + QLatin1Char('.');
    return sentences.join(QLatin1Char(' '));
}

QString bishopLabel(const LambdaZero &zero) {
    // Tests the value as well as the flag, so the dereference below cannot meet an empty optional.
    if (!zero.bishopOnCurve || !zero.bishop)
        return {};
    return QStringLiteral("Bishop = %1").arg(fsText(*zero.bishop));
}

QString janbuLabel(const LambdaZero &zero) {
    if (!zero.janbuOnCurve || !zero.janbu)
        return {};
    // Shows the uncorrected value first and the correction after it: 1.40 with f0 1.05 and a
    // corrected 1.47 gives "Janbu = 1.40 (×f0 1.05 = 1.47)" at two decimals.
    QString label = QStringLiteral("Janbu = %1").arg(fsText(*zero.janbu));
    if (zero.janbuF0 && zero.janbuCorrected)
        label += QStringLiteral(" (%1f0 %2 = %3)")
                     .arg(QChar(0x00D7))
                     .arg(fixed(*zero.janbuF0, 2), fsText(*zero.janbuCorrected));
    return label;
}

} // namespace tarvelo
