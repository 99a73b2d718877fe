/*
 * Finds used coordinates by collecting them afresh for each question, streams the one-byte head,
 * and offers up referenced coordinates that have no owner, no user and no registration.
 */
#include "drawing/constraints/constraint.h"

bool Constraint::IsCoordUsed(const ParCoord& c) {
    ParCoordList used;
    GetUsedCoords(used);
    return used.IsExist(&c);
}

void Constraint::Read(reader& in, Constraint* c) {
    uint8_t head = 0;
    in >> head;
    // Assigning the whole byte also clears the auxiliary bit, which the stream does not carry.
    c->flags_ = head != 0 ? kOwnMade : 0;
}

void Constraint::Write(writer& out, const Constraint* c) { out << uint8_t(c->IsOwnMade() ? 1 : 0); }

void Constraint::LooseParts(std::vector<TapeBase*>& parts) {
    // The coordinates it refers to that nothing else holds.
    TapeObjList refs;
    GetTapeObjects(refs);
    for (uint32_t i = 0; i < refs.Count(); ++i) {
        auto* c = dynamic_cast<ParCoord*>(refs[i]);
        if (c && c->GetOwners().Count() == 0 && c->GetUsers().Count() == 0 && !c->IsRegistered())
            parts.push_back(c);
    }
}
