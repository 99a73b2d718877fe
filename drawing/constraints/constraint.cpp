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

bool DeleteIfOrphan(reader& in, TapeBase* obj) {
    if (!obj || obj->shared || in.objects().IndexOf(obj) >= 0) return false;
    // Coordinates that came in with an orphan point are orphans as well when
    // nothing else holds them.
    if (auto* point = dynamic_cast<ParPoint*>(obj)) {
        auto orphan = [&in](const ParCoord* c) {
            return c && !c->shared && in.objects().IndexOf(c) < 0 && c->GetOwners().Count() == 0 &&
                   c->GetUsers().Count() == 0;
        };
        ParCoord* x = point->x;
        ParCoord* y = point->y;
        if (orphan(x)) delete x;
        if (y != x && orphan(y)) delete y;
    }
    delete obj;
    return true;
}
