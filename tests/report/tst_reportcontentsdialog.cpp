// The Report Contents dialog over a document and a canvas: the disabled boxes and their notes by
// the chosen cases, Select all / none reaching every offered box, and applying as one undo step
// only when something changed.
#include "../widgets/TestSettings.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "report/ReportContentsDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QUndoStack>
#include <QWidget>
#include <QtTest>

#include <memory>

using tarvelo::ReportContents;

namespace {

QString boxName(ReportContents::Section section) {
    return QStringLiteral("reportSection_") + QLatin1String(ReportContents::key(section));
}

} // namespace

class TestReportContentsDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void notesFollowTheChosenCases();
    void contourOnlyForTheCaseOnScreen();
    void selectNoneTurnsOffEveryOfferedSection();
    void applyIsOneStepWhenChanged();
    void unreadableCaseCountsAsContent();

private:
    // Cases "Case 1" (open) to "Case <count>", none with water, loads or reinforcement.
    void makeCases(int count) {
        std::vector<tarvelo::AnalysisCase> cases;
        for (int k = 1; k <= count; ++k) {
            tarvelo::AnalysisCase entry;
            entry.name = QStringLiteral("Case %1").arg(k);
            entry.state = tarvelo::projectToJsonString(tarvelo::ProjectState());
            cases.push_back(entry);
        }
        document_->setCases(cases, 0);
        document_->takeSnapshotBaseline();
    }
    QDialog *build() {
        dialog_.reset(editor_->buildReportContentsDialog());
        return dialog_.get();
    }
    QCheckBox *box(ReportContents::Section section) const { return dialog_->findChild<QCheckBox *>(boxName(section)); }
    void choose(const char *radio) { dialog_->findChild<QRadioButton *>(QLatin1String(radio))->setChecked(true); }

    PrivateSettings settings_;
    std::unique_ptr<QWidget> parent_;
    tarvelo::ProjectDocument *document_ = nullptr;
    SlopeCanvas *canvas_ = nullptr;
    QUndoStack *undo_ = nullptr;
    tarvelo::ReportContentsEditor *editor_ = nullptr;
    std::unique_ptr<QDialog> dialog_;
};

void TestReportContentsDialog::init() {
    parent_ = std::make_unique<QWidget>();
    document_ = new tarvelo::ProjectDocument(parent_.get());
    undo_ = new QUndoStack(parent_.get());
    document_->setUndoStack(undo_);
    canvas_ = new SlopeCanvas(parent_.get());
    editor_ = new tarvelo::ReportContentsEditor(*document_, canvas_, parent_.get());
}

void TestReportContentsDialog::cleanup() {
    dialog_.reset();
    parent_.reset();
}

void TestReportContentsDialog::notesFollowTheChosenCases() {
    makeCases(2);
    build();
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("Report contents"));
    QVERIFY(dialog_->findChild<QRadioButton *>(QStringLiteral("reportCasesCurrent"))->isChecked());

    // The lambda graph is never offered, whatever its stored mark.
    QVERIFY(!box(ReportContents::LambdaGraph)->isEnabled());
    QCOMPARE(box(ReportContents::LambdaGraph)->text(), QStringLiteral("Lambda graph (not yet available)"));
    QVERIFY(box(ReportContents::LambdaGraph)->isChecked());

    const struct {
        ReportContents::Section section;
        const char *title;
    } empties[] = {{ReportContents::Water, "Pore water and tension crack"},
                   {ReportContents::Loads, "Live loads and seismic load"},
                   {ReportContents::Reinforcement, "Reinforcement"},
                   {ReportContents::Contour, "F.S. contour in the picture"}};
    for (const auto &empty : empties) {
        QVERIFY(!box(empty.section)->isEnabled());
        QCOMPARE(box(empty.section)->text(), QLatin1String(empty.title) + QStringLiteral(" (none in this case)"));
        QVERIFY(box(empty.section)->isChecked()); // the mark stays
    }
    QVERIFY(box(ReportContents::Soil)->isEnabled());
    QCOMPARE(box(ReportContents::Soil)->text(), QStringLiteral("Soil properties"));

    choose("reportCasesAll");
    QCOMPARE(box(ReportContents::Water)->text(), QStringLiteral("Pore water and tension crack (none in these cases)"));

    // A seismic load in the second case: its box comes alive for all cases, not for the one on screen.
    tarvelo::ProjectState shaken;
    shaken.seismic.kv = 0.1;
    document_->editCases()[1].state = tarvelo::projectToJsonString(shaken);
    choose("reportCasesCurrent");
    QVERIFY(!box(ReportContents::Loads)->isEnabled());
    choose("reportCasesAll");
    QVERIFY(box(ReportContents::Loads)->isEnabled());
    QCOMPARE(box(ReportContents::Loads)->text(), QStringLiteral("Live loads and seismic load"));
    // The case on screen is judged by its inputs as they are now.
    choose("reportCasesCurrent");
    document_->edit().tensionCrack.angleEnabled = true;
    choose("reportCasesAll");
    QVERIFY(box(ReportContents::Water)->isEnabled());
}

void TestReportContentsDialog::contourOnlyForTheCaseOnScreen() {
    makeCases(2);
    canvas_->setContourGrids({SlopeCanvas::ContourGrid{}}, 0.0, 1.0);
    build();
    QVERIFY(box(ReportContents::Contour)->isEnabled());
    // Ticked cases without the one on screen: no contour to print.
    document_->setCaseTicked(0, false);
    document_->setCaseTicked(1, true);
    choose("reportCasesTicked");
    QVERIFY(!box(ReportContents::Contour)->isEnabled());
    QCOMPARE(box(ReportContents::Contour)->text(), QStringLiteral("F.S. contour in the picture (none in this case)"));
    choose("reportCasesAll");
    QVERIFY(box(ReportContents::Contour)->isEnabled());
    // No case ticked: the case on screen.
    document_->setCaseTicked(1, false);
    choose("reportCasesTicked");
    QVERIFY(box(ReportContents::Contour)->isEnabled());
}

void TestReportContentsDialog::selectNoneTurnsOffEveryOfferedSection() {
    makeCases(1);
    document_->edit().settings.reportContents.sections[ReportContents::Water] = false;
    build();
    // Water, loads, reinforcement and contour have nothing to print here: disabled, yet chosen too.
    QVERIFY(!box(ReportContents::Loads)->isEnabled());
    dialog_->findChild<QPushButton *>(QStringLiteral("reportSelectNone"))->click();
    QVERIFY(!box(ReportContents::Soil)->isChecked());
    QVERIFY(!box(ReportContents::Loads)->isChecked());
    QVERIFY(box(ReportContents::LambdaGraph)->isChecked()); // never offered: keeps its mark
    dialog_->findChild<QPushButton *>(QStringLiteral("reportSelectAll"))->click();
    QVERIFY(box(ReportContents::Soil)->isChecked());
    QVERIFY(box(ReportContents::Water)->isChecked());
    dialog_->findChild<QPushButton *>(QStringLiteral("reportSelectNone"))->click();
    editor_->applyReportContentsDialog(dialog_.get());

    const ReportContents &stored = document_->state().settings.reportContents;
    for (int section = 0; section < ReportContents::kSectionCount; ++section)
        QCOMPARE(stored.sections[std::size_t(section)], section == ReportContents::LambdaGraph);
    QCOMPARE(stored.sectionsPrintedLine({}).section(QLatin1Char(';'), 0, 0), QStringLiteral("Sections printed: none"));

    // Without Select all / none, a disabled box keeps what was stored, whatever happens to the others.
    document_->edit().settings.reportContents.sections[ReportContents::Loads] = true;
    build();
    box(ReportContents::Soil)->setChecked(true);
    editor_->applyReportContentsDialog(dialog_.get());
    QVERIFY(document_->state().settings.reportContents.sections[ReportContents::Loads]);
    QVERIFY(!document_->state().settings.reportContents.sections[ReportContents::Water]);
}

void TestReportContentsDialog::applyIsOneStepWhenChanged() {
    makeCases(2);
    build();
    editor_->applyReportContentsDialog(dialog_.get());
    QCOMPARE(undo_->count(), 0);

    build();
    choose("reportCasesTicked");
    editor_->applyReportContentsDialog(dialog_.get());
    QCOMPARE(undo_->count(), 1);
    QCOMPARE(undo_->text(0), QStringLiteral("Report Contents"));
    QCOMPARE(document_->state().settings.reportContents.cases, ReportContents::Ticked);

    // The dialog opens on the stored choice.
    build();
    QVERIFY(dialog_->findChild<QRadioButton *>(QStringLiteral("reportCasesTicked"))->isChecked());
    undo_->undo();
    QCOMPARE(document_->state().settings.reportContents.cases, ReportContents::Current);
}

void TestReportContentsDialog::unreadableCaseCountsAsContent() {
    makeCases(2);
    document_->editCases()[1].state = "{not json";
    build();
    choose("reportCasesAll");
    for (auto section :
         {ReportContents::Water, ReportContents::Loads, ReportContents::Reinforcement, ReportContents::Contour})
        QVERIFY(box(section)->isEnabled());
}

QTEST_MAIN(TestReportContentsDialog)
#include "tst_reportcontentsdialog.moc"
