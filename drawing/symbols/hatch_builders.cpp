/*
 * Fills hatches: boundary curves are copied, cut by a series of parallel lines or growing circles,
 * and the pieces between paired crossings become segments or arcs; the colour fill turns the same
 * copies into contours. The line and arc builders turn the copies by minus the hatch angle, so
 * their scans work in an upright frame, and backMatrix turns the results back. Boundaries, box,
 * matrices, scan point and crossings are members shared by these steps, so a Build must finish
 * before the same builder starts another. Patterns are parsed on demand, so code that needs their
 * contents calls EnsureInit first.
 */
#include "drawing/symbols/hatch_builders.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "drawing/model/module04.h"
#include "drawing/model/sheet_matrix.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/symbols/hatch.h"
#include "drawing/symbols/hatch_bank.h"
#include "drawing/symbols/pointer_arrays.h"
#include "geometry/contours/contour.h"
#include "geometry/contours/contour_builder.h"
#include "geometry/contours/hatch_intersect.h"
#include "geometry/contours/planar_graph.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "gui/values/itmatrix.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(TaHatchingLine);
IMP_PERSISTENT_CLASS(TaHatchingPattern);
IMP_PERSISTENT_CLASS(TaLinearHatchBuilder);

using namespace hatch_versions;
using hatch_arrays::ReadPointerArray;
using hatch_arrays::WritePointerArray;

namespace {

constexpr double kDoubleEps = 2.220446e-16;   // 2^-52

// A key for a private line style, unique in the process (keys are only
// compared for equality).
double NewStyleKey() {
    static double next = RandNumber();
    next += 1.0;
    return next;
}

// The little-endian 16-bit words of a pattern.
class Words {
public:
    // Holds a view of the bytes, which must outlive it. Next returns false and leaves its output
    // untouched when fewer than two bytes remain. The bytes FE FF, for instance, read as 65534
    // unsigned and as -2 signed.
    Words(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    bool Next(int& v, bool isSigned) {
        if (pos_ + 2 > size_) return false;
        const unsigned u = unsigned(bytes_[pos_]) | (unsigned(bytes_[pos_ + 1]) << 8);
        pos_ += 2;
        v = isSigned ? int(int16_t(uint16_t(u))) : int(u);
        return true;
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t pos_ = 0;
};

// A builder without a resource (id 0 or less) gets an empty span, which Init accepts as a pattern
// with nothing to parse. The resources must be added before the load can find them.
std::span<const uint8_t> PatternResource(int id) {
    if (id <= 0) return {};
    AddHatchPatterns();
    return plat::LoadResourceData(Z5View04Instance(), plat::RT_RCDATA, unsigned(id));
}

GrCurveStylesBank* CurveBank() { return GrCurveStylesBank::Get(); }

} // namespace

// ---------------------------------------------------------------------------
// MdAreaFiller

MdAreaFiller::~MdAreaFiller() = default;

// A hatch outside any view gets the identity matrix, so its geometry is used as it stands.
MbMatrix MdAreaFiller::ViewMatrix(const MdHatch& hatch) {
    if (MdAbstractView* view = hatch.GetView()) return view->GetModelMatrixFrom();
    return MbMatrix();
}

// Takes ownership of the curve, which is either stored or deleted here. A curve equal to a stored
// one cancels it, and both go, so an edge given twice bounds nothing while a third copy would be
// stored again. The transform comes first because the stored curves are already in the target
// frame.
void MdAreaFiller::AddNewBound(MbCurve2D& curve, const MbMatrix* m) {
    if (m) curve.Transform(*m);
    for (uint32_t i = 0; i < boundaries.Count(); ++i) {
        if (boundaries[i] && boundaries[i]->IsSame(curve)) {
            delete &curve;
            boundaries.DetachAt(i, DelDefault);
            // A box can only grow by adding curves, so after a removal it is rebuilt from those
            // that remain.
            gabarit.SetEmpty();
            for (MbCurve2D* c : boundaries) c->AddYourGabaritTo(gabarit);
            return;
        }
    }
    boundaries.Add(&curve);
    curve.AddYourGabaritTo(gabarit);
}

// Turns the angle by sending its unit direction through the sheet matrix, so a mirrored or
// unevenly scaled view is accounted for too. Angles are in radians, and a converted one lies
// between -pi and pi. A direction that collapses to zero leaves the angle as given.
double MdAreaFiller::RecalcAngleFromSheetToHatch(const MdHatch& hatch, double angle) {
    if (!hatch.IsSheetAngle()) return angle;
    MbMatrix m;
    GetMatrixFromSheet(hatch, m);
    MbVector d(std::cos(angle), std::sin(angle));
    d.Transform(m);
    if (d.x == 0.0 && d.y == 0.0) return angle;
    return std::atan2(d.y, d.x);
}

// Geometric curves and the stored contours get the view matrix together with the rotation, while
// other curves get the rotation alone. A null matrix means no transform. The copies go through
// AddNewBound, so coinciding edges from different sources cancel each other as well.
void MdAreaFiller::JustDuplicateBoundaries(const MdHatch& hatch, const MbMatrix* full,
                                           const MbMatrix* rotation) {
    const MdFillArea& area = hatch.FillArea();
    for (TaCurve* c : area.boundaries) {
        if (!c) continue;
        MbCurve2D* math = c->DuplicateMathCurve();
        if (!math) continue;
        AddNewBound(*math, c->GetType() == mdk_Geometric ? full : rotation);
    }
    for (MbContour* c : area.assContours)
        if (c) AddNewBound(*c->Duplicate(), full);
    for (PointBoundaries* p : area.pntBoundaries)
        if (p)
            for (MbContour* c : p->contours)
                if (c) AddNewBound(*c->Duplicate(), full);
}

// Fills boundaries and box in a frame where lines at the given angle run horizontally: for 45
// degrees the copies are turned by -45. Only the box is reset here, so callers empty the
// boundaries first. A null, tiny or non-finite angle gives no rotation.
void MdAreaFiller::DuplicateBoundaries(const MdHatch& hatch, const MbMatrix& viewMatrix,
                                       const float* angleDegrees) {
    matrix = MbMatrix();
    if (angleDegrees) {
        const double a = RecalcAngleFromSheetToHatch(hatch, double(*angleDegrees) * Math::DEGRAD);
        if (std::fabs(a) > Math::AngleEps && std::isfinite(a)) matrix.Rotate(-a);
    }
    const MbMatrix full = viewMatrix * matrix;
    const bool fullIdentity = full == MbMatrix();
    const bool rotIdentity = matrix == MbMatrix();
    gabarit.SetEmpty();
    JustDuplicateBoundaries(hatch, fullIdentity ? nullptr : &full, rotIdentity ? nullptr : &matrix);
    backMatrix = MbMatrix();
    // The inverse covers the rotation but not the view matrix, so results turned back with it stay
    // in view coordinates.
    if (!rotIdentity) matrix.Div(backMatrix);
}

// Hands contours to the result and leaves the boundaries empty. If every curve is already a
// contour the objects themselves move over; a single curve of another type sends the whole set
// through the outer contour builder.
void MdAreaFiller::CreateContours(PArray<MbContour>& result) {
    if (boundaries.Count()) {
        bool allContours = true;
        for (MbCurve2D* c : boundaries)
            if (c->IsA() != ct_Contour) allContours = false;
        if (allContours) {
            for (MbCurve2D* c : boundaries) result.Add(static_cast<MbContour*>(c));
            // The result now holds these pointers, so they are detached before DeleteBoundaries
            // would destroy them.
            boundaries.DetachAll();
        } else {
            delete OuterContoursBuilder(boundaries, result);
        }
    }
    DeleteBoundaries();
}

void MdAreaFiller::LtCreateContours(const MdHatch& hatch, PArray<MbContour>& result) {
    JustDuplicateBoundaries(hatch, nullptr, nullptr);
    CreateContours(result);
}

void MdAreaFiller::DeleteBoundaries() {
    boundaries.DeleteAll();
    gabarit.SetEmpty();
}

// ---------------------------------------------------------------------------
// TaHatchBuilder

TaHatchBuilder::TaHatchBuilder(int resource, const char* name)
    : MdAreaFiller(name), ownData(3.0f, 45.0f, 0.0f, nullptr, kFreeColor), initData(ownData),
      flags(kAngleFromHatch | kStepFromHatch), resourceId(resource) {}

TaHatchBuilder::TaHatchBuilder() : ownData(3.0f, 45.0f, 0.0f, nullptr, kFreeColor), initData(ownData) {}

TaHatchBuilder::TaHatchBuilder(TapeInit init)
    : TapeBase(init), MdAreaFiller(init), ownData(3.0f, 45.0f, 0.0f, nullptr, kFreeColor), initData(ownData),
      lineStyles(init) {}

TaHatchBuilder::~TaHatchBuilder() = default;

void TaHatchBuilder::SetPatternData(float step, float angle, float width) {
    ownData = GrHatchData(step, angle, width, nullptr, kFreeColor);
    initData = ownData;
}

// Copies the settings of another hatch builder; from any other kind of style only the common part
// is taken. The resource id is not copied, and the initialised flag comes along, so the derived
// classes parse the source before calling this.
void TaHatchBuilder::Assign(const WsStyle& other) {
    WsStyle::Assign(other);
    auto* b = dynamic_cast<const TaHatchBuilder*>(&other);
    if (!b || b == this) return;
    SetFlag(kInitialised, b->IsInitialised());
    // The bank entries are found by the addresses of the present definitions, so they must be
    // removed before the list is replaced.
    RemoveLines();
    lineStyles.Assign(b->lineStyles);
    initData = b->initData;
    ownData = b->ownData;
    SetFlag(kBandAllowed, b->IsBandAllowed());
    SetFlag(kAngleFromHatch, b->IsAngleFromHatch());
    SetFlag(kScaleWithStep, b->IsScaleWithStep());
    SetFlag(kStepFromHatch, b->IsStepFromHatch());
}

// Line styles are compared by their bodies, not by their definitions. Two missing bodies at the
// same index count as equal, one missing body as a difference.
bool TaHatchBuilder::operator==(const WsStyle& other) const {
    auto* b = dynamic_cast<const TaHatchBuilder*>(&other);
    if (!b || lineStyles.Count() != b->lineStyles.Count()) return false;
    for (uint32_t i = 0; i < lineStyles.Count(); ++i) {
        WsStyle* mine = lineStyles[i] ? lineStyles[i]->GetStyle(kCurveStyleLibraryTitle) : nullptr;
        WsStyle* theirs = b->lineStyles[i] ? b->lineStyles[i]->GetStyle(kCurveStyleLibraryTitle) : nullptr;
        if (!mine || !theirs) {
            if (mine != theirs) return false;
            continue;
        }
        if (*mine != *theirs) return false;
    }
    return !WsStyle::operator!=(other) && IsInitialised() == b->IsInitialised() && initData == b->initData &&
           ownData == b->ownData && (flags & 0x0F) == (b->flags & 0x0F);
}

// Drops the curves that lie wholly at or below y. Going from the end keeps the remaining indexes
// valid after a removal. The box keeps its former extent.
void TaHatchBuilder::DeleteBoundsLower(double y) {
    for (uint32_t i = boundaries.Count(); i-- > 0;) {
        MbRect r;
        boundaries[i]->AddYourGabaritTo(r);
        if (r.ymax <= y) boundaries.DetachAt(i, DelDefault);
    }
}

void TaHatchBuilder::SortCrossArray() {
    // Sorting by x alone, ties in their order: the selection of the smallest
    // x keeps the first met among equals in front.
    const uint32_t n = crossPoints.Count();
    if (n < 2) return;
    MbCartPoint* p = &crossPoints[0];
    std::stable_sort(p, p + n, [](const MbCartPoint& a, const MbCartPoint& b) { return a.x < b.x; });
}

// Takes this builder's private definitions out of the curve bank's hidden container, matching by
// address so that equal styles of other builders stay. It reads the static bank pointer and stops
// if there is none, so it can run when no curve bank exists.
void TaHatchBuilder::RemoveLines() {
    GrCurveStylesBank* bank = GrCurveStylesBank::bank;
    GrLocalHiddenStylesContainer* hidden = bank ? bank->GetHiddenUserStyles() : nullptr;
    if (!hidden) return;
    for (WsStyleDefinition* def : lineStyles) {
        if (!def || def->GetId().GetType() != WsStyleId::wsHiddenStyle) continue;
        for (uint32_t i = hidden->Count(); i-- > 0;)
            if ((*hidden)[i] == def) hidden->RemoveAt(i);
    }
}

// Band permission is in every version, the other three flags only from kNewLayout on. Their order
// in the stream is angle, step, scale, and must match Write.
void TaHatchBuilder::Read(reader& in, TaHatchBuilder* b) {
    WsStyle::Read(in, b);
    in.readObject(&b->lineStyles);
    ReadHatchData(in, b->initData);
    ReadHatchData(in, b->ownData);
    bool band = false;
    in >> band;
    b->SetFlag(kBandAllowed, band);
    if (in.version() >= kNewLayout) {
        bool angle = false, step = false, scale = false;
        in >> angle >> step >> scale;
        b->SetFlag(kAngleFromHatch, angle);
        b->SetFlag(kStepFromHatch, step);
        b->SetFlag(kScaleWithStep, scale);
    } else {
        // Older streams behave as if the pattern kept its own angle while taking its step from the
        // hatch and scaling along the lines with it.
        b->SetFlag(kAngleFromHatch, false);
        b->SetFlag(kStepFromHatch, true);
        b->SetFlag(kScaleWithStep, true);
    }
    // Stored data is trusted only as far as numbers go.
    if (!std::isfinite(b->initData.step)) b->initData.step = 1.0f;
    if (!std::isfinite(b->ownData.step)) b->ownData.step = 1.0f;
    // Marks the stored contents as final, so that a later EnsureInit does not parse a resource
    // over them.
    b->MarkInitialised();
}

void TaHatchBuilder::Write(writer& out, const TaHatchBuilder* b) {
    // An unparsed builder would write empty line styles and default data, so the pattern is loaded
    // first even though the object is const.
    const_cast<TaHatchBuilder*>(b)->EnsureInit();
    WsStyle::Write(out, b);
    out.writeObject(&b->lineStyles);
    WriteHatchData(out, b->initData);
    WriteHatchData(out, b->ownData);
    out << b->IsBandAllowed() << b->IsAngleFromHatch() << b->IsStepFromHatch() << b->IsScaleWithStep();
}

// ---------------------------------------------------------------------------
// Families and patterns

void TaHatchingLine::Read(reader& in, TaHatchingLine* l) {
    if (in.version() >= kNewLayout) {
        in >> l->shift >> l->spacing;
    } else {
        // The older layout starts with two flags that are read only to keep the stream position,
        // and stores the lengths as doubles.
        bool skip = false;
        double shift = 0, spacing = 0;
        in >> skip >> skip >> shift >> spacing;
        l->shift = float(shift);
        l->spacing = float(spacing);
    }
    in >> l->styleId >> l->styleKey;
    // Older records have no offset or angle of their own; TaLinearHatchBuilder::Read fills them in
    // from the enclosing pattern.
    if (in.version() >= kNewLayout) in >> l->offsetX >> l->offsetY >> l->angle;
}

void TaHatchingLine::Write(writer& out, const TaHatchingLine* l) {
    out << l->shift << l->spacing << l->styleId << l->styleKey << l->offsetX << l->offsetY << l->angle;
}

void TaHatchingPattern::Read(reader& in, TaHatchingPattern* p) {
    ReadPointerArray(in, p->lines);
    if (in.version() < kNewLayout) {
        bool skip = false;
        in >> skip;
    }
    if (in.version() >= kFloatAngle) {
        in >> p->angle;
    } else {
        short a = 0;
        in >> a;
        p->angle = a;
    }
    in >> p->name;
    // The offsets have three layouts: absent up to this version, then in kFloatAngle streams
    // doubles each preceded by an unused flag, and otherwise two plain values.
    if (in.version() <= 0x05000000) {
        p->offsetX = p->offsetY = 0;
    } else if (in.version() == kFloatAngle) {
        bool skip = false;
        double x = 0, y = 0;
        in >> skip >> x >> skip >> y;
        p->offsetX = float(x);
        p->offsetY = float(y);
    } else {
        in >> p->offsetX >> p->offsetY;
    }
}

void TaHatchingPattern::Write(writer& out, const TaHatchingPattern* p) {
    WritePointerArray(out, p->lines);
    out << p->angle << p->name << p->offsetX << p->offsetY;
}

// ---------------------------------------------------------------------------
// TaLinearHatchBuilder

TaLinearHatchBuilder::TaLinearHatchBuilder(const TaLinearHatchBuilder& other)
    : TapeBase(other), TaHatchBuilder() {
    // The base was built empty, so the whole content, including separate copies of the families,
    // comes from Assign.
    Assign(other);
}

// The definitions must leave the curve bank while lineStyles still exists, as the base destructor
// runs after this and the bank would keep pointers to them.
TaLinearHatchBuilder::~TaLinearHatchBuilder() { RemoveLines(); }

// Reads four flags, step, angle, width and a family count, then six words per family, then
// optional dash lists. Lengths are in thousandths and angles in whole degrees, so a step word of
// 3000 gives 3.0. A cut within the header or a family returns false, possibly with some families
// already added, which Init then drops; a cut within the dash lists is accepted.
bool TaLinearHatchBuilder::ParsePattern(const uint8_t* bytes, size_t size) {
    Words w(bytes, size);
    int f[4], step = 0, angle = 0, width = 0, n = 0;
    for (int& v : f)
        if (!w.Next(v, false)) return false;
    if (!w.Next(step, false) || !w.Next(angle, true) || !w.Next(width, true) || !w.Next(n, false))
        return false;
    SetFlag(kScaleWithStep, f[0] != 0);
    SetFlag(kStepFromHatch, f[1] != 0);
    SetFlag(kAngleFromHatch, f[2] != 0);
    SetFlag(kBandAllowed, f[3] != 0);
    SetPatternData(float(step) * 0.001f, float(angle), float(width) * 0.001f);
    lines.DeleteAll();
    for (int i = 0; i < n; ++i) {
        int r[6];
        if (!w.Next(r[0], false)) return false;
        for (int k = 1; k < 6; ++k)
            if (!w.Next(r[k], true)) return false;
        auto* line = new TaHatchingLine;
        line->styleId = WsStyleId(uint16_t(r[0]));
        line->angle = float(r[1]);
        line->offsetX = float(r[2]) * 0.001f;
        line->offsetY = float(r[3]) * 0.001f;
        line->shift = float(r[4]) * 0.001f;
        line->spacing = r[5] == 0 ? 1.0f : float(r[5]) * 0.001f;
        lines.Add(line);
    }
    int m = 0;
    // A pattern may end after its families; it then has no dash lists of its own.
    if (!w.Next(m, false)) return true;
    // Private dash styles start from the pen of option style 1 and replace its dashes; without
    // that pen they start from a default style.
    GrPen* thin = CurveBank()->GetPen(WsStyleId(1, WsStyleId::wsOptionStyle));
    for (int k = 0; k < m; ++k) {
        int count = 0;
        if (!w.Next(count, false)) break;
        SArray<float> dashes;
        // The count is of pairs, so a count of 2 reads four words. If the data runs out, the style
        // is still made from the dashes read so far.
        for (int i = 0; i < 2 * count; ++i) {
            int v = 0;
            if (!w.Next(v, false)) break;
            dashes.Add(float(v) * 0.001f);
        }
        auto* style = thin ? new GrUserCurveStyle("", *thin, nullptr, false) : new GrUserCurveStyle();
        style->SetDash(false, dashes);
        // The key ties families to this style: it is copied into their styleKey below and looked
        // up again by AddLines.
        style->number = NewStyleKey();
        auto* def = new GrUserCurveStyleDefinition(style);
        // A null id means the list did not take the definition, so it is still ours to delete.
        if (lineStyles.Add(*def, true, WsStyleId::wsHiddenStyle).IsNull()) delete def;
    }
    if (m) {
        // Up to here the number in a hidden style id is an index into this pattern's dash lists.
        // The key recorded now still identifies the style after AddLines has replaced the id with
        // one from the curve bank.
        for (TaHatchingLine* line : lines) {
            if (line->styleId.GetType() != WsStyleId::wsHiddenStyle) continue;
            const uint32_t k = line->styleId.GetNumber();
            // A family naming a dash list the pattern lacks draws thin.
            if (k >= lineStyles.Count() || !lineStyles[k]) {
                line->styleId = WsStyleId(1, WsStyleId::wsOptionStyle);
                continue;
            }
            WsStyle* body = lineStyles[k]->GetStyle(kCurveStyleLibraryTitle);
            line->styleKey = body ? body->number : 0.0;
        }
    }
    return true;
}

void TaLinearHatchBuilder::Init() {
    std::span<const uint8_t> data = PatternResource(resourceId);
    // A failed parse drops the families read before the cut, so a pattern is not drawn in part.
    // The builder is marked initialised either way, so a bad or absent resource is not tried
    // again.
    if (!data.empty() && !ParsePattern(data.data(), data.size())) lines.DeleteAll();
    MarkInitialised();
}

// The source is parsed before the base copies its initialised flag; otherwise this object would be
// marked ready with no families. Self-assignment returns early, since the families are deleted
// before they are copied. A style of another kind leaves the families as they are.
void TaLinearHatchBuilder::Assign(const WsStyle& other) {
    auto* b = dynamic_cast<const TaLinearHatchBuilder*>(&other);
    if (b == this) return;
    if (b) const_cast<TaLinearHatchBuilder*>(b)->EnsureInit();
    TaHatchBuilder::Assign(other);
    if (!b) return;
    if (lines.Owns())
        lines.DeleteAll();
    else
        lines.DetachAll();
    for (TaHatchingLine* l : b->lines) lines.Add(new TaHatchingLine(*l));
}

bool TaLinearHatchBuilder::operator==(const WsStyle& other) const {
    auto* b = dynamic_cast<const TaLinearHatchBuilder*>(&other);
    if (!b) return false;
    // Both sides are parsed first, because an unparsed builder has no families to compare.
    const_cast<TaLinearHatchBuilder*>(this)->EnsureInit();
    const_cast<TaLinearHatchBuilder*>(b)->EnsureInit();
    if (lines.Count() != b->lines.Count()) return false;
    for (uint32_t i = 0; i < lines.Count(); ++i) {
        const TaHatchingLine& x = *lines[i];
        const TaHatchingLine& y = *b->lines[i];
        if (x.shift != y.shift || x.spacing != y.spacing || x.offsetX != y.offsetX ||
            x.offsetY != y.offsetY || x.angle != y.angle || x.styleKey != y.styleKey)
            return false;
    }
    return TaHatchBuilder::operator==(other);
}

// Registers the private dash styles with the curve bank and gives the families the ids assigned
// there. Build calls it before it reads any family's style id. The hidden container is created
// when the first private style needs it.
void TaLinearHatchBuilder::AddLines() {
    GrCurveStylesBank* bank = CurveBank();
    for (WsStyleDefinition* def : lineStyles) {
        if (!def || def->GetId().GetType() != WsStyleId::wsHiddenStyle) continue;
        GrLocalHiddenStylesContainer* hidden = bank->GetHiddenUserStyles();
        if (!hidden) {
            hidden = new GrLocalHiddenStylesContainer;
            bank->SetHiddenUserStyles(hidden);
        }
        const WsStyleId id = hidden->Add(*def, true, WsStyleId::wsHiddenStyle);
        // Without a new id the families that use this style keep the one they have.
        if (id.IsNull()) continue;
        WsStyle* body = def->GetStyle(kCurveStyleLibraryTitle);
        if (body) SetId(body->number, id);
    }
}

// Several families may share one dash list, so the search does not stop at the first match. Exact
// comparison of the keys works because they are copied, not recalculated.
void TaLinearHatchBuilder::SetId(double key, const WsStyleId& id) {
    for (TaHatchingLine* l : lines)
        if (l->styleId.GetType() == WsStyleId::wsHiddenStyle && l->styleKey == key) l->styleId = id;
}

void TaLinearHatchBuilder::CalcAndSortCrossPoints(double y) {
    // Empties the array but keeps its storage for the next scan line.
    crossPoints.SetCapacity(crossPoints.Capacity(), true);
    for (MbCurve2D* c : boundaries) HatchIntersectLine(y, c, crossPoints);
    SortCrossArray();
}

// Keeps only strips of the given width beside the boundaries by splitting each inside span in two.
// Crossings at 0 and 10 with width 2 become 0, 2, 8, 10, which pair up as 0-2 and 8-10. The points
// must already be sorted.
void TaLinearHatchBuilder::InsertPointsForBorder(float width) {
    uint32_t i = 0;
    while (crossPoints.Count() && i <= crossPoints.Count() - 1) {
        const uint32_t last = crossPoints.Count() - 1;
        if (i == last) {
            // A last point without a partner gets one to its left, at the distance of the width.
            MbCartPoint p = crossPoints[i];
            p.x -= width;
            crossPoints.InsertAt(i, p);
            return;
        }
        const double xi = crossPoints[i].x, xj = crossPoints[i + 1].x;
        // The two strips would meet or overlap, so the span stays whole: 0 to 10 with width 5 is
        // left as one pair.
        if (2.0 * width >= xj - xi) {
            i += 2;
            continue;
        }
        MbCartPoint a(xi + width, crossPoints[i].y), b(xj - width, crossPoints[i].y);
        crossPoints.InsertAt(i + 1, b);
        // Inserting the right point first and the left one at the same index leaves them in
        // ascending order; the step of 4 then passes over all four points.
        crossPoints.InsertAt(i + 1, a);
        i += 4;
    }
}

// Crossings are taken in pairs, each pair being a stretch inside the boundary. With four points
// the forward pass gives 0-1 and 2-3, the backward pass 3-2 and 1-0. With an odd count one end
// point is left out: the last going forward, the first of the backward order's far end.
void TaLinearHatchBuilder::BuildOneHatchLine(MdHatching& filling, int family, bool forward) {
    const double y = linePoint.y, x = linePoint.x;
    CalcAndSortCrossPoints(y);
    float width = 0;
    if (filling.OnlyBorder(width) && IsBandAllowed()) InsertPointsForBorder(width);
    const int n = int(crossPoints.Count()) - 1;
    if (n < 0) return;
    const bool backIdentity = backMatrix == MbMatrix();
    const WsStyleId style = lines[uint32_t(family)]->styleId;
    for (int i = 0; i < n; i += 2) {
        const int a = forward ? i : n - i, b = forward ? i + 1 : n - i - 1;
        const double xa = crossPoints[uint32_t(a)].x, xb = crossPoints[uint32_t(b)].x;
        // A scan line touching a corner can give two crossings at nearly the same place, which
        // would make a segment of no length.
        if (std::fabs(xa - xb) <= Math::LengthEps) continue;
        (void)x;
        MbLineSeg seg(MbCartPoint(xa, y), MbCartPoint(xb, y));
        // Scanning was done in the turned frame; this returns the segment to view coordinates.
        if (!backIdentity) seg.Transform(backMatrix);
        filling.Lines().Add(new MdAnnLineSeg(style, seg));
    }
}

// Each family is scanned from the bottom of the box to the top, in a frame turned by its own angle
// plus the base angle. AddLines must follow EnsureInit and precede the scan, since the segments
// take their style ids from the families.
void TaLinearHatchBuilder::Build(MdHatch& hatch) {
    auto* filling = dynamic_cast<MdHatching*>(hatch.GetFilling());
    if (!filling) return;
    EnsureInit();
    AddLines();
    const MbMatrix view = ViewMatrix(hatch);
    const GrHatchData& d = filling->NumbData().data;
    const float baseAngle = IsAngleFromHatch() ? d.angle : ownData.angle;
    float step = IsStepFromHatch() ? d.step : ownData.step;
    // Written as a negated comparison so that NaN also falls back to 1.
    if (!(step >= Math::FloatEps) || !std::isfinite(step)) step = 1.0f;
    // Distances across the lines are always multiplied by the step, distances along them only when
    // the pattern asks for it.
    const double xScale = IsScaleWithStep() ? step : 1.0;
    if (!std::isfinite(baseAngle)) return;
    // No real angle comes near this value, so the first family always prepares the boundaries.
    // Following families reuse them as long as the angle stays the same.
    float previous = std::numeric_limits<float>::max();
    bool forward = true;
    DeleteBoundaries();
    for (uint32_t f = 0; f < lines.Count(); ++f) {
        const TaHatchingLine& line = *lines[f];
        const float familyAngle = line.angle + baseAngle;
        if (std::fabs(double(familyAngle) - double(previous)) > Math::FloatEps) {
            DeleteBoundaries();
            DuplicateBoundaries(hatch, view, &familyAngle);
            previous = familyAngle;
        }
        if (!boundaries.Count()) continue;
        double shift = double(line.shift) * xScale;
        double spacing = double(line.spacing) * step;
        if (!(spacing > kDoubleEps) || !std::isfinite(spacing) || !std::isfinite(shift)) continue;
        const double height = gabarit.ymax - gabarit.ymin;
        if (!std::isfinite(height)) continue;
        // Too dense a family is thinned out instead of dropped. The shift is widened by the same
        // ratio: if the spacing goes from 0.5 to 1, a shift of 0.2 becomes 0.4.
        if (height / spacing > double(kMaxHatchLines)) {
            const double wider = height / kMaxHatchLines;
            shift *= wider / spacing;
            spacing = wider;
            if (!(spacing > kDoubleEps)) continue;
        }
        linePoint = d.point;
        const double ox = double(line.offsetX) * xScale, oy = double(line.offsetY) * step;
        if (std::fabs(ox) >= Math::LengthEps || std::fabs(oy) >= Math::LengthEps) {
            // The offset is turned by the base angle, not by the family's own, so all families of
            // a pattern move in one common frame. Only after that is the point taken into the
            // family's turned frame.
            const double a = RecalcAngleFromSheetToHatch(hatch, double(baseAngle) * Math::DEGRAD);
            const double c = std::cos(a), s = std::sin(a);
            linePoint.x += ox * c - oy * s;
            linePoint.y += ox * s + oy * c;
        }
        linePoint.Transform(matrix);
        // Moves the start by whole spacings to the lowest line not below the box, so the lines
        // stay aligned to the hatch's base point. With the point at y 17, the box from 3 and
        // spacing 5, k is 2 and the start is 7; a point below the box gives a negative k and moves
        // up.
        const double k = std::floor((linePoint.y - gabarit.ymin) / spacing);
        if (!std::isfinite(k)) continue;
        linePoint.y -= k * spacing;
        linePoint.x -= k * shift;
        // The box over the spacing bounds the count; the guard keeps rounding
        // from running on.
        for (int guard = 0; linePoint.y <= gabarit.ymax && guard <= kMaxHatchLines + 2; ++guard) {
            BuildOneHatchLine(*filling, int(f), forward);
            linePoint.y += spacing;
            linePoint.x += shift;
            // Neighbouring lines are drawn in opposite directions, and the alternation carries on
            // into the next family.
            forward = !forward;
        }
    }
    DeleteBoundaries();
}

void TaLinearHatchBuilder::Read(reader& in, TaLinearHatchBuilder* b) {
    TaHatchBuilder::Read(in, b);
    if (in.version() >= kNewLayout) {
        ReadPointerArray(in, b->lines);
    } else {
        // Older streams group the families in patterns. They are flattened into one list in stored
        // order, each family taking the angle and offset of its pattern.
        PArray<TaHatchingPattern> patterns(0, 1, true);
        ReadPointerArray(in, patterns);
        b->lines.DeleteAll();
        for (TaHatchingPattern* p : patterns) {
            for (TaHatchingLine* l : p->lines) {
                l->angle = p->angle;
                l->offsetX = p->offsetX;
                l->offsetY = p->offsetY;
                b->lines.Add(l);
            }
            // The families now belong to the builder's list, so the temporary patterns must not
            // delete them.
            p->lines.DetachAll();
        }
    }
    b->MarkInitialised();
}

void TaLinearHatchBuilder::Write(writer& out, const TaLinearHatchBuilder* b) {
    // The base part goes first also because it parses the pattern, which fills the lines written
    // next.
    TaHatchBuilder::Write(out, b);
    WritePointerArray(out, b->lines);
}

// ---------------------------------------------------------------------------
// TaArcHatchBuilder

TaArcHatchBuilder::TaArcHatchBuilder(const TaArcHatchBuilder& other) : TapeBase(other), TaHatchBuilder() {
    Assign(other);
}

// The header holds only step, angle, width and count, all signed, so a negative count gives no
// families. The flags are fixed here instead of being read, and there is no dash section. Lengths
// are in thousandths.
bool TaArcHatchBuilder::ParsePattern(const uint8_t* bytes, size_t size) {
    Words w(bytes, size);
    int step = 0, angle = 0, width = 0, n = 0;
    if (!w.Next(step, true) || !w.Next(angle, true) || !w.Next(width, true) || !w.Next(n, true)) return false;
    SetFlag(kAngleFromHatch, true);
    SetFlag(kStepFromHatch, true);
    SetFlag(kBandAllowed, false);
    SetFlag(kScaleWithStep, false);
    SetPatternData(float(step) * 0.001f, float(angle), float(width) * 0.001f);
    arcs.SetCapacity(0, true);
    for (int i = 0; i < n; ++i) {
        int r[4];
        for (int& v : r)
            if (!w.Next(v, true)) return false;
        TaHatchingArc a;
        a.styleId = WsStyleId(uint16_t(r[0]));
        a.centreStepX = float(r[1]) * 0.001f;
        a.centreStepY = float(r[2]) * 0.001f;
        // Circles that do not grow are skipped by Build, so a zero word is read as a radius step
        // of 1.
        a.radiusStep = r[3] == 0 ? 1.0f : float(r[3]) * 0.001f;
        arcs.Add(a);
    }
    return true;
}

void TaArcHatchBuilder::Init() {
    std::span<const uint8_t> data = PatternResource(resourceId);
    // Arcs read before a cut are dropped, so a damaged pattern draws nothing.
    if (!data.empty() && !ParsePattern(data.data(), data.size())) arcs.SetCapacity(0, true);
    MarkInitialised();
}

void TaArcHatchBuilder::Assign(const WsStyle& other) {
    auto* b = dynamic_cast<const TaArcHatchBuilder*>(&other);
    if (b == this) return;
    // As with lines, the source must be parsed before its initialised flag and arcs are copied.
    if (b) const_cast<TaArcHatchBuilder*>(b)->EnsureInit();
    TaHatchBuilder::Assign(other);
    if (b) arcs = b->arcs;
}

bool TaArcHatchBuilder::operator==(const WsStyle& other) const {
    auto* b = dynamic_cast<const TaArcHatchBuilder*>(&other);
    if (!b) return false;
    const_cast<TaArcHatchBuilder*>(this)->EnsureInit();
    const_cast<TaArcHatchBuilder*>(b)->EnsureInit();
    if (arcs.Count() != b->arcs.Count()) return false;
    for (uint32_t i = 0; i < arcs.Count(); ++i) {
        const TaHatchingArc &x = arcs[i], &y = b->arcs[i];
        if (x.centreStepX != y.centreStepX || x.centreStepY != y.centreStepY ||
            x.radiusStep != y.radiusStep || x.styleKey != y.styleKey)
            return false;
    }
    return TaHatchBuilder::operator==(other);
}

// Sorting by x puts the crossings in order along the arc while the centre stays at the lower left
// corner of the box, because each x then occurs once on the part of the circle inside it. The
// pairs are formed as in BuildOneHatchLine.
void TaArcHatchBuilder::BuildOneCircle(MdHatching& filling, const TaHatchingArc& family, bool forward) {
    MbCircle circle(linePoint, radius);
    crossPoints.SetCapacity(crossPoints.Capacity(), true);
    for (MbCurve2D* c : boundaries) HatchIntersectCircle(&circle, c, crossPoints);
    SortCrossArray();
    const int n = int(crossPoints.Count()) - 1;
    const bool backIdentity = backMatrix == MbMatrix();
    for (int i = 0; i < n; i += 2) {
        const int a = forward ? i : n - i, b = forward ? i + 1 : n - i - 1;
        const MbCartPoint& pa = crossPoints[uint32_t(a)];
        const MbCartPoint& pb = crossPoints[uint32_t(b)];
        if (std::fabs(pa.x - pb.x) <= Math::LengthEps) continue;
        // The backward pass swaps the ends and also the sense, so it covers the same arc in the
        // other direction, not the rest of the circle.
        MbArc arc(linePoint, radius, circle.PointProjection(pa), circle.PointProjection(pb),
                  forward ? -1 : 1);
        if (arc.IsDegenerate()) continue;
        if (!backIdentity) arc.Transform(backMatrix);
        filling.Lines().Add(new MdAnnArc(family.styleId, arc));
    }
}

// Draws growing circles around a centre that starts at the lower left corner of the turned box and
// may move by a fixed step per circle. Angle and step come straight from the hatch.
void TaArcHatchBuilder::Build(MdHatch& hatch) {
    auto* filling = dynamic_cast<MdHatching*>(hatch.GetFilling());
    if (!filling) return;
    EnsureInit();
    const MbMatrix view = ViewMatrix(hatch);
    const GrHatchData& d = filling->NumbData().data;
    const float angle = d.angle;
    float step = d.step;
    if (!(step >= Math::FloatEps) || !std::isfinite(step)) step = 1.0f;
    if (!std::isfinite(angle)) return;
    DeleteBoundaries();
    DuplicateBoundaries(hatch, view, &angle);
    if (!boundaries.Count()) return;
    bool forward = true;
    // The distance from the starting centre to the farthest corner of the box; a smaller circle
    // may still have area beyond it to cover.
    const double diagonal = std::hypot(gabarit.xmax - gabarit.xmin, gabarit.ymax - gabarit.ymin);
    for (uint32_t f = 0; f < arcs.Count(); ++f) {
        const TaHatchingArc& family = arcs[f];
        const double cx = double(family.centreStepX) * step, cy = double(family.centreStepY) * step;
        double radiusStep = double(family.radiusStep) * step;
        // A step that does not grow the circles ends the family at once.
        if (!(radiusStep > 0.0) || !std::isfinite(radiusStep) || !std::isfinite(cx) || !std::isfinite(cy))
            continue;
        linePoint = MbCartPoint(gabarit.xmin, gabarit.ymin);
        // The first circle has the hatch step as its radius, and the family's radius step only if
        // that value is unusable.
        radius = d.step;
        if (!(radius > 0.0) || !std::isfinite(radius)) radius = radiusStep;
        // About 1000 circles at most, as for the spacing of line families.
        const double reach =
            std::max(diagonal, std::max(gabarit.xmax - gabarit.xmin, gabarit.ymax - gabarit.ymin));
        // The radius step is widened so that the remaining distance is covered in kMaxHatchLines
        // steps.
        if ((reach - radius) / radiusStep > double(kMaxHatchLines))
            radiusStep = (reach - radius) / kMaxHatchLines;
        // Circles continue while they end inside the box to the right or at the top, or are
        // smaller than its diagonal. A centre moving left or down faster than the radius grows
        // could satisfy this forever, so the guard ends the loop.
        for (int guard = 0;
             guard <= 4 * kMaxHatchLines && (linePoint.x + radius <= gabarit.xmax ||
                                             linePoint.y + radius <= gabarit.ymax || radius < diagonal);
             ++guard) {
            BuildOneCircle(*filling, family, forward);
            linePoint.x += cx;
            linePoint.y += cy;
            radius += radiusStep;
            forward = !forward;
        }
    }
    DeleteBoundaries();
}

// ---------------------------------------------------------------------------
// MdColorFillStyle

void MdColorFillStyle::Assign(const WsStyle& other) {
    WsStyle::Assign(other);
    // A style of another kind passes on only the common part, and the colour stays.
    if (auto* c = dynamic_cast<const MdColorFillStyle*>(&other)) color = c->color;
}

bool MdColorFillStyle::operator==(const WsStyle& other) const {
    auto* c = dynamic_cast<const MdColorFillStyle*>(&other);
    return c && !WsStyle::operator!=(other) && color == c->color;
}

// Contours already present are kept, so they must be cleared before a changed hatch is filled
// again. No angle is passed, so the copies are not turned and the contours need no way back from a
// turned frame.
void MdColorFillStyle::Build(MdHatch& hatch) {
    auto* filling = dynamic_cast<MdColouring*>(hatch.GetFilling());
    if (!filling || filling->Contours().Count()) return;
    const MbMatrix view = ViewMatrix(hatch);
    DeleteBoundaries();
    DuplicateBoundaries(hatch, view, nullptr);
    CreateContours(filling->Contours());
    DeleteBoundaries();
}
