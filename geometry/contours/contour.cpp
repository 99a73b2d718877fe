/*
 * Builds one plane curve out of a list of reference-counted segments laid end to end, its
 * parameter running from 0 to the sum of the segments' ranges. Evaluation and stepping go through
 * FindSegment, which turns the contour's parameter into a segment index and that segment's own
 * parameter. The two lengths and the box are caches: a negative length or an empty box means not
 * computed yet, and const getters fill them on demand. The closed flag is no such cache: it holds
 * what SetClosed last found, so edits of the list have to call it. The list holds one reference to
 * each segment, taken on insertion and dropped through Release or GiveUp. Reading, editing and
 * start-point moving keep to these rules, and contours that would contain themselves are refused.
 */
#include "geometry/contours/contour.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curves/approximation.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/break_info.h"
#include "geometry/curves/construction.h"
#include "geometry/curves/curve_algorithms.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_polygon.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/curves/reparam_curve.h"
#include "geometry/splines/poly_curve.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbContour);

namespace {

// Joint tolerance of AddSegment: a fixed distance, not LengthEps.
constexpr double kJointEps = 1e-6;

// The type tag is compared exactly, so a contour wrapped in another curve type counts as a plain
// curve here.
const MbContour* AsContour(const MbCurve2D* c) {
    return c && c->IsA() == ct_Contour ? static_cast<const MbContour*>(c) : nullptr;
}

MbRect GabaritOf(const MbCurve2D& c) {
    MbRect r;
    c.AddYourGabaritTo(r);
    return r;
}

MbCartPoint StartOf(const MbCurve2D& c) {
    MbCartPoint p;
    // PointOn takes its parameter by reference and may correct it, so it needs a variable of its
    // own.
    double t = c.GetTMin();
    c.PointOn(t, p);
    return p;
}

MbCartPoint EndOf(const MbCurve2D& c) {
    MbCartPoint p;
    double t = c.GetTMax();
    c.PointOn(t, p);
    return p;
}

} // namespace

MbContour::MbContour() = default;

MbContour::MbContour(TapeInit init) : MbCurve2D(init) {}

// With same set, the contour shares the given curves, and the array gives up ownership first so
// that it does not free them as well. Otherwise each curve is duplicated and the array keeps its
// own. Null entries are skipped in both cases.
MbContour::MbContour(PArray<MbCurve2D>& curves, bool same) {
    if (same) curves.SetOwns(false);
    for (MbCurve2D* c : curves) {
        if (!c) continue;
        MbCurve2D* segment = same ? c : c->Duplicate();
        segment->AddRef();
        segments.Add(segment);
        gabarit.Include(GabaritOf(*segment));
    }
    RecomputeLengths();
    SetClosed();
}

MbContour::MbContour(const MbContour& other) : MbCurve2D() { CopySegments(other); }

MbContour& MbContour::operator=(const MbContour& other) {
    if (this != &other) Init(other);
    return *this;
}

MbContour::~MbContour() { DeleteSegments(); }

void MbContour::Init(const MbContour& other) {
    if (this == &other) return; // deleting our segments first would lose the copy's source
    DeleteSegments();
    CopySegments(other);
}

// Segments are duplicated, so later edits of one contour do not reach the other. The caches are
// copied as they stand, a "not computed" mark included. The list has to be empty on entry, as the
// copies are appended.
void MbContour::CopySegments(const MbContour& other) {
    for (MbCurve2D* c : other.segments) {
        MbCurve2D* copy = c->Duplicate();
        copy->AddRef();
        segments.Add(copy);
    }
    paramLength = other.paramLength;
    metricLength = other.metricLength;
    gabarit = other.gabarit;
    closed = other.closed;
}

// The marks are read as !(length >= 0.0), which a NaN length meets too, so it is computed again.
// The closed flag is not touched here.
void MbContour::InvalidateCaches() {
    paramLength = -1.0;
    metricLength = -1.0;
    gabarit.SetEmpty();
}

void MbContour::RecomputeLengths() {
    paramLength = CalculateParamLength();
    metricLength = CalculateMetricLength();
}

void MbContour::GiveUp(MbCurve2D* c) {
    // The reference count has no step that leaves an object of count 0 alive:
    // the last reference stays with the caller, who now holds the segment.
    if (c && c->GetUseCount() > 1) c->Release();
}

// Goes down through contours nested as segments, at any depth. Without this test a contour could
// hold a reference to itself, and FindSegment or the length sums would recurse without end. A null
// curve gives false.
bool MbContour::WouldCycle(const MbCurve2D* c) const {
    if (c == this) return true;
    const MbContour* inner = AsContour(c);
    if (!inner) return false;
    return std::any_of(inner->segments.begin(), inner->segments.end(),
                       [this](const MbCurve2D* s) { return WouldCycle(s); });
}

// --- closedness ---------------------------------------------------------------

void MbContour::SetClosed() {
    if (segments.IsEmpty()) {
        closed = false;
        return;
    }
    const MbCartPoint s = StartOf(*segments[0]);
    const MbCartPoint e = EndOf(*segments[segments.Count() - 1]);
    // Only the outer ends are compared, each coordinate on its own; gaps between inner segments do
    // not show. A single segment that ends where it starts makes a closed contour.
    closed = std::fabs(s.x - e.x) < Math::LengthEps && std::fabs(s.y - e.y) < Math::LengthEps;
}

bool MbContour::CheckClosed() const {
    const uint32_t n = segments.Count();
    if (n == 0) return false;
    const double tol = Math::paramDeltaMin * 0.1;
    for (uint32_t i = 0; i < n; ++i) {
        const MbCartPoint e = EndOf(*segments[i]);
        // The modulo pairs the last segment with the first: with 3 segments the pairs are 0-1, 1-2
        // and 2-0. Unlike SetClosed, this looks at each joint.
        const MbCartPoint s = StartOf(*segments[(i + 1) % n]);
        // Written as a negated "within tolerance", so that a NaN coordinate counts as a gap.
        if (!(std::fabs(e.x - s.x) <= tol && std::fabs(e.y - s.y) <= tol)) return false;
    }
    return true;
}

// --- parameter and evaluation ----------------------------------------------------

double MbContour::CalculateParamLength() const {
    double sum = 0.0;
    for (const MbCurve2D* c : segments) sum += c->GetTRange();
    return sum;
}

double MbContour::GetTMax() const {
    if (!(paramLength >= 0.0)) paramLength = CalculateParamLength();
    return paramLength;
}

// Corrects t in place and gives the segment's index, with its own parameter in local. With
// segments over [0, 2] and [5, 8], t = 3 passes the first (0 + 2 is not above 3) and gives index 1
// with local = 3 + 5 - 2 = 6. An empty contour gives -1 and leaves both arguments alone.
int MbContour::FindSegment(double& t, double& local) const {
    const uint32_t n = segments.Count();
    if (n == 0) return -1;
    // The root's correction of t (CorrectParameter) over the contour's own
    // range, [0, paramLength], without its virtual calls: every evaluation
    // of the contour, and of each level of an offset of contours nested in
    // offsets, passes here (the range read as GetTMax reads it, without a
    // call through the library's table of its functions).
    if (!(paramLength >= 0.0)) paramLength = CalculateParamLength();
    const double tmax = paramLength;
    // NaN fails each comparison below and would fall through the loop to the contour's end.
    if (t != t) { // NaN
        t = 0.0;
    } else if (closed) {
        FoldParameter(t, 0.0, tmax, tmax);
    } else if (t < 0.0) {
        t = 0.0;
    } else if (t > tmax) {
        t = tmax;
    }
    double offset = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        const MbCurve2D& c = *segments[i];
        const double tmin = c.GetTMin(), r = c.GetTMax() - tmin;
        // The strict comparison gives a joint to the segment that starts there. A segment no
        // longer than paramEpsilon is never chosen here, though its range still counts in the
        // offset.
        if (r > Math::paramEpsilon && offset + r > t) {
            local = t + tmin - offset;
            return int(i);
        }
        offset += r;
    }
    // Reached at the end of the range, or where rounding leaves t just above the summed ranges:
    // the answer is the end of the last segment.
    local = segments[n - 1]->GetTMax();
    return int(n - 1);
}

// The caller gets t back clamped or folded into the range; corrections the segment makes to local
// stay here. For an empty contour p is left as it was. The derivative methods follow the same
// pattern.
void MbContour::PointOn(double& t, MbCartPoint& p) const {
    double local = 0.0;
    const int i = FindSegment(t, local);
    if (i >= 0) segments[uint32_t(i)]->PointOn(local, p);
}

// The segment's derivative needs no scaling, since the contour's parameter differs from the local
// one only by a constant shift. At a joint it is the derivative of the segment that starts there.
void MbContour::FirstDer(double& t, MbVector& v) const {
    double local = 0.0;
    const int i = FindSegment(t, local);
    if (i >= 0) segments[uint32_t(i)]->FirstDer(local, v);
}

void MbContour::SecondDer(double& t, MbVector& v) const {
    double local = 0.0;
    const int i = FindSegment(t, local);
    if (i >= 0) segments[uint32_t(i)]->SecondDer(local, v);
}

void MbContour::ThirdDer(double& t, MbVector& v) const {
    double local = 0.0;
    const int i = FindSegment(t, local);
    if (i >= 0) segments[uint32_t(i)]->ThirdDer(local, v);
}

void MbContour::Explore(double& t, int order, MbCartPoint& p, MbVector* ders) const {
    CountEvaluationLevel();
    double local = 0.0;
    const int i = FindSegment(t, local);
    if (i >= 0) segments[uint32_t(i)]->Explore(local, order, p, ders);
}

bool MbContour::HasLength(double& length) const {
    length = GetMetricLength();
    return true;
}

double MbContour::CalculateMetricLength() const {
    double sum = 0.0;
    for (const MbCurve2D* c : segments) sum += c->GetMetricLength();
    return sum;
}

double MbContour::GetMetricLength() const {
    if (!(metricLength >= 0.0)) metricLength = CalculateMetricLength();
    return metricLength;
}

// A step does not run past the current segment, whose step rule does not hold for the next one.
// With local = 1.8, a segment end at 2 and a proposed step of 0.5, the result is 0.2 plus
// paramEpsilon.
double MbContour::Step(double t, double sag) const {
    double local = 0.0;
    const int i = FindSegment(t, local);
    if (i < 0) return DeviationStep(t, sag);
    const MbCurve2D& c = *segments[uint32_t(i)];
    double step = std::fabs(c.Step(local, sag));
    const double tmax = c.GetTMax();
    // The added paramEpsilon carries the walk over the joint; stopping exactly on it could leave
    // rounding to give a tiny step again.
    if (local + step > tmax) step = tmax - local + Math::paramEpsilon;
    return step;
}

double MbContour::DeviationStep(double t, double angle) const {
    double local = 0.0;
    int i = FindSegment(t, local);
    if (i < 0) return (GetTMax() - GetTMin()) * Math::paramDeltaMin;
    const MbCurve2D* c = segments[uint32_t(i)];
    double tmin = c->GetTMin(), tmax = c->GetTMax();
    // This close to its end a segment would allow only a sliver of a step, so the step is taken
    // from the start of the next one. The last segment has no successor here, even in a closed
    // contour.
    if (local > tmax - (tmax - tmin) * Math::paramDeltaMin && uint32_t(i) + 1 < segments.Count()) {
        c = segments[uint32_t(i) + 1];
        tmin = c->GetTMin();
        tmax = c->GetTMax();
        local = tmin;
    }
    double step = c->DeviationStep(local, angle);
    // The cut at the segment's end is left out when local already lies in the last sliver, which
    // happens on the last segment: there it would shrink the step to almost nothing.
    if (local + step > tmax && local < tmax - (tmax - tmin) * Math::paramDeltaMin)
        step = tmax - local + Math::paramEpsilon;
    return step;
}

// --- bounds and distance -----------------------------------------------------------

void MbContour::AddYourGabaritTo(MbRect& r) const {
    if (gabarit.IsEmpty()) CalculateGabarit(gabarit);
    // An empty contour has no box and leaves r unchanged.
    if (!gabarit.IsEmpty()) r.Include(gabarit);
}

// Replaces the content of r instead of extending it, and refreshes the cached box as a side
// effect.
void MbContour::CalculateGabarit(MbRect& r) const {
    r.SetEmpty();
    for (const MbCurve2D* c : segments) c->AddYourGabaritTo(r);
    gabarit = r;
}

// Asks each segment for its box under the matrix, since transforming the cached box would give a
// looser one under a rotation. The cache is neither read nor changed.
void MbContour::AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const {
    for (const MbCurve2D* c : segments) c->AddYourGabaritMtr(r, m);
}

// No distance is below 0, so the early stop does not trigger and the exact minimum over the
// segments results.
double MbContour::DistanceToPoint(const MbCartPoint& p) const { return DistanceToPointBelow(p, 0.0); }

// The search ends at the first segment nearer than enough, so a result below enough is not
// necessarily the minimum. With enough = 1 and segments at 0.6 and 0.1, the result is 0.6. An
// empty contour gives 1e300.
double MbContour::DistanceToPointBelow(const MbCartPoint& p, double enough) const {
    double best = 1e300;
    for (const MbCurve2D* c : segments) {
        best = std::min(best, c->DistanceToPointBelow(p, enough));
        if (best < enough) break;
    }
    return best;
}

// --- transformations -------------------------------------------------------------

void MbContour::Transform(const MbMatrix& m) {
    for (MbCurve2D* c : segments) c->Transform(m);
    InvalidateCaches();
}

// A translation keeps the lengths, so only the box follows. An empty box stays empty and is
// computed later from the moved segments.
void MbContour::Move(const MbVector& v) {
    for (MbCurve2D* c : segments) c->Move(v);
    if (!gabarit.IsEmpty()) gabarit.Move(v);
}

bool MbContour::Scale(double sx, double sy, double& factor) {
    for (uint32_t i = 0; i < segments.Count(); ++i) {
        MbCurve2D* c = segments[i];
        const double tmin = c->GetTMin(), tmax = c->GetTMax();
        c->Scale(sx, sy, factor);
        // Scaling may change a segment's own parameter range, which would shift the contour's
        // parameters of everything after it. The wrapper gives the segment its former range back.
        if (c->GetTMin() != tmin || c->GetTMax() != tmax) {
            auto* wrapped = new MbReparamCurve(*c, tmin, tmax);
            wrapped->AddRef();
            segments[i] = wrapped;
            // The old pointer is released only after the wrapper has been built on it and has
            // taken its place in the list.
            c->Release();
        }
    }
    InvalidateCaches();
    return false;
}

void MbContour::Refresh() {
    for (MbCurve2D* c : segments) c->Refresh();
    InvalidateCaches();
}

// Both steps are needed: the reversed order alone would leave the joints apart. Segments A-B and
// B-C become C-B and B-A. Lengths, box and closed flag hold for either direction, so no cache is
// dropped.
void MbContour::Inverse() {
    std::reverse(segments.GetAddr(), segments.GetAddr() + segments.Count());
    for (MbCurve2D* c : segments) c->Inverse();
}

// --- editing ---------------------------------------------------------------------

size_t MbContour::InsertFlattened(MbCurve2D* c, size_t i) {
    // An index past the end means appending.
    i = std::min(i, size_t(segments.Count()));
    // Only the top level is opened: contours among the inner segments go in as they are. The
    // segments gain a reference each, while c itself is neither stored nor referenced and remains
    // the caller's to free.
    if (const MbContour* inner = AsContour(c)) {
        // A copy of the list: c may share segments with this contour.
        const uint32_t n = inner->segments.Count();
        std::vector<MbCurve2D*> items(inner->segments.begin(), inner->segments.end());
        for (uint32_t k = 0; k < n; ++k) {
            items[k]->AddRef();
            // Adding k keeps the inner order: three items inserted at 1 land at 1, 2 and 3.
            segments.InsertAt(uint32_t(i + k), items[k]);
        }
        return n;
    }
    c->AddRef();
    segments.InsertAt(uint32_t(i), c);
    return 1;
}

// Appends c where it starts at the contour's end. A start within kJointEps in both coordinates is
// taken as it is, one nearer than 10 * LengthEps is moved onto the end, which changes c itself,
// and anything farther is refused. A refused curve gains no reference and is not moved.
bool MbContour::AddSegment(MbCurve2D* c) {
    if (!c || WouldCycle(c)) return false;
    if (!segments.IsEmpty()) {
        const MbCartPoint e = EndOf(*this);
        const MbCartPoint s = StartOf(*c);
        if (!(std::fabs(s.x - e.x) < kJointEps && std::fabs(s.y - e.y) < kJointEps)) {
            // The distance test stands first, so ChangeFirstPoint runs only on a curve near enough
            // to be joined.
            if (!(s.DistanceToPoint(e) < 10.0 * Math::LengthEps) || !ChangeFirstPoint(c, e)) return false;
        }
    }
    InsertFlattened(c, segments.Count());
    gabarit.Include(GabaritOf(*c));
    RecomputeLengths();
    SetClosed();
    return true;
}

// Takes charge of a curve nobody holds: unless it is stored, it is deleted here. After a refusal,
// or after adding a contour, the caller may use c only if it holds a reference to it.
bool MbContour::AddSegmentOrDeleteCurve(MbCurve2D* c) {
    if (!c) return false;
    const bool added = AddSegment(c);
    // A flattened contour is not stored; a refused curve is not either.
    if ((!added || c->IsA() == ct_Contour) && c->GetUseCount() <= 0) delete c;
    return added;
}

// Gives the segment that now ends the contour, or null where trimming or joining failed. A piece
// that is itself a contour is dissolved on adding, so its last segment is returned instead.
MbCurve2D* MbContour::AddSegment(MbCurve2D* basis, double t1, double t2, int sense) {
    MbCurve2D* piece = CreateTrimmedCurve(basis, t1, t2, sense);
    if (!piece) return nullptr;
    if (!AddSegment(piece)) {
        if (piece->GetUseCount() <= 0) delete piece;
        return nullptr;
    }
    if (const MbContour* inner = AsContour(piece)) {
        // Has to be read before the piece is deleted. The segment outlives the piece through the
        // reference InsertFlattened took.
        MbCurve2D* last = inner->segments.IsEmpty() ? nullptr : inner->segments[inner->segments.Count() - 1];
        delete piece; // its segments are ours now
        return last;
    }
    return piece;
}

// Inserts without looking at the joints: the caller answers for the ends meeting, unlike with
// AddSegment.
void MbContour::AddAtSegment(MbCurve2D* c, size_t index) {
    if (!c || WouldCycle(c)) return;
    InsertFlattened(c, index);
    gabarit.Include(GabaritOf(*c));
    RecomputeLengths();
    SetClosed();
}

void MbContour::AddAfterSegment(MbCurve2D* c, size_t index) {
    // An empty list is handled apart because Count() - 1 would wrap round. With 3 segments, index
    // 1 inserts at 2, and index 9 is limited to 2 and inserts at 3, the end.
    if (segments.IsEmpty())
        AddAtSegment(c, 0);
    else
        AddAtSegment(c, std::min(index, size_t(segments.Count()) - 1) + 1);
}

void MbContour::DeleteSegments() {
    // Without this, removal from an owning array could free a curve that is still to be released
    // below. Each segment leaves the list before its Release, so the list never holds a freed
    // pointer.
    segments.SetOwns(false);
    while (!segments.IsEmpty()) {
        MbCurve2D* c = segments[segments.Count() - 1];
        segments.RemoveAt(segments.Count() - 1);
        c->Release();
    }
    closed = false;
    InvalidateCaches();
}

void MbContour::DeleteSegment(size_t index) {
    if (index >= segments.Count()) return;
    MbCurve2D* c = segments[uint32_t(index)];
    segments.RemoveAt(uint32_t(index));
    c->Release();
    // Taking out an end segment can open or close the contour; taking out an inner one leaves a
    // gap that the flag does not show.
    SetClosed();
    InvalidateCaches();
}

// Nothing is returned, so the caller must have taken the segment pointers beforehand; for those
// with no other holder it inherits the remaining reference.
void MbContour::DetachSegments() {
    for (MbCurve2D* c : segments) GiveUp(c);
    segments.Flush();
    SetClosed();
    InvalidateCaches();
}

// At a count of 1 the contour's reference passes to the caller. At a count of 2 it is dropped, and
// the one left belongs to the other holder, so a caller who wants to keep the segment must add its
// own.
MbCurve2D* MbContour::DetachSegment(size_t index) {
    if (index >= segments.Count()) return nullptr;
    MbCurve2D* c = segments[uint32_t(index)];
    segments.RemoveAt(uint32_t(index));
    GiveUp(c);
    SetClosed();
    InvalidateCaches();
    return c;
}

void MbContour::SetSegment(MbCurve2D& c, size_t index) {
    if (index >= segments.Count() || segments[uint32_t(index)] == &c || WouldCycle(&c)) return;
    MbCurve2D* old = segments[uint32_t(index)];
    // The new curve is referenced before the old one is released, so it survives even if the old
    // one was what held it.
    c.AddRef();
    segments[uint32_t(index)] = &c;
    old->Release();
    InvalidateCaches();
}

// This and the three methods after it change only the list and the reference counts. Box, lengths
// and closed flag keep their former values, so a series of such edits needs Calculate at its end.
void MbContour::SegmentsAdd(MbCurve2D& c) {
    if (WouldCycle(&c)) return;
    c.AddRef();
    segments.Add(&c);
}

void MbContour::SegmentsInsert(size_t index, MbCurve2D& c) {
    if (WouldCycle(&c)) return;
    c.AddRef();
    segments.InsertAt(uint32_t(std::min(index, size_t(segments.Count()))), &c);
}

void MbContour::SegmentsRemove(size_t index) {
    if (index >= segments.Count()) return;
    MbCurve2D* c = segments[uint32_t(index)];
    segments.RemoveAt(uint32_t(index));
    c->Release();
}

// The pointer is not handed back: fetch it before the call, or a segment with no other holder can
// no longer be reached.
void MbContour::SegmentsDetach(size_t index) {
    if (index >= segments.Count()) return;
    MbCurve2D* c = segments[uint32_t(index)];
    segments.RemoveAt(uint32_t(index));
    GiveUp(c);
}

// Brings all derived state in line with the list at once, whatever the caches held before.
void MbContour::Calculate() {
    gabarit.SetEmpty();
    for (const MbCurve2D* c : segments) gabarit.Include(GabaritOf(*c));
    RecomputeLengths();
    SetClosed();
}

// --- breaks ------------------------------------------------------------------------

namespace {

// Each segment's turns and jumps, at the contour's parameters.
std::vector<double> ContourTurnCuts(const MbCurve2D& c) {
    std::vector<double> cuts;
    // The function is registered for curves in general, so it has to answer for other types too,
    // with an empty list.
    if (c.IsA() != ct_Contour) return cuts;
    double offset = 0.0;
    const auto& contour = static_cast<const MbContour&>(c);
    for (size_t i = 0; i < contour.GetSegmentsCount(); ++i) {
        const MbCurve2D* segment = contour.GetSegment(i);
        const double tmin = segment->GetTMin(), tmax = segment->GetTMax();
        // Ends are left out: only places strictly inside a segment count. For a segment over [5,
        // 8] that starts at 2 on the contour, a turn at 6 becomes 6 - 5 + 2 = 3.
        for (double t : CurveTurnCuts(*segment))
            if (t > tmin && t < tmax) cuts.push_back(t - tmin + offset);
        offset += tmax - tmin;
    }
    return cuts;
}

// Set wherever a contour can exist.
[[maybe_unused]] const bool kContourTurnCutsSet = (SetTurnCutsMaker(ContourTurnCuts), true);

} // namespace

bool MbContour::GetBreakInfo(MbBreakInfo& info) const {
    if (segments.IsEmpty()) return false;
    const double tmax = GetTMax();
    info.Reset(closed, closed ? tmax : 0.0);
    // The start of a closed contour is a joint and gets the kind of a joint; the start of an open
    // one is a free end.
    info.Append(0.0, closed ? br_First : br_Second);
    double offset = 0.0;
    for (const MbCurve2D* c : segments) {
        const double tmin = c->GetTMin(), ctmax = c->GetTMax();
        MbBreakInfo part;
        c->GetBreakInfo(part);
        part.Trimmed(tmin, ctmax);
        // Trimming comes before this shift, because it works in the segment's own parameters.
        for (double& p : part.params) p = p - tmin + offset;
        info.Add(part);
        offset += ctmax - tmin;
        const uint32_t last = info.Count() - 1;
        // A segment may already report a break at its end. One within paramRegion of the joint is
        // moved onto it and takes the joint's kind, so that two breaks do not stand almost on one
        // spot.
        if (std::fabs(info.params[last] - offset) >= Math::paramRegion) {
            info.Append(offset, br_First);
        } else {
            info.params[last] = offset;
            info.kinds[last] = br_First;
        }
    }
    // The loop marks each segment's end as a joint; the last one of an open contour is a free end,
    // like its start.
    if (!closed) info.kinds[info.Count() - 1] = br_Second;
    return true;
}

// --- stream ------------------------------------------------------------------------

void MbContour::Write(writer& out, const MbContour* contour) {
    MbCurve2D::Write(out, contour);
    out << contour->gabarit << contour->paramLength << contour->metricLength;
    out << static_cast<unsigned char>(contour->closed ? 1 : 0);
    // A count above 1 means that someone besides this contour holds the segment. The marks are set
    // before the first segment is written.
    for (MbCurve2D* c : contour->segments) c->shared = c->GetUseCount() > 1;
    out << static_cast<unsigned char>(0);
    out << static_cast<unsigned int>(contour->segments.Count());
    for (const MbCurve2D* c : contour->segments) {
        if (!out.good()) break;
        out.writeObjectPointer(c);
    }
}

void MbContour::Read(reader& in, MbContour* contour) {
    MbCurve2D::Read(in, contour);
    // The former content goes first, so a header that fails to read leaves an empty, open contour.
    contour->DeleteSegments();
    MbRect box;
    double paramLength = -1.0, metricLength = -1.0;
    unsigned char closedByte = 0, owns = 0;
    unsigned int count = 0;
    in >> box >> paramLength >> metricLength >> closedByte >> owns >> count;
    if (!in.good()) return;
    contour->closed = closedByte != 0;
    // Every reference takes at least one byte: a larger count is corrupt.
    if (count > in.remaining()) {
        in.setState(iobuf::kBadFormat);
        return;
    }
    // A segment that refers back to this contour, or to one holding it, is a
    // loop in a damaged stream (CurveBeingRead).
    const CurveReadGuard guard(contour);
    bool dropped = false, hasArc = false;
    for (unsigned int i = 0; i < count; ++i) {
        MbCurve2D* c = in.readPointer<MbCurve2D>();
        // A record read now, not a reference to an object read before.
        const bool fresh = in.createdLast(c);
        if (c && CurveBeingRead(c)) {
            in.setState(iobuf::kBadFormat);
            c = nullptr; // still being read by its own reader: not ours to free
        }
        if (!in.good()) {
            // What was read before the error goes; a segment read now that
            // nobody else holds goes with it. An object read before belongs
            // to whoever holds it, or will once its own read ends.
            if (c && fresh && c->GetUseCount() == 0) {
                // Raising the count from 0 to 1 and releasing it again frees the segment the way
                // any last holder would.
                c->AddRef();
                c->Release();
            }
            contour->DeleteSegments();
            return;
        }
        // A null segment, or one that would make the contour hold itself, is
        // no segment.
        if (!c || contour->WouldCycle(c)) {
            dropped = true;
            continue;
        }
        c->AddRef();
        contour->segments.Add(c);
        hasArc = hasArc || dynamic_cast<const MbArc*>(c) != nullptr;
    }
    if (dropped) {
        // The stored box and lengths still include the dropped segments, so they are computed from
        // what was kept.
        contour->Calculate();
        return;
    }
    // Stored values save a computation on loading. A negative length or an empty box among them
    // still means "not computed" and is filled in on first use.
    contour->gabarit = box;
    contour->paramLength = paramLength;
    contour->metricLength = metricLength;
    // Arcs keep no cached extent in their records: what was stored beside them
    // may not match; the caches are recomputed on first use.
    if (hasArc) contour->InvalidateCaches();
}

// --- moving a start point ----------------------------------------------------------------

bool ChangeFirstPoint(MbCurve2D* c, const MbCartPoint& p) {
    if (!c) return false;
    // The tag picks the case and the cast confirms it. False means that the type cannot be moved
    // this way, and the curve is then unchanged.
    switch (c->IsA()) {
    case ct_Polyline:
    case ct_Hermit:
    case ct_Nurbs:
    case ct_CubicSpline:
    case ct_Bezier: {
        auto* poly = dynamic_cast<MbPolyCurve*>(c);
        if (!poly) return false;
        // The start is addressed by index 1 on a Bezier curve and by index 0 on the other types.
        poly->ChangePoint(c->IsA() == ct_Bezier ? 1 : 0, p);
        return true;
    }
    case ct_LineSeg: {
        auto* seg = dynamic_cast<MbLineSeg*>(c);
        auto* line = seg ? dynamic_cast<MbLine*>(&seg->GetBasisCurve()) : nullptr;
        if (!line) return false;
        MbCartPoint end;
        double t = seg->GetTMax();
        // The far end has to be read before the line changes, since the segment is evaluated on
        // that line. With p = (0, 0) and the end at (3, 4), the length is 5, the direction (0.6,
        // 0.8) and the new range 0 to 5.
        seg->PointOn(t, end);
        const MbVector v = end - p;
        const double len = v.Length();
        line->origin = p;
        // A start moved onto the end leaves no direction to divide out, so a fixed one stands in.
        line->direction = len > Math::FineEps ? MbDirection(v.x / len, v.y / len) : MbDirection(1.0, 0.0);
        seg->InitParam(0.0, len, 1, Math::paramEpsilon);
        return true;
    }
    case ct_Arc: {
        auto* arc = dynamic_cast<MbArc*>(c);
        if (!arc) return false;
        MbCartPoint q = p;
        arc->SetLimitPoint(1, q);
        return true;
    }
    case ct_LineSegment: {
        auto* seg = dynamic_cast<MbLineSegment*>(c);
        if (!seg) return false;
        seg->point1 = p;
        return true;
    }
    case ct_ReparamCurve: {
        MbCurve2D& basis = c->GetBasisCurve();
        // A curve that gives itself as its basis would recurse without end.
        return &basis != c && ChangeFirstPoint(&basis, p);
    }
    case ct_Contour: {
        auto* contour = dynamic_cast<MbContour*>(c);
        return contour && contour->GetSegmentsCount() > 0 && ChangeFirstPoint(contour->GetSegment(0), p);
    }
    default: return false;
    }
}

// --- polygon ------------------------------------------------------------------------

// The segments' polygons joined, each shared end once; reserved ahead by the
// segments' estimates and adjusted at the end.
void MbContour::CalculatePolygon(double sag, MbPolygon& polygon) const {
    const size_t n = GetSegmentsCount();
    long long total = 0;
    unsigned short step = 0;
    for (size_t i = 0; i < n; ++i) {
        const MbCurve2D* segment = GetSegment(i);
        if (!segment) continue;
        unsigned short s = 0;
        // The total is summed in a wide type and limited only when the space is reserved; the step
        // kept is the largest of the segments' steps.
        total += EstimatePolygonSize(*segment, s);
        step = std::max(step, s);
    }
    polygon.Reserve(ApproxReserveCount(total));
    polygon.SetMaxDelta(step);
    MbPolygon part;
    bool first = true;
    for (size_t i = 0; i < n; ++i) {
        const MbCurve2D* segment = GetSegment(i);
        if (!segment) continue;
        // One buffer serves all segments, so the points of the previous one must go first.
        part.SimpleFlushPoints();
        segment->CalculatePolygon(sag, part);
        if (part.Count() > 1) {
            // Segments of 4 and 3 points give 4 + 2 = 6, the shared end appearing once.
            if (!first) part.RemovePoint(0); // the previous segment's last point
            polygon.AddPolygon(part);
        }
        first = false;
    }
    polygon.Adjust();
}
