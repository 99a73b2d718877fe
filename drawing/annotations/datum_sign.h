#pragma once
// The datum sign: a leader from a datum triangle standing on the datum
// feature to an upright frame holding the datum letter. The sign may stand on
// a base curve (a curve object of the view), perpendicular to it, and follows
// it when the curve changes.
//
// Local frame: the origin is the point on the feature, local +y points away
// from it. The frame and the letter stay upright on the sheet whatever the
// leader's direction; the frame is attached to the leader's end by the
// corner or side middle that lies away from the leader.
//
// Stream form ("MdBase"): the MdVplAnnObj part; the leader (MdAnnLineSeg),
// the frame (MdAnnPolyline) and the letter (TaText), each in place; from
// version 0x05300002 the base curve as an object pointer and, with a base
// curve, its parameter (double) and the side (i8).
#include <cstdint>

#include "drawing/annotations/base_text.h"
#include "drawing/model/curve_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/polyline_obj.h"

// Where a sign stands on a base curve. With a point (model coordinates) the
// parameter t is its projection; without a kernel curve the object keeps its
// turn. Q receives the point on the curve, angle the direction of the sign's
// local x axis: along the tangent for side +1, against it for side -1. A
// direction decides the side by the sign of tangent x direction, else the
// point by the side of the curve it lies on; a side of 0 counts as +1. False
// when nothing could be found (no kernel curve and no point).
bool CalculateBaseCurveProjection(MdPlAnnObj& object, MbCartPoint* point, MbDirection* direction,
                                  TaCurve* baseCurve, signed char& side, double& t, MbCartPoint& Q,
                                  double& angle);
// The point 5 mm up the object's local y axis, in the model coordinates of
// its view (in its owner frame without a view).
void GetGeoPointOnAxisY(MdVplAnnObj& object, MbCartPoint& point);


// The link of a sign or marker to the curve of the view it stands on (not
// owned), with the parameter of its place on the curve's kernel curve and
// the side of the curve it stands on (+1 left, -1 right).
class MdBaseCurveLink {
public:
    // Whether the list (null: any) holds the base curve or its owner.
    bool LinkDependsOn(const List<MdViewObj>* objects) const;
    bool LinkDependsOn(const PArray<MdViewObj>& objects) const;
    void ForgetLink(const List<MdViewObj>* objects) {
        if (LinkDependsOn(objects)) baseCurve = nullptr;
    }
    // Writes the base curve as a shared object while a write is under way.
    void ShareLink(bool begin) {
        if (baseCurve) baseCurve->shared = begin;
    }
    // The block: the base curve pointer and, with a curve, the parameter and
    // the side (0 read as +1); streams older than `since` have none.
    void ReadLink(reader& in, uint32_t since, bool withPlace);
    void WriteLink(writer& out, bool withPlace) const;

    TaCurve* baseCurve = nullptr;
    double baseParameter = 0.0;
    signed char side = 1;
};

// The shift, along the sheet's x and y axes, that carries a leader's end to
// the frame's bottom-left corner for a leader of direction aS on the sheet
// ([0, 2 pi)); a frame wb wide and hb high.
MbVector DatumFrameShift(double aS, double wb, double hb);

class MdBase : public MdVplAnnObj, public MdBaseCurveLink {
public:
    // The text kind of the letter (the style of form tolerances and datums).
    static constexpr int kLetterKind = 8;
    // The first version whose stream carries the base curve.
    static constexpr uint32_t kBaseCurveVersion = 0x05300002;

    // A new sign in the view with the letter, the default leader and its
    // frame built.
    MdBase(MdAbstractView& view, const char* letter);
    MdBase(const MdBase& other);
    explicit MdBase(TapeInit init);
    ~MdBase() override;
    MdBase& operator=(const MdBase&) = delete;
    // The base curve it stands on.
    void LooseParts(std::vector<TapeBase*>& parts) override;

    PrObject* Duplicate() const override { return new MdBase(*this); }
    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    MdeObjectType GetObjType() const override { return mdt_Base; }
    void ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) override;
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) override;
    void WritingBeginEnd(bool begin) override { ShareLink(begin); }
    void ReadingEnd(MdObjOwner& owner) override;
    // 6: the letter reformatted and the sign rebuilt; 1: nothing to do.
    bool OptionChanged(long id) override;
    // Moves and turns the sign; it is never mirrored or scaled and the leader
    // keeps its length.
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    bool ExistTrueType() override { return letter.ExistTrueType(); }
    bool ExistFilling() const override;
    bool IsDependedFrom(const List<MdViewObj>* objects) const override { return LinkDependsOn(objects); }
    bool IsDependedFrom(const PArray<MdViewObj>& objects) const override { return LinkDependsOn(objects); }
    void ForgetAssociations(const List<MdViewObj>* objects) override { ForgetLink(objects); }
    bool BaseObjectChanged() override;
    void JustAddGabarit(MdCalcGabData& data) override;
    void JustOut() override;
    void CalcGabarit() override;
    void Rebuild(MdAbstractView* view) override;

    void Init(const MdBase& other);
    // Builds the frame and places the letter at the leader's end.
    void ConstructAllPrimitives(MdAbstractView* view);
    void InitBasePoint(MbCartPoint* point, MbDirection* direction);
    void InitFromBaseCurve(MbCartPoint* point, MbDirection* direction);
    // At a point (of the model when inView) turned by angle, on no curve.
    void InitWithoutBaseCurve(MbCartPoint& point, double angle, bool inView);
    // Drags the leader's end to a model point; refused within the triangle
    // height of its start.
    bool SetLeaderEndPoint(const MbCartPoint& point, MdAbstractView& view);
    void Init2(const MbCartPoint& point);
    void ClearAfterCreating();
    void SetDefaultLeader();

    static void Read(reader& in, MdBase* obj);
    static void Write(writer& out, const MdBase* obj);

    MdAnnLineSeg leader;
    MdAnnPolyline* frame = nullptr;
    TaText letter;
};
