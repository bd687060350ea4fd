#pragma once
// The "Base Stresses" result tab: the σ′ and u bars on every slice base of the reported surface
// with the line of thrust, zoomable and pannable, and a paragraph that sums them up.
#include "results/BaseStress.h"
#include "results/ResultTabsFeed.h"
#include "results/SliceForces.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <vector>

class QCheckBox;
class QIcon;
class QLabel;
class QToolButton;

class BaseStressWidget : public QWidget {
    Q_OBJECT

public:
    // An arrow on the chart's edge for a thrust point beyond the visible area.
    struct EdgeArrow {
        double tipX = 0.0, tipY = 0.0;
        double dirX = 0.0, dirY = -1.0; // from the tip toward the point
        std::uint64_t index = 0;
        int placement = 0;
    };

    explicit BaseStressWidget(QWidget *parent = nullptr);

    void setData(QVector<QPolygonF> polygons, std::vector<tarvelo::SliceForceData> slices,
                 std::vector<tarvelo::ThrustPoint> thrust);
    void clear(const QString &message);
    void setShowSigma(bool on);
    void setShowU(bool on);
    void setShowThrust(bool on);
    void zoomIn();
    void zoomOut();
    void zoomToExtent();
    // Keeps the widget point p where it is; a factor that is not positive does nothing.
    void zoomAtPoint(QPointF p, double factor);
    int sliceAt(QPointF p) const;
    QString tipAt(QPointF p) const;

    const std::vector<tarvelo::BaseBar> &bars() const { return bars_; }
    const std::vector<EdgeArrow> &edgeArrows() const { return edgeArrows_; }
    const std::vector<tarvelo::SliceForceData> &slices() const { return slices_; }
    const std::vector<tarvelo::ThrustPoint> &thrustPoints() const { return thrust_; }
    double zoom() const { return zoom_; }
    QPointF pan() const { return QPointF(panX_, panY_); }
    double pixelsPerMetre() const { return pixelsPerMetre_; }
    QRectF visibleArea() const { return visible_; }
    QPointF toPixel(double x, double y) const;
    // The value the scale bar stands for, in kPa.
    static double scaleBarValue(const std::vector<tarvelo::BaseBar> &bars);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPolygonF barQuad(const tarvelo::BaseBar &bar, double d) const;
    QString thrustText(const tarvelo::ThrustPoint &point, bool edge) const;

    QVector<QPolygonF> polygons_;
    std::vector<tarvelo::SliceForceData> slices_;
    QPolygonF massOutline_;
    std::vector<tarvelo::BaseBar> bars_;
    std::vector<tarvelo::ThrustPoint> thrust_;
    QString message_;
    bool showSigma_ = true;
    bool showU_ = true;
    bool showThrust_ = true;
    double scale_ = 1.0;
    QRectF plot_;
    double originX_ = 0.0, originY_ = 0.0;
    double pixelsPerMetre_ = 0.0;
    double frameLeft_ = 0.0, frameTop_ = 0.0;
    double zoom_ = 1.0;
    double panX_ = 0.0, panY_ = 0.0;
    QRectF visible_;
    std::vector<EdgeArrow> edgeArrows_;
    QPointF lastMouse_;
    bool dragging_ = false;
};

class BaseStressTab : public QWidget {
    Q_OBJECT

public:
    explicit BaseStressTab(QWidget *parent = nullptr);

    void setZoomIcons(const QIcon &zoomIn, const QIcon &zoomOut, const QIcon &zoomExtent);
    void setNotRun(const QString &text);
    // The choices that no record holds, as a new window shows them (a new project).
    void showDefaultChoices();
    void setData(QVector<QPolygonF> polygons, std::vector<tarvelo::SliceForceData> slices,
                 std::vector<tarvelo::ThrustPoint> thrust);

    BaseStressWidget *graph() const { return graph_; }

private:
    void enableControls(bool on, bool thrust);

    BaseStressWidget *graph_ = nullptr;
    QToolButton *zoomInButton_ = nullptr;
    QToolButton *zoomOutButton_ = nullptr;
    QToolButton *zoomExtentButton_ = nullptr;
    QLabel *summary_ = nullptr;
    QCheckBox *sigmaBox_ = nullptr;
    QCheckBox *uBox_ = nullptr;
    QCheckBox *thrustBox_ = nullptr;
};
