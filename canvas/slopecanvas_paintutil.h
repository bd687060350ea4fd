#pragma once
// Small pieces shared by the painting files of the canvas.
#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>

#include <cmath>

namespace canvaspaint {

inline const QColor kPressedColour(255, 140, 0);
inline const QColor kHoveredColour(255, 190, 80);

// A pen built from a colour alone: solid, square cap, bevel join.
inline QPen plainPen(const QColor &colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The family of a font at a point size (and weight); nothing else of the font carries over.
inline QFont familyFont(const QFont &base, double points, int weight = QFont::Normal) {
    QFont f(base.family());
    f.setPointSizeF(points);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

// An axis number: two decimals for steps below 1, none otherwise; + 0.0 keeps -0 from printing a sign.
inline QString axisNumberText(double value, double step) {
    return QString::number(value + 0.0, 'f', std::abs(step) < 1.0 ? 2 : 0);
}

} // namespace canvaspaint
