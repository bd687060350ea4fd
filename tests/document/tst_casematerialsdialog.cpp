// The case-materials dialog, driven without blocking: what it shows for each kind of row, when
// it may be accepted, the choices it hands back, and the whole check at open through it.
#include "document/CaseMaterialsDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <nlohmann/json.hpp>

using tarvelo::MaterialChoice;
using tarvelo::MaterialDifference;

namespace {

// Places the row in the case at index 1, named Case 2, and leaves the region lists empty, so the
// row concerns the case's own material list. The details text is what the dialog is expected to
// show under a heading of its own.
MaterialDifference caseRow(int id, const char *name, bool onlyInCase) {
    MaterialDifference row;
    row.caseIndex = 1;
    row.caseName = QStringLiteral("Case 2");
    row.materialId = id;
    row.materialName = QString::fromLatin1(name);
    row.onlyInCase = onlyInCase;
    row.details = onlyInCase ? QStringLiteral("only in this case: unit weight 19, c 5, phi 28, pore water acts")
                             : QStringLiteral("c 10 -> 12");
    return row;
}

// The ids turn a Clay row into a region row. The indices are simply positions, so ids {3, 7} get
// indices {0, 1}; the expected texts name the ids, never the indices.
MaterialDifference regionRow(std::vector<int> ids) {
    MaterialDifference row = caseRow(2, "Clay", false);
    row.regionIds = ids;
    for (std::size_t k = 0; k < ids.size(); ++k)
        row.regionIndices.push_back(int(k));
    row.details = QStringLiteral("c 12 -> 10");
    return row;
}

QTableWidget *tableOf(const QDialog &dialog) {
    return dialog.findChild<QTableWidget *>(QStringLiteral("caseMaterialsTable"));
}

// The choice is a widget set into column 3, not a table item, so it has to be fetched with
// cellWidget. The cast gives null if that column holds something else, and the tests use the
// pointer unchecked, so a change in column order must be followed here.
QComboBox *choiceOf(const QDialog &dialog, int row) {
    return qobject_cast<QComboBox *>(tableOf(dialog)->cellWidget(row, 3));
}

// Buttons are found by object name rather than by label. Renaming one in the dialog makes this
// return null, and the callers do not check for that.
QPushButton *button(const QDialog &dialog, const char *name) {
    return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
}

QString introOf(const QDialog &dialog) {
    return dialog.findChild<QLabel *>(QStringLiteral("caseMaterialsIntro"))->text();
}

} // namespace

class TestCaseMaterialsDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void introductionFollowsTheKindsOfRow();
    void rowsShowWhatDiffersAndWhatCanBeChosen();
    void applyOnlyOnceEveryRowIsChosen();
    void onlyInCaseRowsNeedNoChoice();
    void openingResolvesWithTheDialogsAnswers();
};

// Builds the dialog from region rows only, from both kinds and from case rows only, because the
// introduction is put together from one paragraph per kind present plus a closing sentence.
void TestCaseMaterialsDialog::introductionFollowsTheKindsOfRow() {
    const QString caseParagraph = QStringLiteral("This file gives some cases material values of their own.");
    const QString regionParagraph = QStringLiteral("A REGION row is a region whose own unit weight");
    const QString cancel = QStringLiteral("\n\nCancel leaves this file unopened.");

    const CaseMaterialsDialog regionsOnly({regionRow({3})});
    QVERIFY(introOf(regionsOnly).startsWith(regionParagraph));
    QVERIFY(!introOf(regionsOnly).contains(caseParagraph));
    QVERIFY(introOf(regionsOnly).endsWith(QStringLiteral("kept as a new material.") + cancel));

    const CaseMaterialsDialog both({regionRow({3}), caseRow(2, "Clay", false)});
    QVERIFY(introOf(both).startsWith(caseParagraph));
    // Matching the end of one paragraph together with the start of the next fixes both their order
    // and the single blank line between them, even though the region row is passed first.
    QVERIFY(introOf(both).contains(QStringLiteral("regions use.\n\n") + regionParagraph));
    QVERIFY(introOf(both).endsWith(cancel));

    const CaseMaterialsDialog casesOnly({caseRow(7, "Rock", true)});
    QVERIFY(introOf(casesOnly).endsWith(QStringLiteral("regions use.") + cancel));
    QCOMPARE(casesOnly.windowTitle(), QStringLiteral("Materials that differ between cases"));
}

void TestCaseMaterialsDialog::rowsShowWhatDiffersAndWhatCanBeChosen() {
    // One row of each kind, in a fixed order; the expected lists below are indexed by the same row
    // numbers.
    const CaseMaterialsDialog dialog({caseRow(2, "Clay", false), caseRow(7, "Rock", true), regionRow({3, 7})});
    QTableWidget *table = tableOf(dialog);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Difference"));
    const QStringList materials{"Clay", "Rock", "Clay (region 3, 7)"};
    const QStringList differences{"library -> this case:\nc 10 -> 12",
                                  "only in this case: unit weight 19, c 5, phi 28, pore water acts",
                                  "region (what the analysis uses now) -> material:\nc 12 -> 10"};
    // Position matters as much as wording: where a choice is open, entry 0 is the placeholder, 1
    // takes the shared values and 2 keeps a new material. A row found only in its case has one
    // entry, so its index 0 is already a real answer.
    const QList<QStringList> entries{
        {"(choose)", "Use the library's", "Keep as a new material: Clay (Case 2)"},
        {"Keep as a new material: Rock (Case 2)"},
        {"(choose)", "Use the material's", "Keep as a new material: Clay (Case 2, regions 3, 7)"}};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(table->item(row, 0)->text(), QStringLiteral("Case 2"));
        QCOMPARE(table->item(row, 1)->text(), materials[row]);
        QCOMPARE(table->item(row, 2)->text(), differences[row]);
        QCOMPARE(table->item(row, 2)->toolTip(), differences[row]);
        QVERIFY(!(table->item(row, 2)->flags() & Qt::ItemIsEditable));
        QStringList shown;
        for (int k = 0; k < choiceOf(dialog, row)->count(); ++k)
            shown << choiceOf(dialog, row)->itemText(k);
        QCOMPARE(shown, entries[row]);
        QCOMPARE(choiceOf(dialog, row)->currentIndex(), 0);
    }
}

void TestCaseMaterialsDialog::applyOnlyOnceEveryRowIsChosen() {
    CaseMaterialsDialog dialog({caseRow(2, "Clay", false), caseRow(7, "Rock", true), regionRow({3})});
    QPushButton *apply = button(dialog, "caseMaterialsApply");
    QCOMPARE(apply->text(), QStringLiteral("Apply and open"));
    QVERIFY(!apply->isEnabled());
    QVERIFY(!dialog.complete());

    // Accepting by any path while a row is unchosen does nothing.
    dialog.accept();
    // A QDialog's result starts as Rejected, so finding it unchanged shows that accept() did not
    // go through to the base class.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    button(dialog, "caseMaterialsAllNew")->click();
    QVERIFY(apply->isEnabled());
    for (int row = 0; row < 3; ++row)
        QVERIFY(choiceOf(dialog, row)->currentText().startsWith(QStringLiteral("Keep as a new material: ")));
    // Going back to the placeholder must take the permission away again; the button follows the
    // present state of the rows, not whether each was once answered.
    choiceOf(dialog, 2)->setCurrentIndex(0);
    QVERIFY(!apply->isEnabled());

    button(dialog, "caseMaterialsAllLibrary")->click();
    QVERIFY(apply->isEnabled());
    QCOMPARE(choiceOf(dialog, 1)->currentIndex(), 0); // the only-in-case row has nothing else to choose
    choiceOf(dialog, 2)->setCurrentIndex(2);
    // Choices come back in row order. Row 1 reports KeepAsNewMaterial although its index is 0, so
    // an index cannot be turned into a choice without regard to the kind of row.
    QCOMPARE(dialog.choices(),
             (std::vector<MaterialChoice>{MaterialChoice::UseLibraryValues, MaterialChoice::KeepAsNewMaterial,
                                          MaterialChoice::KeepAsNewMaterial}));
    apply->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestCaseMaterialsDialog::onlyInCaseRowsNeedNoChoice() {
    CaseMaterialsDialog dialog({caseRow(7, "Rock", true), caseRow(8, "Sand", true)});
    QVERIFY(button(dialog, "caseMaterialsApply")->isEnabled());
    // Asking for the library's values cannot apply to materials the library lacks. The rows keep
    // their one answer and Apply stays enabled.
    dialog.chooseAll(int(MaterialChoice::UseLibraryValues));
    QVERIFY(button(dialog, "caseMaterialsApply")->isEnabled());
    QCOMPARE(dialog.choices(),
             (std::vector<MaterialChoice>{MaterialChoice::KeepAsNewMaterial, MaterialChoice::KeepAsNewMaterial}));
}

void TestCaseMaterialsDialog::openingResolvesWithTheDialogsAnswers() {
    // A case that lists Clay with another cohesion, and one region that differs from it.
    const std::string text = R"({"materials": [{"id": 2, "name": "Clay", "unit_weight": 18, "c": 10, "phi_deg": 30}],
        "current_case": 0, "cases": [{"name": "Case 1", "state": {
          "materials": [{"id": 2, "name": "Clay", "unit_weight": 18, "c": 12, "phi_deg": 30}],
          "geometry": {"regions": [{"id": 1, "material_id": 2, "unit_weight": 18, "c": 12, "phi_deg": 30},
                                   {"id": 2, "material_id": 2, "unit_weight": 18, "c": 15, "phi_deg": 30}]}}}]})";
    QWidget window;

    // Each pass answers the dialog once it runs: a name of one of its buttons, in order.
    const auto answer = [](QStringList clicks) {
        // The call that opens the dialog blocks until it closes, so the clicks must be queued
        // first. The zero timer fires once the dialog's own event loop runs, when it is the active
        // modal widget.
        QTimer::singleShot(0, [clicks] {
            auto *dialog = qobject_cast<CaseMaterialsDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            for (const QString &name : clicks)
                dialog->findChild<QAbstractButton *>(name)->click();
            // Whatever the clicks left, the dialog must not stay open.
            if (dialog->isVisible())
                dialog->reject();
        });
    };

    answer({QStringLiteral("caseMaterialsApply")}); // disabled: nothing happens, then rejected
    QCOMPARE(tarvelo::reconcileCaseMaterialsAtOpen(text, &window).outcome, tarvelo::CaseMaterialsAtOpen::Declined);

    answer({QStringLiteral("caseMaterialsAllLibrary"), QStringLiteral("caseMaterialsApply")});
    const tarvelo::CaseMaterialsAtOpen resolved = tarvelo::reconcileCaseMaterialsAtOpen(text, &window);
    QCOMPARE(resolved.outcome, tarvelo::CaseMaterialsAtOpen::Resolved);
    // Two differences are counted: the case's Clay has c 12 against the library's 10, and region 2
    // has c 15 against the case's 12. Region 1 agrees with its case's material and adds none.
    QCOMPARE(resolved.resolvedCount, 2);
    const nlohmann::json document = nlohmann::json::parse(resolved.text);
    const nlohmann::json &state = document.at("cases")[0].at("state");
    // Both differences end at the library's 10. Region 1 had no row of its own, yet moves from 12
    // to 10 as well, since it uses the material that changed.
    QCOMPARE(state.at("materials")[0].at("c"), nlohmann::json(10));
    QCOMPARE(state.at("geometry").at("regions")[0].at("c"), nlohmann::json(10));
    QCOMPARE(state.at("geometry").at("regions")[1].at("c"), nlohmann::json(10));
    // Taking the library's values must not add a material; only keeping one as new would.
    QCOMPARE(document.at("materials").size(), std::size_t(1));
}

QTEST_MAIN(TestCaseMaterialsDialog)
#include "tst_casematerialsdialog.moc"
