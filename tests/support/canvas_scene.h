/*
 * Lets a test replace one part of what a canvas shows and keep the rest. Each setter hands
 * change() a lambda that assigns its fields in a scene fetched from the canvas, and the whole
 * scene then goes back in one setScene call. Nothing is stored here, so each call starts from
 * whatever the canvas returns at that moment.
 */
#pragma once
// Changes to the section a canvas shows, made as the window makes them: the scene read back, changed and set again.
#include "canvas/SlopeCanvas.h"

#include <QColor>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

namespace canvasscene {

using PointList = SlopeCanvas::PointList;

// The edit is made on a local scene, so apply must take it by reference or its changes are lost.
// If apply throws, setScene is not reached.
template <class Change> void change(SlopeCanvas &canvas, Change &&apply) {
    SlopeCanvas::Scene scene = canvas.scene();
    apply(scene);
    canvas.setScene(scene);
}

inline void setLayerBoundaries(SlopeCanvas &c, const std::vector<PointList> &outlines) {
    // Capturing by reference is enough, as change() runs the lambda before it returns. Labels and
    // material ids keep their old values even when the number of outlines differs.
    change(c, [&](SlopeCanvas::Scene &s) { s.regionOutlines = outlines; });
}
inline void setLayerMaterialIds(SlopeCanvas &c, const std::vector<int> &ids) {
    change(c, [&](SlopeCanvas::Scene &s) { s.layerMaterialIds = ids; });
}
inline void setMaterialColors(SlopeCanvas &c, const std::map<int, QColor> &colours) {
    change(c, [&](SlopeCanvas::Scene &s) { s.materialColours = colours; });
}
inline void setLayerLabels(SlopeCanvas &c, const QStringList &labels) {
    change(c, [&](SlopeCanvas::Scene &s) { s.regionLabels = labels; });
}
inline void setGroundProfile(SlopeCanvas &c, const PointList &points) {
    change(c, [&](SlopeCanvas::Scene &s) { s.groundProfile = points; });
}
inline void setStandalonePoints(SlopeCanvas &c, const PointList &points) {
    change(c, [&](SlopeCanvas::Scene &s) { s.standalonePoints = points; });
}
// The points' numbers; a point without an id of its own is numbered 0.
inline void setPointNumbers(SlopeCanvas &c, const PointList &points, const std::vector<int> &ids) {
    // Both lists go in with one change, so the canvas is not handed new points with the old ids in
    // between.
    change(c, [&](SlopeCanvas::Scene &s) {
        s.points = points;
        s.pointIds = ids;
    });
}
inline void setLiveLoads(SlopeCanvas &c, const std::vector<SlopeCanvas::LiveLoadStrip> &loads) {
    change(c, [&](SlopeCanvas::Scene &s) { s.liveLoads = loads; });
}
inline void setAnalysisFromRight(SlopeCanvas &c, bool fromRight) {
    change(c, [&](SlopeCanvas::Scene &s) { s.analysisFromRight = fromRight; });
}
inline void setWaterTable(SlopeCanvas &c, const PointList &points) {
    change(c, [&](SlopeCanvas::Scene &s) { s.waterTable = points; });
}
inline void clearWaterTable(SlopeCanvas &c) {
    // Leaves no water table at all, whereas setWaterTable with an empty list stores one without
    // points.
    change(c, [&](SlopeCanvas::Scene &s) { s.waterTable.reset(); });
}
inline void setTensionCrackLine(SlopeCanvas &c, const PointList &points) {
    change(c, [&](SlopeCanvas::Scene &s) { s.tensionCrackLine = points; });
}
inline void setTextAnnotations(SlopeCanvas &c, const std::vector<SlopeCanvas::LabelledPoint> &texts) {
    change(c, [&](SlopeCanvas::Scene &s) { s.textAnnotations = texts; });
}
inline void setArrowAnnotations(SlopeCanvas &c, const std::vector<SlopeCanvas::ArrowSegment> &arrows) {
    change(c, [&](SlopeCanvas::Scene &s) { s.arrowAnnotations = arrows; });
}

} // namespace canvasscene
