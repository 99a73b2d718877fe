#pragma once
// Hatch objects: a region of a view filled with hatch lines or a colour.
//
// MdHatch keeps what bounds the region in its fill area and what fills it in
// a filling: MdHatching (hatch lines made by the builder of its style) or
// MdColouring (the closed contours of the region, filled through a region of
// the device in the priority pass). The content of a filling is never stored:
// after reading and after every change the hatch is rebuilt from its
// boundaries by the builder of its style.
//
// The fill area bounds the region three ways at once: own boundary curves
// (owned), associated curves (ordinary objects of the drawing it follows;
// their outer contours are the association contours) and point boundaries
// (regions picked by a point: the planar graph they were found in, the curves
// whose pieces formed them, their contours).
//
// Stream forms:
//   curve array      u8 owns; unsigned int count; count object pointers
//                    (objects of another class are dropped); own boundaries
//                    always own what they read
//   contour array    the same form with contours
//   MdFillArea       boundaries; associated curves (from 0x05300002); from
//                    0x05400001 bool contours-derived, the association
//                    contours when it is false, the point boundaries
//                    (u8 owns, unsigned int count, records in place: graph
//                    pointer, unsigned int count of (curve pointer, int
//                    index), bool derived, contours when not derived)
//   MdHatch          u8 layer; from 0x05400002 the filling pointer and f64
//                    priority, earlier the hatch data in place (line
//                    hatching); the fill area
//   MdHatching       the hatch data (GrHatchNumbData form); lines not stored
//   MdColouring      u32 colour; contours not stored
// Counts never size an allocation: arrays grow as items arrive.
#include <cstdint>

#include "drawing/model/abstract_view.h"
#include "drawing/model/curve_obj.h"
#include "drawing/model/view_obj.h"
#include "drawing/symbols/hatch_data.h"
#include "geometry/contours/contour.h"
#include "platform/gdi/types.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"

class MpGraph;
class MdAreaFiller;
class TaHatchBuilder;
class MdHatch;

reader& operator>>(reader& in, PArray<TaCurve>& curves);
writer& operator<<(writer& out, const PArray<TaCurve>& curves);
reader& operator>>(reader& in, PArray<MbContour>& contours);
writer& operator<<(writer& out, const PArray<MbContour>& contours);

// ---- fillings ----

class MdFilling : public virtual TapeBase {
public:
    MdFilling() = default;
    MdFilling(const MdFilling& other) : TapeBase(other) {}
    ~MdFilling() override = default;

    virtual unsigned long GetColor() const = 0;
    virtual void SetColor(unsigned long color) = 0;
    virtual bool IsStrictColor() const = 0;
    virtual MdeObjectType GetObjType() const = 0;
    virtual bool IsHatching() const = 0;
    virtual bool IsColorFilling() const = 0;
    virtual MdFilling* Duplicate() const = 0;
    virtual void Flush() = 0;
    virtual bool OptionChanged(long) { return false; }
    virtual MdAreaFiller* GetBuilder() = 0;
    virtual const WsStyleId* GetStyle() const = 0;
    virtual void AddGabarit(MbRect& rect) = 0;
    virtual void AddYourGabarit(MdCalcGabData& data) = 0;
    virtual bool IsDegenerate() = 0;
    virtual void OutAreaContent() {}
    virtual void OutWithPriority() {}
};

class MdHatching : public MdFilling {
public:
    explicit MdHatching(const GrHatchNumbData& data) : numbData(data) {}
    // Bound to the style: its initial or own data; no id.
    MdHatching(TaHatchBuilder& style, bool useInitial);
    MdHatching(const MdHatching& other);
    explicit MdHatching(TapeInit init);
    ~MdHatching() override = default;

    unsigned long GetColor() const override { return numbData.data.color; }
    void SetColor(unsigned long color) override { numbData.data.color = color; }
    bool IsStrictColor() const override { return ::IsStrictColor(numbData.data.color); }
    MdeObjectType GetObjType() const override { return mdt_Hatching; }
    bool IsHatching() const override { return true; }
    bool IsColorFilling() const override { return false; }
    MdFilling* Duplicate() const override { return new MdHatching(*this); }
    void Flush() override { lines.DeleteAll(); }
    bool OptionChanged(long option) override;
    MdAreaFiller* GetBuilder() override;
    const WsStyleId* GetStyle() const override { return &numbData.id; }
    void AddGabarit(MbRect& rect) override;
    void AddYourGabarit(MdCalcGabData& data) override;
    bool IsDegenerate() override { return lines.Count() == 0; }
    void OutAreaContent() override;

    void Init(float step, float angle, float width, const MbCartPoint& point, unsigned long color,
              MdHatch& hatch);
    void SetStep(float step, MdHatch& hatch);
    void SetAngle(float angle, MdHatch& hatch);
    void SetPoint(const MbCartPoint& point, MdHatch& hatch);
    void SetWidth(float width, MdHatch& hatch);
    bool OnlyBorder(float& width) const;
    bool IsNeedyScale() const;
    void ScaleItems(bool scale);

    PArray<TaCurve>& Lines() { return lines; }
    const PArray<TaCurve>& Lines() const { return lines; }
    const GrHatchNumbData& NumbData() const { return numbData; }
    GrHatchNumbData& NumbData() { return numbData; }
    TaHatchBuilder* Builder() const { return builder; }

    static void Read(reader& in, MdHatching* h);
    static void Write(writer& out, const MdHatching* h);

private:
    // The style whose band bit counts: the bound builder or the bank's.
    TaHatchBuilder* BandStyle() const;

    PArray<TaCurve> lines{0, 16, true};
    GrHatchNumbData numbData;
    TaHatchBuilder* builder = nullptr;
    SArray<WsStyleId> scaledStyles;
};

class MdColouring : public MdFilling {
public:
    explicit MdColouring(unsigned long color) : color(color) {}
    MdColouring(const MdColouring& other);
    explicit MdColouring(TapeInit init) : TapeBase(init) {}
    ~MdColouring() override;

    unsigned long GetColor() const override { return color; }
    void SetColor(unsigned long c) override { color = c; }
    bool IsStrictColor() const override { return ::IsStrictColor(color); }
    MdeObjectType GetObjType() const override { return mdt_Colouring; }
    bool IsHatching() const override { return false; }
    bool IsColorFilling() const override { return true; }
    MdFilling* Duplicate() const override { return new MdColouring(*this); }
    void Flush() override;
    MdAreaFiller* GetBuilder() override;
    const WsStyleId* GetStyle() const override;
    void AddGabarit(MbRect& rect) override;
    void AddYourGabarit(MdCalcGabData& data) override;
    bool IsDegenerate() override;
    void OutWithPriority() override;

    // The fill's region in device coordinates; rect is the screen to use
    // when the context has no window, and receives the region's box.
    bool MakeRegion(plat::HRGN& region, plat::RECT& rect);
    // The polygon pulled into the screen rectangle; false below 3 points.
    static bool ClipRegionToScreen(const plat::RECT& screen, plat::POINT*& points, int& count);
    // Inside region and rect, pixels of keyColor become fillColor.
    static void OutRegionAsBitmap(plat::HDC dc, plat::HRGN region, plat::RECT& rect, unsigned long fillColor,
                                  unsigned long keyColor);
    // The colour a fill of this colour is painted with under the output
    // variables in force.
    static unsigned long OutputColor(unsigned long color);

    PArray<MbContour>& Contours() { return contours; }
    PArray<MdDrawPolygon>& Polygons() { return polygons; }

    static void Read(reader& in, MdColouring* c);
    static void Write(writer& out, const MdColouring* c);

private:
    PArray<MdDrawPolygon> polygons{0, 4, true};
    PArray<MbContour> contours{0, 4, true};
    unsigned long color = kFreeColor;
};

// The polygons of the closed contours at the chordal tolerance.
void BuildPolygons(PArray<MdDrawPolygon>& polygons, const PArray<MbContour>& contours, double sag);

// Keeps a printer information context (deleting the one kept before).
void SetPrinterIC(plat::HDC ic);

// ---- fill area ----

struct MdCurveSegment {
    TaCurve* curve = nullptr;
    int index = 0;
};

class PointBoundaries {
public:
    // Takes the graph (made on the heap).
    PointBoundaries(MpGraph& graph, const SArray<MdCurveSegment>& segments);
    PointBoundaries(const PointBoundaries& other);
    explicit PointBoundaries(TapeInit) {}
    PointBoundaries& operator=(const PointBoundaries&) = delete;
    ~PointBoundaries();

    MpGraph* graph = nullptr;
    SArray<MdCurveSegment> segments;
    PArray<MbContour> contours{0, 1, true};
    bool contoursDerived = true;
};

class MdFillArea {
public:
    MdFillArea() = default;
    MdFillArea(const MdFillArea&) = delete;
    MdFillArea& operator=(const MdFillArea&) = delete;
    ~MdFillArea();

    void Flush();
    void Assign(const MdFillArea& other);
    void WritingBeginEnd(bool begin);
    void Transform(const MbMatrix& m1, const MbMatrix& m2);

    PArray<TaCurve> boundaries{0, 4, true};
    PArray<TaCurve> assCurves{0, 4, false};
    PArray<MbContour> assContours{0, 1, true};
    bool contoursDerived = true;
    PArray<PointBoundaries> pntBoundaries{0, 1, true};
};

reader& operator>>(reader& in, MdFillArea& area);
writer& operator<<(writer& out, const MdFillArea& area);

// ---- the hatch ----

class MdHatch : public TaSimpObj, public MdPriorityObj {
public:
    enum : uint8_t { kGabaritDirty = 0x01, kBoundariesAdded = 0x04 };

    MdHatch(MdAbstractView& view, const GrHatchNumbData& data);
    MdHatch(MdAbstractView& view, unsigned long color);
    // Takes the filling (made on the heap); no owner.
    explicit MdHatch(MdFilling& filling);
    MdHatch(const MdHatch& other);
    explicit MdHatch(TapeInit init);
    MdHatch& operator=(const MdHatch&) = delete;
    ~MdHatch() override;

    PrObject* Duplicate() const override { return new MdHatch(*this); }
    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    int GetType() const override { return mdk_Annotation; }
    MdeObjectType GetObjType() const override;
    void ViewOwnerChanged(MdObjOwner& owner, bool changed, float scale) override;
    void OwnerParametersChanged(bool, bool, float) override { Rebuild(true); }
    bool IsDegenerate() override;
    bool IsVisibleInRect(const MbRect& rect, const MbRect&, bool) override;
    void AddYourGabarit(MdCalcGabData& data) override;
    void WritingBeginEnd(bool begin) override { fillArea.WritingBeginEnd(begin); }
    void ReadingEnd(MdObjOwner& owner) override;
    void Out() override;
    bool OptionChanged(long option) override;
    void Transform(const MbMatrix& m1, const MbMatrix& m2) override;
    bool IsObjWithPriority() const override;
    void AddYourGabaritTo(MbRect& rect) override;
    bool ExistFilling() const override;
    bool IsDependedFrom(const List<MdViewObj>* objects) const override;
    bool IsDependedFrom(const PArray<MdViewObj>& objects) const override;
    void ForgetAssociations(const List<MdViewObj>* objects) override;
    bool BaseObjectChanged() override;
    unsigned char GetMyLayer() const override { return GetLayer(); }
    MdObjOwner* GetMyOwner() override { return GetOwner(); }
    void OutWithPriority() override;

    const WsStyleId* GetStyle() const;
    MdAreaFiller* GetBuilder() const;
    void GetStyleParameters(GrHatchNumbData*& data, unsigned long& color) const;
    bool IsSheetAngle() const;

    void Flush();
    void Rebuild(bool flushFilling);
    void CalcGabarit();
    bool WillDraw(bool& pushed);
    void EndDraw(bool pushed);

    bool AddBoundary(TaCurve& curve, bool own);
    void MakeAssContours(PArray<MbContour>* target);
    void MakePntContours(PointBoundaries& region, PArray<MbContour>* target);

    MdFilling* GetFilling() const { return filling; }
    MdFillArea& FillArea() { return fillArea; }
    const MdFillArea& FillArea() const { return fillArea; }
    const MbRect& Gabarit() const { return gabarit; }
    uint8_t HatchFlags() const { return hatchFlags; }

    // The curves it follows (associated curves, the segments of point
    // regions).
    void LooseParts(std::vector<TapeBase*>& parts) override;

    static void Read(reader& in, MdHatch* hatch);
    static void Write(writer& out, const MdHatch* hatch);

private:
    void OutWith(bool priority);

    MdFillArea fillArea;
    MdFilling* filling = nullptr;
    MbRect gabarit;
    uint8_t hatchFlags = 0;
};
