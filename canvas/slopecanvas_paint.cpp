// Painting. For now this draws the section's outlines, points, handles, the editing overlays and
// the selection so that what the mouse does can be seen; the full layer order comes later.
#include "canvas/SlopeCanvas.h"

#include "widgets/Preferences.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QColor kPressedColour(255, 140, 0);
const QColor kHoveredColour(255, 190, 80);
const QColor kSelectedColour(210, 30, 30);

} // namespace

void SlopeCanvas::paintEvent(QPaintEvent *e) {
    Q_UNUSED(e);
    drawnLabels.clear();
    pendingLabels.clear();
    unplacedLabels.clear();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const tarvelo::SoilPalette &palette = tarvelo::activeSoilPalette();
    auto screen = [this](const WorldPoint &p) { return worldToScreen(p.first, p.second); };
    auto polyline = [&](const PointList &points) {
        QPolygonF poly;
        for (const auto &p : points)
            poly << screen(p);
        return poly;
    };
    auto handle = [&](ObjectKey key, QPointF at, double radius, const QColor &fill, const QColor &edge) {
        double r = radius;
        QColor colour = fill;
        if (pointDragActive && dragKey == key) {
            r = 6.0;
            colour = kPressedColour;
        } else if (hoverKey && *hoverKey == key) {
            r = 5.5;
            colour = kHoveredColour;
        }
        painter.setPen(QPen(edge, 1.0));
        painter.setBrush(colour);
        painter.drawEllipse(at, r, r);
    };

    // Regions and the ground.
    if (regionsMode) {
        for (std::size_t r = 0; r < regionOutlines.size(); ++r) {
            if (regionOutlines[r].size() < 3 || regionHidden(static_cast<int>(r)))
                continue;
            const int id = r < layerMaterialIds.size() ? layerMaterialIds[r] : -1;
            QColor fill;
            if (id >= 0 && materialColours.count(id))
                fill = materialColours.at(id);
            else
                fill = palette.fill(id >= 1 ? id - 1 : id == 0 ? 0 : static_cast<int>(r));
            if (id == -2)
                fill = QColor(190, 190, 190, 90);
            painter.setPen(QPen(QColor::fromRgb(palette.lineColor), 1.2));
            painter.setBrush(viewGroupOn(SoilColours) ? QBrush(fill) : QBrush(Qt::NoBrush));
            painter.drawPolygon(polyline(regionOutlines[r]), Qt::OddEvenFill);
        }
    }
    if (!groundProfile.empty()) {
        painter.setPen(QPen(regionsMode ? QColor(90, 60, 30, 120) : QColor(90, 60, 30), regionsMode ? 1.0 : 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(polyline(groundProfile));
    }

    // Water table.
    if (waterTable && waterTable->size() >= 2 && viewGroupOn(WaterTableLine)) {
        QPen pen(QColor::fromRgb(palette.waterColor), 1.5, Qt::DashDotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(polyline(*waterTable));
    }

    // Search areas and surfaces.
    painter.setBrush(Qt::NoBrush);
    if (gridBounds && viewGroupOn(GridAndRadius)) {
        painter.setPen(QPen(QColor(40, 90, 160), 1.2, Qt::DashLine));
        painter.drawPolygon(polyline(gridCornerPoints()));
    }
    if (!gridPolygon.empty() && viewGroupOn(GridAndRadius)) {
        painter.setPen(QPen(QColor(40, 90, 160), 1.2, Qt::DashLine));
        painter.drawPolygon(polyline(gridPolygon));
    }
    if (circle && viewGroupOn(SlipSurface)) {
        painter.setPen(QPen(QColor::fromRgb(palette.slipColor), 1.6));
        const QPointF c = worldToScreen(circle->xc, circle->yc);
        const double r = circle->r * currentScale();
        if (const auto ends = computeEntryExitX()) {
            QPolygonF arc;
            for (int i = 0; i <= 60; ++i) {
                const double x = ends->first + i * (ends->second - ends->first) / 60.0;
                const double radicand = circle->r * circle->r - (x - circle->xc) * (x - circle->xc);
                arc << worldToScreen(x, radicand < 0.0 ? circle->yc : circle->yc - std::sqrt(radicand));
            }
            painter.drawPolyline(arc);
        } else {
            painter.drawEllipse(c, r, r);
        }
        painter.drawEllipse(c, 3.0, 3.0);
    }
    if (!slipPolyline.empty() && viewGroupOn(SlipSurface)) {
        painter.setPen(QPen(QColor::fromRgb(palette.slipColor), 1.6));
        painter.drawPolyline(polyline(slipPolyline));
        for (std::size_t i = 0; i < slipPolyline.size(); ++i)
            handle({-14, static_cast<int>(i)}, screen(slipPolyline[i]), 3.5, Qt::white, Qt::black);
    }

    // Reinforcement.
    if (viewGroupOn(Reinforcement))
        for (const ReinforcementItem &item : reinforcements) {
            const QColor colour = item.selected ? kSelectedColour : QColor(40, 110, 170);
            painter.setPen(QPen(colour, item.selected ? 3.4 : 2.6, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(worldToScreen(item.x1, item.y1), worldToScreen(item.x2, item.y2));
        }

    // Handles of points.
    if (viewGroupOn(Points) && pointDraggingEnabled) {
        if (!regionsMode)
            for (std::size_t i = 0; i < groundProfile.size(); ++i)
                handle({-1, static_cast<int>(i)}, screen(groundProfile[i]), 3.5, QColor(40, 110, 40),
                       QColor(20, 70, 20));
        for (std::size_t r = 0; r < regionOutlines.size(); ++r)
            for (std::size_t i = 0; i < regionOutlines[r].size(); ++i)
                handle({static_cast<int>(r), static_cast<int>(i)}, screen(regionOutlines[r][i]), 3.5,
                       QColor(120, 90, 60), QColor(80, 55, 30));
    }
    if (waterTable && viewGroupOn(WaterTablePoints))
        for (std::size_t i = 0; i < waterTable->size(); ++i)
            handle({-5, static_cast<int>(i)}, screen((*waterTable)[i]), 4.0, QColor::fromRgb(palette.waterColor),
                   QColor(15, 60, 130));
    if (viewGroupOn(Points))
        for (std::size_t i = 0; i < standalonePoints.size(); ++i)
            handle({-4, static_cast<int>(i)}, screen(standalonePoints[i]), 4.0, QColor(50, 100, 190),
                   QColor(25, 55, 110));

    // Text and arrow annotations.
    if (viewGroupOn(TextAndArrows)) {
        painter.setPen(QPen(QColor(20, 20, 20), 1.6));
        for (const ArrowSegment &a : arrowAnnotations)
            painter.drawLine(worldToScreen(a[0], a[1]), worldToScreen(a[2], a[3]));
        for (const LabelledPoint &t : textAnnotations)
            painter.drawText(worldToScreen(std::get<0>(t), std::get<1>(t)) + QPointF(6.0, -6.0), std::get<2>(t));
    }

    // Drawing preview with its rubber band to the cursor.
    if (!drawingPreview.empty()) {
        QPolygonF preview = polyline(drawingPreview);
        if (previewCursor)
            preview << worldToScreen(previewCursor->x(), previewCursor->y());
        painter.setPen(QPen(QColor(30, 30, 30), 1.2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(preview);
    }

    // Selection marks.
    painter.setPen(QPen(kSelectedColour, 1.5));
    painter.setBrush(Qt::NoBrush);
    for (const ObjectKey &k : selectedKeys)
        if (const auto w = pointWorldPos(k.first, k.second))
            painter.drawRect(QRectF(worldToScreen(w->x(), w->y()) - QPointF(5.0, 5.0), QSizeF(10.0, 10.0)));

    // Rubber band.
    if (rubberBandStart && rubberBandEnd) {
        painter.setPen(QPen(QColor(40, 90, 200), 1.0, Qt::DashLine));
        painter.setBrush(QColor(40, 90, 200, 30));
        painter.drawRect(QRectF(*rubberBandStart, *rubberBandEnd).normalized());
    }
}
