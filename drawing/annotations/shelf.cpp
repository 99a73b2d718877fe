/*
 * Computes the geometry of a shelf and carries it through changes and streams. The shelf segment
 * is derived data: GetShelfEnd works out its end from the knee, the flags, the owner and a length,
 * and both Init and SetShelfPoint rebuild it that way. TransformLeader, CheckDirection and
 * ScaleShelf change just the leader or the flags, so the segment has to be rebuilt from the new
 * knee afterwards, for instance by SetShelfPoint.
 */
#include "drawing/annotations/shelf.h"

#include <cmath>
#include <numbers>

#include "drawing/model/abstract_view.h"
#include "drawing/model/curve_styles.h"
#include "storage/iobuf.h"

MdShelf::MdShelf(unsigned char layer, const MbCartPoint* anchor, const MdShelfFlags* flags)
    : leader(kThinLineStyle, MbCartPoint(), MbCartPoint()),
      shelf(kThinLineStyle, MbCartPoint(), MbCartPoint()) {
    leader.SetLayer(layer);
    shelf.SetLayer(layer);
    if (flags) flags_ = uint8_t(flags->GetFlags());
    // The flags have to be in place by now, because Init reads them to find the shelf end.
    Init(anchor ? *anchor : MbCartPoint(), MbCartPoint(0.0, 1.0), nullptr, kDefaultLength);
}

MdShelf::MdShelf(const MdShelf& other) : MdShelfFlags(other), leader(other.leader), shelf(other.shelf) {}

MdShelf::MdShelf()
    : leader(kThinLineStyle, MbCartPoint(), MbCartPoint()),
      shelf(kThinLineStyle, MbCartPoint(), MbCartPoint()) {}

void MdShelf::Init(const MbCartPoint& anchor, const MbCartPoint& knee, const MdPlAnnObj* owner, double length,
                   double* angle) {
    leader.Init(anchor, knee);
    shelf.Init(knee, GetShelfEnd(knee, owner, length));
    if (angle) *angle = IsVertical() ? std::numbers::pi / 2 : 0.0;
}

void MdShelf::SetShelfPoint(const MbCartPoint& knee, const MdPlAnnObj* owner, double length) {
    leader.SetEndPoint(knee);
    shelf.Init(knee, GetShelfEnd(knee, owner, length));
}

MbCartPoint MdShelf::GetShelfEnd(const MbCartPoint& start, const MdPlAnnObj* owner, double length) const {
    double a = IsVertical() ? std::numbers::pi / 2 : 0.0;
    // Without an owner the sheet angle serves as the local one: vertical and reversed gives
    // 3*pi/2, so a length of 10 from (0, 1) ends at (0, -9).
    if (IsReversed()) a += std::numbers::pi;
    if (owner) a = owner->SheetAngleInto(a, true);
    return MbCartPoint(start.x + length * std::cos(a), start.y + length * std::sin(a));
}

// Call it once per transformation: a second call with the same half turn would toggle the bit
// back.
bool MdShelf::CheckDirection(const MdPlAnnObj& owner, const MbMatrix& m) {
    if (!IsShelfDirectionReversed(owner.GetView(), m, !IsVertical(), IsReversed())) return false;
    flags_ ^= kReversed;
    return true;
}

void MdShelf::TransformLeader(const MbMatrix& m) { leader.seg.Transform(m); }

void MdShelf::SetLayer(unsigned char layer) {
    leader.SetLayer(layer);
    shelf.SetLayer(layer);
}

bool IsShelfDirectionReversed(const MdAbstractView* view, const MbMatrix& m, bool horizontal, bool reversed) {
    MbMatrix M = m;
    // The left factor applies first: a sheet direction goes into the placement's local frame,
    // through m, and back out.
    if (view) M = view->GetSheetPlacement().WorldToLocal() * m * view->GetSheetPlacement().LocalToWorld();
    const double s = reversed ? -1.0 : 1.0;
    MbVector d = horizontal ? MbVector(s, 0.0) : MbVector(0.0, s);
    d.Transform(M);
    const double v = horizontal ? d.x : d.y;
    // The tie is uneven on purpose of the comparison: when v is exactly 0, a forward shelf counts
    // as reversed and a backward one does not.
    return reversed ? v > 0.0 : v <= 0.0;
}

bool MdShelfOwner::GetShelfPoint(int which, MbCartPoint& p) const {
    if (!shelf) return false;
    if (which == 1)
        shelf->leader.GetLimitPoint(1, p, nullptr);
    else if (which == 3)
        shelf->shelf.GetLimitPoint(2, p, nullptr);
    else
        shelf->shelf.GetLimitPoint(1, p, nullptr);
    return true;
}

void MdShelfOwner::ScaleShelf(MdAbstractView* view, double oldScale, const double* factor) {
    if (!shelf) return;
    double f = 1.0;
    if (factor)
        f = *factor;
    else if (!CalcLayoutScaleFactor(view, oldScale, f, nullptr))
        return;
    shelf->leader.SetLength(shelf->leader.seg.GetMetricLength() * f);
}

// The old pointer is overwritten, not deleted, so the caller must not hold a shelf in it. It stays
// null on any failure, and a half-read shelf is deleted.
reader& operator>>(reader& in, MdShelf*& shelf) {
    shelf = nullptr;
    const uint8_t present = in.readU8();
    if (!in.good() || present == 0) return in;
    if (present != 1) {
        in.setState(iobuf::kBadFormat);
        return in;
    }
    auto* s = new MdShelf();
    s->InitFlags(in.readU8());
    in.readObject(&s->leader);
    in.readObject(&s->shelf);
    if (!in.good()) {
        delete s;
        return in;
    }
    shelf = s;
    return in;
}

writer& operator<<(writer& out, const MdShelf* shelf) {
    out << uint8_t(shelf ? 1 : 0);
    if (!shelf) return out;
    out << uint8_t(shelf->GetFlags());
    out.writeObject(&shelf->leader);
    out.writeObject(&shelf->shelf);
    return out;
}
