#include "drawing/constraints/constraint.h"

bool Constraint::IsCoordUsed(const ParCoord& c) {
    ParCoordList used;
    GetUsedCoords(used);
    return used.IsExist(&c);
}

void Constraint::Read(reader& in, Constraint* c) {
    uint8_t head = 0;
    in >> head;
    c->flags_ = head != 0 ? kOwnMade : 0;
}

void Constraint::Write(writer& out, const Constraint* c) { out << uint8_t(c->IsOwnMade() ? 1 : 0); }

bool DeleteIfOrphan(reader& in, TapeBase* obj, std::size_t tableBefore) {
    // Whether the object came in with this pointer rather than by reference.
    auto fresh = [&in, tableBefore](const TapeBase* o) {
        const long at = in.objects().IndexOf(o);
        return at < 0 || std::size_t(at) >= tableBefore;
    };
    auto* point = dynamic_cast<ParPoint*>(obj);
    auto* coord = dynamic_cast<ParCoord*>(obj);
    // Only points and coordinates are dropped: their destructors free
    // nothing that the stream's table could still name. A shared coordinate
    // may still be taken by a point read later; a point only ever belongs to
    // the object that reads it in place, so one that arrives here has none.
    if ((!point && !coord) || !fresh(obj) || (coord && coord->shared)) return false;
    auto drop = [&in](TapeBase* o) {
        in.objects().Forget(o);
        delete o;
    };
    if (point) {
        auto unheld = [&](const ParCoord* c) {
            return c && fresh(c) && c->GetOwners().Count() == 0 && c->GetUsers().Count() == 0;
        };
        ParCoord* x = point->x;
        ParCoord* y = point->y;
        if (unheld(x)) drop(x);
        if (y != x && unheld(y)) drop(y);
    }
    drop(obj);
    return true;
}
