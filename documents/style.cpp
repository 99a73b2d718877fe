/*
 * Copies, compares and streams the name and number that style bodies share; Read takes the fields
 * in the order Write puts them.
 */
#include "documents/style.h"

#include <cmath>

IMP_PERSISTENT_CLASS(WsStyle);

// A NaN difference fails the inner test, so it counts as equal.
bool SameStyleNumber(double a, double b) { return !(std::fabs(a - b) > WsStyle::kNumberTolerance); }

void WsStyle::Assign(const WsStyle& other) {
    name = other.name;
    number = other.number;
}

bool WsStyle::operator!=(const WsStyle& other) const {
    return name != other.name || !SameStyleNumber(number, other.number);
}

void WsStyle::Read(reader& in, WsStyle* style) { in >> style->name >> style->number; }

void WsStyle::Write(writer& out, const WsStyle* style) { out << style->name << style->number; }
