#pragma once
// The construction line: an infinite line that helps construction, tied to
// the constraint model by two coordinates of its normal form, the angle
// theta of its normal and its signed distance d from the origin (the points
// q with cos theta * qx + sin theta * qy = d). It is kept, stored and
// transformed, never painted. Its style is always the auxiliary line style.
//
// Stream form "TaAuxLine": u8 layer, u16 style, the MbLine in place, then
// the theta and d coordinates as checked pointers (from 0x05400001 on).
#include "drawing/shapes/curve_frame.h"
#include "geometry/curves/line.h"

class MdAbstractView;

class TaAuxLine : public TaCurve, public MdParObj {
public:
    // The auxiliary line style.
    static constexpr WsStyleId kStyle{8, WsStyleId::wsOptionStyle};

    // Through the origin at angle 0.
    explicit TaAuxLine(MdAbstractView* view);
    TaAuxLine(const MbLine& line, MdAbstractView* view);
    TaAuxLine(const MbCartPoint& point, double angle, MdAbstractView* view);
    // Without coordinates.
    TaAuxLine(const TaAuxLine& other) : TapeBase(other), TaCurve(other), MdParObj(), line(other.line) {}
    explicit TaAuxLine(TapeInit init) : TapeBase(init), TaCurve(init), line(init) {}
    ~TaAuxLine() override;

    PrObject* Duplicate() const override { return new TaAuxLine(*this); }
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_AuxLine; }
    void WritingBeginEnd(bool begin) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void GetUsedCoords(void* coordinates) override;
    void ParamCoordChanged() override;
    void Put() override {}
    const MbCurve2D* GetConstMathCurve() const override { return &line; }
    MbCurve2D* GetMathCurve() override { return &line; }
    bool PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) override;
    void CreateAllParCoords(void* constraints) override;
    bool WillDraw() override { return curve_frame::WillDrawCurve(line, true); }

    // The normal form of the line.
    double Theta() const;
    double Distance() const;
    ParCoord* NormalAngle() const { return normalAngle; }
    ParCoord* NormalDistance() const { return normalDistance; }

    static void Read(reader& in, TaAuxLine* obj);
    static void Write(writer& out, const TaAuxLine* obj);

    MbLine line;

private:
    // The line from both coordinates, when both exist.
    bool Rebuild();

    ParCoord* normalAngle = nullptr;
    ParCoord* normalDistance = nullptr;
};
