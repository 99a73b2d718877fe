#pragma once
// Polylines, object type 3: the plain form MdPolyline (abstract; the kernel
// polyline is its own drawing polygon, so there is no polygon cache), the
// geometric MdGeoPolyline (no parametric points, constraints or drawing
// bits, only the control part) and the annotation MdAnnPolyline, whose
// triangle-arrow terminators shorten the line under them while it paints.
//
// Stream forms: u8 layer, u16 style, the MbPolyline in place; the
// annotation form continues with the annotation block.
#include "drawing/model/curve_obj.h"
#include "drawing/shapes/annotation_curve.h"
#include "drawing/shapes/control_curve.h"
#include "drawing/shapes/curve_frame.h"
#include "geometry/splines/polyline.h"

class MdPolyline : public TaCurve {
public:
    MdPolyline(const MbPolyline& p, const WsStyleId& style) : TaCurve(style), polyline(p) {}
    explicit MdPolyline(const WsStyleId& style) : TaCurve(style) {}
    MdPolyline(const SArray<MbCartPoint>& points, bool closed, const WsStyleId& style)
        : TaCurve(style), polyline(points, closed) {}
    MdPolyline(const MdPolyline& other) : TapeBase(other), TaCurve(other), polyline(other.polyline) {}
    explicit MdPolyline(TapeInit init);

    // The curve part, and the points and closed flag of another polyline.
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_Polyline; }
    // The start (which 1) or the end; index -1.
    bool GetLimitPoint(int which, MbCartPoint& point, int* index) const override;
    const MbCurve2D* GetConstMathCurve() const override { return &polyline; }
    MbCurve2D* GetMathCurve() override { return &polyline; }

    static void Read(reader& in, MdPolyline* obj);
    static void Write(writer& out, const MdPolyline* obj);

    MbPolyline polyline;
};

class MdGeoPolyline : public MdPolyline, public SpecControlCurve {
public:
    MdGeoPolyline(const MbPolyline& p, const WsStyleId& style) : MdPolyline(p, style) {}
    explicit MdGeoPolyline(const WsStyleId& style) : MdPolyline(style) {}
    // The control part is not copied.
    MdGeoPolyline(const MdGeoPolyline& other) : TapeBase(other), MdPolyline(other), SpecControlCurve() {}
    explicit MdGeoPolyline(TapeInit init) : TapeBase(init), MdPolyline(init) {}

    PrObject* Duplicate() const override { return new MdGeoPolyline(*this); }
    void Put() override;
    bool WillDraw() override { return curve_frame::WillDrawCurve(polyline, true); }
    double GetMathCurveParam(bool start) const override {
        return start ? polyline.GetTMin() : polyline.GetTMax();
    }

    static void Read(reader& in, MdGeoPolyline* obj) { MdPolyline::Read(in, obj); }
    static void Write(writer& out, const MdGeoPolyline* obj) { MdPolyline::Write(out, obj); }
};

class MdAnnPolyline : public MdPolyline, public MdAnnCurve {
public:
    // No terminators.
    MdAnnPolyline(const SArray<MbCartPoint>& points, bool closed, const WsStyleId& style)
        : MdPolyline(points, closed, style) {}
    MdAnnPolyline(const MbPolyline& p, const WsStyleId& style) : MdPolyline(p, style) {}
    explicit MdAnnPolyline(const WsStyleId& style) : MdPolyline(style) {}
    // An open polyline of the thin line (number 1) with these terminators.
    MdAnnPolyline(const SArray<MbCartPoint>& points, const WsStyleId& begin, const WsStyleId& end);
    MdAnnPolyline(const WsStyleId& begin, const WsStyleId& end);
    MdAnnPolyline(const MdAnnPolyline& other) : TapeBase(other), MdPolyline(other), MdAnnCurve(other) {}
    explicit MdAnnPolyline(TapeInit init) : TapeBase(init), MdPolyline(init), MdAnnCurve(init) {}

    PrObject* Duplicate() const override { return new MdAnnPolyline(*this); }
    // The plain part; the terminators and hide pairs too from another
    // annotation curve.
    void Assign(const PrObject& other) override;
    int GetType() const override { return mdk_Annotation; }
    // The polyline with its terminators; a triangle arrow on a solid line
    // shortens the line under it by its height, when the first (last)
    // stretch is that long. The hide pairs play no part.
    void Put() override;
    bool WillDraw() override { return curve_frame::WillDrawCurve(polyline, false); }
    MbCurve2D* GetAnnMathCurve() override { return &polyline; }

    static void Read(reader& in, MdAnnPolyline* obj);
    static void Write(writer& out, const MdAnnPolyline* obj);
};
