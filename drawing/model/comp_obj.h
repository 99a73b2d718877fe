#pragma once
// The base of drawing objects with an object list of their own (kind 2).
//
// A composite paints its contents inside a bracket: BeginDraw narrows the
// current drawing tool's clipping to what the contents can show (at most one
// entry on each clip stack, recorded in drawMarks) and, when asked, pushes the
// composite's matrices; EndDraw removes exactly that. Subclasses supply the
// list, the extents and the matrices.
//
// Stream form: the MdViewObj part (u8 layer); subclasses store their lists.
#include <cstdint>

#include "drawing/model/view_obj.h"

class MdObjectsList;

class MdCompObj : public MdViewObj {
public:
    enum : uint8_t {
        kAnnClipPushed = 0x01,
        kGeoClipPushed = 0x02,
        kOwnMark = 0x04, // set by the constructors; kept for the view modules
    };

    MdCompObj(MdAbstractView* owner, unsigned char layer);
    MdCompObj(const MdCompObj& other);
    explicit MdCompObj(TapeInit);

    int GetType() const override { return mdk_Composite; }
    MdeObjectType GetObjType() const override = 0;
    // Asks the contents in the composite's own frame.
    bool IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool exact) override;
    void AddYourGabarit(MdCalcGabData& data) override = 0;
    void Out() override;

    virtual MdObjectsList* GetObjs() = 0;
    virtual void AddYourGabaritTo(MbRect& geoExtent, MbRect& annExtent) = 0;
    virtual void AddYourGabaritTo(bool geometric, MbRect& extent) = 0;
    // Narrows the clipping for the contents; the outputs (either may be null)
    // tell which sides can be seen. False when both were asked and neither
    // can: nothing was pushed then.
    virtual bool BeginDraw(bool* geoVisible, bool* annVisible, bool pushMatrices);
    virtual void EndDraw(bool popMatrices);
    // The matrix from the owner's frame into the composite's own, and back.
    virtual void GetMatrixInto(MbMatrix& m, bool geometric);
    virtual void GetMatrixFrom(MbMatrix& m, bool geometric);
    virtual void AddMatrixToDTool() {}
    virtual void RemoveMatrixFromDTool() {}

    void CalculateGabarit();
    uint8_t GetDrawMarks() const { return drawMarks_; }

    static void Read(reader& in, MdCompObj* obj) { MdViewObj::Read(in, obj); }
    static void Write(writer& out, const MdCompObj* obj) { MdViewObj::Write(out, obj); }

protected:
    uint8_t drawMarks_ = 0;
};
