// Analysis overlays: other cases' surfaces, the hatched sliding mass with its slice lines, the
// trial or critical circle with the explore marker, the interslice-force diagram, the slip
// polyline with its moment axis, and the slip limits. All but the slip limits stay hidden while
// results are hidden.
#include "canvas/PolylineHeight.h"
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace canvaspaint;
using tarvelo::ObjectKind;

// Paints the slip surface and its results, with slipElevationAt as the common source of slip
// heights for the sliding mass and the slice diagram. Painters that keep pixel outlines in
// painted_ clear them before their early returns, so a hidden overlay leaves no old outline
// behind. Slice lines come from paintSlidingMass while results_.sliceBoundaryX is empty and from
// paintSliceDiagram once it is filled. The critical F.S. label is drawn at the circle centre by
// paintTrialCircle, or at the moment axis by paintSlipPolyline when there is no circle. While
// exploring, the marker takes the label's place.
double SlopeCanvas::slipElevationAt(double x) const {
    if (analysis_.slipPolyline.size() >= 2) {
        const PointList &s = analysis_.slipPolyline;
        // Left of the first point its elevation is held, as the last point's is on the right. The
        // search needs the points in ascending x.
        if (x <= s.front().first)
            return s.front().second;
        for (std::size_t k = 1; k < s.size(); ++k) {
            // The first point not left of x ends the segment sought, and the point before it lies
            // left of x. At a vertical step the first vertex at that x therefore gives the
            // elevation.
            if (s[k].first < x)
                continue;
            const WorldPoint &a = s[k - 1];
            const WorldPoint &b = s[k];
            if (a.first == b.first)
                return a.second;
            // Linear interpolation: from (10, 4) to (20, 2), x = 15 gives 4 + 5 * (-2) / 10 = 3.
            return a.second + (x - a.first) * (b.second - a.second) / (b.first - a.first);
        }
        return s.back().second;
    }
    // With neither polyline nor circle the result is a plain 0.0, which cannot be told from a real
    // elevation; the painters here test for a surface before they call.
    if (!analysis_.circle)
        return 0.0;
    const double radicand =
        analysis_.circle->r * analysis_.circle->r - (x - analysis_.circle->xc) * (x - analysis_.circle->xc);
    // The minus sign picks the lower arc: xc = 0, yc = 10, r = 5 and x = 3 give 10 - 4 = 6. Beyond
    // the circle the root would not be real, so the centre's elevation is returned.
    return radicand < 0.0 ? analysis_.circle->yc : analysis_.circle->yc - std::sqrt(radicand);
}

void SlopeCanvas::paintCaseOverlays(QPainter &painter) {
    painted_.caseOutlinesPx.clear();
    if (results_.resultsHidden || !viewGroupOn(SlipSurface) || results_.caseOverlays.empty() || ground().size() < 2)
        return;
    const int decimals = fsDecimals_;
    for (const CaseOverlay &o : results_.caseOverlays) {
        painter.setPen(QPen(o.colour, 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        // A polygon of the search grid takes precedence over the plain rectangle, which is drawn
        // only when there is no usable polygon.
        if (o.gridPolygon.size() >= 3) {
            QColor fill = o.colour;
            fill.setAlpha(25);
            painter.setBrush(fill);
            painter.drawPolygon(screenPolyline(o.gridPolygon));
        } else if (o.gridShown) {
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(
                QRectF(worldToScreen(o.gridXMin, o.gridYMax), worldToScreen(o.gridXMax, o.gridYMin)).normalized());
        }
        // Stays empty when the circle is not shown or has no entry and exit; the label then uses
        // the centre's x as it is.
        std::optional<std::pair<double, double>> outlineRange;
        if (o.circleShown)
            if (const auto ends = computeEntryExitXFor(o.xc, o.yc, o.r, o.fromRight)) {
                const SlipOutline outline = slipOutline(o.xc, o.yc, o.r, *ends, o.crackFace, o.fromRight);
                const QPolygonF px = screenPolyline(outline.points);
                // Only cases whose circle is drawn add an outline, so an index in this list need
                // not match the one in caseOverlays.
                painted_.caseOutlinesPx.push_back(px);
                painter.setPen(plainPen(o.colour, 1.6));
                painter.setBrush(Qt::NoBrush);
                painter.drawPolyline(px);
                painter.setPen(Qt::NoPen);
                painter.setBrush(o.colour);
                painter.drawEllipse(worldToScreen(o.xc, o.yc), 2.5, 2.5);
                // The whole outline is scanned for its extent, so the result does not depend on
                // which end it starts from. Starting from front() needs at least one point.
                double lo = outline.points.front().first, hi = lo;
                for (const auto &p : outline.points) {
                    lo = std::min(lo, p.first);
                    hi = std::max(hi, p.first);
                }
                outlineRange = std::make_pair(lo, hi);
            }
        const QString text = o.hasFs ? tr("%1  FS = %2").arg(o.name).arg(o.fs, 0, 'f', decimals) : o.name;
        // The label belongs on the drawn arc, but the centre may lie to one side of it. With xc =
        // 30 and an outline from 12 to 26, x becomes 26; for r = 20 and yc = 40 the label then
        // sits at 40 - sqrt(400 - 16), about 20.4.
        const double x = outlineRange ? std::clamp(o.xc, outlineRange->first, outlineRange->second) : o.xc;
        const double y = o.yc - std::sqrt(std::max(0.0, o.r * o.r - (x - o.xc) * (x - o.xc)));
        // The label is only queued here, at the point on the arc, and not painted with the
        // outline.
        queueCaseOverlayLabel(worldToScreen(x, y), text, o.colour);
    }
}

void SlopeCanvas::paintSlidingMass(QPainter &painter) {
    painted_.slidingMassPx.clear();
    double bx0, bx1, by0, by1;
    if (results_.resultsHidden || !(viewGroupOn(SlidingMass) || viewGroupOn(SliceLines)) ||
        !contentBounds(bx0, bx1, by0, by1) || !results_.criticalFsShown || results_.exploreMode != ExploreMode::Off ||
        !sliceBoundaryProvider || !(analysis_.circle || analysis_.slipPolyline.size() >= 2))
        return;
    // The provider is asked once and its answer kept, even one too short to draw. It is asked
    // again only after the cache has been emptied.
    if (!sliceBoundaryCache)
        sliceBoundaryCache = sliceBoundaryProvider();
    const std::vector<double> &bounds = *sliceBoundaryCache;
    if (bounds.size() < 2)
        return;
    const double x0 = bounds.front();
    const double xN = bounds.back();

    // The mass is one closed outline: along the ground from x0 to xN, then back along the slip
    // surface from xN to x0.
    QPolygonF mass;
    mass << worldToScreen(x0, groundElevationAt(x0));
    for (const auto &p : ground())
        if (p.first > x0 && p.first < xN)
            mass << screenPoint(p);
    mass << worldToScreen(xN, groundElevationAt(xN));
    std::vector<double> xs;
    // The 97 samples split the width into 96 equal steps, so a mass 24 m wide is sampled every
    // 0.25 m.
    for (int i = 0; i <= 96; ++i)
        xs.push_back(x0 + i * (xN - x0) / 96.0);
    // The polyline's own vertices are added because a corner between two samples would otherwise
    // be cut off.
    for (const auto &p : analysis_.slipPolyline)
        if (p.first > x0 && p.first < xN)
            xs.push_back(p.first);
    // Descending order carries on from the right end of the ground. It also puts the vertices
    // appended last in their place; without it the outline would cross itself.
    std::sort(xs.begin(), xs.end(), std::greater<double>());
    for (double x : xs)
        mass << worldToScreen(x, slipElevationAt(x));

    painter.save();
    bool hatched = false;
    if (viewGroupOn(SlidingMass)) {
        const tarvelo::SlipStyle style = slipStyle();
        painter.setPen(Qt::NoPen);
        const QColor under = style.fill();
        if (under.alpha() > 0) {
            painter.setBrush(under);
            painter.drawPolygon(mass);
        }
        QColor hatch = style.hatchColor;
        // The opacity is a percentage scaled to the alpha range: 40 becomes 102 and 100 becomes
        // 255, and values beyond the range are clamped.
        hatch.setAlpha(std::clamp(static_cast<int>(std::lround(style.hatchOpacity * 2.55)), 0, 255));
        Qt::BrushStyle pattern = Qt::BDiagPattern;
        // Numbers other than 1 to 5 keep the backward diagonal set above.
        switch (style.hatchPattern) {
        case 1:
            pattern = Qt::DiagCrossPattern;
            break;
        case 2:
            pattern = Qt::HorPattern;
            break;
        case 3:
            pattern = Qt::VerPattern;
            break;
        case 4:
            pattern = Qt::CrossPattern;
            break;
        case 5:
            pattern = Qt::SolidPattern;
            break;
        default:
            break;
        }
        painter.setBrush(QBrush(hatch, pattern));
        painter.drawPolygon(mass);
        hatched = true;
    }
    // When sliceBoundaryX is filled, paintSliceDiagram draws its own dotted lines at those
    // boundaries, so drawing here as well would double them.
    if (viewGroupOn(SliceLines) && results_.sliceBoundaryX.empty()) {
        painter.setPen(plainPen(QColor(120, 40, 40, 160), 0.8));
        const tarvelo::PolylineHeight groundAt(ground(), tarvelo::heightOnGroundPlain);
        // The first and last boundaries are the ends of the mass and get no line: five boundaries
        // give lines at indices 1, 2 and 3.
        for (std::size_t i = 1; i + 1 < bounds.size(); ++i) {
            const double x = bounds[i];
            painter.drawLine(worldToScreen(x, slipElevationAt(x)), worldToScreen(x, groundAt(x)));
        }
    }
    painter.restore();
    // The outline is kept only if the mass itself was painted; slice lines alone leave it empty.
    if (hatched)
        painted_.slidingMassPx = mass;
}

void SlopeCanvas::paintTrialCircle(QPainter &painter) {
    painted_.slipOutlinePx.clear();
    double bx0, bx1, by0, by1;
    if (results_.resultsHidden || !(viewGroupOn(SlipSurface) || viewGroupOn(FsLabel)) || !analysis_.circle ||
        !contentBounds(bx0, bx1, by0, by1))
        return;
    const CircleParams &c = *analysis_.circle;
    const QPointF centre = worldToScreen(c.xc, c.yc);
    // Without an entry and an exit there is no arc to draw, but the explore marker and the
    // critical label further down need only the centre.
    const auto ends = computeEntryExitXFor(c.xc, c.yc, c.r, scene_.analysisFromRight);
    if (ends && viewGroupOn(SlipSurface)) {
        const SlipOutline outline =
            slipOutline(c.xc, c.yc, c.r, *ends, analysis_.tensionCrack, scene_.analysisFromRight);
        painted_.slipOutlinePx = screenPolyline(outline.points);
        // A computed or explored circle gets the user's slip style; a mere trial circle is drawn
        // grey and dashed.
        const bool resultLook = results_.criticalFsShown || results_.exploreMode != ExploreMode::Off;
        const tarvelo::SlipStyle style = slipStyle();
        QColor colour;
        painter.setBrush(Qt::NoBrush);
        if (resultLook) {
            // The halo must come first: the 2 pixel line over the 5 pixel white one leaves a rim
            // of 1.5 pixels on each side.
            if (style.halo) {
                painter.setPen(QPen(Qt::white, 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawPolyline(painted_.slipOutlinePx);
            }
            colour = style.lineColor;
            painter.setPen(plainPen(colour, 2.0));
        } else {
            colour = QColor(125, 125, 125);
            painter.setPen(QPen(colour, 1.6, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        }
        painter.drawPolyline(painted_.slipOutlinePx);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(screenPoint(outline.firstEnd), 3.0, 3.0);
        painter.drawEllipse(screenPoint(outline.secondEnd), 3.0, 3.0);
        if (results_.exploreMode != ExploreMode::Off) {
            paintExploreMarker(painter, centre);
        } else if (results_.criticalFsShown) {
            painter.setPen(plainPen(style.lineColor, 1.0));
            painter.setBrush(style.lineColor);
            painter.drawEllipse(centre, 2.5, 2.5);
        }
    } else if (results_.exploreMode != ExploreMode::Off) {
        // While exploring, the centre stays visible even if the circle has no entry and exit or
        // the slip surface group is off.
        paintExploreMarker(painter, centre);
    }
    if (viewGroupOn(FsLabel) && results_.criticalFsShown && results_.exploreMode == ExploreMode::Off)
        drawCriticalFsLabel(painter, centre);
}

void SlopeCanvas::paintExploreMarker(QPainter &painter, QPointF p) {
    const QColor base = results_.exploreCentreOutsideGrid ? QColor(230, 140, 0) : QColor(200, 30, 30);
    painter.save();
    painter.setPen(plainPen(base.darker(130), 1.2));
    // Any non-zero drag part turns the fill orange, while the rim and the text keep the base
    // colour.
    painter.setBrush(editing_.exploreDragPart != 0 ? QColor(255, 140, 0) : base);
    painter.drawEllipse(p, 5.0, 5.0);
    painter.setPen(plainPen(Qt::white, 1.0));
    painter.drawLine(QPointF(p.x() - 3.0, p.y()), QPointF(p.x() + 3.0, p.y()));
    painter.drawLine(QPointF(p.x(), p.y() - 3.0), QPointF(p.x(), p.y() + 3.0));

    // Until a factor of safety is there, an ellipsis stands in for the number.
    QString text = results_.exploreFs ? tr("FS = %1").arg(*results_.exploreFs, 0, 'f', fsDecimals_) : tr("FS \u2026");
    if (results_.exploreCentreOutsideGrid)
        text += tr("  (outside grid)");
    const QFont font = familyFont(painter.font(), 9.0, QFont::Bold);
    painter.setFont(font);
    const QFontMetrics m(font);
    const int h = m.height();
    const int w = m.horizontalAdvance(text);
    // The box sits up and to the right of the marker, its lower edge 6 pixels above the centre,
    // with 5 pixels of room at each side of the text and 2 above and below.
    const QRectF box(p.x() + 9.0, p.y() - 6.0 - (h + 4), w + 10, h + 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 225));
    painter.drawRoundedRect(box, 3.0, 3.0);
    painter.setPen(base);
    labelText(painter, "explore fs", box, Qt::AlignCenter, text);
    painter.restore();
}

void SlopeCanvas::paintSliceDiagram(QPainter &painter) {
    if (results_.resultsHidden || !viewGroupOn(SlipSurface) ||
        !(analysis_.circle || analysis_.slipPolyline.size() >= 2) || results_.sliceBoundaryX.empty())
        return;
    auto surfaceAt = [this](double x) {
        // A polyline of one point gives that point's elevation for every x, whereas
        // slipElevationAt needs two points and would go on to the circle.
        if (analysis_.slipPolyline.size() == 1)
            return analysis_.slipPolyline.front().second;
        return slipElevationAt(x);
    };
    painter.save();
    const QPen dotted(QColor(90, 90, 90, 160), 1.0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setFont(familyFont(painter.font(), 7.0));
    std::optional<double> lastLabelled;
    const std::size_t n = results_.sliceBoundaryX.size();
    const tarvelo::PolylineHeight groundAt(ground(), tarvelo::heightOnGroundPlain);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = results_.sliceBoundaryX[i];
        const double g = groundAt(x);
        const double s = surfaceAt(x);
        painter.setPen(dotted);
        painter.drawLine(worldToScreen(x, g), worldToScreen(x, s));
        // The outer boundaries get their dotted line but no force label.
        if (i == 0 || i + 1 == n)
            continue;
        const QPointF mid = worldToScreen(x, 0.5 * (g + s));
        // A mirrored analysis hands its boundaries over from the right: the spacing is a distance, not a step to
        // the right.
        if (lastLabelled && std::abs(mid.x() - *lastLabelled) < 42.0)
            continue;
        // Only a labelled boundary moves this mark, so the gap is measured from the last label:
        // midpoints at 100, 120 and 145 pixels are labelled at 100 and 145.
        lastLabelled = mid.x();
        auto whole = [](const std::vector<double> &v, std::size_t k) {
            // A boundary with no stored force reads as 0. Adding 0.0 turns a negative zero into a
            // plain one, so that -0.3 is written as 0 and not as -0.
            const double r = k < v.size() ? std::round(v[k]) : 0.0;
            return QString::number(r + 0.0, 'f', 0);
        };
        painter.setPen(QColor(40, 40, 160));
        labelText(painter, "interslice", QRectF(mid.x() + 2.0, mid.y() - 14.0, 60.0, 28.0),
                  Qt::AlignLeft | Qt::AlignVCenter,
                  QStringLiteral("E=%1\nX=%2")
                      .arg(whole(results_.sliceNormalForces, i), whole(results_.sliceShearForces, i)));
    }
    painter.restore();
}

void SlopeCanvas::paintSlipPolyline(QPainter &painter) {
    if (results_.resultsHidden)
        return;
    const tarvelo::SlipStyle style = slipStyle();
    const bool resultLook = results_.criticalFsShown || results_.exploreMode != ExploreMode::Off;
    if (viewGroupOn(SlipSurface) && analysis_.slipPolyline.size() >= 2) {
        const QPolygonF line = screenPolyline(analysis_.slipPolyline);
        painter.setBrush(Qt::NoBrush);
        if (resultLook) {
            if (style.halo) {
                painter.setPen(QPen(Qt::white, 3.0 + 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawPolyline(line);
            }
            painter.setPen(plainPen(style.lineColor, 2.2));
        } else {
            painter.setPen(QPen(QColor(125, 125, 125), 1.6, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        }
        painter.drawPolyline(line);
        const QColor fill = resultLook ? style.lineColor : QColor(160, 160, 160);
        // The standard red has a fixed dark rim; for other line colours the rim is derived from
        // the colour itself.
        const QColor edge = !resultLook                              ? QColor(95, 95, 95)
                            : style.lineColor == QColor(200, 30, 30) ? QColor(150, 20, 20)
                                                                     : style.lineColor.darker(133);
        // One index serves the stored point, its pixel position and its object key, so the order
        // must stay the same in all three. The handles come after the line so that they cover it.
        for (std::size_t i = 0; i < analysis_.slipPolyline.size(); ++i)
            paintHandle(painter, keyOf(ObjectKind::SlipPolylinePoint, static_cast<int>(i)), line[static_cast<int>(i)],
                        4.0, fill, edge);
    }
    // The axis does not depend on the polyline above and is drawn even when that has too few
    // points.
    if (analysis_.slipAxis) {
        const QPointF a = screenPoint(*analysis_.slipAxis);
        if (viewGroupOn(SlipSurface)) {
            const ObjectKey key = keyOf(ObjectKind::MomentAxis, 0);
            // A pressed axis stays highlighted even when the pointer no longer hovers over it.
            const bool active = (pressedKey && *pressedKey == key) || (editing_.hoverKey && *editing_.hoverKey == key);
            const QColor colour = active ? QColor(255, 140, 0) : QColor(200, 30, 30);
            painter.save();
            painter.setPen(plainPen(colour, active ? 2.6 : 1.6));
            painter.drawLine(QPointF(a.x() - 6.0, a.y()), QPointF(a.x() + 6.0, a.y()));
            painter.drawLine(QPointF(a.x(), a.y() - 6.0), QPointF(a.x(), a.y() + 6.0));
            painter.setFont(familyFont(painter.font(), 8.0));
            painter.setPen(colour);
            labelText(painter, "moment axis", QPointF(a.x() + 7.0, a.y() - 5.0), tr("Axis"));
            painter.restore();
        }
        // With a circle present, paintTrialCircle writes this label at the centre, so the test for
        // no circle keeps it from appearing twice.
        if (viewGroupOn(FsLabel) && !analysis_.circle && results_.criticalFsShown &&
            results_.exploreMode == ExploreMode::Off)
            drawCriticalFsLabel(painter, a);
    }
}

void SlopeCanvas::paintSlipLimits(QPainter &painter) {
    if (!(analysis_.slipLimitLeft || analysis_.slipLimitRight) || ground().size() < 2)
        return;
    // Sides 0 and 1 are tried separately, so a single limit is drawn without the other.
    for (int side = 0; side < 2; ++side) {
        const auto mark = slipLimitMark(side);
        if (!mark)
            continue;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(216, 90, 48), 1.2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(mark->line);
        painter.setPen(QPen(QColor(216, 90, 48), 1.8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawPolyline(mark->triangle);
    }
}
