/*
 * Implements the behaviour shared by curve objects: extents, visibility, painting, moving, style
 * lookup and storage, all built on the kernel curve a subclass supplies. Questions about extent
 * and visibility go through ForEachCurve, which hides whether the curve is whole or split into
 * visible and hidden parts. Painting asks the filter first, then WillDraw, then sets the pen and
 * hands over to Put. Changes to the kernel curve must be followed by the matching change to the
 * cached polygon, which MdCurveWithPolygon does in Transform and MoveVect.
 */
#include "drawing/model/curve_obj.h"

#include "drawing/model/abstract_view.h"
#include "drawing/model/curve_styles.h"
#include "drawing/model/draw_tool.h"
#include "drawing/model/painters.h"
#include "geometry/curves/curve_2d.h"
#include "gui/pen_cache.h"
#include "storage/iobuf.h"

DCPen TaCurve::pen{0, 1, 0};

// ---- polygon cache ----

void MdDrawPolygon::CalculateLength() {
    // The sum is taken along the segments, so points (0,0), (3,0), (3,4) give 3 + 4 = 7. Fewer
    // than two points leave it at zero.
    length = 0.0;
    const uint32_t n = Count();
    if (n < 2) return;
    MbCartPoint a = GetPoint(0);
    for (uint32_t i = 1; i < n; ++i) {
        const MbCartPoint b = GetPoint(i);
        length += a.DistanceToPoint(b);
        a = b;
    }
}

// ---- TaCurve ----

template <class F>
bool TaCurve::ForEachCurve(F f) const {
    // The callback steers the walk: returning true stops it and becomes the result, returning
    // false goes on to the next curve. Visibility tests use the early stop, extent sums return
    // false to reach every curve. When parts are known the whole curve is not visited, and null
    // arrays or entries are skipped.
    bool hasParts = false;
    const RPArray<MbCurve2D>* visible = nullptr;
    const RPArray<MbCurve2D>* hidden = nullptr;
    const MbCurve2D* whole = GetMathCurveAndBitsArrays(hasParts, visible, hidden);
    if (!hasParts) return whole && f(*whole);
    for (const RPArray<MbCurve2D>* parts : {visible, hidden})
        if (parts)
            for (const MbCurve2D* c : *parts)
                if (c && f(*c)) return true;
    return false;
}

void TaCurve::Assign(const PrObject& other) {
    MdViewObj::Assign(other);
    // A source that is not a curve still passes its base part on; the style then stays as it was.
    if (const auto* curve = dynamic_cast<const TaCurve*>(&other)) style = curve->style;
}

bool TaCurve::IsDegenerate() {
    const MbCurve2D* c = GetConstMathCurve();
    return c && c->IsDegenerate();
}

bool TaCurve::IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool exact) {
    const MbRect& r = GetType() == mdk_Geometric ? geoRect : annRect;
    return ForEachCurve([&](const MbCurve2D& c) { return c.IsVisibleInRect(r, exact); });
}

void TaCurve::AddYourGabarit(MdCalcGabData& data) {
    const bool geometric = GetType() == mdk_Geometric;
    // Geometry and annotation have separate matrices in the calculation data, so the object's kind
    // picks the one its extent is measured with.
    const MbMatrix& m = data.Last(geometric);
    ForEachCurve([&](const MbCurve2D& c) {
        c.AddYourGabaritMtr(data.gabarit, m);
        return false;
    });
    if (data.withPictures)
        if (const MbCurve2D* c = GetConstMathCurve()) AddPicturesGabarit(style, *c, data, geometric);
}

void TaCurve::AddYourGabaritTo(MbRect& r) {
    ForEachCurve([&](const MbCurve2D& c) {
        c.AddYourGabaritTo(r);
        return false;
    });
}

bool TaCurve::GetLimitPoint(int, MbCartPoint&, int* index) const {
    if (index) *index = -1;
    return false;
}

bool TaCurve::PointOnPercent(double, ParPoint&, unsigned char, double*, double&, int&) { return false; }

bool TaCurve::PointOn(ParPoint&, double*, double&, int&) { return false; }

void TaCurve::GetDerivedCoordsPointOnPercent(const ParPoint&, unsigned char, void* coordinates) {
    GetUsedCoords(coordinates);
}

void TaCurve::GetDerivedCoordsPointOn(void* coordinates) { GetUsedCoords(coordinates); }

void TaCurve::GetDerivedCoordsTangent(void* coordinates) { GetUsedCoords(coordinates); }

void TaCurve::CreateAllParCoords(void*) {}

bool TaCurve::PassesFilter(const GrFilter& filter) const { return filter.IsStyle(style); }

void TaCurve::CalcViewedGab(MdCalcGabData& data, GrFilter* filter) {
    if (filter && !PassesFilter(*filter)) return;
    AddYourGabarit(data);
}

void TaCurve::Out() {
    GrFilter* filter = GrDraw::Tool ? GrDraw::Tool->GetFilter() : nullptr;
    // A rejected curve leaves before WantPen, so the current pen is changed only for curves that
    // go on to Put.
    if (filter && !PassesFilter(*filter)) return;
    if (!WillDraw()) return;
    if (GrPen* p = GetPen()) WantPen(*p);
    Put();
}

void TaCurve::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    // The kind chooses the matrix: a geometric curve takes geoMatrix, others take annMatrix.
    if (MbCurve2D* c = GetMathCurve()) c->Transform(GetType() == mdk_Geometric ? geoMatrix : annMatrix);
}

void TaCurve::MoveVect(const MbVector& v) {
    if (MbCurve2D* c = GetMathCurve()) c->Move(v);
}

bool TaCurve::ExistFilling() const { return GrCurveStylesBank::Get()->ExistFilling(style); }

GrPen* TaCurve::GetPen() const { return GrCurveStylesBank::Get()->GetPen(style); }

bool TaCurve::IsClosed() const {
    const MbCurve2D* c = GetConstMathCurve();
    return c && c->IsClosed();
}

bool TaCurve::GetMiddlePoint(MbCartPoint& p) const {
    const MbCurve2D* c = GetConstMathCurve();
    return c && c->GetMiddlePoint(p);
}

MbCurve2D* TaCurve::DuplicateMathCurve() const {
    const MbCurve2D* c = GetConstMathCurve();
    return c ? c->Duplicate() : nullptr;
}

bool TaCurve::IsVisibleStyle() const { return style != WsStyleId(1, WsStyleId::wsBankStyle); }

bool TaCurve::ExistPictureInStyle() const {
    GrDashCurveData* dash = GrCurveStylesBank::Get()->GetDash(style);
    return dash && dash->ExistPicture();
}

bool TaCurve::YouOrOwnerExistInList(const List<MdViewObj>& list) const {
    // Climbs from the curve through its owners and stops at the first one listed. An owner that
    // does not convert to an object ends the climb, as does a missing owner.
    const MdViewObj* obj = this;
    while (obj) {
        if (list.IsExist(obj)) return true;
        MdObjOwner* owner = obj->GetOwner();
        obj = owner ? owner->ConvertToObj() : nullptr;
    }
    return false;
}

bool TaCurve::YouOrOwnerExistInArray(const PArray<MdViewObj>& array) const {
    const MdViewObj* obj = this;
    while (obj) {
        if (array.IndexOf(obj) >= 0) return true;
        MdObjOwner* owner = obj->GetOwner();
        obj = owner ? owner->ConvertToObj() : nullptr;
    }
    return false;
}

void TaCurve::Read(reader& in, TaCurve* obj) {
    TaSimpObj::Read(in, obj);
    in >> obj->style;
}

void TaCurve::Write(writer& out, const TaCurve* obj) {
    TaSimpObj::Write(out, obj);
    const WsStyleId::WsStyleType kind = obj->style.GetType();
    // These two kinds are resolved before the id goes out, so the stream and the object hold the
    // same id afterwards. Ids of other kinds are written unchanged.
    if (kind == WsStyleId::wsLocalStyle || kind == WsStyleId::wsHiddenStyle)
        const_cast<TaCurve*>(obj)->style = GrCurveStylesBank::Get()->GetUserId(obj->style);
    out << obj->style;
}

// ---- MdCurveWithPolygon ----

void MdCurveWithPolygon::Assign(const PrObject& other) {
    TaCurve::Assign(other);
    if (const auto* curve = dynamic_cast<const MdCurveWithPolygon*>(&other)) polygon = curve->polygon;
}

void MdCurveWithPolygon::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    TaCurve::Transform(geoMatrix, annMatrix);
    // The cached points belong to the curve before the transformation, so they are dropped and not
    // transformed.
    polygon.Flush();
}

void MdCurveWithPolygon::MoveVect(const MbVector& v) {
    TaCurve::MoveVect(v);
    // A shift keeps the shape, so the points can be moved by the same vector and need no
    // rebuilding.
    polygon.Move(v);
}

void MdCurveWithPolygon::SetEnablePolygon(bool enable) { polygon.SetDisabled(!enable); }

// ---- MdPolygonCache ----

MdPolygonCache& MdPolygonCache::operator=(const MdPolygonCache& other) {
    // The copy is deep: two caches never share a polygon. An existing polygon is reused for the
    // new contents, and a source without one releases it here.
    if (this == &other) return *this;
    disabled_ = other.disabled_;
    if (!other.polygon_)
        polygon_.reset();
    else if (polygon_)
        *polygon_ = *other.polygon_;
    else
        polygon_ = std::make_unique<MdDrawPolygon>(*other.polygon_);
    return *this;
}

MdDrawPolygon* MdPolygonCache::ForPainting() {
    if (disabled_) return nullptr;
    if (!polygon_) polygon_ = std::make_unique<MdDrawPolygon>();
    return polygon_.get();
}

void MdPolygonCache::SetDisabled(bool disabled) {
    disabled_ = disabled;
    // The switch is kept twice, in the cache and in bit 0 of the polygon's flags, and both must
    // change together. Flags 6 become 7 when switched off and 6 again when switched on; the other
    // bits are kept.
    if (polygon_) polygon_->flags = uint8_t(disabled ? (polygon_->flags | 1u) : (polygon_->flags & ~1u));
    if (disabled) FlushPoints();
}

TaCurve* ReadBaseCurve(reader& in, bool& present) {
    // The object count before the read is what drop needs to undo the read below.
    const std::size_t before = in.objects().Count();
    TapeBase* obj = in.readObjectPointer();
    present = obj != nullptr;
    auto* curve = dynamic_cast<TaCurve*>(obj);
    // Signs stand on the view's geometry; an annotation's own line there
    // would be deleted under the sign when its owner rebuilds.
    const bool usable = curve && curve->GetType() == mdk_Geometric;
    // An object of the wrong sort marks the stream as bad even when it existed before this read; a
    // null pointer is accepted and gives null with present false.
    if (obj && !usable) in.setState(iobuf::kBadFormat);
    // Only an object created by this read may be dropped. One that was there earlier is left
    // alone, whether it is returned or refused.
    if (obj && in.createdLast(obj) && (!usable || !obj->shared)) {
        in.drop(obj, before);
        return nullptr;
    }
    return usable ? curve : nullptr;
}
