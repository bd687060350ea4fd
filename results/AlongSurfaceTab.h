#pragma once
// The "Along Slip Surface" result tab: one quantity of the reported surface plotted along x over a
// faint picture of the section, the sliding mass and the slip surface, with every slice's forces
// in a table under it.
#include "results/AlongSurface.h"
#include "results/SliceForces.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvelo {

// The step of a graph axis over smallest .. largest: a fifth of the span rounded to 1, 2, 5 or 10
// times a power of ten; 1 when the span is not positive and finite.
double graphAxisStep(double smallest, double largest);

class SurfaceGraphWidget : public QWidget {
    Q_OBJECT

public:
    explicit SurfaceGraphWidget(QWidget *parent = nullptr);

    void setSeries(std::vector<SurfaceSeries> series, const QString &yTitle);
    // Drops the curves and the backdrop; the message shows until curves come again.
    void clear(const QString &message);
    void setBackdrop(QVector<QPolygonF> polygons, std::vector<SliceForceData> rows);
    void setShowBackdrop(bool show);
    // Where a section point is drawn, with the axes of the last paint.
    QPointF backdropToPixel(QPointF p) const;

    const std::vector<SurfaceSeries> &series() const { return series_; }
    QString message() const { return message_; }
    bool showBackdrop() const { return showBackdrop_; }
    QRectF plotRect() const { return plotRect_; }
    double xMin() const { return xMin_; }
    double xMax() const { return xMax_; }
    double yMin() const { return yMin_; }
    double yMax() const { return yMax_; }
    double backdropYMin() const { return backdropYMin_; }
    double backdropYMax() const { return backdropYMax_; }
    QList<QPointF> outline() const { return outline_; }
    QList<QPointF> slipLine() const { return slipLine_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintBackdrop(class QPainter &painter);

    std::vector<SurfaceSeries> series_;
    QString yTitle_;
    QString message_;
    QVector<QPolygonF> backdrop_;
    std::vector<SliceForceData> slices_;
    QList<QPointF> outline_;
    QList<QPointF> slipLine_;
    bool showBackdrop_ = true;
    QRectF plotRect_;
    double xMin_ = 0.0;
    double xMax_ = 1.0;
    double yMin_ = 0.0;
    double yMax_ = 1.0;
    double backdropYMin_ = 0.0;
    double backdropYMax_ = 1.0;
};

class AlongSurfaceTab : public QWidget {
    Q_OBJECT

public:
    explicit AlongSurfaceTab(QWidget *parent = nullptr);
    ~AlongSurfaceTab() override;

    void setNotRun(const QString &text);
    // The choices that no record holds, as a new window shows them (a new project).
    void showDefaultChoices();
    void setSlices(std::vector<SliceForceData> rows, QVector<QPolygonF> polygons);
    void refreshGraph();

    SurfaceGraphWidget *graph() const { return graph_; }

public Q_SLOTS:
    void onCopyAllSlices();
    void onQuantityChanged(int index);

private:
    std::vector<SliceForceData> slices_;
    QLabel *heading_ = nullptr;
    QComboBox *quantity_ = nullptr;
    SurfaceGraphWidget *graph_ = nullptr;
    QCheckBox *showSection_ = nullptr;
    QTableWidget *table_ = nullptr;
    QPushButton *copyButton_ = nullptr;
};

} // namespace tarvelo
