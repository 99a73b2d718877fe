#pragma once
// Macro objects: a group of drawing objects as one object (type 16).
//
// A macro owns its object list, may carry a placement of its own (its
// geometric contents then live in that frame, its annotation contents in the
// placement mapped into the view's annotation frame) and an opaque block of
// parameters of the library that made it, and is the owner of its contents.
//
// Stream form ("MdMacroObj"): u8 layer; the object list in place; the
// parameter block: size (u32; i16 before version 0x05900002), the bytes and,
// when the size is not 0, a flag byte (read only above 0x05900021); from
// version 0x058000F6 a placement byte (0 or 1) and, when it is 1, the
// placement (six doubles).
#include <cstdint>

#include "drawing/model/abstract_view.h"
#include "drawing/model/comp_obj.h"
#include "gui/flags.h"
#include "platform/gdi/tgdi.h"
#include "storage/containers/sarray.h"

// The flags of a parameter block.
class LibParametersFlags : public ItFlags {
public:
    virtual ~LibParametersFlags() = default;
};

// Holds the parameter block of the library that made an object.
class MdLibParametersOwner : public LibParametersFlags {
public:
    MdLibParametersOwner() = default;
    MdLibParametersOwner(const MdLibParametersOwner& other) : LibParametersFlags() { Init(other); }
    MdLibParametersOwner& operator=(const MdLibParametersOwner&) = delete;
    ~MdLibParametersOwner() override;

    // Adopts the block (copy false, or a null block) or holds a copy of size
    // bytes of it. The block held before is released after the new one is
    // taken, so the owner's own block may be given.
    void SetLibParsContainer(void* block, unsigned size, bool copy);
    // A copy of the other's block and its flags; the same object: nothing.
    void Init(const MdLibParametersOwner& other);
    const uint8_t* GetLibParameters() const { return block_; }
    uint32_t GetLibParametersSize() const { return size_; }

    // Bad input (negative or oversized size, short block) sets the
    // bad-format bit and leaves no block.
    void ReadLibParameters(reader& in);
    void WriteLibParameters(writer& out) const;

private:
    uint8_t* block_ = nullptr;
    uint32_t size_ = 0;
};

class MdMacroObj : public MdCompObj, public MdObjOwner, public MdLibParametersOwner {
public:
    // Read by the modules that drive macro objects; false at load.
    static bool interfaceProhibition;

    MdMacroObj(MdAbstractView* owner, unsigned char layer);
    explicit MdMacroObj(TapeInit);
    // The parameter block and the placement copied; the contents copied, or
    // moved out of the other when copyContents is false.
    MdMacroObj(MdMacroObj& other, bool copyContents);
    MdMacroObj(const MdMacroObj& other);
    ~MdMacroObj() override;

    using MdCompObj::GetFlags;
    using MdCompObj::InitFlags;

    PrObject* Duplicate() const override;
    // Copies of the other's contents, its parameter block and placement.
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_Macro; }
    void ViewOwnerChanged(MdObjOwner& owner, bool changed, float scale) override;
    void OwnerParametersChanged(bool placementChanged, bool scaleChanged, float previousScale) override;
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) override;
    // No block and every object degenerate (an empty macro is degenerate).
    bool IsDegenerate() override;
    void AddYourGabarit(MdCalcGabData& data) override;
    void WritingBeginEnd(bool begin) override;
    void ReadingEnd(MdObjOwner& owner) override;
    bool OptionChanged(long changes) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void ParamCoordChanged() override;
    MdObjectsList* GetObjs() override { return objects_; }
    void AddYourGabaritTo(MbRect& geoExtent, MbRect& annExtent) override;
    void AddYourGabaritTo(bool geometric, MbRect& extent) override;
    void GetMatrixInto(MbMatrix& m, bool geometric) override;
    void GetMatrixFrom(MbMatrix& m, bool geometric) override;
    void AddMatrixToDTool() override;
    void RemoveMatrixFromDTool() override;
    MdViewObj* ConvertToObj() override { return this; }
    void YourObjectChanged(MdViewObj& obj) override;

    // Replaces the placement (null removes it); a change tells the contents.
    void SetPlacement(const MbPlacement* placement);
    const MbPlacement* GetPlacement() const { return placement_; }

    // Working values of the view modules; zero after construction and
    // copying, never stored.
    uint32_t GetValue1() const { return value1_; }
    uint32_t GetValue2() const { return value2_; }
    uint8_t GetByte() const { return byte_; }
    void SetValues(uint32_t value1, uint32_t value2, uint8_t byte) {
        value1_ = value1;
        value2_ = value2;
        byte_ = byte;
    }
    SArray<plat::TPoint>& Points() { return points_; }

    static void Read(reader& in, MdMacroObj* obj);
    static void Write(writer& out, const MdMacroObj* obj);

private:
    // The matrix into (into true) or from the frame of one side.
    void PlacementMatrix(MbMatrix& m, bool geometric, bool into);

    MdObjectsList* objects_;
    MbPlacement* placement_ = nullptr;
    uint32_t value1_ = 0;
    uint32_t value2_ = 0;
    uint8_t byte_ = 0;
    SArray<plat::TPoint> points_;
};

// Stores the new prohibition and returns the previous one.
bool SetMacroInterfaceProhibition(bool prohibition);
