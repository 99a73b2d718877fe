/*
 * Builds a dimension line with a single arrow, square to the prolonged end of a segment or of a
 * pair of points. Init picks the end and the side from a given point and keeps them in breakFlags;
 * for a linked segment PlaceFromSegment later recovers the frame from those bits. The end points
 * of the dimension line hold the rest of the state, its offset Y and its reach X, which
 * ConstructAllPrimitives reads back when it gets no new values. Layout scaling supplies new values
 * or changes the line itself before the parts are built again.
 */
#include "drawing/dimensions/break_dim.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "drawing/dimensions/dim_parts.h"
#include "drawing/model/abstract_view.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/solvers.h"

IMP_PERSISTENT_CLASS(MdLinBreakDim);

using namespace dim_parts;

// The inherited dimension can have two extension lines; the second is switched off here, and the
// nominal is marked as given by hand.
MdLinBreakDim::MdLinBreakDim(MdAbstractView* view, const char* designation)
    : MdBaseLinDim(view, designation, false) {
    auto* line = new MdAnnLineSeg(kThinLine, MbCartPoint(), MbCartPoint());
    line->beginTerminator = Symbol(kArrow);
    line->endTerminator = Symbol(kNoTerminator);
    line->SetLayer(GetLayer());
    dimLine = line;
    text.SetDimFlags(uint8_t(text.GetDimFlags() | MdDimensionText::kHandNominal));
    flags |= kNoSecondLine;
}

MdLinBreakDim::MdLinBreakDim(const MdLinBreakDim& other)
    : TapeBase(other), MdBaseLinDim(other), baseSegment(other.baseSegment),
      breakFlags(uint8_t(other.breakFlags & 3)) {}

MdLinBreakDim::MdLinBreakDim(TapeInit init) : TapeBase(init), MdBaseLinDim(init) {}

void MdLinBreakDim::Assign(const PrObject& other) {
    MdBaseLinDim::Assign(other);
    const auto* o = dynamic_cast<const MdLinBreakDim*>(&other);
    if (!o || o == this) return;
    baseSegment = o->baseSegment;
    // Bits above the two defined ones keep the value they have in this object.
    breakFlags = uint8_t((breakFlags & ~3) | (o->breakFlags & 3));
}

// The second style is ignored, so a caller cannot put a terminator at the far end.
void MdLinBreakDim::SetTerminators(const WsStyleId& begin, const WsStyleId&) {
    MdBaseLinDim::SetTerminators(begin, Symbol(kNoTerminator));
}

bool MdLinBreakDim::IsDependedFrom(const List<MdViewObj>* objects) const {
    return baseSegment && (!objects || baseSegment->YouOrOwnerExistInList(*objects));
}

bool MdLinBreakDim::IsDependedFrom(const PArray<MdViewObj>& objects) const {
    return baseSegment && baseSegment->YouOrOwnerExistInArray(objects);
}

// Only the link goes; the frame, the lines and breakFlags stay as last built.
void MdLinBreakDim::ForgetAssociations(const List<MdViewObj>* objects) {
    if (IsDependedFrom(objects)) baseSegment = nullptr;
}

void MdLinBreakDim::LooseParts(std::vector<TapeBase*>& parts) {
    MdBaseLinDim::LooseParts(parts);
    ListBaseCurve(parts, baseSegment);
}

void MdLinBreakDim::WritingBeginEnd(bool begin) {
    MdViewObj::WritingBeginEnd(begin);
    if (baseSegment) baseSegment->shared = begin;
}

// The origin is converted from model to view coordinates, while the angle is used as given. The y
// axis is the x axis turned by +90 degrees.
void MdLinBreakDim::PlaceAt(const MbCartPoint& s, double angle) {
    MbCartPoint origin = s;
    if (MdAbstractView* v = GetView()) origin.Transform(v->GetModelMatrixFrom());
    const double c = std::cos(angle), n = std::sin(angle);
    placement_ = MbPlacement(origin, MbVector(c, n), MbVector(-n, c));
    SetModelBound(true);
}

void MdLinBreakDim::Init(MdGeoLineSeg* segment, const MbCartPoint& p, const MbCartPoint& q, MbCartPoint where) {
    baseSegment = segment;
    MbCartPoint A = p, B = q;
    if (segment) {
        segment->GetLimitPoint(1, A, nullptr);
        segment->GetLimitPoint(2, B, nullptr);
    }
    const MbDirection d(A, B);
    const auto t = [&](const MbCartPoint& x) { return (x - A).Dot(MbVector(d)); };
    // Compares distances along the base direction. With ends at 0 and 100, a point at 30 is 70
    // from B and 30 from A and selects the start; a tie does so too.
    const bool atStart = std::fabs(t(where) - t(B)) >= std::fabs(t(where) - t(A));
    const MbCartPoint S = atStart ? A : B;
    MbDirection n(-d.y, d.x);
    const bool left = (where - S).Dot(MbVector(n)) >= 0;
    // The normal is turned to the side of the given point, so the dimension line grows along
    // positive x.
    if (!left) n = -n;
    breakFlags = uint8_t((atStart ? kAtStart : 0) | (left ? kLeft : 0));
    PlaceAt(S, n.DirectionAngle());
    MdAbstractView* view = GetView();
    // Has to follow PlaceAt, because the point is converted into the frame just set.
    if (view) where.Transform(view->GetModelMatrixFrom());
    where.Transform(placement_.WorldToLocal());
    const double y = where.y, x = where.x;
    ConstructAllPrimitives(view, &y, &x);
}

void MdLinBreakDim::PlaceFromSegment() {
    const MbLineSeg& seg = baseSegment->seg;
    double theta = seg.Line().direction.DirectionAngle();
    if (seg.GetT2() <= seg.GetT1()) {
        theta += std::numbers::pi;
        NormalizeAngle(theta);
    }
    // For theta = 0 the left side gives an x axis pointing up and a y axis running against the
    // segment; the right side gives x down and y along the segment. The sign of Y therefore
    // depends on the side.
    const double angle = (breakFlags & kLeft) ? theta + std::numbers::pi / 2 : theta - std::numbers::pi / 2;
    const double lo = std::min(seg.GetT1(), seg.GetT2()), hi = std::max(seg.GetT1(), seg.GetT2());
    const MbLine& l = seg.Line();
    const MbCartPoint S = l.origin + l.direction * ((breakFlags & kAtStart) ? lo : hi);
    PlaceAt(S, angle);
}

// Null values keep the present offset and reach, so the dimension moves with the segment at its
// own size.
void MdLinBreakDim::InitFromBaseCurve() {
    if (!baseSegment) return;
    PlaceFromSegment();
    ConstructAllPrimitives(nullptr, nullptr, nullptr);
}

void MdLinBreakDim::ConstructAllPrimitives(MdAbstractView* view, const double* y, const double* x) {
    auto* line = dynamic_cast<MdAnnLineSeg*>(dimLine);
    MbCartPoint start, end;
    if (line) {
        line->GetLimitPoint(1, start, nullptr);
        line->GetLimitPoint(2, end, nullptr);
    }
    const double Y = y ? *y : start.y;
    double X = end.x;
    if (x) {
        if (shelf) {
            // The shelf is anchored at half of X further down, so doubling puts the anchor at the
            // given x.
            X = 2 * *x;
        } else if (flags & kHandPosition) {
            MbRect r;
            text.GetLocalGabarit(r);
            const double w = r.IsEmpty() ? 0.0 : r.xmax - r.xmin;
            // Takes x as the middle of the text and runs the line past it: with width 20, gap 2
            // and x = 30 the line ends at 42, with x = -30 at -42.
            X = (w * 0.5 + TextGap()) * (*x >= 0 ? 1.0 : -1.0) + *x;
        } else {
            X = *x;
        }
    }
    if (line) line->Init(MbCartPoint(0, Y), MbCartPoint(X, Y));
    ConstructProjLine(Y);
    if (shelf) {
        Drop(dimLineExt);
        textPosition = 50;
        const MbCartPoint anchor(X * 0.5, Y);
        InitShelfAndText(view, &anchor, nullptr);
    } else {
        float t = x ? float(*x) : 0.0f;
        if (x && !(flags & kHandPosition)) {
            const double s = t > 0 ? 1.0 : -1.0;
            // Here x is also the end of the line, so the text position is drawn back a little to
            // fall inside it: 30 becomes 29.7. For a small positive t the step is at least
            // LengthEps.
            t = float(t - std::max(0.01 * t, s * Math::LengthEps));
        }
        CalcTextPositionWithoutShelf(x ? &t : nullptr);
    }
    SetGabaritDirty();
}

// The overrun points away from the origin: with an overrun of 2, Y = 15 ends at 17 and Y = -15 at
// -17.
void MdLinBreakDim::ConstructProjLine(double Y) {
    if (flags & kNoFirstLine) return;
    const double s = Y >= 0 ? 1.0 : -1.0;
    SetSeg(projLine1, MbCartPoint(0, 0), MbCartPoint(0, Y + s * Overrun()), GetLayer());
    SetGabaritDirty();
}

// On false both pointers are null and the layout is unchanged. On true y is allocated, and x only
// for text placed by hand without a shelf; the caller must delete them.
bool MdLinBreakDim::CheckLayoutScaling(MdAbstractView* view, double oldScale, const MbMatrix* m, double*& y,
                                       double*& x) {
    y = x = nullptr;
    double f = 1.0;
    if (!CalcLayoutScaleFactor(view, oldScale, f, m)) return false;
    MbCartPoint start, end;
    auto* line = dynamic_cast<MdAnnLineSeg*>(dimLine);
    if (line) {
        line->GetLimitPoint(1, start, nullptr);
        line->GetLimitPoint(2, end, nullptr);
    }
    y = new double(start.y * f);
    ScaleShelf(view, oldScale, &f);
    if (!shelf && (flags & kHandPosition)) {
        const double v = textPosition * f;
        const int place = TextPlace();
        // Turns the scaled distance back into a coordinate: with start.x = 0 and v = 12, place 0
        // gives 12 and place 1 gives -12.
        x = new double(place == 0 ? start.x + v : place == 1 ? start.x - v : end.x + v);
    } else if (line) {
        // As x stays null in this branch, the scaled end is stored in the line, where
        // ConstructAllPrimitives reads it back: an end at 40 with factor 2 becomes 80. The new
        // offset travels in y.
        line->Init(start, MbCartPoint(end.x * f, end.y));
    }
    return true;
}

void MdLinBreakDim::Rebuild(MdAbstractView* view) {
    ConstructAllPrimitives(view, nullptr, nullptr);
    if (IsGabaritDirty()) CalcGabarit();
}

void MdLinBreakDim::RebuildAfterOwnerParametersChanged(double oldScale) {
    MdAbstractView* view = GetView();
    double *y = nullptr, *x = nullptr;
    CheckLayoutScaling(view, oldScale, nullptr, y, x);
    // These own the values and must outlive the call below, which uses the raw pointers.
    std::unique_ptr<double> ky(y), kx(x);
    ConstructAllPrimitives(view, y, x);
}

bool MdLinBreakDim::BaseObjectChanged() {
    if (!baseSegment) return false;
    InitFromBaseCurve();
    if (IsGabaritDirty()) CalcGabarit();
    if (MdObjOwner* owner = GetOwner()) owner->YourObjectChanged(*this);
    return true;
}

void MdLinBreakDim::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    MdAbstractView* view = GetView();
    double *y = nullptr, *x = nullptr;
    CheckLayoutScaling(view, 1.0, &geoMatrix, y, x);
    std::unique_ptr<double> ky(y), kx(x);
    if (baseSegment) {
        // Leads from the old local frame through annMatrix, so it must be formed before
        // PlaceFromSegment replaces placement_. The leader and the point D go out through T and
        // come back through the new frame.
        const MbMatrix T = placement_.LocalToWorld() * annMatrix;
        double leaderLength = 0.0;
        if (shelf) {
            shelf->CheckDirection(*this, annMatrix);
            leaderLength = shelf->leader.seg.GetMetricLength();
            shelf->TransformLeader(T);
        }
        MbCartPoint D;
        if (dimLine) dimLine->GetLimitPoint(1, D, nullptr);
        const double oldY = D.y;
        D.Transform(T);
        // A mirroring matrix swaps left and right, so the side bit must flip before
        // PlaceFromSegment uses it.
        if (annMatrix.IsLeft()) breakFlags ^= kLeft;
        PlaceFromSegment();
        if (shelf) {
            shelf->TransformLeader(placement_.WorldToLocal());
            // Restores the leader length measured before the two transforms.
            shelf->leader.SetLength(leaderLength);
        }
        D.Transform(placement_.WorldToLocal());
        // Only the sign comes from the transformed point; the size is the scaled offset or the old
        // one. With oldY = 15 and D arriving at -15.2, Y is -15.
        const double magnitude = std::fabs(y ? *y : oldY);
        const double Y = D.y >= 0 ? magnitude : -magnitude;
        ConstructAllPrimitives(view, &Y, x);
    } else {
        if (shelf) shelf->CheckDirection(*this, annMatrix);
        MdPlAnnObj::Transform(geoMatrix, annMatrix);
        ConstructAllPrimitives(view, y, x);
    }
}

void MdLinBreakDim::Read(reader& in, MdLinBreakDim* obj) {
    MdBaseLinDim::Read(in, obj);
    obj->baseSegment = nullptr;
    // Streams older than kBaseVersion, or without a base segment, return before any bits are read
    // and keep these defaults.
    obj->breakFlags = kAtStart | kLeft;
    if (in.version() < kBaseVersion) return;
    bool present = false;
    obj->baseSegment = ReadBase<MdGeoLineSeg>(in, &present);
    if (!present) return;
    if (in.version() >= kByteVersion) {
        obj->breakFlags = uint8_t(in.readU8() & 3);
    } else {
        bool atStart = false, left = false;
        in >> atStart >> left;
        obj->breakFlags = uint8_t((atStart ? kAtStart : 0) | (left ? kLeft : 0));
    }
}

void MdLinBreakDim::Write(writer& out, const MdLinBreakDim* obj) {
    MdBaseLinDim::Write(out, obj);
    // The bits follow only if WriteBase reports a segment, matching the early return in Read; an
    // extra byte would shift all later reads.
    if (WriteBase(out, obj->baseSegment)) out << uint8_t(obj->breakFlags & 3);
}
