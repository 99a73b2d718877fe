#pragma once
// Small pieces shared by the dimension kinds: the drawing options they read,
// rounding, the thin-line parts they make and the references to the view's
// curves that they read from streams.
#include <cmath>
#include <cstddef>

#include "drawing/annotations/datum_sign.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/model/doc_options.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/line_seg_obj.h"

namespace dim_parts {

// The thin system line and its invisible variant.
inline const WsStyleId kThinLine(1, WsStyleId::wsOptionStyle);
inline const WsStyleId kInvisibleLine(0x4001);

inline WsStyleId Symbol(uint16_t n) { return WsStyleId(n, WsStyleId::wsOptionStyle); }

// A float drawing option of the current document, else the default.
inline double Option(ItPrj_<float> DocDrawOpt::*item, float fallback) {
    const DocDrawOpt* o = GrDocOpt::Current();
    return o ? double((o->*item).value) : double(fallback);
}
inline double TextGap() { return Option(&DocDrawOpt::f14077, 2.0f); }
inline double OutsideOffset() { return Option(&DocDrawOpt::f14076, 5.0f); }
inline double Overrun() { return Option(&DocDrawOpt::f14078, 2.0f); }
inline double LineGap() { return Option(&DocDrawOpt::f14075, 1.0f); }
inline double ArrowLength() { return Option(&DocDrawOpt::f14081, 5.0f); }

// Rounds half away from zero.
inline double RoundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// The chord angle of a length s on a circle of radius r (pi for a radius of
// no size).
inline double ChordAngle(double r, double s) {
    return std::fabs(r) > 1.1920929e-7 ? 2.0 * std::atan(s / 2.0 / r) : 3.14159265358979323846;
}

// A thin segment without terminators on the layer.
inline MdAnnLineSeg* NewThinSeg(const MbCartPoint& a, const MbCartPoint& b, unsigned char layer) {
    auto* seg = new MdAnnLineSeg(kThinLine, a, b);
    seg->beginTerminator = seg->endTerminator = Symbol(50);
    seg->SetLayer(layer);
    return seg;
}

// Re-initialises the segment in the slot, or puts a new thin one there (a
// curve of another class in the slot is replaced).
template <class Slot>
void SetSeg(Slot*& slot, const MbCartPoint& a, const MbCartPoint& b, unsigned char layer) {
    if (auto* seg = dynamic_cast<MdAnnLineSeg*>(slot)) {
        seg->Init(a, b);
        return;
    }
    delete slot;
    slot = NewThinSeg(a, b, layer);
}

// The same for an arc.
template <class Slot>
void SetArc(Slot*& slot, const MbArc& arc, unsigned char layer) {
    if (auto* a = dynamic_cast<MdAnnArc*>(slot)) {
        a->Init(arc);
        return;
    }
    delete slot;
    auto* a = new MdAnnArc(kThinLine, arc);
    a->beginTerminator = a->endTerminator = Symbol(50);
    a->SetLayer(layer);
    slot = a;
}

template <class Slot>
void Drop(Slot*& slot) {
    delete slot;
    slot = nullptr;
}

// A reference to a curve of the view of class T; a curve of another class
// reads as none (and goes when it came in with this read). present tells
// whether the stream held an object at all.
template <class T>
T* ReadBase(reader& in, bool* present = nullptr) {
    const std::size_t before = in.objects().Count();
    bool held = false;
    TaCurve* curve = ReadBaseCurve(in, held);
    if (present) *present = held;
    T* typed = dynamic_cast<T*>(curve);
    if (curve && !typed) in.drop(curve, before);
    return typed;
}

// A parametric point read in place; the reader becomes an owner of its
// coordinates.
inline ParPoint* ReadOwnedPoint(reader& in, MdViewObj& owner) {
    ParPoint* p = ReadTyped<ParPoint>(in, true);
    if (p)
        for (ParCoord* c : {p->x, p->y})
            if (c) c->AddOwner(owner);
    return p;
}

// The coordinates of a parametric point that has both.
inline bool ParValue(const ParPoint* p, MbCartPoint& out) {
    if (!p || !p->x || !p->y) return false;
    out = MbCartPoint(p->x->GetValue(), p->y->GetValue());
    return true;
}

// Writes the reference to a curve of the view. The view's list holds its
// objects in place: a curve it has not written yet cannot be named, and the
// dimension goes without it. True when the reference was written.
inline bool WriteBase(writer& out, const TaCurve* base) {
    if (base && out.objects().IndexOf(base) < 0) base = nullptr;
    out.writeObjectPointer(base);
    return base != nullptr;
}

// The angle of a vector in [0, 2pi), 0 for the zero vector.
inline double PolarAngle(double x, double y) {
    if (x == 0.0 && y == 0.0) return 0.0;
    double a = std::atan2(y, x);
    if (a < 0) a += 2.0 * 3.14159265358979323846;
    return a;
}

} // namespace dim_parts
