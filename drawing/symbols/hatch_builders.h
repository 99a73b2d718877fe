#pragma once
// Hatch styles: the bodies that fill the area of a hatch object.
//
// MdAreaFiller gathers a hatch's boundaries into working curves turned into
// the frame of the hatch angle (in which hatch lines run along x) and makes
// contours of them. TaHatchBuilder is the base of the line hatches: flags,
// own and initial hatch data, the private dash line styles of its pattern and
// the array of crossings of one hatch line. TaLinearHatchBuilder hatches with
// families of parallel lines, TaArcHatchBuilder with concentric arcs,
// MdColorFillStyle makes the contours of a solid fill.
//
// Built-in styles parse their pattern (an RCDATA resource of the drawing
// library, little-endian 16-bit words, lengths in thousandths of a mm) on
// first use (Init). Only the linear builder is persistent:
//   TaHatchBuilder part: the WsStyle part; the private line styles container
//     in place; initial data, own data (GrHatchData forms); bool band; from
//     0x05000002 bool angle-from-hatch, step-from-hatch, scale-with-step
//     (earlier: clear, set, set).
//   TaLinearHatchBuilder: from 0x05000002 the families as an owning pointer
//     array (u8 owns, unsigned int count, pointers); earlier an array of
//     TaHatchingPattern whose lines take the pattern's angle and offsets.
//   TaHatchingLine: f32 shift, f32 spacing (before 0x05000002 two bools and
//     two f64); u16 style id; f64 style key; from 0x05000002 f32 offset x,
//     offset y, angle.
//   TaHatchingPattern: the lines array; before 0x05000002 a bool; angle (f32,
//     before 0x05000001 i16); name; offsets (none up to 0x05000000;
//     0x05000001 bool + f64 each; later f32 each).
//
// Every family is limited to about 1000 lines (and every arc family to about
// 1000 circles) by widening its spacing, so a tiny step cannot flood a
// drawing.
#include <cstdint>

#include "documents/style.h"
#include "drawing/model/curve_styles.h"
#include "drawing/symbols/hatch_data.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/mb_rect.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"

class MbContour;
class MdHatch;

// The arc hatch loop never makes more circles per family than about this.
inline constexpr int kMaxHatchLines = 1000;

class MdAreaFiller : public WsStyle {
public:
    MdAreaFiller() = default;
    explicit MdAreaFiller(const char* name) : WsStyle(name) {}
    MdAreaFiller(const MdAreaFiller& other) : TapeBase(other), WsStyle(other) {}
    explicit MdAreaFiller(TapeInit init) : TapeBase(init), WsStyle(init) {}
    ~MdAreaFiller() override;

    // ---- the builder protocol ----
    virtual void Build(MdHatch& hatch) = 0;
    virtual unsigned long GetColor() const = 0;
    virtual void SetColor(unsigned long color) = 0;
    virtual bool IsStrictColor() const = 0;
    virtual bool IsHatching() const = 0;
    virtual bool IsColorFilling() const = 0;

    // Takes the curve (transformed by m when given). A curve that is the same
    // as one already held cancels it: both go.
    void AddNewBound(MbCurve2D& curve, const MbMatrix* m);
    // The angle (radians) turned from the sheet into the hatch's frame when
    // the hatch measures its angle on the sheet.
    static double RecalcAngleFromSheetToHatch(const MdHatch& hatch, double angle);
    void JustDuplicateBoundaries(const MdHatch& hatch, const MbMatrix* full, const MbMatrix* rotation);
    // Boundaries in the frame where lines of the angle (degrees) run along x;
    // no angle: no turn.
    void DuplicateBoundaries(const MdHatch& hatch, const MbMatrix& viewMatrix, const float* angleDegrees);
    // Moves the boundaries into contours (all contours: themselves; else the
    // outer contours of them); the boundaries are gone afterwards.
    void CreateContours(PArray<MbContour>& result);
    void LtCreateContours(const MdHatch& hatch, PArray<MbContour>& result);
    void DeleteBoundaries();

    const PArray<MbCurve2D>& Boundaries() const { return boundaries; }
    const MbRect& Gabarit() const { return gabarit; }

    // The view matrix of a hatch: the model placement of its view, or identity.
    static MbMatrix ViewMatrix(const MdHatch& hatch);

protected:
    PArray<MbCurve2D> boundaries{0, 16, true};
    MbRect gabarit;
    MbMatrix matrix;
    MbMatrix backMatrix;
};

class TaHatchBuilder : public MdAreaFiller {
public:
    enum : uint8_t {
        kAngleFromHatch = 0x01,
        kBandAllowed = 0x02,
        kStepFromHatch = 0x04,
        kScaleWithStep = 0x08,
        kInitialised = 0x10,
    };

    TaHatchBuilder(int resourceId, const char* name);
    TaHatchBuilder();
    TaHatchBuilder(const TaHatchBuilder& other) = delete;
    explicit TaHatchBuilder(TapeInit init);
    ~TaHatchBuilder() override;

    void Assign(const WsStyle& other) override;
    bool operator==(const WsStyle& other) const override;
    unsigned long GetColor() const override { return initData.color; }
    void SetColor(unsigned long color) override { initData.color = color; }
    bool IsStrictColor() const override { return ::IsStrictColor(initData.color); }
    bool IsHatching() const override { return true; }
    bool IsColorFilling() const override { return false; }
    virtual bool NeedPoint() const { return true; }
    virtual void Init() = 0;

    void EnsureInit() {
        if (!(flags & kInitialised)) Init();
    }
    void DeleteBoundsLower(double y);
    void SortCrossArray();
    // Takes the private line styles out of the line styles bank's hidden ones.
    void RemoveLines();

    bool IsAngleFromHatch() const { return flags & kAngleFromHatch; }
    bool IsBandAllowed() const { return flags & kBandAllowed; }
    bool IsStepFromHatch() const { return flags & kStepFromHatch; }
    bool IsScaleWithStep() const { return flags & kScaleWithStep; }
    bool IsInitialised() const { return flags & kInitialised; }
    uint8_t Flags() const { return flags; }
    int ResourceId() const { return resourceId; }
    GrLocalCurveStylesContainer& LineStyles() { return lineStyles; }
    const SArray<MbCartPoint>& CrossPoints() const { return crossPoints; }
    SArray<MbCartPoint>& CrossPoints() { return crossPoints; }

    static void Read(reader& in, TaHatchBuilder* b);
    static void Write(writer& out, const TaHatchBuilder* b);

    GrHatchData ownData;
    GrHatchData initData;

protected:
    void SetFlag(uint8_t bit, bool on) { flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit); }
    // The data of a pattern's first words: own and initial data.
    void SetPatternData(float step, float angle, float width);
    void MarkInitialised() {
        flags |= kInitialised;
        resourceId = -1;
    }

    GrLocalCurveStylesContainer lineStyles;
    uint8_t flags = 0;
    MbCartPoint linePoint;
    SArray<MbCartPoint> crossPoints{0, 16};
    int resourceId = -1;
};

// One family of parallel hatch lines; offsets, shift and spacing in step units.
class TaHatchingLine : public virtual TapeBase {
public:
    TaHatchingLine() = default;
    explicit TaHatchingLine(TapeInit) {}
    TaHatchingLine(const TaHatchingLine& other) = default;

    static void Read(reader& in, TaHatchingLine* line);
    static void Write(writer& out, const TaHatchingLine* line);

    WsStyleId styleId;
    double styleKey = 0.0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float angle = 0.0f;
    float shift = 0.0f;
    float spacing = 1.0f;
};

// A group of families of the oldest streams, sharing angle and offsets.
class TaHatchingPattern : public virtual TapeBase {
public:
    TaHatchingPattern() = default;
    explicit TaHatchingPattern(TapeInit) {}

    static void Read(reader& in, TaHatchingPattern* p);
    static void Write(writer& out, const TaHatchingPattern* p);

    PArray<TaHatchingLine> lines{0, 1, true};
    std::string name;
    float angle = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

class TaLinearHatchBuilder : public TaHatchBuilder {
public:
    TaLinearHatchBuilder(int resourceId, const char* name) : TaHatchBuilder(resourceId, name) {}
    TaLinearHatchBuilder() = default;
    TaLinearHatchBuilder(const TaLinearHatchBuilder& other);
    explicit TaLinearHatchBuilder(TapeInit init) : TapeBase(init), TaHatchBuilder(init) {}
    ~TaLinearHatchBuilder() override;

    WsStyle* Duplicate() const override { return new TaLinearHatchBuilder(*this); }
    void Assign(const WsStyle& other) override;
    bool operator==(const WsStyle& other) const override;
    void Build(MdHatch& hatch) override;
    void Init() override;

    void BuildOneHatchLine(class MdHatching& filling, int family, bool forward);
    void CalcAndSortCrossPoints(double y);
    void InsertPointsForBorder(float width);
    // Enters the private line styles into the line styles bank's hidden ones.
    void AddLines();
    void SetId(double key, const WsStyleId& id);
    // Parses the words of a pattern (Init does it with the resource); false,
    // leaving no families, when the words end early.
    bool ParsePattern(const uint8_t* bytes, size_t size);

    const PArray<TaHatchingLine>& Lines() const { return lines; }
    PArray<TaHatchingLine>& Lines() { return lines; }

    static void Read(reader& in, TaLinearHatchBuilder* b);
    static void Write(writer& out, const TaLinearHatchBuilder* b);

private:
    PArray<TaHatchingLine> lines{0, 1, true};
};

// One family of concentric arcs (step units).
struct TaHatchingArc {
    WsStyleId styleId;
    double styleKey = 0.0;
    float centreStepX = 0.0f;
    float centreStepY = 0.0f;
    float radiusStep = 1.0f;
};

class TaArcHatchBuilder : public TaHatchBuilder {
public:
    TaArcHatchBuilder(int resourceId, const char* name) : TaHatchBuilder(resourceId, name) {}
    TaArcHatchBuilder() = default;
    TaArcHatchBuilder(const TaArcHatchBuilder& other);
    ~TaArcHatchBuilder() override = default;

    WsStyle* Duplicate() const override { return new TaArcHatchBuilder(*this); }
    void Assign(const WsStyle& other) override;
    bool operator==(const WsStyle& other) const override;
    void Build(MdHatch& hatch) override;
    void Init() override;
    bool NeedPoint() const override { return false; }
    bool ParsePattern(const uint8_t* bytes, size_t size);

    const SArray<TaHatchingArc>& Arcs() const { return arcs; }
    SArray<TaHatchingArc>& Arcs() { return arcs; }

private:
    void BuildOneCircle(class MdHatching& filling, const TaHatchingArc& family, bool forward);

    SArray<TaHatchingArc> arcs{0, 1};
    double radius = 0.0;
};

class MdColorFillStyle : public MdAreaFiller {
public:
    MdColorFillStyle(const char* name, unsigned long color) : MdAreaFiller(name), color(color) {}
    MdColorFillStyle(const MdColorFillStyle& other)
        : TapeBase(other), MdAreaFiller(other), color(other.color) {}

    WsStyle* Duplicate() const override { return new MdColorFillStyle(*this); }
    void Assign(const WsStyle& other) override;
    bool operator==(const WsStyle& other) const override;
    void Build(MdHatch& hatch) override;
    unsigned long GetColor() const override { return color; }
    void SetColor(unsigned long c) override { color = c; }
    bool IsStrictColor() const override { return ::IsStrictColor(color); }
    bool IsHatching() const override { return false; }
    bool IsColorFilling() const override { return true; }

private:
    unsigned long color;
};
