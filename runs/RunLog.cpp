#include "runs/RunLog.h"

#include "widgets/Preferences.h"

namespace tarvelo {

QString fixedNumber(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString fsText(double fs) { return fixedNumber(fs, fsDecimalsPreference()); }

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

} // namespace tarvelo
