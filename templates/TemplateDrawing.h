#pragma once
// The template picture's drawing functions, shared by the picture, the mark builders and their
// tests.
#include "engine/generated_section.h"

#include <QColor>

#include <string>
#include <vector>

class QPainter;
class QPointF;
class QRectF;

namespace tarvelo {

struct TemplateMark;

inline const QColor kMarkColor{0x2b, 0x4a, 0x73};
inline const QColor kFocusColor{0xd9, 0x82, 0x2b};

// The part of a section worth showing, in metres.
struct TemplateView {
    double x0 = 0.0;
    double x1 = 0.0;
    double y0 = 0.0;
    double y1 = 0.0;
};

// The slope and what stands on it, with some ground below, fitted to aspect (width / height;
// ignored when not positive).
TemplateView viewFor(const slope_stability::GeneratedSection &section, double aspect);
// The top of the section at x: the highest region edge there, else y_toe.
double groundAt(const slope_stability::GeneratedSection &section, double x);
// The colour as a grey of its brightness, a little lighter.
QColor greyed(const QColor &colour);
void arrowHead(QPainter &painter, const QPointF &tip, const QPointF &from);
void paintSection(QPainter &painter, const QRectF &rect, const slope_stability::GeneratedSection &section,
                  const std::vector<TemplateMark> &marks, const std::string &focusKey, bool grey);

} // namespace tarvelo
