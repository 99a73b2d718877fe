/*
 * Keeps the state of a drawing pass: the device context, the two matrix stacks, the clip stacks,
 * the scales and the filter. BeginDraw resets that state and publishes the tool in GrDraw::Tool;
 * SetView then places the annotation and model frames, and nested frames go on and off with
 * PushMatrix and PopMatrix. Text is drawn by the installed text engine, whose points come back
 * through TextToWindow to the geometry matrices of the published tool.
 */
#include "drawing/model/draw_tool.h"

#include <cmath>
#include <numbers>

#include "drawing/model/painters.h"
#include "drawing/model/text_lines.h"
#include "geometry/curves/mb_placement.h"
#include "gui/gdc.h"
#include "gui/pen_cache.h"

GrDraw* GrDraw::Tool = nullptr;

namespace {

// Not owned here: SetTextLines deletes nothing and hands back the previous engine, so a caller can
// restore it.
GrTextLines* g_textLines = nullptr;

// The text engine's points go to the device through the geometry matrices of
// the current tool.
void TextToWindow(float x, float y, long& wx, long& wy, TeBaseText*, TeTrasformStruct*) {
    double lx = 0.0, ly = 0.0;
    if (GrDraw::Tool) GrDraw::Tool->GeoXYtoLP(x, y, lx, ly);
    // Conversion to long cuts toward zero: 12.9 becomes 12 and -0.5 becomes 0.
    wx = long(lx);
    wy = long(ly);
}

void EmptyStack(SArray<MbMatrix>& stack) { stack.ReallocItems(stack.Capacity(), true); }

} // namespace

GrTextLines* GetTextLines() { return g_textLines; }

GrTextLines* SetTextLines(GrTextLines* lines) {
    GrTextLines* previous = g_textLines;
    g_textLines = lines;
    return previous;
}

GrDraw::GrDraw() : annClips_(0, 4, true), geoClips_(0, 4, true) {}

// The filter is cloned because each tool deletes its own. The context is left out for the same
// reason, and the matrix stacks start empty, which TopMatrix treats as identity.
GrDraw::GrDraw(const GrDraw& other)
    : filter_(other.filter_ ? new GrFilter(*other.filter_) : nullptr), annClips_(0, 4, true),
      geoClips_(0, 4, true), viewScale_(other.viewScale_) {}

GrDraw::~GrDraw() {
    if (Tool == this) Tool = nullptr;
    delete filter_;
    if (ownsDC_) delete dc_;
}

bool GrDraw::IsDrawPlaneDegenerate(double) const { return false; }

void GrDraw::SetDrawDC(GDC* dc, bool owns) {
    // Passing the context already held does not delete it; just the ownership flag changes.
    if (ownsDC_ && dc_ && dc != dc_) delete dc_;
    dc_ = dc;
    ownsDC_ = owns;
}

// The previous context is not deleted even if it was owned. To undo the swap, pass the returned
// pointer and wasOwned to SetDrawDC, which leaves the borrowed context alone.
GDC* GrDraw::ChangeDrawDC(GDC& dc, bool& wasOwned) {
    GDC* previous = dc_;
    wasOwned = ownsDC_;
    dc_ = &dc;
    ownsDC_ = false;
    return previous;
}

void GrDraw::ShutDownDrawTool() {
    if (!dc_) return;
    // The handle is taken from the context, so this must come before the delete.
    DetachCacheItem(dc_->GetHDC());
    if (ownsDC_) delete dc_;
    dc_ = nullptr;
}

MdViewVisualEditor* GrDraw::BeginDraw(double x1, double y1, double x2, double y2) {
    GrPatternBudget::BeginPage();
    MdViewVisualEditor* previous = editor_;
    InitTool(nullptr);
    // Added after InitTool, which ends by flushing the clips. Corners (10, 5) and (2, 8) become
    // minimum (2, 5) and maximum (10, 8).
    annClips_.Add(new MbRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)));
    if (dc_) SwitchDrawTo(dc_->GetHDC());
    Tool = this;
    return previous;
}

MdViewVisualEditor* GrDraw::BeginDraw() {
    GrPatternBudget::BeginPage();
    MdViewVisualEditor* previous = editor_;
    InitTool(nullptr);
    // A null entry makes TopClip report no clipping.
    annClips_.Add(nullptr);
    if (dc_) SwitchDrawTo(dc_->GetHDC());
    Tool = this;
    return previous;
}

void GrDraw::InitTool(MdViewVisualEditor* editor) {
    editor_ = editor;
    EmptyStack(geoMatrices_);
    geoMatrices_.Add(MbMatrix());
    GeoMatrixChanged();
    EmptyStack(annMatrices_);
    annMatrices_.Add(MbMatrix());
    AnnMatrixChanged();
    geoScale_ = annScale_ = 1.0;
    EndDraw();
}

void GrDraw::SetView(MdViewVisualEditor* editor, const MbMatrix& toSheet, const MbMatrix& toView,
                     double scale) {
    // This also drops the rectangle set by BeginDraw, so a clip for the view must be added
    // afterwards.
    InitTool(editor);
    PushMatrix(toSheet, false);
    // Built on the annotation top, so toView acts first and toSheet second. PushMatrix would
    // multiply by the geometry top instead, which is still the identity here.
    geoMatrices_.Add(toView * TopMatrix(false));
    GeoMatrixChanged();
    geoScale_ *= scale;
}

void GrDraw::EndDraw() {
    annClips_.Flush(DelAlways);
    geoClips_.Flush(DelAlways);
}

const MbRect* GrDraw::TopClip(bool geometric) const {
    const PArray<MbRect>& clips = geometric ? geoClips_ : annClips_;
    return clips.Count() ? clips[clips.Count() - 1] : nullptr;
}

// The reference points into the stack, so copy the matrix if it must outlive a push or pop.
const MbMatrix& GrDraw::TopMatrix(bool geometric) const {
    static const MbMatrix identity;
    const SArray<MbMatrix>& stack = geometric ? geoMatrices_ : annMatrices_;
    return stack.Count() ? stack[stack.Count() - 1] : identity;
}

void GrDraw::PushMatrix(const MbMatrix& local, bool geometric) {
    const MbMatrix m = local * TopMatrix(geometric);
    if (geometric) {
        geoMatrices_.Add(m);
        GeoMatrixChanged();
    } else {
        annMatrices_.Add(m);
        AnnMatrixChanged();
    }
}

void GrDraw::PopMatrix(bool geometric) {
    SArray<MbMatrix>& stack = geometric ? geoMatrices_ : annMatrices_;
    if (stack.Count()) stack.RemoveAt(stack.Count() - 1);
    // The stack is refilled at once, so one pop too many ends at the identity.
    if (!stack.Count()) stack.Add(MbMatrix());
    if (geometric)
        GeoMatrixChanged();
    else
        AnnMatrixChanged();
}

void GrDraw::SetFilter(GrFilter* filter) {
    if (filter != filter_) delete filter_;
    filter_ = filter;
}

// Maps the origin and (1, 0) and measures the step between them, so shifts cancel out. A step
// straight along negative y gives -pi/2, returned as 3pi/2; a step of zero length gives 0.
double GrDraw::GetCurrentCSAngle() {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    AnnXYtoLP(0.0, 0.0, x0, y0);
    AnnXYtoLP(1.0, 0.0, x1, y1);
    const double dx = x1 - x0, dy = y1 - y0;
    if (dx == 0.0 && dy == 0.0) return 0.0;
    double a = std::atan2(dy, dx);
    if (a < 0.0) a += 2.0 * std::numbers::pi;
    return a;
}

void GrDraw::DrawTextElm(const TeBaseElmTextLine* element, const MbCartPoint& point, double angle) {
    GrTextLines* lines = g_textLines;
    if (!element || !lines) return;
    TeBaseText* text = lines->CreateLineText(*element);
    if (!text) return;
    float left = 0, top = 0, right = 0, bottom = 0;
    lines->LineGabarit(*text, left, top, right, bottom);
    const double w = double(right) - double(left);
    // The height of the middle of the line: top 4 and bottom 0 give 2.
    const double h = double(bottom) + (double(top) - double(bottom)) * 0.5;
    const TeMMToWindowFn previous = lines->SetMMToWindowCoord(&TextToWindow);

    const double c = std::cos(angle), s = std::sin(angle);
    // Chosen so that the local point (w, h) lands on the given point. With w = 20, h = 2 and point
    // (100, 50), angle 0 gives origin (80, 48) and a quarter turn gives (102, 30).
    const MbCartPoint origin(point.x - c * w + s * h, point.y - s * w - c * h);
    const MbPlacement frame(origin, MbVector(c, s), MbVector(-s, c));
    // Goes on the geometry stack because TextToWindow maps through GeoXYtoLP. That function asks
    // Tool, so this object must be the published tool.
    PushMatrix(frame.LocalToWorld(), true);

    // Stays 0 without a context or when the pen cannot be read.
    unsigned long colour = 0;
    if (dc_) {
        plat::LOGPEN pen;
        if (plat::GetLogPen(static_cast<plat::HPEN>(dc_->GetCurrentObject(plat::OBJ_PEN)), &pen))
            colour = pen.color;
    }
    lines->DrawLine(*text, dc_, float(geoScale_ * viewScale_), float(-angle), 0, &colour);

    // The matrix and the engine's mapping are put back before the text is released, so later
    // drawing finds both as they were.
    PopMatrix(true);
    lines->SetMMToWindowCoord(previous);
    lines->DeleteText(text);
}
