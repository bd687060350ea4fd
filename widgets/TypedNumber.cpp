/*
 * Turns typed or stored text into a number in two steps: a check of the characters settles whether
 * the trimmed text has the shape of a number, then Qt converts it, and a result that does not fit
 * is refused. To explain a refusal, problemOf asks the same parsers first, so a reason is given
 * just when a parse fails. typedNumberProblem words that reason, and refusalWithReason may add it
 * to a caller's own sentence. Stored values take the text path when they are text. No state is
 * kept between calls.
 */
#include "widgets/TypedNumber.h"

#include <QCoreApplication>
#include <QVariant>

#include <climits>
#include <cmath>

namespace tarvelo {

namespace {

QString text(const char *source) {
    return QCoreApplication::translate("tarvelo::TypedNumber", source);
}

// Narrower than QChar::isDigit, which also accepts the decimal digits of other scripts.
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isSign(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

// Digits with at most one decimal point and at least one digit, an optional sign before them and
// an optional exponent after: the shape of a number, whether or not a double can hold it.
bool hasNumberShape(const QString &t, QChar point) {
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && isSign(t[i]))
        ++i;
    int digits = 0;
    bool pointSeen = false;
    for (; i < n; ++i) {
        if (isAsciiDigit(t[i])) {
            ++digits;
        } else if (t[i] == point && !pointSeen) {
            pointSeen = true;
        } else {
            break;
        }
    }
    // A lone sign or point has no digits and stops here, while ".5" and "5." go on.
    if (digits == 0)
        return false;
    if (i == n)
        return true;
    // A second point also ends the loop above, so "1.2.3" fails here.
    if (t[i] != QLatin1Char('e') && t[i] != QLatin1Char('E'))
        return false;
    ++i;
    if (i < n && isSign(t[i]))
        ++i;
    const qsizetype exponentStart = i;
    while (i < n && isAsciiDigit(t[i]))
        ++i;
    // At least one exponent digit and nothing after it: "1e" and "1e5x" both fail.
    return i > exponentStart && i == n;
}

bool hasWholeShape(const QString &t) {
    // isEmpty() is tested first, so t[0] is not read from an empty text. "" and "+" then both fail
    // the length check below.
    qsizetype i = t.isEmpty() || !isSign(t[0]) ? 0 : 1;
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i) {
        if (!isAsciiDigit(t[i]))
            return false;
    }
    return true;
}

QChar decimalPointOf(const QLocale &locale) {
    const QString point = locale.decimalPoint();
    // The shape check compares single characters, so a separator of another length falls back to
    // ".".
    return point.size() == 1 ? point[0] : QLatin1Char('.');
}

enum class Problem { none, empty, otherSeparator, tooLarge, tooSmall, notWhole, notNumber };

Problem problemOf(const QString &typed, bool whole, const QLocale &locale) {
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return Problem::empty;
    // The parsers themselves decide what reads; the tests below only sort the failures, and their
    // order matters.
    if (whole ? parseTypedWholeNumber(t).has_value() : parseTypedNumber(t, locale).has_value())
        return Problem::none;
    const QChar point = decimalPointOf(locale);
    const QChar other = point == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    // Looked for before the shape, because "3,5" lacks the shape too and would end as notNumber.
    if (t.contains(other))
        return Problem::otherSeparator;
    if (!hasNumberShape(t, point))
        return Problem::notNumber;
    // Such a text failed above only because toInt refused it, as with "3000000000".
    if (whole && hasWholeShape(t))
        return Problem::tooLarge; // digits beyond the range of int
    if (whole && parseTypedNumber(t, locale))
        return Problem::notWhole;
    // The shape of a number that a double cannot hold: beyond its largest, or below its smallest
    // step above 0 (the exponent's sign tells which).
    const qsizetype e = t.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    // "1e-400" gives tooSmall, "1e400" tooLarge.
    return e >= 0 && t.mid(e + 1).startsWith(QLatin1Char('-')) ? Problem::tooSmall : Problem::tooLarge;
}

} // namespace

std::optional<double> parseTypedNumber(const QString &typed, const QLocale &locale) {
    const QString t = typed.trimmed();
    if (!hasNumberShape(t, decimalPointOf(locale)))
        return std::nullopt;
    QLocale reader = locale;
    // Set on a copy and added to the options the caller's locale already has.
    reader.setNumberOptions(reader.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = reader.toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value + 0.0; // -0 reads as 0
}

std::optional<int> parseTypedWholeNumber(const QString &typed) {
    const QString t = typed.trimmed();
    if (!hasWholeShape(t))
        return std::nullopt;
    bool ok = false;
    // Base 10 keeps leading zeros plain: "010" is 10. ok is false outside the range of int, as for
    // "2147483648".
    const int value = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString typedNumberProblem(const QString &typed, bool whole, const QLocale &locale) {
    const QString t = typed.trimmed();
    switch (problemOf(t, whole, locale)) {
    case Problem::none:
        return {};
    case Problem::empty:
        return text("an empty field is no value");
    case Problem::otherSeparator:
        // Both values go into one arg() call, which fills them in a single pass: a "%2" within the
        // typed text stays as typed.
        return text("\"%1\" is not a number here, where the decimal separator is \"%2\"")
            .arg(t, QString(decimalPointOf(locale)));
    case Problem::tooLarge:
        return text("\"%1\" is too large a number").arg(t);
    case Problem::tooSmall:
        return text("\"%1\" is too small a number to hold; 0 is written 0").arg(t);
    case Problem::notWhole:
        return text("%1 is not a whole number").arg(t);
    case Problem::notNumber:
        break;
    }
    return text("\"%1\" is not a number").arg(t);
}

QString refusalWithReason(const QString &sentence, const QString &typed) {
    // Judged in the C locale, the default of the typedNumberProblem call below, so both see the
    // same problem.
    switch (problemOf(typed, false, QLocale::c())) {
    case Problem::otherSeparator:
    case Problem::tooLarge:
    case Problem::tooSmall:
        return sentence + QLatin1Char(' ') + typedNumberProblem(typed) + QLatin1Char('.');
    default:
        return sentence;
    }
}

bool sameTypedNumber(const QString &a, const QString &b) {
    const std::optional<double> x = parseTypedNumber(a);
    const std::optional<double> y = parseTypedNumber(b);
    // Two texts that are no numbers do not match, even when identical: "abc" and "abc" give false.
    return x && y && *x == *y;
}

std::optional<double> storedNumber(const QVariant &stored) {
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = stored.toDouble();
        if (!std::isfinite(value))
            return std::nullopt;
        return value + 0.0;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return parseTypedNumber(stored.toString());
    // Types not listed, such as bool or an invalid QVariant, hold no number even where QVariant
    // could convert them.
    default:
        return std::nullopt;
    }
}

std::optional<int> storedWholeNumber(const QVariant &stored) {
    switch (stored.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        // Stored text follows the strict typed form, so the text "2.0" is refused while a stored
        // double 2.0 gives 2.
        return parseTypedWholeNumber(stored.toString());
    default:
        break;
    }
    const std::optional<double> value = storedNumber(stored);
    // The range is checked before the cast, since converting a double outside int's range is
    // undefined. Both limits are exact as doubles, so 2147483647.0 passes and 2147483648.0 does
    // not.
    if (!value || *value != std::floor(*value) || *value < double(INT_MIN) || *value > double(INT_MAX))
        return std::nullopt;
    return int(*value);
}

} // namespace tarvelo
