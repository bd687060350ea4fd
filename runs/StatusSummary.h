#pragma once
// The status summary: a status message or a stored run log condensed into a few short lines and
// its warnings, read with the run log's own patterns (runs/RunLog.h).
#include "widgets/StatusLine.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvelo {

struct StatusSummary {
    // The headline lines first, then the others in log order; no two equal; at most
    // max(1, 8 - alerts) of them.
    QStringList lines;
    QStringList alerts;       // warnings in log order; no two equal
    QList<bool> alertIsError; // one per alert: true "#a00", false "#a60"
    // The lines of a run's result: the headlines and everything from the first result line on.
    QStringList resultLines;
};

StatusSummary summarizeStatus(const QString &text);
// The summary as rich text: lines, then alerts in their colours, joined by <br>; long words get
// break opportunities.
QString statusSummaryHtml(const StatusSummary &summary);
// The first sentence of the trimmed text ("F.S." does not end one), cut to maxLength with "...".
QString firstSentence(const QString &text, int maxLength);
// The warnings a case card shows for a run log.
QStringList cardWarnings(const QString &fullLog);
// A warning line of the run log (tested as given, not trimmed).
bool isWarningLine(const QString &line);

// The status line's summariser: summarizeStatus and statusSummaryHtml of a plain-text message,
// the result lines being those the one-line bar passes over.
StatusLineSummary statusLineSummary(const QString &plainText);

} // namespace tarvelo
