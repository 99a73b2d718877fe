#pragma once
// The view pointer: the arrow with a letter that marks the direction from
// which an additional view is taken. It has no placement of its own: the
// arrow lies in the view's annotation frame and the letter (a free text of
// the view-arrow kind) is kept horizontal on the sheet. The arrow's length is
// the drawing option of the view-arrow length.
//
// Stream form ("MdViewPointer"): the MdAnnObj part, the arrow (MdAnnLineSeg)
// in place, the letter (TaText) in place.
#include "drawing/annotations/base_text.h"
#include "drawing/shapes/line_seg_obj.h"

class TeText;

class MdViewPointer : public MdAnnObj {
public:
    // The text kind of the letter (the "view arrow" style).
    static constexpr int kLetterKind = 12;
    // The view-arrow length when no options are loaded.
    static constexpr double kDefaultLength = 15.0;

    // An arrow from (0, 0) to (0, 0) and the letter "А" at (2, 2).
    explicit MdViewPointer(MdAbstractView* view);
    // The arrow from p1 to p2 and a copy of the text at p3 (model points).
    MdViewPointer(MdAbstractView& view, const MbCartPoint& p1, const MbCartPoint& p2, const MbCartPoint& p3,
                  const TeText& text);
    MdViewPointer(const MdViewPointer& other);
    explicit MdViewPointer(TapeInit init);

    PrObject* Duplicate() const override { return new MdViewPointer(*this); }
    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    MdeObjectType GetObjType() const override { return mdt_ViewPointer; }
    void ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) override;
    void OwnerParametersChanged(bool rotated, bool scaled, float oldScale) override;
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) override;
    bool IsDegenerate() override { return arrow.IsDegenerate(); }
    bool IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool exact) override;
    void AddYourGabarit(MdCalcGabData& data) override;
    void ReadingEnd(MdObjOwner& owner) override;
    void Out() override;
    // 10: the new arrow length (keeping the start) and the letter reformatted.
    bool OptionChanged(long id) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void AddYourGabaritTo(MbRect& r) override;
    bool ExistTrueType() override { return letter.ExistTrueType(); }
    bool ExistFilling() const override;

    // The arrow from p1 to p2 (model points, converted in place into the
    // view frame) brought to the option length, keeping its end or its start;
    // moveLetter keeps the letter's offset from the arrow's end.
    void Init(MdAbstractView& view, MbCartPoint& p1, MbCartPoint& p2, bool keepEnd, bool moveLetter);
    // Brings the arrow to the option length, keeping its end or its start.
    void CorrectArrowLength(bool keepEnd);
    // The letter at the arrow's end plus (2, 2), not model-bound.
    void ClearAfterCreating();

    // The view-arrow length option (of the document, else the project's).
    static double ArrowLength();

    static void Read(reader& in, MdViewPointer* obj);
    static void Write(writer& out, const MdViewPointer* obj);

    MdAnnLineSeg arrow;
    TaText letter;

private:
    void SetUpArrow();
};
