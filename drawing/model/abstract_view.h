#pragma once
// Owners of drawing objects, the abstract view and priority objects.
//
// Every drawing object knows one owner through MdObjOwner: the view it lies
// in, or a macro object that groups it; objects find their view by climbing
// owners (MdViewObj::GetView). The concrete views (their window, parametric
// model and 3D objects) are subclasses of MdAbstractView in the view modules.
//
// Stream form of a view: float scale; the model placement and the sheet
// placement (six doubles each, without the scale); the object list in place.
// Reading applies the scale to the model placement's matrices.
#include <cstdint>

#include "geometry/curves/mb_placement.h"
#include "storage/stream.h"

class MdAbstractView;
class MdObjectsList;
class MdViewObj;
class ParamModel; // the parametric model of the constraint subsystem
class WsStyleId;

class MdObjOwner {
public:
    // The owner as a view, or null.
    virtual MdAbstractView* ConvertToView() { return nullptr; }
    // The owner as a drawing object (a macro object), or null.
    virtual MdViewObj* ConvertToObj() { return nullptr; }
    virtual void YourObjectChanged(MdViewObj&) {}
    virtual bool IsReadOnly() const { return false; }
    virtual bool AreHiddenLinesVisible() const { return false; }
    // The style of the hidden parts of curves; null: they are not drawn.
    virtual const WsStyleId* GetHiddenLinesStyle() const { return nullptr; }

protected:
    // Owners are never deleted through this interface.
    ~MdObjOwner() = default;
};

class MdAbstractView : public MdObjOwner, public TapeBase {
public:
    MdAbstractView();
    explicit MdAbstractView(TapeInit);
    MdAbstractView(const MdAbstractView&) = delete;
    MdAbstractView& operator=(const MdAbstractView&) = delete;

    MdAbstractView* ConvertToView() override { return this; }
    bool IsReadOnly() const override { return readOnly_ != 0; }
    // Destroys the object list and the objects it owns.
    ~MdAbstractView() override;
    // The list of objects derived from a 3D model, or null.
    virtual MdObjectsList* Get3DObjs() const { return nullptr; }
    virtual ParamModel* GetParamModel() { return nullptr; }
    // Gives every object of the list this view as its owner.
    virtual void ReadingEnd();
    virtual void WritingBeginEnd(bool begin);

    bool ExistObject(const MdViewObj* obj, bool topLevelOnly) const;
    void CalculateGabarit();
    void ViewParametersChanged(bool placementChanged, bool scaleChanged, float previousScale);

    float GetScale() const { return scale_; }
    const MbPlacement& GetModelPlacement() const { return modelPlacement_; }
    const MbPlacement& GetSheetPlacement() const { return sheetPlacement_; }
    // The model placement's matrices with the view scale applied: from the
    // model frame into the annotation frame, and back.
    const MbMatrix& GetModelMatrixFrom() const { return modelFrom_; }
    const MbMatrix& GetModelMatrixInto() const { return modelInto_; }
    // Sets the scale and both placements; false (nothing changed) when the
    // scaled model matrix cannot be inverted.
    bool SetPlacements(float scale, const MbPlacement& model, const MbPlacement& sheet);
    MdObjectsList& GetObjects() const { return *objects_; }
    uint32_t GetReadOnly() const { return readOnly_; }
    void SetReadOnly(uint32_t value) { readOnly_ = value; }

    static void Read(reader& in, MdAbstractView* view);
    static void Write(writer& out, const MdAbstractView* view);

private:
    float scale_ = 1.0f;
    MbPlacement modelPlacement_;
    MbPlacement sheetPlacement_;
    MbMatrix modelFrom_;
    MbMatrix modelInto_;
    MdObjectsList* objects_;
    uint32_t readOnly_ = 0;
};

// The mix-in of objects that the view modules paint in a separate pass by
// their priority (hatches, raster pictures).
class MdPriorityObj {
public:
    // Both stamps fresh.
    MdPriorityObj();
    // The priority copied, a fresh change stamp.
    MdPriorityObj(const MdPriorityObj& other);
    // A fresh priority, change stamp 0.
    explicit MdPriorityObj(TapeInit);
    MdPriorityObj& operator=(const MdPriorityObj&) = default;
    virtual ~MdPriorityObj() = default;

    virtual void OutWithPriority() = 0;
    virtual unsigned char GetMyLayer() const = 0;
    virtual MdObjOwner* GetMyOwner() = 0;

    bool IsDirtyPriority() const;
    // LengthEps / (priority x 1e-11) for a priority above 0.0001, else 0.
    double GetMinDistanceWithPriority() const;
    double GetPriority() const { return priority_; }
    void SetPriority(double priority) { priority_ = priority; }

    // The priority as a double; reading sets the change stamp to 0.
    void PriorityRead(reader& in);
    void PriorityWrite(writer& out) const;

private:
    double priority_;
    double changeStamp_;
};
