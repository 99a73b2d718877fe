#pragma once
// The cut line: where a section or cut is taken. Short thick strokes at the
// ends and at each bend of the cut path, an arrow at each end showing the
// direction of view and one designation written beside both arrows. The
// path is kept in the view's model coordinates, so the cut line follows the
// geometry; strokes and arrows are rebuilt from it and from the drawing
// options (stroke length 14098, view-arrow length 14095, arrowhead size
// 14081). It has no placement of its own.
//
// Lines, for n >= 2 points (m = 2n - 2): 0 the first end stroke, 2i - 1 and
// 2i the strokes at bend i, m - 1 the last end stroke (all in style 4), m
// and m + 1 the two arrows (style 1, arrowhead 56 at the end).
//
// The name of a cut line (SetCutLineName / GetCutLineName) is the first line
// of its designation.
//
// Stream form ("MdCutLine"): the MdAnnObj part, u32 point count, the points
// (two doubles each, model coordinates), the designation (TaText) in place,
// the two text vectors (four doubles), u8 flags. The lines and the extent
// are not stored: reading ends with a rebuild.
#include <string>

#include "drawing/annotations/base_text.h"
#include "drawing/shapes/line_seg_obj.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"

class TeText;

class MdCutLine : public MdAnnObj {
public:
    // The text kind of the designation (the cut-line style).
    static constexpr int kDesignationKind = 11;
    static constexpr double kDefaultStroke = 12.0;
    static constexpr double kDefaultArrow = 15.0;
    static constexpr double kDefaultHead = 5.0;
    // Bit 0 of `flags`: the arrows stand on the other side of the path.
    static constexpr uint8_t kReversed = 0x01;

    // An empty path; the designation "А" at the origin, horizontal.
    explicit MdCutLine(MdAbstractView* view);
    // The path (model points), the designation a copy of text, placed so
    // that it starts at t1 and t2 (model points).
    MdCutLine(MdAbstractView& view, bool reversed, const MbCartPoint& t1, const MbCartPoint& t2,
              const TeText& text, const SArray<MbCartPoint>& path);
    MdCutLine(const MdCutLine& other);
    explicit MdCutLine(TapeInit init);

    PrObject* Duplicate() const override { return new MdCutLine(*this); }
    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    MdeObjectType GetObjType() const override { return mdt_CutLine; }
    void ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) override;
    void OwnerParametersChanged(bool rotated, bool scaled, float oldScale) override;
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) override;
    bool IsDegenerate() override { return points.Count() < 2; }
    bool IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool exact) override;
    void AddYourGabarit(MdCalcGabData& data) override;
    void ReadingEnd(MdObjOwner& owner) override;
    void Out() override;
    // 9 and 10 rebuild; others go to the designation.
    bool OptionChanged(long id) override;
    // The path follows geoMatrix; then a rebuild.
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void AddYourGabaritTo(MbRect& r) override;
    bool ExistTrueType() override { return designation.ExistTrueType(); }
    bool ExistFilling() const override;

    // Empties the path and the lines.
    void Clear();
    // Appends a model point unless it repeats the last; rebuilds and places
    // the designation.
    void AddPoint(const MbCartPoint& p);
    // Rebuilds the lines; correctText places the designation anew.
    void ConstructAllPrimitives(MdAbstractView* view, bool correctText);
    void Rebuild(MdAbstractView* view);
    // The designation's position at the first (true) or second arrow; false
    // (p unchanged) without arrows.
    bool GetTextPos(bool first, MbCartPoint& p) const;
    // Places the designation beside the middle of each arrow's shaft.
    void CorrectTextVectors(MdAbstractView* view);
    void CalcGabarit();
    // Paints the designation at both positions.
    void DrawTextA(unsigned int kind);

    // The designation's first line; SetCutLineName does nothing for "".
    void SetCutLineName(const std::string& name);
    // The first line of the designation ("" without one); the flag is not
    // used.
    void GetCutLineName(std::string& name, bool ansi) const;

    bool IsReversed() const { return (flags & kReversed) != 0; }

    static void Read(reader& in, MdCutLine* obj);
    static void Write(writer& out, const MdCutLine* obj);

    MbRect gabarit;
    uint8_t gabDirty = 1;
    SArray<MbCartPoint> points{0, 4};
    TaText designation;
    MbVector textVector1{0.0, 2.0};
    MbVector textVector2{2.0, 2.0};
    PArray<MdAnnLineSeg> lines{0, 4, true};
    uint8_t flags = 0;

private:
    void CopyLines(const PArray<MdAnnLineSeg>& from);
};
