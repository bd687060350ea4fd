// The note after an open on the cases whose F.S. came from the file.
#include "results/ResultNotes.h"

#include <QtTest>

using tarvelo::AnalysisCase;

namespace {

AnalysisCase loaded(const QString &name, std::optional<double> fs, bool fromFile, const QString &at,
                    const QString &build) {
    AnalysisCase entry;
    entry.name = name;
    entry.criticalFs = fs;
    entry.fromFile = fromFile;
    entry.computedAt = at;
    entry.computedBuild = build;
    return entry;
}

} // namespace

class TestResultNotes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadedResultsNote();
};

void TestResultNotes::loadedResultsNote() {
    const QString at = QStringLiteral("2026-03-01T10:00:00");
    const QString later = QStringLiteral("2026-03-02T09:30:00");
    const QString build = QStringLiteral("057430a");

    // Two cases saved together share their stamp: both count, the stamp is named once.
    const std::vector<AnalysisCase> cases{
        loaded("A", 1.4, true, at, build),
        loaded("B", 1.2, true, at, build),
        loaded("C", std::nullopt, true, later, build), // its F.S. was dropped since
        loaded("D", 1.1, false, later, build),         // computed since the open
        loaded("E", 1.6, true, later, build),
    };
    QCOMPARE(tarvelo::loadedResultsNote(cases),
             QStringLiteral("; F.S. loaded from file for 3 case(s): computed %1, build %2; computed %3, build %2 "
                            "(run again to see the rows)")
                 .arg(at, build, later));

    QCOMPARE(tarvelo::loadedResultsNote({cases[2], cases[3]}), QString());
    QCOMPARE(tarvelo::loadedResultsNote({}), QString());
}

QTEST_MAIN(TestResultNotes)
#include "tst_resultnotes.moc"
