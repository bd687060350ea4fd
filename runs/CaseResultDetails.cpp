#include "runs/CaseResultDetails.h"

#include "runs/RunLog.h"
#include "runs/StatusSummary.h"

#include <QRegularExpression>

namespace tarvelo {

void recordCaseResultDetails(AnalysisCase &openCase, const QString &statusText) {
    openCase.clearResultDetails();
    // A case without a result keeps no run log.
    if (!openCase.criticalFs)
        return;
    openCase.fullLog = statusText;
    openCase.warnings = cardWarnings(statusText);
    // The log's own sliding-mass line (the last one written, as the summary reads it). The
    // surface ends are not written in the log, so they stay empty here.
    for (const QString &part : statusText.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = runlog::compiled<runlog::summarySlidingMass>().match(part.trimmed());
        if (!m.hasMatch())
            continue;
        bool massOk = false;
        bool depthOk = false;
        const double mass = m.captured(1).toDouble(&massOk);
        const double depth = m.captured(2).toDouble(&depthOk);
        openCase.slidingMass = massOk ? std::optional<double>(mass) : std::nullopt;
        openCase.deepestSlice = depthOk ? std::optional<double>(depth) : std::nullopt;
    }
}

} // namespace tarvelo
