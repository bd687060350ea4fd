#pragma once
// One slice drawn twice side by side: a schematic free-body diagram (fixed geometry, the forces as
// numbers beside arrows of fixed length) and the force polygon of the same forces, tip to tail and
// to one scale.
#include "results/SliceForces.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <vector>

class QPainter;
class QRectF;

namespace tarvelo {

class SliceFreeBodyWidget : public QWidget {
    Q_OBJECT

public:
    explicit SliceFreeBodyWidget(QWidget *parent = nullptr);

    // Copies row and repaints.
    void setSliceData(const SliceForceData &row);

    // One force of the polygon: its legend text, its vector in kN on the drawing's axes (x to the
    // right, y downward; the polygon's x runs opposite to the engine's) and its colour.
    struct PolygonForce {
        QString label;
        double magnitude = 0.0;
        QPointF vector;
        QColor colour;
    };
    // Every force on the slice in the polygon's order, those that are no number left out. They
    // sum to nothing for a row of a solved slice.
    std::vector<PolygonForce> polygonForces() const;
    // The gap the chain leaves between its last tip and its start, kN.
    QPointF polygonGap() const;

    // The two halves, in the painter's logical coordinates (y downward).
    void drawFreeBodyDiagram(QPainter &painter, const QRectF &rect) const;
    void drawForcePolygon(QPainter &painter, const QRectF &rect) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SliceForceData row_;
    bool hasData_ = false;
};

} // namespace tarvelo
