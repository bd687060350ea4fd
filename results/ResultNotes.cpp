/*
 * Builds the status-line clause in one pass over the cases, counting those that qualify and
 * collecting their distinct stamps.
 */
#include "results/ResultNotes.h"

#include <QCoreApplication>
#include <QStringList>

namespace tarvelo {

QString loadedResultsNote(const std::vector<AnalysisCase> &cases) {
    int counted = 0;
    QStringList stamps;
    for (const AnalysisCase &entry : cases) {
        if (!entry.criticalFs || !entry.fromFile)
            continue;
        ++counted;
        // Cases saved together share a stamp: it is named once, the case still counts.
        const QString stamp = QStringLiteral("computed %1, build %2").arg(entry.computedAt, entry.computedBuild);
        // Three qualifying cases, two of them with one stamp, give a count of 3 and two stamps.
        if (!stamps.contains(stamp))
            stamps << stamp;
    }
    if (counted == 0)
        return QString();
    // Both values go in through one arg call, so a %1 inside a stamp is not substituted again.
    return QCoreApplication::translate("tarvelo::ResultNotes",
                                       "; F.S. loaded from file for %1 case(s): %2 (run again to see the rows)")
        .arg(QString::number(counted), stamps.join(QStringLiteral("; ")));
}

} // namespace tarvelo
