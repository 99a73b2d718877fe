/*
 * Gives the fixture object its recorded reactions and its stream form, and builds the same bytes
 * by hand for tests that need broken input. Write and Read share one field order, base part first,
 * and PutFixture repeats it, so a change to one has to be made in all three. Out appends to a log
 * shared by all instances, and this code does not clear it.
 */
#include "tests/drawing/model/model_fixture.h"

#include <cstring>

namespace model_test {

IMP_PERSISTENT_CLASS(FixtureObj);

std::vector<const FixtureObj*> FixtureObj::outLog;

bool FixtureObj::IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool) {
    TaeTwoRectPos pos;
    return extent_.Intersect(kind_ == mdk_Geometric ? geoRect : annRect, pos);
}

void FixtureObj::Out() {
    ++outs;
    outLog.push_back(this);
}

void FixtureObj::Transform(const MbMatrix& geo, const MbMatrix& ann) {
    lastGeoTransform = geo;
    lastAnnTransform = ann;
}

void FixtureObj::Read(reader& in, FixtureObj* obj) {
    TaSimpObj::Read(in, obj);
    // Declarators are evaluated left to right, so kind is read before type, as Write puts them.
    int32_t kind = in.readI32(), type = in.readI32();
    obj->kind_ = kind;
    obj->type_ = MdeObjectType(type);
    in >> obj->extent_;
}

void FixtureObj::Write(writer& out, const FixtureObj* obj) {
    TaSimpObj::Write(out, obj);
    out.writeI32(obj->kind_);
    out.writeI32(obj->type_);
    out << obj->extent_;
}

void PutDouble(std::vector<uint8_t>& b, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(b, uint32_t(bits));
    PutU32(b, uint32_t(bits >> 32));
}

void PutEmptyList(std::vector<uint8_t>& b) {
    for (int i = 0; i < 2; ++i) {
        // Minimum above maximum, 1e300 against -1e300, marks an extent as empty.
        PutDouble(b, 1e300);
        PutDouble(b, 1e300);
        PutDouble(b, -1e300);
        PutDouble(b, -1e300);
    }
    for (int g = 0; g < 4; ++g) {
        b.push_back(1);
        PutU32(b, 0);
    }
}

void PutFixture(std::vector<uint8_t>& b, int kind, MdeObjectType type, unsigned char layer) {
    b.push_back(2);
    b.push_back(0);
    PutU16(b, hash("FixtureObj"));
    b.push_back(layer);
    PutU32(b, uint32_t(kind));
    PutU32(b, uint32_t(type));
    const MbRect r(0, 0, 1, 1);
    for (double v : {r.xmin, r.ymin, r.xmax, r.ymax}) PutDouble(b, v);
}

void TestTool::Map(bool geometric, double x, double y, double& lx, double& ly) {
    MbCartPoint p(x, y);
    p.Transform(TopMatrix(geometric));
    PPtoLP(p.x, p.y, lx, ly);
}

} // namespace model_test
