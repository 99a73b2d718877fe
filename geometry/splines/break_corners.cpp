// Splitting NURBS curves at their corners (C0 points) into smooth pieces.
//
// A cubic curve has a corner at a knot of multiplicity 3 (BreakC0NURBS4);
// a curve of any order at a knot of multiplicity k - 1 or where the knot's
// multiplicity and a run of coincident control points together reach the
// order, a cusp (BreakC0). Pieces whose control points all coincide are
// dropped; straight pieces may come out as line segments; control points
// piled on a piece's end are spread so that every piece has an end tangent.
#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/spline_helpers.h"

namespace {

// The control points, weights and knots of the piece being collected.
struct Piece {
    SArray<MbCartPoint> pts{0, 8};
    SArray<double> wts{0, 8};
    SArray<double> kts{0, 8};
    void Add(const MbCartPoint& p, double w) {
        pts.Add(p);
        wts.Add(w);
    }
    // Knots go in separately from poles because a knot may repeat without a new pole. The callers
    // balance the two, so that a finished piece has exactly its order more knots than poles.
    void Knot(double t, int times = 1) {
        for (int i = 0; i < times; ++i) kts.Add(t);
    }
    void Reset() {
        pts.ReallocItems(pts.Capacity(), true);
        wts.ReallocItems(wts.Capacity(), true);
        kts.ReallocItems(kts.Capacity(), true);
    }
};

// The piece as a new curve of order k with the range [0, n - shift]; null
// when its arrays do not make one.
std::unique_ptr<MbNurbs> MakePiece(const Piece& p, int k, NurbsCurveForm form) {
    auto c = std::make_unique<MbNurbs>();
    c->Init(k, false, p.pts, p.wts, p.kts, form);
    // A set of arrays that Init did not accept is recognised by the degree, which then differs
    // from k.
    if (c->GetDegree() != k) return nullptr;
    return c;
}

} // namespace

// Poles coinciding with an end pole give a zero end derivative. Each such run is moved a tiny
// fraction f of the way towards the nearest distinct pole: for A A A B, poles 1 and 2 both become
// A + (B - A) * f, while the end poles stay exactly where they were.
void MbNurbs::SpreadEndPoles() {
    const int L = int(points.Count()) - 1;
    if (L < 2) return;
    const double f = Math::minLength;
    int i = 1;
    while (i < L && points[uint32_t(i)].IsSame(points[0], Math::paramEpsilon)) ++i;
    if (i > 1) {
        const MbCartPoint p0 = points[0], pi = points[uint32_t(i)];
        for (int j = 1; j < i; ++j) points[uint32_t(j)] = p0 + (pi - p0) * f;
    }
    // This scan runs after the start was spread, so it already sees the moved poles.
    int j = L - 1;
    while (j >= 1 && points[uint32_t(j)].IsSame(points[uint32_t(L)], Math::paramEpsilon)) --j;
    if (j < L - 1) {
        const MbCartPoint pl = points[uint32_t(L)], pj = points[uint32_t(std::max(j, 0))];
        for (int m = j + 1; m < L; ++m) points[uint32_t(m)] = pl + (pj - pl) * f;
    }
    Refresh();
}

// The result tells whether a triple knot was met, not whether something was appended: a curve
// without corners still adds its single piece and returns false.
bool MbNurbs::BreakC0NURBS4(PArray<MbCurve2D>& result, bool lines) const {
    if (degree != 4 || int(points.Count()) < 4) return false;
    // A closed curve is broken in its open clamped form, on a copy.
    MbNurbs open(*this);
    if (open.closed && !open.UnClamped(false)) return false;
    const SArray<MbCartPoint>& P = open.points;
    const SArray<double>& w = open.weights;
    const SArray<double>& T = open.knots;
    const int L = int(P.Count()) - 1, U = int(T.Count()) - 1;
    if (L < 3 || U != L + 4) return false;
    const uint32_t before = result.Count();
    bool broken = false;
    Piece piece;
    // Poles 0 and 1 come before any interior knot. From here on an interior knot at index j brings
    // in pole j - 2, and a repeated one pole j - 1 as well.
    piece.Add(P[0], w[0]);
    piece.Add(P[1], w[1]);
    for (int i = 0; i < 4; ++i) piece.Knot(T[uint32_t(i)]);

    // Appends the piece (as a segment when lines are asked for and it is
    // straight); false when it was dropped as confluent.
    const auto emit = [&](Piece& p, bool closeKnots, double t) {
        if (IsPointConfluent(p.pts)) return false;
        if (lines) {
            if (MbCurve2D* seg = CreateLine2D(0, int(p.pts.Count()) - 1, p.pts, false)) {
                result.Add(seg);
                return true;
            }
        }
        // At a corner the piece holds only two copies of the closing knot, and two more make the
        // four that clamp a cubic. The last piece arrives with its four already in place.
        if (closeKnots) p.Knot(t, 2);
        if (auto c = MakePiece(p, 4, NurbsCurveForm(form))) {
            c->SpreadEndPoles();
            // Every piece gets a range of its own starting at 0, so parameters of the source curve
            // do not carry over to the pieces.
            c->SetLimitParam(0.0, double(c->GetPointsCount()));
            result.Add(c.release());
        }
        return true;
    };

    int j = 4;
    while (j < U - 3) {
        const double t = T[uint32_t(j)];
        piece.Add(P[uint32_t(j - 2)], w[uint32_t(j - 2)]);
        piece.Knot(t);
        int i = j + 1;
        while (i < U - 3 && T[uint32_t(i)] == t) ++i;
        const int m = i - j;
        if (m >= 2) {
            piece.Add(P[uint32_t(j - 1)], w[uint32_t(j - 1)]);
            piece.Knot(t);
        }
        // Pole j - 1 is the corner point and belongs to both neighbours. With knots 0 0 0 0 1 1 1
        // 2 2 2 2 the triple knot starts at j = 4: the first piece takes poles 0 to 3, the next
        // starts with 3 and 4 and ends with 5 and 6.
        if (m >= 3) {
            const MbCartPoint first = piece.pts[0];
            const double firstW = piece.wts[0];
            const bool kept = emit(piece, true, t);
            broken = true;
            piece.Reset();
            piece.Knot(t, 4);
            // After a dropped piece the next one starts from that piece's own first pole, so it
            // still joins exactly to what was kept before.
            if (kept)
                piece.Add(P[uint32_t(j - 1)], w[uint32_t(j - 1)]);
            else
                piece.Add(first, firstW);
            piece.Add(P[uint32_t(j)], w[uint32_t(j)]);
        }
        j = i;
    }
    piece.Add(P[uint32_t(L - 1)], w[uint32_t(L - 1)]);
    piece.Add(P[uint32_t(L)], w[uint32_t(L)]);
    piece.Knot(T[uint32_t(U)], 4);
    emit(piece, false, 0.0);
    // A closed curve that came out as one spline goes back to its closed form. Entries the caller
    // already had in result are not touched.
    if (closed && result.Count() == before + 1 && result[before] && result[before]->IsA() == ct_Nurbs)
        static_cast<MbNurbs*>(result[before])->UnClamped(true);
    return broken;
}

// On success the curve itself is replaced by its reduced-knot form, while the pieces go to result.
bool MbNurbs::BreakC0(PArray<MbCurve2D>& result) {
    const int k = degree;
    // Checked on a copy first: a refused curve stays as it was.
    MbNurbs work(*this);
    const bool wasClosed = work.closed;
    if (wasClosed && !work.UnClamped(false)) return false;
    if (k < 2 || int(work.points.Count()) < 2 || int(work.points.Count()) - 1 + k != work.knotUpper)
        return false;
    work.RemoveAllKnots(Math::paramEpsilon, Math::FineEps);
    const SArray<MbCartPoint>& P = work.points;
    const SArray<double>& w = work.weights;
    const SArray<double>& T = work.knots;
    const int n = int(P.Count()), L = n - 1, N = int(T.Count());
    // During collection a piece has k - h more knots than poles, and the h knots added on closing
    // bring the difference to k. For k = 4, h is 2: two poles and four knots to start with, two
    // knots to finish.
    const int h = (k + 1) / 2;
    const NurbsCurveForm frm = NurbsCurveForm(form);

    PArray<MbNurbs> pieces(0, 4, true);
    Piece piece;
    for (int i = 0; i < h && i < n; ++i) piece.Add(P[uint32_t(i)], w[uint32_t(i)]);
    for (int i = 0; i < k; ++i) piece.Knot(T[uint32_t(i)]);
    int c = h;
    int r = k;
    while (r < N) {
        const double t = T[uint32_t(r)];
        int e = r + 1;
        while (e < N && T[uint32_t(e)] == t) ++e;
        const int m = e - r;
        const bool last = e >= N;
        r = e;
        const int a = m < k - 1 ? m : k - h;
        for (int i = 0; i < a && c < n; ++i, ++c) {
            piece.Add(P[uint32_t(c)], w[uint32_t(c)]);
            piece.Knot(t);
        }
        if (m < k - 1) {
            // Pole q is the first of the k - m poles that still act at t. If they all coincide,
            // the curve passes through that point as through a corner. For k = 4 and a simple knot
            // this takes three equal poles: 3 + 1 exceeds 3.
            const int q = c - h;
            int same = 0;
            while (q >= 0 && q + same <= L &&
                   P[uint32_t(q + same)].IsSame(P[uint32_t(q)], Math::paramEpsilon))
                ++same;
            if (same + m <= k - 1) continue;
            c = q;
            // Repeats the cusp pole until the knot can be clamped. With k = 4 and m = 1 one pole
            // and one knot are added, and the h closing knots then raise t to multiplicity 4.
            for (int i = 0; i < k - h - m; ++i) {
                piece.Add(P[uint32_t(q)], w[uint32_t(q)]);
                piece.Knot(t);
            }
        } else {
            // The last pole taken is the corner itself, so the next piece has to start with it
            // again.
            c -= 1;
        }
        const MbCartPoint first = piece.pts[0];
        const double firstW = piece.wts[0];
        const bool confluent = IsPointConfluent(piece.pts);
        if (!confluent) {
            piece.Knot(t, h);
            if (auto made = MakePiece(piece, k, frm)) pieces.Add(made.release());
        }
        if (last) break;
        piece.Reset();
        if (confluent)
            piece.Add(first, firstW);
        else
            piece.Add(P[uint32_t(c)], w[uint32_t(c)]);
        const int stop = std::min(c + h, n);
        for (int i = c + 1; i < stop; ++i) piece.Add(P[uint32_t(i)], w[uint32_t(i)]);
        c = stop;
        piece.Knot(t, k);
    }

    if (wasClosed) {
        // A seam that is itself a corner stays a break between pieces.
        double a = work.tMin, b = work.tMax;
        MbVector d0, d1;
        work.FirstDer(a, d0);
        work.FirstDer(b, d1);
        const double l0 = d0.Length(), l1 = d1.Length();
        const bool smoothSeam = l0 > Math::LengthEps && l1 > Math::LengthEps &&
                                d0.x * d1.x + d0.y * d1.y > 0.0 &&
                                std::fabs(d0.x * d1.y - d0.y * d1.x) < Math::AngleEps * l0 * l1;
        work.UnClamped(true);
        if (pieces.Count() == 1 && smoothSeam) {
            pieces[0]->UnClamped(true);
        } else if (pieces.Count() > 1 && smoothSeam) {
            // The last and the first piece meet at the seam: one piece.
            MbNurbs* head = pieces[0];
            MbNurbs* tail = pieces[pieces.Count() - 1];
            const int U0 = tail->knotUpper;
            // Pole 0 of head is skipped because tail already ends in the seam point.
            for (uint32_t i = 1; i < head->points.Count(); ++i) {
                tail->points.Add(head->points[i]);
                tail->weights.Add(head->weights[i]);
            }
            const SArray<double>& S = head->knots;
            // Only the knot intervals of head are carried over. For k = 4, a tail ending in 5 5 5
            // 5 and a head 0 0 0 0 1 1 1 1 give 5 5 5 6 6 6 6, so the seam becomes a triple
            // interior knot.
            double v = tail->knots[uint32_t(U0)] + S[uint32_t(k)] - S[0];
            tail->knots[uint32_t(U0)] = v;
            for (uint32_t j = uint32_t(k) + 1; j < S.Count(); ++j) {
                v += S[j] - S[j - 1];
                tail->knots.Add(v);
            }
            pieces.RemoveAt(0);
            delete head;
            // The arrays were extended directly, so the stored upper indices and range must catch
            // up before the seam knot can be reduced.
            tail->SyncUppers();
            tail->FillClosingIntervals();
            tail->SyncRange();
            tail->Refresh();
            tail->RemoveKnot(U0 - 1, k, Math::paramEpsilon, Math::FineEps);
        }
    } else if (pieces.Count() == 1) {
        MbNurbs& only = *pieces[0];
        const MbCartPoint& p0 = only.points[0];
        const MbCartPoint& p1 = only.points[only.points.Count() - 1];
        if (std::fabs(p0.x - p1.x) < Math::LengthEps && std::fabs(p0.y - p1.y) < Math::LengthEps) {
            double a = only.tMin, b = only.tMax;
            MbVector d0, d1;
            only.FirstDer(a, d0);
            only.FirstDer(b, d1);
            const double l0 = d0.Length(), l1 = d1.Length();
            if (l0 > Math::LengthEps && l1 > Math::LengthEps &&
                (d0 - d1).Length() < (l0 + l1) * Math::LengthEps) {
                only.UnClamped(true);
            } else {
                // The ends meet at an angle, so the curve is cut at its middle parameter and no
                // single piece closes on itself with a corner.
                const double tm = (work.tMin + work.tMax) * 0.5;
                auto second = std::make_unique<MbNurbs>();
                if (work.Nurbs(only, work.tMin, tm, 1, false) && work.Nurbs(*second, tm, work.tMax, 1, false))
                    pieces.Add(second.release());
            }
        }
    }
    for (uint32_t i = 0; i < pieces.Count(); ++i) {
        MbNurbs* p = pieces[i];
        if (MbCurve2D* seg = CreateLine2D(0, int(p->points.Count()) - 1, p->points, false)) {
            result.Add(seg);
            continue;
        }
        p->SpreadEndPoles();
        // The range is the pole count less k - 1: seven poles of order 4 give [0, 4].
        p->SetLimitParam(0.0, double(int(p->points.Count()) - (k - 1)));
        result.Add(p);
        // The piece now belongs to result, so its slot is cleared. Pieces replaced by a segment
        // stay in the array.
        pieces[i] = nullptr;
    }
    Init(work);
    return true;
}

void CreateSmoothFromBezier(const MbBezier& bezier, PArray<MbCurve2D>& pieces, bool lines) {
    MbNurbs nurbs;
    // The return value can be ignored, since a smooth curve delivers its one piece along with
    // false.
    if (nurbs.CreateNURBS4(bezier)) nurbs.BreakC0NURBS4(pieces, lines);
}
