#include "tests/drawing/model/model_fixture.h"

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

void TestTool::Map(bool geometric, double x, double y, double& lx, double& ly) {
    MbCartPoint p(x, y);
    p.Transform(TopMatrix(geometric));
    PPtoLP(p.x, p.y, lx, ly);
}

namespace {
// A text of the stand-in: nothing but an address to hand back.
struct StandInText {
    int dummy = 0;
};
} // namespace

TeBaseText* StandInTextLines::CreateLineText(const TeBaseElmTextLine&) {
    ++texts;
    return reinterpret_cast<TeBaseText*>(new StandInText);
}

void StandInTextLines::DrawLine(TeBaseText& text, GDC*, float sizeFactor, float angle, int,
                                unsigned long* colour) {
    ++draws;
    drawnSize = sizeFactor;
    drawnAngle = angle;
    drawnColour = colour ? *colour : 0;
    if (transform_) transform_(probeX, probeY, drawnX, drawnY, &text, nullptr);
}

void StandInTextLines::DeleteText(TeBaseText* text) {
    --texts;
    delete reinterpret_cast<StandInText*>(text);
}

} // namespace model_test
