#pragma once
// The Reinforce page and the section editor without a window, over one document with its undo
// stack, a canvas and a status line: the page's services reach the editor and the editor's reach
// the page, as the window wires them, and the element dialog is answered in place.
#include "SectionEditorFixture.h"

#include "inputs/CoordinateTables.h"
#include "inputs/ReinforcePage.h"
#include "inputs/ReinforcementDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <vector>

namespace fixture {

// The editor's side: the reinforcement table is the page's.
class LinkedServices : public Services {
public:
    tarvelo::ReinforcePage *page = nullptr;
    void refreshReinforcementsTable() override {
        Services::refreshReinforcementsTable();
        if (page)
            page->refreshReinforcementsTable();
    }
    std::vector<int> selectedReinforcementRows() const override {
        return page ? page->selectedRows() : std::vector<int>();
    }
    bool reinforcementsTableShown() const override { return true; }
    bool clearTableSelections() override {
        const bool had = page && !page->selectedRows().empty();
        if (page)
            page->reinforcementsTable()->clearSelection();
        return Services::clearTableSelections() || had;
    }
};

// The page's side: drawing is the editor's; edits are signalled and recorded for real.
class PageServices : public tarvelo::ReinforcePageServices {
public:
    Editor *e = nullptr;
    Services *editorServices = nullptr; // records the way the editor's own edits are recorded

    void updateCanvasFromInputs() override {
        ++redraws;
        (*e)->updateCanvasFromInputs();
    }
    void redrawKeepingResults() override {
        ++redrawsKeepingResults;
        (*e)->redrawKeepingResults();
    }
    void startReinforcementDrawing(int target) override {
        (*e)->setReinforcementDrawTarget(target);
        (*e)->onDrawReinforcementClicked();
    }
    void cancelReinforcementDrawing() override { (*e)->onCancelDrawReinforcement(); }
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        editorServices->commitEdit(parts, stepName);
    }
    void pushSnapshotIfChanged(const QString &stepName) override {
        editorServices->document->pushSnapshotIfChanged(stepName);
    }
    void reportStatus(tarvelo::StatusKind kind, const QString &text) override {
        statusKind = kind;
        status = text;
    }
    void clearStatus() override { status.clear(); }
    QIcon barIcon(const QString &) const override { return {}; }
    // As the window does: disabled with its hint until a row is picked.
    void greyUntilSelected(QAbstractItemView *table, QPushButton *button, const QString &enabledTip) override {
        const auto check = [table, button, enabledTip] {
            const bool any = !table->selectionModel()->selectedRows().isEmpty();
            button->setEnabled(any);
            button->setToolTip(any ? enabledTip : QStringLiteral("Select a row in the table first"));
        };
        QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, button, check);
        check();
    }
    void helpTopic(QLabel *label, const QString &id, const QString &title) override {
        helpLabel = label;
        helpId = id;
        helpTitle = title;
        helpBody = label->text();
    }

    int redraws = 0;
    int redrawsKeepingResults = 0;
    tarvelo::StatusKind statusKind = tarvelo::StatusKind::Neutral;
    QString status;
    QLabel *helpLabel = nullptr;
    QString helpId;
    QString helpTitle;
    QString helpBody;
};

struct Reinforce {
    Reinforce()
        : tables(
              nullptr,
              [this](const QString &stepName) { linked.commitEdit(tarvelo::ProjectDocument::Section, stepName); },
              [this](tarvelo::StatusKind, const QString &text) { pageServices.status = text; }) {
        // The editor is made again with the services that reach the page.
        e.editor.reset();
        e.editor =
            std::make_unique<tarvelo::SectionEditor>(&e.document, &e.undoStack, &e.canvas, &e.statusLine, &linked);
        linked.editor = e.editor.get();
        linked.document = &e.document;
        QObject::connect(&e.document, &tarvelo::ProjectDocument::sectionChanged, e.editor.get(), [this] {
            if (!linked.notifyingOwnEdit)
                e->updateCanvasFromInputs();
        });
        pageServices.e = &e;
        pageServices.editorServices = &linked;
        page = std::make_unique<tarvelo::ReinforcePage>(e.document, pageServices, tables);
        linked.page = page.get();
        QObject::connect(e.editor.get(), &tarvelo::SectionEditor::drawingReinforcementChanged, page.get(),
                         &tarvelo::ReinforcePage::showReinforcementDrawing);
        // Undo and redo replace the list.
        QObject::connect(&e.document, &tarvelo::ProjectDocument::reinforcementChanged, page.get(), [this] {
            if (linked.notifyingOwnEdit)
                return;
            page->refreshReinforcementsTable();
            e->pushReinforcementsToCanvas();
        });
        page->setDialogRunner([this](tarvelo::ReinforcementDialog &dialog) {
            ++dialogsOpened;
            dialogTitle = dialog.windowTitle();
            if (!answer)
                return int(QDialog::Rejected);
            return answer(dialog);
        });
    }
    ~Reinforce() {
        page.reset();
        e.editor.reset();
    }

    // The list as one recorded state, so that undo after an edit comes back to exactly it.
    void setElements(const std::vector<slope_stability::Reinforcement> &elements) {
        e.edit().reinforcements = elements;
        page->refreshReinforcementsTable();
        e->updateCanvasFromInputs();
        e.document.pushSnapshotIfChanged(QStringLiteral("Set up"));
    }
    const std::vector<slope_stability::Reinforcement> &elements() const { return e.state().reinforcements; }
    QTableWidget *table() const { return page->reinforcementsTable(); }
    void pickRows(const std::vector<int> &rows) {
        table()->clearSelection();
        for (int row : rows)
            table()->selectionModel()->select(table()->model()->index(row, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString lastStep() const { return e.undoStack.index() > 0 ? e.undoStack.text(e.undoStack.index() - 1) : QString(); }

    Editor e;
    LinkedServices linked;
    PageServices pageServices;
    tarvelo::CoordinateTables tables;
    std::unique_ptr<tarvelo::ReinforcePage> page;
    // How the element dialog is answered: empty rejects it.
    std::function<int(tarvelo::ReinforcementDialog &)> answer;
    int dialogsOpened = 0;
    QString dialogTitle;
};

// An element from (x1, y1) to (x2, y2) with capacity T.
inline slope_stability::Reinforcement anchor(double x1, double y1, double x2, double y2, double t = 50.0) {
    slope_stability::Reinforcement r;
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    r.capacity = t;
    r.fos_dependent = false;
    return r;
}

} // namespace fixture
