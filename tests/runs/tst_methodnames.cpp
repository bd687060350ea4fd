// The words shown for the engine's methods and refusal codes, and the all-methods analysis that
// names why a method gave no factor of safety.
#include "runs/MethodNames.h"

#include "engine/search.h"

#include <QTest>

using namespace tarvelo;
namespace ss = slope_stability;

namespace {

// Circular slices whose mass would have to slide uphill: the methods refuse them.
std::vector<ss::Slice> upslopeSlices() {
    std::vector<ss::Slice> slices(5);
    for (std::size_t i = 0; i < slices.size(); ++i) {
        ss::Slice &s = slices[i];
        s.circular = true;
        s.weight = 100.0 + 10.0 * static_cast<double>(i);
        s.alpha = -0.3;
        s.base_length = 2.0;
        s.width = 1.9;
        s.half_height = 1.0;
        s.cohesion = 10.0;
        s.phi = 0.5;
        s.shear_arm = 10.0;
        s.weight_arm = -3.0;
    }
    return slices;
}

} // namespace

class TestMethodNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void methodNames() {
        QCOMPARE(methodDisplayName(ss::Method::fellenius), QStringLiteral("Fellenius (Ordinary)"));
        QCOMPARE(methodDisplayName(ss::Method::bishop), QStringLiteral("Bishop Simplified"));
        QCOMPARE(methodDisplayName(ss::Method::janbu), QStringLiteral("Janbu Simplified"));
        QCOMPARE(methodDisplayName(ss::Method::spencer), QStringLiteral("Spencer"));
        QCOMPARE(methodDisplayName(ss::Method::morgenstern_price), QStringLiteral("Morgenstern-Price"));
        QCOMPARE(methodDisplayName(static_cast<ss::Method>(9)), QStringLiteral("?"));
    }

    void refusalNames_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        for (const char *code : {"NoBracket", "NoEvaluation", "NoVerifiedRoot", "StartDependent"})
            QTest::newRow(code) << QString::fromLatin1(code) << QStringLiteral("No convergence");
        QTest::newRow("NetDriving") << QStringLiteral("NetDriving") << QStringLiteral("Net Driving");
        QTest::newRow("Inadmissible") << QStringLiteral("Inadmissible") << QStringLiteral("Inadmissible");
        QTest::newRow("Resistance") << QStringLiteral("Resistance") << QStringLiteral("Resistance");
        QTest::newRow("exit range") << QStringLiteral("exit outside exit range")
                                    << QStringLiteral("exit outside exit range");
        QTest::newRow("BishopAbove20") << QStringLiteral("BishopAbove20") << QStringLiteral("Bishop Above 20");
        QTest::newRow("AboveCrackLine") << QStringLiteral("AboveCrackLine") << QStringLiteral("Above Crack Line");
        QTest::newRow("other capitals") << QStringLiteral("noBracket") << QStringLiteral("noBracket");
        QTest::newRow("unknown GLE code") << QStringLiteral("?") << QStringLiteral("?");
        QTest::newRow("unknown trial code")
            << QStringLiteral("unknown trial refusal") << QStringLiteral("unknown trial refusal");
    }

    void refusalNames() {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(refusalDisplayName(code), text);
    }

    void everyEngineCodeHasWords() {
        // A code the table misses would come back as the engine's name.
        for (int code = 0; code < ss::trial_refusal_count; ++code) {
            const auto refusal = static_cast<ss::TrialRefusal>(code);
            const QString name = QString::fromUtf8(ss::trial_refusal_name(refusal));
            if (refusal != ss::TrialRefusal::ExitOutsideExitRange)
                QVERIFY2(refusalDisplayName(name) != name, qPrintable(name));
        }
        for (int code = 0; code < 8; ++code) {
            const auto refusal = static_cast<ss::GLERefusal>(code);
            const QString name = QString::fromUtf8(ss::gle_refusal_name(refusal));
            QCOMPARE(refusalDisplayName(refusal), refusalDisplayName(name));
            if (refusal != ss::GLERefusal::Inadmissible && refusal != ss::GLERefusal::Resistance)
                QVERIFY2(refusalDisplayName(refusal) != name, qPrintable(name));
        }
        QCOMPARE(refusalDisplayName(static_cast<ss::GLERefusal>(42)), QStringLiteral("?"));
    }

    void failedMethodsAreNamedAndExplained() {
        const ss::AnalyzeOptions options;
        std::map<ss::Method, MethodRefusal> refusals;
        refusals[ss::Method::janbu] = {QStringLiteral("stale"), QStringLiteral("from an earlier run")};
        const auto results = analyzeAllMethodsExplained(upslopeSlices(), options, &refusals);
        const auto engine = ss::analyze_all_methods(upslopeSlices(), options);
        QCOMPARE(results.size(), engine.size());
        int explained = 0;
        for (std::size_t i = 0; i < results.size(); ++i) {
            const auto &[method, result] = results[i];
            QCOMPARE(method, engine[i].first);
            if (!result.note) {
                QCOMPARE(result.name, engine[i].second.name); // a result with an F.S. is untouched
                continue;
            }
            QCOMPARE(QString::fromStdString(result.name), methodDisplayName(method));
            if (result.refusal) {
                ++explained;
                QCOMPARE(refusals.at(method).refusal, refusalDisplayName(*result.refusal));
                QCOMPARE(refusals.at(method).detail, QString::fromStdString(*result.note));
            }
        }
        QVERIFY(explained > 0);

        // Without a map the names are still the plain ones.
        for (const auto &[method, result] : analyzeAllMethodsExplained(upslopeSlices(), options, nullptr))
            QCOMPARE(QString::fromStdString(result.name), methodDisplayName(method));
    }

    void failuresWithoutACodeGetNoEntry() {
        // Bishop and Fellenius refuse a surface that is not a circle without a GLE code.
        auto slices = upslopeSlices();
        for (auto &s : slices)
            s.circular = false;
        std::map<ss::Method, MethodRefusal> refusals;
        const auto results = analyzeAllMethodsExplained(slices, ss::AnalyzeOptions{}, &refusals);
        for (const auto &[method, result] : results) {
            if (result.note && !result.refusal)
                QVERIFY(refusals.find(method) == refusals.end());
            if (result.note)
                QCOMPARE(QString::fromStdString(result.name), methodDisplayName(method));
        }
        QVERIFY(results[static_cast<std::size_t>(ss::Method::bishop)].second.note.has_value());
        QVERIFY(!results[static_cast<std::size_t>(ss::Method::bishop)].second.refusal.has_value());
    }
};

QTEST_MAIN(TestMethodNames)
#include "tst_methodnames.moc"
