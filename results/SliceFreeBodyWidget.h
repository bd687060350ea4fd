#pragma once
// One slice drawn twice side by side: a schematic free-body diagram (fixed geometry, the forces as
// numbers beside arrows of fixed length) and the force polygon of the same forces, tip to tail and
// to one scale.
#include "results/SliceForces.h"

#include <QWidget>

class QPainter;
class QRectF;

namespace tarvelo {

class SliceFreeBodyWidget : public QWidget {
    Q_OBJECT

public:
    explicit SliceFreeBodyWidget(QWidget *parent = nullptr);

    // Copies row and repaints.
    void setSliceData(const SliceForceData &row);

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
