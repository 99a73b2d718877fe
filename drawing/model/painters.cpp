/*
 * Draws line segments and curves as pen moves, either solid or broken by a repeating pattern of
 * strokes, gaps and small pictures. A patterned call puts the start point in current, lets Begin
 * reset the walk state and convert that point to paper units, then calls Step chord by chord; what
 * is left of a pattern part carries over from one chord to the next. Points reach the device
 * through overridable moves, so the extent calculator reuses the same walk to grow a rectangle
 * instead of drawing. Pen moves are gathered in one file-wide batch, and a file-wide count of
 * patterns limits how much is walked before lines turn solid. Current, target and the walk state
 * belong to the painter, so one walk has to end before another starts on it.
 */
#include "drawing/model/painters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/model/curve_obj.h"
#include "drawing/model/curve_styles.h"
#include "drawing/model/draw_tool.h"
#include "geometry/contours/contour.h"
#include "geometry/curves/construction.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/splines/poly_curve.h"
#include "gui/gdc.h"
#include "gui/pen_cache.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "system/opt_pens.h"

namespace {

// Slack along the path when deciding whether a picture falls within a step, fits on the path or
// has been drawn already.
constexpr double kWalkEps = 0.0001;
// Two to the power -23, the spacing of float values just above 1; scale factors closer to 1 than
// this change nothing.
constexpr double kFloatEps = 1.0 / (1 << 23);
// A stretch holding more whole patterns than this is drawn solid: its dashes
// lie far below any device's resolution, and walking them would not end in
// reasonable time.
constexpr double kMaxPatternsPerStretch = 1e6;

// The squared distance is enough for comparing which of two points is nearer, so no root is taken.
double Dist2(const MbCartPoint& a, const MbCartPoint& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A polygon cut to the rectangle (Sutherland-Hodgman, one side at a time).
std::vector<plat::POINT> ClipPolygon(const std::vector<plat::POINT>& in, double l, double t, double r,
                                     double b) {
    struct P {
        double x, y;
    };
    std::vector<P> poly;
    for (const plat::POINT& p : in) poly.push_back({double(p.x), double(p.y)});
    // One pass keeps the vertices on the inner side and adds a crossing wherever an edge changes
    // sides. The edge from the last vertex to the first is included, so a triangle with one corner
    // outside becomes four points. Once a pass leaves nothing, the later ones do not enter the
    // loop and the modulo by zero is not reached.
    auto side = [&](auto inside, auto cross) {
        std::vector<P> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const P a = poly[i], c = poly[(i + 1) % poly.size()];
            const bool ia = inside(a), ic = inside(c);
            if (ia) out.push_back(a);
            if (ia != ic) out.push_back(cross(a, c));
        }
        poly.swap(out);
    };
    // The crossing is asked for only when the two ends lie on different sides, so their x values
    // differ and the divisor is not zero; the same holds for y below.
    auto atX = [](double x) {
        return [x](P a, P c) { return P{x, a.y + (c.y - a.y) * (x - a.x) / (c.x - a.x)}; };
    };
    auto atY = [](double y) {
        return [y](P a, P c) { return P{a.x + (c.x - a.x) * (y - a.y) / (c.y - a.y), y}; };
    };
    side([l](P p) { return p.x >= l; }, atX(l));
    side([r](P p) { return p.x <= r; }, atX(r));
    side([t](P p) { return p.y >= t; }, atY(t));
    side([b](P p) { return p.y <= b; }, atY(b));
    std::vector<plat::POINT> out;
    for (const P& p : poly) out.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
    return out;
}

} // namespace

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Values outside the 32-bit range
// stick at its ends and not-a-number becomes 0, because converting either directly would be
// undefined.
long RoundToLong(double v) {
    if (std::isnan(v)) return 0;
    if (v > 2147483647.0) return 2147483647L;
    if (v < -2147483648.0) return -2147483647L - 1;
    return long(v > 0 ? v + 0.5 : v - 0.5);
}

// ---- points stack ----

void GrCurvePointsStack::Push(const MbCartPoint& point, const MbCartPoint* nextPoint) {
    // The window moves on by one point, so previous has to be copied into older before it is
    // overwritten by current. The older and next points are owned here and allocated on first use;
    // a null pointer means the neighbour is not known.
    if (!older)
        older = new MbCartPoint(previous);
    else
        *older = previous;
    previous = current;
    current = point;
    if (nextPoint) {
        if (!next)
            next = new MbCartPoint(*nextPoint);
        else
            *next = *nextPoint;
    } else {
        // A next point left from the preceding push would put a false circle through the new
        // chord, so it is dropped when the caller knows no follower.
        delete next;
        next = nullptr;
    }
}

// The direction is the tangent of a circle through three neighbouring path points. The triple with
// the older point serves when there is no next point or when the place is nearer to the chord's
// start; otherwise, or if that triple has no circle, the triple with the next point is tried. On
// false the caller falls back to the chord's own direction.
bool GrCurvePointsStack::GetDirection(const MbCartPoint& at, MbDirection& result) const {
    if (!older && !next) return false;
    MbCartPoint centre;
    MbVector chord1, chord2;
    bool found = false;
    if ((older && !next) || (older && next && Dist2(at, previous) < Dist2(at, current))) {
        if (CircleCentre3Points(*older, previous, current, centre)) {
            chord1 = MbVector(previous.x - older->x, previous.y - older->y);
            chord2 = MbVector(current.x - previous.x, current.y - previous.y);
            found = true;
        }
    }
    if (!found && next && CircleCentre3Points(previous, current, *next, centre)) {
        chord1 = MbVector(current.x - previous.x, current.y - previous.y);
        chord2 = MbVector(next->x - current.x, next->y - current.y);
        found = true;
    }
    if (!found) return false;
    MbDirection radial;
    radial.Calculate(centre, at);
    // A quarter turn of the radius gives counter-clockwise travel: radius (1, 0) gives (0, 1). A
    // negative cross product of the two chords means the path bends clockwise, and the tangent is
    // then reversed to follow the path.
    result = MbDirection(-radial.y, radial.x);
    if (chord1.x * chord2.y - chord1.y * chord2.x < 0) result = -result;
    return true;
}

// ---- walk state ----

void GrPainterData::Init(GrDashCurveData& dash) {
    pattern = &dash;
    element = 0;
    inStroke = true;
    // The first part's length is read here, so a fitting pattern must be scaled before this call
    // or rest be read again after scaling.
    rest = dash.GetPatternLength(0, true);
    runInElement = runTotal = 0.0;
    pathLength = 0.0;
    // The path counts as endless until the caller stores its length and clears this flag; until
    // then pictures are not tested against the path's end.
    unbounded = true;
    // A negative value means that this walk has drawn no picture yet.
    lastPictureAt = -1.0;
    delete pointsStack;
    pointsStack = nullptr;
}

double GrPainterData::PartLength() const {
    return pattern ? pattern->GetPatternLength(element, inStroke) : 0.0;
}

// Each element is a stroke followed by a gap, so going forward the element changes on entering a
// stroke, and going backward on entering a gap. The run within the element restarts only at that
// change, which lets a picture's position be measured through stroke and gap together.
void GrPainterData::NextPart(bool forward) {
    inStroke = !inStroke;
    const uint32_t count = pattern ? pattern->Count() : 0;
    if (forward) {
        if (inStroke) {
            ++element;
            if (element > count) element = 0;
            runInElement = 0.0;
        }
    } else if (!inStroke) {
        element = element == 0 ? (count ? count - 1 : 0) : element - 1;
        runInElement = 0.0;
    }
    rest = PartLength();
}

// Moves the phase by a distance without drawing. With a stroke of 5 and a gap of 3, going 6
// forward uses up the stroke and leaves 2 of the gap. Going 6 backward starts at the end of the
// last gap, crosses its 3 and goes 3 into the stroke.
void GrPainterData::Skip(double x, bool forward) {
    if (!pattern) return;
    if (!forward) {
        element = pattern->Count() ? pattern->Count() - 1 : 0;
        inStroke = false;
        rest = PartLength();
    }
    const double f = pattern->GetFullLength();
    if (f > Math::LengthEps)
        x = std::fmod(x, f); // exact: a far distance leaves less than one period to walk
    else
        return; // nothing to advance through
    while (x > 0) {
        if (rest >= x) {
            // Rest is the distance to the part's far end. Going backward the part is entered from
            // that end, so the distance still to go is itself the new rest.
            rest = forward ? rest - x : x;
            x = 0;
        } else {
            x -= rest;
            NextPart(forward);
        }
    }
}

// Turns the distance to the part's end into the distance to its beginning, for a walk against the
// pattern. In a stroke of 5 with 3 left, 2 remain that way; when nothing remains, the walk starts
// in the preceding part.
void GrPainterData::Reverse() {
    rest = PartLength() - rest;
    if (rest < kFloatEps) NextPart(false);
}

// The stack is needed only to turn pictures along a bend. A polyline, or a contour with even one
// straight or null segment, gets none, and its pictures follow the chords. The call has to come
// after Begin, which discards any stack and converts the start point to paper units.
void GrPainterData::CreatePointsStack(const MbCurve2D& curve, const MbCartPoint& start) {
    delete pointsStack;
    pointsStack = nullptr;
    if (!pattern || !pattern->ExistPicture() || curve.IsA() == ct_Polyline) return;
    if (curve.IsA() == ct_Contour) {
        const auto& contour = static_cast<const MbContour&>(curve);
        for (size_t i = 0; i < contour.GetSegmentsCount(); ++i) {
            const MbCurve2D* segment = contour.GetSegment(i);
            if (!segment || segment->IsStraight()) return;
        }
    }
    pointsStack = new GrCurvePointsStack(start);
}

// ---- segments ----

void GrBaseLinesegPainter::PutLineSeg(const WsStyleId& style, const MbLineSeg& seg,
                                      const SArray<MdHidePair>* pairs) {
    // Batches nest: those opened by the methods called below only raise the depth, and the
    // gathered lines are drawn when the outermost one ends.
    GrPaintBatch batch;
    GrDashCurveData* dash = SimplifyDrawing() ? nullptr : GrCurveStylesBank::Get()->GetDash(style);
    const bool hidden = pairs && pairs->Count() > 0;
    if (dash) {
        if (hidden)
            PutNoncontLineSeg(*dash, seg, *pairs);
        else
            PutNoncontLineSeg(*dash, seg);
    } else if (hidden) {
        PutContLineSeg(seg, *pairs);
    } else {
        PutContLineSeg(seg);
    }
}

void GrBaseLinesegPainter::PutContLineSeg(const MbCartPoint& p1, const MbCartPoint& p2) {
    GrPaintBatch batch;
    current = p1;
    GoUp();
    current = p2;
    GoDn();
}

void GrBaseLinesegPainter::PutContLineSeg(const MbLineSeg& seg) {
    MbCartPoint a, b;
    seg._PointOn(seg.GetTMin(), a);
    seg._PointOn(seg.GetTMax(), b);
    PutContLineSeg(a, b);
}

// Each pair is a hidden stretch of the parameter: the pen draws up to t1 and is lifted until t2.
// On a range of 0 to 10 the pair 3 and 5 leaves 0 to 3 and 5 to 10 drawn. The pairs have to be in
// order along the segment and must not overlap, since they are neither sorted nor merged here.
void GrBaseLinesegPainter::PutContLineSeg(const MbLineSeg& seg, const SArray<MdHidePair>& pairs) {
    GrPaintBatch batch;
    seg._PointOn(seg.GetTMin(), current);
    GoUp();
    for (const MdHidePair& pair : pairs) {
        seg._PointOn(pair.t1, current);
        GoDn();
        seg._PointOn(pair.t2, current);
        GoUp();
    }
    seg._PointOn(seg.GetTMax(), current);
    GoDn();
}

void GrBaseLinesegPainter::PutNoncontLineSeg(GrDashCurveData& dash, const MbLineSeg& seg) {
    GrPaintBatch batch;
    // A pattern shorter than one unit draws nothing, not even a solid line.
    if (dash.GetFullLength() < 1.0f) return;
    seg._PointOn(seg.GetTMin(), current);
    GrPainterData& data = Begin(dash);
    seg._PointOn(seg.GetTMax(), target);
    PointToPaper(target);
    const double length = float(current.DistanceToPoint(target));
    data.pathLength = length;
    data.unbounded = false;
    if (dash.IsFitting()) {
        CorrectPartLen(dash, length, false);
        // Begin took the first stroke's length before the scaling, so it has to be read again.
        data.rest = data.PartLength();
        Step(data, length, true);
        // The pattern comes from the shared styles bank, so the scaling made for this one segment
        // has to be undone before returning.
        dash.RestoreAfterScale();
        return;
    }
    // Anchored at the origin of the supporting line, so that every segment
    // of one line shows the same dashes.
    MbCartPoint origin = seg.Line().origin;
    PointToPaper(origin);
    const double t1 = seg.GetT1(), t2 = seg.GetT2();
    // The sign of t1 tells on which side of the origin the start lies. With a period of 8, a start
    // 6 beyond the origin has phase 6, and one 6 before it has phase 2.
    data.Skip(origin.DistanceToPoint(current), t1 >= 0);
    const bool forward = t2 > t1;
    if (!forward) data.Reverse();
    Step(data, length, forward);
}

void GrBaseLinesegPainter::PutNoncontLineSeg(GrDashCurveData& dash, const MbLineSeg& seg,
                                             const SArray<MdHidePair>& pairs) {
    GrPaintBatch batch;
    if (dash.GetFullLength() < 1.0f) return;
    seg._PointOn(seg.GetTMin(), current);
    GrPainterData& data = Begin(dash);
    for (const MdHidePair& pair : pairs) {
        seg._PointOn(pair.t1, target);
        PointToPaper(target);
        Step(data, current.DistanceToPoint(target), true);
        seg._PointOn(pair.t2, target);
        PointToPaper(target);
        // The pattern runs on beneath the hidden stretch, so the dashes after it stand where they
        // would on an uninterrupted line.
        data.Skip(current.DistanceToPoint(target), true);
        current = target;
        GoToPaperPoint(false);
    }
    seg._PointOn(seg.GetTMax(), target);
    PointToPaper(target);
    Step(data, current.DistanceToPoint(target), true);
}

bool GrBaseLinesegPainter::PossibleSolidDrawing(const GrDashCurveData& dash) const {
    if (dash.ExistPicture()) return false;
    const double g = dash.GetMaxGap();
    return !(g > 0 && DistanceMorePixels(g, 1.5));
}

// Maps the points (0, 0) and (distance, distance) and compares their images axis by axis. A caller
// that already has the image of the zero point can pass it to save one mapping; both coordinates
// must be given, or neither is used.
bool GrBaseLinesegPainter::DistanceMorePixels(double distance, double limit, const double* x0,
                                              const double* y0) const {
    double ox = 0.0, oy = 0.0;
    if (x0 && y0) {
        ox = *x0;
        oy = *y0;
    } else {
        PPtoLP(0.0, 0.0, ox, oy);
    }
    double x1 = 0.0, y1 = 0.0;
    PPtoLP(distance, distance, x1, y1);
    return std::fabs(ox - x1) > limit || std::fabs(oy - y1) > limit;
}

// ---- the walk ----

GrPainterData& GrBaseLinesegPainter::Begin(GrDashCurveData& dash) {
    if (!data_) data_ = new GrPainterData();
    data_->Init(dash);
    // GoUp maps the point from the object's own coordinates, so it has to run before current is
    // converted to paper units; swapped, the point would be mapped twice.
    GoUp();
    PointToPaper(current);
    return *data_;
}

// Takes the pen from current to target, both in paper units, and uses up pattern along the way.
// With a stroke of 5, a gap of 3 and a length of 7, it draws 5, moves 2 with the pen up and leaves
// 1 of the gap in rest for the next chord.
void GrBaseLinesegPainter::Step(GrPainterData& data, double length, bool forward) {
    const double full = data.pattern ? data.pattern->GetFullLength() : 0.0;
    // The budget is asked last because a granted request is charged at once; stretches refused by
    // the earlier tests cost nothing. A refused stretch is drawn solid, while one of infinite or
    // undefined length only moves current.
    if (!std::isfinite(length) || full <= 0.0 || length / full > kMaxPatternsPerStretch ||
        !GrPatternBudget::Take(length / full, mode == 0)) {
        current = target;
        if (std::isfinite(length) && length > 0) GoToPaperPoint(true);
        return;
    }
    const double eps = Math::LengthEps;
    while (length > 0) {
        const double r = std::fabs(data.rest);
        bool endsInside = false;
        double s = r;
        if (r > eps) {
            // A part that ends within the tolerance of the target counts as reaching it. The tiny
            // remainder is then set to zero, and the next chord begins by moving on to the
            // following part.
            const bool partEnds = r - length <= -eps;
            s = partEnds ? r : length;
            endsInside = !partEnds;
            // The picture test needs current, the run in the element and the total run as they are
            // at the beginning of the step, so it comes before all of them change.
            CheckDrawPicture(data, s);
            if (endsInside) {
                current = target;
            } else {
                const double k = s / length;
                current = MbCartPoint(current.x + (target.x - current.x) * k,
                                      current.y + (target.y - current.y) * k);
            }
            GoToPaperPoint(data.inStroke);
            data.rest -= s;
            if (data.rest < eps) data.rest = 0.0;
            data.runInElement += s;
            data.runTotal += s;
        }
        if (endsInside) {
            length = 0.0;
        } else {
            length -= s;
            data.NextPart(forward);
        }
    }
    // Setting the end point exactly keeps rounding errors from adding up over the chords.
    current = target;
}

// Draws the element's picture if its position falls within the coming step; d is the distance to
// it from the step's beginning.
void GrBaseLinesegPainter::CheckDrawPicture(GrPainterData& data, double step) {
    const GrCurveFontPicture* p = data.pattern ? data.pattern->GetPicture(data.element) : nullptr;
    if (!p) return;
    const double d = p->position - data.runInElement;
    if (d <= -kWalkEps || d - step > kWalkEps) return;
    const MbRect& g = p->gabarit;
    const double eps = Math::LengthEps;
    if (g.xmax + eps < g.xmin - eps || g.ymax + eps < g.ymin - eps) return;
    // The picture's extent along the path has to fit between the path's ends. On a path of 20, a
    // picture reaching from -2 to 2 around position 19 would end at 21 and is left out.
    const double e1 = data.runTotal + d + g.xmin, e2 = data.runTotal + d + g.xmax;
    if (!(e1 > -kWalkEps && e2 > -kWalkEps)) return;
    if (!data.unbounded && !(e1 < data.pathLength + kWalkEps && e2 < data.pathLength + kWalkEps)) return;
    const double at = data.runTotal + d;
    // The slack at both ends of a step lets two steps claim one picture. With a stroke of 5 and a
    // picture at position 5, both the stroke and the gap after it accept the picture; the
    // remembered place stops the second drawing.
    if (data.lastPictureAt >= 0 && std::fabs(at - data.lastPictureAt) <= kWalkEps) return;
    data.lastPictureAt = at;
    DrawPicture(*p, d, data.pointsStack);
}

// Places the picture at the given distance towards target, turned to the path. It uses current for
// its own moves, so both points are kept and restored and the pen is brought back up, for Step to
// go on from where it was.
void GrBaseLinesegPainter::DrawPicture(const GrCurveFontPicture& picture, double distance,
                                       const GrCurvePointsStack* stack) {
    const MbCartPoint keptCurrent = current, keptTarget = target;
    MbCartPoint anchor = current;
    anchor.MoveAlongLine(target, distance);
    MbDirection dir;
    if (!(stack && stack->GetDirection(anchor, dir))) dir.Calculate(keptCurrent, keptTarget);
    // A positive offset shifts the picture to the left of the direction: for direction (1, 0) it
    // is added to y.
    anchor = MbCartPoint(anchor.x - picture.offset * dir.y, anchor.y + picture.offset * dir.x);
    MbMatrix m;
    m.Rotate(dir);
    m.Move(anchor.x, anchor.y);

    if (mode == 0 && picture.fills.Count() > 0 && GetDrawDC()) FillPicture(picture, m);

    auto walk = [&](const PArray<MbPolygon>& polygons) {
        for (const MbPolygon* poly : polygons) {
            for (uint32_t i = 0; i < poly->Count(); ++i) {
                current = poly->GetPoint(i);
                current.Transform(m);
                GoToPaperPoint(i != 0);
            }
        }
    };
    walk(picture.outlines);
    // Measuring the extent fills nothing, so in that mode the outlines of the filled polygons are
    // walked as well and their points still count.
    if (mode == 1) walk(picture.fills);

    current = keptCurrent;
    target = keptTarget;
    GoToPaperPoint(false);
}

void GrBaseLinesegPainter::FillPicture(const GrCurveFontPicture& picture, const MbMatrix& m) {
    // Lines gathered so far have to reach the context before the fill, or they would be drawn over
    // it later.
    GrPaintBatch::Flush();
    std::vector<std::vector<plat::POINT>> polygons;
    for (const MbPolygon* poly : picture.fills) {
        if (poly->Count() == 0) continue;
        std::vector<plat::POINT> points;
        for (uint32_t i = 0; i < poly->Count(); ++i) {
            MbCartPoint p = poly->GetPoint(i);
            p.Transform(m);
            double lx = 0.0, ly = 0.0;
            PPtoLP(p.x, p.y, lx, ly);
            // Written as a negated test so that not-a-number is refused along with values that are
            // too large.
            if (!(lx > -2147483647.0 && lx < 2147483647.0 && ly > -2147483647.0 && ly < 2147483647.0))
                return; // beyond the logical range: no filling at all
            points.push_back({int(RoundToLong(lx)), int(RoundToLong(ly))});
        }
        polygons.push_back(std::move(points));
    }
    if (polygons.empty()) return;
    GDC* dc = GetDrawDC();
    // Only what the context shows is filled: each polygon is cut to the clip
    // box (the even-odd fill inside the box stays the same), so a picture
    // far larger than the device costs no more than one that fits.
    plat::RECT box{};
    const int clip = plat::GetClipBox(dc->GetHDC(), &box);
    if (clip == plat::NULLREGION) return;
    if (clip != plat::RGN_ERROR) {
        // The margin of 2 units keeps the cut edges outside the visible box even after rounding.
        const double l = box.left - 2.0, t = box.top - 2.0, r = box.right + 2.0, b = box.bottom + 2.0;
        std::vector<std::vector<plat::POINT>> cut;
        for (const auto& points : polygons) {
            std::vector<plat::POINT> q = ClipPolygon(points, l, t, r, b);
            if (q.size() >= 3) cut.push_back(std::move(q));
        }
        polygons.swap(cut);
        if (polygons.empty()) return;
    }
    // One even-odd region of all the polygons: each alternate-filled polygon
    // combined by exclusive or.
    plat::HRGN region = nullptr;
    for (const auto& points : polygons) {
        plat::HRGN r = plat::CreatePolygonRgn(points.data(), int(points.size()), plat::ALTERNATE);
        // The first region becomes the accumulator and lives until after the fill; every later one
        // is deleted as soon as it is combined. Where two polygons overlap, exclusive or leaves a
        // hole.
        if (!region) {
            region = r;
        } else {
            plat::CombineRgn(region, region, r, plat::RGN_XOR);
            plat::DeleteObject(r);
        }
    }
    plat::HBRUSH brush = plat::CreateSolidBrush(CacheCurrentPen(nullptr));
    plat::FillRgn(dc->GetHDC(), region, brush);
    plat::DeleteObject(brush);
    plat::DeleteObject(region);
}

// Stretches the strokes, but not the gaps, so that whole patterns fill the path. With a stroke of
// 5, a gap of 3 and a length of 30, three patterns fit. An open path has 20 of strokes and 9 of
// gaps, so the factor is 21 / 20 = 1.05; a closed one has 15 of strokes and gets 21 / 15 = 1.4.
void GrBaseLinesegPainter::CorrectPartLen(GrDashCurveData& dash, double length, bool closed) {
    float strokes = 0.0f, gaps = 0.0f;
    const float f = dash.GetFullLength(&strokes, &gaps);
    if (f <= Math::LengthEps) return;
    // A path a rounding error short of whole patterns holds them all.
    const double n = std::floor((length + Math::LengthEps) / f);
    double v = n * strokes;
    // An open path gets one more first stroke so that it ends in a stroke as it began; a closed
    // one runs from its last gap into its first stroke. A path too short for one pattern becomes a
    // single stroke in either case.
    if (!closed || n == 0) v += dash.GetPatternLength(0, true);
    if (v <= Math::LengthEps) return;
    const float k = float((length - n * gaps) / v);
    if (k <= kFloatEps || std::fabs(1.0f - k) <= kFloatEps) return;
    dash.ScaleVisibleDash(k);
}

// ---- curves ----

double GrBaseCurvePainter::Sag() const { return SyVars::DRAW_SAG / GetSumScale(); }

// Recomputes the kept polygon only when it is empty or was made for a sag differing by more than
// 0.001. A change of the curve itself is not noticed, so whoever changes it has to empty the
// polygon.
bool GrBaseCurvePainter::RefreshPolygon(const MbCurve2D& curve, MdDrawPolygon& polygon, double sag) {
    if (polygon.Count() == 0 || std::fabs(polygon.sag - sag) > 0.001) {
        polygon.Flush();
        polygon.sag = sag;
        curve.CalculatePolygon(sag, polygon);
    }
    return polygon.Count() > 0;
}

void GrBaseCurvePainter::PutCurve(const WsStyleId& style, const MbCurve2D& curve, MdDrawPolygon* polygon) {
    GrPaintBatch batch;
    GrDashCurveData* dash = SimplifyDrawing() ? nullptr : GrCurveStylesBank::Get()->GetDash(style);
    if (dash)
        PutNoncontCurve(*dash, curve, polygon);
    else
        PutContCurve(curve, polygon);
}

// Tries Bezier pieces first, then draws chords, either generated one at a time or taken from the
// kept polygon. A disabled polygon is treated as if none had been passed.
void GrBaseCurvePainter::PutContCurve(const MbCurve2D& curve, MdDrawPolygon* polygon) {
    GrPaintBatch batch;
    if (PutBeziers(curve)) return;
    if (polygon && polygon->IsDisabled()) polygon = nullptr;
    const double sag = Sag();
    if (!polygon) {
        bool more = false;
        if (!curve.BeginApprox(sag, current, more)) return;
        GoUp();
        while (more) {
            more = curve.GetNextPoint(current);
            GoDn();
        }
        return;
    }
    if (!RefreshPolygon(curve, *polygon, sag)) return;
    current = polygon->GetPoint(0);
    GoUp();
    for (uint32_t i = 1; i < polygon->Count(); ++i) {
        current = polygon->GetPoint(i);
        GoDn();
    }
}

void GrBaseCurvePainter::PutPartOfSpline(const MbPolyCurve& spline, double t1, double t2) {
    GrPaintBatch batch;
    bool more = false;
    if (!spline.BeginApprox2(Sag(), t1, t2, current, more)) return;
    GoUp();
    while (more) {
        more = spline.GetNextPoint(current);
        GoDn();
    }
}

void GrBaseCurvePainter::PutNoncontCurve(GrDashCurveData& dash, const MbCurve2D& curve,
                                         MdDrawPolygon* polygon) {
    GrPaintBatch batch;
    if (dash.GetFullLength() < 1.0f) return;
    if (polygon && polygon->IsDisabled()) polygon = nullptr;
    const double sag = Sag();
    // The length matters only for scaling a fitting pattern and for keeping pictures within the
    // path's ends, so it is not computed for plain dashes.
    const bool needLength = dash.IsFitting() || dash.ExistPicture();
    if (!polygon) {
        bool known = false;
        double length = 0.0;
        if (needLength && curve.HasLength(length)) {
            known = true;
            length *= GetCurScale();
            // The scaling comes before Begin, which reads the length of the first stroke. A curve
            // that cannot tell its length is drawn with the pattern unscaled and with no end test
            // for pictures.
            if (dash.IsFitting()) CorrectPartLen(dash, length, curve.IsClosed());
        }
        bool more = false;
        if (curve.BeginApprox(sag, current, more)) {
            GrPainterData& data = Begin(dash);
            if (known) {
                data.pathLength = length;
                data.unbounded = false;
            }
            data.CreatePointsStack(curve, current);
            while (more) {
                more = curve.GetNextPoint(target);
                PointToPaper(target);
                // The points are generated one at a time, so the follower is not known yet and
                // directions come from the three latest points.
                if (data.pointsStack) data.pointsStack->Push(target, nullptr);
                Step(data, current.DistanceToPoint(target), true);
            }
        }
        dash.RestoreAfterScale();
        return;
    }
    if (!RefreshPolygon(curve, *polygon, sag)) return;
    double length = 0.0;
    if (needLength) {
        // Zero stands for a length not computed yet; the result stays in the polygon for later
        // calls.
        if (polygon->length == 0.0) polygon->CalculateLength();
        length = polygon->length * GetCurScale();
        if (dash.IsFitting()) CorrectPartLen(dash, length, curve.IsClosed());
    }
    current = polygon->GetPoint(0);
    GrPainterData& data = Begin(dash);
    if (needLength) {
        data.pathLength = length;
        data.unbounded = false;
    }
    data.CreatePointsStack(curve, current);
    for (uint32_t i = 1; i < polygon->Count(); ++i) {
        target = polygon->GetPoint(i);
        PointToPaper(target);
        if (data.pointsStack) {
            // Here the next point can be looked up, which also gives a direction on the first
            // chords, so it is converted to paper units and passed on.
            if (i + 1 < polygon->Count()) {
                MbCartPoint next = polygon->GetPoint(i + 1);
                PointToPaper(next);
                data.pointsStack->Push(target, &next);
            } else {
                data.pointsStack->Push(target, nullptr);
            }
        }
        Step(data, current.DistanceToPoint(target), true);
    }
    dash.RestoreAfterScale();
}

// ---- pattern budget ----

namespace {

// Patterns walked so far, for the present object and for the page, as fractional numbers. The
// depth of object scopes tells whether painter calls are being counted together.
struct PatternCounts {
    double object = 0.0;
    double page = 0.0;
    int objectScopes = 0;
} g_patterns;

} // namespace

double GrPatternBudget::perObject = 2e5;
double GrPatternBudget::perPage = 1e7;

void GrPatternBudget::BeginPage() {
    g_patterns.object = 0.0;
    g_patterns.page = 0.0;
}

GrPatternBudget::Object::Object() {
    // Only the outermost scope clears the count, so nested objects share the allowance of the one
    // around them.
    if (g_patterns.objectScopes++ == 0) g_patterns.object = 0.0;
}

GrPatternBudget::Object::~Object() { --g_patterns.objectScopes; }

void GrPatternBudget::PainterCall() {
    // Outside any scope each outermost painter call counts as an object of its own; inside one,
    // the calls add up.
    if (g_patterns.objectScopes == 0) g_patterns.object = 0.0;
}

// A refused request is not charged, so a smaller one may still succeed: with 190000 of the 200000
// used, 20000 patterns are refused but 5000 are granted. Measuring draws on the object's allowance
// but not on the page's. The negated comparison also refuses not-a-number.
bool GrPatternBudget::Take(double patterns, bool painting) {
    if (!(patterns >= 0.0)) return false;
    if (g_patterns.object + patterns > perObject) return false;
    if (painting && g_patterns.page + patterns > perPage) return false;
    g_patterns.object += patterns;
    if (painting) g_patterns.page += patterns;
    return true;
}

// ---- arcs as Bezier pieces ----

bool ArcBeziers(const MbCurve2D& curve, double sag, std::vector<MbCartPoint>& points) {
    // On success the list holds the start point and then three points for each piece, two controls
    // and an end; on failure it is empty.
    points.clear();
    const int kind = curve.IsA();
    if (kind != ct_Arc && kind != ct_Circle && kind != ct_Ellipse && kind != ct_EllipseArc) return false;
    const double t0 = curve.GetTMin(), t1 = curve.GetTMax(), span = t1 - t0;
    if (!(span > 0.0) || span > 2.0 * M_PI + 1e-9 || !(sag > 0.0) || !std::isfinite(sag)) return false;
    // For c + A cos t + B sin t the sum of the squares of the first two
    // derivatives is |A|^2 + |B|^2 everywhere: a bound of the largest radius.
    MbVector d1, d2;
    curve._FirstDer(t0, d1);
    curve._SecondDer(t0, d2);
    const double radius = std::sqrt(d1.x * d1.x + d1.y * d1.y + d2.x * d2.x + d2.y * d2.y);
    if (!(radius > 0.0) || !std::isfinite(radius)) return false;
    // A piece of angle h strays about 2.7e-4 r (h / (pi / 2))^6 from the
    // circle of radius r (a third of a turn: 1.5e-3 r); pieces keep to half
    // the sag, and to a third of a turn, where that estimate still holds.
    const double h = std::min(2 * M_PI / 3, M_PI / 2 * std::pow(0.5 * sag / (2.7e-4 * radius), 1.0 / 6));
    const double pieces = std::ceil(span / h);
    if (!(pieces >= 1.0) || pieces > 4096.0) return false;
    const int n = int(pieces);
    // This factor on the end derivatives gives the control points; for a quarter turn it is about
    // 0.552.
    const double step = span / n, k = 4.0 / 3.0 * std::tan(step / 4);
    // The sum is the same along the whole curve only for that form.
    auto form = [&curve](double t) {
        MbVector v1, v2;
        curve._FirstDer(t, v1);
        curve._SecondDer(t, v2);
        return v1.x * v1.x + v1.y * v1.y + v2.x * v2.x + v2.y * v2.y;
    };
    const double square = radius * radius;
    MbCartPoint a, b, mid;
    MbVector da, db;
    curve._PointOn(t0, a);
    curve._FirstDer(t0, da);
    points.push_back(a);
    for (int i = 0; i < n; ++i) {
        // The last piece ends at t1 itself, so rounding in the steps cannot leave the curve short
        // of its end.
        const double ta = t0 + step * i, tb = i + 1 == n ? t1 : t0 + step * (i + 1);
        curve._PointOn(tb, b);
        curve._FirstDer(tb, db);
        const MbCartPoint c1 = a + da * k, c2 = b - db * k;
        // The middle of the piece is the curve's point half way in angle; a
        // curve of another form or parametrisation fails one of the checks.
        curve._PointOn((ta + tb) / 2, mid);
        const MbCartPoint bm = (a + 3.0 * c1 + 3.0 * c2 + b) / 8.0;
        if (!(bm.DistanceToPoint(mid) <= sag) || !(std::fabs(form((ta + tb) / 2) - square) <= 1e-9 * square)) {
            points.clear();
            return false;
        }
        points.push_back(c1);
        points.push_back(c2);
        points.push_back(b);
        a = b;
        da = db;
    }
    return true;
}

// ---- painters of the drawing tool ----

namespace {

GrDraw& Tool() { return *GrDraw::Tool; }

} // namespace

// At small view scales dashes and pictures are given up for solid lines. Without an options object
// the limit is 0.2.
bool GrGeoCurvePainter::SimplifyDrawing() const {
    const float threshold = ObjsOpt::opt ? float(ObjsOpt::opt->curveThreshold) : 0.2f;
    return SyVars::mode == 0 && GrDraw::Tool && GrDraw::Tool->GetViewScale() <= threshold;
}

namespace {

// The pen moves of one painter call, gathered into polylines: every chain
// of lines from a move is handed to the context as one polyline (one stroke
// instead of one per line). The chains are drawn when the painter call ends
// and before a picture is filled, so nothing else is drawn in between and
// the pen cannot change under them.
struct PenBatch {
    GDC* dc = nullptr;
    std::vector<plat::TPoint> chain;
    int depth = 0;

    // Draws the chain; the context's position ends at its last point when
    // asked (a following move sets it anyway).
    void Flush(bool position = true) {
        if (!dc || chain.empty()) return;
        if (chain.size() >= 2) dc->Polyline(chain.data(), int(chain.size()));
        // A chain of one point is a bare move and draws nothing, so it still has to set the
        // context's position.
        if (position || chain.size() < 2) dc->MoveTo(long(chain.back().x), long(chain.back().y));
        chain.clear();
    }
    void Move(GDC* to, long x, long y) {
        // When the new move goes to another context, the old one must be left at its chain's end,
        // because no later move will set its position.
        Flush(to != dc);
        dc = to;
        chain.push_back(plat::TPoint(int(x), int(y)));
    }
    void Line(GDC* to, long x, long y) {
        // Without a chain the starting point is known only to the context, so the line is drawn
        // directly from its own position. Further lines do the same until the next move opens a
        // chain.
        if (to != dc || chain.empty()) {
            Flush();
            dc = to;
            to->LineTo(x, y);
            return;
        }
        chain.push_back(plat::TPoint(int(x), int(y)));
    }
} g_batch;

} // namespace

GrPaintBatch::GrPaintBatch() {
    if (g_batch.depth++ == 0) GrPatternBudget::PainterCall();
}

GrPaintBatch::~GrPaintBatch() {
    if (--g_batch.depth == 0) GrPaintBatch::Flush();
}

void GrPaintBatch::Flush() {
    g_batch.Flush();
    // Forgetting the context makes a line that follows a flush in the middle of a call go on
    // directly from the position the flush has just set.
    g_batch.dc = nullptr;
}

void GrGeoCurvePainter::PenTo(double lx, double ly, bool down) const {
    GDC* dc = GrDraw::Tool ? GrDraw::Tool->GetDC() : nullptr;
    if (!dc) return;
    const long x = RoundToLong(lx), y = RoundToLong(ly);
    // Outside a batch nothing would flush the chain later, so the pen moves go straight to the
    // context.
    if (g_batch.depth == 0 || !GDC::isNT) {
        if (down)
            dc->LineTo(x, y);
        else
            dc->MoveTo(x, y);
        return;
    }
    if (down)
        g_batch.Line(dc, x, y);
    else
        g_batch.Move(dc, x, y);
}

// Takes current in the object's own coordinates, unlike GoToPaperPoint, which expects it already
// converted to paper units; mixing them would apply the mapping twice or not at all.
void GrGeoCurvePainter::CurrentTo(bool down) const {
    double lx = 0.0, ly = 0.0;
    if (Geometric())
        Tool().GeoXYtoLP(current.x, current.y, lx, ly);
    else
        Tool().AnnXYtoLP(current.x, current.y, lx, ly);
    PenTo(lx, ly, down);
}

void GrGeoCurvePainter::PointToPaper(MbCartPoint& p) const { p.Transform(Tool().TopMatrix(Geometric())); }

void GrGeoCurvePainter::PPtoLP(double x, double y, double& lx, double& ly) const {
    Tool().PPtoLP(x, y, lx, ly);
}

void GrGeoCurvePainter::GoToPaperPoint(bool down) {
    double lx = 0.0, ly = 0.0;
    Tool().PPtoLP(current.x, current.y, lx, ly);
    PenTo(lx, ly, down);
}

double GrGeoCurvePainter::GetSumScale() const {
    return Geometric() ? Tool().GetGeoSumScale() : Tool().GetAnnSumScale();
}

GDC* GrGeoCurvePainter::GetDrawDC() const { return GrDraw::Tool ? GrDraw::Tool->GetDC() : nullptr; }

// Draws arcs as true curves on raster printers when painting. On false nothing of the curve has
// been drawn, and the caller goes on with chords.
bool GrGeoCurvePainter::PutBeziers(const MbCurve2D& curve) {
    GDC* dc = mode == 0 ? GetDrawDC() : nullptr;
    if (!dc || dc->GetDeviceCaps(plat::TECHNOLOGY) != plat::DT_RASPRINTER) return false;
    std::vector<MbCartPoint> pieces;
    if (!ArcBeziers(curve, Sag(), pieces)) return false;
    auto toLogical = [this](const MbCartPoint& p, double& lx, double& ly) {
        if (Geometric())
            Tool().GeoXYtoLP(p.x, p.y, lx, ly);
        else
            Tool().AnnXYtoLP(p.x, p.y, lx, ly);
        return std::fabs(lx) < 2147483647.0 && std::fabs(ly) < 2147483647.0; // not a number fails
    };
    std::vector<plat::TPoint> points;
    points.reserve(pieces.size());
    for (const MbCartPoint& p : pieces) {
        double lx = 0.0, ly = 0.0;
        if (!toLogical(p, lx, ly)) return false;
        points.push_back(plat::TPoint(int(RoundToLong(lx)), int(RoundToLong(ly))));
    }
    // Curves map onto curves only through an affine mapping: the middle of
    // the ends of the first piece must map to the middle of their images.
    double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0, mx = 0.0, my = 0.0;
    // Point 3 exists because a successful split holds at least one piece, that is four points.
    toLogical(pieces[0], ax, ay);
    toLogical(pieces[3], bx, by);
    toLogical((pieces[0] + pieces[3]) / 2.0, mx, my);
    if (!(std::fabs((ax + bx) / 2 - mx) < 0.01 && std::fabs((ay + by) / 2 - my) < 0.01)) return false;
    // Earlier lines go out first to keep the drawing order.
    GrPaintBatch::Flush();
    if (!dc->PolyBezier(points.data(), int(points.size()))) return false;
    // PolyBezier leaves the context's position alone, so it is set to the curve's end, where
    // drawing by chords would have left it.
    dc->MoveTo(long(points.back().x), long(points.back().y));
    return true;
}

double GrGeoCurvePainter::GetCurScale() const {
    return Geometric() ? Tool().GetGeoScale() : Tool().GetAnnScale();
}

void GrGeoCurvePainter::XYtoLP(double x, double y, Point_<long>& p) const {
    double lx = 0.0, ly = 0.0;
    if (Geometric())
        Tool().GeoXYtoLP(x, y, lx, ly);
    else
        Tool().AnnXYtoLP(x, y, lx, ly);
    p = Point_<long>(RoundToLong(lx), RoundToLong(ly));
}

// ---- the static painters ----

namespace {

// One painter of each kind serves all the calls below, so their current point and walk state are
// shared between callers.
GrGeoCurvePainter g_geo;
GrAnnCurvePainter g_ann;

} // namespace

GrBaseCurvePainter* CurvePainters::Geo = &g_geo;
GrBaseCurvePainter* CurvePainters::Ann = &g_ann;

void CurvePainters::PutGeoLineSeg(const MbCartPoint& p1, const MbCartPoint& p2) {
    Geo->PutContLineSeg(p1, p2);
}
void CurvePainters::PutGeoLineSeg(const WsStyleId& style, const MbLineSeg& seg) {
    Geo->PutLineSeg(style, seg);
}
void CurvePainters::PutAnnLineSeg(const MbCartPoint& p1, const MbCartPoint& p2) {
    Ann->PutContLineSeg(p1, p2);
}
void CurvePainters::PutAnnLineSeg(const WsStyleId& style, const MbLineSeg& seg) {
    Ann->PutLineSeg(style, seg);
}
void CurvePainters::PutContGeoLineSeg(const MbLineSeg& seg) { Geo->PutContLineSeg(seg); }
void CurvePainters::PutContGeoCurve(const MbCurve2D& curve, MdDrawPolygon* polygon) {
    Geo->PutContCurve(curve, polygon);
}
void CurvePainters::PutContAnnCurve(const MbCurve2D& curve, MdDrawPolygon* polygon) {
    Ann->PutContCurve(curve, polygon);
}
void CurvePainters::PutGeoCurve(const WsStyleId& style, const MbCurve2D& curve, MdDrawPolygon* polygon) {
    Geo->PutCurve(style, curve, polygon);
}
void CurvePainters::PutAnnCurve(const WsStyleId& style, const MbCurve2D& curve, MdDrawPolygon* polygon) {
    Ann->PutCurve(style, curve, polygon);
}
void CurvePainters::PutPartOfSpline(const MbPolyCurve& spline, double t1, double t2) {
    Geo->PutPartOfSpline(spline, t1, t2);
}

// ---- extent calculator ----

GrCurveGabCalculator::GrCurveGabCalculator(MdCalcGabData* data, GrDashCurveData* dash, const MbCurve2D* curve,
                                           bool geometric)
    : calc_(data), geometric_(geometric) {
    // The mode has to be set before the walk starts: it makes filled polygons count by their
    // points and keeps the walk off the page's allowance.
    mode = 1;
    // The whole measurement runs inside the constructor, so overrides in a class derived from this
    // one would not take part in it.
    if (dash && curve) PutNoncontCurve(*dash, *curve, nullptr);
}

void GrCurveGabCalculator::PointToPaper(MbCartPoint& p) const { p.Transform(calc_->Last(geometric_)); }

// Converts a copy, so current stays in the curve's coordinates for the caller, who converts it
// itself afterwards.
void GrCurveGabCalculator::Extend() {
    last_ = current;
    PointToPaper(last_);
    calc_->gabarit.Include(last_);
}

// Current is already in paper units here. The pen flag is ignored, so moves over gaps widen the
// rectangle just as strokes do.
void GrCurveGabCalculator::GoToPaperPoint(bool) { calc_->gabarit.Include(current); }

void GrCurveGabCalculator::XYtoLP(double x, double y, Point_<long>& p) const {
    MbCartPoint q(x, y);
    PointToPaper(q);
    p = Point_<long>(RoundToLong(q.x), RoundToLong(q.y));
}

// Strokes and gaps lie on the curve, and only pictures reach out beside it, so patterns without
// them are skipped. Constructing the calculator does all the work and leaves the result in data.
void AddPicturesGabarit(const WsStyleId& style, const MbCurve2D& curve, MdCalcGabData& data, bool geometric) {
    GrDashCurveData* dash = GrCurveStylesBank::Get()->GetDash(style);
    if (!dash || !dash->ExistPicture()) return;
    GrCurveGabCalculator calculator(&data, dash, &curve, geometric);
    (void)calculator;
}
