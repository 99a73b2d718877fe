#pragma once
// Line segment objects in the three forms of curve objects (curve_frame.h):
// MdLineSeg the plain form, MdGeoLineSeg the segment a user draws with its
// two ends tied to the constraint model, MdAnnLineSeg the segment inside
// annotations and dimensions with terminators and hidden stretches.
//
// Stream forms:
//   MdLineSeg part: u8 layer, u16 style, the MbLineSeg in place.
//   "MdGeoLineSeg": the plain part, the start and end parametric points
//     (from 0x05400001 on), the drawing bits (from 0x0590002A on).
//   "MdAnnLineSeg": the plain part, the annotation block.
#include "drawing/shapes/annotation_curve.h"
#include "drawing/shapes/curve_frame.h"
#include "geometry/curves/line_seg.h"

class MdAbstractView;

class MdLineSeg : public TaCurve {
public:
    explicit MdLineSeg(const WsStyleId& style) : TaCurve(style) {}
    MdLineSeg(const MbLineSeg& segment, const WsStyleId& style) : TaCurve(style), seg(segment) {}
    MdLineSeg(const MdLineSeg& other) : TapeBase(other), TaCurve(other), seg(other.seg) {}
    explicit MdLineSeg(TapeInit init) : TapeBase(init), TaCurve(init), seg(init) {}

    // The style, then the other segment's line, range and sense.
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_LineSeg; }
    // 1 the start, any other value the end; no parametric point (-1).
    bool GetLimitPoint(int which, MbCartPoint& point, int* index) const override;
    const MbCurve2D* GetConstMathCurve() const override { return &seg; }
    MbCurve2D* GetMathCurve() override { return &seg; }

    // From the first point to the second (direction (1, 0) when they meet).
    virtual void Init(const MbCartPoint& first, const MbCartPoint& second);
    // From start at the angle over the length (negative: backwards).
    virtual void Init(const MbCartPoint& start, double length, double angle);

    static void Read(reader& in, MdLineSeg* obj);
    static void Write(writer& out, const MdLineSeg* obj);

    MbLineSeg seg;
};

class MdGeoLineSeg : public MdLineSeg, public MdParObj, public MdCurveDrawingBits {
public:
    MdGeoLineSeg(const WsStyleId& style, MdAbstractView* view);
    MdGeoLineSeg(const MbCartPoint& first, const MbCartPoint& second, const WsStyleId& style,
                 MdAbstractView* view);
    MdGeoLineSeg(const MbLineSeg& segment, const WsStyleId& style, MdAbstractView* view);
    // The style, layer and segment; no points, no drawing bits.
    MdGeoLineSeg(const MdGeoLineSeg& other)
        : TapeBase(other), MdLineSeg(other), MdParObj(), MdCurveDrawingBits() {}
    explicit MdGeoLineSeg(TapeInit init) : TapeBase(init), MdLineSeg(init) {}
    ~MdGeoLineSeg() override;

    PrObject* Duplicate() const override { return new MdGeoLineSeg(*this); }
    void Assign(const PrObject& other) override;
    void WritingBeginEnd(bool begin) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void GetUsedCoords(void* coordinates) override;
    void ParamCoordChanged() override;
    ParPoint* GetOrCreateParPoint(int index, void* constraints) override;
    void Put() override;
    bool GetLimitPoint(int which, MbCartPoint& point, int* index) const override;
    const MbCurve2D* GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                               const RPArray<MbCurve2D>*& hidden) const override;
    bool PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs, double& residual,
                        int& maxIndex) override;
    bool PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) override;
    void GetDerivedCoordsPointOnPercent(const ParPoint& point, unsigned char axis,
                                        void* coordinates) override;
    void CreateAllParCoords(void* constraints) override;
    bool WillDraw() override { return curve_frame::WillDrawCurve(seg, true); }

    ParPoint* StartPoint() const { return startPoint; }
    ParPoint* EndPoint() const { return endPoint; }

    static void Read(reader& in, MdGeoLineSeg* obj);
    static void Write(writer& out, const MdGeoLineSeg* obj);

    // The first version whose segments carry drawing bits.
    static constexpr long kBitsFrom = 0x0590002A;

private:
    // Rebuilds the segment from the ends: a parametric point's coordinates,
    // else the segment's own end passed through `own`.
    template <class Own>
    void Rebuild(Own own);

    ParPoint* startPoint = nullptr;
    ParPoint* endPoint = nullptr;
};

class MdAnnLineSeg : public MdLineSeg, public MdAnnCurve {
public:
    // From a curve style and a kernel segment or two points; no terminators.
    MdAnnLineSeg(const WsStyleId& style, const MbLineSeg& segment) : MdLineSeg(segment, style) {}
    MdAnnLineSeg(const WsStyleId& style, const MbCartPoint& first, const MbCartPoint& second);
    MdAnnLineSeg(const MdAnnLineSeg& other) : TapeBase(other), MdLineSeg(other), MdAnnCurve(other) {}
    explicit MdAnnLineSeg(TapeInit init) : TapeBase(init), MdLineSeg(init), MdAnnCurve(init) {}

    PrObject* Duplicate() const override { return new MdAnnLineSeg(*this); }
    void Assign(const PrObject& other) override;
    int GetType() const override { return mdk_Annotation; }
    void Put() override;
    bool WillDraw() override { return IsVisibleStyle() && curve_frame::WillDrawCurve(seg, false); }
    // Each empties the hide pairs.
    void Init(const MbCartPoint& first, const MbCartPoint& second) override;
    void Init(const MbCartPoint& start, double length, double angle) override;
    MbCurve2D* GetAnnMathCurve() override { return &seg; }

    // The same start and direction, a new length.
    void SetLength(double length);
    // The same start, a new end.
    void SetEndPoint(const MbCartPoint& point);

    static void Read(reader& in, MdAnnLineSeg* obj);
    static void Write(writer& out, const MdAnnLineSeg* obj);
};
