/*
 * Condenses a status message or run log into short lines and coloured alerts. summarizeStatus
 * tries each line against the runlog patterns in a fixed order, and the first match decides
 * whether it feeds a headline, becomes a line or an alert, or is left out. statusSummaryHtml turns
 * the result into rich text, and statusLineSummary packs both for the status line. cardWarnings
 * and isWarningLine pick out warnings by the same phrases, with two more that summarizeStatus does
 * not test for.
 */
#include "runs/StatusSummary.h"

#include "runs/RunLog.h"

#include <QRegularExpression>

#include <algorithm>

namespace tarvelo {

namespace {

// A full stop followed by white space, unless F.S stands right before it: "F.S. 1.25 found. Next"
// ends after "found.", and the point inside 1.25 does not count.
constexpr char sentenceEnd[] = R"((?<!F\.S)\.\s)";

QString latin(const char *text) {
    return QString::fromLatin1(text);
}

bool startsWith(const QString &line, const char *prefix) {
    return line.startsWith(latin(prefix));
}
bool contains(const QString &line, const char *phrase) {
    return line.contains(latin(phrase));
}

// Break opportunities in a long word: after separators and after every 12 other characters.
QString breakLongWords(const QString &text) {
    static const QString separators = QStringLiteral("-./\\_");
    const QChar zeroWidthSpace(0x200B);
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words) {
        // Words of up to 24 characters stay whole. The zero-width space lets a longer one wrap
        // without showing anything at the break.
        if (word.size() <= 24)
            continue;
        QString broken;
        int run = 0;
        for (const QChar c : word) {
            broken += c;
            if (separators.contains(c)) {
                broken += zeroWidthSpace;
                run = 0;
            } else if (++run == 12) {
                // Thirty letters in a row get a break after the 12th and the 24th; a separator
                // starts the count again.
                broken += zeroWidthSpace;
                run = 0;
            }
        }
        word = broken;
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

QString firstSentence(const QString &text, int maxLength) {
    QString sentence = text.trimmed();
    const QRegularExpressionMatch end = runlog::compiled<sentenceEnd>().match(sentence);
    // capturedStart is the index of the full stop, so + 1 keeps it. A match at index 0 is ignored,
    // or the sentence would shrink to a lone full stop.
    if (end.hasMatch() && end.capturedStart() > 0)
        sentence.truncate(end.capturedStart() + 1);
    if (sentence.size() > maxLength) {
        // Leaves room for the dots: with a maxLength of 220, a longer sentence keeps its first 217
        // characters, less any trailing spaces.
        sentence.truncate(std::max(0, maxLength - 3));
        while (!sentence.isEmpty() && sentence.back().isSpace())
            sentence.chop(1);
        sentence += QStringLiteral("...");
    }
    return sentence;
}

// The order of the branches matters, since a line that fits several goes to the first. Later
// matches overwrite critical, centre, mass and slices, while circle keeps its first line.
StatusSummary summarizeStatus(const QString &text) {
    StatusSummary summary;
    // Stays set once a result line is met, and addLine then copies to resultLines too. A branch
    // that sets it does so before its own addLine, so the line that opens the result is kept as
    // well.
    bool resultSeen = false;
    QString critical, centre, mass, slices, circle;

    const auto addLine = [&summary, &resultSeen](const QString &line) {
        if (line.isEmpty())
            return;
        if (!summary.lines.contains(line))
            summary.lines << line;
        // Checked apart from lines: a line seen before the result and again after it stands once
        // in lines but still enters resultLines.
        if (resultSeen && !summary.resultLines.contains(line))
            summary.resultLines << line;
    };
    // alerts and alertIsError grow together, so one index serves both. A repeated alert keeps the
    // error flag it was first raised with.
    const auto raise = [&summary](const QString &alert, bool error) {
        if (summary.alerts.contains(alert))
            return;
        summary.alerts << alert;
        summary.alertIsError << error;
    };

    const QStringList parts = text.split(QLatin1Char('\n'));
    for (const QString &part : parts) {
        const QString line = part.trimmed();
        if (line.isEmpty())
            continue;
        QRegularExpressionMatch m;
        if ((m = runlog::compiled<runlog::summaryCriticalFound>().match(line)).hasMatch()) {
            critical = QStringLiteral("%1: Bishop (screening) %2").arg(m.captured(1), m.captured(2));
            resultSeen = true;
        } else if ((m = runlog::compiled<runlog::summaryCircleCentre>().match(line)).hasMatch()) {
            centre = QStringLiteral("centre (%1), R %2 m").arg(m.captured(1), m.captured(2));
            resultSeen = true;
        } else if ((m = runlog::compiled<runlog::summarySlidingMass>().match(line)).hasMatch()) {
            mass = QStringLiteral("Sliding mass %1 m2, deepest %2 m").arg(m.captured(1), m.captured(2));
        } else if ((m = runlog::compiled<runlog::summaryCutInto>().match(line)).hasMatch()) {
            slices = QStringLiteral("%1 slices (target %2)").arg(m.captured(1), m.captured(2));
        } else if (startsWith(line, runlog::choicePrefix)) {
            if (circle.isEmpty())
                circle = firstSentence(line, 220);
        } else if (startsWith(line, runlog::searchSettingsStart) || startsWith(line, runlog::gridSearchFirstStart) ||
                   startsWith(line, runlog::enclosingStart) || startsWith(line, runlog::ownPointsStart) ||
                   startsWith(line, runlog::twoStartsStart)) {
            // Settings and the optimisation's detail: the compact log has them.
        } else if ((m = runlog::compiled<runlog::summaryReported>().match(line)).hasMatch()) {
            resultSeen = true;
            // The line ends its sentence right after the final F.S., and the number's pattern takes
            // that full stop too.
            QString finalFs = m.captured(3);
            if (finalFs.endsWith(QLatin1Char('.')))
                finalFs.chop(1);
            addLine(QStringLiteral("Optimize (two starts): %1 reported, start %2 -> %3")
                        .arg(m.captured(1), m.captured(2), finalFs));
        } else if ((m = runlog::compiled<runlog::summaryOptimization>().match(line)).hasMatch() ||
                   (m = runlog::compiled<runlog::summaryOptimizationShort>().match(line)).hasMatch()) {
            // m holds the match of whichever pattern fitted, the short one being tried only when
            // the other fails. Both must therefore capture start, result and percentage in the
            // same order.
            resultSeen = true;
            addLine(QStringLiteral("Optimize: start %1 -> %2 (%3% lower)")
                        .arg(m.captured(1), m.captured(2), m.captured(3)));
        } else if ((m = runlog::compiled<runlog::summaryPolyline>().match(line)).hasMatch()) {
            QString built = QStringLiteral("Polyline surface, %1 slices, axis (%2): F.S. %3 (%4)")
                                .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
            const int crack = line.indexOf(latin(runlog::crackAtPhrase));
            if (crack >= 0) {
                QString crackText = firstSentence(line.mid(crack), 220);
                // Drops the last character, the full stop of a complete sentence, because the text
                // becomes the tail of the polyline line.
                crackText.chop(1);
                built += QStringLiteral("; ") + crackText;
            }
            resultSeen = true;
            addLine(built);
        } else if (runlog::compiled<runlog::summarySpecifiedCircle>().match(line).hasMatch()) {
            resultSeen = true;
            addLine(firstSentence(line, 220));
        } else if ((m = runlog::compiled<runlog::summaryNegativeNormal>().match(line)).hasMatch()) {
            // The alert is built up in pieces, for example "3 of 20 slices in tension (N < 0); a
            // tension crack about 1.2 m deep would cut it off." The reversed wording outranks the
            // gap wording when a line holds both, and either one makes the alert an error.
            QString alert = QStringLiteral("%1 of %2 slices in tension (N < 0)").arg(m.captured(1), m.captured(2));
            const bool reversed = contains(line, runlog::reversedPhrase);
            const bool gap = contains(line, runlog::gapPhrase);
            if (reversed)
                alert += QStringLiteral("; Bishop below Fellenius: not a number to rely on");
            else if (gap)
                alert += QStringLiteral("; more than a quarter: a gap in the model, not a mechanism");
            const QRegularExpressionMatch depth = runlog::compiled<runlog::summaryCrackDepth>().match(line);
            if (depth.hasMatch())
                alert += QStringLiteral("; a tension crack about %1 m deep would cut it off").arg(depth.captured(1));
            alert += QLatin1Char('.');
            raise(alert, reversed || gap);
        } else if (contains(line, runlog::pastThosePhrase)) {
            QString alert = firstSentence(line, 220);
            alert.chop(1);
            raise(alert + QStringLiteral("; the method of slices is less reliable there."), false);
        } else if (startsWith(line, runlog::restsOnBoundStart) || startsWith(line, runlog::reachesEndStart) ||
                   startsWith(line, runlog::poreWaterOffStart) || startsWith(line, runlog::checkSurfaceStart) ||
                   contains(line, runlog::didNotRunPhrase) || contains(line, runlog::alongSlidingPhrase)) {
            // Of the lines taken here, only those that begin with checkSurfaceStart are raised as
            // errors.
            raise(firstSentence(line, 220), startsWith(line, runlog::checkSurfaceStart));
        } else {
            // A line that no pattern knows is not lost: its first sentence is shown.
            addLine(firstSentence(line, 220));
        }
    }

    QStringList headlines;
    // The centre joins the critical line after a comma; without a critical line it gets a headline
    // of its own, starting with "Circle".
    if (!critical.isEmpty())
        headlines << (centre.isEmpty() ? critical : QStringLiteral("%1, %2").arg(critical, centre));
    else if (!centre.isEmpty())
        headlines << QStringLiteral("Circle ") + centre;
    QStringList massAndSlices;
    if (!mass.isEmpty())
        massAndSlices << mass;
    if (!slices.isEmpty())
        massAndSlices << slices;
    if (!massAndSlices.isEmpty())
        headlines << massAndSlices.join(QStringLiteral("; "));
    if (!circle.isEmpty())
        headlines << circle;

    // Put in front only after the loop, since one headline can draw on several lines of the log.
    summary.lines = headlines + summary.lines;
    summary.resultLines = headlines + summary.resultLines;
    // Alerts take their room from the lines: 3 alerts leave 5 lines, 7 or more leave one. Lines
    // are cut from the end, so the headlines go last. resultLines is not cut and can hold lines
    // that are no longer shown.
    const int most = std::max<int>(1, 8 - static_cast<int>(summary.alerts.size()));
    while (summary.lines.size() > most)
        summary.lines.removeLast();
    return summary;
}

QString statusSummaryHtml(const StatusSummary &summary) {
    QStringList html;
    // Breaks go in before the escaping. The other way round, a zero-width space could land inside
    // an entity such as &lt; and spoil it.
    for (const QString &line : summary.lines)
        html << breakLongWords(line).toHtmlEscaped();
    for (int i = 0; i < summary.alerts.size(); ++i) {
        // An alert without a flag of its own takes the colour of a plain warning, so a shorter
        // alertIsError is not read past its end.
        const bool error = i < summary.alertIsError.size() && summary.alertIsError.at(i);
        html << QStringLiteral("<span style='color:%1;'>%2</span>")
                    .arg(error ? QStringLiteral("#a00") : QStringLiteral("#a60"),
                         breakLongWords(summary.alerts.at(i)).toHtmlEscaped());
    }
    return html.join(QStringLiteral("<br>"));
}

// The alerts come first, in the wording summarizeStatus gives them, followed by the shallow and
// touches-ground lines in log order. A sentence already in the list is not added again.
QStringList cardWarnings(const QString &fullLog) {
    QStringList warnings = summarizeStatus(fullLog).alerts;
    for (const QString &part : fullLog.split(QLatin1Char('\n'))) {
        const QString line = part.trimmed();
        if (!startsWith(line, runlog::shallowStart) && !contains(line, runlog::touchesGroundPhrase))
            continue;
        const QString warning = firstSentence(line, 220);
        if (!warnings.contains(warning))
            warnings << warning;
    }
    return warnings;
}

// Repeats the alert conditions of summarizeStatus and the two extra ones of cardWarnings, so a new
// kind of warning has to be added here as well. Leading spaces make the prefix tests fail, while
// the phrases are found anywhere in the line.
bool isWarningLine(const QString &line) {
    return runlog::compiled<runlog::warningNegativeNormal>().match(line).hasMatch() ||
           contains(line, runlog::pastThosePhrase) || startsWith(line, runlog::restsOnBoundStart) ||
           startsWith(line, runlog::reachesEndStart) || startsWith(line, runlog::poreWaterOffStart) ||
           startsWith(line, runlog::checkSurfaceStart) || contains(line, runlog::didNotRunPhrase) ||
           startsWith(line, runlog::shallowStart) || contains(line, runlog::touchesGroundPhrase) ||
           contains(line, runlog::alongSlidingPhrase);
}

StatusLineSummary statusLineSummary(const QString &plainText) {
    const StatusSummary summary = summarizeStatus(plainText);
    StatusLineSummary result;
    result.lines = summary.lines;
    result.alerts = summary.alerts;
    // Taken from the uncapped list, so result lines cut from the display are still passed over.
    result.passOver = summary.resultLines;
    result.html = statusSummaryHtml(summary);
    return result;
}

} // namespace tarvelo
