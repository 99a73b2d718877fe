// Editing, reversing, trimming and the stream record of the cubic spline.
#include <cmath>

#include "geometry/curves/break_info.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/spline_helpers.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

// Keeps the points, parameters and second derivatives of a spline in step while it is edited,
// reversed, closed, trimmed or streamed. Edits by index change the points and parameters and then
// go through Rebuild, which fits the parameter count to the points before solving; insertion by
// parameter and closing keep the counts right themselves and call Create directly. Reversing and
// trimming solve nothing: they carry the existing second derivatives over, so the shape stays.
// Reading fills the arrays first and checks them afterwards, and a record that fails ends in
// Delete.
IMP_PERSISTENT_CLASS(MbCubicSpline);

// --- point editing --------------------------------------------------------------------

void MbCubicSpline::Rebuild() {
    SyncUppersIndex();
    const int n = int(points.Count());
    // A closed spline needs at least four points. With three it opens, and the loop below then
    // drops the closing parameter, because need falls from 3 to 2.
    if (closed && n - 1 < 3) closed = false;
    const int need = n - 1 + (closed ? 1 : 0);
    while (int(params.Count()) - 1 > need) params.RemoveAt(params.Count() - 1);
    while (int(params.Count()) - 1 < need) {
        // An empty parameter array starts at 0.
        const double next = params.Count() > 0 ? params[params.Count() - 1] + 1.0 : 0.0;
        params.Add(next);
    }
    paramUpper = int(params.Count()) - 1;
    if (paramUpper > 1 && StrictlyIncreasingParams()) {
        Create();
    } else {
        // One interval (or none): the straight chord, never stale values.
        derivs.Fill(uint32_t(n), MbVector());
    }
    Refresh();
}

// The negated comparison also refuses a NaN beside another parameter, which a plain <= test would
// let through.
bool MbCubicSpline::StrictlyIncreasingParams() const {
    for (uint32_t i = 1; i < params.Count(); ++i)
        if (!(params[i] > params[i - 1])) return false;
    return true;
}

// A negative index inserts in front and one past the end appends. Each branch adds exactly one
// point and one parameter, so Rebuild finds the counts matching and only solves.
void MbCubicSpline::InsertPoint(int index, const MbCartPoint& p) {
    const int m = paramUpper;
    if (m <= 0) return;
    const int n = int(points.Count());
    const double first = params[0], last = params[uint32_t(m)];
    int i = index < 0 ? 0 : index;
    if (i > n - 1) {
        points.Add(p);
        // For an open spline i is past m here, so the parameter range grows by one mean interval.
        // A closed one has m = n, so index n lands in the closing interval instead.
        if (i > m)
            params.Add(last + (last - first) / m);
        else // the closing interval of a closed spline: before the closing parameter
            params.InsertAt(uint32_t(i), (params[uint32_t(i)] + params[uint32_t(i - 1)]) / 2.0);
    } else {
        points.InsertAt(uint32_t(i), p);
        // An inner point takes the middle of its interval; a new first point goes one mean
        // interval before the start. With 0, 1, 2, 3 and index 0 that is 0 + (0 - 3) / 3 = -1.
        const double t =
            i > 0 ? (params[uint32_t(i)] + params[uint32_t(i - 1)]) / 2.0 : first + (first - last) / m;
        params.InsertAt(uint32_t(i), t);
    }
    Rebuild();
}

void MbCubicSpline::ChangePoint(int index, const MbCartPoint& p) {
    if (paramUpper <= 0 || points.Count() == 0) return;
    const int n = int(points.Count());
    const int i = index < 0 ? 0 : (index > n - 1 ? n - 1 : index);
    points[uint32_t(i)] = p;
    Rebuild();
}

void MbCubicSpline::InsertPoint(double t, const MbCartPoint& p) {
    double u = t;
    int i0, i1;
    double t0, t1;
    if (!std::isfinite(t) || !CheckParam(u, i0, i1, t0, t1)) return;
    // Only a closed spline takes over the adjusted parameter. An open one keeps the caller's t, so
    // that a value outside the range can extend the curve below.
    if (closed) t = u;
    const int m = paramUpper;
    // The knot tests come before any insertion: a second knot this close would leave an almost
    // empty interval in the system.
    if (std::fabs(t0 - t) < Math::paramRegion) {
        points[uint32_t(i0)] = p;
    } else if (std::fabs(t1 - t) < Math::paramRegion) {
        points[uint32_t(i1)] = p;
    } else if (!closed && t < params[0]) {
        params.InsertAt(0, t);
        points.InsertAt(0, p);
    } else if (!closed && t > params[uint32_t(m)]) {
        params.Add(t);
        points.Add(p);
    } else if (closed && i1 == 0) {
        // The closing interval: the point follows the last point, its parameter
        // goes before the closing one, so that the parameters keep increasing.
        params.InsertAt(uint32_t(m), t);
        points.Add(p);
    } else {
        // i1 is the end of the interval holding t, so inserting at i1 in both arrays keeps each
        // point at the index of its parameter.
        params.InsertAt(uint32_t(i1), t);
        points.InsertAt(uint32_t(i1), p);
    }
    SyncUppersIndex();
    paramUpper = int(params.Count()) - 1;
    Create();
}

// --- shape and parameters ------------------------------------------------------------------

void MbCubicSpline::Inverse() {
    const int n = int(points.Count());
    const int from = closed ? 1 : 0;
    ArInvert(from, n - 1, points);
    ArInvert(from, int(derivs.Count()) - 1, derivs);
    const int m = paramUpper;
    if (m >= 1) {
        // Inner knots are mirrored by t -> b - t while both ends stay: 0, 1, 4, 6 has b = 6 and
        // becomes 0, 2, 5, 6.
        const double b = params[0] + params[uint32_t(m)];
        int j = 1, i = m - 1;
        for (; j < i; ++j, --i) {
            const double tj = params[uint32_t(j)], ti = params[uint32_t(i)];
            params[uint32_t(j)] = b - ti;
            params[uint32_t(i)] = b - tj;
        }
        if (i == j) params[uint32_t(j)] = b - params[uint32_t(j)];
    }
    // The intervals have been renumbered, so the remembered interval and evaluation parameter no
    // longer apply.
    hint = -1;
    evalParam = kNoEvalParam;
}

bool MbCubicSpline::ConvertToClosed() {
    if (closed) return true;
    const int n = int(points.Count());
    if (n < 2 || paramUpper != n - 1) return false;
    const MbCartPoint& a = points[0];
    const MbCartPoint& z = points[uint32_t(n - 1)];
    if (!(std::fabs(a.x - z.x) <= Math::paramRegion && std::fabs(a.y - z.y) <= Math::paramRegion))
        return false;
    // Dropping the point alone gives the closed layout m = n: five points over t[0 .. 4] become
    // four, with t[4] now the closing parameter.
    points.RemoveAt(uint32_t(n - 1));
    if (derivs.Count() == uint32_t(n)) derivs.RemoveAt(uint32_t(n - 1));
    closed = true;
    SyncUppersIndex();
    Create();
    return true;
}

bool MbCubicSpline::IsNodePoint(double t, double eps) const {
    // CheckParam brings t into the range, so without this test a parameter far outside an open
    // spline would count as its end knot.
    if (!closed && paramUpper >= 1 && (t < params[0] - eps || t > params[uint32_t(paramUpper)] + eps))
        return false;
    int i0, i1;
    double t0, t1;
    if (!CheckParam(t, i0, i1, t0, t1)) return false;
    return std::fabs(t - t0) < eps || std::fabs(t - t1) < eps;
}

// --- trimming ------------------------------------------------------------------------------------

MbCurve2D* MbCubicSpline::TrimmedBreak(double t1, double t2, int sense) const {
    const int n = int(points.Count());
    if (n < 2 || paramUpper < 1) return nullptr;
    MbCartPoint region = sense > 0 ? MbCartPoint(t1, t2) : MbCartPoint(t2, t1);
    if (!std::isfinite(region.x) || !std::isfinite(region.y)) return nullptr;
    bool whole = false, across = false;
    if (!CheckTrimmedRgn(GetTMin(), GetTMax(), closed, region, whole, across)) return nullptr;
    double a = region.x, b = region.y;
    // A closed curve taken whole from another start does not return here; it is rebuilt below with
    // its seam at a.
    if (whole && std::fabs(a - params[0]) < Math::paramEpsilon) {
        MbCurve2D* copy = Duplicate();
        if (sense <= 0) copy->Inverse();
        return copy;
    }
    int i0, i1, j0, j1;
    double ta0, ta1, tb0, tb1;
    double ua = a, ub = b;
    if (!CheckParam(ua, i0, i1, ta0, ta1) || !CheckParam(ub, j0, j1, tb0, tb1)) return nullptr;
    // A cut on a knot does not copy that knot a second time.
    int first = i0 + 1;
    // A parameter on a knot belongs to the interval ending there. Cutting knots 0 .. 5 from 2 to
    // 4.5 gives i0 = 1 and ta1 = 2, so first is 3 and the parameters become 2, 3, 4, 4.5.
    if (ta1 - a < Math::FineEps || ta1 - a < (ta1 - ta0) * Math::paramRegion) first = i0 + 2;
    int last = j0;
    if (b - tb0 < Math::FineEps || b - tb0 < (tb1 - tb0) * Math::paramRegion) last = j0 - 1;

    SArray<MbCartPoint> pts(uint32_t(n + 3), 4);
    SArray<MbVector> ders(uint32_t(n + 3), 4);
    SArray<double> pars(uint32_t(n + 4), 4);
    auto addAt = [&](double t) {
        MbCartPoint p;
        MbVector d;
        double u = t;
        PointOn(u, p);
        // The evaluators take the parameter by reference and may change it, so it is set again.
        u = t;
        SecondDerLine(u, d);
        pts.Add(p);
        ders.Add(d);
    };
    auto addIndex = [&](int i, double shift) {
        pts.Add(points[uint32_t(i)]);
        ders.Add(derivs[uint32_t(i)]);
        pars.Add(params[uint32_t(i)] + shift);
    };
    addAt(a);
    pars.Add(a);
    if (!across) {
        for (int i = first; i <= last; ++i) addIndex(i, 0.0);
    } else {
        for (int i = first; i <= n - 1; ++i) addIndex(i, 0.0);
        const double period = params[uint32_t(paramUpper)] - params[0];
        // Knots past the seam are shifted by one period to keep the parameters increasing: with
        // closed knots 0 .. 4, cutting from 2.5 to 1.5 gives 2.5, 3, 4, 5, 5.5. When first exceeds
        // n, the cut lies on the seam and P[0] is already in.
        for (int i = first > n ? 1 : 0; i <= last; ++i) addIndex(i, period);
        b += period;
    }
    pars.Add(b);
    const bool pieceClosed = whole && closed;
    // A closed piece gets the parameter b but no point, since there it returns to its first point.
    if (!pieceClosed) addAt(b);
    auto* piece = new MbCubicSpline();
    piece->Init(pts, ders, pars, pieceClosed);
    // Init reports refusal only by leaving the piece empty.
    if (piece->paramUpper < 1) {
        delete piece;
        return nullptr;
    }
    if (sense <= 0) piece->Inverse();
    return piece;
}

int MbCubicSpline::DeletePart(double, double, MbCurve2D*& part2) {
    part2 = nullptr;
    return 2;
}

int MbCubicSpline::TrimmPart(double, double, MbCurve2D*& part2) {
    part2 = nullptr;
    return 2;
}

// --- break information and conversions ------------------------------------------------------------

bool MbCubicSpline::GetBreakInfo(MbBreakInfo& info) const {
    if (paramUpper < 1) return false;
    info.Reset(closed, closed ? GetTMax() - GetTMin() : 0.0);
    const MbBreakItem end = closed ? br_Third : br_Second;
    for (int i = 0; i <= paramUpper; ++i)
        info.Append(params[uint32_t(i)], i == 0 || i == paramUpper ? end : br_Third);
    return true;
}

// --- stream -----------------------------------------------------------------------------------------

void MbCubicSpline::Write(writer& out, const MbCubicSpline* spline) {
    MbPolyCurve::Write(out, spline);
    if (!out.good()) return;
    const int m = spline->paramUpper;
    if (out.version() >= kParamsVersion) {
        out << m;
        for (int i = 0; i <= m; ++i) out << spline->params[uint32_t(i)];
    } else {
        const uint32_t n = spline->points.Count();
        for (uint32_t i = 0; i < n; ++i) {
            // Missing second derivatives are written as zeros, because the reader expects exactly
            // n pairs.
            const MbVector d = i < spline->derivs.Count() ? spline->derivs[i] : MbVector();
            out << d.x << d.y;
        }
        out << m;
    }
}

void MbCubicSpline::Read(reader& in, MbCubicSpline* spline) {
    MbPolyCurve::Read(in, spline);
    const uint32_t n = spline->points.Count();
    spline->derivs.ReallocItems(n, true);
    spline->params.ReallocItems(0, true);
    spline->paramUpper = -1;
    spline->hint = -1;
    if (!in.good()) {
        spline->Delete();
        return;
    }
    int m = -1;
    if (in.version() >= kParamsVersion) {
        in >> m;
        // The count is checked against the bytes left before the array is sized from it; m = -1 is
        // the valid count of an empty spline.
        if (!in.good() || m < -1 || size_t(m + 1) * 8 > in.remaining()) {
            in.setState(iobuf::kBadFormat);
            spline->Delete();
            return;
        }
        SArray<double> pars(uint32_t(m + 1), 4);
        for (int i = 0; i <= m; ++i) {
            double t = 0.0;
            in >> t;
            pars.Add(t);
        }
        spline->params = pars;
    } else {
        if (size_t(n) * 16 > in.remaining()) {
            in.setState(iobuf::kBadFormat);
            spline->Delete();
            return;
        }
        for (uint32_t i = 0; i < n; ++i) {
            double x = 0.0, y = 0.0;
            in >> x >> y;
            spline->derivs.Add(MbVector(x, y));
        }
        in >> m;
        // The old record has no parameters: uniform 0 .. m.
        if (m >= 0 && m <= int(n) + 1)
            for (int i = 0; i <= m; ++i) spline->params.Add(double(i));
    }
    spline->paramUpper = m;
    // An m that does not fit the points and the closed flag, or parameters
    // that do not increase, describe no spline: it stays empty.
    const bool empty = n == 0 && m == -1;
    // A misfit found here empties the spline without setting a stream error, unlike the size
    // checks above.
    if (!in.good() || (!empty && (!spline->CountsFit() || !spline->StrictlyIncreasingParams()))) {
        spline->Delete();
        return;
    }
    if (empty) return;
    // M is solved again (the cached length and box are dropped with it): a
    // spline whose M was given reads back as the interpolating spline.
    if (in.version() >= kParamsVersion) spline->Create();
}
