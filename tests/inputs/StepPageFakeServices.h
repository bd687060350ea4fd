#pragma once
// What the Analysis, Slip surface and Results pages ask of the window, recorded: help topics (the
// label becomes a link as the window's help makes it), hints, the buttons handed over to wait for
// a selected row, and the redraws and undo steps asked for, in order.
#include "inputs/AnalysisPageServices.h"
#include "inputs/ResultsPageServices.h"
#include "inputs/SlipSurfacePageServices.h"

#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>

#include <map>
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
    void greyUntilSelected(QTableWidget *table, QPushButton *button) override {
        greyed << std::make_pair(table, button);
    }
    void registerHint(QLabel *label) override { hints << label; }
    void updateCanvasFromInputs() override { events << QStringLiteral("redraw"); }
    void pushSnapshotIfChanged(const QString &stepName) override { events << QStringLiteral("step ") + stepName; }

    mutable QStringList iconsAsked;
    std::map<QString, std::pair<QString, QString>> topics; // id: title, body
    QList<std::pair<QTableWidget *, QPushButton *>> greyed;
    QList<QLabel *> hints;
    QStringList events; // "redraw" and "step <name>", in the order asked
};

} // namespace pagetest
