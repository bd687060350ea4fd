// A model description that names a template job, built through the template command without
// showing the dialog: the field problems, the materials and cases checked on the section, and the
// window left as it was.
#include "WindowTestCase.h"

#include "app/TmdBuilt.h"
#include "descriptions/TmdReader.h"
#include "document/ProjectDocument.h"
#include "templates/TemplateDialog.h"

#include <QApplication>
#include <QUndoStack>

namespace {

// Builds a whole description as JSON text and parses it, so a test goes through the reader as a
// real file would. params, materials and cases are spliced in as raw JSON and must be valid
// fragments; job goes between quotes unescaped. The water levels Dry and High and the load Traffic
// are fixed here, so a case can refer to those names.
tarvelo::TmdDescription described(const std::string &params, const std::string &materials = "[]",
                                  const std::string &cases = R"([{"name": "Dry", "water": "Dry"}])",
                                  const std::string &job = "Road embankment") {
    const std::string text = R"({"format": "tarvelo-model-description", "schema_version": "0.1",
        "geometry": {"template": ")" +
                             job + R"(", "params": )" + params + R"(},
        "materials": )" + materials +
                             R"(, "water": [{"name": "Dry", "type": "none"},
                       {"name": "High", "type": "levels", "bank_level": 2}],
        "loads": [{"name": "Traffic", "type": "surcharge", "q": 10, "from_x": -2, "to_x": 2}],
        "cases": )" + cases + "}";
    // Reader issues are only logged, and the description is returned regardless. A test that
    // depends on a clean read has to check the result itself, as the jobIndex comparisons do.
    const tarvelo::TmdReadResult read = tarvelo::readTmd(text);
    for (const tarvelo::TmdIssue &issue : read.issues)
        qWarning("%s: %s", issue.path.c_str(), issue.message.c_str());
    return read.description;
}

} // namespace

// The tests share one pattern: take shape(), call onNewFromTemplate with both a description and a
// TmdBuilt, then check what was built and that shape() is unchanged. The result comes back through
// TmdBuilt, not through the window's document.
class TmdTemplateTest : public WindowTestCase {
    Q_OBJECT

private:
    // Everything the description road must leave alone.
    struct WindowShape {
        std::size_t points = 0;
        std::size_t regions = 0;
        int undoSteps = 0;
        bool modified = false;
        bool operator==(const WindowShape &other) const {
            return points == other.points && regions == other.regions && undoSteps == other.undoSteps &&
                   modified == other.modified;
        }
    };
    // The braces fill WindowShape by position, so this order must follow the order of its members.
    WindowShape shape() const {
        return {window_->document()->state().points.size(), window_->document()->state().regions.size(),
                window_->undoStack()->count(), window_->isWindowModified()};
    }
    // topLevelWidgets() lists hidden windows too, so a dialog that was created but never shown or
    // deleted is still found.
    static bool dialogLeftOver() {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<tarvelo::TemplateDialog *>(widget))
                return true;
        }
        return false;
    }

private Q_SLOTS:
    // A description's 0 in a template's field means what the field's label says: a wall pile's
    // shear capacity of 0 is "not checked" beside Ito-Matsui, and alone is refused with the
    // generator's sentence, never built into piles that carry nothing.
    void zeroMeansWhatTheFieldSays_data() {
        // The column names and types must match the QFETCH calls in zeroMeansWhatTheFieldSays,
        // which Qt Test runs once for each row added here.
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("refusal"); // empty: the section is built
        // This row also sets n_piles, since its refusal is about piles that were asked for; the
        // other rows give no pile count.
        QTest::newRow("retaining wall, section shear")
            << "Retaining wall (cantilever)"
            << R"({"n_piles": 2, "pile_shear_capacity": 0})"
            << "Could not build that section: Retaining wall: piles were asked for with no shear capacity and without "
               "Ito-Matsui. That combination generates piles that resist nothing at all, which reads as the piles "
               "having been ignored rather than as a deliberate choice. Give a capacity per pile, or switch to "
               "Ito-Matsui.";
        QTest::newRow("piling wall, section shear")
            << "Piling wall (spaced soldier piles)"
            << R"({"pile_shear_capacity": 0})"
            << "Could not build that section: Piling wall: no shear capacity was given and Ito-Matsui is off, which "
               "generates piles that resist nothing at all. On this template that leaves an unsupported vertical cut, "
               "and the factor of safety reported would be of the bare face rather than of the wall. Give a capacity "
               "per pile, or switch to Ito-Matsui.";
        // The same zero capacity as the row above, but with Ito-Matsui on, so an empty refusal
        // sends this row down the branch that inspects the built piles.
        QTest::newRow("piling wall, Ito-Matsui") << "Piling wall (spaced soldier piles)"
                                                 << R"({"pile_shear_capacity": 0, "pile_use_ito_matsui": true})"
                                                 << "";
        QTest::newRow("gabion on piles")
            << "River bank (gabion on piles)"
            << R"({"pile_shear_capacity": 0})"
            << "Could not build that section: River bank (gabion on piles): a pile under the gabion stack needs a "
               "positive length, shear capacity and spacing. The spacing is the OUT-OF-PLANE one, along the bank: the "
               "divisor from kN per pile to kN per metre run.";
    }
    void zeroMeansWhatTheFieldSays() {
        QFETCH(QString, job);
        QFETCH(QString, params);
        QFETCH(QString, refusal);
        // The materials and cases repeat the defaults only because job is the last parameter.
        tarvelo::TmdDescription description =
            described(params.toStdString(), "[]", R"([{"name": "Dry", "water": "Dry"}])", job.toStdString());
        // Confirms that the reader resolved the job name to the same position the dialog lists it
        // at, before the window relies on that index.
        QCOMPARE(description.jobIndex, tarvelo::TemplateDialog::jobNames().indexOf(job));
        const WindowShape before = shape();
        MainWindow::TmdBuilt built;
        window_->onNewFromTemplate(&description, &built);
        QVERIFY(shape() == before);
        if (!refusal.isEmpty()) {
            // Comparing the whole list requires this sentence to be the only message, word for
            // word.
            QCOMPARE(built.messages, QStringList{refusal});
            QVERIFY(built.section.reinforcements.empty());
            return;
        }
        QVERIFY2(built.messages.isEmpty(), qPrintable(built.messages.join(QLatin1Char('\n'))));
        // Without this check an empty list would let the loop below pass without testing a pile.
        QVERIFY(!built.section.reinforcements.empty());
        for (const slope_stability::Reinforcement &pile : built.section.reinforcements) {
            QCOMPARE(pile.capacity_mode, int(slope_stability::capacity_ito_matsui));
            // Against an expected 0.0 the tolerance of QCOMPARE shrinks to nothing, so the
            // capacity must be exactly zero, not replaced by a small positive value.
            QCOMPARE(pile.pile_shear_capacity, 0.0);
        }
    }

    void fieldProblems() {
        // Each value breaks one rule: 1 is a number, not a boolean; 5.557 lies within 0.1 to 200
        // but has three decimals; 3.0 is whole in value yet written as a real number, and is still
        // refused.
        tarvelo::TmdDescription description = described(R"({"has_water_table": 1, "height": 5.557, "n_layers": 3.0})");
        QCOMPARE(description.jobIndex, 0);
        // The reader refuses keys of no template field; a page without a row for a key is the
        // window's own problem.
        description.params.emplace_back("zz_width", 4);
        const WindowShape before = shape();
        MainWindow::TmdBuilt built;
        window_->onNewFromTemplate(&description, &built);
        // All four problems are expected from a single call, so the first one must not stop the
        // checking of the rest.
        QCOMPARE(built.messages,
                 QStringList({"geometry.params.has_water_table: must be true or false",
                              "geometry.params.height: 5.557 does not fit the window's field (0.1 to 200, 2 decimals)",
                              "geometry.params.n_layers: must be a whole number",
                              "geometry.params.zz_width: this window has no field for it"}));
        // A field problem leaves both the section and the cases empty.
        QVERIFY(built.section.regions.empty());
        QVERIFY(built.cases.empty());
        QVERIFY(shape() == before);
        QVERIFY(!dialogLeftOver());
    }

    void sectionAndCases() {
        // Of the two materials only Embankment names a region of this template. The first case
        // takes water Dry with the Traffic load, the second takes water High and no loads.
        tarvelo::TmdDescription description =
            described(R"({"height": 5, "n_layers": 1, "traffic_load": 0})",
                      R"([{"name": "Clay", "unit_weight": 18, "c": 5, "phi": 25},
                {"name": "Embankment", "unit_weight": 19, "c": 2, "phi": 32}])",
                      R"([{"name": "Dry", "water": "Dry", "loads": ["Traffic"]}, {"name": "Over", "water": "High"}])");
        const WindowShape before = shape();
        MainWindow::TmdBuilt built;
        window_->onNewFromTemplate(&description, &built);
        // The embankment stands 5 m above ground 0: a bank level of 2 is planned.
        QCOMPARE(
            built.messages,
            QStringList{"materials[0].name: \"Clay\" is not a region of this template (Embankment, Foundation 1)"});
        // One layer gives one foundation region beside the embankment, the same names the message
        // above lists.
        QCOMPARE(built.section.region_names, std::vector<std::string>({"Embankment", "Foundation 1"}));
        // Unlike a field problem, an unmatched material name is reported without stopping the
        // build: the regions and both cases are still there.
        QCOMPARE(built.cases.size(), std::size_t(2));
        QCOMPARE(built.cases[0].live_loads.size(), std::size_t(1));
        // The second case uses High, the water entry of type levels, and its pore mode must
        // reflect that.
        QCOMPARE(built.cases[1].pore_mode, 1);
        QVERIFY(shape() == before);
        QVERIFY(!dialogLeftOver());

        // Only the null pair is the plain command: one pointer alone does nothing.
        window_->onNewFromTemplate(&description, nullptr);
        QVERIFY(shape() == before);
    }
};

// Supplies a main() that creates the QApplication the widgets need and runs the test slots. The
// .moc include at the end is required because a Q_OBJECT class is declared in this source file.
QTEST_MAIN(TmdTemplateTest)
#include "moc_WindowTestCase.cpp"
#include "tst_tmdtemplate.moc"
