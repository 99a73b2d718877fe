#include "drawing/shapes/annotation_curve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/shapes/symbol_calls.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"

namespace {

// Stretches shorter than this are no stretches (the single-precision epsilon).
constexpr double kStretchEps = 1.1920929e-7;

// One end of a stretch while stretches are merged.
struct LimitParametr {
    double parameter;
    int kind; // 0 the begin, 1 the end
};

// The parameter of the point on the segment's basis line, in the segment's
// own parametrisation, beyond its ends too.
double ProjectOnLine(const MbLineSeg& seg, const MbCartPoint& p) {
    const MbLine& line = seg.Line();
    const double basis = (p.x - line.origin.x) * line.direction.x + (p.y - line.origin.y) * line.direction.y;
    return seg.GetSense() > 0 ? basis - seg.GetT1() : seg.GetT1() - basis;
}

} // namespace

MdAnnCurve::MdAnnCurve(TapeInit) : beginTerminator(0xFFFF), endTerminator(0xFFFF) {}

void MdAnnCurve::ClearHidePairs() { hidePairs.SetCapacity(0, true); }

void MdAnnCurve::PutTerminator(bool atBegin, bool flag) {
    WsStyleId id = atBegin ? beginTerminator : endTerminator;
    if (id == kNoTerminator) return;
    MbCurve2D* curve = GetAnnMathCurve();
    if (!curve) return;
    MbDirection direction(1.0, 0.0);
    MbCartPoint point(0.0, 0.0);
    if (!SymbolCalls::Direction(*curve, atBegin, id, direction, point)) return;
    if (!atBegin) direction = MbDirection(-direction.x, -direction.y);
    SymbolCalls::Put(id, point, &direction, false, flag);
}

void MdAnnCurve::AddHidePair(double first, double second) {
    const MbCurve2D* curve = GetAnnMathCurve();
    if (!curve) return;
    if (!(std::fabs(first - second) >= kStretchEps)) return; // also a NaN end
    const double tmin = curve->GetTMin(), tmax = curve->GetTMax();
    if (first > second) std::swap(first, second);
    first = std::max(first, tmin);
    second = std::min(second, tmax);
    // A stretch that lies wholly beyond the curve clamps to nothing; the
    // pairs stay as they are.
    if (!(second > first)) return;

    std::vector<LimitParametr> limits;
    limits.reserve(std::size_t(hidePairs.Count()) * 2 + 2);
    limits.push_back({first, 0});
    limits.push_back({second, 1});
    for (const MdHidePair& p : hidePairs) {
        limits.push_back({p.t1, 0});
        limits.push_back({p.t2, 1});
    }
    ClearHidePairs();
    // The exchange sort: equal parameters keep the order it leaves them in,
    // which decides whether touching stretches merge.
    for (std::size_t i = 0; i + 1 < limits.size(); ++i)
        for (std::size_t j = i + 1; j < limits.size(); ++j)
            if (limits[j].parameter < limits[i].parameter) std::swap(limits[i], limits[j]);
    int depth = 0;
    double start = 0.0;
    for (const LimitParametr& l : limits) {
        if (l.kind == 0) {
            if (depth == 0) start = l.parameter;
            ++depth;
        } else {
            if (depth == 1) hidePairs.Add(MdHidePair{start, l.parameter});
            if (depth > 0) --depth;
        }
    }
}

void MdAnnCurve::MakeHidePairsForOtherCurve(MbLineSeg& other, SArray<MdHidePair>& result) {
    result.SetCapacity(0, true);
    const MbCurve2D* curve = GetAnnMathCurve();
    if (!curve || curve->IsA() != other.IsA() || !hidePairs.Count()) return;
    result = hidePairs;
    for (MdHidePair& p : result) {
        MbCartPoint a, b;
        curve->_PointOn(p.t1, a);
        curve->_PointOn(p.t2, b);
        p.t1 = ProjectOnLine(other, a);
        p.t2 = ProjectOnLine(other, b);
        if (p.t1 > p.t2) std::swap(p.t1, p.t2);
    }
    const double omin = other.GetTMin(), omax = other.GetTMax();
    const double lo = std::min(omin, omax) - kStretchEps, hi = std::max(omin, omax) + kStretchEps;
    auto inside = [&](double t) { return t > lo && t < hi; };
    SArray<MdHidePair> kept;
    for (MdHidePair p : result) {
        const bool beginIn = inside(p.t1), endIn = inside(p.t2);
        if (!beginIn && !endIn) continue;
        if (!beginIn)
            p.t1 = omin;
        else if (!endIn)
            p.t2 = omax;
        if (std::fabs(p.t1 - p.t2) > kStretchEps) kept.Add(p);
    }
    result = kept;
}

void MdAnnCurve::Assign(const MdAnnCurve& other) {
    beginTerminator = other.beginTerminator;
    endTerminator = other.endTerminator;
    hidePairs = other.hidePairs;
}

void MdAnnCurve::Read(reader& in, MdAnnCurve* obj) {
    obj->ClearHidePairs();
    const uint32_t count = in.readU32();
    // Room only for the pairs the bytes left can hold.
    obj->hidePairs.Reserve(uint32_t(std::min<std::size_t>(count, in.remaining() / 16)));
    for (uint32_t i = 0; i < count && in.good(); ++i) {
        MdHidePair p;
        in >> p.t1 >> p.t2;
        if (in.good()) obj->hidePairs.Add(p);
    }
    in >> obj->beginTerminator >> obj->endTerminator;
}

void MdAnnCurve::Write(writer& out, const MdAnnCurve* obj) {
    out.writeU32(obj->hidePairs.Count());
    for (const MdHidePair& p : obj->hidePairs) out << p.t1 << p.t2;
    out << obj->beginTerminator << obj->endTerminator;
}
