#pragma once
// The one way the window reads a number from text that a person typed (a number box, a table
// cell, a field) or that the settings store holds: the whole text is the number, or there is none.
// Never a separator removed ("3,5" is not 35, "1,000" not 1000), never the part that reads ("20abc"
// is not 20), never 0 or a default in its place, never a value that is not finite.
#include <QLocale>
#include <QString>

#include <optional>

class QVariant;

namespace tarvelo {

// A number written in the locale's form (the C locale's by default: a decimal point, an optional
// exponent, no group separators), with blanks around it allowed, and finite. -0 reads as 0.
std::optional<double> parseTypedNumber(const QString &text, const QLocale &locale = QLocale::c());

// A whole number: an optional sign and decimal digits only, blanks around them allowed, within
// the range of int. "1e3", "2.0" and "1,000" are not typed whole numbers.
std::optional<int> parseTypedWholeNumber(const QString &text);

// Why text reads as no number (as no whole number when `whole`), worded to follow a field's name:
// "\"3,5\" is not a number here, where the decimal separator is \".\"", "\"20abc\" is not a
// number", "2.5 is not a whole number", "an empty field is no value". Empty when it reads as one.
QString typedNumberProblem(const QString &text, bool whole = false, const QLocale &locale = QLocale::c());

// A table's own refusal sentence for text, with the reason added where the sentence alone would
// puzzle: a text with the decimal separator of another locale ("3,5") or a number too large or
// too small to hold ("1e400"). "X must be a number." stays as it is for "abc".
QString refusalWithReason(const QString &sentence, const QString &text);

// True when both texts read as numbers and the numbers are equal: "25" and " 25.00" are.
bool sameTypedNumber(const QString &a, const QString &b);

// A number the settings store holds: a stored number as it is, a stored text read as typed text
// is; nothing for anything else (a damaged entry, a text that is no number, a value not finite).
std::optional<double> storedNumber(const QVariant &stored);
// The same for a whole number; a stored 2.5 is none.
std::optional<int> storedWholeNumber(const QVariant &stored);

} // namespace tarvelo
