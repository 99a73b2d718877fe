// The geometric queries and trimming of MbContour: containment, side,
// projection, axis crossings, trimming and splitting, self-crossings, area
// and sense, lengths along the chain, offset cusps, comparison.
//
// Contour parameter t inside segment i maps to the segment parameter
// t - off(i) + tmin(i) and back; off(i) is the sum of the ranges before i.

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"

namespace {

MbVector UnitTangent(const MbCurve2D& c, double t) {
    MbVector v = FirstDerAt(c, t);
    v.Normalize();
    return v;
}

void ClearParams(SArray<double>& a) { a.ReallocItems(a.Capacity(), true); }

// The length of the polygon of the given number of chords through evenly
// spaced points of the curve from a to b: never longer than the curve
// between them.
double InscribedLength(const MbCurve2D& c, double a, double b, int chords) {
    double length = 0.0;
    MbCartPoint last = PointAt(c, a);
    for (int i = 1; i <= chords; ++i) {
        const MbCartPoint q = PointAt(c, i == chords ? b : a + (b - a) * i / chords);
        length += q.DistanceToPoint(last);
        last = q;
    }
    return length;
}

} // namespace

double MbContour::SegmentOffset(size_t i) const {
    double off = 0.0;
    for (size_t k = 0; k < i && k < segments.Count(); ++k) off += segments[uint32_t(k)]->GetTRange();
    return off;
}

// --- containment -------------------------------------------------------------------

int MbContour::IsPointInside(const MbCartPoint& p) const {
    if (gabarit.IsEmpty()) CalculateGabarit(gabarit);
    if (!closed || gabarit.IsEmpty()) return -1;
    const double eps = Math::LengthEps;
    if (!(gabarit.xmin - eps < p.x && p.x < gabarit.xmax + eps && gabarit.ymin - eps < p.y &&
          p.y < gabarit.ymax + eps))
        return -1;

    // One ray vote: the crossings of the axis line through p, counted on the
    // positive side of p.
    auto vote = [&](bool horizontal) {
        SArray<double> params(0, 4);
        if (horizontal)
            IntersectHorizontal(p.y, params);
        else
            IntersectVertical(p.x, params);
        FilterRayCrossings(*this, params, horizontal ? MbVector(1.0, 0.0) : MbVector(0.0, 1.0));
        if (params.Count() % 2 == 1) return 1;
        int count = 0;
        for (double t : params) {
            const MbCartPoint c = PointAt(*this, t);
            const double along = horizontal ? c.x - p.x : c.y - p.y;
            if (std::fabs(along) < eps) return 0;
            if (along > 0.0) ++count;
        }
        return count % 2 == 1 ? 1 : -1;
    };
    const int h = vote(true);
    const int v = vote(false);
    if (h == v) return h;
    const int sense = GetSense();
    const double sd = SignedDistance(*this, p);
    if (std::fabs(sd) < Math::paramRegion) return 0;
    return (sd > 0.0) == (sense > 0) ? 1 : -1;
}

void MbContour::FilterRayCrossings(const MbContour& contour, SArray<double>& params, const MbVector& dir) {
    const double eps = Math::AngleEps;
    const uint32_t n = contour.segments.Count();
    auto crossOf = [&](const MbVector& u) { return dir.x * u.y - dir.y * u.x; };
    for (uint32_t k = params.Count(); k-- > 0;) {
        const double t = params[k];
        double tA = t - Math::NewtonReg, tB = t + Math::NewtonReg;
        double cA = crossOf(UnitTangent(contour, tA)), cB = crossOf(UnitTangent(contour, tB));
        bool keep;
        if ((cA < -eps && cB < -eps) || (cA > eps && cB > eps)) {
            keep = true;
        } else if (std::fabs(cA) < eps && std::fabs(cB) < eps) {
            keep = false;
        } else if ((cA < -eps && cB > eps) || (cA > eps && cB < -eps)) {
            keep = false;
        } else {
            double lA = 0.0, lB = 0.0;
            int iA = contour.FindSegment(tA, lA), iB = contour.FindSegment(tB, lB);
            if (iA == iB) {
                keep = std::fabs(cA) >= eps && std::fabs(cB) >= eps;
            } else {
                if (iA == int(n) - 1)
                    iB += int(n);
                else if (iB == int(n) - 1)
                    iA += int(n);
                if (iA > iB) std::swap(iA, iB);
                if (iB != iA + 1) {
                    keep = true;
                } else {
                    const MbCurve2D& a = *contour.segments[uint32_t(iA) % n];
                    const MbCurve2D& b = *contour.segments[uint32_t(iB) % n];
                    cA = crossOf(UnitTangent(a, a.GetTMax()));
                    cB = crossOf(UnitTangent(b, b.GetTMin()));
                    keep = std::fabs(cA) >= eps || std::fabs(cB) >= eps;
                }
            }
        }
        if (!keep) params.RemoveAt(k);
    }
}

double MbContour::SignedDistance(const MbContour& contour, const MbCartPoint& p) {
    const double eps = Math::paramRegion, d = Math::paramDeltaMin;
    const uint32_t n = contour.segments.Count();
    double best = 1e300, bestDot = 0.0;
    auto leftNormal = [](const MbCurve2D& c, double t) { return UnitTangent(c, t).Perpendicular(); };
    // Parameter step on a segment for an arc length h, from t in a sense.
    auto stepFor = [](const MbCurve2D& c, double t, double h, int sense) {
        if (c.IsA() == ct_Polyline) return 1.0;
        double a = t;
        c.DistanceAlong(a, h, sense);
        return std::max(std::fabs(a - t), Math::minLength);
    };
    for (uint32_t i = 0; i < n; ++i) {
        const MbCurve2D& seg = *contour.segments[i];
        if (seg.GetMetricLength() < eps) continue;
        double u = seg.PointProjection(p);
        const MbCartPoint q = PointAt(seg, u);
        const double dist = p.DistanceToPoint(q);
        if (dist < eps) return 0.0;
        if (dist - eps > best) continue;
        MbVector normal;
        const bool atEnd = std::fabs(u - seg.GetTMax()) < eps;
        const bool atStart = !atEnd && std::fabs(u - seg.GetTMin()) < eps;
        if (atEnd || atStart) {
            uint32_t j = atEnd ? (i + 1) % n : (i + n - 1) % n;
            if (contour.segments[j]->GetMetricLength() < eps) j = atEnd ? (i + 2) % n : (i + 2 * n - 2) % n;
            const MbCurve2D& nb = *contour.segments[j];
            const double h = 2.0 * d * std::min(seg.GetMetricLength(), nb.GetMetricLength());
            double w = atEnd ? nb.GetTMin() : nb.GetTMax();
            const double dA = stepFor(seg, u, h, atEnd ? -1 : 1);
            const double dB = stepFor(nb, w, h, atEnd ? 1 : -1);
            MbVector nA, nB;
            for (int pass = 0; pass < 6; ++pass) {
                u += atEnd ? -dA : dA;
                w += atEnd ? dB : -dB;
                nA = leftNormal(seg, u);
                nB = leftNormal(nb, w);
                if (std::fabs(nA.Cross(nB)) >= d || nA.Dot(nB) >= d) break;
            }
            normal = nA + nB;
            if (normal.Length() == 0.0) normal = nA;
            normal.Normalize();
        } else {
            normal = leftNormal(seg, u);
        }
        MbVector toP = p - q;
        toP.Normalize();
        const double dot = toP.Dot(normal);
        if (dist + eps < best || (std::fabs(dist - best) < eps && std::fabs(dot) > std::fabs(bestDot))) {
            best = dist;
            bestDot = dot;
        }
    }
    return bestDot >= 0.0 ? best : -best;
}

int MbContour::PointRelative(const MbCartPoint& p) const {
    double t = PointProjection(p);
    const MbCartPoint q = PointAt(*this, t);
    const MbVector v = p - q;
    MbVector u;
    FirstDer(t, u);
    if (u.Length() < Math::LengthEps || v.Length() < Math::LengthEps) return 0;
    u.Normalize();
    const double s = u.Cross(v) / (u.Length() * v.Length());
    if (std::fabs(s) < Math::LengthEps) return 0;
    return s > 0.0 ? 1 : -1;
}

// --- projection and crossings ---------------------------------------------------------

double MbContour::PointProjection(const MbCartPoint& p) const {
    double t = 0.0, best = 0.0, off = 0.0;
    bool found = false;
    for (const MbCurve2D* seg : segments) {
        const double local = seg->PointProjection(p);
        const MbVector v = PointAt(*seg, local) - p;
        if (!found || v.Length2() < best) {
            found = true;
            best = v.Length2();
            t = off + local - seg->GetTMin();
        }
        off += seg->GetTRange();
    }
    CorrectParamToRange(closed, GetTMin(), GetTMax(), t);
    return t;
}

void MbContour::PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const {
    SArray<double> local(0, 4);
    double off = 0.0;
    for (const MbCurve2D* seg : segments) {
        ClearParams(local);
        seg->PerpendicularPoint(p, local);
        for (double l : local) params.Add(off + l - seg->GetTMin());
        off += seg->GetTRange();
    }
}

namespace {

void AxisCrossings(const MbContour& contour, bool horizontal, double value, SArray<double>& params) {
    SArray<double> local(0, 4);
    const size_t n = contour.GetSegmentsCount();
    const double tmax = contour.GetTMax();
    double off = 0.0;
    UniqueParams unique(params);
    for (size_t i = 0; i < n; ++i) {
        const MbCurve2D& seg = *contour.GetSegment(i);
        ClearParams(local);
        if (horizontal)
            seg.IntersectHorizontal(value, local);
        else
            seg.IntersectVertical(value, local);
        for (double l : local) {
            double t = off + l - seg.GetTMin();
            // The closing point of a closed contour is reported once, as its start.
            if (contour.IsClosed() && i + 1 == n && std::fabs(t - tmax) < Math::paramEpsilon)
                t = contour.GetTMin();
            unique.Add(t);
        }
        off += seg.GetTRange();
    }
}

} // namespace

void MbContour::IntersectHorizontal(double y, SArray<double>& params) const {
    AxisCrossings(*this, true, y, params);
}

void MbContour::IntersectVertical(double x, SArray<double>& params) const {
    AxisCrossings(*this, false, x, params);
}

// --- trimming -------------------------------------------------------------------------

void MbContour::Trimm(double t1, double t2) {
    const uint32_t n = segments.Count();
    if (n == 0) return;
    const bool wrap = closed && t1 > t2;
    double l1 = 0.0, l2 = 0.0;
    int i1 = FindSegment(t1, l1), i2 = FindSegment(t2, l2);
    if (wrap) {
        if (i1 == i2) {
            SegmentsInsert(uint32_t(i1) + 1, *segments[uint32_t(i1)]->Duplicate());
            ++i1;
        }
        // Drop the segments strictly between i2 and i1, then rotate the first
        // i2 + 1 segments to the end: the chain runs i1 .. end, start .. i2.
        for (int k = i1 - 1; k > i2; --k) {
            SegmentsRemove(uint32_t(k));
            --i1;
        }
        for (int k = 0; k <= i2; ++k) {
            MbCurve2D* c = segments[0];
            segments.RemoveAt(0);
            segments.Add(c);
        }
    } else {
        for (uint32_t k = segments.Count(); k-- > uint32_t(i2) + 1;) SegmentsRemove(k);
        for (int k = 0; k < i1; ++k) SegmentsRemove(0);
    }
    // Cuts one end segment; a piece that vanishes is replaced by the second
    // part or removed.
    auto cut = [this](uint32_t index, double a, double b) {
        MbCurve2D* part2 = nullptr;
        const int result = segments[index]->TrimmPart(a, b, part2);
        if (result == 1) {
            segments[index]->Refresh();
        } else if (result == 2) {
            if (part2)
                SetSegment(*part2, index);
            else
                SegmentsRemove(index);
        }
        return result;
    };
    const bool single = segments.Count() == 1;
    if (!segments.IsEmpty()) cut(0, l1, single ? l2 : segments[0]->GetTMax());
    if (!single && segments.Count() > 1) {
        const uint32_t last = segments.Count() - 1;
        cut(last, segments[last]->GetTMin(), l2);
    }
    SetClosed();
    InvalidateCaches();
}

namespace {

bool IsDegenerateContour(const MbContour& c) { return c.GetTMax() - c.GetTMin() < Math::paramEpsilon; }

} // namespace

int MbContour::TrimmPart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    if (segments.IsEmpty()) return 2;
    CorrectParameter(t1);
    CorrectParameter(t2);
    if (std::fabs(t1 - t2) < Math::paramEpsilon) return 2;
    if (!closed) {
        if (t1 > t2) std::swap(t1, t2);
        if (std::fabs(t1 - GetTMin()) < Math::paramEpsilon && std::fabs(t2 - GetTMax()) < Math::paramEpsilon)
            return 0;
    }
    Trimm(t1, t2);
    return IsDegenerateContour(*this) ? 2 : 1;
}

int MbContour::DeletePart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    if (segments.IsEmpty()) return 0;
    CorrectParameter(t1);
    CorrectParameter(t2);
    if (std::fabs(t1 - t2) < Math::paramEpsilon) return 0;
    if (closed) {
        Trimm(t2, t1);
        return IsDegenerateContour(*this) ? 2 : 1;
    }
    if (t1 > t2) std::swap(t1, t2);
    const double tmin = GetTMin(), tmax = GetTMax();
    const bool in1 = std::fabs(t1 - tmin) >= Math::paramEpsilon;
    const bool in2 = std::fabs(t2 - tmax) >= Math::paramEpsilon;
    if (!in1 && !in2) return 2;
    if (in1 && in2) {
        MatPtr<MbContour> tail(static_cast<MbContour*>(Duplicate()));
        Trimm(tmin, t1);
        tail->Trimm(t2, tmax);
        part2 = tail.release();
    } else if (in1) {
        Trimm(tmin, t1);
    } else {
        Trimm(t2, tmax);
    }
    return IsDegenerateContour(*this) ? 2 : 1;
}

MbCurve2D* MbContour::Trimmed(double t1, double t2, int sense) const {
    if (std::fabs(t2 - t1) < Math::paramEpsilon || segments.IsEmpty()) return nullptr;
    MatPtr<MbContour> copy(static_cast<MbContour*>(Duplicate()));
    if (sense == -1) std::swap(t1, t2);
    MbCurve2D* second = nullptr;
    const int result = copy->TrimmPart(t1, t2, second);
    MatPtr<MbCurve2D> part2(second); // not kept
    if (result == 2) return nullptr;
    if (sense == -1) copy->Inverse();
    if (copy->GetSegmentsCount() == 1) {
        // The single piece is handed out alone. A held object cannot drop back
        // to the count 0 of a new curve, so the caller gets a copy of it.
        return copy->GetSegment(0)->Duplicate();
    }
    return copy.release();
}

// --- self-crossings ----------------------------------------------------------------------

namespace {

// Whether the segment runs out from its end at parameter `end` and back to
// the parameter t: a point between lies farther from the end's point than
// the point at t by more than LengthEps. Two neighbours meet at their joint;
// a crossing near the joint that neither reaches by running out and back is
// that meeting, but a piece may leave the joint and cross its neighbour
// again a few LengthEps from it.
bool ReturnsTo(const MbCurve2D& c, double end, double t) {
    // The joint's own meeting lies at the end; a segment goes straight.
    if (t == end || c.IsA() == ct_LineSeg || c.IsA() == ct_LineSegment) return false;
    const MbCartPoint e = PointAt(c, end);
    const double at = PointAt(c, t).DistanceToPoint(e);
    // A record within LengthEps of the joint is the joint whichever way.
    if (!(at > Math::LengthEps)) return false;
    const double reach = at + Math::LengthEps;
    constexpr int kSteps = 16;
    for (int k = 1; k < kSteps; ++k)
        if (PointAt(c, end + (t - end) * k / kSteps).DistanceToPoint(e) > reach) return true;
    return false;
}

} // namespace

void MbContour::SelfIntersect(SArray<MbCrossPoint>& res) const {
    const double eps = 100.0 * Math::NewtonReg;
    const uint32_t n = segments.Count();
    const double tmin = GetTMin(), tmax = GetTMax();
    SArray<MbCrossPoint> local(0, 4);
    auto near = [eps](const MbCartPoint& a, const MbCartPoint& b) {
        return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
    };
    // Each segment's offset on the contour (SegmentOffset), its end points and
    // whether it is a piece of no length are taken once: the pairs look at
    // them again and again.
    std::vector<double> offsets(n);
    std::vector<MbCartPoint> starts(n), ends(n);
    // Pieces of no length (a repeated point) do not part their neighbours:
    // two segments with only such pieces between them meet at their joint,
    // and so do the last and the first with only such pieces after and
    // before them. The chord from a segment's start to its end, or the two
    // over its middle, tell a longer one at the cost of a few points; only a
    // segment whose points stay that near is measured (an offset of nested
    // contours spends thousands of derivatives on one length). longer[k]
    // counts the segments before k that are more than a point.
    std::vector<uint32_t> longer(n + 1, 0);
    double off = 0.0;
    for (uint32_t k = 0; k < n; ++k) {
        const MbCurve2D& c = *segments[k];
        offsets[k] = off;
        off += c.GetTRange();
        starts[k] = PointAt(c, c.GetTMin());
        ends[k] = PointAt(c, c.GetTMax());
        const bool point = !(starts[k].DistanceToPoint(ends[k]) > eps ||
                             InscribedLength(c, c.GetTMin(), c.GetTMax(), 2) > eps || c.GetMetricLength() > eps);
        longer[k + 1] = longer[k] + (point ? 0 : 1);
    }
    auto pointsOnly = [&](uint32_t from, uint32_t to) { return longer[to] == longer[from]; }; // [from, to)
    auto emit = [&](MbCrossPoint cp, uint32_t i, uint32_t j) {
        cp.t1 = offsets[i] + cp.t1 - segments[i]->GetTMin();
        cp.t2 = offsets[j] + cp.t2 - segments[j]->GetTMin();
        cp.curve1 = cp.curve2 = this;
        // Only the seam itself folds to the start: a crossing just before tmax
        // keeps the parameter that names it.
        if (closed) {
            if (std::fabs(cp.t1 - tmax) < Math::paramEpsilon) cp.t1 = tmin;
            if (std::fabs(cp.t2 - tmax) < Math::paramEpsilon) cp.t2 = tmin;
        }
        if (std::fabs(cp.t1 - cp.t2) > eps) res.Add(cp);
    };
    for (uint32_t i = 0; i < n; ++i) {
        const MbCurve2D& a = *segments[i];
        const MbCartPoint &aStart = starts[i], &aEnd = ends[i];
        const int kind = a.CurveType();
        if (kind == ck_Other || kind == ck_Trimmed) {
            local.ReallocItems(local.Capacity(), true);
            a.SelfIntersect(local);
            const bool dropClosing =
                n == 1 && local.Count() == 1 && near(local[0].p, aStart) && near(aStart, aEnd);
            if (!dropClosing)
                for (const MbCrossPoint& cp : local) emit(cp, i, i);
        }
        for (uint32_t j = i + 1; j < n; ++j) {
            const MbCurve2D& b = *segments[j];
            local.ReallocItems(local.Capacity(), true);
            IntersectTwoCurves(&a, &b, local);
            const MbCartPoint& bEnd = ends[j];
            const bool next = pointsOnly(i + 1, j), last = pointsOnly(j + 1, n) && pointsOnly(0, i);
            for (const MbCrossPoint& cp : local) {
                if (next && near(cp.p, aEnd) && !ReturnsTo(a, a.GetTMax(), cp.t1) &&
                    !ReturnsTo(b, b.GetTMin(), cp.t2))
                    continue;
                if (last && near(cp.p, aStart) && near(cp.p, bEnd) && !ReturnsTo(a, a.GetTMin(), cp.t1) &&
                    !ReturnsTo(b, b.GetTMax(), cp.t2))
                    continue;
                emit(cp, i, j);
            }
        }
    }
}

bool MbContour::IsSelfIntersect() const {
    SArray<MbCrossPoint> points(0, 4);
    SelfIntersect(points);
    return !points.IsEmpty();
}

// --- area and sense --------------------------------------------------------------------

double MbContour::Area() const {
    if (!closed || segments.IsEmpty()) return 0.0;
    MbRect box;
    AddYourGabaritTo(box);
    const MbCartPoint c((box.xmin + box.xmax) / 2.0, (box.ymin + box.ymax) / 2.0);
    static constexpr double kNodes[7] = {-0.9491079123427585, -0.7415311855993945, -0.4058451513773972, 0.0,
                                         0.4058451513773972,  0.7415311855993945,  0.9491079123427585};
    static constexpr double kWeights[7] = {0.1294849661688697, 0.2797053914892766, 0.3818300505051189,
                                           0.4179591836734694, 0.3818300505051189, 0.2797053914892766,
                                           0.1294849661688697};
    const double tmax = GetTMax();
    double sum = 0.0, t = GetTMin();
    while (tmax - Math::paramEpsilon > t) {
        // A zero step would never end the walk: the smallest step moves on.
        const double h = std::max(std::fabs(DeviationStep(t, Math::deviateSag)), Math::paramEpsilon);
        double next = t + h;
        if (next > tmax - Math::paramEpsilon) next = tmax;
        const double m = (t + next) / 2.0, k = (next - t) / 2.0;
        for (int q = 0; q < 7; ++q) {
            double s = m + k * kNodes[q];
            MbCartPoint p;
            MbVector d;
            PointOn(s, p);
            s = m + k * kNodes[q];
            FirstDer(s, d);
            sum += kWeights[q] * k * (p - c).Cross(d);
        }
        t = next;
    }
    return sum / 2.0;
}

int MbContour::GetSense() const {
    const double a = Area();
    return a > 0.0 ? 1 : a < 0.0 ? -1 : 0;
}

void MbContour::SetSense(int sense) {
    if (sense != GetSense()) Inverse();
}

// --- lengths ----------------------------------------------------------------------------

double MbContour::CalculateLengthT1T2(double t1, double t2, double eps) const {
    double result = 0.0, off = 0.0;
    bool first = true;
    for (const MbCurve2D* seg : segments) {
        const double tmin = seg->GetTMin(), r = seg->GetTRange();
        if (off + r - Math::paramEpsilon > t1) {
            const double l1 = t1 - off + tmin;
            if (first) {
                if (off + r - Math::paramEpsilon > t2)
                    return seg->CalculateLengthT1T2(l1, t2 - off + tmin, eps);
                result = seg->CalculateLengthT1T2(l1, seg->GetTMax(), eps);
                t1 = t2;
                first = false;
            } else {
                return result + seg->CalculateLengthT1T2(tmin, l1, eps);
            }
        } else if (!first) {
            result += seg->GetMetricLength();
        }
        off += r;
    }
    return result;
}

bool MbContour::DistanceAlong(double& t, double len, int sense) const {
    const int n = int(segments.Count());
    // A parameter that is not a number or infinite names no place to start.
    if (n == 0 || !std::isfinite(len) || !std::isfinite(t)) return false;
    double l = 0.0;
    int i = FindSegment(t, l);
    double off = SegmentOffset(size_t(i));
    const bool forward = sense == 1;
    const MbCurve2D* seg = segments[uint32_t(i)];
    // The walk ends in the first segment when len falls short of the stretch
    // from l to the segment's end. A polygon inscribed in the stretch
    // settles that at the cost of a few points when it is already longer
    // than len; else the stretch is measured, the whole segment by the
    // length the segment keeps (an offset of nested contours spends
    // thousands of derivatives on one measure).
    const double from = std::min(l, forward ? seg->GetTMax() : seg->GetTMin()),
                 to = std::max(l, forward ? seg->GetTMax() : seg->GetTMin());
    const bool shortWalk = len + Math::paramEpsilon < InscribedLength(*seg, from, to, 16);
    // Otherwise an open segment is walked first: a walk that ends inside it
    // has measured no more than the stretch it ends in, and only one that
    // runs beyond its end needs the stretch's length.
    if (!shortWalk && !seg->IsClosed()) {
        double u = l;
        if (seg->DistanceAlong(u, len, sense)) {
            t = off + u - seg->GetTMin();
            return true;
        }
    }
    const double first = shortWalk ? len
                         : from == seg->GetTMin() && to == seg->GetTMax()
                             ? seg->GetMetricLength()
                             : seg->CalculateLengthT1T2(from, to, Math::LengthEps);
    if (shortWalk || len + Math::paramEpsilon < first) {
        seg->DistanceAlong(l, len, sense);
        t = off + l - seg->GetTMin();
        return true;
    }
    double covered = first;
    // A closed contour goes round as often as len asks: after one round the
    // whole rounds that len still asks for are added at once, so the walk
    // takes a few rounds at most whatever len and the round's length are. A
    // round that adds no length (all segments degenerate), or rounds too many
    // for the arithmetic to place, end the walk instead of looping.
    double roundStart = covered;
    for (int steps = 1;; ++steps) {
        if (forward) {
            off += segments[uint32_t(i)]->GetTRange();
            if (++i >= n) {
                if (!closed) return false;
                i = 0;
                off = 0.0;
            }
        } else {
            if (--i < 0) {
                if (!closed) return false;
                i = n - 1;
                off = GetTMax() - GetTMin();
            }
            off -= segments[uint32_t(i)]->GetTRange();
        }
        seg = segments[uint32_t(i)];
        const double L = seg->GetMetricLength();
        if (len - 1e-10 < covered + L) {
            l = forward ? seg->GetTMin() : seg->GetTMax();
            seg->DistanceAlong(l, len - covered, sense);
            t = off + l - seg->GetTMin();
            return true;
        }
        covered += L;
        if (steps % n == 0) {
            const double round = covered - roundStart;
            if (!(round > 0.0)) return false;
            const double whole = std::floor((len - covered) / round) - 1.0;
            if (whole > 0.0) {
                if (!(whole < 1e15)) return false;
                covered += whole * round;
            }
            roundStart = covered;
        }
    }
}

void MbContour::OffsetCuspPoint(SArray<double>& params, double d) const {
    // No offset at an infinite distance.
    if (std::fabs(d) < 2.220446e-16 || !std::isfinite(d)) return;
    const uint32_t n = segments.Count();
    double off = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        const MbCurve2D& seg = *segments[i];
        // Into an array of their own: a segment may sort and sift what it
        // is given, those of the segments before it among them.
        SArray<double> own(0, 8);
        seg.OffsetCuspPoint(own, d);
        for (double t : own) params.Add(off + t - seg.GetTMin());
        off += seg.GetTRange();
        double tA = off - Math::paramEpsilon, tB = off + Math::paramEpsilon;
        if (i + 1 == n) {
            if (!closed) break;
            tB = Math::paramEpsilon;
        }
        const double kA = Curvature(tA), kB = Curvature(tB);
        if ((1.0 - kA * d) * (1.0 - d * kB) < 0.0) params.Add(off);
    }
}

void MbContour::Isoclinal(const MbVector& v, SArray<double>& params) const {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
    UniqueParams unique(params);
    auto add = [&](double u) {
        CorrectCyclicParameter(u);
        unique.Add(u);
    };
    // Each segment's answers, and each joint where the tangent of a side
    // runs along v to the rounding: the search along the whole contour
    // takes the change of sign across such a joint for a root, where a
    // segment's own search finds none at its end unless exactly zero.
    const double vLength = v.Length();
    auto along = [&](const MbCurve2D& seg, double t) {
        const MbVector d = FirstDerAt(seg, t);
        return std::fabs(v.Cross(d)) <= 1e-12 * vLength * d.Length();
    };
    bool any = false, firstAlong = false, lastAlong = false;
    double off = 0.0;
    for (const MbCurve2D* seg : segments) {
        const double tmin = seg->GetTMin(), tmax = seg->GetTMax(), range = tmax - tmin;
        // A segment the parameter never reaches (FindSegment) has no tangent.
        if (range > Math::paramEpsilon) {
            SArray<double> found(0, 8);
            PieceIsoclinal(*seg, v, found);
            for (double t : found) {
                if (!(t >= tmin && t <= tmax)) continue;
                // A closed segment names its seam by one end; both ends are
                // places of the contour.
                if (seg->IsClosed() && (t - tmin < Math::paramEpsilon || tmax - t < Math::paramEpsilon)) {
                    add(off);
                    add(off + range);
                } else {
                    add(off + (t - tmin));
                }
            }
            const bool in = along(*seg, tmin);
            if (!any)
                firstAlong = in;
            else if (in || lastAlong)
                add(off);
            lastAlong = along(*seg, tmax);
            any = true;
        }
        off += range;
    }
    if (closed && (firstAlong || lastAlong)) add(0.0);
}

// --- comparison ----------------------------------------------------------------------------

bool MbContour::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != ct_Contour) return false;
    const auto& o = static_cast<const MbContour&>(other);
    const uint32_t n = segments.Count();
    if (n == 0 || o.segments.Count() != n || o.closed != closed) return false;
    for (uint32_t s = 0; s < n; ++s) {
        bool all = true;
        for (uint32_t j = 0; j < n && all; ++j) all = segments[(s + j) % n]->IsSame(*o.segments[j]);
        if (all) return true;
    }
    return false;
}

bool MbContour::IsStraight() const {
    if (closed || segments.IsEmpty()) return false;
    for (const MbCurve2D* seg : segments)
        if (!seg->IsStraight()) return false;
    const MbCurve2D& s0 = *segments[0];
    const MbCartPoint a = PointAt(s0, s0.GetTMin());
    const MbVector d0 = PointAt(s0, s0.GetTMax()) - a;
    for (uint32_t k = 1; k < segments.Count(); ++k) {
        const MbCurve2D& sk = *segments[k];
        const MbVector dk = PointAt(sk, sk.GetTMax()) - a;
        const double l0 = d0.Length(), lk = dk.Length();
        if (l0 >= Math::LengthEps && lk >= Math::LengthEps &&
            std::fabs(d0.Cross(dk)) / (l0 * lk) >= Math::AngleEps)
            return false;
    }
    return true;
}

double MbContour::GetRadius() const { return segments.Count() == 1 ? segments[0]->GetRadius() : 0.0; }

// --- polygons --------------------------------------------------------------------------------

void MbContour::Init(const SArray<MbCartPoint>& points) {
    DeleteSegments();
    const uint32_t n = points.Count();
    for (uint32_t i = 0; i < n; ++i) SegmentsAdd(*new MbLineSeg(points[i], points[(i + 1) % n]));
    closed = true;
    InvalidateCaches();
}

void MbContour::InitAsRectangle(const MbCartPoint* corners) {
    SArray<MbCartPoint> points(4, 1);
    for (int i = 0; i < 4; ++i) points.Add(corners[i]);
    Init(points);
}
