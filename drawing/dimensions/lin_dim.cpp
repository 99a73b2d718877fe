/*
 * Builds, edits and stores linear dimensions between two points. The placement has its origin at
 * the first point and its x axis along the measured direction, while point2 stays in model
 * coordinates. Changes end in RebuildByType, which sets the placement first and then has
 * ConstructAllPrimitives lay out the dimension line, the extension lines, the value and the text,
 * each step reading the one before. Points bound to parameters override stored or transformed
 * ones. The second class reuses this path but can take its direction from a third parametric
 * point.
 */
#include "drawing/dimensions/lin_dim.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "drawing/constraints/par_coord.h"
#include "drawing/dimensions/dim_parts.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/doc_options.h"
#include "drawing/shapes/curve_frame.h"
#include "drawing/shapes/line_seg_obj.h"
#include "geometry/curves/math_tolerances.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(MdLinDim);
IMP_PERSISTENT_CLASS(MdLinDim2Obj);

using curve_frame::AddPointCoords;
using curve_frame::ReleasePoint;
using dim_parts::kThinLine;
using dim_parts::Overrun;
using dim_parts::ParValue;
using dim_parts::ReadOwnedPoint;
using dim_parts::RoundHalfAway;

namespace {

const WsStyleId kNone(MdBaseDimension::kNoTerminator, WsStyleId::wsOptionStyle);

// The projection parameter of p on the line through (0, 0) at angle a.
double Param(const MbCartPoint& p, double a) { return p.x * std::cos(a) + p.y * std::sin(a); }

} // namespace

// ---- MdLinDim ----

MdLinDim::MdLinDim(MdAbstractView& view, const char* designation) : MdBaseLinDim(&view, designation, true) {}

// The copy gets its own zero text, since each object deletes its own. Parametric points and the
// direction are not taken over here, and only the two lasting mode flags are.
MdLinDim::MdLinDim(const MdLinDim& other)
    : TapeBase(other), MdBaseLinDim(other), point2(other.point2),
      zeroText(other.zeroText ? new MdBaseText(*other.zeroText) : nullptr), obliqueAngle(other.obliqueAngle),
      projLength(other.projLength), linFlags(uint8_t(other.linFlags & (kAligned | kTextOnProjLine))) {}

MdLinDim::MdLinDim(TapeInit init) : TapeBase(init), MdBaseLinDim(init) { linFlags = 0; }

MdLinDim::~MdLinDim() {
    // Must run while this object is still whole, because the points are released with it as their
    // owner.
    ReleaseParams();
    delete zeroText;
}

void MdLinDim::ReleaseParams() {
    ReleasePoint(parPoint1, *this);
    ReleasePoint(parPoint2, *this);
    ReleaseParCoord(parDir, *this);
}

// The placement origin lies in the view's space, so it passes through the view's matrix to become
// a model point. Without a view it is returned as it is.
MbCartPoint MdLinDim::FirstPoint() const {
    MbCartPoint p = placement_.GetOrigin();
    if (MdAbstractView* v = GetView()) p.Transform(v->GetModelMatrixInto());
    return p;
}

// The way back from FirstPoint: model to view space, then into the placement. The first point
// itself comes out as (0, 0).
MbCartPoint MdLinDim::ModelToLocal(const MbCartPoint& model) const {
    MbCartPoint p = model;
    if (MdAbstractView* v = GetView()) p.Transform(v->GetModelMatrixFrom());
    p.Transform(placement_.WorldToLocal());
    return p;
}

void MdLinDim::Assign(const PrObject& other) {
    MdBaseLinDim::Assign(other);
    const auto* o = dynamic_cast<const MdLinDim*>(&other);
    // Self-assignment has to stop here, or the zero text would be deleted before being copied
    // from.
    if (!o || o == this) return;
    point2 = o->point2;
    obliqueAngle = o->obliqueAngle;
    projLength = o->projLength;
    linFlags =
        uint8_t((linFlags & ~(kAligned | kTextOnProjLine)) | (o->linFlags & (kAligned | kTextOnProjLine)));
    delete zeroText;
    zeroText = o->zeroText ? new MdBaseText(*o->zeroText) : nullptr;
    // This object keeps its own parameters. Bound points are applied again over the copied
    // geometry, while a lone direction parameter instead takes the angle of the new axis.
    if (parPoint1 || parPoint2)
        ParamCoordChanged();
    else if (parDir)
        parDir->SetValue(placement_.GetAxisX().DirectionAngle());
}

void MdLinDim::SetLayer(unsigned char layer) {
    MdBaseDimension::SetLayer(layer);
    if (zeroText) zeroText->SetLayer(layer);
}

// Both calls are made before the results are joined, so a change in the base cannot short-circuit
// the one in the zero text.
bool MdLinDim::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    const bool base = MdBaseDimension::ChangeInsertsOfFragment(definition, replacement);
    const bool zero = zeroText && zeroText->ChangeInsertsOfFragment(definition, replacement);
    return base || zero;
}

void MdLinDim::WritingBeginEnd(bool begin) {
    MdViewObj::WritingBeginEnd(begin);
    for (ParPoint* p : {parPoint1, parPoint2})
        if (p) p->CheckSetRegistrableCoords(begin);
}

void MdLinDim::ReadingEnd(MdObjOwner& owner) {
    MdBaseDimension::ReadingEnd(owner);
    // Old layouts do not store whether the dimension is aligned, so it is derived from the
    // geometry once reading has ended. The marker is then cleared, as it serves only between Read
    // and this call.
    if (linFlags & kOldLayout) CheckDimType(nullptr);
    linFlags &= uint8_t(~kOldLayout);
    if ((linFlags & kTextOnProjLine) && TextPlace() == 3) CreateAndPlaceZeroText();
}

void MdLinDim::JustAddGabarit(MdCalcGabData& data) {
    MdBaseDimension::JustAddGabarit(data);
    if (zeroText) zeroText->AddYourGabarit(data);
}

void MdLinDim::JustOut() {
    MdBaseDimension::JustOut();
    if (zeroText) zeroText->Out();
}

// Chooses the measured direction. An aligned dimension follows its two points and ignores the
// angle passed in; otherwise that angle is used, or the present axis when it is null. Coinciding
// points of an aligned dimension give angle 0.
void MdLinDim::SetPlaceByDimensionType(const MbCartPoint& p1, const double* angle) {
    double a = 0.0;
    if (linFlags & kAligned) {
        const double dx = point2.x - p1.x, dy = point2.y - p1.y;
        if (dx != 0.0 || dy != 0.0) {
            a = std::atan2(dy, dx);
            if (a < 0) a += Math::PI2;
        }
    } else {
        a = angle ? *angle : placement_.GetAxisX().DirectionAngle();
    }
    if (!std::isfinite(a)) a = 0.0;
    // Keeps the second point on the positive side of the local x axis. With p1 (10, 0), point2 (0,
    // 0) and angle 0 the projections are 10 and 0, so the axis is turned by half a turn and point2
    // lands at local x 10, not -10.
    if (Param(point2, a) < Param(p1, a)) a += std::numbers::pi;
    PlaceAt(p1, a);
}

void MdLinDim::PlaceAt(const MbCartPoint& p1, double angle) {
    MbCartPoint origin = p1;
    if (MdAbstractView* v = GetView()) origin.Transform(v->GetModelMatrixFrom());
    const double c = std::cos(angle), s = std::sin(angle);
    // The y axis is the x axis turned a quarter turn counterclockwise, which keeps the placement
    // right-handed.
    placement_ = MbPlacement(origin, MbVector(c, s), MbVector(-s, c));
    SetModelBound(true);
}

void MdLinDim::CheckDimType(MdAbstractView*) {
    const MbCartPoint p1 = FirstPoint();
    double dx = point2.x - p1.x, dy = point2.y - p1.y;
    const double l = std::hypot(dx, dy);
    if (l > 0) {
        dx /= l;
        dy /= l;
    }
    const MbDirection& x = placement_.GetAxisX();
    // For unit vectors the cross product is the sine of the angle between them, so opposite
    // directions count as aligned too. Coinciding points leave a zero vector and also end up
    // aligned.
    if (std::fabs(x.x * dy - x.y * dx) < Math::AngleEps)
        linFlags |= kAligned;
    else
        linFlags &= uint8_t(~kAligned);
}

// Measures the distance between the projections of both points on the local x axis, in model
// units. Points (0, 0) and (3, 4) give 3 along angle 0, but 5 when aligned.
bool MdLinDim::CalculateDimValueAndText(MdAbstractView*) {
    MbDirection d(1.0, 0.0);
    d.Transform(placement_.LocalToWorld());
    const double a = std::atan2(d.y, d.x);
    const double value = std::fabs(Param(FirstPoint(), a) - Param(point2, a));
    // An unchanged value leaves the text alone, and the false result tells ConstructAllPrimitives
    // to skip the arrow check.
    if (value == nominal) return false;
    nominal = value;
    RegenerateText();
    return true;
}

// Gives the local height of the dimension line: the one passed in, else that of the existing line,
// else 0. This is how a rebuild without a new height keeps the line where it was.
double MdLinDim::CalcDimLineYAndtanShift(const double* y, double& tanShift) const {
    double Y = 0.0;
    if (y) {
        Y = *y;
    } else if (dimLine) {
        MbCartPoint a;
        dimLine->GetLimitPoint(1, a, nullptr);
        Y = a.y;
    }
    // The oblique angle is in degrees and takes effect only on aligned dimensions.
    tanShift = (linFlags & kAligned) ? std::tan(obliqueAngle * Math::DEGRAD) : 0.0;
    if (!std::isfinite(tanShift)) tanShift = 0.0;
    return Y;
}

// The order matters: the extension lines read the ends of the dimension line set just before, and
// the text is placed after the value may have changed it. With recalc false the present value and
// text are kept.
void MdLinDim::ConstructAllPrimitives(MdAbstractView* view, bool recalc, const double* y,
                                      const float* textX) {
    double tanShift = 0.0;
    const double Y = CalcDimLineYAndtanShift(y, tanShift);
    const MbCartPoint q = ModelToLocal(point2);
    if (auto* line = dynamic_cast<MdAnnLineSeg*>(dimLine))
        line->Init(MbCartPoint(Y * tanShift, Y), MbCartPoint(q.x + (Y - q.y) * tanShift, Y));
    ConstructProjLines(view, &q);
    if (recalc && CalculateDimValueAndText(view)) CheckArrowInside();
    CalcTextPositionAndDimLineExtension(textX);
    SetGabaritDirty();
}

// Fits one extension line from the foot F at the measured point to T on the dimension line, then
// lengthens it by e past T. The pointer is passed by reference because the line may be created or
// deleted here. With skip set an existing line is left untouched.
void MdLinDim::FitProjLine(MdAnnLineSeg*& line, MbCartPoint F, MbCartPoint T, bool skip, double e) {
    if (skip) return;
    // Too short to have a direction, so the line is removed. This also keeps the division by len
    // below away from zero.
    if (std::fabs(F.x - T.x) < Math::LengthEps && std::fabs(F.y - T.y) < Math::LengthEps) {
        delete line;
        line = nullptr;
        return;
    }
    const double len = std::hypot(T.x - F.x, T.y - F.y);
    const double ux = (T.x - F.x) / len, uy = (T.y - F.y) / len;
    const double L = projLength;
    // A positive length keeps only that much next to the dimension line, and a negative one leaves
    // a gap of that size at the foot. With len 30, length 10 moves F by 20 and leaves 10, while
    // -10 moves F by 10 and leaves 20. Zero, or a size not below len, leaves the foot in place.
    if (L != 0.0 && std::fabs(L) < len) {
        const double move = L < 0 ? -L : len - L;
        F = MbCartPoint(F.x + move * ux, F.y + move * uy);
    }
    T = MbCartPoint(T.x + e * ux, T.y + e * uy);
    if (line) {
        line->Init(F, T);
    } else {
        line = new MdAnnLineSeg(kThinLine, F, T);
        line->beginTerminator = line->endTerminator = kNone;
        line->SetLayer(GetLayer());
    }
}

// The first foot is (0, 0) because the placement starts at the first point. The second is q when
// the caller has already converted it, otherwise it is worked out from point2.
void MdLinDim::ConstructProjLines(MdAbstractView*, const MbCartPoint* q) {
    if (!dimLine) return;
    const double e = Overrun();
    MbCartPoint a, b;
    dimLine->GetLimitPoint(1, a, nullptr);
    dimLine->GetLimitPoint(2, b, nullptr);
    const MbCartPoint second = q ? *q : ModelToLocal(point2);
    FitProjLine(projLine1, MbCartPoint(0, 0), a, (flags & kNoFirstLine) != 0, e);
    FitProjLine(projLine2, second, b, (flags & kNoSecondLine) != 0, e);
}

// Places the text in one of three ways: on a shelf anchored to the dimension line, over an
// extension line, or beside the dimension line without a shelf. textX is a local x the text should
// take; null keeps the stored textPosition on a shelf.
void MdLinDim::CalcTextPositionAndDimLineExtension(const float* textX) {
    if (shelf && dimLine) {
        MbCartPoint A, B;
        dimLine->GetLimitPoint(1, A, nullptr);
        dimLine->GetLimitPoint(2, B, nullptr);
        const double W = B.x - A.x;
        // The position is a percentage of the dimension line. With A.x 0 and W 50, textX 60 gives
        // 120. A line of almost no width gives 0 instead of dividing by it.
        if (textX)
            SetTextPosition(std::fabs(W) <= 1.1920929e-7 ? 0.0 : RoundHalfAway((*textX - A.x) / W * 100));
        const MbCartPoint anchor(textPosition * 0.01 * W + A.x, A.y);
        InitShelfAndText(nullptr, &anchor, nullptr);
        // An anchor outside 0 to 100 percent lies off the line, so an extra segment joins it to
        // the nearer end. At 120 percent it starts at B. Back within the range, the segment is
        // deleted.
        if (textPosition < 0 || textPosition > 100) {
            const MbCartPoint from = textPosition < 0 ? A : B;
            if (auto* ext = dynamic_cast<MdAnnLineSeg*>(dimLineExt)) {
                ext->Init(from, anchor);
            } else {
                // An extension of another class cannot be re-initialised as a segment, so it is
                // replaced. Deleting null is harmless.
                delete dimLineExt;
                auto* seg = new MdAnnLineSeg(kThinLine, from, anchor);
                seg->beginTerminator = seg->endTerminator = kNone;
                seg->SetLayer(GetLayer());
                dimLineExt = seg;
            }
        } else {
            delete dimLineExt;
            dimLineExt = nullptr;
        }
    } else if (linFlags & kTextOnProjLine) {
        // Text over an extension line needs no lengthened dimension line, so one left from an
        // earlier mode is removed.
        delete dimLineExt;
        dimLineExt = nullptr;
        PlaceTextOverProjLine(point2, nullptr, nullptr);
        if (TextPlace() == 3) CreateAndPlaceZeroText();
    } else {
        CalcTextPositionWithoutShelf(textX);
    }
    SetGabaritDirty();
}

void MdLinDim::CreateAndPlaceZeroText() {
    // Made on first need and then reused, so repeated rebuilds only move it.
    if (!zeroText) {
        zeroText = new MdBaseText(MbPlacement(), MdDimensionText::kTextKind, "0");
        zeroText->SetLayer(GetLayer());
    }
    PlaceTextOverProjLine(FirstPoint(), zeroText, nullptr);
}

// Common end of all rebuilds. Null arguments keep the present first point, axis angle or line
// height. With a matrix, the leader and the dimension line's start are carried out of the old
// placement before it is replaced, then into the new one.
void MdLinDim::RebuildByType(const MbCartPoint* p1, const double* angle, const MbMatrix* m, const double* y) {
    MbCartPoint D;
    double oldY = 0.0, leaderLength = 0.0;
    if (dimLine) dimLine->GetLimitPoint(1, D, nullptr);
    if (m) {
        const MbMatrix T = placement_.LocalToWorld() * *m;
        if (shelf) {
            shelf->CheckDirection(*this, *m);
            // The leader's length is saved here and restored after the placement changes, so a
            // scaling matrix turns or moves the leader without stretching it.
            leaderLength = shelf->leader.seg.GetMetricLength();
            shelf->TransformLeader(T);
        }
        oldY = D.y;
        D.Transform(T);
    }
    SetPlaceByDimensionType(p1 ? *p1 : FirstPoint(), angle);
    if (m) {
        if (shelf) {
            shelf->TransformLeader(placement_.WorldToLocal());
            shelf->leader.SetLength(leaderLength);
        }
        D.Transform(placement_.WorldToLocal());
        const double magnitude = std::fabs(y ? *y : oldY);
        // Only the side is taken from the transformed point; the distance is the given or old one.
        // A line at height 10 that a mirror sends to the other side gets -10, even if the matrix
        // also scales.
        const double Y = D.y >= 0 ? magnitude : -magnitude;
        ConstructAllPrimitives(nullptr, true, &Y, nullptr);
    } else {
        ConstructAllPrimitives(nullptr, true, y, nullptr);
    }
}

// A point bound to a parameter takes the parameter's value, and geoMatrix moves only the unbound
// ones. With fixed set the direction is the given angle, or the present axis turned by annMatrix.
// Without it the direction is left to SetPlaceByDimensionType.
void MdLinDim::TransformWith(const MbMatrix& geoMatrix, const MbMatrix& annMatrix, const double* angle,
                             bool fixed) {
    MbCartPoint p1;
    if (!ParValue(parPoint1, p1)) {
        p1 = FirstPoint();
        p1.Transform(geoMatrix);
    }
    if (!ParValue(parPoint2, point2)) point2.Transform(geoMatrix);
    double a = 0.0;
    if (fixed) {
        if (angle) {
            a = *angle;
        } else {
            MbDirection d = placement_.GetAxisX();
            d.Transform(annMatrix);
            a = d.DirectionAngle();
        }
    }
    // Has to come before the rebuild, because it scales the present height of the dimension line.
    // A null result leaves that height unscaled.
    std::unique_ptr<double> y(CheckLayoutScaling(1.0, &geoMatrix));
    RebuildByType(&p1, fixed ? &a : nullptr, &annMatrix, y.get());
}

void MdLinDim::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    const double dir = parDir ? parDir->GetValue() : 0.0;
    // Aligned dimensions are passed as not fixed, since their direction follows from the moved
    // points.
    TransformWith(geoMatrix, annMatrix, parDir ? &dir : nullptr, !(linFlags & kAligned));
}

// Returns the scaled height of the dimension line as a new double the caller must delete, or null
// when the layout is not to be rescaled. On the way it also rescales a hand-set text position and
// the shelf, so it should run once per change.
double* MdLinDim::CheckLayoutScaling(double oldScale, const MbMatrix* m) {
    double f = 1.0;
    if (!CalcLayoutScaleFactor(GetView(), oldScale, f, m)) return nullptr;
    MbCartPoint a;
    if (dimLine) dimLine->GetLimitPoint(1, a, nullptr);
    // The scaled percentage is cut toward zero: 25 times 1.5 becomes 37.
    if (flags & kHandPosition) SetTextPosition(std::trunc(textPosition * f));
    ScaleShelf(GetView(), oldScale, &f);
    return new double(a.y * f);
}

void MdLinDim::RebuildAfterRotate(MdAbstractView*) {
    CalcTextPositionAndDimLineExtension(nullptr);
    if (IsGabaritDirty()) CalcGabarit();
}

void MdLinDim::RebuildAfterOwnerParametersChanged(double oldScale) {
    std::unique_ptr<double> y(CheckLayoutScaling(oldScale, nullptr));
    double local = 0.0;
    if (!y) {
        // Runs only when layout scaling has not already adjusted the text position.
        if (TextPlace() == 0) CorrectHandTextPosition(nullptr, oldScale);
        MdAbstractView* v = GetView();
        if (!(linFlags & kAligned) && !dimensionLayoutScaling && oldScale > 2.220446e-16 && v &&
            std::fabs(v->GetScale() - oldScale) > 0.001 && projLine2) {
            MbCartPoint Q, D;
            projLine2->GetLimitPoint(1, Q, nullptr);
            if (dimLine) dimLine->GetLimitPoint(1, D, nullptr);
            const double dy = D.y - Q.y;
            if (std::fabs(D.y) > std::fabs(dy)) {
                local = dy;
                RebuildByType(nullptr, nullptr, nullptr, &local);
                return;
            }
        }
    }
    RebuildByType(nullptr, nullptr, nullptr, y.get());
}

void MdLinDim::ParamCoordChanged() {
    if (!parPoint1 && !parPoint2) return;
    const bool fixed = !(linFlags & kAligned);
    double Y = 0.0;
    bool haveY = false;
    MbCartPoint p1, q;
    const bool hasP1 = ParValue(parPoint1, p1);
    // For a fixed direction, finds how far the second point moves across the measured direction.
    // It must be done while point2 and the placement still hold the old state, since both are
    // overwritten below.
    if (fixed && !(linFlags & kTextOnProjLine) && ParValue(parPoint2, q) && GetView()) {
        const double dy = ModelToLocal(q).y - ModelToLocal(point2).y;
        const double first = hasP1 ? std::fabs(ModelToLocal(p1).y) : 0.0;
        // The dimension line follows the second point only when that point moves across further
        // than the first. If the first stays and the second moves by 5, a line at height 20 goes
        // to 25.
        if (std::fabs(dy) > Math::LengthEps && first + Math::LengthEps < std::fabs(dy) && dimLine) {
            MbCartPoint d;
            dimLine->GetLimitPoint(1, d, nullptr);
            Y = d.y + dy;
            haveY = true;
        }
    }
    ParValue(parPoint2, point2);
    double angle = parDir ? parDir->GetValue() : 0.0;
    // An aligned dimension, or one without a direction parameter, passes no angle. The first takes
    // its direction from the points, the second keeps its present axis.
    RebuildByType(hasP1 ? &p1 : nullptr, fixed && parDir ? &angle : nullptr, nullptr, haveY ? &Y : nullptr);
}

ParPoint* MdLinDim::GetOrCreateParPoint(int index, void* coordinates) {
    if (index != 0 && index != 1) return nullptr;
    ParPoint*& p = index == 0 ? parPoint1 : parPoint2;
    // A new point starts at the present coordinates, so creating it does not move the dimension.
    // With null coordinates the method only looks up.
    if (!p && coordinates) p = new ParPoint(*this, index == 0 ? FirstPoint() : point2);
    return p;
}

// The parameter starts at the present axis angle, so creating it does not turn the dimension.
ParCoord* MdLinDim::GetOrCreateParamDir(bool create) {
    if (!parDir && create) {
        parDir = new ParCoord(*this, placement_.GetAxisX().DirectionAngle());
        parDir->SetIndex(-2);
    }
    return parDir;
}

void MdLinDim::GetUsedCoords(void* coordinates) {
    AddPointCoords(coordinates, parPoint1);
    AddPointCoords(coordinates, parPoint2);
    // The direction of an aligned dimension comes from its points, so a direction parameter is not
    // reported as used.
    if (!(linFlags & kAligned)) AddUsedCoord(coordinates, parDir);
}

// Sets the points, direction and value but builds no lines. InitDimLineAndText adds them once a
// position is known, and therefore does not ask for a recalculation.
void MdLinDim::BaseInit(const MbCartPoint& p1, const MbCartPoint& p2) {
    point2 = p2;
    SetPlaceByDimensionType(p1, nullptr);
    CalculateDimValueAndText(nullptr);
}

// The argument is changed as well: on return it holds the position in local coordinates. Without a
// view nothing is built and it stays as it was.
void MdLinDim::InitDimLineAndText(MbCartPoint& where) {
    MdAbstractView* v = GetView();
    if (!v) return;
    where = ModelToLocal(where);
    const double y = where.y;
    const float x = float(where.x);
    ConstructAllPrimitives(v, false, &y, &x);
}

// Reads the fields in the order Write puts them, with branches for older layouts that lack some of
// them.
void MdLinDim::Read(reader& in, MdLinDim* obj) {
    MdBaseLinDim::Read(in, obj);
    in >> obj->point2.x >> obj->point2.y;
    // The cast restores the sign: the stored bits 0xFFD3 come back as -45.
    obj->obliqueAngle = int16_t(in.readU16());
    obj->projLength = 0;
    const uint32_t v = in.version();
    if (v < kParPointsVersion) {
        // Tells ReadingEnd to derive the aligned flag, which this layout does not supply.
        obj->linFlags |= kOldLayout;
        if (v >= kOldLayoutVersion) in.readU8();
    } else {
        obj->linFlags &= uint8_t(~kOldLayout);
        const uint8_t f = in.readU8();
        obj->linFlags = uint8_t((obj->linFlags & ~kAligned) | (f & kAligned));
        // Points the object already holds are released first, as the reads below overwrite the
        // pointers.
        obj->ReleaseParams();
        obj->parPoint1 = ReadOwnedPoint(in, *obj);
        obj->parPoint2 = ReadOwnedPoint(in, *obj);
        // The direction parameter is not in the stream. It is made again from the axis when the
        // direction is free and both points are parametric.
        if (!(obj->linFlags & kAligned) && obj->parPoint1 && obj->parPoint2) obj->GetOrCreateParamDir(true);
        if (v >= kLengthVersion) {
            obj->projLength = int16_t(in.readU16());
            obj->linFlags = uint8_t((obj->linFlags & ~kTextOnProjLine) | (f & kTextOnProjLine));
            // Returning here keeps the conversion for older layouts from overwriting the flag just
            // read.
            return;
        }
    }
    // Older layouts kept the text-on-extension-line mode in dimension flag 5.
    obj->linFlags =
        uint8_t((obj->linFlags & ~kTextOnProjLine) | ((obj->flags & kBeginSwitched) ? kTextOnProjLine : 0));
    // The bit is cleared once it has been moved to linFlags, so that it does not also act as a
    // switched start.
    obj->flags &= uint8_t(~kBeginSwitched);
}

void MdLinDim::Write(writer& out, const MdLinDim* obj) {
    MdBaseLinDim::Write(out, obj);
    // Clamping makes large values saturate instead of wrapping in 16 bits: 40000 is stored as
    // 32767.
    out << obj->point2.x << obj->point2.y << int16_t(std::clamp(obj->obliqueAngle, -32768, 32767));
    out << uint8_t(obj->linFlags & (kAligned | kTextOnProjLine));
    CheckWriteParPoint(out, obj->parPoint1);
    CheckWriteParPoint(out, obj->parPoint2);
    out << int16_t(std::clamp(obj->projLength, -32768, 32767));
}

// ---- MdLinDim2Obj ----

MdLinDim2Obj::MdLinDim2Obj(MdAbstractView& view, const char* designation) : MdLinDim(view, designation) {
    // With both flags off, the inherited methods treat the direction as fixed rather than taken
    // from the two points.
    linFlags &= uint8_t(~(kAligned | kTextOnProjLine));
}

MdLinDim2Obj::MdLinDim2Obj(const MdLinDim2Obj& other) : TapeBase(other), MdLinDim(other) {}

MdLinDim2Obj::MdLinDim2Obj(TapeInit init) : TapeBase(init), MdLinDim(init) {}

// Releases only the third point; the base destructor handles the other two and the direction.
MdLinDim2Obj::~MdLinDim2Obj() { ReleasePoint(parPoint3, *this); }

void MdLinDim2Obj::WritingBeginEnd(bool begin) {
    MdLinDim::WritingBeginEnd(begin);
    if (parPoint3) parPoint3->CheckSetRegistrableCoords(begin);
}

// The existence of the third point is not enough. It counts when one of its coordinates has an
// index of 0 or more, or when the point is linked to a geometric object.
bool MdLinDim2Obj::IsThirdActive() const {
    if (!parPoint3) return false;
    for (const ParCoord* c : {parPoint3->x, parPoint3->y})
        if (c && c->GetIndex() >= 0) return true;
    return parPoint3->GetLinkedGeomObject() != 0;
}

// The measured direction is perpendicular to the line from the first point to the third. From (0,
// 0) to (0, 10) that line is at 90 degrees, so the angle is 180. The output may be used only when
// the result is true.
bool MdLinDim2Obj::AngleFromThird(double& angle) const {
    if (!IsThirdActive() || !parPoint3->x || !parPoint3->y) return false;
    MbCartPoint p1;
    // The parameter's value is preferred, because the placement may not have been rebuilt from it
    // yet.
    if (!ParValue(parPoint1, p1)) p1 = FirstPoint();
    angle =
        std::atan2(parPoint3->y->GetValue() - p1.y, parPoint3->x->GetValue() - p1.x) + std::numbers::pi / 2;
    return std::isfinite(angle);
}

// Measures the distance of c from the line through a and b, at right angles to it; d says where
// the dimension line goes. The value is recalculated, since the placement is set directly by
// PlaceAt.
void MdLinDim2Obj::Init1(const MbCartPoint& a, const MbCartPoint& b, const MbCartPoint& c,
                         const MbCartPoint& d, MdAbstractView* view) {
    const double ab = std::atan2(b.y - a.y, b.x - a.x);
    const auto t = [&](const MbCartPoint& p) { return Param(MbCartPoint(p.x - a.x, p.y - a.y), ab); };
    // Starts from the end whose projection on the line is nearer to d; a tie takes a. With a (0,
    // 0), b (10, 0) and d (8, 5) the distances are 8 and 2, so b is chosen.
    const MbCartPoint p1 = std::fabs(t(d) - t(b)) < std::fabs(t(d) - t(a)) ? b : a;
    point2 = c;
    double angle = ab + std::numbers::pi / 2;
    // Turns the axis toward c. With the line along x and c below it the projection is negative, so
    // 90 degrees becomes 270.
    if (Param(MbCartPoint(c.x - p1.x, c.y - p1.y), angle) < 0) angle += std::numbers::pi;
    PlaceAt(p1, angle);
    const MbCartPoint where = ModelToLocal(d);
    const double y = where.y;
    const float x = float(where.x);
    ConstructAllPrimitives(ViewOf(view), true, &y, &x);
}

void MdLinDim2Obj::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    double angle = 0.0;
    // The direction is passed as fixed in either case. Without an active third point the present
    // axis is turned by annMatrix.
    TransformWith(geoMatrix, annMatrix, AngleFromThird(angle) ? &angle : nullptr, true);
}

void MdLinDim2Obj::ParamCoordChanged() {
    if (!parPoint1 && !parPoint2 && !parPoint3) return;
    MbCartPoint p1;
    if (!ParValue(parPoint1, p1)) p1 = FirstPoint();
    ParValue(parPoint2, point2);
    double angle = 0.0;
    const bool has = AngleFromThird(angle);
    // Without an active third point the present axis stays. No height is passed, so the dimension
    // line keeps its local height.
    RebuildByType(&p1, has ? &angle : nullptr, nullptr, nullptr);
}

bool MdLinDim2Obj::CalculateP3(MbCartPoint& out) const {
    MdAbstractView* v = GetView();
    if (!v) return false;
    // One unit along the local y axis, seen from the first point, is square to the measured
    // direction. AngleFromThird therefore gets back the present direction, up to half a turn, from
    // a point created here.
    out = MbCartPoint(0, 1);
    out.Transform(placement_.LocalToWorld());
    out.Transform(v->GetModelMatrixInto());
    return true;
}

ParPoint* MdLinDim2Obj::GetOrCreateParPoint(int index, void* coordinates) {
    // Indexes 0 and 1 belong to the base, and only 2 is the third point.
    if (index != 2) return MdLinDim::GetOrCreateParPoint(index, coordinates);
    MbCartPoint p;
    if (!parPoint3 && coordinates && CalculateP3(p)) parPoint3 = new ParPoint(*this, p);
    return parPoint3;
}

void MdLinDim2Obj::GetUsedCoords(void* coordinates) {
    MdLinDim::GetUsedCoords(coordinates);
    // An inactive third point does not steer the direction, so its coordinates are not reported.
    if (IsThirdActive()) AddPointCoords(coordinates, parPoint3);
}

void MdLinDim2Obj::Read(reader& in, MdLinDim2Obj* obj) {
    // Skips MdLinDim::Read on purpose, because this class stores neither an oblique angle nor a
    // flag byte and the base reader would run out of step.
    MdBaseLinDim::Read(in, obj);
    in >> obj->point2.x >> obj->point2.y;
    obj->obliqueAngle = 0;
    obj->linFlags = 0;
    obj->projLength = 0;
    const uint32_t v = in.version();
    if (v < kParPointsVersion) {
        // The older layout has one more 16-bit field, which is read only to move past it.
        in.readU16();
        return;
    }
    obj->ReleaseParams();
    ReleasePoint(obj->parPoint3, *obj);
    obj->parPoint1 = ReadOwnedPoint(in, *obj);
    obj->parPoint2 = ReadOwnedPoint(in, *obj);
    obj->parPoint3 = ReadOwnedPoint(in, *obj);
    if (v >= kLengthVersion) obj->projLength = int16_t(in.readU16());
}

// The order has to match Read above: the second point, three parametric points, then the extension
// line length clamped to 16 bits.
void MdLinDim2Obj::Write(writer& out, const MdLinDim2Obj* obj) {
    MdBaseLinDim::Write(out, obj);
    out << obj->point2.x << obj->point2.y;
    CheckWriteParPoint(out, obj->parPoint1);
    CheckWriteParPoint(out, obj->parPoint2);
    CheckWriteParPoint(out, obj->parPoint3);
    out << int16_t(std::clamp(obj->projLength, -32768, 32767));
}
