#pragma once
// The lambda tab of the result views: the factor of safety against lambda for Morgenstern-Price
// and Spencer, Bishop and Janbu at lambda 0, and the sentences that go with them.
#include "results/LambdaCurves.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QPainter;

class LambdaGraphWidget : public QWidget {
    Q_OBJECT

public:
    explicit LambdaGraphWidget(QWidget *parent = nullptr);

    void setCurves(std::vector<tarvelo::LambdaCurves> curves);
    void setZero(tarvelo::LambdaZero zero);
    void setShown(int index, bool on);
    void setZeroShown(bool on);
    // Drops the curves and the lambda-0 values; the switches stay.
    void clear(const QString &message);

    // The axis from lo to hi widened and rounded outward to whole steps; the step goes to step.
    static std::pair<double, double> fitYAxis(double lo, double hi, double *step);

    const std::vector<tarvelo::LambdaCurves> &curveData() const { return curves; }
    int shownCount() const { return int(shown.size()); }
    bool isShown(int index) const { return index >= 0 && index < int(shown.size()) && shown[std::size_t(index)]; }
    bool isZeroShown() const { return zeroShown; }
    const tarvelo::LambdaZero &zeroData() const { return zero; }
    QString messageText() const { return message; }

    // Where the last painting put its labels (text, box), in placing order, and whether each
    // needed a leader line.
    struct PlacedLabel {
        QString text;
        QRectF box;
        bool leader = false;
    };
    const std::vector<PlacedLabel> &placedLabels() const { return placed; }
    // The axes of the last painting; plotted is false when it drew no plot.
    struct Axes {
        double xlo = 0.0, xhi = 0.0, xStep = 0.0;
        double ylo = 0.0, yhi = 0.0, yStep = 0.0;
        int xLines = 0, yLines = 0;
        bool plotted = false;
    };
    const Axes &lastAxes() const { return axes; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct LegendEntry;
    struct Root;
    struct Plot;

    bool curveShown(std::size_t index) const;
    bool bishopDrawn() const;
    bool janbuDrawn() const;
    // The value the plotted factors are clamped around: the largest shown at lambda 0, or 1.
    double rangeReference() const;
    // The ranges and steps of both axes over the shown values; no grid counts yet.
    Axes fitAxes() const;
    std::vector<LegendEntry> legendEntries() const;
    // Where each legend entry goes, in rows from left across the top; the number of rows.
    int layoutLegend(const std::vector<LegendEntry> &entries, double left, std::vector<QPointF> &at) const;
    void paintAxes(QPainter &painter, const Plot &plot) const;
    void paintCurves(QPainter &painter, const Plot &plot, std::vector<QPointF> &obstacles,
                     std::vector<Root> &roots) const;
    void paintZeroMarkers(QPainter &painter, const Plot &plot, std::vector<Root> &roots) const;
    void paintRootLabels(QPainter &painter, const QRectF &plot, const std::vector<QPointF> &obstacles,
                         const std::vector<Root> &roots);
    void paintLegend(QPainter &painter, const std::vector<LegendEntry> &entries, const std::vector<QPointF> &at) const;

    std::vector<tarvelo::LambdaCurves> curves;
    std::vector<bool> shown;
    tarvelo::LambdaZero zero;
    bool zeroShown = true;
    QString message;
    std::vector<PlacedLabel> placed;
    Axes axes;
};

class LambdaTab : public QWidget {
    Q_OBJECT

public:
    explicit LambdaTab(QWidget *parent = nullptr);

    void setNotRun(const QString &text);
    // The choices that no record holds, as a new window shows them (a new project).
    void showDefaultChoices();
    void setCurves(std::vector<tarvelo::LambdaCurves> curves, tarvelo::LambdaZero zero);
    bool hasData() const;
    const std::vector<tarvelo::LambdaCurves> &curves() const;
    LambdaGraphWidget *graph() const { return graph_; }

private:
    LambdaGraphWidget *graph_ = nullptr;
    QLabel *summary_ = nullptr;
    QCheckBox *showMP_ = nullptr;
    QCheckBox *showSpencer_ = nullptr;
    QCheckBox *showZero_ = nullptr;
};
