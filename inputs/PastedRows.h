#pragma once
// Rows of numbers read from text pasted out of a spreadsheet, a CSV file or an editor: a reader
// of outside text that needs no window, so that it can be fed mutated input.
#include "engine/coordinate_limit.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tarvelo {

// Coordinates beyond this many metres either way are refused, as at every import.
inline constexpr double kCoordinateLimit = slope_stability::kCoordinateLimit;

// Far more rows than any survey or table holds. A paste of more lines is refused before they are
// read: ten million lines took the window 17 s and 1.6 GB before the dialog showed.
inline constexpr int kMaxPastedRows = 100000;

// Rows of numbers read from pasted text, and the lines that could not be read.
struct ParsedRows {
    std::vector<std::vector<double>> rows;                // each exactly `columns` numbers, in text order
    std::vector<std::pair<int, QString>> unreadableLines; // (line number from 1, the line as it stood)
    std::vector<QString> unreadableReasons;               // why each of unreadableLines was not read
    // The rows (indices into rows) whose line held more numbers than the table takes: "75,5<TAB>2,5"
    // with decimal commas reads as the row 75, 5 followed by 2 and 5, which must not pass unseen.
    std::vector<std::size_t> rowsWithExtraNumbers;
    // Why nothing was read, when the text has more than kMaxPastedRows lines that are not blank;
    // empty otherwise.
    QString refusal;
};

// Splits text into rows of `columns` numbers: fields are separated by tabs, commas, semicolons
// and white space; a line with too few fields or a field that is not a coordinate (see
// coordinateNumber) is unreadable; empty lines are skipped. A text of more than kMaxPastedRows
// lines that are not blank gives no rows and a refusal.
ParsedRows parseRows(const QString &text, int columns);

// True when both texts read as numbers (as typed numbers are read, parseTypedNumber) and the
// numbers are equal: 25 and 25.00 are.
bool sameNumber(const QString &a, const QString &b);

// A typed cell number: the whole text a number in the C locale (no group separators: "3,500" is
// none) and finite, as parseTypedNumber reads it; nothing otherwise.
std::optional<double> finiteNumber(const QString &text);

// A typed or pasted coordinate: a finite number within kCoordinateLimit either way; nothing otherwise.
std::optional<double> coordinateNumber(const QString &text);

} // namespace tarvelo
