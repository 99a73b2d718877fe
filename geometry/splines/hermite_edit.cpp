// Point and node editing, pieces, direction, transformations and the stream
// record of the Hermite spline.
#include <algorithm>
#include <cmath>

#include "geometry/curves/break_info.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/hermite.h"
#include "geometry/splines/spline_helpers.h"
#include "geometry/splines/piece_cut.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

// Edits the points of a piecewise cubic curve together with its node parameters, cuts pieces out
// of it, reverses and moves it, and reads and writes its record. points and nodeParams change side
// by side: n points carry n nodes when open and n + 1 when closed, in increasing order. Adding or
// inserting a point derives its node from the old neighbours, updates both arrays and then calls
// Rebuild. Trimmed builds on Break and Inverse, and Read keeps a record only once Consistent has
// passed it.
IMP_PERSISTENT_CLASS(MbHermit);

// --- points and nodes ----------------------------------------------------------------------

void MbHermit::AddPoint(const MbCartPoint& p) {
    // u stays the index of the last old point throughout. Without one full span there is no
    // parameter scale to follow, so StartNodes supplies the nodes.
    const int u = int(points.Count()) - 1;
    const bool fits = Consistent();
    const SArray<double>& t = nodeParams;
    if (u < 1 || !fits) {
        // The first nodes of a curve grown point by point: 0, 1, ...
        points.Add(p);
        StartNodes();
    } else if (closed && int(t.Count()) == u + 2) {
        // Splits the closing span in the ratio of the two new chords; the end of
        // the closing span stays.
        const double d1 = Chord(p, Pt(u)), d2 = Chord(p, Pt(0));
        // With nodes 0, 1, 2, 3 and chords of 1 to the last point and 3 to the first, the node is
        // 2 + 1 * 1 / 4 = 2.25. Chord never falls below paramRegion, so the divisor cannot be
        // zero.
        const double node = t[uint32_t(u)] + (t[uint32_t(u + 1)] - t[uint32_t(u)]) * d1 / (d1 + d2);
        nodeParams.InsertAt(uint32_t(u + 1), node);
        points.Add(p);
    } else {
        // Carries on the parameter speed of the last span: if that has length 1 over chord 2, a
        // new chord of 3 adds 1.5. The lower bound keeps the nodes increasing when p lies on the
        // last point.
        const double L1 = Chord(Pt(u - 1), Pt(u)), L2 = Chord(p, Pt(u));
        const double node =
            t[uint32_t(u)] + std::max((t[uint32_t(u)] - t[uint32_t(u - 1)]) * L2 / L1, Math::paramRegion);
        nodeParams.Add(node);
        points.Add(p);
    }
    Rebuild();
}

void MbHermit::InsertPoint(int i, const MbCartPoint& p) {
    const int u = int(points.Count()) - 1;
    if (i > u) {
        AddPoint(p);
        return;
    }
    if (i < 0) i = 0;
    if (u <= 0 || !Consistent()) {
        points.InsertAt(uint32_t(i), p);
        StartNodes();
        Rebuild();
        return;
    }
    const SArray<double>& t = nodeParams;
    double node;
    if (i > 0) {
        // Splits the span between the two neighbours by the chords, so the other nodes keep their
        // values: chords 2 and 1 in a span 0..3 put the node at 2.
        const double d1 = Chord(p, Pt(i - 1)), d2 = Chord(p, Pt(i));
        node = t[uint32_t(i - 1)] + (t[uint32_t(i)] - t[uint32_t(i - 1)]) * d1 / (d1 + d2);
    } else if (closed && int(t.Count()) == u + 2) {
        const double d1 = Chord(p, Pt(u)), d2 = Chord(p, Pt(0));
        node = t[0] - (t[uint32_t(u + 1)] - t[uint32_t(u)]) * d2 / (d1 + d2);
    } else {
        const double L1 = Chord(Pt(1), Pt(0)), L2 = Chord(p, Pt(0));
        node = t[0] - std::max((t[1] - t[0]) * L2 / L1, Math::paramRegion);
    }
    points.InsertAt(uint32_t(i), p);
    nodeParams.InsertAt(uint32_t(i), node);
    Rebuild();
}

void MbHermit::InsertPoint(double t, const MbCartPoint& p) {
    if (!Usable() || !std::isfinite(t)) return;
    const int n = int(points.Count());
    const double tmin = GetTMin(), tmax = GetTMax();
    // A closed curve's parameter is wrapped into the range, so that the nodes
    // keep increasing.
    if (closed) FoldParameter(t, tmin, tmax, tmax - tmin);
    // GetIndex gives the span on the left of t, so t may coincide with either end of it. Both ends
    // are tested before a node goes in, as nodes closer than paramRegion would leave an almost
    // empty span.
    const int b = GetIndex(t);
    const double ta = Nd(b), tb = Nd(b + 1);
    if (std::fabs(ta - t) < Math::paramRegion) {
        points[uint32_t(b % n)] = p;
    } else if (std::fabs(tb - t) < Math::paramRegion) {
        points[uint32_t((b + 1) % n)] = p;
    } else if (!closed && t < tmin) {
        nodeParams.InsertAt(0, t);
        points.InsertAt(0, p);
    } else if (!closed && t > tmax) {
        nodeParams.Add(t);
        points.Add(p);
    } else {
        nodeParams.InsertAt(uint32_t(b + 1), t);
        // In the closing span b is n - 1, so the point goes to the end of the array while its node
        // goes before the closing node.
        points.InsertAt(uint32_t(b % n + 1), p);
    }
    Rebuild();
}

void MbHermit::RemovePoint(int i) {
    if (i < 0 || i >= int(points.Count())) return;
    points.RemoveAt(uint32_t(i));
    // The node goes with its point, so removing an inner point joins two spans: nodes 0, 1, 3
    // without point 1 become 0, 3.
    if (i < int(nodeParams.Count())) nodeParams.RemoveAt(uint32_t(i));
    Rebuild();
}

void MbHermit::ChangePoint(int i, const MbCartPoint& p) {
    if (i < 0 || i >= int(points.Count())) return;
    points[uint32_t(i)] = p;
    Rebuild();
}

void MbHermit::SetClosed(bool c) {
    if (c == closed) return;
    const int n = int(points.Count());
    // The node count has to suit the new state when Rebuild runs: n + 1 closed, n open. A closing
    // chord 1.5 times the last one gets 1.5 times the last span's parameter length.
    if (Consistent() && n >= 2) {
        if (c && int(nodeParams.Count()) == n) {
            // The closing span, scaled like the last span: its node follows as in
            // AddPoint.
            const int u = n - 1;
            const double L1 = Chord(Pt(u - 1), Pt(u)), L2 = Chord(Pt(0), Pt(u));
            nodeParams.Add(Nd(u) + std::max((Nd(u) - Nd(u - 1)) * L2 / L1, Math::paramRegion));
        } else if (!c && int(nodeParams.Count()) == n + 1) {
            nodeParams.RemoveAt(uint32_t(n));
        }
    }
    closed = c;
    Rebuild();
}

void MbHermit::GetPoint(int i, MbCartPoint& p) const {
    if (i >= 0 && i < int(points.Count())) p = points[uint32_t(i)];
}

int MbHermit::GetNearPointIndex(const MbCartPoint& p) const {
    int best = -1;
    double d = 0.0;
    for (int i = 0; i < int(points.Count()); ++i) {
        const double q = (Pt(i) - p).Length2();
        if (best < 0 || q < d) {
            best = i;
            d = q;
        }
    }
    return best;
}

void MbHermit::GetRuleInterval(int i, double& t1, double& t2) const {
    const int m = int(nodeParams.Count());
    if (m < 2) {
        t1 = t2 = m == 1 ? Nd(0) : 0.0;
        return;
    }
    if (closed) {
        i = ((i % m) + m) % m;
        if (nSplines < 3) {
            t1 = 0.0;
            t2 = nSplines;
            return;
        }
        // At the seam the neighbouring span is taken from the other end, so the interval may leave
        // the curve's range: for nodes 0, 1, 2, 3.5, i = 0 gives -1.5..1 and i = 3 gives 2..4.5.
        t1 = i > 0 ? Nd(i - 1) : Nd(0) - (Nd(m - 1) - Nd(m - 2));
        t2 = i < m - 1 ? Nd(i + 1) : Nd(1) - Nd(0) + Nd(m - 1);
        return;
    }
    // i = m is let through and yields an empty interval at the last node.
    i = i < 0 ? 0 : (i >= m ? m : i);
    t1 = i > 0 ? Nd(std::min(i - 1, m - 1)) : Nd(0);
    t2 = i < m - 1 ? Nd(i + 1) : Nd(m - 1);
}

// --- pieces ---------------------------------------------------------------------------------

bool MbHermit::Break(MbHermit& out, double t1, double t2) const {
    // Collects the cut t1, the nodes between and the cut t2, then passes them to Init with the
    // derivatives at the cuts. On a closed curve the piece runs forward from t1 to t2, so swapping
    // the cuts gives the other part; on an open one their order does not matter. out is written
    // only on success.
    if (!Usable() || !std::isfinite(t1) || !std::isfinite(t2)) return false;
    const double eps = Math::paramEpsilon;
    if (!closed && std::fabs(t2 - t1) < eps) return false;
    const double tmin = GetTMin(), tmax = GetTMax(), period = tmax - tmin;
    if (!closed) {
        if (t1 > t2) std::swap(t1, t2);
        t1 = std::clamp(t1, tmin, tmax);
        t2 = std::clamp(t2, tmin, tmax);
        if (t2 - t1 < eps) return false;
    } else {
        // A cut on the seam counts as the start for t1 and as the end for t2, so two cuts there
        // give the whole turn rather than an empty piece.
        FoldParameter(t1, tmin, tmax, period);
        if (t1 >= tmax) t1 -= period;
        FoldParameter(t2, tmin, tmax, period);
        if (t2 <= tmin) t2 += period;
    }
    SArray<MbCartPoint> pts(0, 4);
    SArray<double> nodes(0, 4);
    int i1 = GetIndex(t1), i2 = GetIndex(t2);
    auto add = [&](double v) {
        MbCartPoint p;
        // PointOn takes its parameter by reference and may normalise it, so it gets a copy; the
        // node stored is v itself, which may lie beyond tmax.
        double u = v;
        PointOn(u, p);
        pts.Add(p);
        nodes.Add(v);
    };
    add(t1);
    MbVector D1, D2;
    double u = t1;
    FirstDer(u, D1);
    if (closed && t2 <= t1) {
        // The piece passes the seam, so its end is counted one turn on. With nodes 0..4, t1 = 3.5
        // and t2 = 0.5, i2 goes from 0 to 4 and t2 to 4.5; the loop lifts node 0 to 4 and the
        // piece gets 3.5, 4, 4.5.
        i2 += nSplines;
        t2 += period;
    }
    for (int k = i1 + 1; k <= i2; ++k) {
        double v = closed ? Nd(k % nSplines) : Nd(k);
        const double lastNode = nodes[nodes.Count() - 1];
        if (v < lastNode) v += period;
        // A node on a cut is taken once.
        if (std::fabs(v - lastNode) < eps) continue;
        add(v);
    }
    // An inner node just before t2 gives way to the cut itself. The count test protects the start
    // cut.
    if (nodes.Count() > 1 && std::fabs(t2 - nodes[nodes.Count() - 1]) < eps) {
        nodes.RemoveAt(nodes.Count() - 1);
        pts.RemoveAt(pts.Count() - 1);
    }
    add(t2);
    u = t2;
    FirstDer(u, D2);
    out.Init(pts, nodes, false, D1, D2);
    return true;
}

MbCurve2D* MbHermit::Trimmed(double t1, double t2, int sense) const {
    auto* piece = new MbHermit();
    // For a reversed piece Break walks forward from t2 to t1 and Inverse then turns the result, so
    // it runs from t1 to t2. The caller owns it.
    const bool done = sense < 0 ? Break(*piece, t2, t1) : Break(*piece, t1, t2);
    if (!done) {
        delete piece;
        return nullptr;
    }
    if (sense < 0) piece->Inverse();
    return piece;
}

int MbHermit::DeletePart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    return Usable() ? CutOutByBreak(*this, t1, t2, part2) : 0;
}

int MbHermit::TrimmPart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    return Usable() ? KeepByBreak(*this, t1, t2, part2) : 0;
}

// --- direction and transformations -------------------------------------------------------------

void MbHermit::Inverse() {
    if (uppersIndex <= 0) return;
    // On a closed curve point 0 stays first, so the seam does not move: A, B, C, D becomes A, D,
    // C, B.
    ArInvert(closed ? 1 : 0, uppersIndex, points);
    const int L = int(nodeParams.Count());
    if (L >= 2) {
        const double tmin = Nd(0), tmax = Nd(L - 1);
        // The loop overwrites nodes it still has to read, hence the copy. Nodes 0, 1, 3, 6 become
        // 0, 3, 5, 6; SetLimitParam then fits the rounded sums back onto the old range.
        SArray<double> old(nodeParams);
        nodeParams[0] = tmin;
        // The span lengths in reverse order, then the old range.
        for (int k = 1; k <= L - 1; ++k)
            nodeParams[uint32_t(k)] =
                nodeParams[uint32_t(k - 1)] + std::fabs(old[uint32_t(L - k)] - old[uint32_t(L - k - 1)]);
        ::SetLimitParam(nodeParams, tmin, tmax);
    }
    // The directions change ends but not sign, since an end derivative takes its sign from the
    // chord.
    std::swap(startTangent, endTangent);
    std::swap(hasStartTangent, hasEndTangent);
    evalParam = kNoEvalParam;
}

namespace {

void Normalise(MbVector& v) {
    const double l = v.Length();
    if (l > 0.0) v /= l;
}

} // namespace

void MbHermit::Transform(const MbMatrix& m) {
    for (MbCartPoint& p : points) p.Transform(m);
    startTangent.Transform(m);
    endTangent.Transform(m);
    // Only the direction counts. Unit length also keeps a given tangent above paramEpsilon, the
    // test by which Read recognises it after a strong reduction in size.
    Normalise(startTangent);
    Normalise(endTangent);
    rect.SetEmpty();
    Refresh();
}

bool MbHermit::Scale(double sx, double sy, double& /*factor*/) {
    for (MbCartPoint& p : points) {
        p.x *= sx;
        p.y *= sy;
    }
    for (MbVector* v : {&startTangent, &endTangent}) {
        v->x *= sx;
        v->y *= sy;
        Normalise(*v);
    }
    Refresh();
    return false;
}

void MbHermit::Move(const MbVector& v) {
    for (MbCartPoint& p : points) p.Move(v);
    // A shift keeps the size of the box, so a known box moves along. The cached span holds end
    // points, so evalParam must be reset or the old position would be evaluated.
    if (!rect.IsEmpty()) rect.Move(v);
    evalParam = kNoEvalParam;
}

void MbHermit::Rotate(const MbCartPoint& centre, const MbDirection& dir) {
    for (MbCartPoint& p : points) p.Rotate(centre, dir);
    startTangent.Rotate(dir);
    endTangent.Rotate(dir);
    rect.SetEmpty();
    evalParam = kNoEvalParam;
}

bool MbHermit::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != IsA()) return false;
    const auto& h = static_cast<const MbHermit&>(other);
    if (h.points.Count() != points.Count() || h.nodeParams.Count() != nodeParams.Count() ||
        h.closed != closed || h.nSplines != nSplines)
        return false;
    for (uint32_t i = 0; i < points.Count(); ++i)
        if (!points[i].IsSame(h.points[i], Math::LengthEps)) return false;
    for (uint32_t i = 0; i < nodeParams.Count(); ++i)
        if (std::fabs(nodeParams[i] - h.nodeParams[i]) > Math::paramEpsilon) return false;
    return true;
}

// --- break information and conversions --------------------------------------------------------------

bool MbHermit::GetBreakInfo(MbBreakInfo& info) const {
    info.Reset(closed, closed ? GetTMax() - GetTMin() : 0.0);
    // The joints lie at the node parameters.
    for (uint32_t i = 0; i < nodeParams.Count(); ++i) info.Append(nodeParams[i], br_Second);
    return true;
}

// --- stream -------------------------------------------------------------------------------------------

void MbHermit::Write(writer& out, const MbHermit* hermit) {
    const bool withNodes = out.version() > kNodesVersion;
    if (withNodes) {
        MbPolyCurve::Write(out, hermit);
    } else {
        // The older record holds every point twice.
        MbHermit doubled(*hermit);
        // The doubling is done on a copy because the base writer takes the points from the object
        // it is given. The span count written below is that of the undoubled curve.
        doubled.points.ReallocItems(hermit->points.Count() * 2, true);
        for (const MbCartPoint& p : hermit->points) {
            doubled.points.Add(p);
            doubled.points.Add(p);
        }
        doubled.SyncUppersIndex();
        MbPolyCurve::Write(out, &doubled);
    }
    if (!out.good()) return;
    const int ns = hermit->nSplines;
    out << ns;
    if (!withNodes) return;
    for (int i = 0; i <= ns; ++i)
        out << (i < int(hermit->nodeParams.Count()) ? hermit->nodeParams[uint32_t(i)] : 0.0);
    out << hermit->startTangent.x << hermit->startTangent.y << hermit->endTangent.x << hermit->endTangent.y;
}

void MbHermit::Read(reader& in, MbHermit* hermit) {
    MbPolyCurve::Read(in, hermit);
    hermit->nodeParams.ReallocItems(0, true);
    hermit->hasStartTangent = hermit->hasEndTangent = false;
    hermit->startTangent = hermit->endTangent = MbVector();
    hermit->nSplines = 0;
    hermit->evalParam = kNoEvalParam;
    auto empty = [hermit] {
        hermit->points.ReallocItems(0, true);
        hermit->nodeParams.ReallocItems(0, true);
        hermit->SyncUppersIndex();
        hermit->nSplines = 0;
    };
    int ns = 0;
    in >> ns;
    if (!in.good()) {
        empty();
        return;
    }
    if (in.version() > kNodesVersion) {
        // The count is checked against the bytes left before memory is reserved: ns = 3 needs 4
        // nodes and 4 tangent components, 64 bytes. The sign comes first, as a negative ns would
        // turn into a huge size_t.
        if (ns < 0 || (size_t(ns) + 1) * 8 + 32 > in.remaining()) {
            in.setState(iobuf::kBadFormat);
            empty();
            return;
        }
        hermit->nodeParams.ReallocItems(uint32_t(ns) + 1, true);
        for (int i = 0; i <= ns; ++i) {
            double t = 0.0;
            in >> t;
            hermit->nodeParams.Add(t);
        }
        in >> hermit->startTangent.x >> hermit->startTangent.y >> hermit->endTangent.x >>
            hermit->endTangent.y;
    } else {
        // The older record holds every point twice: the second of each pair
        // goes, and the upper index follows the count.
        for (int pos = int(hermit->points.Count()) - 1; pos > 0; pos -= 2)
            hermit->points.RemoveAt(uint32_t(pos));
        hermit->SyncUppersIndex();
        if (ns >= 0 && ns <= int(hermit->points.Count()))
            for (int i = 0; i <= ns; ++i) hermit->nodeParams.Add(double(i));
    }
    if (!in.good()) {
        empty();
        return;
    }
    hermit->nSplines = ns;
    // A curve without points still has ns + 1 = 1 node in the record; it is dropped so that an
    // empty curve holds none.
    if (hermit->points.Count() == 0 && ns == 0) hermit->nodeParams.ReallocItems(0, true);
    // Counts at odds with the points describe no curve: it reads back empty.
    if (!hermit->Consistent()) {
        empty();
        return;
    }
    if (!hermit->closed) {
        hermit->hasStartTangent = hermit->startTangent.Length() > Math::paramEpsilon;
        hermit->hasEndTangent = hermit->endTangent.Length() > Math::paramEpsilon;
    }
}
