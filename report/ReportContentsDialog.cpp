/*
 * Builds the dialog that chooses which sections and cases the report prints, keeps its notes in
 * step with the cases chosen, and stores the outcome in the project document. The stored record
 * fills the boxes and radio buttons; each change of the cases sends refreshNotes through the
 * chosen cases' states to find which sections would print nothing. The stored report contents stay
 * as they are until applyReportContentsDialog reads the widgets back, which needs the dialog still
 * alive. Widgets are found by object name throughout, so building, refreshing and applying depend
 * on the same names.
 */
#include "report/ReportContentsDialog.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"

#include <nlohmann/json.hpp>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace tarvelo {

namespace {

using json = nlohmann::json;

// The one place that forms a box's name, used when the box is made and both times it is looked up.
QString sectionBoxName(int section) {
    return QStringLiteral("reportSection_") + QLatin1String(ReportContents::key(ReportContents::Section(section)));
}

// The cases choice as the radio buttons show it.
ReportContents::Cases casesChosen(const QDialog *dialog) {
    // A button that is missing counts as not chosen, so the answer falls back to the case on
    // screen.
    const auto *all = dialog->findChild<QRadioButton *>(QStringLiteral("reportCasesAll"));
    const auto *ticked = dialog->findChild<QRadioButton *>(QStringLiteral("reportCasesTicked"));
    if (all && all->isChecked())
        return ReportContents::All;
    if (ticked && ticked->isChecked())
        return ReportContents::Ticked;
    return ReportContents::Current;
}

// A missing key or a value of another type reads as false; testing the type first keeps get from
// throwing on an odd project.
bool flagOf(const json &object, const char *key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// Missing or not a number reads as 0.0, which the caller takes for no load.
double numberOf(const json &object, const char *key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : 0.0;
}

bool nonEmptyList(const json &project, const char *key) {
    const auto found = project.find(key);
    return found != project.end() && found->is_array() && !found->empty();
}

// What a case's project prints in one of the sections that may have nothing.
bool stateHasContent(ReportContents::Section section, const json &project) {
    // JSON that is no object cannot be judged and counts as having content, as an unreadable state
    // does in reportSectionHasContent.
    if (!project.is_object())
        return true;
    switch (section) {
    // Either half is enough: a pore pressure mode other than 0, or a tension crack with one of its
    // two flags set. Mode 0 does not settle the matter, so the crack is still looked at.
    case ReportContents::Water: {
        const auto pore = project.find("pore_pressure");
        if (pore != project.end() && pore->is_object()) {
            const auto mode = pore->find("mode");
            if (mode != pore->end() && mode->is_number() && mode->get<double>() != 0.0)
                return true;
        }
        const auto crack = project.find("tension_crack");
        return crack != project.end() && crack->is_object() &&
               (flagOf(*crack, "enabled") || flagOf(*crack, "angle_enabled"));
    }
    case ReportContents::Loads: {
        // One coefficient is enough: kh 0 with kv 0.05 has content. With both at 0, or no seismic
        // entry, the live loads decide.
        const auto seismic = project.find("seismic");
        if (seismic != project.end() && seismic->is_object() &&
            (numberOf(*seismic, "kh") != 0.0 || numberOf(*seismic, "kv") != 0.0))
            return true;
        return nonEmptyList(project, "live_loads");
    }
    case ReportContents::Reinforcement:
        return nonEmptyList(project, "reinforcements");
    // Contours do not get this far: the caller settles them itself, since the state alone does not
    // tell.
    default:
        return true;
    }
}

} // namespace

ReportContentsEditor::ReportContentsEditor(ProjectDocument &document, SlopeCanvas *canvas, QWidget *dialogParent)
    : QObject(dialogParent), document_(document), canvas_(canvas), dialogParent_(dialogParent) {}

// Creates the dialog from the stored record and leaves showing and applying it to the caller. The
// marks are set from the record for each section, offered or not; the notes and greying come
// afterwards from refreshNotes.
QDialog *ReportContentsEditor::buildReportContentsDialog() {
    const ReportContents &record = document_.state().settings.reportContents;
    auto *dialog = new QDialog(dialogParent_);
    dialog->setObjectName(QStringLiteral("reportContentsDialog"));
    dialog->setWindowTitle(tr("Report contents"));
    auto *layout = new QVBoxLayout(dialog);

    auto *sectionsBox = new QGroupBox(tr("Sections to print"), dialog);
    auto *sectionsLayout = new QVBoxLayout(sectionsBox);
    // Kept in section order, so a box's place in the list is its section number; markOffered
    // relies on that.
    QList<QCheckBox *> boxes;
    for (int section = 0; section < ReportContents::kSectionCount; ++section) {
        const QString text = tr(qPrintable(ReportContents::title(ReportContents::Section(section))));
        auto *box = new QCheckBox(text, sectionsBox);
        box->setObjectName(sectionBoxName(section));
        box->setChecked(record.sections[std::size_t(section)]);
        // The plain title is kept apart because refreshNotes rewrites the visible text; built on
        // the visible text, the notes would pile up with each change of the cases.
        box->setProperty("baseText", text);
        sectionsLayout->addWidget(box);
        boxes.append(box);
    }
    auto *buttonsRow = new QHBoxLayout;
    auto *selectAll = new QPushButton(tr("Select all"), sectionsBox);
    selectAll->setObjectName(QStringLiteral("reportSelectAll"));
    auto *selectNone = new QPushButton(tr("Select none"), sectionsBox);
    selectNone->setObjectName(QStringLiteral("reportSelectNone"));
    buttonsRow->addWidget(selectAll);
    buttonsRow->addWidget(selectNone);
    buttonsRow->addStretch();
    sectionsLayout->addLayout(buttonsRow);
    layout->addWidget(sectionsBox);

    // Every offered section, those with nothing to print in the chosen cases too: otherwise "Select
    // none" would still list them as printed, and they would come back once a case gives them content.
    const auto markOffered = [boxes](bool checked) {
        for (int section = 0; section < int(boxes.size()); ++section) {
            // Sections not available keep their marks, in line with applyReportContentsDialog,
            // which does not read their boxes.
            if (ReportContents::available(ReportContents::Section(section)))
                boxes[section]->setChecked(checked);
        }
    };
    connect(selectAll, &QPushButton::clicked, dialog, [markOffered] { markOffered(true); });
    connect(selectNone, &QPushButton::clicked, dialog, [markOffered] { markOffered(false); });

    auto *casesBox = new QGroupBox(tr("Cases to print"), dialog);
    auto *casesLayout = new QVBoxLayout(casesBox);
    auto *current = new QRadioButton(tr("The case on screen"), casesBox);
    current->setObjectName(QStringLiteral("reportCasesCurrent"));
    auto *ticked = new QRadioButton(tr("The cases ticked in the list"), casesBox);
    ticked->setObjectName(QStringLiteral("reportCasesTicked"));
    auto *all = new QRadioButton(tr("All cases"), casesBox);
    all->setObjectName(QStringLiteral("reportCasesAll"));
    // Set before toggled is connected, so filling the dialog does not set off a refresh for each
    // button.
    if (record.cases == ReportContents::All)
        all->setChecked(true);
    else if (record.cases == ReportContents::Ticked)
        ticked->setChecked(true);
    else
        current->setChecked(true);
    auto *hint = new QLabel(
        tr("Each case starts a new page; a case not run prints its inputs and \"No results for this case yet\"."),
        casesBox);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    casesLayout->addWidget(current);
    casesLayout->addWidget(ticked);
    casesLayout->addWidget(all);
    casesLayout->addWidget(hint);
    layout->addWidget(casesBox);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // A change of choice toggles two buttons, the one going off and the one coming on, so the
    // refresh runs twice; each run works everything out anew from the buttons.
    for (QRadioButton *radio : {current, ticked, all})
        connect(radio, &QRadioButton::toggled, dialog, [this, dialog] { refreshNotes(dialog); });
    // Brings the notes and greying into line with the stored choice before the dialog is first
    // seen.
    refreshNotes(dialog);
    return dialog;
}

// Changes a box's text and whether it is enabled, never its mark, so switching between cases and
// back loses nothing the user ticked.
void ReportContentsEditor::refreshNotes(QDialog *dialog) {
    // A copy, because the cases choice still being tried out must not reach the document.
    ReportContents chosen = document_.state().settings.reportContents;
    chosen.cases = casesChosen(dialog);
    const std::vector<int> indices = reportCaseIndicesFor(chosen, document_.cases(), document_.openCaseIndex());
    for (int section = 0; section < ReportContents::kSectionCount; ++section) {
        auto *box = dialog->findChild<QCheckBox *>(sectionBoxName(section));
        if (!box)
            continue;
        const QString base = box->property("baseText").toString();
        const auto which = ReportContents::Section(section);
        // Tested first: a section that is not available is marked so whatever the cases hold.
        if (!ReportContents::available(which)) {
            box->setEnabled(false);
            box->setText(base + tr(" (not yet available)"));
        } else if (reportSectionHasContent(which, indices)) {
            box->setEnabled(true);
            box->setText(base);
        } else {
            box->setEnabled(false);
            // An empty list of cases also reads "in this case"; from two cases on the plural is
            // used.
            box->setText(base + (indices.size() <= 1 ? tr(" (none in this case)") : tr(" (none in these cases)")));
        }
    }
    // The notes change the length of the texts, so the dialog is fitted again.
    dialog->adjustSize();
}

// Four sections can turn out empty; the rest answer true without a look at the cases. For the
// four, the first case with content settles it, and an empty list of cases gives false.
bool ReportContentsEditor::reportSectionHasContent(ReportContents::Section section, const std::vector<int> &cases) {
    if (section != ReportContents::Water && section != ReportContents::Loads &&
        section != ReportContents::Reinforcement && section != ReportContents::Contour)
        return true;
    // The open case is judged by what the user sees, not by what was stored last.
    document_.captureCurrentCaseState();
    const int count = int(document_.cases().size());
    for (int index : cases) {
        // An index outside the list of cases is passed over and counts neither for nor against.
        if (index < 0 || index >= count)
            continue;
        // A case whose state cannot be read counts as having content: better a box too many.
        json project;
        // The last argument, false, makes malformed JSON come back as a discarded value, tested
        // below, instead of an exception; the catch covers what else may throw while the state is
        // fetched and read.
        try {
            project = json::parse(document_.caseStateNow(index), nullptr, false);
        } catch (const std::exception &) {
            return true;
        }
        if (project.is_discarded())
            return true;
        if (section == ReportContents::Contour) {
            // Contours are kept in memory for the case on screen only.
            if (index == document_.openCaseIndex() && canvas_ && canvas_->hasContour())
                return true;
            // Must not go on to stateHasContent, whose default would answer true for contours in
            // whichever case comes first.
            continue;
        }
        if (stateHasContent(section, project))
            return true;
    }
    return false;
}

// Reads the marks and the cases choice back and records them as one step in the document. It does
// not ask whether the dialog was accepted; that is for the caller to check.
void ReportContentsEditor::applyReportContentsDialog(QDialog *dialog) {
    // stored refers into the document while chosen is a copy, so the two can be compared before
    // anything is written.
    const ReportContents &stored = document_.state().settings.reportContents;
    ReportContents chosen = stored;
    // A box disabled for want of content shows the stored mark unless Select all / none changed it,
    // so its mark is taken too; only a section never offered keeps its stored flag.
    for (int section = 0; section < ReportContents::kSectionCount; ++section) {
        const auto *box = dialog->findChild<QAbstractButton *>(sectionBoxName(section));
        if (box && ReportContents::available(ReportContents::Section(section)))
            chosen.sections[std::size_t(section)] = box->isChecked();
    }
    chosen.cases = casesChosen(dialog);
    // An unchanged choice leaves the document alone: no edit is made and no snapshot is asked for.
    if (chosen == stored)
        return;
    // Written before the snapshot is taken, so that the step named "Report Contents" holds the new
    // choice.
    document_.edit().settings.reportContents = chosen;
    document_.pushSnapshotIfChanged(QStringLiteral("Report Contents"));
}

} // namespace tarvelo
