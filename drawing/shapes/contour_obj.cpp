/*
 * Wraps one reference-counted kernel contour and draws, measures, copies and streams through it.
 * SetContour is the only code here that changes the held pointer, so the constructors, Assign,
 * Read and the destructor go through it to keep the count right. Copying and assigning duplicate
 * the contour, so the two objects do not share one, while the constructor from a contour keeps the
 * very one it is given. The pointer is null after tape construction until Read fills it.
 */
#include "drawing/shapes/contour_obj.h"

#include "drawing/constraints/par_coord.h"
#include "drawing/model/draw_tool.h"
#include "drawing/model/painters.h"
#include "drawing/shapes/par_values.h"
#include "geometry/contours/contour.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MdGeoContour);

namespace {

constexpr long kContourBitsFrom = 0x05900050;

} // namespace

MdGeoContour::MdGeoContour(MbContour* contour, const WsStyleId& style) : MdCurveWithPolygon(style) {
    SetContour(contour);
}

MdGeoContour::MdGeoContour(const MdGeoContour& other)
    : TapeBase(other), MdCurveWithPolygon(other), SpecControlCurve(other), MdCurveDrawingBits() {
    if (other.contour_) SetContour(static_cast<MbContour*>(other.contour_->Duplicate()));
}

MdGeoContour::MdGeoContour(TapeInit init) : TapeBase(init), MdCurveWithPolygon(init) {
    style = WsStyleId(0xFFFF);
}

MdGeoContour::~MdGeoContour() { SetContour(nullptr); }

void MdGeoContour::SetContour(MbContour* contour) {
    if (contour == contour_) return;
    // The new contour is referenced before the old one is let go, so one kept alive only by the
    // old contour survives the exchange.
    if (contour) contour->AddRef();
    if (contour_) contour_->Release();
    contour_ = contour;
}

void MdGeoContour::Assign(const PrObject& other) {
    MdCurveWithPolygon::Assign(other);
    const auto* o = dynamic_cast<const MdGeoContour*>(&other);
    // Assigning an object to itself stops here, before a needless duplicate replaces its contour.
    if (!o || o == this) return;
    CopyControl(*o);
    SetContour(o->contour_ ? static_cast<MbContour*>(o->contour_->Duplicate()) : nullptr);
}

const MbCurve2D* MdGeoContour::GetConstMathCurve() const { return contour_; }
MbCurve2D* MdGeoContour::GetMathCurve() { return contour_; }

double MdGeoContour::GetMathCurveParam(bool start) const {
    if (!contour_) return 0.0;
    return start ? contour_->GetTMin() : contour_->GetTMax();
}

bool MdGeoContour::GetLimitPoint(int which, MbCartPoint& point, int* index) const {
    if (contour_) point = par_values::LimitPointOf(*contour_, which);
    if (index) *index = -1;
    return true;
}

bool MdGeoContour::IsVisibleInRect(const MbRect& geoRect, const MbRect&, bool exact) {
    if (!contour_) return false;
    // One visible segment is enough, and the search ends at the first; null segments are passed
    // over.
    for (std::size_t i = 0; i < contour_->GetSegmentsCount(); ++i)
        if (const MbCurve2D* s = contour_->GetSegment(i); s && s->IsVisibleInRect(geoRect, exact))
            return true;
    return false;
}

bool MdGeoContour::WillDraw() {
    const MbRect* clip = GrDraw::Tool ? GrDraw::Tool->TopClip(true) : nullptr;
    // With no drawing tool or no clip rectangle there is nothing to test against, so the contour
    // counts as drawn.
    return !clip || IsVisibleInRect(*clip, *clip, false);
}

void MdGeoContour::Put() {
    if (PutCurveBits(style, GetOwner()) || !contour_) return;
    CurvePainters::PutGeoCurve(style, *contour_, nullptr);
}

const MbCurve2D* MdGeoContour::GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                                         const RPArray<MbCurve2D>*& hidden) const {
    return MathCurveAndBits(contour_, GetOwner(), hasParts, visible, hidden);
}

void MdGeoContour::Read(reader& in, MdGeoContour* obj) {
    MdCurveWithPolygon::Read(in, obj);
    // The control state is not in the stream, so it is cleared to keep an earlier state from
    // outliving the read.
    obj->ClearControl();
    MbContour* contour = ReadTyped<MbContour>(in, true);
    // The format error is set only while the stream is still good, which keeps the state of an
    // earlier failure.
    if (!contour && in.good()) in.setState(iobuf::kBadFormat); // a contour object of nothing
    obj->SetContour(contour);
    obj->ReadBits(in, kContourBitsFrom);
}

void MdGeoContour::Write(writer& out, const MdGeoContour* obj) {
    MdCurveWithPolygon::Write(out, obj);
    out.writeObjectPointer(obj->contour_);
    obj->WriteBits(out);
}
