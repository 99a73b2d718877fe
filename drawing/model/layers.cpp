/*
 * Keeps the layers of a view in order of number and the named coordinate systems, with their
 * stream forms. Layers enter a container through one sorted insertion, whether they are newly
 * created, copied from another container or read from a stream. A coordinate system keeps its
 * angle as a value derived from the x axis, so the angle is not stored but calculated after
 * construction, transformation and reading.
 */
#include "drawing/model/layers.h"

#include <cmath>

#include "geometry/curves/math_tolerances.h"
#include "storage/iobuf.h"

IMP_PERSISTENT_CLASS(MdLayer);

MdLayersContainer* MdViewObj::currentLayersContainer = nullptr;

MdLayer::MdLayer(uint8_t number, MoViewAndLayerState state) : state_(state), number_(number) {
    shared = true;
}

MdLayer::MdLayer(uint8_t number, uint32_t value, const std::string& name, MoViewAndLayerState state)
    : state_(state), number_(number), value_(value), name_(name) {
    shared = true;
}

// The state is not copied, so a copy is neither hidden nor current until the caller sets its
// flags, as Unite does.
MdLayer::MdLayer(const MdLayer& other)
    : TapeBase(other), state_(0), number_(other.number_), value_(other.value_), name_(other.name_) {
    shared = true;
}

void MdLayer::GetLayerParameters(MdLayerParameters& parameters) const {
    parameters.value = value_;
    parameters.name = name_;
}

// The fields must be read in the order in which Write puts them out: number, state, value, name.
void MdLayer::Read(reader& in, MdLayer* layer) {
    uint8_t state = 0;
    unsigned int value = 0;
    in >> layer->number_ >> state >> value >> layer->name_;
    layer->state_.InitFlags(state);
    layer->value_ = value;
}

void MdLayer::Write(writer& out, const MdLayer* layer) {
    out << layer->number_ << uint8_t(layer->state_.GetFlags()) << static_cast<unsigned int>(layer->value_)
        << layer->name_;
}

void MdLayersContainer::Add(MdLayer& layer) {
    uint32_t at = Count();
    for (uint32_t i = 0; i < Count(); ++i)
        if ((*this)[i]->GetNumber() > layer.GetNumber()) {
            at = i;
            break;
        }
    InsertAt(at, &layer);
}

MdLayer* MdLayersContainer::GetLayer(unsigned char number) const {
    for (MdLayer* layer : *this)
        if (layer->GetNumber() == number) return layer;
    return nullptr;
}

MdLayer* MdLayersContainer::CreateNewLayer(int number, MoViewAndLayerState state) {
    // The range is checked on the int, before the cast to a byte would turn 256 into 0.
    if (number < 0 || number > 254 || GetLayer(uint8_t(number))) return nullptr;
    MdLayer* layer = new MdLayer(uint8_t(number), state);
    Add(*layer);
    return layer;
}

bool MdLayersContainer::Unite(const MdLayersContainer& other) {
    if (&other == this) return false;
    bool added = false;
    for (const MdLayer* layer : other) {
        // The lookup also sees copies added in this loop, so of several layers with one number in
        // the other container just the first is taken.
        if (GetLayer(layer->GetNumber())) continue;
        MdLayer* copy = new MdLayer(*layer);
        // The copy starts with state 0, so the flags are carried over here. The current bit is
        // left out so that uniting does not bring in a second current layer.
        copy->State().InitFlags(layer->State().GetFlags() & ~unsigned(MoViewAndLayerState::kCurrent));
        Add(*copy);
        added = true;
    }
    return added;
}

reader& operator>>(reader& in, MdLayersContainer& layers) {
    layers.Flush(DelDefault);
    // A view's layers always belong to its container: a stored flag that
    // says otherwise would leave the layers read, and every layer created
    // later, without an owner.
    layers.SetOwns(true);
    if (!in.good()) return in;
    uint8_t owns = 0;
    unsigned int count = 0;
    in >> owns >> count;
    // Room grows as layers arrive: the count is only a bound.
    for (unsigned int i = 0; i < count && in.good(); ++i) {
        MdLayer* layer = in.readOwnedOf<MdLayer>(); // another class is not kept
        // A stream failure ends the loop; the layers added before it stay in the container.
        if (!in.good()) break;
        if (layer) layers.Add(*layer);
    }
    return in;
}

writer& operator<<(writer& out, const MdLayersContainer& layers) {
    out << uint8_t(1) << static_cast<unsigned int>(layers.Count());
    for (const MdLayer* layer : layers) out.writeObjectPointer(layer);
    return out;
}

MdUserCoordSystem::MdUserCoordSystem(const MbPlacement& placement, const std::string& name, uint8_t flag)
    : placement_(placement), name_(name), flag_(flag & 1) {
    CalcAngle();
}

void MdUserCoordSystem::CalcAngle() { angle_ = placement_.GetAxisX().DirectionAngle(); }

namespace {

bool Differs(const MbCartPoint& a, const MbCartPoint& b) {
    // A difference of exactly LengthEps in either coordinate already counts.
    return std::fabs(a.x - b.x) >= Math::LengthEps || std::fabs(a.y - b.y) >= Math::LengthEps;
}

bool Differs(const MbDirection& a, const MbDirection& b) {
    return std::fabs(a.x - b.x) >= Math::LengthEps || std::fabs(a.y - b.y) >= Math::LengthEps;
}

} // namespace

bool MdUserCoordSystem::ChangeParameters(const MdUserCoordSystem& other) {
    bool changed = false;
    const MbPlacement& p = other.placement_;
    // Shifts below the tolerance leave the placement untouched and do not count as a change.
    if (Differs(placement_.GetOrigin(), p.GetOrigin()) || Differs(placement_.GetAxisX(), p.GetAxisX()) ||
        Differs(placement_.GetAxisY(), p.GetAxisY())) {
        placement_ = p;
        changed = true;
    }
    if ((flag_ & 1) != (other.flag_ & 1)) {
        flag_ = other.flag_ & 1;
        changed = true;
    }
    if (name_ != other.name_) {
        name_ = other.name_;
        changed = true;
    }
    // The angle is compared exactly, unlike the placement, and taken from the other system without
    // calculating it anew.
    if (angle_ != other.angle_) {
        angle_ = other.angle_;
        changed = true;
    }
    return changed;
}

void MdUserCoordSystem::Transform(const MbMatrix& m) {
    placement_.Transform(m);
    // Mirroring y turns the axes (1, 0), (0, 1) into (1, 0), (0, -1), which is left-handed.
    // Negating y gives (0, 1) again, while the x axis, and with it the angle, keeps its mirrored
    // direction.
    if (placement_.IsLeft()) {
        const MbCartPoint origin = placement_.GetOrigin();
        const MbVector x(placement_.GetAxisX());
        const MbVector y(-placement_.GetAxisY());
        placement_.Init(origin, x, y);
    }
    CalcAngle();
}

reader& operator>>(reader& in, MdUserCoordSystem*& system) {
    // The object is created before anything is read, so the caller receives one to delete even if
    // the stream fails. An object the pointer held before is not freed.
    system = new MdUserCoordSystem();
    uint8_t flag = 0;
    in >> system->placement_ >> flag >> system->name_;
    system->flag_ = flag & 1;
    system->CalcAngle();
    return in;
}

writer& operator<<(writer& out, const MdUserCoordSystem* system) {
    out << system->placement_ << uint8_t(system->flag_ & 1) << system->name_;
    return out;
}
