/*
 * Reduces a set of flat curves by giving each a numeric weight and putting it into a tree whose
 * rule decides whether it joins a curve already held. The weight brings together curves on the
 * same carrier, such as one line or one circle, and the rule then compares their extents along it.
 * A rule answers unrelated, united when the held curve now stands for both, or covered when the
 * held curve is already whole, and it may replace the held object through its reference. Curves
 * must run forward before they are compared, so normalising comes before weighing and merging.
 */
#include "predraft/flat_filter.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/solvers.h"
#include "geometry/splines/poly_curve.h"
#include "platform/suite/math3d.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool IsArcKind(int isa) { return isa == ct_Arc || isa == ct_EllipseArc; }

MbCartPoint StartPoint(const MbCurve2D& c) { return PointAt(c, c.GetTMin()); }
MbCartPoint EndPoint(const MbCurve2D& c) { return PointAt(c, c.GetTMax()); }

// The piece's basis interval, forward.
void BasisInterval(const MbTrimmedCurve& c, double& s, double& e) {
    s = std::min(c.GetT1(), c.GetT2());
    e = std::max(c.GetT1(), c.GetT2());
}

// The shared part of UniteArcs and UniteEllipseArcs: 0 apart, 2 the union is
// a whole turn, 1 the union [s, e] to be given to the held piece.
int UnitePieces(const MbTrimmedCurve& held, const MbTrimmedCurve& added, double& s, double& e) {
    // A piece that already makes a full turn settles the matter, whatever the other one covers.
    if (std::fabs((held.GetTMax() - held.GetTMin()) - Math::PI2) < Math::AngleEps ||
        std::fabs((added.GetTMax() - added.GetTMin()) - Math::PI2) < Math::AngleEps)
        return sn_Covered;
    double s1, e1, s2, e2;
    BasisInterval(held, s1, e1);
    BasisInterval(added, s2, e2);
    // The tolerance lets pieces that just touch join: [0, 1] and [1, 2] give [0, 2], while [0, 1]
    // and [1.5, 2] stay apart. The parameters are compared as they stand, so both pieces must be
    // measured on the same carrier.
    if (!(std::min(e1, e2) + Math3D::paramRegion > std::max(s1, s2))) return sn_Unrelated;
    s = std::min(s1, s2);
    e = std::max(e1, e2);
    // A union longer than a turn counts as whole too: [0, 4] and [3, 7] give a length of 7, the
    // difference is negative and the test holds.
    if (Math::PI2 - (e - s) < Math::AngleEps) return sn_Covered;
    return sn_United;
}

// Orders points by x, then by y where x agrees within the tolerance, so (0, 5) comes before (1,
// 0). Points that coincide within the tolerance are neither Before nor After each other, which
// lets UniteSegments treat touching ends as meeting.
bool Before(const MbCartPoint& p, const MbCartPoint& q) {
    const double eps = Math::LengthEps;
    return p.x + eps < q.x || (std::fabs(p.x - q.x) < eps && p.y + eps < q.y);
}

bool After(const MbCartPoint& p, const MbCartPoint& q) {
    const double eps = Math::LengthEps;
    return p.x - eps > q.x || (std::fabs(p.x - q.x) < eps && p.y - eps > q.y);
}

} // namespace

void FilterFlatCurves(PArray<MbCurve2D>& curves) {
    if (curves.Count() < 2) return;
    PArray<MbCurve2D> result(curves.Count(), 1, true);
    for (uint32_t i = 0; i < curves.Count();) {
        MbCurve2D* c = curves[i];
        if (c && IsArcKind(c->IsA())) {
            result.Add(c);
            // The next curve moves into slot i, so the index advances only in the other branch.
            curves.RemoveAt(i);
        } else {
            ++i;
        }
    }
    { FlatCurveFilter filter(curves, result); }
    // The filter's block has ended, so its trees are gone and result can be read. Slots a tree
    // took are empty by now, and DeleteAll destroys just the leftovers: degenerate curves and
    // kinds without a tree.
    curves.SetOwns(true);
    curves.DeleteAll();
    for (uint32_t i = 0; i < result.Count(); ++i) curves.Add(result[i]);
    // Both arrays own at this point; without this the destructor of result would delete the curves
    // just handed over.
    result.DetachAll();
}

FlatCurveFilter::FlatCurveFilter(PArray<MbCurve2D>& curves, PArray<MbCurve2D>& out) : output(&out) {
    // The order must match GetTreeIndex: a ct_LineSeg gives index 7, and entry 7 is UniteSegments.
    // Changing one table without the other would cast curves to the wrong type inside a rule.
    static constexpr ISNTree<MbCurve2D>::UniteFunc kRules[kTreeCount] = {
        UniteCircles, UniteEllipses, IsSameCurve,   IsSameCurve,    IsSameCurve,
        IsSameCurve,  KeepAllCurves, UniteSegments, KeepAllCurves, KeepAllCurves,
    };
    for (int i = 0; i < kTreeCount; ++i) trees.Add(new ISNTree<MbCurve2D>(output, kRules[i]));
    curves.SetOwns(true);
    for (int i = int(curves.Count()) - 1; i >= 0; --i) {
        // A reference to the slot, so that both the replacement by the basis and the final
        // emptying reach the array.
        MbCurve2D*& slot = curves[uint32_t(i)];
        if (!slot || slot->IsDegenerate()) continue;
        const int isa = slot->IsA();
        if (isa == ct_Arc || isa == ct_EllipseArc || isa == ct_LenTrimmedCurve) {
            MbTrimmedCurve& trimmed = static_cast<MbTrimmedCurve&>(*slot);
            InverseIfBackward(trimmed);
            MbCurve2D& basis = trimmed.GetBasisCurve();
            if (std::fabs((trimmed.GetTMax() - trimmed.GetTMin()) - (basis.GetTMax() - basis.GetTMin())) <
                Math3D::constParamRegion) {
                // The piece covers its basis: the basis takes its place (a copy
                // of it, as the piece holds the only reference).
                MbCurve2D* whole = basis.Duplicate();
                // The duplicate has to exist before this line, because the basis goes with the
                // piece. The references trimmed and basis are dead from here on.
                delete slot;
                slot = whole;
            }
        }
        if (AddCurve(slot)) slot = nullptr;
    }
}

// Weighing may turn the curve round or change its placement, even when no tree takes it. On false
// the curve stays with the caller.
bool FlatCurveFilter::AddCurve(MbCurve2D* curve) {
    SAWeight weight;
    CalculateWeight(*curve, weight);
    const int tree = GetTreeIndex(curve->IsA());
    if (tree < 0) return false;
    trees[uint32_t(tree)]->Add(weight, curve);
    return true;
}

// An arc shares the tree of its full curve, and both segment kinds share one, so a rule can meet
// either type and has to check IsA before casting.
int FlatCurveFilter::GetTreeIndex(int isa) {
    switch (isa) {
    case ct_Circle:
    case ct_Arc: return 0;
    case ct_Ellipse:
    case ct_EllipseArc: return 1;
    case ct_Polyline: return 2;
    case ct_Bezier: return 3;
    case ct_Hermit: return 4;
    case ct_Nurbs: return 5;
    case ct_OffsetCurve: return 6;
    case ct_LineSeg:
    case ct_LineSegment: return 7;
    case ct_LenTrimmedCurve: return 8;
    case ct_Contour: return 9;
    default: return -1;
    }
}

void FlatCurveFilter::CalculateWeight(MbCurve2D& curve, SAWeight& weight) {
    switch (curve.IsA()) {
    case ct_Circle:
    case ct_Arc: AddCircleWeight(curve, weight); break;
    case ct_Ellipse:
    case ct_EllipseArc: AddEllipseWeight(curve, weight); break;
    case ct_Polyline:
    case ct_Bezier:
    case ct_Hermit:
    case ct_Nurbs: AddPolyCurveWeight(curve, weight); break;
    case ct_LineSeg:
    case ct_LineSegment: AddSegmentWeight(curve, weight); break;
    // Offset curves, length-trimmed curves and contours keep an empty weight; their trees use
    // KeepAllCurves, so no comparison depends on it.
    default: break;
    }
}

// Folds an angle into half a turn, so that opposite directions give one key: 3π/2 has q = 1.5 and
// n = 1, which leaves π/2.
double FlatCurveFilter::FoldAngle(double a) {
    const double q = a / kPi;
    double n = std::floor(q);
    // An angle a hair under a multiple of π would otherwise fold to nearly π, while its twin a
    // hair above folds to 0. Raising n leaves a tiny negative rest, which the next check turns
    // into 0.
    if (std::fabs((q - n) - 1.0) < Math::LengthEps) n += 1.0;
    double f = a - n * kPi;
    if (std::fabs(f) < Math::LengthEps) f = 0.0;
    return f;
}

void FlatCurveFilter::AddDirectionWeight(double angle, const MbCartPoint& p1, const MbCartPoint& p2,
                                         SAWeight& weight) {
    weight.Add(FoldAngle(angle));
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    // The key of a line is its angle and its intercepts on the x and y axes. A horizontal line has
    // no x intercept and a vertical one no y intercept; the marker fills that place and avoids a
    // division by nearly zero.
    if (std::fabs(dy) < Math::LengthEps) {
        weight.Add(kNoValue);
        weight.Add(p1.y);
    } else if (std::fabs(dx) < Math::LengthEps) {
        weight.Add(p1.x);
        weight.Add(kNoValue);
    } else {
        // Any piece of the line gives the same pair: from (1, 1) to (3, 2) the intercepts are -1
        // and 0.5, and from (3, 2) to (5, 3) they are again -1 and 0.5.
        weight.Add(p1.x - p1.y * dx / dy);
        weight.Add(p1.y - p1.x * dy / dx);
    }
}

void FlatCurveFilter::AddSegmentWeight(MbCurve2D& curve, SAWeight& weight) {
    const MbCartPoint p1 = StartPoint(curve), p2 = EndPoint(curve);
    double angle;
    if (curve.IsA() == ct_LineSeg) {
        const MbLineSeg& seg = static_cast<const MbLineSeg&>(curve);
        angle = seg.Line().direction.DirectionAngle();
        // A piece run backward points against its line, hence the half turn. FoldAngle removes it
        // again, so both runs share a key.
        if (!(seg.GetT2() > seg.GetT1())) {
            angle += kPi;
            NormalizeAngle(angle);
        }
    } else {
        const MbLineSegment& seg = static_cast<const MbLineSegment&>(curve);
        angle = MbDirection(seg.point1, seg.point2).DirectionAngle();
    }
    AddDirectionWeight(angle, p1, p2, weight);
}

void FlatCurveFilter::AddCircleWeight(MbCurve2D& curve, SAWeight& weight) {
    // UniteArcs compares and rebuilds arcs as forward pieces. The extent stays out of the weight
    // on purpose of that rule: arcs with the same radius and centre must meet to be joined.
    if (curve.IsA() == ct_Arc) InverseIfBackward(static_cast<MbTrimmedCurve&>(curve));
    MbCartPoint c;
    curve.GetCentre(c);
    weight.Add(curve.GetRadius());
    weight.Add(c.x);
    weight.Add(c.y);
}

void FlatCurveFilter::AddEllipseWeight(MbCurve2D& curve, SAWeight& weight) {
    const MbEllipse* ellipse;
    if (curve.IsA() == ct_EllipseArc) {
        MbEllipseArc& arc = static_cast<MbEllipseArc&>(curve);
        // Must run before the ellipse is read, since it can rewrite the placement and the arc's
        // parameters. An arc without a basis ellipse keeps an empty weight.
        NormalizeEllipseArc(arc);
        ellipse = arc.GetEllipse();
        if (!ellipse) return;
    } else {
        ellipse = static_cast<const MbEllipse*>(&curve);
    }
    MbCartPoint c;
    curve.GetCentre(c);
    weight.Add(FoldAngle(ellipse->GetPlacement().GetAxisX().DirectionAngle()));
    weight.Add(ellipse->GetA());
    weight.Add(ellipse->GetB());
    weight.Add(c.x);
    weight.Add(c.y);
}

void FlatCurveFilter::AddPolyCurveWeight(MbCurve2D& curve, SAWeight& weight) {
    const MbPolyCurve& poly = static_cast<const MbPolyCurve&>(curve);
    const int n = poly.GetPointsCount();
    weight.Add(double(n));
    // A closed curve has no chord to take an angle from, so it gets flag 0 and the marker; an open
    // one gets flag 1 and its chord angle. The weight merely narrows the search, and IsSameCurve
    // decides.
    if (poly.IsClosed()) {
        weight.Add(0.0);
        weight.Add(kNoValue);
        return;
    }
    MbCartPoint first, last;
    poly.GetPoint(0, first);
    poly.GetPoint(n - 1, last);
    const double dx = last.x - first.x, dy = last.y - first.y;
    double angle = 0.0;
    if (dx != 0.0 || dy != 0.0) {
        // Folding the chord angle gives a curve and its reverse the same key: a chord along (0,
        // -2) becomes 3π/2, then π/2.
        angle = std::atan2(dy, dx);
        if (angle < 0.0) angle += Math::PI2;
    }
    weight.Add(1.0);
    weight.Add(FoldAngle(angle));
}

void FlatCurveFilter::InverseIfBackward(MbTrimmedCurve& curve) {
    if (!(curve.GetT2() > curve.GetT1())) {
        curve.Inverse();
        curve.Refresh();
    }
}

void FlatCurveFilter::NormalizeEllipseArc(MbEllipseArc& arc) {
    InverseIfBackward(arc);
    const MbEllipse* e = arc.GetEllipse();
    if (!e || !e->GetPlacement().IsLeft()) return;
    const MbPlacement& old = e->GetPlacement();
    MbVector y(-old.GetAxisY().x, -old.GetAxisY().y);
    // Init makes the placement anew, so its handedness and matrices follow:
    // another arc on the same ellipse finds it right-handed already.
    const MbPlacement flipped(old.GetOrigin(), MbVector(old.GetAxisX().x, old.GetAxisX().y), y);
    MbEllipse& basis = static_cast<MbEllipse&>(arc.GetBasisCurve());
    basis.Init(basis.GetA(), basis.GetB(), flipped);
    // With the y axis flipped, the point at t is found at -t, so the interval is negated and its
    // ends change places: [0.5, 2] becomes [-2, -0.5]. The arc covers the same points.
    const double t1 = arc.GetT1(), t2 = arc.GetT2();
    arc.InitParam(-t2, -t1, t2 > t1 ? 1 : -1, Math::paramEpsilon);
    arc.Refresh();
}

// A full circle absorbs whatever shares its centre and radius. The rule does not compare these
// itself but relies on the tree's key.
int FlatCurveFilter::UniteCircles(MbCurve2D*& held, MbCurve2D* added) {
    if (held->IsA() == ct_Circle) return sn_Covered;
    if (added->IsA() != ct_Circle) {
        const int r = UniteArcs(held, added);
        if (r == sn_Covered) {
            // The circle is copied out of the held arc before that arc is deleted.
            MbCurve2D* circle = new MbCircle(static_cast<MbArc*>(held)->Circle());
            delete held;
            held = circle;
        }
        return r;
    }
    delete held;
    held = added->Duplicate();
    return sn_Covered;
}

int FlatCurveFilter::UniteArcs(MbCurve2D*& held, MbCurve2D* added) {
    MbArc& h = static_cast<MbArc&>(*held);
    double s = 0.0, e = 0.0;
    const int r = UnitePieces(h, static_cast<const MbTrimmedCurve&>(*added), s, e);
    if (r == sn_United) {
        // The union is laid on the held arc's own circle, always in the forward sense.
        h.InitParam(s, e, 1, Math::paramEpsilon);
        h.Refresh();
    }
    return r;
}

int FlatCurveFilter::UniteEllipses(MbCurve2D*& held, MbCurve2D* added) {
    if (held->IsA() == ct_Ellipse) return sn_Covered;
    if (added->IsA() != ct_Ellipse) {
        const int r = UniteEllipseArcs(held, added);
        if (r == sn_Covered) {
            const MbEllipse* basis = static_cast<MbEllipseArc*>(held)->GetEllipse();
            // Without a basis ellipse the held arc stays as it is.
            MbCurve2D* ellipse = basis ? new MbEllipse(*basis) : nullptr;
            if (ellipse) {
                delete held;
                held = ellipse;
            }
        }
        return r;
    }
    delete held;
    held = added->Duplicate();
    return sn_Covered;
}

int FlatCurveFilter::UniteEllipseArcs(MbCurve2D*& held, MbCurve2D* added) {
    MbEllipseArc& h = static_cast<MbEllipseArc&>(*held);
    double s = 0.0, e = 0.0;
    const int r = UnitePieces(h, static_cast<const MbTrimmedCurve&>(*added), s, e);
    if (r == sn_United) {
        const MbEllipse* basis = h.GetEllipse();
        if (!basis) return sn_Unrelated;
        // The values are read out before Init is called on the arc they come from.
        const double a = basis->GetA(), b = basis->GetB();
        const MbPlacement place = basis->GetPlacement();
        h.Init(a, b, place, s, e, h.GetT2() > h.GetT1() ? 1 : -1);
        h.Refresh();
    }
    return r;
}

int FlatCurveFilter::IsSameCurve(MbCurve2D*& held, MbCurve2D* added) {
    // For identical curves the held one already stands for both, so it is left unchanged.
    return held->IsSame(*added) ? sn_United : sn_Unrelated;
}

int FlatCurveFilter::UniteSegments(MbCurve2D*& held, MbCurve2D* added) {
    MbCartPoint p1 = StartPoint(*held), p2 = EndPoint(*held);
    MbCartPoint q1 = StartPoint(*added), q2 = EndPoint(*added);
    // Ordering the ends first makes the result independent of the direction each segment runs in.
    if (Before(p2, p1)) std::swap(p1, p2);
    if (Before(q2, q1)) std::swap(q1, q2);
    // On the x axis, 0 to 2 and 1 to 5 become 0 to 5, 0 to 2 and 2 to 5 also join, and 0 to 2 and
    // 3 to 5 stay apart. Being on one line is not tested here; the weight vouches for it.
    if (Before(p2, q1) || After(p1, q2)) return sn_Unrelated;
    if (Before(q1, p1)) p1 = q1;
    if (After(q2, p2)) p2 = q2;
    if (held->IsA() == ct_LineSeg) {
        MbLineSeg& seg = static_cast<MbLineSeg&>(*held);
        MbLine& line = static_cast<MbLine&>(seg.GetBasisCurve());
        const MbVector d = p2 - p1;
        const double len = d.Length();
        // The line is moved to start at p1 with a unit direction, so the parameter equals the
        // distance and the piece runs from 0 to len. A nearly zero length takes the x direction
        // instead of dividing by it.
        line.origin = p1;
        line.direction = len <= Math::FineEps ? MbDirection(1.0, 0.0) : MbDirection(d.x / len, d.y / len);
        seg.InitParam(0.0, len, 1, Math::paramEpsilon);
        seg.Refresh();
    } else {
        MbLineSegment& seg = static_cast<MbLineSegment&>(*held);
        seg.point1 = p1;
        seg.point2 = p2;
    }
    return sn_United;
}

// Refuses each merge, so curves in these trees stay separate even when identical.
int FlatCurveFilter::KeepAllCurves(MbCurve2D*&, MbCurve2D*) { return sn_Unrelated; }
