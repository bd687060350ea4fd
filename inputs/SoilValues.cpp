/*
 * Checks a typed soil value and words the refusal when it cannot be taken. The text is first read
 * as a finite number and then held against the limits of the chosen quantity, and each of the two
 * failures has its own set of messages.
 */
#include "inputs/SoilValues.h"

#include "inputs/PastedRows.h"
#include "widgets/TypedNumber.h"

#include <QCoreApplication>
#include <QLocale>

namespace tarvelo {

namespace {

// QT_TRANSLATE_NOOP only marks a text for translation, and translate() finds it again under this
// context, so the two spellings must stay the same.
const char *const kContext = "tarvelo::SoilValues";

QString limitText(double value) {
    return QLocale::c().toString(value, 'g', 15);
}

} // namespace

const limits::Range &soilLimits(int which) {
    // Whatever is neither unit weight nor cohesion counts as friction angle; typedSoilValue picks
    // its messages by the same rule, so limits and wording agree.
    return which == SoilUnitWeight ? limits::unitWeight
           : which == SoilCohesion ? limits::cohesion
                                   : limits::frictionAngle;
}

std::optional<double> typedSoilValue(int which, const QString &text, QString *refusal) {
    static const char *const notANumber[3] = {
        QT_TRANSLATE_NOOP("tarvelo::SoilValues", "Unit weight must be a number."),
        QT_TRANSLATE_NOOP("tarvelo::SoilValues", "Cohesion must be a number."),
        QT_TRANSLATE_NOOP("tarvelo::SoilValues", "Friction angle must be a number.")};
    static const char *const atLeast[3] = {
        QT_TRANSLATE_NOOP("tarvelo::SoilValues", "Unit weight must be a number of %1 or more."),
        QT_TRANSLATE_NOOP("tarvelo::SoilValues", "Cohesion must be a number of %1 or more."),
        QT_TRANSLATE_NOOP("tarvelo::SoilValues", "Friction angle must be a number of %1 or more.")};
    static const char *const between[3] = {
        QT_TRANSLATE_NOOP("tarvelo::SoilValues", "Unit weight must be a number from %1 to %2 kN/m3."),
        QT_TRANSLATE_NOOP("tarvelo::SoilValues", "Cohesion must be a number from %1 to %2 kPa."),
        QT_TRANSLATE_NOOP("tarvelo::SoilValues", "Friction angle must be a number from %1 to %2 degrees.")};
    const int k = which == SoilUnitWeight ? 0 : which == SoilCohesion ? 1 : 2;
    const std::optional<double> value = finiteNumber(text);
    if (!value) {
        if (refusal)
            *refusal = refusalWithReason(QCoreApplication::translate(kContext, notANumber[k]), text);
        return std::nullopt;
    }
    const limits::Range &range = soilLimits(which);
    // A quantity without an upper limit gets the one-sided message, since there is no maximum to
    // print.
    if (!range.holds(*value)) {
        if (refusal)
            *refusal =
                range.max == limits::kUnbounded
                    ? QCoreApplication::translate(kContext, atLeast[k]).arg(limitText(range.min))
                    : QCoreApplication::translate(kContext, between[k]).arg(limitText(range.min), limitText(range.max));
        return std::nullopt;
    }
    return value;
}

} // namespace tarvelo
