#pragma once
// The run log: the English lines a run leaves on the status line, which the case keeps and the
// compact log, the status summary and the case card read back. Every line's wording lives here,
// beside the patterns that read it, so that writers and readers agree. Numbers are written in
// the C locale; F.S. values with the decimals preference. The lines are not translated.
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvelo {

// A number in fixed notation with the given decimals, C locale.
QString fixedNumber(double value, int decimals);
// An F.S. with the decimals preference.
QString fsText(double fs);

// ---- A specified circle and the Calculate operation ----
// S1: "%1: the specified circle at (%2, %3) R %4, %5 slices (target %6)."
QString specifiedCircleLine(const QString &caseName, double xc, double yc, double R, int slices, int target);
// S2 (two lines): a circle crossing the ground more than twice; from and to in window x.
QString groundCrossingsLine(int crossings, double from, double to);
// S3: "Tension crack angle %1 deg: %2 crest slice(s) removed, %3 remain."
QString crackAngleLine(double angle, int removed, int remaining);

// ---- A polyline slip surface ----
// P1: the surface, its axis, its F.S. (none: neither GLE method converged), the crack x and the
// slices the crack-angle rule removed, each when given.
QString polylineSurfaceLine(int slices, double axisX, double axisY, std::optional<double> fs, const QString &method,
                            std::optional<double> crackX, std::optional<int> angleRemoved);
// P2 (LF first): slices in tension on a polyline surface.
QString polylineTensionLine(int count, int total, const QString &gleMethod, double mostNegative);

// ---- Notes and warnings shared by several runs ----
// C9: "The %1 touches the ground at (%2, %3); ..." (critical: a searched circle).
QString groundTouchLine(bool critical, double x, double y);
// C12: materials on which pore water does not act (empty list: no line).
QString poreWaterOffLine(const QStringList &materials);
// C15: the surface reaches an end of the model below the ground.
QString modelEndLine(bool leftEnd, double x, double depth);
// C18: a tension zone near the crest; middleSentence says how Bishop and Fellenius compare.
QString tensionZoneLine(int count, int total, double depth, const QString &middleSentence);

} // namespace tarvelo
