#pragma once
// The annotation part of a curve: a terminator symbol at each end and the
// hidden stretches the annotation painter leaves out.
//
// Terminators are ids of the system symbols; number 50 of kind 0 stands for
// none, 59 and 60 are the triangle arrows. Hide pairs are closed stretches of
// the kernel curve's own parameter, kept sorted by their begin and, once
// added through AddHidePair, not overlapping.
//
// Stream block: u32 count, count pairs of doubles (begin, end), u16 begin
// terminator, u16 end terminator.
#include "documents/style_id.h"
#include "drawing/model/painters.h"
#include "storage/containers/sarray.h"
#include "storage/stream.h"

class MbCurve2D;
class MbLineSeg;

// The terminator that stands for none.
constexpr WsStyleId kNoTerminator(50, WsStyleId::wsOptionStyle);

class MdAnnCurve : public virtual TapeBase {
public:
    MdAnnCurve() = default;
    MdAnnCurve(const WsStyleId& begin, const WsStyleId& end) : beginTerminator(begin), endTerminator(end) {}
    MdAnnCurve(const MdAnnCurve& other) = default;
    explicit MdAnnCurve(TapeInit init);
    ~MdAnnCurve() override = default;

    // The kernel curve of the annotation form.
    virtual MbCurve2D* GetAnnMathCurve() = 0;

    // Paints the terminator of the start (atBegin) or of the end, pointing
    // into the curve.
    void PutTerminator(bool atBegin, bool flag);
    // Merges the stretch into the hide pairs (clamped to the curve).
    void AddHidePair(double first, double second);
    // This curve's hide pairs mapped onto another segment and cut to it.
    void MakeHidePairsForOtherCurve(MbLineSeg& other, SArray<MdHidePair>& result);
    // Both terminators and a copy of the hide pairs.
    void Assign(const MdAnnCurve& other);
    void ClearHidePairs();

    static void Read(reader& in, MdAnnCurve* obj);
    static void Write(writer& out, const MdAnnCurve* obj);

    SArray<MdHidePair> hidePairs;
    WsStyleId beginTerminator = kNoTerminator;
    WsStyleId endTerminator = kNoTerminator;
};

// Whether the symbol is a triangle arrow (number 59 or 60, any kind).
inline bool IsTriangleArrow(const WsStyleId& id) { return id.GetNumber() == 59 || id.GetNumber() == 60; }
