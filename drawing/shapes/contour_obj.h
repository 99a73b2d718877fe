#pragma once
// Contours, object type 10: MdGeoContour holds a chain of kernel curves as
// one MbContour drawn in one style, with the drawing bits of hidden-line
// processing and the control part; no parametric points. The regular polygon
// and the rectangle derive from it (polygon_obj.h).
//
// Stream form "MdGeoContour": u8 layer, u16 style, the contour's object
// pointer, and from 0x05900050 the drawing bits. Anything but a contour
// where the contour belongs is refused as bad format.
#include "drawing/shapes/control_curve.h"
#include "drawing/shapes/curve_frame.h"

class MbContour;

class MdGeoContour : public MdCurveWithPolygon, public SpecControlCurve, public MdCurveDrawingBits {
public:
    // Takes the contour made on the heap and becomes its holder.
    MdGeoContour(MbContour* contour, const WsStyleId& style);
    // A duplicate of the other's contour and its control state; no drawing
    // bits.
    MdGeoContour(const MdGeoContour& other);
    explicit MdGeoContour(TapeInit init);
    ~MdGeoContour() override;

    PrObject* Duplicate() const override { return new MdGeoContour(*this); }
    // The curve part; from another contour object also its control part and
    // a duplicate of its contour. The drawing bits stay.
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_Contour; }
    // Whether a segment is visible in the first rectangle.
    bool IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool exact) override;
    // The bits, else the whole contour (never through the polygon cache).
    void Put() override;
    // The start (which 1) or the end; index -1.
    bool GetLimitPoint(int which, MbCartPoint& point, int* index) const override;
    const MbCurve2D* GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                               const RPArray<MbCurve2D>*& hidden) const override;
    const MbCurve2D* GetConstMathCurve() const override;
    MbCurve2D* GetMathCurve() override;
    bool WillDraw() override;
    double GetMathCurveParam(bool start) const override;

    PArray<MbCurve2D>* GetVisibleBitsIfExistInvisible() const {
        return MdCurveDrawingBits::GetVisibleBitsIfExistInvisible(GetOwner());
    }
    MbContour* Contour() const { return contour_; }

    static void Read(reader& in, MdGeoContour* obj);
    static void Write(writer& out, const MdGeoContour* obj);

protected:
    // Takes a reference to the contour; the previous one is let go.
    void SetContour(MbContour* contour);

private:
    MbContour* contour_ = nullptr;
};
