#pragma once
// Point objects: a position marked by a system symbol turned by a direction.
// MdPoint is the plain form, MdGeoPoint the point a user places (tied to the
// constraint model by one parametric point), MdAnnPoint the annotation form.
// Symbol 50 of kind 0 means no symbol.
//
// Stream forms: the MdPoint part is u8 layer, f64 position x, y, f64
// direction x, y, u16 symbol. "MdGeoPoint" adds the parametric point (from
// 0x05400001 on); "MdAnnPoint" nothing.
#include "drawing/shapes/curve_frame.h"
#include "geometry/curves/mb_cart_point.h"

class GrPen;
class MdAbstractView;

class MdPoint : public TaSimpObj {
public:
    MdPoint(const MbCartPoint& position, const WsStyleId& symbol, MdObjOwner* owner)
        : TaSimpObj(owner, 0), position(position), symbol(symbol) {}
    MdPoint(const MdPoint& other)
        : TapeBase(other), TaSimpObj(other), position(other.position), direction(other.direction),
          symbol(other.symbol) {}
    explicit MdPoint(TapeInit init) : TapeBase(init), TaSimpObj(init), symbol(0xFFFF) {}

    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_Point; }
    // No symbol: number 50 of kind 0.
    bool IsDegenerate() override;
    // No filter test: WillDraw, the symbol's pen, Put.
    void Out() override;

    // Whether the symbol may show inside the clip of the object's kind.
    virtual bool WillDraw();
    virtual void Put() = 0;

    // The symbol's pen in the symbol bank.
    GrPen* GetPen() const;
    // The symbol's extent placed at `at` at the scale; a geometric point's
    // extent is divided by its view's scale. False when the symbol has none.
    bool GetSymbolGabarit(const MbCartPoint& at, MbRect& rect, float scale) const;

    static void Read(reader& in, MdPoint* obj);
    static void Write(writer& out, const MdPoint* obj);

    MbCartPoint position;
    MbDirection direction{1.0, 0.0};
    WsStyleId symbol;

protected:
    // position strictly inside r widened by LengthEps, r not empty.
    bool InsideRect(const MbRect& r) const;
};

class MdGeoPoint : public MdPoint, public MdParObj {
public:
    // position (0, 0) and the first point symbol when null; owned by view.
    MdGeoPoint(const MbCartPoint* position, const WsStyleId* symbol, MdAbstractView* view);
    // Without the parametric point.
    MdGeoPoint(const MdGeoPoint& other) : TapeBase(other), MdPoint(other), MdParObj() {}
    explicit MdGeoPoint(TapeInit init) : TapeBase(init), MdPoint(init) {}
    ~MdGeoPoint() override;

    PrObject* Duplicate() const override { return new MdGeoPoint(*this); }
    void Assign(const PrObject& other) override;
    bool IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool exact) override;
    void WritingBeginEnd(bool begin) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void GetUsedCoords(void* coordinates) override;
    void ParamCoordChanged() override;
    ParPoint* GetOrCreateParPoint(int index, void* constraints) override;
    void AddYourGabaritTo(MbRect& r) override;
    void Put() override;

    ParPoint* Point() const { return point; }

    static void Read(reader& in, MdGeoPoint* obj);
    static void Write(writer& out, const MdGeoPoint* obj);

private:
    ParPoint* point = nullptr;
};

class MdAnnPoint : public MdPoint {
public:
    MdAnnPoint(const MbCartPoint& position, const WsStyleId& symbol, MdObjOwner* owner = nullptr)
        : MdPoint(position, symbol, owner) {}
    MdAnnPoint(const MdAnnPoint& other) : TapeBase(other), MdPoint(other) {}
    explicit MdAnnPoint(TapeInit init) : TapeBase(init), MdPoint(init) {}

    PrObject* Duplicate() const override { return new MdAnnPoint(*this); }
    int GetType() const override { return mdk_Annotation; }
    bool IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool exact) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void AddYourGabaritTo(MbRect& r) override;
    void Put() override;

    static void Read(reader& in, MdAnnPoint* obj) { MdPoint::Read(in, obj); }
    static void Write(writer& out, const MdAnnPoint* obj) { MdPoint::Write(out, obj); }
};
