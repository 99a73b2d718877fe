/*
 * Stores, edits and streams the point array that several curve types share, and fills their length
 * and box caches on demand. An edit changes the points first and then calls the subclass's
 * Rebuild, so derived data is worked out from the new array. The length and box are computed by
 * the first const call that needs them, which means such a call writes to the object. Read and
 * Write use the same field order and must change together.
 */
#include "geometry/splines/poly_curve.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/approximation.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

namespace {

// Lets Read tell a usable stored box from one with a NaN or infinite side.
bool IsFinite(const MbRect& r) {
    return std::isfinite(r.xmin) && std::isfinite(r.ymin) && std::isfinite(r.xmax) && std::isfinite(r.ymax);
}

} // namespace

MbPolyCurve::MbPolyCurve() : points(0, 2) {}

MbPolyCurve::MbPolyCurve(TapeInit init) : MbCurve2D(init), points(0, 5) {}

// The base part is built afresh, not copied from other. The caches can be taken over because the
// points they describe are copied with them.
MbPolyCurve::MbPolyCurve(const MbPolyCurve& other)
    : MbCurve2D(), uppersIndex(other.uppersIndex), points(other.points), metricLength(other.metricLength),
      rect(other.rect), closed(other.closed), evalParam(other.evalParam) {}

// Computes the box on first use and keeps it. If it is still empty after that, r is left as it
// was; otherwise two opposite corners are enough to extend r.
void MbPolyCurve::AddYourGabaritTo(MbRect& r) const {
    if (rect.IsEmpty()) CalculateGabarit(rect);
    if (rect.IsEmpty()) return;
    r.Include(rect.xmin, rect.ymin);
    r.Include(rect.xmax, rect.ymax);
}

bool MbPolyCurve::HasLength(double& length) const {
    length = GetMetricLength();
    return true;
}

// Takes the first pair of distinct neighbours as the reference direction and compares each later
// pair with it. Points (0,0), (1,0), (3,0), (2,0) give cross products of 0 and count as straight.
bool MbPolyCurve::IsStraight() const {
    if (uppersIndex <= 0) return false;
    const double eps = Math::LengthEps;
    bool haveReference = false;
    MbVector v;
    const uint32_t n = std::min(uint32_t(uppersIndex) + 1, points.Count());
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const MbVector w = points[i + 1] - points[i];
        if (std::fabs(w.x) < eps && std::fabs(w.y) < eps) continue;
        if (!haveReference) {
            v = w;
            haveReference = true;
            continue;
        }
        const double lv = v.Length(), lw = w.Length();
        if (lv < eps || lw < eps) continue;
        // The cross product over both lengths is the sine of the angle between the pairs. The
        // negated comparison makes a NaN answer not straight.
        if (!(std::fabs(v.Cross(w)) / (lv * lw) < Math::AngleEps)) return false;
    }
    // Without one pair of distinct points there is no direction, so coincident points are not
    // straight.
    return haveReference;
}

double MbPolyCurve::GetMetricLength() const {
    // The negated test recomputes for a NaN as well as for the -1.0 mark.
    if (!(metricLength >= 0.0)) metricLength = CalculateMetricLength();
    return metricLength;
}

void MbPolyCurve::Refresh() {
    metricLength = -1.0;
    rect.SetEmpty();
    evalParam = kNoEvalParam;
}

void MbPolyCurve::GetPoint(int index, MbCartPoint& p) const {
    if (points.IsEmpty()) return;
    p = points[uint32_t(std::clamp(index, 0, int(points.Count()) - 1))];
}

void MbPolyCurve::SetClosed(bool c) {
    if (c == closed) return;
    closed = c;
    Rebuild();
}

// An index outside the array is clamped, not refused: with 4 points, 9 removes the last one and -1
// the first.
void MbPolyCurve::RemovePoint(int index) {
    if (points.IsEmpty()) return;
    points.RemoveAt(uint32_t(std::clamp(index, 0, int(points.Count()) - 1)));
    Rebuild();
}

void MbPolyCurve::AddPoint(const MbCartPoint& p) {
    points.Add(p);
    Rebuild();
}

void MbPolyCurve::InsertPoint(int index, const MbCartPoint& p) {
    if (index < 0) index = 0;
    if (uint32_t(index) >= points.Count())
        points.Add(p);
    else
        points.InsertAt(uint32_t(index), p);
    // Runs after either branch, since the subclass's structure depends on the new count.
    Rebuild();
}

void MbPolyCurve::ChangePoint(int index, const MbCartPoint& p) {
    if (points.IsEmpty()) return;
    points[uint32_t(std::clamp(index, 0, int(points.Count()) - 1))] = p;
    Rebuild();
}

namespace {

// EstimatePolygonSize tests the class code before its cast, so a point-based curve with another
// code gets the general estimate.
bool IsPolyCurveClass(int code) {
    return code == ct_Polyline || code == ct_Bezier || code == ct_Hermit || code == ct_Nurbs ||
           code == ct_CubicSpline;
}

} // namespace

int EstimatePolygonSize(const MbCurve2D& curve, unsigned short& step) {
    const int code = curve.IsA();
    const MbPolyCurve* poly = IsPolyCurveClass(code) ? dynamic_cast<const MbPolyCurve*>(&curve) : nullptr;
    if (!poly) return EstimateCurvePolygonSize(curve, step);
    // A closed curve counts its first point twice, because its polygon returns there. A closed
    // polyline of 4 points passes 5 and 5 on; an open Bezier curve of 4 passes 28 and 4. The wide
    // type keeps the product by 7 from overflowing an int.
    const long long n = std::max(0, poly->GetPointsCount()) + (curve.IsClosed() ? 1 : 0);
    return SizeAndStep(code == ct_Polyline ? n : 7 * n, n, step);
}

void MbPolyCurve::CalculatePolygon(double sag, MbPolygon& polygon) const {
    unsigned short step = 0;
    const int size = EstimatePolygonSize(*this, step);
    CurveApproxPolygonSized(*this, sag, size, step, polygon);
}

bool MbPolyCurve::BeginApprox2(double sag, double t1, double t2, MbCartPoint& first, bool& more) const {
    return CurveApproxBeginPiece(*this, sag, t1, t2, first, more);
}

void MbPolyCurve::Write(writer& out, const MbPolyCurve* curve) {
    // The index has 16 bits: a larger curve would read back as another one.
    if (curve->uppersIndex > kMaxStoredIndex || int(curve->points.Count()) != curve->uppersIndex + 1) {
        // Refuses before the first byte goes out, so no partial record is left behind by this
        // check.
        out.setState(iobuf::kBadFormat);
        return;
    }
    MbCurve2D::Write(out, curve);
    // An empty curve's index of -1 goes out as 0xFFFF, which Read takes back as the short -1.
    out << static_cast<unsigned short>(curve->uppersIndex & 0xFFFF);
    for (const MbCartPoint& p : curve->points) out << p.x << p.y;
    out << curve->metricLength << curve->rect;
    out << static_cast<unsigned char>(curve->closed ? 1 : 0);
}

void MbPolyCurve::Read(reader& in, MbPolyCurve* curve) {
    MbCurve2D::Read(in, curve);
    // Everything is reset before the points are read, so each early return below leaves an empty
    // open curve with no caches.
    curve->points.ReallocItems(0, true);
    curve->uppersIndex = -1;
    curve->metricLength = -1.0;
    curve->rect.SetEmpty();
    curve->closed = false;
    curve->evalParam = kNoEvalParam;

    short upper = 0;
    in >> upper;
    // Below -1 there is no count; more points than the stream holds is a
    // corrupt index, refused before anything is reserved.
    const size_t count = upper >= 0 ? size_t(upper) + 1 : 0;
    // Each point takes two 8-byte doubles: an index of 3 means 4 points and needs 64 bytes still
    // in the stream.
    if (upper < -1 || count * 16 > in.remaining()) {
        in.setState(iobuf::kBadFormat);
        return;
    }
    // The points go to a local array first and reach the curve only once the whole body has been
    // read.
    SArray<MbCartPoint> read(uint32_t(count), curve->points.Delta());
    for (size_t i = 0; i < count; ++i) {
        double x = 0.0, y = 0.0;
        in >> x >> y;
        read.Add(MbCartPoint(x, y));
    }
    double length = -1.0;
    MbRect box;
    unsigned char closedByte = 0;
    in >> length >> box >> closedByte;
    if (!in.good()) return; // nothing half-read is used: the curve stays empty
    curve->points.ReallocItems(uint32_t(count), true);
    curve->points = read;
    curve->uppersIndex = int(count) - 1;
    // Caches that are no length or no box are recomputed when asked for.
    curve->metricLength = std::isfinite(length) && length >= 0.0 ? length : -1.0;
    // The default box is accepted explicitly, whatever its sides hold. Another box with a
    // non-finite side is dropped, and rect stays empty as set above.
    if (IsFinite(box) || box == MbRect()) curve->rect = box;
    curve->closed = closedByte != 0;
}
