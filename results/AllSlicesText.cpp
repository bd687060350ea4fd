/*
 * Builds a plain text table from the slice rows in a single pass. The title takes its method,
 * factor of safety and lambda from the first row alone, so the rows passed in should belong to one
 * analysis of one surface. The numbers go through tableNumber, which decides how a value that is
 * tiny or not finite looks in a cell.
 */
#include "results/AllSlicesText.h"

#include <QStringList>

#include <cmath>

namespace tarvelo {

namespace {

// Six decimals; a value that would round to zero is written without its sign, and a value that
// is not finite leaves its cell empty.
QString tableNumber(double value) {
    // This test comes first because QString::number would otherwise write words such as "nan" or
    // "inf" into a column of numbers.
    if (!std::isfinite(value))
        return QString();
    // Half of the last decimal is the limit: -0.0000003 would print as "-0.000000", and here
    // becomes "0.000000", while -0.0000007 stays and prints as "-0.000001".
    if (std::fabs(value) < 5e-7)
        value = 0.0;
    return QString::number(value, 'f', 6);
}

} // namespace

QString allSlicesText(const std::vector<SliceForceData> &rows) {
    if (rows.empty())
        return QString();
    const SliceForceData &first = rows.front();
    // The two-argument arg() fills both places at once, so a percent sign and digit inside the
    // method's name are not taken for a place marker. A factor of safety that is not finite leaves
    // nothing after the equals sign.
    QString title = QStringLiteral("Slice forces: %1, F.S. = %2").arg(first.method, tableNumber(first.fs));
    if (std::isfinite(first.lambda))
        title += QStringLiteral(", lambda = %1").arg(tableNumber(first.lambda));
    title += QStringLiteral(", %1 slices").arg(rows.size());

    // The 28 headings must keep the order of the slice number and the 27 values listed below;
    // nothing checks the two lists against each other. "X left" and "X right" each occur twice,
    // first as a coordinate in m and later as a force in kN, so only the unit tells them apart.
    const QStringList headings{QStringLiteral("Slice"),
                               QStringLiteral("X left (m)"),
                               QStringLiteral("X right (m)"),
                               QStringLiteral("Width (m)"),
                               QStringLiteral("Mid-height (m)"),
                               QStringLiteral("Base length (m)"),
                               QStringLiteral("Base angle (deg)"),
                               QStringLiteral("c (kPa)"),
                               QStringLiteral("Phi (deg)"),
                               QStringLiteral("Pore water pressure u (kPa)"),
                               QStringLiteral("Pore water force U (kN)"),
                               QStringLiteral("Weight W (kN)"),
                               QStringLiteral("Base normal N (kN)"),
                               QStringLiteral("Base normal stress (kPa)"),
                               QStringLiteral("Shear resistance (kN)"),
                               QStringLiteral("Shear resistance stress (kPa)"),
                               QStringLiteral("Shear mobilised (kN)"),
                               QStringLiteral("Shear mobilised stress (kPa)"),
                               QStringLiteral("E left (kN)"),
                               QStringLiteral("X left (kN)"),
                               QStringLiteral("E right (kN)"),
                               QStringLiteral("X right (kN)"),
                               QStringLiteral("Seismic kh*W (kN)"),
                               QStringLiteral("Surcharge D (kN)"),
                               QStringLiteral("Top left Y (m)"),
                               QStringLiteral("Top right Y (m)"),
                               QStringLiteral("Base left Y (m)"),
                               QStringLiteral("Base right Y (m)")};
    QStringList lines{title, headings.join(QLatin1Char('\t'))};
    for (const SliceForceData &r : rows) {
        QStringList cells{QString::number(r.slice)};
        for (double value : {r.topLeftX,
                             r.topRightX,
                             r.width,
                             r.midHeight,
                             r.baseLength,
                             r.baseAngleDeg,
                             r.c,
                             r.phiDeg,
                             r.u,
                             r.U,
                             r.weight,
                             r.N,
                             r.normalStress,
                             r.shearResistance,
                             r.shearResistanceStress,
                             r.shearMobilised,
                             r.shearMobilisedStress,
                             r.EL,
                             r.XL,
                             r.ER,
                             r.XR,
                             r.khW,
                             r.surcharge,
                             r.topLeftY,
                             r.topRightY,
                             r.baseLeftY,
                             r.baseRightY})
            cells << tableNumber(value);
        // An empty cell still gets its tab, so the values after it stay under their own headings.
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tarvelo
