#pragma once
// Curve objects: drawing objects that are one kernel curve stroked with a
// line style, and the polygon cache the painters reuse between paints.
//
// TaCurve holds a WsStyleId; the kernel curve is the subclass's and reached
// through GetMathCurve / GetConstMathCurve. Curves whose hidden-line state is
// known hand their visible and hidden parts out through
// GetMathCurveAndBitsArrays; every extent and visibility question then walks
// both arrays.
//
// Stream form: u8 layer; u16 style. Writing replaces a style of a document
// (kind 2) or a hatch library (kind 3) by the id the bank resolves it to,
// and the object keeps the resolved id.
//
// MdCurveWithPolygon adds the cache of the curve's approximating polygon.
// The cache is never stored: Transform empties it, MoveVect moves it along,
// and the painters rebuild it when the sag they need changes by more than
// 0.001. Its polygon is made when a painter first asks for it, so a curve
// that is never painted through its cache (arcs and circles, which the
// painters draw straight from the kernel curve) carries a pointer, not a
// polygon.
#include <memory>

#include "drawing/model/view_obj.h"
#include "documents/style_id.h"
#include "geometry/curves/mb_polygon.h"
#include "gui/pens.h"

class MbCurve2D;

class MdDrawPolygon : public MbPolygon {
public:
    MdDrawPolygon() = default;
    MdDrawPolygon(const MdDrawPolygon& other) = default;
    MdDrawPolygon& operator=(const MdDrawPolygon& other) {
        MbPolygon::operator=(other);
        sag = other.sag;
        length = other.length;
        flags = other.flags;
        return *this;
    }

    // The length of the polyline through the points.
    void CalculateLength();
    // Empties the points and releases their storage.
    void Flush() {
        HardFlushPoints();
        length = 0.0;
    }
    // Empties the points, keeping the storage.
    void FlushPoints() {
        SimpleFlushPoints();
        length = 0.0;
    }
    bool IsDisabled() const { return flags & 1; }

    double sag = 0.0;
    double length = 0.0;
    uint8_t flags = 0; // bit 0: the cache is off for this curve
};

// The polygon cache of one curve: the switch-off bit and, once a painter has
// asked for it, the polygon. Emptying it (Flush) releases the polygon.
class MdPolygonCache {
public:
    MdPolygonCache() = default;
    MdPolygonCache(const MdPolygonCache& other) { *this = other; }
    MdPolygonCache& operator=(const MdPolygonCache& other);

    // The polygon to paint through, made on first use; null while the cache
    // is switched off.
    MdDrawPolygon* ForPainting();
    // The polygon when one was made (null otherwise).
    const MdDrawPolygon* Get() const { return polygon_.get(); }
    uint32_t Count() const { return polygon_ ? polygon_->Count() : 0; }
    MbCartPoint GetPoint(uint32_t i) const { return polygon_->GetPoint(i); }
    bool IsDisabled() const { return disabled_; }
    // Switching off also empties the points.
    void SetDisabled(bool disabled);
    void Flush() { polygon_.reset(); }
    void FlushPoints() {
        if (polygon_) polygon_->FlushPoints();
    }
    void Move(const MbVector& v) {
        if (polygon_) polygon_->Move(v);
    }

private:
    std::unique_ptr<MdDrawPolygon> polygon_;
    bool disabled_ = false;
};

class TaCurve : public TaSimpObj {
public:
    explicit TaCurve(const WsStyleId& style) : TaSimpObj(nullptr, 0), style(style) {}
    TaCurve(const TaCurve& other) : TapeBase(other), TaSimpObj(other), style(other.style) {}
    explicit TaCurve(TapeInit init) : TapeBase(init), TaSimpObj(init) {}

    // ---- the object protocol ----
    void Assign(const PrObject& other) override;
    bool IsDegenerate() override;
    bool IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool exact) override;
    void AddYourGabarit(MdCalcGabData& data) override;
    void Out() override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void AddYourGabaritTo(MbRect& r) override;
    void CalcViewedGab(MdCalcGabData& data, GrFilter* filter) override;
    bool ExistFilling() const override;

    // ---- curves ----
    // Paints the curve through the curve painters.
    virtual void Put() = 0;
    virtual void MoveVect(const MbVector& v);
    // The whole curve; with hidden-line parts known, hasParts is set and the
    // arrays are given (hidden parts only when the owner shows them).
    virtual const MbCurve2D* GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                                       const RPArray<MbCurve2D>*& hidden) const {
        hasParts = false;
        visible = hidden = nullptr;
        return GetConstMathCurve();
    }
    virtual const MbCurve2D* GetConstMathCurve() const = 0;
    virtual MbCurve2D* GetMathCurve() = 0;
    virtual void SetEnablePolygon(bool) {}
    virtual void FlushPolygon() {}
    virtual bool WillDraw() = 0;

    // ---- parametric curves ----
    // The curve's start (which 1) or end point; index receives the parametric
    // point that stands for it, -1 when none. The base knows no ends: false.
    virtual bool GetLimitPoint(int which, MbCartPoint& point, int* index) const;
    // The constraint equations (contract of Constraint::CalculateDerives):
    // the point's coordinate on the axis (0 x, else y) lies at fraction t of
    // the curve; the point lies on the curve. A curve without them: false,
    // nothing written.
    virtual bool PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs,
                                double& residual, int& maxIndex);
    virtual bool PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex);
    // The curve coordinates the equations read; by default GetUsedCoords.
    virtual void GetDerivedCoordsPointOnPercent(const ParPoint& point, unsigned char axis, void* coordinates);
    virtual void GetDerivedCoordsPointOn(void* coordinates);
    virtual void GetDerivedCoordsTangent(void* coordinates);
    // Makes every parametric coordinate of the curve (constraints: the
    // RPArray<Constraint> that takes the fixing constraints, may be null).
    virtual void CreateAllParCoords(void* constraints);

    // ---- non-virtual ----
    GrPen* GetPen() const;
    bool IsClosed() const;
    bool GetMiddlePoint(MbCartPoint& p) const;
    MbCurve2D* DuplicateMathCurve() const;
    // False only for the invisible auxiliary style (kind 1, number 1).
    bool IsVisibleStyle() const;
    bool ExistPictureInStyle() const;
    bool YouOrOwnerExistInList(const List<MdViewObj>& list) const;
    bool YouOrOwnerExistInArray(const PArray<MdViewObj>& array) const;
    // Whether the curve passes the filter.
    bool PassesFilter(const GrFilter& filter) const;

    static void Read(reader& in, TaCurve* obj);
    // Resolves the style first (see above); the object keeps the resolved id.
    static void Write(writer& out, const TaCurve* obj);

    // The pen the view modules use; colour 0, width 1, style 0.
    static DCPen pen;

    WsStyleId style;

private:
    // Every kernel curve of the object: the whole curve, or both part arrays.
    template <class F>
    bool ForEachCurve(F f) const;
};

class MdCurveWithPolygon : public TaCurve {
public:
    using TaCurve::TaCurve;
    MdCurveWithPolygon(const MdCurveWithPolygon& other) = default;

    void Assign(const PrObject& other) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void MoveVect(const MbVector& v) override;
    void SetEnablePolygon(bool enable) override;
    void FlushPolygon() override { polygon.Flush(); }

    static void Read(reader& in, MdCurveWithPolygon* obj) { TaCurve::Read(in, obj); }
    static void Write(writer& out, const MdCurveWithPolygon* obj) { TaCurve::Write(out, obj); }

    MdPolygonCache polygon;
};

// Reads the pointer to a curve of the view that an object follows without
// owning it (the base curve of a sign, a hatch's associated curves): a
// geometric curve of the view (anything else is bad format). A curve
// that this read created without the shared mark can never be claimed by its
// view, so it is dropped (null) rather than left unowned; present tells
// whether the stream held an object at all.
TaCurve* ReadBaseCurve(reader& in, bool& present);
// Lists such a curve among the loose parts of the object that follows it (a
// refused object takes it along when it came in with its record).
inline void ListBaseCurve(std::vector<TapeBase*>& parts, TaCurve* base) {
    if (base) parts.push_back(base);
}
