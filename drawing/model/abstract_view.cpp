#include "drawing/model/abstract_view.h"

#include <cmath>

#include "drawing/model/objects_list.h"
#include "geometry/curves/math_tolerances.h"
#include "gui/values/itmatrix.h"

MdAbstractView::MdAbstractView() : objects_(new MdObjectsList) {}

MdAbstractView::MdAbstractView(TapeInit init) : TapeBase(init), objects_(new MdObjectsList) {}

MdAbstractView::~MdAbstractView() { delete objects_; }

void MdAbstractView::ReadingEnd() { objects_->ReadingEnd(*this); }

void MdAbstractView::WritingBeginEnd(bool begin) { objects_->WritingBeginEnd(begin); }

bool MdAbstractView::ExistObject(const MdViewObj* obj, bool topLevelOnly) const {
    if (objects_->ExistObject(obj, topLevelOnly)) return true;
    const MdObjectsList* objs3D = Get3DObjs();
    return objs3D && objs3D->ExistObject(obj, topLevelOnly);
}

void MdAbstractView::CalculateGabarit() {
    objects_->CalculateGabarit();
    if (MdObjectsList* objs3D = Get3DObjs()) objs3D->CalculateGabarit();
}

void MdAbstractView::ViewParametersChanged(bool placementChanged, bool scaleChanged, float previousScale) {
    objects_->OwnerParametersChanged(placementChanged, scaleChanged, previousScale);
    if (MdObjectsList* objs3D = Get3DObjs())
        objs3D->OwnerParametersChanged(placementChanged, scaleChanged, previousScale);
}

namespace {

// The model matrices of a placement with the scale applied; false when the
// scale cannot be applied (zero, not finite, or a singular result).
bool ScaledMatrices(const MbPlacement& placement, float scale, MbMatrix& from, MbMatrix& into) {
    if (!std::isfinite(scale) || scale == 0.0f) return false;
    MbMatrix f = placement.LocalToWorld();
    if (scale != 1.0f) f.Scale(scale);
    MbMatrix i;
    if (!f.Div(i)) return false;
    from = f;
    into = i;
    return true;
}

} // namespace

bool MdAbstractView::SetPlacements(float scale, const MbPlacement& model, const MbPlacement& sheet) {
    MbMatrix from, into;
    if (!ScaledMatrices(model, scale, from, into)) return false;
    scale_ = scale;
    modelPlacement_ = model;
    sheetPlacement_ = sheet;
    modelFrom_ = from;
    modelInto_ = into;
    return true;
}

void MdAbstractView::Read(reader& in, MdAbstractView* view) {
    float s = 1.0f;
    in >> s >> view->modelPlacement_ >> view->sheetPlacement_;
    view->scale_ = 1.0f;
    // A placement that is not a number leaves the view unreadable (the
    // placement's reader set bad format): nothing of it would land on the
    // sheet, so its objects are not read.
    if (!in.good()) {
        view->modelFrom_ = MbMatrix();
        view->modelInto_ = MbMatrix();
        return;
    }
    view->modelFrom_ = view->modelPlacement_.LocalToWorld();
    view->modelInto_ = view->modelPlacement_.WorldToLocal();
    // A scale that cannot be applied (0, not finite) keeps 1.0; the objects
    // are read on.
    if (s != 1.0f && ScaledMatrices(view->modelPlacement_, s, view->modelFrom_, view->modelInto_))
        view->scale_ = s;
    in >> *view->objects_;
}

void MdAbstractView::Write(writer& out, const MdAbstractView* view) {
    out << view->scale_ << view->modelPlacement_ << view->sheetPlacement_ << *view->objects_;
}

MdPriorityObj::MdPriorityObj() : priority_(DateAndTimeToDouble()), changeStamp_(DateAndTimeToDouble()) {}

MdPriorityObj::MdPriorityObj(const MdPriorityObj& other)
    : priority_(other.priority_), changeStamp_(DateAndTimeToDouble()) {}

MdPriorityObj::MdPriorityObj(TapeInit) : priority_(DateAndTimeToDouble()), changeStamp_(0.0) {}

bool MdPriorityObj::IsDirtyPriority() const { return std::fabs(changeStamp_) > 0.0001; }

double MdPriorityObj::GetMinDistanceWithPriority() const {
    return priority_ > 0.0001 ? Math::LengthEps / (priority_ * 1e-11) : 0.0;
}

void MdPriorityObj::PriorityRead(reader& in) {
    in >> priority_;
    changeStamp_ = 0.0;
}

void MdPriorityObj::PriorityWrite(writer& out) const { out << priority_; }
