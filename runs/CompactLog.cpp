/*
 * Turns a run's result rows, its log text and a list of warnings into one structured summary, then
 * writes that as HTML tables or as tab-separated text. compactLog sorts the log line by line into
 * critical, search and notes entries, and hands the settings line to readSettings, which uses
 * gridPasses to split the search grid into table rows. A line that no pattern takes goes to the
 * notes, so new log wording still shows up. html and plain read the same lists in the same section
 * order, so a change to one usually needs its twin in the other.
 */
#include "runs/CompactLog.h"

#include "runs/RunLog.h"
#include "runs/StatusSummary.h"

#include <QRegularExpression>

namespace tarvelo {

namespace {

// Decodes one byte to one character, so the size of the result is also the number of characters to
// skip when a prefix or clause is cut from a line.
QString latin(const char *text) {
    return QString::fromLatin1(text);
}

QString escaped(const QString &text) {
    return text.toHtmlEscaped();
}

// The text goes in as it is, unescaped, so pass only fixed words or numbers here and not text from
// the log.
QString heading(const QString &text) {
    return QStringLiteral("<p style='margin-top:10px;margin-bottom:2px'><b>") + text + QStringLiteral("</b></p>");
}

// Every header and body cell is escaped here, so callers hand over plain text; escaping beforehand
// would show the entities on screen. An empty header leaves out the header row.
QString table(const QStringList &header, const std::vector<QStringList> &rows, bool nowrap) {
    QString html = QStringLiteral("<table cellspacing='0' cellpadding='2'>");
    if (!header.isEmpty()) {
        html += QStringLiteral("<tr>");
        // arg fills the style literal before the cell text is appended, so a percent sign in a
        // cell is not taken for a placeholder.
        for (const QString &cell : header)
            html += QStringLiteral("<th align='left' style='padding-right:12px%1'>")
                        .arg(nowrap ? QStringLiteral("; white-space:nowrap") : QString()) +
                    escaped(cell) + QStringLiteral("</th>");
        html += QStringLiteral("</tr>");
    }
    const QString cellStart = nowrap ? QStringLiteral("<td style='padding-right:12px; white-space:nowrap'>")
                                     : QStringLiteral("<td style='padding-right:12px'>");
    for (const QStringList &row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : row)
            html += cellStart + escaped(cell) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString pairs(const std::vector<CompactLog::Pair> &list) {
    std::vector<QStringList> rows;
    rows.reserve(list.size());
    for (const auto &pair : list)
        rows.push_back(QStringList{pair.first, pair.second});
    return table({}, rows, false);
}

// Four columns, in the order in which resultRow returns its cells; change both together.
const QStringList &resultsHeader() {
    static const QStringList header{QStringLiteral("Method"), QStringLiteral("F.S."), QStringLiteral("λ"),
                                    QStringLiteral("Note")};
    return header;
}

// Nine columns: the label that gridPasses puts first, then its eight cells in index order. A
// column added here needs a cell there.
const QStringList &passesHeader() {
    static const QStringList header{QStringLiteral("Grid"),   QStringLiteral("Centres"),
                                    QStringLiteral("Xc"),     QStringLiteral("Yc"),
                                    QStringLiteral("Radii"),  QStringLiteral("Tangent Y"),
                                    QStringLiteral("Refine"), QStringLiteral("Extra tangent levels"),
                                    QStringLiteral("Walk")};
    return header;
}

// Takes a copy because replace works in place. Only an x with a space on both sides changes: "10 x
// 12" becomes "10 × 12", while "10x12" stays.
QString times(QString text) {
    return text.replace(QStringLiteral(" x "), QStringLiteral(" × "));
}

// The settings line: grid passes, a second search and the remarks after them.
void readSettings(const QString &line, CompactLog &log) {
    const QString body = line.mid(latin(runlog::settingsPrefix).size());
    // The text is cut in two at the slip limits: the grid passes and the second search are looked
    // for only before them, and the remarks are read only after them.
    const int s = body.indexOf(latin(runlog::slipLimitsClause));
    const QString grid = s >= 0 ? body.left(s) : body;
    const QString clause = latin(runlog::secondSearchClause);
    const int k = grid.indexOf(clause);
    const QString first = k >= 0 ? grid.left(k) : grid;

    const std::vector<QStringList> passes = compactlog_detail::gridPasses(first, QStringLiteral("Grid"));
    // Text that does not read as passes is kept whole, slip limits and remarks included, as a
    // single Settings row, so nothing on the line is lost.
    if (passes.empty()) {
        log.search.emplace_back(QStringLiteral("Settings"), body);
        return;
    }
    log.passes.insert(log.passes.end(), passes.begin(), passes.end());

    if (k >= 0) {
        // The four groups are, in order, the grid size, the number of radius lines, the text of
        // the passes and the tangent range.
        const QRegularExpressionMatch m = runlog::compiled<runlog::secondSearch>().match(grid.mid(k + clause.size()));
        if (m.hasMatch()) {
            // The second search's passes join the same table as the first's; only the label in the
            // first column, such as "Second search, pass 1", tells them apart.
            const auto second = compactlog_detail::gridPasses(m.captured(3), QStringLiteral("Second search"));
            log.passes.insert(log.passes.end(), second.begin(), second.end());
            log.search.emplace_back(QStringLiteral("Second search"),
                                    QStringLiteral("%1, %2 radius lines; the lower answer is reported")
                                        .arg(times(m.captured(1)), m.captured(2)));
            log.search.emplace_back(QStringLiteral("Tangent range"), m.captured(4));
        } else {
            // Wording the pattern does not know is shown as written, without the first two
            // characters of the clause.
            log.search.emplace_back(QStringLiteral("Second search"), grid.mid(k + 2));
        }
    }

    if (s < 0)
        return;
    // A remark ends at a full stop followed by a space, so a decimal such as 2.5 stays in one
    // piece. The last remark has no space after its stop, which is why a trailing one is chopped
    // below.
    for (const QString &piece : body.mid(s + 2).split(QStringLiteral(". "))) {
        QString part = piece.trimmed();
        if (part.endsWith(QLatin1Char('.')))
            part.chop(1);
        if (part.startsWith(QStringLiteral("Slip limits"))) {
            // The offsets here and below are the length of the leading words plus what separates
            // them from the value: "Slip limits" has 11 characters, so the value starts at 12.
            log.search.emplace_back(QStringLiteral("Slip limits"), part.mid(12));
        } else if (part.startsWith(QStringLiteral("Mass filter: "))) {
            QString value = part.mid(13);
            // For example, "Mass filter: >= 3 m2" gives the value "≥ 3 m²".
            value.replace(QStringLiteral("m2"), QStringLiteral("m²"))
                .replace(QStringLiteral(">="), QStringLiteral("≥"));
            log.search.emplace_back(QStringLiteral("Mass filter"), value);
        } else if (part.startsWith(QStringLiteral("Polygon"))) {
            log.search.emplace_back(QStringLiteral("Polygon"), part.mid(8));
        } else if (!part.isEmpty() && !part.startsWith(QStringLiteral("Critical circle:"))) {
            // A remark on the critical circle is left out of the search rows; any other unknown
            // remark is kept under Settings.
            log.search.emplace_back(QStringLiteral("Settings"), part);
        }
    }
}

} // namespace

namespace compactlog_detail {

// Each piece is recognised by its own pattern, so the order of pieces within a pass does not
// matter, an unknown piece is ignored and a missing one leaves its cell empty. Only the centres
// are required: one pass without them empties the whole result, even when earlier passes were
// read.
std::vector<QStringList> gridPasses(const QString &text, const QString &label) {
    std::vector<QStringList> rows;
    const QStringList passes = text.split(QStringLiteral(" + "));
    for (int index = 0; index < passes.size(); ++index) {
        // centres, Xc, Yc, radii, tangent Y, refine, extra, walk
        QStringList cells(8);
        for (const QString &raw : passes.at(index).split(QStringLiteral("; "))) {
            const QString piece = raw.trimmed();
            QRegularExpressionMatch m;
            if ((m = runlog::compiled<runlog::passCentres>().match(piece)).hasMatch()) {
                cells[0] = times(m.captured(1));
                cells[1] = m.captured(2);
                cells[2] = m.captured(3);
            } else if ((m = runlog::compiled<runlog::passRadii>().match(piece)).hasMatch()) {
                cells[3] = m.captured(1);
                cells[4] = m.captured(2);
            } else if ((m = runlog::compiled<runlog::passRefine>().match(piece)).hasMatch()) {
                cells[5] = m.captured(1);
            } else if ((m = runlog::compiled<runlog::passExtraLevels>().match(piece)).hasMatch()) {
                cells[6] = QLatin1Char('+') + m.captured(1);
            } else if ((m = runlog::compiled<runlog::passWalk>().match(piece)).hasMatch()) {
                cells[7] = m.captured(1);
            }
        }
        // A pass that does not read as a grid pass means the text is not a list of passes.
        if (cells[0].isEmpty())
            return {};
        rows.push_back(QStringList{QStringLiteral("%1, pass %2").arg(label, QString::number(index + 1))} + cells);
    }
    return rows;
}

// Returns method, F.S., λ and note from a row of method, F.S. and note. Short rows are padded so
// that the reads by index stay in range; cells past the third are dropped.
QStringList resultRow(QStringList row) {
    while (row.size() < 3)
        row << QString();
    QString note = row.at(2).trimmed();
    QString lambda;
    const QRegularExpressionMatch m = runlog::compiled<runlog::noteLambda>().match(note);
    if (m.hasMatch()) {
        lambda = m.captured(1);
        // The match positions refer to the note as it was matched, so λ has to be cut out before
        // the replacements below change the text. The gap it leaves is closed by simplified() at
        // the end.
        note.remove(m.capturedStart(), m.capturedLength());
    }
    note.replace(latin(runlog::noteUncorrectedJanbu), QStringLiteral("uncorrected (the Janbu SLOPE/W reports)"));
    note.replace(runlog::compiled<runlog::noteJanbuF0>(), QStringLiteral("f0 = \\1"));
    note.replace(latin(runlog::noteMpJanbu), QStringLiteral("M-P / Janbu "));
    return {row.at(0).trimmed(), row.at(1).trimmed(), lambda, note.simplified()};
}

} // namespace compactlog_detail

CompactLog compactLog(const std::vector<QStringList> &rows, const QString &log, const QStringList &warnings) {
    CompactLog compact;
    for (const QStringList &row : rows)
        compact.results.push_back(compactlog_detail::resultRow(row));
    compact.warnings = warnings;

    std::vector<CompactLog::Pair> front; // the centre and radius lead the critical rows
    for (const QString &part : log.split(QLatin1Char('\n'))) {
        const QString line = part.trimmed();
        // Warnings reach the compact log only through the list given.
        if (line.isEmpty() || isWarningLine(line))
            continue;
        QRegularExpressionMatch m;
        // The first pattern that matches takes the line, so the order of the branches matters when
        // a new one is added. Rows are appended, not overwritten: a line that occurs twice in the
        // log gives its rows twice.
        if ((m = runlog::compiled<runlog::compactCriticalFound>().match(line)).hasMatch()) {
            compact.search.emplace_back(QStringLiteral("Method"), m.captured(1));
            compact.critical.emplace_back(QStringLiteral("Screening F.S. (Bishop)"), m.captured(2));
        } else if ((m = runlog::compiled<runlog::compactCircleCentre>().match(line)).hasMatch()) {
            front.emplace_back(QStringLiteral("Centre (x, y)"), m.captured(1) + QStringLiteral(" m"));
            front.emplace_back(QStringLiteral("Radius"), m.captured(2) + QStringLiteral(" m"));
        } else if ((m = runlog::compiled<runlog::compactSlidingMass>().match(line)).hasMatch()) {
            compact.critical.emplace_back(QStringLiteral("Sliding mass"), m.captured(1) + QStringLiteral(" m²"));
            compact.critical.emplace_back(QStringLiteral("Deepest slice"), m.captured(2) + QStringLiteral(" m"));
        } else if ((m = runlog::compiled<runlog::compactTally>().match(line)).hasMatch()) {
            compact.search.emplace_back(
                QStringLiteral("Circles"),
                QStringLiteral("%1 formed: %2 accepted, %3 refused").arg(m.captured(1), m.captured(2), m.captured(3)));
            QString reasons = m.captured(4);
            compact.search.emplace_back(QStringLiteral("Refused for"),
                                        reasons.replace(QStringLiteral("other reasons"), QStringLiteral("other")));
        } else if (line.startsWith(latin(runlog::choicePrefix))) {
            const QString rest = line.mid(latin(runlog::choicePrefix).size());
            // The first sentence becomes the row and the rest a note: "Lowest F.S. Others were
            // close." would already split after "F.S", since any stop followed by a space counts.
            // Without such a stop the whole text is the row, less its final stop.
            const int i = rest.indexOf(QStringLiteral(". "));
            QString head = i > 0 ? rest.left(i) : rest;
            if (head.endsWith(QLatin1Char('.')))
                head.chop(1);
            compact.critical.emplace_back(QStringLiteral("Chosen by"), head);
            if (i > 0)
                compact.notes << rest.mid(i + 2);
        } else if (line.startsWith(latin(runlog::settingsPrefix))) {
            readSettings(line, compact);
        } else if (line.startsWith(latin(runlog::answersPrefix))) {
            // The results rows say the same.
        } else if ((m = runlog::compiled<runlog::compactCutInto>().match(line)).hasMatch()) {
            compact.critical.emplace_back(
                QStringLiteral("Slices"),
                QStringLiteral("%1 (target %2; %3)").arg(m.captured(1), m.captured(2), m.captured(3)));
        } else {
            compact.notes << line;
        }
    }
    // The centre and radius may come after other critical lines in the log, so they are held back
    // and put in front only once all lines are read.
    compact.critical.insert(compact.critical.begin(), front.begin(), front.end());
    return compact;
}

QString CompactLog::html() const {
    QString html = heading(QStringLiteral("RESULTS")) + table(resultsHeader(), results, false);
    // The warnings section is written even when empty, with a count of 0 and "none", whereas the
    // sections after it are left out when they have nothing to show.
    html += heading(QStringLiteral("WARNINGS (%1)").arg(warnings.size()));
    if (warnings.isEmpty()) {
        html += QStringLiteral("<p>none</p>");
    } else {
        html += QStringLiteral("<ul style='margin-top:0'>");
        for (const QString &warning : warnings)
            html += QStringLiteral("<li>") + escaped(warning) + QStringLiteral("</li>");
        html += QStringLiteral("</ul>");
    }
    if (!critical.empty())
        html += heading(QStringLiteral("CRITICAL SURFACE")) + pairs(critical);
    // Either list is enough to open the section, since passes can be present without any search
    // rows.
    if (!search.empty() || !passes.empty()) {
        html += heading(QStringLiteral("SEARCH")) + pairs(search);
        if (!passes.empty())
            html += QStringLiteral("<p style='margin:4px 0'></p>") + table(passesHeader(), passes, true);
    }
    if (!notes.isEmpty()) {
        html += heading(QStringLiteral("NOTES"));
        for (const QString &note : notes)
            html += QStringLiteral("<p style='margin:2px 0'>") + escaped(note) + QStringLiteral("</p>");
    }
    return html;
}

// The cells are joined by tabs and left unescaped, as this is not markup. An empty line comes
// before each section after the first, and before the passes table.
QString CompactLog::plain() const {
    const QString tab(QLatin1Char('\t'));
    QStringList lines;
    lines << QStringLiteral("RESULTS") << resultsHeader().join(tab);
    for (const QStringList &row : results)
        lines << row.join(tab);
    lines << QString() << QStringLiteral("WARNINGS (%1)").arg(warnings.size());
    if (warnings.isEmpty())
        lines << QStringLiteral("none");
    for (const QString &warning : warnings)
        lines << QStringLiteral("• ") + warning;
    if (!critical.empty()) {
        lines << QString() << QStringLiteral("CRITICAL SURFACE");
        for (const auto &pair : critical)
            lines << pair.first + tab + pair.second;
    }
    if (!search.empty() || !passes.empty()) {
        lines << QString() << QStringLiteral("SEARCH");
        for (const auto &pair : search)
            lines << pair.first + tab + pair.second;
        if (!passes.empty()) {
            lines << QString() << passesHeader().join(tab);
            for (const QStringList &row : passes)
                lines << row.join(tab);
        }
    }
    if (!notes.isEmpty()) {
        lines << QString() << QStringLiteral("NOTES");
        lines += notes;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace tarvelo
