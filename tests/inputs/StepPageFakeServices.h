#pragma once
// What the Analysis, Slip surface and Results pages ask of the window, recorded: help topics (the
// label becomes a link as the window's help makes it), hints, the buttons handed over to wait for
// a selected row, and the redraws, undo steps and status messages asked for, in order.
#include "inputs/AnalysisPageServices.h"
#include "inputs/ResultsPageServices.h"
#include "inputs/SlipSurfacePageServices.h"

#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>

#include <map>
#include <optional>
#include <utility>

namespace pagetest {

class StepPageFakeServices : public tarvelo::AnalysisPageServices,
                             public tarvelo::SlipSurfacePageServices,
                             public tarvelo::ResultsPageServices {
public:
    QIcon barIcon(const QString &name) const override {
        iconsAsked << name;
        return {};
    }
    void helpTopic(QLabel *label, const QString &id, const QString &title) override {
        topics[id] = {title, label->text()};
        label->setObjectName(QStringLiteral("helpLink"));
        label->setProperty("helpTopic", id);
    }
    void greyUntilSelected(QAbstractItemView *table, QPushButton *button, const QString &) override {
        greyed << std::make_pair(qobject_cast<QTableWidget *>(table), button);
    }
    void registerHint(QLabel *label) override { hints << label; }
    void updateCanvasFromInputs() override { events << QStringLiteral("redraw"); }
    void redrawKeepingResults() override { events << QStringLiteral("redraw keeping results"); }
    void pushSnapshotIfChanged(const QString &stepName) override { events << QStringLiteral("step ") + stepName; }
    void commitEdit(tarvelo::ProjectDocument::Parts, const QString &stepName) override {
        events << QStringLiteral("commit ") + stepName;
    }
    void reportStatus(tarvelo::StatusKind, const QString &text) override { events << QStringLiteral("status ") + text; }
    void clearStatus() override { events << QStringLiteral("status cleared"); }
    void onAnalysisDirectionChanged() override { events << QStringLiteral("direction changed"); }
    std::optional<std::pair<double, double>> autoMomentAxis() const override {
        events << QStringLiteral("auto axis asked");
        return autoAxis;
    }
    void refreshDirectionLine() override { events << QStringLiteral("direction line"); }
    void refreshSlipShapeUi() override { events << QStringLiteral("shape ui"); }
    void clearShownResults() override { events << QStringLiteral("results cleared"); }

    mutable QStringList iconsAsked;
    std::map<QString, std::pair<QString, QString>> topics; // id: title, body
    QList<std::pair<QTableWidget *, QPushButton *>> greyed;
    QList<QLabel *> hints;
    mutable QStringList events; // "redraw", "step <name>" and the rest asked for, in the order asked
    std::optional<std::pair<double, double>> autoAxis; // what the runs answer for the automatic axis
};

} // namespace pagetest
