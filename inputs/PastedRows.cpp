#include "inputs/PastedRows.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace tarvelo {

std::optional<double> finiteNumber(const QString &text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> coordinateNumber(const QString &text) {
    const std::optional<double> value = finiteNumber(text);
    if (!value || std::abs(*value) > kCoordinateLimit)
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
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    static const QRegularExpression separators(QStringLiteral("[\\t,;\\s]+"));
    const QStringList lines = unified.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.isEmpty())
            continue;
        const QStringList fields = trimmed.split(separators, Qt::SkipEmptyParts);
        std::vector<double> row;
        bool readable = fields.size() >= columns;
        for (int c = 0; readable && c < columns; ++c) {
            const std::optional<double> value = coordinateNumber(fields[c]);
            if (!value)
                readable = false;
            else
                row.push_back(*value);
        }
        if (!readable) {
            parsed.unreadableLines.emplace_back(i + 1, lines[i]);
            continue;
        }
        bool extraNumber = false;
        for (int c = columns; !extraNumber && c < fields.size(); ++c) {
            bool ok = false;
            QLocale::c().toDouble(fields[c], &ok);
            extraNumber = ok;
        }
        if (extraNumber)
            parsed.rowsWithExtraNumbers.push_back(parsed.rows.size());
        parsed.rows.push_back(std::move(row));
    }
    return parsed;
}

bool sameNumber(const QString &a, const QString &b) {
    bool okA = false;
    bool okB = false;
    const double x = QLocale::c().toDouble(a.trimmed(), &okA);
    const double y = QLocale::c().toDouble(b.trimmed(), &okB);
    return okA && okB && x == y;
}

} // namespace tarvelo
