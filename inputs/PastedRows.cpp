#include "inputs/PastedRows.h"

#include "document/QuantityLimits.h"
#include "widgets/TypedNumber.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace tarvelo {

std::optional<double> finiteNumber(const QString &text) {
    return parseTypedNumber(text);
}

std::optional<double> coordinateNumber(const QString &text) {
    const std::optional<double> value = finiteNumber(text);
    if (!value || !limits::coordinate.holds(*value))
        return std::nullopt;
    return value;
}

namespace {

// Whether the text has more than limit lines that are not blank, counted without copying it and
// stopping at the first line past the limit.
bool moreFilledLinesThan(const QString &text, int limit) {
    int filled = 0;
    bool content = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (content && ++filled > limit)
                return true;
            content = false;
        } else if (!content && !c.isSpace()) {
            content = true;
        }
    }
    return content && ++filled > limit;
}

// The fields of a trimmed line in turn: runs of tabs, commas, semicolons and ASCII white space
// separate them (the white space of "\\s" in a regular expression without Unicode classes).
class FieldReader {
public:
    explicit FieldReader(QStringView line) : line_(line) { skipSeparators(); }

    bool atEnd() const { return at_ >= line_.size(); }
    QStringView next() {
        const qsizetype start = at_;
        while (at_ < line_.size() && !isSeparator(line_[at_]))
            ++at_;
        const QStringView field = line_.mid(start, at_ - start);
        skipSeparators();
        return field;
    }

private:
    static bool isSeparator(QChar c) {
        switch (c.unicode()) {
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
        case ' ':
        case ',':
        case ';':
            return true;
        default:
            return false;
        }
    }
    void skipSeparators() {
        while (at_ < line_.size() && isSeparator(line_[at_]))
            ++at_;
    }

    QStringView line_;
    qsizetype at_ = 0;
};

// Why a field is no coordinate: a number beyond the limit, or no number at all.
QString unreadableFieldReason(const QString &field) {
    const QString shown = field.size() > 20 ? field.left(20) + QStringLiteral("...") : field;
    if (finiteNumber(field))
        return QCoreApplication::translate("tarvelo::PastedRows", "\"%1\" is beyond %2 m either way")
            .arg(shown, QLocale(QLocale::English).toString(kCoordinateLimit, 'f', 0));
    return QCoreApplication::translate("tarvelo::PastedRows", "\"%1\" is not a number").arg(shown);
}

} // namespace

ParsedRows parseRows(const QString &text, int columns) {
    ParsedRows parsed;
    if (moreFilledLinesThan(text, kMaxPastedRows)) {
        parsed.refusal = QCoreApplication::translate("tarvelo::PastedRows",
                                                     "The text has more than %1 lines; a paste takes at most %1 rows, "
                                                     "so nothing was read. Paste the rows in parts.")
                             .arg(kMaxPastedRows);
        return parsed;
    }
    // Lines and fields are read in place, one at a time: a line of a million numbers costs no more
    // memory than its first few, and only the lines that cannot be read are copied.
    const QStringView all(text);
    int lineNumber = 0;
    for (qsizetype at = 0; at <= all.size();) {
        qsizetype end = at;
        while (end < all.size() && all[end] != QLatin1Char('\n') && all[end] != QLatin1Char('\r'))
            ++end;
        const QStringView line = all.mid(at, end - at);
        ++lineNumber;
        at = end + (end + 1 < all.size() && all[end] == QLatin1Char('\r') && all[end + 1] == QLatin1Char('\n') ? 2 : 1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        FieldReader fields(trimmed);
        std::vector<double> row;
        QString reason;
        for (int c = 0; reason.isEmpty() && c < columns; ++c) {
            if (fields.atEnd()) {
                reason =
                    QCoreApplication::translate("tarvelo::PastedRows", "%n number(s) where %1 are needed", nullptr, c)
                        .arg(columns);
                break;
            }
            const QString field = fields.next().toString();
            const std::optional<double> value = coordinateNumber(field);
            if (value)
                row.push_back(*value);
            else
                reason = unreadableFieldReason(field);
        }
        if (!reason.isEmpty()) {
            parsed.unreadableLines.emplace_back(lineNumber, line.toString());
            parsed.unreadableReasons.push_back(reason);
            continue;
        }
        bool extraNumber = false;
        while (!extraNumber && !fields.atEnd())
            extraNumber = finiteNumber(fields.next().toString()).has_value();
        if (extraNumber)
            parsed.rowsWithExtraNumbers.push_back(parsed.rows.size());
        parsed.rows.push_back(std::move(row));
    }
    return parsed;
}

bool sameNumber(const QString &a, const QString &b) {
    return sameTypedNumber(a, b);
}

} // namespace tarvelo
