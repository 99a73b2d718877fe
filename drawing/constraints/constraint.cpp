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
