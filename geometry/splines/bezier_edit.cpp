// Editing, pieces, bounds, steps, offsets cusps and the stream record of
// the composite Bezier curve.
#include <cmath>

#include "geometry/curves/break_info.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/solvers.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/piece_cut.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

// Edits the entry array of the curve, cuts pieces out of it, bounds it, chooses steps along it and
// stores it. Edits work on whole handle triples: the entries change first, then the segment count,
// then the tangent rule runs around the changed place, because SetDerives rejects an index beyond
// the count. Pieces go through Break, which gathers the control points of the new curve and hands
// them to InitCtrlPoints; reversed pieces are then turned by Inverse. Whatever changes the entries
// must also drop the cached evaluation, by Refresh or by resetting evalParam, since bounds, steps
// and cuts read the curve through that cache.
IMP_PERSISTENT_CLASS(MbBezier);

namespace {

MbCartPoint Blend(const MbCartPoint& a, const MbCartPoint& b, double h) {
    return MbCartPoint((1.0 - h) * a.x + h * b.x, (1.0 - h) * a.y + h * b.y);
}

} // namespace

// --- editing ------------------------------------------------------------------------------------

void MbBezier::AddPoint(const MbCartPoint& p) {
    points.Add(p);
    points.Add(p);
    points.Add(p);
    SetNSplines();
    const int n = GetPointsCount();
    // Open: around the previous last point, whose rule reaches the new one;
    // closed: around the new point, which reaches point 0 across the seam.
    const int d = closed && n > 3 ? n - 1 : n - 2;
    if (d >= 0) SetDerives(d);
    Refresh();
}

void MbBezier::InsertPoint(int i, const MbCartPoint& p) {
    if (i < 0) return;
    const int c = int(points.Count());
    // An index at or past the end appends: with nine entries i = 3 gives 9 > 8. Otherwise the new
    // triple takes index i and the later ones move up by one through point.
    if (3 * i > c - 1) {
        AddPoint(p);
        return;
    }
    points.InsertCopies(uint32_t(3 * i), 3, p);
    SetNSplines();
    SetDerives(i);
    Refresh();
}

void MbBezier::RemovePoint(int i) {
    if (points.Count() == 0 || i < 0 || 3 * i >= int(points.Count())) return;
    // The array closes up after each removal, so the same index is removed three times to take out
    // the whole triple.
    for (int k = 0; k < 3; ++k)
        if (uint32_t(3 * i) < points.Count()) points.RemoveAt(uint32_t(3 * i));
    const int m = GetPointsCount();
    SetNSplines();
    // If the last through point went, i no longer exists and the new last one is used. Once the
    // curve is empty SetDerives returns at once.
    SetDerives(m - 1 < i ? m - 1 : i);
    Refresh();
}

void MbBezier::ChangePole(int i, const MbCartPoint& p) {
    if (i < 0 || i >= GetPointsCount()) return;
    E(3 * i + 1) = p;
    SetDerives(i);
    Refresh();
}

// The remainder of k tells the role of an entry: 0 is a left handle, 1 a through point, 2 a right
// handle. A move shorter than the tolerance is dropped, so the curve and its cache stay as they
// are.
void MbBezier::ChangePoint(int k, const MbCartPoint& p) {
    const int c = int(points.Count());
    if (k < 0 || k >= c) return;
    const double eps = Math::LengthEps;
    if (E(k).IsSame(p, eps)) return;
    if (k % 3 == 1) {
        // A through point drags its handles along; no tangent rule.
        const MbVector delta = p - E(k);
        E(k) = p;
        E(k - 1) += delta;
        if (k + 1 < c) E(k + 1) += delta;
        Refresh();
        return;
    }
    // For the triple 6, 7, 8 both handles find the centre 7; moving 6 makes 8 the opposite one,
    // and moving 8 makes it 6.
    const int centre = k % 3 == 0 ? k + 1 : k - 1;
    const int opposite = k % 3 == 0 ? k + 2 : k - 2;
    E(k) = p;
    // A handle dropped onto its own through point gives no direction, so the opposite handle is
    // then left alone.
    if (centre < c && opposite < c && !p.IsSame(E(centre), eps)) {
        // The opposite handle keeps its length and lines up with the moved one
        // on the other side: a smooth joint.
        const double L = (E(opposite) - E(centre)).Length();
        MbCartPoint q = E(centre);
        q.MoveAlongLine(p, -L);
        E(opposite) = q;
    }
    Refresh();
}

// --- transformations ------------------------------------------------------------------------------

void MbBezier::Transform(const MbMatrix& m) {
    for (MbCartPoint& p : points) p.Transform(m);
    Refresh();
}

bool MbBezier::Scale(double sx, double sy, double& /*factor*/) {
    for (MbCartPoint& p : points) {
        p.x *= sx;
        p.y *= sy;
    }
    Refresh();
    return false;
}

void MbBezier::Move(const MbVector& v) {
    for (MbCartPoint& p : points) p.Move(v);
    // A translation only shifts the box, so it is moved along instead of being computed again; an
    // empty box has nothing to move. The cached point is stale in either case.
    if (!rect.IsEmpty()) rect.Move(v);
    evalParam = kNoEvalParam;
}

void MbBezier::Inverse() {
    const int c = int(points.Count());
    SArray<MbCartPoint> old(points);
    // Handles change sides along with the order. A closed curve keeps through point 0 in front:
    // with c = 9 the entries 0 to 3 come from 2, 1, 0 and 8. An open one is simply read backwards.
    // The shape is the same, so the box is not touched.
    for (int j = 0; j < c; ++j) E(j) = closed ? old[uint32_t((c + 2 - j) % c)] : old[uint32_t(c - 1 - j)];
    evalParam = kNoEvalParam;
}

// --- pieces -----------------------------------------------------------------------------------------

bool MbBezier::Break(MbBezier& out, double t1, double t2) const {
    const int c = int(points.Count());
    const double tmin = GetTMin(), tmax = GetTMax(), period = tmax - tmin;
    if (c < 3 || nSplines < 1 || !std::isfinite(t1) || !std::isfinite(t2)) return false;
    double a, b;
    // On a closed curve the order of the limits carries meaning, since t1 > t2 runs through the
    // seam, so they are folded but not sorted. On an open curve they are sorted and clamped.
    if (closed) {
        a = t1;
        b = t2;
        FoldParameter(a, tmin, tmax, period);
        FoldParameter(b, tmin, tmax, period);
    } else {
        a = std::fmin(t1, t2);
        b = std::fmax(t1, t2);
        a = a < tmin ? tmin : (a > tmax ? tmax : a);
        b = b < tmin ? tmin : (b > tmax ? tmax : b);
        if (std::fabs(b - a) < Math::paramEpsilon) return false;
    }
    // Equal limits on a closed curve mean one full turn, not an empty piece.
    const bool wrap = closed && a > b - Math::paramEpsilon;
    int k1 = int(std::floor(a));
    double h1 = a - k1;
    const int k2 = int(std::floor(b));
    const double h2 = b - k2;
    // A start just short of a joint is moved onto it, which avoids a first segment of almost no
    // length.
    if (std::fabs(h1 - 1.0) < Math::paramEpsilon) {
        k1 = k1 + 1;
        a = k1;
        h1 = 0.0;
    }
    if (k1 == nSplines) {
        k1 = 0;
        a = 0.0;
        h1 = 0.0;
    }
    const double third = 1.0 / 3.0;
    SArray<MbCartPoint> L(uint32_t(3 * nSplines + 4), 4);
    // The cut spans a joint: rest of the first segment, whole segments, beginning of the last.
    // With four closed segments, a = 3.5 and b = 0.5, i is 12 and last is 13, and the list gets
    // seven points, that is two segments.
    if (k1 != k2 || b <= a) {
        MbCartPoint S;
        MbVector D;
        double u = a;
        // u is set again before each evaluation because the evaluators write the normalised
        // parameter back into it.
        PointOn(u, S);
        u = a;
        FirstDer(u, D);
        L.Add(S);
        // The rest of the segment covers 1 - h1 of its parameter range, so its end derivative
        // shrinks by that factor, and a cubic's handle is a third of its end derivative.
        L.Add(S + D * ((1.0 - h1) * third));
        const int i = 3 * (k1 + 1);
        const int last = 3 * k2 + 1 + (wrap ? c : 0);
        L.Add(Blend(E(i % c), E((i + 1) % c), h1));
        for (int m = i + 1; m <= last; ++m) L.Add(E(m % c));
        // With b on a joint the loop has already added the end point, and a further segment would
        // have no length.
        if (h2 > Math::paramEpsilon) {
            L.Add(Blend(E(last % c), E((last + 1) % c), h2));
            MbCartPoint S2;
            MbVector D2;
            u = b;
            PointOn(u, S2);
            u = b;
            FirstDer(u, D2);
            L.Add(S2 - D2 * (h2 * third));
            L.Add(S2);
        }
    } else {
        MbCartPoint S, S2;
        MbVector D, D2;
        double u = a;
        PointOn(u, S);
        u = a;
        FirstDer(u, D);
        u = b;
        PointOn(u, S2);
        u = b;
        FirstDer(u, D2);
        // Both limits lie in one segment. From 0.25 to 0.75 delta is 0.5, so each handle is a
        // sixth of the derivative there.
        const double delta = b - a;
        L.Add(S);
        L.Add(S + D * (delta * third));
        L.Add(S2 - D2 * (delta * third));
        L.Add(S2);
    }
    // out is written only here, after the last read of this curve, so it may be the curve itself;
    // when Break returns false it is unchanged.
    out.InitCtrlPoints(L);
    return true;
}

void MbBezier::Trimm(MbBezier& out, double t1, double t2, int sense) const {
    if (sense < 0) {
        // The piece is cut in the curve's own direction, hence the swapped limits, and then
        // reversed, but only if there was a piece to cut.
        if (Break(out, t2, t1)) out.Inverse();
    } else {
        Break(out, t1, t2);
    }
}

MbCurve2D* MbBezier::Trimmed(double t1, double t2, int sense) const {
    const double eps = Math::paramEpsilon, tmin = GetTMin(), tmax = GetTMax();
    // Equal limits give null only on an open curve; on a closed one they go on to Break and yield
    // the full turn starting at t1. The caller owns the returned curve.
    if (!closed && std::fabs(t1 - t2) < eps) return nullptr;
    if (std::fabs(t1 - tmin) < eps && std::fabs(t2 - tmax) < eps && sense > 0) return Duplicate();
    if (std::fabs(t1 - tmax) < eps && std::fabs(t2 - tmin) < eps && sense < 0) return InverseDuplicate();
    auto* piece = new MbBezier();
    const bool done = sense == -1 ? Break(*piece, t2, t1) : Break(*piece, t1, t2);
    if (!done) {
        delete piece;
        return nullptr;
    }
    if (sense == -1) piece->Inverse();
    piece->SetNSplines();
    return piece;
}

int MbBezier::DeletePart(double t1, double t2, MbCurve2D*& part2) {
    const int result = CutOutByBreak(*this, t1, t2, part2);
    // A cut reported as 1 that leaves all through points in one place is reported as 2 instead.
    return result == 1 && IsDegenerate() ? 2 : result;
}

int MbBezier::TrimmPart(double t1, double t2, MbCurve2D*& part2) {
    const int result = KeepByBreak(*this, t1, t2, part2);
    return result == 1 && IsDegenerate() ? 2 : result;
}

// --- bounds and shape ---------------------------------------------------------------------------------

void MbBezier::CalculateGabarit(MbRect& r) const {
    r.SetEmpty();
    const int c = int(points.Count());
    if (c == 0) return;
    if (c < 3 || nSplines < 1) {
        r.Include(E(c > 1 ? 1 : 0));
        return;
    }
    r.Include(E(1));
    r.Include(E(c - 2));
    MbCartPoint C0 = E(1);
    for (int j = 0; j < nSplines; ++j) {
        const MbCartPoint& C1 = E((3 * j + 2) % c);
        const MbCartPoint& C2 = E((3 * j + 3) % c);
        const MbCartPoint& C3 = E((3 * j + 4) % c);
        // The derivative A s^2 + B s + C of the segment, per coordinate.
        const double ax = 3.0 * (-C0.x + 3.0 * C1.x - 3.0 * C2.x + C3.x);
        const double ay = 3.0 * (-C0.y + 3.0 * C1.y - 3.0 * C2.y + C3.y);
        const double bx = 6.0 * (C0.x - 2.0 * C1.x + C2.x), by = 6.0 * (C0.y - 2.0 * C1.y + C2.y);
        const double cx = 3.0 * (C1.x - C0.x), cy = 3.0 * (C1.y - C0.y);
        for (int axis = 0; axis < 2; ++axis) {
            double s[2] = {0.0, 0.0};
            const int roots = axis == 0 ? QuadraticEquation(ax, bx, cx, s[0], s[1], Math::QuadraticEps)
                                        : QuadraticEquation(ay, by, cy, s[0], s[1], Math::QuadraticEps);
            for (int q = 0; q < roots && q < 2; ++q) {
                // Roots outside 0..1 lie on the continuation of the cubic beyond this segment and
                // must not widen the box.
                if (!(s[q] >= 0.0 && s[q] <= 1.0)) continue;
                MbCartPoint p;
                double t = j + s[q];
                PointOn(t, p);
                if (axis == 0) {
                    r.xmin = std::fmin(r.xmin, p.x);
                    r.xmax = std::fmax(r.xmax, p.x);
                } else {
                    r.ymin = std::fmin(r.ymin, p.y);
                    r.ymax = std::fmax(r.ymax, p.y);
                }
            }
        }
        r.Include(C3);
        C0 = C3;
    }
}

void MbBezier::ConvexHull(int j, SArray<MbCartPoint>& out) const {
    const int c = int(points.Count());
    if (j < 0 || j >= nSplines || c < 3) return;
    MbCartPoint V0 = E(3 * j + 1), V1 = E((3 * j + 2) % c), V2 = E((3 * j + 3) % c), V3 = E((3 * j + 4) % c);
    MbVector d1 = V1 - V0, d2 = V2 - V0, d3 = V3 - V0;
    if (d3.Cross(d2) * d3.Cross(d1) < 0.0) {
        // The handles lie on opposite sides of the chord.
        std::swap(V2, V3);
        std::swap(d2, d3);
    }
    // A clockwise start is reversed by swapping the second and fourth corners. For (0, 0), (1, 1),
    // (2, -1), (3, 0) the output is (0, 0), (2, -1), (3, 0), (1, 1), with the chord as a diagonal.
    if (d1.Cross(d2) < 0.0) std::swap(V1, V3);
    out.Add(V0);
    out.Add(V1);
    out.Add(V2);
    out.Add(V3);
}

bool MbBezier::IsDegenerate() const {
    const int c = int(points.Count());
    if (c <= 3) return nSplines < 1;
    const double eps = Math::LengthEps;
    // Compares neighbouring through points only; handles do not count, so a loop drawn by handles
    // alone is degenerate too.
    for (int k = 4; k < c; k += 3)
        if (!E(k).IsSame(E(k - 3), eps)) return false;
    return true;
}

bool MbBezier::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != IsA()) return false;
    const auto& b = static_cast<const MbBezier&>(other);
    if (b.points.Count() != points.Count() || b.closed != closed || b.nSplines != nSplines ||
        b.formA != formA)
        return false;
    for (uint32_t i = 0; i < points.Count(); ++i)
        if (!points[i].IsSame(b.points[i], Math::LengthEps)) return false;
    return true;
}

// --- steps and offsets ------------------------------------------------------------------------------------

double MbBezier::Step(double t, double sag) const {
    double s = MbCurve2D::Step(t, sag);
    // The step ends just past the next joint.
    const double next = std::floor(t + Math::paramEpsilon) + 1.0;
    // From t = 1.2 a step of 1 is cut to 0.8 plus the smallest step, so no joint is stepped over
    // and the next step starts in the following segment.
    if (t + s > next) s = next - t + Math::paramDeltaMin;
    return s >= Math::paramDeltaMin ? s : Math::paramDeltaMin;
}

double MbBezier::DeviationStep(double t, double angle) const {
    const double maxStep = 0.25 * Math::paramDeltaMax, minStep = Math::paramDeltaMin;
    const double tmin = GetTMin(), tmax = GetTMax();
    if (!closed) {
        if (t > tmax + minStep) return Math::paramDeltaMax;
        if (t < tmin - minStep) return tmin - t;
    }
    double step = maxStep;
    // Looks slightly ahead, so that at a joint the curvature comes from the segment about to be
    // walked.
    double u = t + minStep;
    MbVector D1;
    FirstDer(u, D1);
    const double l1 = D1.Length();
    if (l1 > Math::LengthEps) {
        MbVector D2;
        u = t + minStep;
        SecondDer(u, D2);
        // The rate at which the tangent turns per unit of parameter. With angle = 0.1 and k = 0.5
        // the step is 0.2 before the limits apply; on a nearly straight stretch the longest step
        // stays.
        const double k = std::fabs(D1.Cross(D2)) / (l1 * l1);
        if (Math::LengthEps * l1 < k) {
            step = angle / k;
            if (step > maxStep) step = maxStep;
            if (!(step >= minStep)) step = minStep;
        }
    }
    return step;
}

void MbBezier::OffsetCuspPoint(SArray<double>& params, double d) const {
    if (!(std::fabs(d) > Math::LengthEps)) return;
    const double eps = Math::paramEpsilon;
    for (int i = 0; i < nSplines; ++i) {
        MbBezier local(*this, i);
        SArray<double> found(0, 4);
        // The general search runs on one segment at a time, and its local parameter u becomes i +
        // u on the whole curve.
        local.MbCurve2D::OffsetCuspPoint(found, d);
        for (double u : found) params.Add(i + u);
        if (i + 1 == nSplines && !closed) break;
        double before = i + 1 - eps;
        // After the last segment of a closed curve the other side of the joint is the start of the
        // curve.
        double after = i + 1 == nSplines ? eps : i + 1 + eps;
        const double k1 = Curvature(before), k2 = Curvature(after);
        // The offset turns back at the joint.
        if ((1.0 - k1 * d) * (1.0 - d * k2) < 0.0) params.Add(i + 1);
    }
}

// --- segments and contour -------------------------------------------------------------------------------

void MbBezier::GetSegments(PArray<MbBezier>& out) const {
    const int c = int(points.Count());
    if (c < 3) return;
    for (int j = 0; j < nSplines; ++j) {
        const MbCartPoint& a = E((3 * j + 1) % c);
        const MbCartPoint& b = E((3 * j + 4) % c);
        if (!a.IsSame(b, Math::LengthEps)) out.Add(new MbBezier(*this, j));
    }
}

// --- break information and conversions -----------------------------------------------------------------

bool MbBezier::GetBreakInfo(MbBreakInfo& info) const {
    if (nSplines < 1) return MbCurve2D::GetBreakInfo(info);
    info.Reset(closed, closed ? GetTMax() - GetTMin() : 0.0);
    // In a closed curve the two ends are one more joint and get the joint kind. An open curve of
    // three segments gets br_Second at 0 and 3 and br_First at 1 and 2.
    const MbBreakItem end = closed ? br_First : br_Second;
    info.Append(0.0, end);
    for (int i = 1; i < nSplines; ++i) info.Append(i, br_First);
    info.Append(nSplines, end);
    return true;
}

// --- stream ------------------------------------------------------------------------------------------------

void MbBezier::Write(writer& out, const MbBezier* bezier) {
    MbPolyCurve::Write(out, bezier);
    if (!out.good()) return;
    // Only the low 16 bits are stored. A count of 40000 is read back as -25536, which Read then
    // replaces by the count the entries give.
    out << static_cast<unsigned short>(bezier->nSplines & 0xFFFF);
    out << static_cast<unsigned short>(bezier->formA & 0xFFFF);
}

void MbBezier::Read(reader& in, MbBezier* bezier) {
    MbPolyCurve::Read(in, bezier);
    short count = 0, form = 0;
    in >> count >> form;
    // The cache is dropped before the stream is checked, so it cannot outlive the old entries
    // whether or not the read succeeds.
    bezier->evalParam = kNoEvalParam;
    bezier->ZeroCache();
    if (!in.good()) {
        // A failed read leaves an empty curve with no segments, which the evaluators can handle,
        // and not half a record.
        bezier->points.ReallocItems(0, true);
        bezier->SyncUppersIndex();
        bezier->nSplines = 0;
        return;
    }
    bezier->formA = form;
    bezier->nSplines = count;
    // A count the entries cannot hold would evaluate past them: the entries
    // decide.
    if (bezier->nSplines != bezier->SplineRule()) bezier->nSplines = bezier->SplineRule();
}
