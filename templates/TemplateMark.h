#pragma once
// One dimension line, slope ratio, level marker or loose label of the template picture. Points are
// metres of the section; offsets are pixels.
#include <QString>

#include <string>

namespace tarvelo {

struct TemplateMark {
    enum Kind : int { VerticalDimension = 0, HorizontalDimension = 1, AlignedText = 2, LevelMark = 3, Tag = 4 };

    int kind = VerticalDimension;
    std::string key; // the field the mark shows; drawn highlighted while that field is edited
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    QString text;
    double offset = 0.0;
    double shiftX = 0.0;
    double shiftY = 0.0;
};

} // namespace tarvelo
