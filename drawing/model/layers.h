#pragma once
// Layers of a view and user coordinate systems.
//
// Stream forms:
//   MdLayer (an object, shared): u8 number, u8 state, unsigned int value, text name
//   MdLayersContainer (in place): u8 owns flag (always 1), unsigned int count, the
//                                 layer pointers
//   MdUserCoordSystem (in place): placement (six doubles), u8 flag, text name
#include <cstdint>
#include <string>

#include "drawing/model/view_obj.h"
#include "geometry/curves/mb_placement.h"
#include "gui/flags.h"
#include "storage/containers/parray.h"
#include "storage/stream.h"

// The state of a layer or a view: one flag byte.
class MoViewAndLayerState : public ItFlags {
public:
    enum : uint8_t {
        kHidden = 0x02,  // objects on the layer are not shown unless it is current
        kCurrent = 0x08, // the current layer
    };

    MoViewAndLayerState(unsigned short flags = 0) { InitFlags(flags); }
    MoViewAndLayerState(const MoViewAndLayerState& other) : ItFlags() { flags_ = other.flags_; }
    MoViewAndLayerState& operator=(const MoViewAndLayerState& other) {
        flags_ = other.flags_;
        return *this;
    }
    virtual ~MoViewAndLayerState() = default;

    virtual void SetCurrent(bool current) {
        InitFlags(current ? (GetFlags() | kCurrent) : (GetFlags() & ~unsigned(kCurrent)));
    }
    // Current, or not hidden.
    bool IsVisible() const { return (GetFlags() & kCurrent) != 0 || (GetFlags() & kHidden) == 0; }
};

// The value and name of a layer.
struct MdLayerParameters {
    uint32_t value = 0;
    std::string name;
};

class MdLayer : public TapeBase {
public:
    MdLayer(uint8_t number, MoViewAndLayerState state);
    MdLayer(uint8_t number, uint32_t value, const std::string& name, MoViewAndLayerState state);
    // Number, value and name; the state starts as 0.
    MdLayer(const MdLayer& other);
    explicit MdLayer(TapeInit) { shared = true; }
    MdLayer& operator=(const MdLayer&) = delete;

    void GetLayerParameters(MdLayerParameters& parameters) const;

    uint8_t GetNumber() const { return number_; }
    uint32_t GetValue() const { return value_; }
    const std::string& GetName() const { return name_; }
    MoViewAndLayerState& State() { return state_; }
    const MoViewAndLayerState& State() const { return state_; }
    bool IsVisible() const { return state_.IsVisible(); }

    static void Read(reader& in, MdLayer* layer);
    static void Write(writer& out, const MdLayer* layer);

private:
    MoViewAndLayerState state_;
    uint8_t number_ = 0;
    uint32_t value_ = 0;
    std::string name_;
};

// The layers of a view, owned, in ascending order of number; layers with
// equal numbers keep the order in which they were added.
class MdLayersContainer : public PArray<MdLayer> {
public:
    MdLayersContainer() : PArray<MdLayer>(0, 4, true) {}

    // Inserts before the first layer with a greater number; takes ownership.
    void Add(MdLayer& layer);
    // The first layer with that number, or null.
    MdLayer* GetLayer(unsigned char number) const;
    MdLayer* GetLayer(const MdViewObj& obj) const { return GetLayer(obj.GetLayer()); }
    // Null for a number outside 0..254 or one already present.
    MdLayer* CreateNewLayer(int number, MoViewAndLayerState state);
    // Copies in the layers of the other whose numbers are absent here, never
    // with the current bit; true when any was added.
    bool Unite(const MdLayersContainer& other);
    // Whether the layer of that number exists and is visible.
    bool IsVisibleLayer(unsigned char number) const {
        const MdLayer* layer = GetLayer(number);
        return layer && layer->IsVisible();
    }

    friend reader& operator>>(reader& in, MdLayersContainer& layers);
    friend writer& operator<<(writer& out, const MdLayersContainer& layers);
};

// A named placement that the view modules keep for their views. It stays
// right-handed under every transformation.
class MdUserCoordSystem {
public:
    MdUserCoordSystem() = default;
    MdUserCoordSystem(const MbPlacement& placement, const std::string& name, uint8_t flag = 0);

    // Takes over whatever differs from the other; true when anything did.
    bool ChangeParameters(const MdUserCoordSystem& other);
    // A mirroring matrix reverses the y axis instead of leaving the system left-handed.
    void Transform(const MbMatrix& m);

    const MbPlacement& GetPlacement() const { return placement_; }
    const std::string& GetName() const { return name_; }
    double GetAngle() const { return angle_; }
    uint8_t GetFlag() const { return flag_; }

    // A new system, owned by the caller.
    friend reader& operator>>(reader& in, MdUserCoordSystem*& system);
    friend writer& operator<<(writer& out, const MdUserCoordSystem* system);

private:
    void CalcAngle();

    MbPlacement placement_;
    std::string name_;
    double angle_ = 0.0;
    uint8_t flag_ = 0;
};
