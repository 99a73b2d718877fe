#include "tests/drawing/constraints/constraints_fixture.h"

#include <cmath>

#include "geometry/curves/math_tolerances.h"

namespace constraints_test {

IMP_PERSISTENT_CLASS(ParHolder);
IMP_PERSISTENT_CLASS(StandInSegment);
IMP_PERSISTENT_CLASS(StandInLinDim);

void Indices::At(ParCoord& c, int at) {
    while (int(model.Count()) < at) model.Register(*new ParCoord(0.0));
    model.Register(c);
}

// ---- ParHolder ----

ParHolder::ParHolder(MdeObjectType type, std::vector<MbCartPoint> at)
    : TaSimpObj(nullptr, 0), type_(type), at_(std::move(at)), points_(at_.size(), nullptr) {
    for (std::size_t i = 0; i < at_.size(); ++i) Point(int(i));
}

ParHolder::~ParHolder() {
    for (std::size_t i = 0; i < points_.size(); ++i) DropPoint(int(i));
}

void ParHolder::DropPoint(int i) {
    ParPoint*& p = points_[std::size_t(i)];
    if (!p) return;
    ReleaseParCoord(p->x, *this);
    ReleaseParCoord(p->y, *this);
    delete p;
    p = nullptr;
}

ParPoint* ParHolder::GetOrCreateParPoint(int index, void* constraints) {
    if (index < 0 || std::size_t(index) >= points_.size()) return nullptr;
    ParPoint*& p = points_[std::size_t(index)];
    if (!p && constraints) p = new ParPoint(*this, at_[std::size_t(index)]);
    return p;
}

void ParHolder::GetUsedCoords(void* coordinates) {
    for (ParPoint* p : points_)
        if (p) {
            AddUsedCoord(coordinates, p->x);
            AddUsedCoord(coordinates, p->y);
        }
}

void ParHolder::WritingBeginEnd(bool begin) {
    for (ParPoint* p : points_)
        if (p) p->CheckSetRegistrableCoords(begin);
}

void ParHolder::Read(reader& in, ParHolder* obj) {
    TaSimpObj::Read(in, obj);
    const uint8_t n = in.readU8();
    obj->points_.assign(n, nullptr);
    obj->at_.assign(n, MbCartPoint());
    for (ParPoint*& p : obj->points_) {
        p = in.readPointer<ParPoint>(true);
        if (p)
            for (ParCoord* c : {p->x, p->y})
                if (c) c->AddOwner(*obj);
    }
    for (MbCartPoint& at : obj->at_) in >> at.x >> at.y;
}

void ParHolder::Write(writer& out, const ParHolder* obj) {
    TaSimpObj::Write(out, obj);
    out.writeU8(uint8_t(obj->points_.size()));
    for (const ParPoint* p : obj->points_) CheckWriteParPoint(out, p);
    for (const MbCartPoint& at : obj->at_) out << at.x << at.y;
}

// ---- StandInSegment ----

bool StandInSegment::PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs,
                                    double& residual, int& maxIndex) {
    ParPoint *s = points_[0], *e = points_[1];
    if (!s || !e || !point.Selected(axis)) return false;
    const double len = std::hypot(e->x->GetValue() - s->x->GetValue(), e->y->GetValue() - s->y->GetValue());
    if (len < Math::minLength || len > Math::maxLength) return false;
    ParCoord *sa = s->Selected(axis), *ea = e->Selected(axis), *pa = point.Selected(axis);
    residual = (1 - t) * sa->GetValue() + t * ea->GetValue() - pa->GetValue();
    DerivSink sink(derivs);
    sink.Add(*sa, 1 - t);
    sink.Add(*ea, t);
    sink.Add(*pa, -1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

bool StandInSegment::PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) {
    ParPoint *s = points_[0], *e = points_[1];
    if (!s || !e || !point.x || !point.y) return false;
    const double sx = s->x->GetValue(), sy = s->y->GetValue(), ex = e->x->GetValue(), ey = e->y->GetValue();
    const double px = point.x->GetValue(), py = point.y->GetValue();
    if (std::hypot(ex - sx, ey - sy) < Math::LengthEps) return false;
    residual = (ex - sx) * (py - sy) - (ey - sy) * (px - sx);
    DerivSink sink(derivs);
    sink.Add(*s->x, -(py - sy) + (ey - sy));
    sink.Add(*s->y, -(ex - sx) + (px - sx));
    sink.Add(*e->x, py - sy);
    sink.Add(*e->y, -(px - sx));
    sink.Add(*point.x, -(ey - sy));
    sink.Add(*point.y, ex - sx);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void StandInSegment::GetDerivedCoordsPointOnPercent(const ParPoint&, unsigned char axis, void* coordinates) {
    for (ParPoint* p : points_)
        if (p) AddUsedCoord(coordinates, p->Selected(axis));
}

// ---- StandInLinDim ----

StandInLinDim::StandInLinDim(std::vector<MbCartPoint> at, bool straight, double direction)
    : ParHolder(mdt_LinDim, std::move(at)), straight_(straight), direction_(direction) {
    if (!straight_) GetOrCreateParamDir(true);
}

StandInLinDim::~StandInLinDim() { ReleaseParCoord(dir_, *this); }

ParCoord* StandInLinDim::GetOrCreateParamDir(bool create) {
    if (!dir_ && create) {
        dir_ = new ParCoord(*this, direction_);
        dir_->SetIndex(-2);
    }
    return dir_;
}

void StandInLinDim::GetUsedCoords(void* coordinates) {
    for (int i = 0; i < 2; ++i)
        if (ParPoint* p = points_.size() > std::size_t(i) ? points_[std::size_t(i)] : nullptr) {
            AddUsedCoord(coordinates, p->x);
            AddUsedCoord(coordinates, p->y);
        }
    if (!straight_) AddUsedCoord(coordinates, dir_);
    ParPoint* third = points_.size() > 2 ? points_[2] : nullptr;
    if (third && third->x && third->y &&
        (third->x->IsRegistered() || third->y->IsRegistered() || third->GetLinkedGeomObject() != 0)) {
        AddUsedCoord(coordinates, third->x);
        AddUsedCoord(coordinates, third->y);
    }
}

void StandInLinDim::Read(reader& in, StandInLinDim* obj) {
    ParHolder::Read(in, obj);
    obj->straight_ = in.readU8() != 0;
    in >> obj->direction_;
    if (!obj->straight_ && obj->points_.size() >= 2 && obj->points_[0] && obj->points_[1])
        obj->GetOrCreateParamDir(true);
}

void StandInLinDim::Write(writer& out, const StandInLinDim* obj) {
    ParHolder::Write(out, obj);
    out.writeU8(obj->straight_ ? 1 : 0);
    out << (obj->dir_ ? obj->dir_->GetValue() : obj->direction_);
}

// ---- StandInCircleDim ----

StandInCircleDim::StandInCircleDim(MdeObjectType type, double radius)
    : TaSimpObj(nullptr, 0), type_(type), radius_(new ParCoord(*this, radius)) {}

StandInCircleDim::~StandInCircleDim() { ReleaseParCoord(radius_, *this); }

void StandInCircleDim::DropRadius() { ReleaseParCoord(radius_, *this); }

// ---- StandInAngDim ----

StandInAngDim::StandInAngDim(StandInSegment* line1, StandInSegment* line2, unsigned char flags,
                             bool arcForward, MdeObjectType type)
    : TaSimpObj(nullptr, 0), line1_(line1), line2_(line2), flags_(flags), type_(type),
      arc_(MbCartPoint(0, 0), 1.0, arcForward ? 0.5 : 1.0, arcForward ? 1.0 : 0.5, arcForward ? 1 : -1) {}

} // namespace constraints_test
