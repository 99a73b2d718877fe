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
    // Only points and coordinates are dropped: their destructors free
    // nothing that the stream's table could still name. A drawing object
    // written in place stays (its destructor may release shared parts).
    auto* point = dynamic_cast<ParPoint*>(obj);
    auto* coord = dynamic_cast<ParCoord*>(obj);
    auto orphan = [&in](const TapeBase* o) { return o && !o->shared && in.objects().IndexOf(o) < 0; };
    if ((!point && !coord) || !orphan(obj)) return false;
    if (point) {
        // Coordinates that came in with it are orphans as well when nothing
        // else can reach or holds them.
        auto unheld = [&](const ParCoord* c) {
            return orphan(c) && c->GetOwners().Count() == 0 && c->GetUsers().Count() == 0;
        };
        ParCoord* x = point->x;
        ParCoord* y = point->y;
        if (unheld(x)) delete x;
        if (y != x && unheld(y)) delete y;
    }
    delete obj;
    return true;
}
