#pragma once
// Typical sections for the painting tests and the reference pictures: a layered slope with a
// water table, a live load, an anchor, a tension crack and a critical circle with F.S. contours
// over its grid of centres; and the same slope with the inputs of every kind of search.
#include "canvas/SlopeCanvas.h"
#include "tests/support/canvas_scene.h"

#include <QImage>
#include <QPixmap>

#include <cmath>
#include <memory>

namespace paintscene {

using PL = SlopeCanvas::PointList;

// A three-layer slope falling from a 20 m crest on the left to a 10 m toe on the right.
inline void layeredSlope(SlopeCanvas &c) {
    c.setRegionsMode(true);
    c.setAxisLabels(QStringLiteral("Distance (m)"), QStringLiteral("Elevation (m)"));
    const std::vector<PL> regions = {
        {{0, 20}, {0, 14}, {28, 14}, {20, 20}},
        {{0, 14}, {0, 6}, {60, 6}, {60, 10}, {40, 10}, {28, 14}},
        {{0, 6}, {0, 0}, {60, 0}, {60, 6}},
    };
    canvasscene::setLayerBoundaries(c, regions);
    canvasscene::setLayerMaterialIds(c, {1, 2, 3});
    canvasscene::setLayerLabels(
        c, {QStringLiteral("1: Sandy fill"), QStringLiteral("2: Soft clay"), QStringLiteral("3: Weathered rock")});
    canvasscene::setGroundProfile(c, {{0, 20}, {20, 20}, {28, 14}, {40, 10}, {60, 10}});
    const PL points = {{0, 20}, {0, 14}, {28, 14}, {20, 20}, {0, 6}, {60, 6}, {60, 10}, {40, 10}, {0, 0}, {60, 0}};
    canvasscene::setPointNumbers(c, points, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
}

inline void waterLoadAnchorCrack(SlopeCanvas &c) {
    canvasscene::setWaterTable(c, {{0, 15}, {34, 10.6}, {60, 10.6}}); // ponds over the toe
    canvasscene::setLiveLoads(c, {{3.0, 15.0, 20.0}});
    c.setReinforcements({SlopeCanvas::ReinforcementItem{31.0, 13.0, 19.0, 9.0, 0, false}});
}

inline constexpr double kCentreX = 30.0, kCentreY = 36.0, kRadius = 28.0;

inline void criticalCircleWithContours(SlopeCanvas &c) {
    c.setCircle({kCentreX, kCentreY, kRadius});
    c.setTensionCrack(12.0, 20.0, 14.0, true);
    c.setGridBounds(24.0, 36.0, 30.0, 42.0, 7, 7);
    SlopeCanvas::ContourGrid grid;
    grid.columns = 7;
    grid.rows = 7;
    for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 7; ++k) {
            const double x = 24.0 + 2.0 * k, y = 30.0 + 2.0 * r;
            grid.centres.emplace_back(x, y);
            grid.fsValues.push_back(1.18 + 0.012 * ((x - 29) * (x - 29) + 1.4 * (y - 35) * (y - 35)));
        }
    c.setContourGrids({grid}, 1.0, 2.0);
    c.setContourScale(1.0, 2.0, 0.0);
    c.setContourCentreMark(kCentreX, kCentreY);
    c.setSliceBoundaryProvider([] {
        std::vector<double> xs;
        for (int i = 0; i <= 24; ++i)
            xs.push_back(12.0 + i * (41.0 - 12.0) / 24.0);
        return xs;
    });
    c.setCriticalFsLabel(1.184, QStringLiteral("M-P"));
}

inline void searchInputs(SlopeCanvas &c) {
    c.setGridPolygon({{14, 30}, {22, 30}, {24, 38}, {14, 36}});
    c.setGridBounds(26.0, 40.0, 28.0, 38.0, 5, 4);
    c.setDepthRange(8.0, 3.0);
    c.setBlockGrids({SlopeCanvas::BlockGridOverlay{8.0, 7.0, 10.0, 0.0, 0.0, 4.0, 4, 2},
                     SlopeCanvas::BlockGridOverlay{42.0, 4.0, 12.0, 0.0, 2.0, 3.0, 3, 1}});
    c.setEntryExitRanges({SlopeCanvas::EntryExitOverlay{4.0, 20.0, 16.0, 20.0, 4},
                          SlopeCanvas::EntryExitOverlay{42.0, 10.0, 54.0, 10.0, 6}});
    c.setSlipLimits(2.0, 57.0);
    SlopeCanvas::CaseOverlay other;
    other.name = QStringLiteral("Case 2 (seismic)");
    other.colour = QColor(30, 120, 200);
    other.circleShown = true;
    other.xc = 34.0;
    other.yc = 30.0;
    other.r = 21.0;
    other.hasFs = true;
    other.fs = 1.052;
    c.setCaseOverlays({other});
}

inline std::unique_ptr<SlopeCanvas> makeCanvas(int w = 900, int h = 560) {
    auto c = std::make_unique<SlopeCanvas>();
    c->resize(w, h);
    return c;
}

inline void fit(SlopeCanvas &c) {
    c.zoomToExtent();
}

inline QImage render(SlopeCanvas &c) {
    return c.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace paintscene
