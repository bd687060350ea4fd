#pragma once
// The window's answers to what every input page asks of it; each page's services derive from
// this and add what only that page asks.
#include "app/MainWindow.h"
#include "app/TableButtons.h"
#include "app/WindowAdapters.h"

#include "inputs/GeometryEditShared.h"
#include "inputs/SectionEditor.h"
#include "widgets/StatusLine.h"

#include <QObject>

template <typename Services> class MainWindow::Adapters::PageServicesBase : public QObject, public Services {
public:
    explicit PageServicesBase(MainWindow *window) : QObject(window), w(window) {}

    // A page built before the section editor can ask for nothing to be drawn until the window is up.
    void updateCanvasFromInputs() override {
        if (w->parts_.sectionEditor)
            w->parts_.sectionEditor->updateCanvasFromInputs();
    }
    void redrawKeepingResults() override { w->parts_.sectionEditor->redrawKeepingResults(); }
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        w->commitEdit(parts, stepName);
    }
    void pushSnapshotIfChanged(const QString &stepName) override { w->document_->pushSnapshotIfChanged(stepName); }
    void reportStatus(tarvelo::StatusKind kind, const QString &text) override {
        geometry_edit::report(w->statusLine_, kind, text);
    }
    void clearStatus() override {
        if (w->statusLine_)
            w->statusLine_->clear();
    }
    QIcon barIcon(const QString &name) const override { return w->barIcon(name); }
    void helpTopic(QLabel *label, const QString &id, const QString &title) override { w->helpTopic(label, id, title); }
    void greyUntilSelected(QAbstractItemView *table, QPushButton *button, const QString &enabledTip) override {
        tarvelo::greyUntilSelected(table, button, enabledTip);
    }

protected:
    MainWindow *const w;
};
