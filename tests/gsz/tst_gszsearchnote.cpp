// The search page's from-file note without a page or a window: it names the imported search
// settings that the document's records still hold at the file's values.
#include "document/ProjectDocument.h"
#include "gsz/GszImport.h"

#include <QtTest>

#include <functional>

namespace {

// The test compares whole strings in list order, so a change to the note's wording, its
// two-decimal rounding or the order area, depth, limits, polygon must be repeated here.
const QString kArea = QStringLiteral("min sliding area 0.00 m2 (a drawn section: 1.00; SLOPE/W has none)");
const QString kDepth = QStringLiteral("min sliding depth 0.50 m (a drawn section: 0.10)");
const QString kLimits = QStringLiteral("slip limits x 5.00 to 35.00 (a drawn section: off)");
const QString kPolygon = QStringLiteral("the search polygon (a drawn section: off)");

using Edit = std::function<void(tarvelo::AnalysisSettings &)>;

} // namespace

// QFETCH and addColumn carry an Edit through QVariant, which needs this declaration; it must stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class TestGszSearchNote : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesWhatTheRecordsStillHold_data();
    void namesWhatTheRecordsStillHold();
};

// Each row pairs one change to the imported settings with the items that must remain; every row
// after the first loses exactly one item.
void TestGszSearchNote::namesWhatTheRecordsStillHold_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("all as imported") << Edit([](tarvelo::AnalysisSettings &) {})
                                     << QStringList{kArea, kDepth, kLimits, kPolygon};
    QTest::newRow("area changed") << Edit([](tarvelo::AnalysisSettings &a) { a.filters.minSlidingArea = 1.0; })
                                  << QStringList{kDepth, kLimits, kPolygon};
    QTest::newRow("depth changed") << Edit([](tarvelo::AnalysisSettings &a) { a.filters.minSlidingDepth = 0.3; })
                                   << QStringList{kArea, kLimits, kPolygon};
    // One moved end is enough to drop the whole limits item: the left limit still equals the
    // file's 5, but 36 no longer matches 35.
    QTest::newRow("a limit moved") << Edit([](tarvelo::AnalysisSettings &a) { a.filters.limitRight = 36.0; })
                                   << QStringList{kArea, kDepth, kPolygon};
    // The limits keep the file's 5 and 35 here; switching them off alone drops the item.
    QTest::newRow("limits off") << Edit([](tarvelo::AnalysisSettings &a) { a.filters.limitsEnabled = false; })
                                << QStringList{kArea, kDepth, kPolygon};
    QTest::newRow("polygon off") << Edit([](tarvelo::AnalysisSettings &a) { a.search.gridPolygonEnabled = false; })
                                 << QStringList{kArea, kDepth, kLimits};
}

void TestGszSearchNote::namesWhatTheRecordsStillHold() {
    QFETCH(Edit, edit);
    QFETCH(QStringList, items);
    tarvelo::ProjectDocument document;
    tarvelo::ProjectState &state = document.edit();
    state.importSource.file = QStringLiteral("slope.gsz");
    // The file's values as JSON; the records set below repeat them, so before the edit all four
    // items match.
    state.importSource.settings =
        R"({"min_sliding_area":0,"min_sliding_depth":0.5,"slip_limits":[5,35],"grid_polygon":true})";
    tarvelo::AnalysisSettings &analysis = state.analysis;
    analysis.filters.minSlidingArea = 0.0;
    analysis.filters.minSlidingDepth = 0.5;
    analysis.filters.limitsEnabled = true;
    analysis.filters.limitLeft = 5.0;
    analysis.filters.limitRight = 35.0;
    analysis.search.gridPolygonEnabled = true;
    // Runs after the records are filled, or the assignments above would overwrite the row's
    // change.
    edit(analysis);

    const tarvelo::GszSearchNote note(document, nullptr);
    QCOMPARE(note.fromGszSettings(), items);

    // A case that was not imported has nothing to name.
    document.edit().importSource.settings.clear();
    // The same note object now answers differently, so it must read the document at each call, not
    // keep a list from its construction. The file name is still set; empty settings alone leave
    // nothing to name.
    QVERIFY(note.fromGszSettings().isEmpty());
}

QTEST_GUILESS_MAIN(TestGszSearchNote)
#include "tst_gszsearchnote.moc"
