// The generated water line without a window (the flat lines, rapid drawdown in both directions,
// its refusals and remarks, the simplification) and its dialog on its own.
#include "inputs/GeneratedWaterLine.h"
#include "inputs/WaterLineDialog.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Line = std::vector<std::pair<double, double>>;
using tarvelo::WaterLineKind;

// A bank from y = 10 down to a river bed at y = 0, x from 0 to 40.
tarvelo::WaterLineSection bank(bool rightToLeft = false) {
    tarvelo::WaterLineSection s;
    s.ground = {{0, 10}, {20, 0}, {40, 0}};
    s.xMin = 0;
    s.xMax = 40;
    s.yMin = 0;
    s.yMax = 10;
    // The same bank mirrored about x = 0: each x changes sign and the points are put in reverse,
    // so that x still rises along the list.
    if (rightToLeft) {
        s.ground = {{-40, 0}, {-20, 0}, {0, 10}};
        s.xMin = -40;
        s.xMax = 0;
        s.rightToLeft = true;
    }
    return s;
}

// Walks the line backwards while changing the sign of x, so {0, 8}, {2, 8} becomes {-2, 8}, {0, 8}
// and x still rises.
Line mirrored(const Line &line) {
    Line out;
    for (auto it = line.rbegin(); it != line.rend(); ++it)
        out.emplace_back(-it->first, it->second);
    return out;
}

} // namespace

// Makes the two types known to Qt's metatype system, which carries the values of the test data
// columns. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(tarvelo::WaterLineSection)
Q_DECLARE_METATYPE(tarvelo::WaterLevels)

class TestGeneratedWaterLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusals_data();
    void refusals();
    void flatLinesSpanTheSection();
    void rapidDrawdownMirrorsForARightToLeftSection();
    void risesOfAMillimetreAreRemarked();
    void simplifiesOnlyStraightStretches();
    void dialogShowsWhyInRedAndDisablesGenerate();
    void dialogDepthOnlyForRapidDrawdown();
};

void TestGeneratedWaterLine::refusals_data() {
    QTest::addColumn<tarvelo::WaterLineSection>("section");
    QTest::addColumn<tarvelo::WaterLevels>("levels");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("error");

    tarvelo::WaterLineSection onePoint = bank();
    onePoint.ground.resize(1);
    tarvelo::WaterLineSection noWidth = bank();
    noWidth.xMax = noWidth.xMin;
    tarvelo::WaterLineSection tall = bank();
    tall.yMax = 20;
    const QString first = QStringLiteral("Draw the cross section first.");
    QTest::newRow("one ground point") << onePoint << tarvelo::WaterLevels{8, 5, 2} << 0 << first;
    QTest::newRow("no width") << noWidth << tarvelo::WaterLevels{8, 5, 2} << 0 << first;
    QTest::newRow("normal above high") << bank() << tarvelo::WaterLevels{10, 12, 8} << 0
                                       << QStringLiteral("The levels must not rise from HWL to LWL: LWL ≤ NWL ≤ HWL.");
    // Comparisons with NaN are false, so a check written as "refuse when NWL > HWL" would let this
    // row pass; the levels have to be shown to be in order.
    QTest::newRow("not a number") << bank() << tarvelo::WaterLevels{8, std::nan(""), 2} << 0
                                  << QStringLiteral("The levels must not rise from HWL to LWL: LWL ≤ NWL ≤ HWL.");
    QTest::newRow("all equal") << bank() << tarvelo::WaterLevels{5, 5, 5} << 0 << QString();
    // 5e-10 m over yMax = 20 still counts as inside, so a rounding error at the edge causes no
    // refusal. An empty error means that a line must come back.
    QTest::newRow("a hair over the top") << tall << tarvelo::WaterLevels{20 + 5e-10, 5, 2} << 0 << QString();
    QTest::newRow("HWL over the top")
        << tall << tarvelo::WaterLevels{21, 5, 2} << 0
        << QStringLiteral("HWL (21.000 m) is outside the section, which runs from y = 0.000 to 20.000 m.");
    QTest::newRow("HWL and LWL outside, HWL told")
        << tall << tarvelo::WaterLevels{21, 5, -3} << 0
        << QStringLiteral("HWL (21.000 m) is outside the section, which runs from y = 0.000 to 20.000 m.");
    // The test gives each row a depth of 5 m. The line runs 5 m under the face, so to be at y = 8
    // it needs the face at 8 + 5 = 13, and the ground ends at 10.
    QTest::newRow("drawdown too deep")
        << bank() << tarvelo::WaterLevels{8, 5, 2} << 3
        << QStringLiteral("Water: 5 m below the slope face, the bank level (y = 8 m) would have to meet the face at "
                          "y = 13 m, above its top (y = 10 m), so the line cannot be drawn. Give a smaller depth.");
}

void TestGeneratedWaterLine::refusals() {
    QFETCH(tarvelo::WaterLineSection, section);
    QFETCH(tarvelo::WaterLevels, levels);
    QFETCH(int, kind);
    QFETCH(QString, error);
    // Both texts are filled beforehand to see that they are cleared: why must come back empty
    // after a success, and notes in each row.
    QString why = QStringLiteral("stale");
    QString notes = QStringLiteral("stale");
    const auto line = tarvelo::generatedWaterLine(static_cast<WaterLineKind>(kind), levels, 5.0, section, &why, &notes);
    QCOMPARE(why, error);
    QCOMPARE(line.has_value(), error.isEmpty());
    QVERIFY(notes.isEmpty());
}

void TestGeneratedWaterLine::flatLinesSpanTheSection() {
    tarvelo::WaterLineSection s = bank();
    // The left edge moves to -5 along with the first ground point, so a line that started at x = 0
    // would be noticed. The depth of 3 m has no effect on a flat line, which lies at the NWL of 5.
    s.xMin = -5;
    s.ground.front().first = -5;
    const auto line = tarvelo::generatedWaterLine(WaterLineKind::NWL, {8, 5, 2}, 3.0, s, nullptr, nullptr);
    QVERIFY(line);
    QCOMPARE(*line, (Line{{-5, 5}, {40, 5}}));
}

void TestGeneratedWaterLine::rapidDrawdownMirrorsForARightToLeftSection() {
    const tarvelo::WaterLevels levels{8, 5, 2};
    // Under the face the line is y = 10 - x / 2 - 1, which reaches HWL = 8 at x = 2 and LWL = 2 at
    // x = 14. Outside that stretch it is flat.
    const auto leftToRight = tarvelo::generatedWaterLine(WaterLineKind::RDD, levels, 1.0, bank(), nullptr, nullptr);
    const auto rightToLeft = tarvelo::generatedWaterLine(WaterLineKind::RDD, levels, 1.0, bank(true), nullptr, nullptr);
    QVERIFY(leftToRight && rightToLeft);
    // 1 m under the 2:1 face: the bank level from x = 2, the river level at x = 14.
    QCOMPARE(*leftToRight, (Line{{0, 8}, {2, 8}, {14, 2}, {40, 2}}));
    QCOMPARE(*rightToLeft, mirrored(*leftToRight));
}

void TestGeneratedWaterLine::risesOfAMillimetreAreRemarked() {
    for (const bool rightToLeft : {false, true}) {
        // From y = 0.5 the ground rises by 0.001 m or by 0.0009 m, and only the first is remarked.
        for (const double top : {0.501, 0.5009}) {
            tarvelo::WaterLineSection s;
            s.ground = {{0, 10}, {10, 0.5}, {12, top}, {22, 0}};
            s.xMin = 0;
            s.xMax = 22;
            s.yMax = 10;
            if (rightToLeft) {
                s.ground = mirrored(s.ground);
                s.xMin = -22;
                s.xMax = 0;
                s.rightToLeft = true;
            }
            QString notes;
            // With depth 0 the line follows the ground between the levels 8 and 0.25. LWL has to
            // lie below the dip at y = 0.5, or the line would level off before it reached the
            // rise.
            const auto line = tarvelo::generatedWaterLine(WaterLineKind::RDD, {8, 4, 0.25}, 0.0, s, nullptr, &notes);
            QVERIFY(line);
            const QString expected =
                top == 0.501 ? (rightToLeft ? QStringLiteral("The ground rises between x = -12.000 and -10.000 m "
                                                             "(0.001 m): the line goes down with it there.")
                                            : QStringLiteral("The ground rises between x = 10.000 and 12.000 m "
                                                             "(0.001 m): the line goes down with it there."))
                             : QString();
            QCOMPARE(notes, expected);
            // Equal x is allowed, so the line may have a vertical step but must not turn back.
            for (std::size_t i = 1; i < line->size(); ++i)
                QVERIFY((*line)[i].first >= (*line)[i - 1].first);
        }
    }
}

void TestGeneratedWaterLine::simplifiesOnlyStraightStretches() {
    // {1, 1} lies on the straight from {0, 0} to {2, 2} and goes, while {2, 2} is a corner and
    // stays. In the next case the repeated point goes as well.
    QCOMPARE(tarvelo::simplifiedWaterLine({{0, 0}, {1, 1}, {2, 2}, {3, 0}}, 1e-9), (Line{{0, 0}, {2, 2}, {3, 0}}));
    QCOMPARE(tarvelo::simplifiedWaterLine({{0, 0}, {1, 0}, {1, 0}, {2, 0}}, 1e-9), (Line{{0, 0}, {2, 0}}));
    QCOMPARE(tarvelo::simplifiedWaterLine({{0, 0}, {5, 1}}, 1e-9), (Line{{0, 0}, {5, 1}}));
}

void TestGeneratedWaterLine::dialogShowsWhyInRedAndDisablesGenerate() {
    WaterLineDialog dialog(bank(), {8, 5, 2});
    // Made after the dialog, so it counts only the signals caused by the changes below.
    QSignalSpy previews(&dialog, &WaterLineDialog::previewChanged);
    auto *generate = dialog.findChild<QPushButton *>(QStringLiteral("waterLineGenerate"));
    auto *why = dialog.findChild<QLabel *>(QStringLiteral("waterLineWhy"));
    QVERIFY(generate->isEnabled());
    QCOMPARE(dialog.preview, (Line{{0, 8}, {40, 8}}));

    // The line drawn is the HWL one, yet NWL = 9 above HWL = 8 refuses it: the levels are checked
    // together, whichever of them is chosen.
    dialog.findChild<QDoubleSpinBox *>(QStringLiteral("waterNWL"))->setValue(9);
    QVERIFY(!generate->isEnabled());
    QCOMPARE(why->text(), QStringLiteral("The levels must not rise from HWL to LWL: LWL ≤ NWL ≤ HWL."));
    QCOMPARE(why->styleSheet(), QStringLiteral("color: #a00;"));
    QVERIFY(dialog.preview.empty());
    QCOMPARE(previews.count(), 1);
    // A refusal is signalled too, with an empty line, so that a view following the signal can drop
    // the old one.
    QVERIFY(previews.last().at(0).value<Line>().empty());
}

void TestGeneratedWaterLine::dialogDepthOnlyForRapidDrawdown() {
    WaterLineDialog dialog(bank(), {8, 5, 2});
    auto *depth = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("waterDepth"));
    QVERIFY(!depth->isEnabled());
    // setValue works on a disabled field too. The depth is held without changing the flat line,
    // and comes into use once RDD is checked, giving the same points as the 1 m drawdown tested
    // above.
    depth->setValue(1);
    QCOMPARE(dialog.preview, (Line{{0, 8}, {40, 8}}));
    dialog.findChild<QRadioButton *>(QStringLiteral("waterLineRDD"))->setChecked(true);
    QVERIFY(depth->isEnabled());
    QCOMPARE(dialog.kind(), WaterLineKind::RDD);
    QCOMPARE(dialog.preview, (Line{{0, 8}, {2, 8}, {14, 2}, {40, 2}}));
    // The depth is still 1, but LWL gives a flat line again, at y = 2.
    dialog.findChild<QRadioButton *>(QStringLiteral("waterLineLWL"))->setChecked(true);
    QVERIFY(!depth->isEnabled());
    QCOMPARE(dialog.preview, (Line{{0, 2}, {40, 2}}));
}

QTEST_MAIN(TestGeneratedWaterLine)
#include "tst_generatedwaterline.moc"
