#pragma once
// The Materials page beside the Geometry page, wired to each other as the window wires them
// (the Regions table's material combos are the Materials page's), over one document with its
// undo stack and a canvas.
#include "GeometryPageFixture.h"

#include "inputs/MaterialsPage.h"

#include <QLabel>
#include <QPushButton>

#include <vector>

namespace pagetest {

// The Geometry page's services, with the material calls going to the Materials page.
class LinkedGeometryServices : public RecordingServices {
public:
    using RecordingServices::RecordingServices;

    QAbstractItemModel *materialsModel() const override { return materials ? materials->materialsModel() : nullptr; }
    void refreshRegionMaterialCombos() override {
        if (materials)
            materials->refreshRegionMaterialCombos();
    }
    void assignRegionMaterial(int row, int reference) override {
        if (materials)
            materials->assignRegionMaterial(row, reference);
    }
    void onAddMaterial() override {
        if (materials)
            materials->onAddMaterial();
    }
    void setMaterialColour(int row, const QColor &colour) override {
        if (materials)
            materials->setMaterialColor(row, colour);
    }

    tarvelo::MaterialsPage *materials = nullptr;
};

// What the window would do for the Materials page: the edits are signalled and recorded for
// real, the Geometry page's tables are refreshed, the canvas work is counted, and the colour
// dialog answers with the colour the test chose.
class RecordingMaterialsServices : public tarvelo::MaterialsPageServices {
public:
    explicit RecordingMaterialsServices(tarvelo::ProjectDocument &document) : document_(document) {}

    QTableWidget *regionsTable() const override { return geometry->regionsTable(); }
    void refreshRegionsTable() override { geometry->refreshRegionsTable(); }
    void refreshRegionsList() override { geometry->refreshRegionsList(); }
    void updateCanvasFromInputs() override { ++redraws; }
    void redrawKeepingResults() override { ++redrawsKeepingResults; }
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        document_.notifyChanged(parts);
        document_.pushSnapshotIfChanged(stepName);
    }
    void pushSnapshotIfChanged(const QString &stepName) override { document_.pushSnapshotIfChanged(stepName); }
    void reportStatus(tarvelo::StatusKind kind, const QString &text) override {
        statusKind = kind;
        plainStatus = false;
        status = text;
    }
    void reportPlainStatus(const QString &text) override {
        plainStatus = true;
        status = text;
    }
    void clearStatus() override { status.clear(); }
    QIcon barIcon(const QString &) const override { return {}; }
    void helpTopic(QLabel *label, const QString &id, const QString &title) override {
        helpLabel = label;
        helpId = id;
        helpTitle = title;
        helpBody = label->text();
    }
    void greyUntilSelected(QAbstractItemView *table, QPushButton *button, const QString &) override {
        greyedTable = table;
        greyedButton = button;
    }
    QColor chooseColour(const QColor &initial, const QString &title) override {
        colourStart = initial;
        colourTitle = title;
        return colourAnswer;
    }

    tarvelo::GeometryPage *geometry = nullptr;
    int redraws = 0;
    int redrawsKeepingResults = 0;
    tarvelo::StatusKind statusKind = tarvelo::StatusKind::Neutral;
    bool plainStatus = false;
    QString status;
    QLabel *helpLabel = nullptr;
    QString helpId, helpTitle, helpBody;
    QAbstractItemView *greyedTable = nullptr;
    QPushButton *greyedButton = nullptr;
    QColor colourAnswer;
    QColor colourStart;
    QString colourTitle;

private:
    tarvelo::ProjectDocument &document_;
};

struct MaterialsFixture {
    MaterialsFixture()
        : geometryServices(document),
          tables(
              nullptr,
              [this](const QString &stepName) {
                  geometryServices.commitEdit(tarvelo::ProjectDocument::Section, stepName);
              },
              [this](tarvelo::StatusKind kind, const QString &text) { geometryServices.reportStatus(kind, text); }),
          geometry(document, &canvas, geometryServices, tables), services(document), page(document, &canvas, services) {
        document.setUndoStack(&undoStack);
        services.geometry = &geometry;
        geometryServices.materials = &page;
        document.startSingleCase(QStringLiteral("Case 1"));
    }

    // Regions 1 and 2 side by side (10 x 5 each, points 1 to 6), both Custom at 18 / 10 / 25 with
    // pore water; materials 1 "Sand" (19.5, 0, 33, no pore water) and 7 "Clay" (17, 12, 0).
    void twoRegionsTwoMaterials() {
        tarvelo::ProjectState &state = document.edit();
        state.points = {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}, {5, 20, 0}, {6, 20, 5}};
        state.regions = {region(1, {1, 2, 3, 4}), region(2, {2, 5, 6, 3})};
        for (slope_stability::Region &r : state.regions)
            r.pore_pressure_acts = true;
        state.regionMaterialIds = {-1, -1};
        state.materials = {{1, QStringLiteral("Sand"), 19.5, 0, 33, false, QString()},
                           {7, QStringLiteral("Clay"), 17, 12, 0, true, QString()}};
        geometry.refreshPointsTable();
        geometry.refreshRegionsTable();
        page.refreshMaterialsTable();
        document.startSingleCase(QStringLiteral("Case 1"));
        document.takeSnapshotBaseline();
    }

    QComboBox *regionCombo(int row) const {
        return qobject_cast<QComboBox *>(geometry.regionsTable()->cellWidget(row, 2));
    }

    tarvelo::ProjectDocument document;
    QUndoStack undoStack;
    SlopeCanvas canvas;
    LinkedGeometryServices geometryServices;
    tarvelo::CoordinateTables tables;
    tarvelo::GeometryPage geometry;
    RecordingMaterialsServices services;
    tarvelo::MaterialsPage page;
};

} // namespace pagetest
