#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tarvelo {

// Rows of numbers read from pasted text, and the lines that could not be read.
struct ParsedRows {
    std::vector<std::vector<double>> rows;                // each exactly `columns` numbers, in text order
    std::vector<std::pair<int, QString>> unreadableLines; // (line number from 1, the line as it stood)
};

// Splits text from a spreadsheet, a CSV file or an editor into rows of `columns` numbers: fields
// are separated by tabs, commas, semicolons and white space; a line with too few fields or a
// field that is not a finite number is unreadable; empty lines are skipped.
ParsedRows parseRows(const QString &text, int columns);

// True when both texts read as numbers (C locale) and the numbers are equal: 25 and 25.00 are.
bool sameNumber(const QString &a, const QString &b);

// A typed cell number: read in the C locale and finite; nothing otherwise.
std::optional<double> finiteNumber(const QString &text);

} // namespace tarvelo
