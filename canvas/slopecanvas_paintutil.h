#pragma once
// Small pieces shared by the files of the canvas: painting, and the pixel measure of hit testing
// and snapping.
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <cmath>
#include <cstdlib>

namespace canvaspaint {

inline const QColor kPressedColour(255, 140, 0);
inline const QColor kHoveredColour(255, 190, 80);

// Distance between two widget positions, in pixels.
inline double pixelDistance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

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

// Ticks run from the first multiple of the step at or above the low end. A tiny manual step over
// a huge range would otherwise stall the paint; no axis shows this many ticks usefully.
inline constexpr int kMaxAxisTicks = 100000;

// Whether the axis tick at v carries a number when only every n-th one does.
inline bool axisTickNumbered(double v, double step, int every) {
    return every <= 1 || std::llabs(std::llround(v / step)) % every == 0;
}

// What the edge from one point to the next adds to the winding number of at as QPolygonF::containsPoint counts
// it: its containsPoint is the sum over the edges, the closing one included.
int windingCrossing(QPointF from, QPointF to, QPointF at);

// QRectF::contains(QPointF) of one rectangle with its edges worked out once, for a loop over every point: the same
// answer (none for a rectangle without width or height, and a point with a NaN coordinate is not outside).
class PointWithin {
public:
    explicit PointWithin(const QRectF &rect) {
        left_ = right_ = rect.x();
        (rect.width() < 0 ? left_ : right_) += rect.width();
        top_ = bottom_ = rect.y();
        (rect.height() < 0 ? top_ : bottom_) += rect.height();
        null_ = left_ == right_ || top_ == bottom_;
    }

    bool contains(QPointF p) const {
        return !null_ && !(p.x() < left_ || p.x() > right_ || p.y() < top_ || p.y() > bottom_);
    }

private:
    double left_, right_, top_, bottom_;
    bool null_;
};

// QString::number of a point's id, written for an id of 0 or more into a buffer of its own, which the text shares
// until the next call: only a number that is kept needs a string of its own (a copy of the text).
class NumberText {
public:
    QString operator()(int id) {
        if (id < 0)
            return QString::number(id);
        int count = 0;
        for (unsigned v = static_cast<unsigned>(id); count == 0 || v > 0; v /= 10)
            digits_[std::size_t(kLength - ++count)] = static_cast<char16_t>(u'0' + v % 10);
        return QString::fromRawData(reinterpret_cast<const QChar *>(digits_.data() + kLength - count), count);
    }

private:
    static constexpr int kLength = 16;
    std::array<char16_t, kLength> digits_{};
};

// The advance of a number's text in one font. When the font sets every pair of digits as the two
// digits side by side (no kerning or ligature between them) and each digit's advance is a whole
// number of the layout's 1/64 pixel steps, a number's advance is the sum of its digits' advances,
// exactly as the layout adds them; otherwise every text is measured. A surveyed line numbers
// hundreds of thousands of points, and setting each number's text costs more than placing it.
class NumberAdvance {
public:
    explicit NumberAdvance(const QFontMetricsF &metrics) : metrics_(metrics) {}

    double operator()(const QString &text) {
        if (!checked_)
            check();
        if (!additive_)
            return metrics_.horizontalAdvance(text);
        double sum = 0.0;
        for (const QChar c : text) {
            const int d = c.unicode() - u'0';
            if (d < 0 || d > 9)
                return metrics_.horizontalAdvance(text);
            sum += digits_[static_cast<std::size_t>(d)];
        }
        return sum;
    }

private:
    void check() {
        checked_ = true;
        for (int d = 0; d < 10; ++d) {
            const double a = metrics_.horizontalAdvance(QString(QChar(u'0' + d)));
            if (a * 64.0 != std::round(a * 64.0))
                return;
            digits_[static_cast<std::size_t>(d)] = a;
        }
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b)
                if (metrics_.horizontalAdvance(QString(QChar(u'0' + a)) + QChar(u'0' + b)) !=
                    digits_[static_cast<std::size_t>(a)] + digits_[static_cast<std::size_t>(b)])
                    return;
        additive_ = true;
    }

    const QFontMetricsF &metrics_;
    std::array<double, 10> digits_{};
    bool checked_ = false;
    bool additive_ = false;
};

} // namespace canvaspaint
