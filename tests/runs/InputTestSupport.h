#pragma once
// A window-free AnalysisRuns for the tests of the engine input, the direction and the slicing:
// a document, run services that only record what they were asked, and a few sections.
#include "document/MaterialLibrary.h"
#include "document/ProjectDocument.h"
#include "runs/AnalysisRuns.h"
#include "runs/RunServices.h"

#include <QStringList>
#include <QTableWidget>

#include <functional>
#include <memory>

namespace inputtest {

class RecordingRunServices : public tarvelo::DrawingOnlyRunServices {
public:
    QStringList calls;
    // When set, the results table the runs fill (case name, method, F.S.) and read.
    QTableWidget *table = nullptr;
    // Called after each fill of the results table.
    std::function<void()> onPopulate;

    // The block-search warning as the results view keeps it.
    QString blockWarning;

    // The rows as the window writes them: the case in column 0, the method's display name in
    // column 1 and the F.S. in column 2 (its number also under Qt::UserRole).
    void populateResultsTable(const MethodResults &results, const QString &caseName, bool append,
                              const Refusals *) override {
        calls << "populateResultsTable";
        if (!append)
            blockWarning.clear();
        if (table) {
            if (!append)
                table->setRowCount(0);
            if (table->columnCount() < 4)
                table->setColumnCount(4);
            for (const auto &[method, result] : results) {
                const int row = table->rowCount();
                table->insertRow(row);
                table->setItem(row, 0, new QTableWidgetItem(caseName));
                QString name = QString::fromStdString(result.name);
                if (name.isEmpty()) // a bare result in a test: only the M-P rows need telling apart
                    name = method == slope_stability::Method::morgenstern_price ? QStringLiteral("Morgenstern-Price")
                                                                                : QStringLiteral("other");
                table->setItem(row, 1, new QTableWidgetItem(name));
                auto *fs = new QTableWidgetItem(QString::number(result.fs));
                fs->setData(Qt::UserRole, result.fs);
                table->setItem(row, 2, fs);
            }
        }
        if (onPopulate)
            onPopulate();
    }
    void showTensionCrackRefusal(const QString &, const QString &, bool) override {
        calls << "showTensionCrackRefusal";
    }
    QTableWidget *resultsTable() const override { return table; }
    QString blockSearchWarning() const override { return blockWarning; }
    void setBlockSearchWarning(const QString &text) override { blockWarning = text; }
    bool stampCaseResult(int) override { return true; }
    void invalidateCachedResults(const QString &reason) override {
        calls << QStringLiteral("invalidateCachedResults(%1)").arg(reason);
    }
    void updateCanvasFromInputs() override { calls << "updateCanvasFromInputs"; }
};

struct Runs {
    tarvelo::ProjectDocument document;
    RecordingRunServices services;
    tarvelo::AnalysisRuns runs{document, services, nullptr, nullptr, nullptr};

    tarvelo::ProjectState &state() { return document.edit(); }
};

// A region over the given point ids with its own soil values.
inline slope_stability::Region region(int id, std::vector<int> pointIds, double gamma, double c, double phi) {
    slope_stability::Region r;
    r.id = id;
    r.point_ids = std::move(pointIds);
    r.unit_weight = gamma;
    r.c = c;
    r.phi_deg = phi;
    return r;
}

// A homogeneous slope of one region: ground at 20 m left of x 10, a face down to (30, 10), ground
// at 10 m on to x 60, base at 0. mirrored draws the same slope with every x negated (crest on the
// right).
inline void homogeneousSlope(tarvelo::ProjectState &state, bool mirrored, double gamma = 19.0, double c = 10.0,
                             double phi = 30.0) {
    const double s = mirrored ? -1.0 : 1.0;
    state.points = {{1, s * -20.0, 0.0}, {2, s * 60.0, 0.0},  {3, s * 60.0, 10.0},
                    {4, s * 30.0, 10.0}, {5, s * 10.0, 20.0}, {6, s * -20.0, 20.0}};
    state.regions = {region(1, {1, 2, 3, 4, 5, 6}, gamma, c, phi)};
    state.regionMaterialIds = {tarvelo::kCustomMaterial};
}

} // namespace inputtest
