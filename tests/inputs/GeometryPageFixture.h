/*
 * Sets up a real document, undo stack, canvas and page, with a services object between them that
 * passes edits on to the document and notes the other requests in public fields. A test fills the
 * document with block() or setPoints(), acts on a table through typeInto(), and then reads the
 * document, the undo stack or the recorded fields. Requests to delete points or erase regions are
 * only noted, so the document keeps its contents after them.
 */
#pragma once
// The Geometry page built as the window builds it, over a document with its undo stack and a
// canvas, with services that record what the page asked of the window.
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/CoordinateTables.h"
#include "inputs/GeometryPage.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QUndoStack>

#include <utility>
#include <vector>

namespace pagetest {

using Ids = std::vector<int>;

// What the window would do: the edits are signalled and recorded for real; the canvas work of
// the section editor is counted.
class RecordingServices : public tarvelo::GeometryPageServices {
public:
    explicit RecordingServices(tarvelo::ProjectDocument &document) : document_(document) {}

    void updateCanvasFromInputs() override { ++redraws; }
    void redrawKeepingResults() override { ++redrawsKeepingResults; }
    void cancelAllDrawingModes() override { ++drawingModesCancelled; }
    void onDrawNewRegionClicked() override { drawingCalls.push_back(QStringLiteral("draw")); }
    void onFinishNewRegion() override { drawingCalls.push_back(QStringLiteral("finish")); }
    void onCancelNewRegion() override { drawingCalls.push_back(QStringLiteral("cancel")); }
    // Keeps the ids of the latest call only and reports success, while the points stay in the
    // document.
    bool deletePoints(const std::vector<int> &pointIds) override {
        deletedPoints = pointIds;
        return true;
    }
    // The returned number is whatever the test put in pointsGoingWithRegion, 0 by default; it is
    // not worked out from the region.
    int eraseRegionWithItsPoints(int index) override {
        erasedRegions.push_back(index);
        return pointsGoingWithRegion;
    }
    bool moveOffsetDialogOpen() const override { return moveOffsetOpen; }
    QAbstractItemModel *materialsModel() const override { return nullptr; }
    void refreshRegionMaterialCombos() override { ++comboRefreshes; }
    void assignRegionMaterial(int row, int reference) override { assignments.push_back({row, reference}); }
    void onAddMaterial() override { ++materialsAdded; }
    void setMaterialColour(int row, const QColor &colour) override { colours.push_back({row, colour}); }
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        // The signal goes out first, so whatever a directly connected listener changes in the
        // document is in place before the snapshot is asked for.
        document_.notifyChanged(parts);
        document_.pushSnapshotIfChanged(stepName);
    }
    void pushSnapshotIfChanged(const QString &stepName) override { document_.pushSnapshotIfChanged(stepName); }
    void reportStatus(tarvelo::StatusKind kind, const QString &text) override {
        statusKind = kind;
        status = text;
    }
    // Empties the text but leaves statusKind at the last reported kind, so check status to see
    // whether a message is showing.
    void clearStatus() override { status.clear(); }
    QIcon barIcon(const QString &) const override { return {}; }
    // The label becomes a link, as the window's help makes it.
    void helpTopic(QLabel *label, const QString &id, const QString &title) override {
        // The text is read here as the body that a test can compare. The object name and property
        // set below are what pagefields::helpLink() and pagewalk::describe() look for.
        helpTopics << QStringList{id, title, label->text()};
        label->setObjectName(QStringLiteral("helpLink"));
        label->setProperty("helpTopic", id);
    }
    // Only notes the pair; the button's enabled state is left alone, so a test of greying needs
    // services that really do it.
    void greyUntilSelected(QAbstractItemView *table, QPushButton *button, const QString &) override {
        greyed << std::make_pair(table, button);
    }

    int redraws = 0;
    int comboRefreshes = 0;
    std::vector<std::pair<int, int>> assignments; // (row, reference)
    int materialsAdded = 0;
    std::vector<std::pair<int, QColor>> colours; // (library row, colour)
    int redrawsKeepingResults = 0;
    int drawingModesCancelled = 0;
    QStringList drawingCalls;
    std::vector<int> deletedPoints;
    std::vector<int> erasedRegions;
    int pointsGoingWithRegion = 0;
    bool moveOffsetOpen = false;
    tarvelo::StatusKind statusKind = tarvelo::StatusKind::Neutral;
    QString status;
    QList<QStringList> helpTopics; // id, title, body
    QList<std::pair<QAbstractItemView *, QPushButton *>> greyed;

private:
    tarvelo::ProjectDocument &document_;
};

// Members are built in the order they are declared, whatever the initialiser list says: the
// document comes before the services that hold a reference to it, and the page comes last because
// it takes the four others. Keep that order when adding a member. The lambdas given to the tables
// capture this, so the fixture must not be copied or moved.
struct PageFixture {
    PageFixture()
        : services(document),
          tables(
              nullptr,
              [this](const QString &stepName) { services.commitEdit(tarvelo::ProjectDocument::Section, stepName); },
              [this](tarvelo::StatusKind kind, const QString &text) { services.reportStatus(kind, text); }),
          page(document, &canvas, services, tables) {
        // Attached after the page is built, so nothing done during construction can land on this
        // stack.
        document.setUndoStack(&undoStack);
    }

    tarvelo::ProjectDocument document;
    QUndoStack undoStack;
    SlopeCanvas canvas;
    RecordingServices services;
    tarvelo::CoordinateTables tables;
    tarvelo::GeometryPage page;
};

// The outline is a list of point ids, not coordinates, so those ids have to be in the document's
// points as well.
inline slope_stability::Region region(int id, Ids outline) {
    slope_stability::Region r;
    r.id = id;
    r.point_ids = std::move(outline);
    r.unit_weight = 18.0;
    r.c = 10.0;
    r.phi_deg = 25.0;
    return r;
}

// Replaces the whole list without a commit or a snapshot, and leaves the regions alone; a test
// that needs a clean start for undo must take the baseline itself, as block() does.
inline void setPoints(PageFixture &f, const std::vector<slope_stability::RegionPoint> &points) {
    f.document.edit().points = points;
    f.page.refreshPointsTable();
}

// A 10 x 5 block: points 1 (0, 0), 2 (10, 0), 3 (10, 5), 4 (0, 5) and region 1 over them.
inline void block(PageFixture &f) {
    setPoints(f, {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}});
    f.document.edit().regions = {region(1, {1, 2, 3, 4})};
    // One entry for each region, in the same order; add another whenever a region is added.
    f.document.edit().regionMaterialIds = {-1};
    f.page.refreshRegionsTable();
    f.document.takeSnapshotBaseline(); // the starting state of the test
}

// Ids come in the document's own order, so a comparison shows reordering as well as missing
// points.
inline Ids pointIds(const PageFixture &f) {
    Ids ids;
    for (const auto &p : f.document.state().points)
        ids.push_back(p.id);
    return ids;
}

// The cell must already hold an item: item() gives null for one that was never filled.
inline void typeInto(QTableWidget *table, int row, int column, const QString &text) {
    table->item(row, column)->setText(text);
}

// What the view's editor writes when the user types text into a cell and leaves it.
inline void typeInto(QTableView *table, int row, int column, const QString &text) {
    // The result of setData() is dropped, so a refused edit goes unnoticed here; read the cell
    // back with cellText().
    table->model()->setData(table->model()->index(row, column), text);
}

// Reads the display text, which may differ from the value being edited. A row or column out of
// range gives an empty string.
inline QString cellText(const QTableView *table, int row, int column) {
    return table->model()->index(row, column).data().toString();
}

} // namespace pagetest
