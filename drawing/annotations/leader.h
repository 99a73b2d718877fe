#pragma once
// Leaders: annotations that point from a text (or a small sign holding a
// text) to places on the drawing.
//
// MdBaseLeader holds what the five kinds share: the branches (each a
// polyline from near the leader origin to a tip given in the view's model
// coordinates), the primitives a kind builds (shelves, sign outlines), up to
// four texts, the arrow kind of the branches and a sign drawn on each branch.
// Every change ends in a rebuild from this data and the drawing options.
//
// Kinds (object type, texts): MdLeader (30, 4: above and below the shelf,
// above and below the branch), MdMarkLeader (31, 3: in the circle, above and
// below the branch), MdBrandLeader (32, 3: in the triangle, ...),
// MdChangeLeader (41, 1: the sign, in a square, a circle or brackets),
// MdPositionLeader (33, 1: the position numbers, one shelf each).
//
// Bits of `leaderFlags`: 0 symbol 61 at the start of the shelf (MdLeader);
// 1 the shelf and its texts go towards -x (or -y); 3 a vertical shelf
// (MdLeader), the column of numbers rising from the origin
// (MdPositionLeader).
//
// Stream form (base part): the MdVplAnnObj part, u16 arrow kind, u16 sign
// kind, the primitives (u8 owns, u32 count, object pointers), the branches
// (u8 owns, u32 count; each: u8 present, then the tip as two doubles, the
// polyline in place and, from version 0x0590001F, two u8 sign bytes), four
// text pointers, u8 flags. MdChangeLeader continues with the sign text
// pointer and, from 0x05900041, u8 shape, u8 brackets, u8 full leader, float
// size, float stub length.
#include <functional>
#include <string>

#include "drawing/annotations/base_text.h"
#include "drawing/shapes/polyline_obj.h"
#include "storage/containers/parray.h"

class TeFormater;

class MdLeaderBranch {
public:
    // An empty polyline ending in the arrow kind, on the layer.
    MdLeaderBranch(const WsStyleId& arrow, unsigned char layer);
    // The polyline through the points.
    MdLeaderBranch(const WsStyleId& arrow, const SArray<MbCartPoint>& points, unsigned char layer);
    MdLeaderBranch(const MdLeaderBranch& other) = default;
    explicit MdLeaderBranch(TapeInit init) : polyline(init) {}

    // Stores the position of the sign nearest to p: segment and hundredths.
    void SetSignPos(const MbCartPoint& p);
    // The stored sign parameter; false when none is stored.
    bool GetSignPos(double& t) const;
    int PointCount() const { return polyline.polyline.GetPointsCount(); }
    MbCartPoint Point(int i) const {
        MbCartPoint p;
        polyline.polyline.GetPoint(i, p);
        return p;
    }

    MbCartPoint tip;
    MdAnnPolyline polyline;
    uint8_t signSegment = 0;
    uint8_t signPercent = 0;
};

class MdBaseLeader : public MdVplAnnObj {
public:
    enum : uint8_t { kSymbolAtShelf = 0x01, kReversed = 0x02, kVertical = 0x08 };
    // The first version whose branches carry the sign bytes.
    static constexpr uint32_t kSignVersion = 0x0590001F;
    static constexpr int kTexts = 4;

    MdBaseLeader(MdAbstractView& view, const WsStyleId& arrow);
    MdBaseLeader(const MdBaseLeader& other);
    explicit MdBaseLeader(TapeInit init);
    ~MdBaseLeader() override;

    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    void ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) override;
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) override;
    bool IsDegenerate() override { return primitives.Count() == 0 && branches.Count() == 0; }
    void ReadingEnd(MdObjOwner& owner) override;
    bool OptionChanged(long id) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    bool ExistTrueType() override;
    bool ExistFilling() const override;
    void JustAddGabarit(MdCalcGabData& data) override;
    void JustOut() override;
    void CalcGabarit() override;
    void Rebuild(MdAbstractView* view) override;

    virtual TaText* GetText(int i, bool own);
    // Stores t at i (deleting the text there); t is deleted when i is out of
    // range. No rebuild.
    virtual void SetText(int i, TaText* t);
    virtual int GetMaxTextCount() const = 0;
    // Point 0 of the polyline: where the branch starts.
    virtual void CorrectBranchBegin(MbPolyline& polyline);
    virtual void ConstructAllPrimitives(MdAbstractView* view) = 0;
    // The slot of the text that holds the position numbers.
    virtual TaText** GetPosText() { return &texts[0]; }
    // Appends a line to the position text (creating it); rebuilds.
    virtual void AddStr(const char* s);
    // Carries the tips into the local frame and sets the branch starts.
    virtual void InitBranches(MdAbstractView* view);
    virtual void PlaceSlantText(MdAbstractView* view) = 0;

    void RemoveText();
    bool TextIsValid(int i) const;
    void ClearText();
    // Writes n into the first empty line, else appends it and sorts.
    void SetPos(unsigned short n);
    // Writes n over the first line holding old, else appends it and sorts.
    void SetPos(unsigned short old, unsigned short n);
    // The numbers of the position text ascending, once each; other lines go.
    void SortText();

    bool GetSignOnBranchPlace(int i, MbCartPoint& p, double* angle);
    void PutSignOnBranch(int i);
    void PutSignOnBranches();
    // Centres text `index` on the last segment of the first usable branch,
    // above or below it with the gap.
    void PlaceTextOnBranch(int index, float gap, MdAbstractView* view, bool above);

    bool Reversed() const { return (leaderFlags & kReversed) != 0; }

    static void Read(reader& in, MdBaseLeader* obj);
    static void Write(writer& out, const MdBaseLeader* obj);

    uint8_t leaderFlags = 0;
    WsStyleId arrowStyle;
    WsStyleId signStyle;
    PArray<MdLeaderBranch> branches{0, 1, true};
    PArray<TaCurve> primitives{0, 1, true};
    TaText* texts[kTexts] = {nullptr, nullptr, nullptr, nullptr};
    MbMatrix* moveMatrix = nullptr;

protected:
    // A new text of the kind with the identity placement, not model-bound,
    // on the leader's layer.
    TaText* NewText(int kind, const char* s) const;
    // Places a text at (x, y) with the axes given, not model-bound.
    static void PlaceText(TaText& t, const MbCartPoint& at, const MbVector& x = MbVector(1, 0),
                          const MbVector& y = MbVector(0, 1));
    void ClearPrimitives() { primitives.DeleteAll(); }
    void AddPrimitive(TaCurve* c);
};

// Numbers of a position line: 1 ... 65535, else 0 (not a number).
unsigned ParsePositionNumber(const std::string& line);
// Sets line i of the text to s (-1 appends a line) and lays the text out.
void SetLeaderTextLine(MdBaseText& text, const char* s, int i);
// Edits the rich text of `text` through the text editor: a formatter on a
// copy of it, handed to `edit`, then laid out and taken back. Nothing
// changes when the object has no rich text or `edit` answers false.
bool EditLeaderText(MdBaseText& text, const std::function<bool(TeFormater&)>& edit);
// Narrows (or widens back up to its natural width) the first line of the
// text to the limit, in up to four passes of the width factor; returns the
// final width of its first frame.
double FitTextToWidth(MdBaseText& text, double limit);

class MdLeader : public MdBaseLeader {
public:
    MdLeader(MdAbstractView& view, const WsStyleId& arrow) : MdBaseLeader(view, arrow) {}
    MdLeader(const MdLeader& other) : TapeBase(other), MdBaseLeader(other) {}
    explicit MdLeader(TapeInit init) : TapeBase(init), MdBaseLeader(init) {}

    PrObject* Duplicate() const override { return new MdLeader(*this); }
    MdeObjectType GetObjType() const override { return mdt_Leader; }
    int GetMaxTextCount() const override { return 4; }
    void CorrectBranchBegin(MbPolyline& polyline) override;
    void ConstructAllPrimitives(MdAbstractView* view) override;
    void PlaceSlantText(MdAbstractView* view) override;

    static void Read(reader& in, MdLeader* obj) { MdBaseLeader::Read(in, obj); }
    static void Write(writer& out, const MdLeader* obj) { MdBaseLeader::Write(out, obj); }
};

class MdMarkLeader : public MdBaseLeader {
public:
    explicit MdMarkLeader(MdAbstractView& view);
    MdMarkLeader(const MdMarkLeader& other) : TapeBase(other), MdBaseLeader(other) {}
    explicit MdMarkLeader(TapeInit init) : TapeBase(init), MdBaseLeader(init) {}

    PrObject* Duplicate() const override { return new MdMarkLeader(*this); }
    MdeObjectType GetObjType() const override { return mdt_MarkLeader; }
    int GetMaxTextCount() const override { return 3; }
    void CorrectBranchBegin(MbPolyline& polyline) override;
    void ConstructAllPrimitives(MdAbstractView* view) override;
    void PlaceSlantText(MdAbstractView* view) override;

    static void Read(reader& in, MdMarkLeader* obj) { MdBaseLeader::Read(in, obj); }
    static void Write(writer& out, const MdMarkLeader* obj) { MdBaseLeader::Write(out, obj); }
};

class MdBrandLeader : public MdBaseLeader {
public:
    explicit MdBrandLeader(MdAbstractView& view);
    MdBrandLeader(const MdBrandLeader& other) : TapeBase(other), MdBaseLeader(other) {}
    explicit MdBrandLeader(TapeInit init) : TapeBase(init), MdBaseLeader(init) {}

    PrObject* Duplicate() const override { return new MdBrandLeader(*this); }
    MdeObjectType GetObjType() const override { return mdt_BrandLeader; }
    int GetMaxTextCount() const override { return 3; }
    void ConstructAllPrimitives(MdAbstractView* view) override;
    void PlaceSlantText(MdAbstractView* view) override;

    static void Read(reader& in, MdBrandLeader* obj) { MdBaseLeader::Read(in, obj); }
    static void Write(writer& out, const MdBrandLeader* obj) { MdBaseLeader::Write(out, obj); }
};

class MdChangeLeader : public MdBaseLeader {
public:
    // The first version that stores the five values.
    static constexpr uint32_t kValuesVersion = 0x05900041;

    explicit MdChangeLeader(MdAbstractView& view);
    MdChangeLeader(const MdChangeLeader& other);
    explicit MdChangeLeader(TapeInit init) : TapeBase(init), MdBaseLeader(init) {}
    ~MdChangeLeader() override;

    PrObject* Duplicate() const override { return new MdChangeLeader(*this); }
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_ChangeLeader; }
    bool IsDegenerate() override;
    int GetMaxTextCount() const override { return 1; }
    TaText* GetText(int i, bool own) override;
    void SetText(int i, TaText* t) override;
    void CorrectBranchBegin(MbPolyline& polyline) override;
    void ConstructAllPrimitives(MdAbstractView* view) override;
    TaText** GetPosText() override { return &signText; }
    void AddStr(const char* s) override;
    void PlaceSlantText(MdAbstractView*) override {}

    // Text 0 anew from the sign text (with brackets for shape 2).
    void CreateTextForSign();
    // The five values from the drawing options.
    void TakeOptions();

    static void Read(reader& in, MdChangeLeader* obj);
    static void Write(writer& out, const MdChangeLeader* obj);

    TaText* signText = nullptr;
    int32_t signShape = 1;
    int32_t bracketKind = 1;
    float signSize = 7.0f;
    int32_t fullLeader = 1;
    float stubLength = 5.0f;

private:
    void CopyValues(const MdChangeLeader& o);
};

class MdPositionLeader : public MdBaseLeader {
public:
    explicit MdPositionLeader(MdAbstractView& view);
    MdPositionLeader(const MdPositionLeader& other) : TapeBase(other), MdBaseLeader(other) {}
    explicit MdPositionLeader(TapeInit init) : TapeBase(init), MdBaseLeader(init) {}

    PrObject* Duplicate() const override { return new MdPositionLeader(*this); }
    MdeObjectType GetObjType() const override { return mdt_PositionLeader; }
    int GetMaxTextCount() const override { return 1; }
    void ConstructAllPrimitives(MdAbstractView* view) override;
    void PlaceSlantText(MdAbstractView*) override {}
    // Also toggles bit 3 when the vertical is reversed.
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;

    static void Read(reader& in, MdPositionLeader* obj) { MdBaseLeader::Read(in, obj); }
    static void Write(writer& out, const MdPositionLeader* obj) { MdBaseLeader::Write(out, obj); }
};
