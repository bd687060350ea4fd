// The window's side of New from AI description: the dialogs and the document work live in
// descriptions/; here they are wired to the template command, the sketch dialog, the review's
// pictures and the apply step.
#include "app/DisplayPreferences.h"
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "app/TmdBuilt.h"
#include "canvas/SlopeCanvas.h"
#include "descriptions/TmdCasesApply.h"
#include "descriptions/TmdDescriptionDialog.h"
#include "descriptions/TmdPlan.h"
#include "descriptions/TmdPreview.h"
#include "descriptions/TmdReviewDialog.h"
#include "descriptions/TmdSoilEdits.h"
#include "import/SketchImportDialog.h"
#include "inputs/SectionEditor.h"
#include "report/SectionPicture.h"

#include <QMap>
#include <QMessageBox>

#include <memory>
#include <set>

namespace {

bool sameRows(const std::vector<tarvelo::TmdSoilRow> &a, const std::vector<tarvelo::TmdSoilRow> &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        // Written with == so that a NaN counts as changed.
        if (a[i].name != b[i].name || !(a[i].unitWeight == b[i].unitWeight) || !(a[i].c == b[i].c) ||
            !(a[i].phi == b[i].phi))
            return false;
    return true;
}

} // namespace

void MainWindow::applyTmdCases(const tarvelo::TmdDescription &description, const tarvelo::TmdPlan &plan,
                               const QMap<QString, QString> *renames) {
    descriptionSoilNote = tarvelo::applyTmdCasesToDocument(*document_, description, plan.cases, renames);
    parts_.sectionEditor->updateCanvasFromInputs();
}

void MainWindow::onNewFromAiDescription() {
    if (!projectFiles_->maybeSaveChanges(tr("replacing the section with a model description")))
        return;
    tarvelo::TmdDescriptionDialog dialog(this, document_->projectPath());
    tarvelo::TmdDescription description;
    QStringList previewLines;
    TmdBuilt built;
    // The sketch builder's own assumptions join the description's: each must be ticked in the review.
    std::vector<slope_stability::SketchAssumption> builderAssumptions;
    // A description that cannot be put on a section goes back to its text, so that it can be
    // corrected and read again rather than pasted or opened anew.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return;
        description = dialog.readResult().description;
        if (description.sourceFile.empty() && !dialog.openedFileName().isEmpty())
            description.sourceFile = dialog.openedFileName().toStdString();
        previewLines.clear();
        for (const std::string &line : tarvelo::tmdCasesPreview(description))
            previewLines << QString::fromStdString(line);
        built = TmdBuilt();
        builderAssumptions.clear();
        if (description.usesTemplate) {
            onNewFromTemplate(&description, &built);
        } else {
            SketchImportDialog sketch(this);
            sketch.fillFromDescription(description, previewLines);
            const tarvelo::SketchSectionResult &result = sketch.sectionResult();
            if (result.ok) {
                built.section = result.section;
                const tarvelo::TmdPlan plan = tarvelo::tmdCasePlan(description, built.section, {});
                built.cases = plan.cases;
                for (const tarvelo::TmdIssue &issue : plan.issues)
                    built.messages << QString::fromStdString(issue.path) + QStringLiteral(": ") +
                                          QString::fromStdString(issue.message);
                for (const SketchImportDialog::ShownAssumption &shown : sketch.assumptions())
                    builderAssumptions.push_back({shown.id, shown.text, shown.needsConfirmation});
            } else {
                built.messages << result.message;
            }
        }
        if (built.messages.isEmpty())
            break;
        const QString reasons = built.messages.join(QLatin1Char('\n'));
        QMessageBox box(QMessageBox::Warning, tr("New from AI description"),
                        tr("The description cannot be put on a section:\n\n%1\n\nAsk your AI to redraw or correct the "
                           "description.")
                            .arg(reasons),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("tmdRefusal"));
        box.setTextFormat(Qt::PlainText);
        box.exec();
        dialog.showRefusal(tr("The description cannot be put on a section:\n%1").arg(reasons));
    }

    const tarvelo::TmdPlan planned{built.cases, {}};
    const bool template_ = description.usesTemplate;

    // The pictures come from a project and a canvas of their own, never shown: the window's
    // project, settings and files are not touched until Import.
    std::unique_ptr<tarvelo::ProjectDocument> preview;
    SlopeCanvas canvas;
    canvas.setObjectName(QStringLiteral("tmdPreviewCanvas"));
    tarvelo::applyDisplayPreferences(canvas);

    std::vector<tarvelo::TmdSoilRow> describedSoils;
    std::vector<tarvelo::TmdSoilRow> appliedSoils;
    const auto loadPreview = [&](const std::vector<tarvelo::TmdSoilRow> &rows) {
        const tarvelo::TmdSoilEditResult edits = tarvelo::tmdSoilEdits(description, describedSoils, rows);
        preview = std::make_unique<tarvelo::ProjectDocument>();
        tarvelo::loadDescribedProject(*preview, built.section, template_, edits.description, planned.cases,
                                      &edits.renaming);
        appliedSoils = rows;
    };
    loadPreview({});
    // One row per described soil: layers of one soil make materials of one name, and an edit of
    // that name reaches them all, so a second row would only be overruled by the first.
    std::set<QString> soilNames;
    for (const tarvelo::Material &material : preview->state().materials)
        if (soilNames.insert(material.name).second)
            describedSoils.push_back({material.name, material.name, material.unitWeight, material.c, material.phi});
    appliedSoils = describedSoils;

    QStringList assumptionLines;
    std::set<std::string> listed;
    for (const slope_stability::SketchAssumption &assumption : description.assumptions) {
        assumptionLines << QStringLiteral("%1  %2").arg(QString::fromStdString(assumption.id),
                                                        QString::fromStdString(assumption.text));
        listed.insert(assumption.id + '\n' + assumption.text);
    }
    for (const slope_stability::SketchAssumption &assumption : builderAssumptions)
        if (listed.insert(assumption.id + '\n' + assumption.text).second)
            assumptionLines << QStringLiteral("%1  %2").arg(QString::fromStdString(assumption.id),
                                                            QString::fromStdString(assumption.text));

    const QString title =
        QString::fromStdString(description.title.empty() ? description.sourceFile : description.title);
    const auto picture = [&](int index, const std::vector<tarvelo::TmdSoilRow> &rows, QSize) {
        if (!sameRows(rows, appliedSoils))
            loadPreview(rows);
        if (index != preview->openCaseIndex() && index < int(preview->cases().size()))
            preview->applyCaseState(index);
        tarvelo::showDescribedSection(canvas, *preview);
        tarvelo::SectionPicture pictures(&canvas);
        return pictures.sectionPicture(nullptr, 0, QSizeF(-1, -1), false);
    };
    tarvelo::TmdReviewDialog review(this, title, describedSoils, previewLines, assumptionLines, picture);
    const bool accepted = review.exec() == QDialog::Accepted;
    const std::vector<tarvelo::TmdSoilRow> rows = review.soils();
    if (!accepted)
        return;

    const tarvelo::TmdSoilEditResult edits = tarvelo::tmdSoilEdits(description, describedSoils, rows);
    applyGeneratedSection(
        built.section, tr("New from AI description"),
        [this, &edits, &planned] { applyTmdCases(edits.description, planned, &edits.renaming); }, template_);
}
