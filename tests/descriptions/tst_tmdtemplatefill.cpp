// Filling a template page's editors from a description's parameters, and the problems of the
// section built from it.
#include "descriptions/TmdTemplateFill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QtTest>

#include <map>
#include <memory>

namespace {

// A page like the template dialog's: a real field with 2 decimals, a count, a check and a choice.
struct Page {
    // The ranges and the decimals set here are quoted word for word in refusedValues_data ("0.1 to
    // 200, 2 decimals", "1 to 20"), so both places change together.
    Page() {
        real.setRange(0.1, 200);
        real.setDecimals(2);
        count.setRange(1, 20);
        // The order matters: false picks entry 0 and true picks entry 1.
        choice.addItems({QStringLiteral("Shear"), QStringLiteral("Ito-Matsui")});
    }
    // Finds the editor for a parameter key. An unknown key gives nullptr, which fillTemplateFields
    // reports as a parameter the window has no field for.
    QWidget *field(const std::string &key) {
        const std::map<std::string, QWidget *> editors = {
            {"height", &real}, {"n_layers", &count}, {"has_water_table", &check}, {"use_im", &choice}};
        const auto found = editors.find(key);
        return found == editors.end() ? nullptr : found->second;
    }
    QDoubleSpinBox real;
    QSpinBox count;
    QCheckBox check;
    QComboBox choice;
};

// Fills the page from the given parameters and returns the problems, an empty list when each was
// accepted. The lookup refers to the caller's page, so the tests read the results from its
// editors.
QStringList fill(Page &page, std::vector<std::pair<std::string, nlohmann::json>> params) {
    tarvelo::TmdDescription description;
    description.params = std::move(params);
    return tarvelo::fillTemplateFields(description, [&page](const std::string &key) { return page.field(key); });
}

} // namespace

class TmdTemplateFillTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void acceptedValues() {
        Page page;
        QCOMPARE(fill(page, {{"has_water_table", true}, {"height", 5.25}, {"n_layers", 3}, {"use_im", true}}),
                 QStringList());
        QVERIFY(page.check.isChecked());
        QCOMPARE(page.real.value(), 5.25);
        QCOMPARE(page.count.value(), 3);
        QCOMPARE(page.choice.currentIndex(), 1);
        // An integer is a number for a real field; false clears and picks the first entry.
        QCOMPARE(fill(page, {{"has_water_table", false}, {"height", 7}, {"use_im", false}}), QStringList());
        QVERIFY(!page.check.isChecked());
        QCOMPARE(page.real.value(), 7.0);
        QCOMPARE(page.choice.currentIndex(), 0);
    }

    void refusedValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("problem");
        // The places take the key, the value as the JSON writes it, and the limits of the field.
        const QString fits = QStringLiteral("geometry.params.%1: %2 does not fit the window's field (%3)");
        // 5.555 is within the range, but a box with 2 decimals would have to round it, so it is
        // refused.
        QTest::newRow("third decimal") << "height"
                                       << "5.555" << fits.arg("height", "5.555", "0.1 to 200, 2 decimals");
        QTest::newRow("above range") << "height"
                                     << "250" << fits.arg("height", "250", "0.1 to 200, 2 decimals");
        QTest::newRow("real as text") << "height"
                                      << "\"5\""
                                      << "geometry.params.height: must be a number";
        // The JSON type decides and not the value: 3.0 is parsed as a float and is refused,
        // although it equals 3.
        QTest::newRow("count as float") << "n_layers"
                                        << "3.0"
                                        << "geometry.params.n_layers: must be a whole number";
        QTest::newRow("count out of range") << "n_layers"
                                            << "21" << fits.arg("n_layers", "21", "1 to 20");
        // This is 2 to the power 32, which would become 0 if cut to 32 bits; the message must
        // still quote the whole number.
        QTest::newRow("count past int") << "n_layers"
                                        << "4294967296" << fits.arg("n_layers", "4294967296", "1 to 20");
        QTest::newRow("check as 1") << "has_water_table"
                                    << "1"
                                    << "geometry.params.has_water_table: must be true or false";
        QTest::newRow("choice as 1") << "use_im"
                                     << "1"
                                     << "geometry.params.use_im: must be true or false";
        QTest::newRow("no field") << "crest"
                                  << "1"
                                  << "geometry.params.crest: this window has no field for it";
    }
    void refusedValues() {
        QFETCH(QString, key);
        QFETCH(QString, json);
        QFETCH(QString, problem);
        Page page;
        // The value is parsed from text so that the parser sets its type, keeping 3 apart from 3.0
        // and 5 apart from "5".
        QCOMPARE(fill(page, {{key.toStdString(), nlohmann::json::parse(json.toStdString())}}), QStringList{problem});
    }

    void everyProblemTogether() {
        Page page;
        // One problem for each parameter: a number for a check, a third decimal, a float for a
        // count and an unknown key. A refusal does not stop the ones after it from being looked
        // at.
        QCOMPARE(fill(page, {{"has_water_table", 1}, {"height", 5.557}, {"n_layers", 3.0}, {"zz", true}}).size(), 4);
        QCOMPARE(page.real.value(), 5.56); // kept as the box adjusted it
    }

    void sectionProblems() {
        tarvelo::TmdDescription description;
        // "Fill" is a region of the section and "Clay" is not, so only the first material is
        // reported. The plan's issues follow the material problems, each as its place, a colon and
        // its text.
        description.materials.resize(2);
        description.materials[0].name = "Clay";
        description.materials[1].name = "Fill";
        slope_stability::GeneratedSection section;
        section.region_names = {"Fill", "Foundation 1"};
        tarvelo::TmdPlan plan;
        plan.issues.push_back({"cases[0].water", "\"Wet\" is not in \"water\""});
        QCOMPARE(tarvelo::tmdTemplateProblems(description, section, plan),
                 QStringList({"materials[0].name: \"Clay\" is not a region of this template (Fill, Foundation 1)",
                              "cases[0].water: \"Wet\" is not in \"water\""}));
        // Drops "Fill" and gives the remaining material a region's name. The region "Fill" now has
        // no material, and that is not a problem.
        description.materials.resize(1);
        description.materials[0].name = "Foundation 1";
        QCOMPARE(tarvelo::tmdTemplateProblems(description, section, tarvelo::TmdPlan{}), QStringList());
    }
};

QTEST_MAIN(TmdTemplateFillTest)
#include "tst_tmdtemplatefill.moc"
