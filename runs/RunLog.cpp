/*
 * Writes the sentences of a case's run log and status from plain numbers and engine results. The
 * functions hand back text and leave storing it to the caller, with appendLogLine to join the
 * pieces. Two conventions tie them together: an empty string means there is nothing to say, and a
 * leading newline is a text's own line break, which appendLogLine does not double. The wording is
 * also data: labelledChoiceLine, withUnusedPolygon and attemptReason look for fixed phrases in
 * these sentences, and the compact log reads the finished log back by pattern, so a changed word
 * has to be followed up in its readers.
 */
#include "runs/RunLog.h"

#include "runs/MethodNames.h"
#include "widgets/Preferences.h"

#include <algorithm>
#include <cmath>

namespace tarvelo {

namespace {

// Written by gleChoiceLine and searchSettingsLine and exchanged by labelledChoiceLine, which finds
// it only while the writers use this constant. It has no full stop, because some sentences go on
// after it.
const QString kPlainRulePhrase =
    QStringLiteral("Critical circle: the lowest Bishop circle that Spencer or Morgenstern-Price answers");
// attemptReason cuts this prefix off again, its last blank included. optimizationNoStartLine
// spells out the same words itself, so an edit here has to be made there too.
const QString kNotRunPrefix = QStringLiteral("Optimization did not run: ");

// Gives text rather than a number, so that counts can go into one QString::arg call together with
// other strings. Such a call fills its markers in a single pass, and a %1 inside an inserted text
// is left alone.
QString count(int n) {
    return QString::number(n);
}

// The code is cast to the enum unchecked; the callers stay in range by looping up to
// trial_refusal_count.
QString trialRefusalText(int code) {
    return refusalDisplayName(
        QString::fromUtf8(slope_stability::trial_refusal_name(static_cast<slope_stability::TrialRefusal>(code))));
}

} // namespace

// At two decimals -0.004 is formatted as "-0.00" and comes back as "0.00", while -0.006 keeps its
// sign as "-0.01". The test looks at the finished digits, so it holds for whatever number of
// decimals is asked for.
QString fixedNumber(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // A negative value that rounds to zero (a mirrored 0, say) would read "-0.00".
    if (text.startsWith(QLatin1Char('-')) && std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) {
            return c == QLatin1Char('0') || c == QLatin1Char('.');
        }))
        text.remove(0, 1);
    return text;
}

// The decimals are read from the preferences when the line is written, so text already in the log
// keeps the decimals it had. Coordinates and areas go through fixedNumber with decimals of their
// own.
QString fsText(double fs) {
    return fixedNumber(fs, fsDecimalsPreference());
}

// The line break goes before the new text, not after it. With one line in the log, "b" gives two
// lines whether or not it brings its own leading newline. On an empty log the text goes in as it
// is, a leading newline included.
void appendLogLine(QString &log, const QString &text) {
    if (text.isEmpty())
        return;
    if (text.startsWith(QLatin1Char('\n')) || log.isEmpty())
        log += text;
    else
        log += QLatin1Char('\n') + text;
}

// ---- A circular search ----

QString criticalSurfaceStatusLines(const slope_stability::TrialResult &trial, const QString &searchLabel, double fs) {
    QStringList lines;
    lines << QStringLiteral("Critical surface found (%1). Screening FS (Bishop, used during search) = %2")
                 .arg(searchLabel, fsText(fs));
    // The circle and the mass are described only for a positive radius and a positive area; a
    // trial that carries neither gives the first line alone.
    if (trial.radius > 0.0)
        lines << QStringLiteral("Circle centre (%1, %2), radius %3 m.")
                     .arg(fixedNumber(trial.xc, 4), fixedNumber(trial.yc, 4), fixedNumber(trial.radius, 4));
    if (trial.mass_area > 0.0)
        lines << QStringLiteral("Sliding mass %1 m2, deepest slice %2 m.")
                     .arg(fixedNumber(trial.mass_area, 1), fixedNumber(trial.max_depth, 2));
    return lines.join(QLatin1Char('\n'));
}

// The refused figure is the sum over the refusal codes, not tried less accepted. With 12 circles
// formed, 2 accepted and two reasons counted 6 and 4, the line says 12, 2 and 10, then the two
// reasons with their counts.
QString searchTallyLine(const slope_stability::TrialTally &tally) {
    if (tally.tried < 1)
        return {};
    std::vector<std::pair<int, int>> pairs; // count, code
    int refused = 0;
    for (int code = 0; code < slope_stability::trial_refusal_count; ++code) {
        const int n = tally.by_refusal[static_cast<std::size_t>(code)];
        refused += n;
        if (n >= 1)
            pairs.emplace_back(n, code);
    }
    // Largest first; equal counts keep code order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QString line = QStringLiteral("Circles formed %1: accepted %2, refused %3")
                       .arg(count(tally.tried), count(tally.accepted), count(refused));
    if (!pairs.empty()) {
        QStringList pieces;
        int rest = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            // Five reasons are named at most, and the rest go into one figure: counts of 9, 7, 5,
            // 4, 3, 2 and 1 name the first five and end with "other reasons 3".
            if (i < 5)
                pieces << QStringLiteral("%1 %2").arg(trialRefusalText(pairs[i].second), count(pairs[i].first));
            else
                rest += pairs[i].first;
        }
        if (rest >= 1)
            pieces << QStringLiteral("other reasons %1").arg(rest);
        line += QStringLiteral(" (") + pieces.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return line + QLatin1Char('.');
}

// Tells how the circle shown was chosen, in four cases tested in this order: neither method solved
// a circle; the choice was made among the lowest Bishop circles; the plain rule passed over some
// lower circles; the plain rule passed over none, which gives no line.
QString gleChoiceLine(const slope_stability::TrialResult &trial) {
    // Codes sharing a display name are counted together, in the place of the first.
    std::vector<std::pair<QString, int>> pieces;
    for (std::size_t code = 0; code < trial.gle_unsolved_by_refusal.size(); ++code) {
        const int n = trial.gle_unsolved_by_refusal[code];
        if (n <= 0)
            continue;
        const QString name = refusalDisplayName(static_cast<slope_stability::GLERefusal>(code));
        // The linear search keeps the order in which names first appear, which a map sorted by
        // name would lose. Two codes counted 3 and 2 that both read "No convergence" come out as
        // "No convergence 5".
        auto it =
            std::find_if(pieces.begin(), pieces.end(), [&name](const auto &piece) { return piece.first == name; });
        if (it == pieces.end())
            pieces.emplace_back(name, n);
        else
            it->second += n;
    }
    QStringList texts;
    for (const auto &[name, n] : pieces)
        texts << QStringLiteral("%1 %2").arg(name, count(n));
    const QString detail =
        texts.isEmpty() ? QString()
                        : QStringLiteral(" (Morgenstern-Price: ") + texts.join(QStringLiteral(", ")) + QLatin1Char(')');
    const int unsolved = trial.gle_unsolved_below;

    if (!trial.gle_answered)
        return QStringLiteral(
                   "Neither Spencer nor Morgenstern-Price could solve any of the %1 circles Bishop accepted%2: "
                   "the circle shown is Bishop's lowest.")
            .arg(count(unsolved), detail);
    if (trial.lowest_n_examined > 0) {
        QString line =
            QStringLiteral("Critical circle: the lowest Morgenstern-Price (Spencer where it has no root) among "
                           "the %1 lowest Bishop circles")
                .arg(trial.lowest_n_examined);
        if (unsolved > 0)
            line += QStringLiteral("; %1 of them neither could solve%2").arg(count(unsolved), detail);
        return line + QLatin1Char('.');
    }
    // The markers carry the grammar too: 1 gives "1 lower circle passed over, neither could solve
    // it", and 3 gives "3 lower circles" and "them".
    if (unsolved > 0)
        return kPlainRulePhrase + QStringLiteral("; %1 lower circle%2 passed over, neither could solve %3%4.")
                                      .arg(count(unsolved), unsolved == 1 ? QString() : QStringLiteral("s"),
                                           unsolved == 1 ? QStringLiteral("it") : QStringLiteral("them"), detail);
    return {};
}

// Names the search within the plain-rule sentence. The empty choice that gleChoiceLine gives when
// no lower circle was passed over becomes a full sentence here, while a longer one keeps its tail
// and has just the phrase exchanged.
QString labelledChoiceLine(const QString &choice, const QString &searchLabel,
                           const slope_stability::TrialResult &trial) {
    // The wordings for an unanswered search and for the lowest N circles do not contain the plain
    // phrase, so they go back as they came.
    if (searchLabel.isEmpty() || !trial.gle_answered || trial.lowest_n_examined > 0)
        return choice;
    const QString labelled =
        QStringLiteral("Critical circle (%1): the lowest Bishop circle that Spencer or Morgenstern-Price answers")
            .arg(searchLabel);
    if (choice.isEmpty())
        return labelled + QLatin1Char('.');
    QString line = choice;
    return line.replace(kPlainRulePhrase, labelled);
}

QString masterSearchLowerNote(double fieldsFs, int centresAcross, int centresUp, int radiusLines) {
    const QString who = QStringLiteral("the second search (%1 x %2 centres, %3 radius lines)")
                            .arg(count(centresAcross), count(centresUp), count(radiusLines));
    // A factor that is not finite stands for a grid on the fields without an answer. Both texts
    // begin with a blank, so that they can follow a sentence already written.
    if (std::isfinite(fieldsFs)) {
        const QString capital = who.left(1).toUpper() + who.mid(1);
        return QStringLiteral(" %1 found the lower answer, which is reported (the grid on the fields: %2).")
            .arg(capital, fsText(fieldsFs));
    }
    return QStringLiteral(" The grid on the fields found no answer; %1 did, and its answer is reported.").arg(who);
}

QString searchPassText(const slope_stability::GridSearchParams &pass) {
    if (pass.slopew_grid)
        return QStringLiteral(
                   "SLOPE/W's grid and radius lines from the file (%1 x %2 increments, %3 radius increments)")
            .arg(count(pass.slopew_grid->x_inc), count(pass.slopew_grid->y_inc), count(pass.slopew_grid->r_inc));
    // The text opens with its centres, as in "20 x 15", because the compact log's gridPasses gives
    // no rows when a pass begins otherwise. The text for a SLOPE/W grid above does begin
    // otherwise.
    QString text = QStringLiteral("%1 x %2, Xc %3 to %4, Yc %5 to %6; radii %7, tangent Y %8 to %9; refine %10")
                       .arg(count(pass.nx), count(pass.ny), fixedNumber(pass.xc_range.first, 4),
                            fixedNumber(pass.xc_range.second, 4), fixedNumber(pass.yc_range.first, 4),
                            fixedNumber(pass.yc_range.second, 4), count(pass.n_radii), fixedNumber(pass.min_depth_y, 4),
                            fixedNumber(pass.max_depth_y, 4), count(pass.extra_passes));
    if (!pass.depth_levels.empty())
        text += QStringLiteral("; %1 more tangent levels at the model's points").arg(pass.depth_levels.size());
    // The walk is written only when both bounds are set; one of them alone is left out.
    if (pass.auto_x_bounds && pass.auto_y_bounds)
        text += QStringLiteral("; walk Xc %1 to %2, Yc %3 to %4")
                    .arg(fixedNumber(pass.auto_x_bounds->first, 4), fixedNumber(pass.auto_x_bounds->second, 4),
                         fixedNumber(pass.auto_y_bounds->first, 4), fixedNumber(pass.auto_y_bounds->second, 4));
    return text;
}

QString searchSettingsLine(const std::vector<slope_stability::GridSearchParams> &passes,
                           const std::vector<slope_stability::GridSearchParams> &secondPasses, bool tangentRangeAuto) {
    if (passes.empty())
        return {};
    const auto passTexts = [](const std::vector<slope_stability::GridSearchParams> &list) {
        QStringList texts;
        for (const auto &pass : list)
            texts << searchPassText(pass);
        // gridPasses takes the passes apart again at this separator, so it must not turn up inside
        // the text of a pass.
        return texts.join(QStringLiteral(" + "));
    };
    QString line = QStringLiteral("Search settings: Grid ") + passTexts(passes);
    if (!secondPasses.empty()) {
        // The centres and radius lines named up front are those of the second search's last pass;
        // the brackets then list all its passes.
        const auto &last = secondPasses.back();
        line +=
            QStringLiteral("; and a second search on %1 x %2 centres with %3 radius lines (%4); the lower answer is "
                           "reported")
                .arg(count(last.nx), count(last.ny), count(last.n_radii), passTexts(secondPasses));
    }
    // The slip limits, mass filter, polygon and choice rule below are read from the first pass
    // alone, so a later pass with other values would not show them in this line.
    const auto &first = passes.front();
    if (first.slopew_grid)
        line += QLatin1Char('.');
    else if (tangentRangeAuto)
        line += QStringLiteral(" (tangent range Auto).");
    else
        line += QStringLiteral(" (tangent range set by hand).");

    const auto &limits = first.limits;
    // One limit is enough for the sentence, and the missing end is written as a dash: a left limit
    // of 2 alone reads "Slip limits x 2.0000 to -."
    if (limits.x_left_limit || limits.x_right_limit) {
        const auto end = [](const std::optional<double> &x) { return x ? fixedNumber(*x, 4) : QStringLiteral("-"); };
        line += QStringLiteral(" Slip limits x %1 to %2.").arg(end(limits.x_left_limit), end(limits.x_right_limit));
    } else {
        line += QStringLiteral(" Slip limits off.");
    }
    line += QStringLiteral(" Mass filter: area >= %1 m2, depth >= %2 m.")
                .arg(fixedNumber(limits.min_area, 2), fixedNumber(limits.min_depth, 2));
    if (first.grid_polygon.empty()) {
        // withUnusedPolygon searches for exactly these words, the leading blank and the full stop
        // included.
        line += QStringLiteral(" Polygon off.");
    } else {
        QStringList points;
        for (const auto &[x, y] : first.grid_polygon)
            points << QStringLiteral("(%1, %2)").arg(fixedNumber(x, 4), fixedNumber(y, 4));
        line += QStringLiteral(" Polygon on: %1.").arg(points.join(QLatin1Char(' ')));
    }
    if (first.lowest_n < 1)
        line += QLatin1Char(' ') + kPlainRulePhrase + QLatin1Char('.');
    else
        line +=
            QStringLiteral(" Critical circle: the lowest Morgenstern-Price (Spencer where it has no root) among the "
                           "%1 lowest Bishop circles.")
                .arg(first.lowest_n);
    return line;
}

// Exchanges the polygon sentence that searchSettingsLine writes when no polygon is in use; a line
// that lists a polygon lacks those words and comes back unchanged. The number of points is not
// checked here, so a caller must pass fewer than 3 for the text to be true.
QString withUnusedPolygon(const QString &settingsLine, int polygonPoints) {
    QString line = settingsLine;
    return line.replace(
        QStringLiteral(" Polygon off."),
        QStringLiteral(" Polygon ticked but not used: %1 point%2, fewer than 3, so the rectangle is searched.")
            .arg(count(polygonPoints), polygonPoints == 1 ? QString() : QStringLiteral("s")));
}

QString aboveCrackLineNote(int n) {
    if (n < 1)
        return {};
    return QStringLiteral("Not considered: %1 circle%2 lying wholly above the tension crack line.")
        .arg(count(n), n == 1 ? QString() : QStringLiteral("s"));
}

QString gleAnswersLine(const MethodResultList &results) {
    QStringList pieces;
    // The outer loop fixes the order, Spencer before Morgenstern-Price, however the results are
    // sorted. A method missing from the results is left out of the line.
    for (const auto method : {slope_stability::Method::spencer, slope_stability::Method::morgenstern_price}) {
        const QString name = methodDisplayName(method);
        for (const auto &[m, result] : results) {
            if (m != method)
                continue;
            // A failure note or a factor that is not finite counts as a refusal, and without a
            // refusal code it reads "did not converge".
            if (!result.note && std::isfinite(result.fs)) {
                QString piece = QStringLiteral("%1 %2").arg(name, fsText(result.fs));
                if (result.lambda)
                    piece += QStringLiteral(" (lambda %1)").arg(fixedNumber(*result.lambda, 2));
                pieces << piece;
            } else {
                pieces << QStringLiteral("%1 refused (%2)")
                              .arg(name, result.refusal ? refusalDisplayName(*result.refusal)
                                                        : QStringLiteral("did not converge"));
            }
        }
    }
    if (pieces.isEmpty())
        return {};
    return QStringLiteral("On this circle: ") + pieces.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QString cutIntoSlicesLine(int slices, int target) {
    return QStringLiteral("Cut into %1 slices for a target of %2 (boundaries where SLOPE/W puts them).")
        .arg(count(slices), count(target));
}

QString shallowSurfaceLine(double deepestSlice, const std::vector<slope_stability::Slice> &displaySlices) {
    // Written as a negated range so that a NaN depth is turned away too; testing for depth <= 0 or
    // depth >= 0.5 would let it through.
    if (!(deepestSlice > 0.0 && deepestSlice < 0.5))
        return {};
    double total = 0.0;
    double cohesionless = 0.0;
    for (const auto &slice : displaySlices) {
        total += slice.base_length;
        if (std::fabs(slice.cohesion) < 1e-9)
            cohesionless += slice.base_length;
    }
    // The share is taken by base length, not by number of slices: 5 m without cohesion out of 10 m
    // is already enough for the surficial wording. Without slices the total stays 0 and the
    // general sentence below is given.
    if (total > 0.0 && cohesionless >= 0.5 * total)
        return QStringLiteral(
            "The critical surface is shallow in cohesionless soil (surficial slip). If this is not the "
            "mechanism of interest, set a minimum slip-surface depth.");
    return QStringLiteral("The critical surface is shallow (deepest slice %1 m). If this is not the mechanism of "
                          "interest, set a minimum slip-surface depth.")
        .arg(fixedNumber(deepestSlice, 2));
}

QString searchExtendedLine(double xc, double yc) {
    return QStringLiteral("\nSearch extended beyond the Auto grid to (%1, %2).")
        .arg(fixedNumber(xc, 4), fixedNumber(yc, 4));
}

QString searchBoundsLine(const QStringList &bounds) {
    if (bounds.isEmpty())
        return {};
    return QStringLiteral(
               "The critical surface came to rest ON the search bound(s): %1. A minimum found at the edge of "
               "a range is the smallest value that range allowed, not necessarily the smallest there is; "
               "widen the bound and it may keep falling. Worth checking before this factor of safety is "
               "used: untick Auto-compute and enter a wider grid box, or widen the radius depth range, and "
               "search again.")
        .arg(bounds.join(QStringLiteral(", ")));
}

QString endAnglesLine(double crestAngle, double crestPhiDeg, double exitAngle, double exitPhiDeg, bool sentenceOn) {
    // Each end has the friction angle passed for it. With 30 degrees at both, the limits are 45 +
    // 15 = 60 at the crest and 45 - 15 = 30 at the exit.
    const double crestLimit = 45.0 + crestPhiDeg / 2.0;
    const double exitLimit = 45.0 - exitPhiDeg / 2.0;
    QString line = QStringLiteral("\nCrest angle %1 deg (limit %2 = 45 + phi'/2), exit angle %3 deg (limit %4 = 45 - "
                                  "phi'/2).")
                       .arg(fixedNumber(crestAngle, 0), fixedNumber(crestLimit, 0), fixedNumber(exitAngle, 0),
                            fixedNumber(exitLimit, 0));
    // The unrounded angles are compared while the line shows whole degrees, so a crest angle of
    // 60.3 against 60 shows as 60 and 60 and still brings the sentence. One end past its limit is
    // enough.
    if (sentenceOn && (crestAngle > crestLimit || exitAngle > exitLimit))
        line += QStringLiteral(" Past those the method of slices loses reliability at that end; a tension crack in the "
                               "active zone is the usual remedy.");
    return line;
}

QString exitCrestAnglesLine(double exitAngle, double crestAngle) {
    return QStringLiteral("\nExit angle %1 deg, crest angle %2 deg.")
        .arg(fixedNumber(exitAngle, 0), fixedNumber(crestAngle, 0));
}

// ---- A search that found no surface ----

QString directionHintLine() {
    return QStringLiteral("Check Analysis direction (Left to Right / Right to Left)");
}

QString noTrialCircleAdvice(bool gridSearch) {
    return gridSearch ? QStringLiteral("No trial circle could be analysed: the slope may face the other way. Otherwise "
                                       "widen the grid search area, or change Min depth Y / Max depth Y.")
                      : QStringLiteral("No trial circle could be analysed: the slope may face the other way. Otherwise "
                                       "widen the search area.");
}

QString noSurfaceAcceptedLine(const slope_stability::TrialTally &tally) {
    if (tally.tried < 1 || tally.accepted > 0)
        return {};
    int most = 0;
    // Strictly greater, so that equal counts keep the lowest code: counts of 4, 9 and 9 name the
    // second. The stable sort in searchTallyLine settles ties the same way, so both lines put the
    // same reason first.
    for (int code = 1; code < slope_stability::trial_refusal_count; ++code)
        if (tally.by_refusal[static_cast<std::size_t>(code)] > tally.by_refusal[static_cast<std::size_t>(most)])
            most = code;
    const int n = tally.by_refusal[static_cast<std::size_t>(most)];
    // With no refusal counted there is no reason to name.
    if (n < 1)
        return {};
    return QStringLiteral("No trial circle was accepted: all %1 were refused, most often for %2 (%3).")
        .arg(count(tally.tried), trialRefusalText(most), count(n));
}

QString searchErrorLine(const QString &error) {
    return QStringLiteral("Search error: ") + error;
}

QString optimizationNoStartLine() {
    return QStringLiteral("\nOptimization did not run: the search found no critical surface to start from.");
}

QString searchFailureText(bool gridSearch, const slope_stability::TrialTally &tally, const QString &error,
                          bool optimizeOn) {
    // The direction hint, the advice and the tally belong to a search that formed circles and
    // accepted none. Where noSurfaceAcceptedLine has nothing to say, the text starts straight with
    // the error.
    const QString noSurface = noSurfaceAcceptedLine(tally);
    QString text;
    if (!noSurface.isEmpty())
        text = directionHintLine() + QStringLiteral("\n\n") + noTrialCircleAdvice(gridSearch) + QStringLiteral("\n\n") +
               noSurface + QLatin1Char('\n') + searchTallyLine(tally) + QLatin1Char('\n');
    text += searchErrorLine(error);
    if (optimizeOn)
        text += optimizationNoStartLine();
    return text;
}

// ---- A specified circle, a polyline surface and the shared notes ----

QString runFailureText(const std::exception &error) {
    const QString text = QString::fromUtf8(error.what());
    // The pointer form of dynamic_cast gives null for another type instead of throwing. An
    // EngineFailure shows its own text; another exception, such as std::bad_alloc, is worded as a
    // fault in the program.
    if (dynamic_cast<const slope_stability::EngineFailure *>(&error))
        return text;
    return QStringLiteral("Internal fault: the program failed while computing (%1). This is a fault in the program, "
                          "not a refusal of the section; nothing was changed. Please report it with the project file.")
        .arg(text);
}

QString directionSettledLine(bool reversed) {
    return QStringLiteral("Analysis direction set to %1, the way the slope faces and the search ran: a polyline "
                          "slip surface follows the direction set.")
        .arg(reversed ? QStringLiteral("Right to left") : QStringLiteral("Left to right"));
}

QString specifiedCircleLine(const QString &caseName, double xc, double yc, double R, int slices, int target) {
    // One pass: a case named "Case %2" must come out as typed.
    return QStringLiteral("%1: the specified circle at (%2, %3) R %4, %5 slices (target %6).")
        .arg(caseName, fixedNumber(xc, 4), fixedNumber(yc, 4), fixedNumber(R, 4), QString::number(slices),
             QString::number(target));
}

QString groundCrossingsLine(int crossings, double from, double to) {
    return QStringLiteral("The circle crosses the ground %1 times; the first mass from the entry is analysed, x = %2 "
                          "to %3.\nA specified circle is not checked against entry or exit ranges.")
        .arg(QString::number(crossings), fixedNumber(from, 2), fixedNumber(to, 2));
}

QString crackAngleLine(double angle, int removed, int remaining) {
    return QStringLiteral("Tension crack angle %1 deg: %2 crest slice(s) removed, %3 remain.")
        .arg(fixedNumber(angle, 1), QString::number(removed), QString::number(remaining));
}

// The optional values decide which sentences appear. Without fs the text says that neither method
// converged, and method goes unused; without crackX or angleRemoved their sentences are left out,
// while an angleRemoved of 0 is still written.
QString polylineSurfaceLine(int slices, double axisX, double axisY, std::optional<double> fs, const QString &method,
                            std::optional<double> crackX, std::optional<int> angleRemoved) {
    QString text = QStringLiteral("Polyline slip surface, %1 slices, moments about (%2, %3).")
                       .arg(QString::number(slices), fixedNumber(axisX, 2), fixedNumber(axisY, 2));
    if (fs)
        text += QStringLiteral(" FS = %1 (%2).").arg(fsText(*fs), method);
    else
        text += QStringLiteral(" Neither Morgenstern-Price nor Spencer converged on this surface.");
    text += QStringLiteral(" Bishop and Fellenius are defined only on a circle.");
    if (crackX)
        text += QStringLiteral(" Tension crack at x = %1.").arg(fixedNumber(*crackX, 2));
    if (angleRemoved)
        text += QStringLiteral(" Crack angle rule: %1 slice(s) removed.").arg(*angleRemoved);
    return text;
}

QString polylineTensionLine(int count, int total, const QString &gleMethod, double mostNegative) {
    // Multiplying the count avoids rounding by integer division: 5 of 20 gives 20 > 20, which is
    // false, and 6 of 20 gives 24 > 20. The parameter count hides the helper of that name in this
    // function, hence QString::number below.
    const QString quarter =
        4 * count > total
            ? QStringLiteral(" With more than a quarter of the slices in tension this factor of safety is not one to "
                             "rely on; an optimised surface here has found a gap in the model rather than a mechanism.")
            : QString();
    return QStringLiteral("\n%1 of %2 slices have a NEGATIVE base normal force (%3, most negative %4 kN/m): the "
                          "surface is in tension there, which soil cannot carry, and the GLE methods subtract it as "
                          "if it were strength.%5")
        .arg(QString::number(count), QString::number(total), gleMethod, fixedNumber(mostNegative, 1), quarter);
}

QString groundTouchLine(bool critical, double x, double y) {
    return QStringLiteral("The %1 touches the ground at (%2, %3); the sliding mass is analysed up to that point.")
        .arg(critical ? QStringLiteral("critical circle") : QStringLiteral("circle"), fixedNumber(x, 2),
             fixedNumber(y, 2));
}

QString poreWaterOffLine(const QStringList &materials) {
    if (materials.isEmpty())
        return {};
    return QStringLiteral("Pore water does NOT act on: %1. Those materials carry no pore pressure at the slice base, "
                          "so the effective stress there is the total stress and the factor of safety is HIGHER than "
                          "it would otherwise be. Free water standing on the ground is unaffected and still presses "
                          "on the slope.")
        .arg(materials.join(QStringLiteral(", ")));
}

QString modelEndLine(bool leftEnd, double x, double depth) {
    return QStringLiteral("The critical surface reaches the %1 end of the model (x = %2 m) while still %3 m below the "
                          "ground: the drawing ends before the slip surface does. Extend the section so the result is "
                          "not set by where the drawing stops.")
        .arg(leftEnd ? QStringLiteral("left") : QStringLiteral("right"), fixedNumber(x, 2), fixedNumber(depth, 2));
}

QString entryExitGroundLine(double leftDeparture, double rightDeparture) {
    // Below half a centimetre the line would name a departure it writes as 0.00.
    constexpr double written = 0.005;
    const bool left = leftDeparture >= written;
    const bool right = rightDeparture >= written;
    if (!left && !right)
        return {};
    const QString ranges = left && right ? QStringLiteral("left and right ranges")
                           : left        ? QStringLiteral("left range")
                                         : QStringLiteral("right range");
    // A side under the threshold is left out of the maximum as it is out of the wording: 0.02 on
    // the left and 0.004 on the right give "left range" and 0.02.
    const double farthest = std::max(left ? leftDeparture : 0.0, right ? rightDeparture : 0.0);
    // Kept under the status summary's 220 characters, so that the summary shows it whole.
    return QLatin1String(runlog::entryExitGroundStart) +
           QStringLiteral(", up to %1 m off the straight line between the ends of the %2; a result stored from points "
                          "on that line may differ.")
               .arg(fixedNumber(farthest, 2), ranges);
}

// The numbers are written as they are passed, with no offset added, and an empty list gives an
// empty text.
QString anchorsAlongSlidingLines(const QList<int> &anchorNumbers) {
    QStringList lines;
    for (int number : anchorNumbers)
        lines << QStringLiteral("anchor %1 pulls along the sliding on the critical surface: its force adds to the "
                                "driving side.")
                     .arg(number);
    return lines.join(QLatin1Char('\n'));
}

// The markers do not follow the order of the text: %5 is the verb, which agrees with the count,
// and %4 is a whole sentence from the caller. They are filled in one call, so a marker inside that
// sentence does not take up one of the other values.
QString tensionZoneLine(int count, int total, double depth, const QString &middleSentence) {
    return QStringLiteral("%1 of %2 slices %5 a NEGATIVE base normal force: the surface is in tension near the crest, "
                          "which soil cannot carry. %4 Counted at BISHOP's factor of safety, the method with no "
                          "interslice shear. A tension crack about %3 m deep would cut the tension zone off; that is "
                          "the modelled way to handle it. The depth is measured on THIS surface (ground down to the "
                          "slip surface at the deepest slice still in tension), not from the Rankine z0 = "
                          "2c/(gamma*sqrt(Ka)), which answers a different question and gives a different number.")
        .arg(QString::number(count), QString::number(total), fixedNumber(depth, 2), middleSentence,
             count == 1 ? QStringLiteral("has") : QStringLiteral("have"));
}

// ---- A block search ----

QString blockWedgeAngles(double leftAngle, double rightAngle) {
    // Mirrored back for a section that falls to the left, the base comes out on its left.
    if (std::isnan(leftAngle) && !std::isnan(rightAngle))
        return QStringLiteral("wedge angle %1 (right) degrees; on the left the base comes out of the ground")
            .arg(fixedNumber(rightAngle, 2));
    // NaN marks a side without a wedge, where the base itself comes out of the ground. NaN on the
    // left alone has been dealt with above.
    if (std::isnan(rightAngle))
        return QStringLiteral("wedge angle %1 (left) degrees; on the right the base comes out of the ground")
            .arg(fixedNumber(leftAngle, 2));
    return QStringLiteral("wedge angles %1 (left) and %2 (right) degrees")
        .arg(fixedNumber(leftAngle, 2), fixedNumber(rightAngle, 2));
}

QString blockWedgeAngles(const slope_stability::BlockSearchResult &result) {
    return blockWedgeAngles(result.left_angle, result.right_angle);
}

// For a mirrored section, 120 on the engine's left and 40 on its right read 180 - 40 = 140 left
// and 180 - 120 = 60 right. NaN survives the subtraction, so a base that comes out on the engine's
// right is reported on the drawn left.
QString blockWedgeAnglesAsDrawn(const slope_stability::BlockSearchResult &result, bool reversed) {
    if (!reversed)
        return blockWedgeAngles(result);
    // The engine's left wedge is the drawn section's right one, its angle from +x turned to 180 - a.
    return blockWedgeAngles(180.0 - result.right_angle, 180.0 - result.left_angle);
}

QString blockSearchStatusLines(bool cancelled, int judged, int admissible, bool bestWindowOnly,
                               const BlockRefusalCounts &refusals) {
    // Indexed by GLE refusal code. These labels are worded for this line and do not come from
    // refusalDisplayName, so a change there does not reach them. Slot 8 of the counts is the rest,
    // which has no label here.
    static const char *const labels[8] = {"no convergence",     "no convergence",   "no convergence",
                                          "inadmissible",       "net driving <= 0", "resistance <= 0",
                                          "negligible driving", "no convergence"};
    // The total takes in slot 8 as well. Counts of 3, 2, 0, 4, 0, 0, 0, 1 and 2 read "Refused 12:
    // no convergence 6, inadmissible 4, other 2.", since codes 0, 1, 2 and 7 share a label.
    int total = 0;
    for (const int n : refusals)
        total += n;
    std::vector<std::pair<QString, int>> entries;
    for (int code = 0; code < 8; ++code) {
        const int n = refusals[static_cast<std::size_t>(code)];
        if (n <= 0)
            continue;
        const QString label = QString::fromLatin1(labels[code]);
        auto it = std::find_if(entries.begin(), entries.end(), [&label](const auto &e) { return e.first == label; });
        if (it == entries.end())
            entries.emplace_back(label, n);
        else
            it->second += n;
    }
    QStringList pieces;
    for (const auto &[label, n] : entries)
        pieces << QStringLiteral("%1 %2").arg(label, count(n));
    if (refusals[8] > 0)
        pieces << QStringLiteral("other %1").arg(refusals[8]);
    const QString first =
        QStringLiteral("Block search%1: judged %2 of %3 surfaces (%4).")
            .arg(cancelled ? QStringLiteral(" CANCELLED (best of those solved)") : QString(), count(judged),
                 count(admissible),
                 bestWindowOnly ? QStringLiteral("screened by Janbu") : QStringLiteral("Thorough: every surface"));
    const QString second = pieces.isEmpty()
                               ? QStringLiteral("Refused %1.").arg(total)
                               : QStringLiteral("Refused %1: %2.").arg(count(total), pieces.join(QStringLiteral(", ")));
    return first + QLatin1Char('\n') + second;
}

QString blockSearchStatusLines(const slope_stability::BlockSearchResult &result) {
    BlockRefusalCounts refusals{};
    // Relies on refused_by having no more entries than the slots before the last one, which is
    // filled separately below.
    for (std::size_t code = 0; code < result.refused_by.size(); ++code)
        refusals[code] = result.refused_by[code];
    // Judged surfaces that no GLE code names: no verdict, or an m-alpha below the floor.
    refusals[8] = result.unsolved + result.m_alpha_refused_judged;
    return blockSearchStatusLines(result.cancelled, result.judged, result.admissible, result.judged_in_order, refusals);
}

QString blockSearchCountsLine(int combinations, int admissible, int threads, const QString &wedgeAngles) {
    return QStringLiteral("\n%1 combinations, %2 admissible, on %3 thread(s); %4.")
        .arg(count(combinations), count(admissible), count(threads), wedgeAngles);
}

QString blockRescoreWarningLine(double searchFs, double resolvedFs) {
    // Relative above 1 and absolute below it: a factor of 2.5 allows a difference of 2.5e-6, and
    // one of 0.8 allows 1e-6.
    const double tolerance = searchFs > 1.0 ? searchFs * 1e-6 : 1e-6;
    if (!(std::fabs(resolvedFs - searchFs) > tolerance))
        return {};
    return QStringLiteral(
               "\nWARNING: the search scored this surface %1 and re-solving it gives %2; please report this.")
        .arg(fixedNumber(searchFs, 4), fixedNumber(resolvedFs, 4));
}

// Whichever clauses are added, the text ends without a full stop, so closing the sentence is left
// to the caller.
QString blockChoiceLine(int combinations, int admissible, int judged, const QString &wedgeAngles, bool ownAxis,
                        bool cancelled, bool optimised) {
    QString line =
        QStringLiteral("Critical surface: the lowest Morgenstern-Price of %1 block combinations (%2 admissible, %3 "
                       "solved), %4")
            .arg(count(combinations), count(admissible), count(judged), wedgeAngles);
    if (ownAxis)
        line += QStringLiteral("; moments about each surface's own axis (Auto)");
    if (cancelled)
        line += QStringLiteral("; the search was cancelled (the best found so far)");
    if (optimised)
        line += QStringLiteral("; then walked by Greco (Optimize): the polyline is the optimised one");
    return line;
}

// ---- Surface optimisation ----

QString surfaceDescription(double slidingMass, double deepestSlice) {
    return QStringLiteral("%1 m2, %2 m deep").arg(fixedNumber(slidingMass, 1), fixedNumber(deepestSlice, 2));
}

QString massNotMeasured() {
    return QStringLiteral("mass not measured");
}

// An empty finalDescription reads as "no lower surface". The percentage is printed as passed, not
// worked out from the two factors. In "%6%" the second sign is plain text, as no digit follows it.
// There is no full stop at the end, because optimizationLine adds one.
QString optimizeAttemptLine(const QString &label, double startFs, const QString &startDescription, double finalFs,
                            const QString &finalDescription, double percentLower, int passes, qint64 surfacesSolved) {
    return QStringLiteral("%1 -> start %2 (%3) -> %4 (%5), %6% lower than the start, over %7 pass(es), %8 surfaces "
                          "solved")
        .arg(label, fsText(startFs), startDescription, fsText(finalFs),
             finalDescription.isEmpty() ? QStringLiteral("no lower surface") : finalDescription,
             fixedNumber(percentLower, 1), count(passes), QString::number(surfacesSolved));
}

QString searchSurfaceLabel(int vertices) {
    return QStringLiteral("the search's surface at %1 vertices").arg(vertices);
}

// "Enclosing it" refers to the critical circle, which optimizationTwoStartsText names first. These
// words and "its own points" in the next label also stand in optimizationNeitherStartNote, so the
// three should be kept alike.
QString enclosingStartLabel(int vertices) {
    return QStringLiteral("enclosing it, %1 tangent vertices").arg(vertices);
}

QString ownPointsStartLabel(int vertices) {
    return QStringLiteral("its own points, chords at %1 vertices").arg(vertices);
}

QString criticalCircleDescription(const QString &method, std::optional<double> fs, double slidingMass,
                                  double deepestSlice) {
    return QStringLiteral("the critical circle, F.S.(%1) %2 (%3 m2, %4 m deep)")
        .arg(method.isEmpty() ? QStringLiteral("M-P") : method, fs ? fsText(*fs) : QStringLiteral("not run"),
             fixedNumber(slidingMass, 1), fixedNumber(deepestSlice, 2));
}

// The reason stands in brackets and should come without a full stop, the form in which
// attemptReason, cannotEncloseReason and lessMassReason give it.
QString unusedStartLine(const QString &label, const QString &reason) {
    return QStringLiteral("%1: not used (%2)").arg(label, reason);
}

QString optimizationLine(bool cancelled, const QString &attemptLine) {
    return QStringLiteral("\nOptimization%1: %2.")
        .arg(cancelled ? QStringLiteral(" CANCELLED (best so far)") : QString(), attemptLine);
}

// Nothing here compares the two starts: the caller has to pass the label and the factors of the
// lower one. The attempt lines are indented under the opening line and carry no full stop.
QString optimizationTwoStartsText(bool cancelled, const QString &circleDescription, const QString &startALine,
                                  const QString &startBLine, const QString &reportedLabel, double startFs,
                                  double finalFs) {
    return QStringLiteral(
               "\nOptimization%1 from two starts, the lower reported: %2\n  %3\n  %4\n  reported: %5, start %6 "
               "-> %7.")
        .arg(cancelled ? QStringLiteral(" CANCELLED (best so far)") : QString(), circleDescription, startALine,
             startBLine, reportedLabel, fsText(startFs), fsText(finalFs));
}

QString gridSearchFirstLine(double fs, double xc, double yc, double R) {
    return QStringLiteral("\nGrid search first: screening FS (Bishop) = %1 on the circle at (%2, %3) R %4, which the "
                          "optimisation then took as its starting surface.")
        .arg(fsText(fs), fixedNumber(xc, 4), fixedNumber(yc, 4), fixedNumber(R, 4));
}

QString checkThisSurfaceLine(bool folds, double dropPercent) {
    // A drop of exactly 15 percent, or a NaN, gives no line. A surface that folds is reported as
    // folding even when its factor also fell too far.
    if (!folds && !(dropPercent > 15.0))
        return {};
    return QStringLiteral("\nCHECK THIS SURFACE: ") +
           (folds ? QStringLiteral("it turns back on itself somewhere")
                  : QStringLiteral("the factor of safety fell a long way")) +
           QStringLiteral(". GeoStudio's guidance is that a drop beyond about 15%, or a surface that folds sharply, "
                          "usually means the optimised shape is not a mechanism the slope can actually follow.");
}

// This note and the others built on kNotRunPrefix can be cut down to their bare reason by
// attemptReason, for use inside another sentence.
QString optimizationTooFewPointsNote() {
    return QLatin1Char('\n') + kNotRunPrefix + QStringLiteral("the starting surface has fewer than two points.");
}

// An empty engine note is replaced by words of its own, so that the sentence does not break off
// after the colon.
QString optimizationFailedChecksNote(const QString &engineNote) {
    return QLatin1Char('\n') + kNotRunPrefix +
           QStringLiteral("the starting surface failed the geometry checks before any factor of safety was asked: ") +
           (engineNote.isEmpty() ? QStringLiteral("no reason given") : engineNote) + QLatin1Char('.');
}

QString optimizationUnderLimitsNote(const QString &startDescription, double minArea, double minDepth) {
    return QLatin1Char('\n') + kNotRunPrefix +
           QStringLiteral("the starting surface (%1) is under the search's own limits: mass filter %2 m2, %3 m.")
               .arg(startDescription, fixedNumber(minArea, 2), fixedNumber(minDepth, 2));
}

QString optimizationRefusedNote(const QString &refusal) {
    return QLatin1Char('\n') + kNotRunPrefix +
           QStringLiteral("the starting surface has no factor of safety; Morgenstern-Price refused it (") + refusal +
           QStringLiteral(").");
}

QString optimizationRejectedNote(double startFs) {
    return QLatin1Char('\n') + kNotRunPrefix + QStringLiteral("the starting surface was solved (FS ") +
           fsText(startFs) + QStringLiteral(") and then rejected by the slice checks.");
}

// The message goes in as it is, with no full stop added.
QString optimizationErrorNote(const QString &what) {
    return QLatin1Char('\n') + kNotRunPrefix + what;
}

// "From either start" breaks up the words of kNotRunPrefix, so attemptReason would not find the
// prefix in this note.
QString optimizationNeitherStartNote(const QString &circleDescription, const QString &reasonA, const QString &reasonB) {
    return QStringLiteral("\nOptimization did not run from either start (%1): enclosing it (%2); its own points (%3).")
        .arg(circleDescription, reasonA, reasonB);
}

QString optimizationCircleNotSurfaceNote() {
    return QLatin1Char('\n') + kNotRunPrefix +
           QStringLiteral("the critical circle could not be turned into a surface.");
}

// Here the optimisation did run, so the prefix is absent; attemptReason would take off just the
// leading newline and the full stop.
QString optimizationNothingLowerNote() {
    return QStringLiteral("\nOptimization found nothing lower than the search's own surface.");
}

QString cannotEncloseReason(int vertices) {
    return QStringLiteral("%1 vertices cannot enclose this circle's arc (a tangent per vertex, each under 180 degrees)")
        .arg(vertices);
}

QString lessMassReason(double startMass, double circleMass) {
    return QStringLiteral("it has less mass than the circle once sliced (%1 m2 against %2 m2)")
        .arg(fixedNumber(startMass, 2), fixedNumber(circleMass, 2));
}

// Reduces a note to a reason that fits in brackets: the note on too few points becomes "the
// starting surface has fewer than two points". Without the prefix the whole note is kept, less its
// outer white space and one closing full stop.
QString attemptReason(const QString &note) {
    const int at = note.indexOf(kNotRunPrefix);
    QString reason = (at >= 0 ? note.mid(at + kNotRunPrefix.size()) : note).trimmed();
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

} // namespace tarvelo
