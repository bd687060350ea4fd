#pragma once
// The compact log: the short, sectioned form of a case's run, read back from the results rows it
// stored, its run log and the warnings found in that log. Nothing is computed again; the lines
// are matched with the run log's own patterns (runs/RunLog.h).
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvelo {

struct CompactLog {
    using Pair = QPair<QString, QString>;

    std::vector<QStringList> results; // method, F.S., lambda, note
    QStringList warnings;
    std::vector<Pair> critical; // label, value
    std::vector<Pair> search;
    // pass label, centres, Xc, Yc, radius lines, tangent Y, refine, extra tangent levels, walk
    std::vector<QStringList> passes;
    QStringList notes;

    // An HTML fragment (every text escaped) for a rich-text view.
    QString html() const;
    // Tab-separated plain text, for the clipboard.
    QString plain() const;
};

// rows: the stored result rows from the method column on (method, F.S., note, ...); log: the
// case's run log; warnings: the case card's warnings of that log.
CompactLog compactLog(const std::vector<QStringList> &rows, const QString &log, const QStringList &warnings);

namespace compactlog_detail {
// One row per pass of pass texts joined by " + ", labelled "<label>, pass <n>"; no rows at all
// when some pass does not begin with its centres.
std::vector<QStringList> gridPasses(const QString &text, const QString &label);
// Method, F.S., lambda and the note of one result row, the results table's note wording shortened.
QStringList resultRow(QStringList row);
} // namespace compactlog_detail

} // namespace tarvelo
