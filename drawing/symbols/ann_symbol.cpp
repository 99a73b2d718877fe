/*
 * Builds symbols that own their curves and sometimes their pen, and keeps them in a bank created
 * by the first Get. GetStyle resolves a style id to a slot, and GetSymbol and the extent
 * calculation rest on it; an id that finds no slot falls back to the first option symbol. Extents
 * come from the box gathered as curves are added or, for path symbols, from the outline generated
 * during the call.
 */
#include "drawing/symbols/ann_symbol.h"

#include <cmath>

#include "drawing/model/curve_obj.h"
#include "drawing/symbols/terminators.h"
#include "geometry/curves/math_tolerances.h"
#include "gui/pens.h"

// ---- MdAnnSymbol ----

MdAnnSymbol::MdAnnSymbol(const char* name, GrPen* pen, uint8_t flags)
    : WsStyle(name), pen_(pen), flags_(flags) {}

MdAnnSymbol::MdAnnSymbol(const MdAnnSymbol& other) : TapeBase(other), WsStyle() { Assign(other); }

MdAnnSymbol::~MdAnnSymbol() {
    delete curves_;
    if (flags_ & kOwnsPen) delete pen_;
}

void MdAnnSymbol::Assign(const WsStyle& other) {
    WsStyle::Assign(other);
    const auto* src = dynamic_cast<const MdAnnSymbol*>(&other);
    if (!src || src == this) return;
    // kOwnsPen is left alone here because it still describes the old pen, which is deleted by that
    // flag below before the source's ownership is taken over.
    flags_ = uint8_t((flags_ & ~(kFixedSize | kByPath)) | (src->flags_ & (kFixedSize | kByPath)));
    gabarit_ = src->gabarit_;
    if (flags_ & kOwnsPen) delete pen_;
    flags_ = uint8_t((flags_ & ~kOwnsPen) | (src->flags_ & kOwnsPen));
    if ((flags_ & kOwnsPen) && src->pen_)
        pen_ = new GrPen(*src->pen_);
    else {
        flags_ &= uint8_t(~kOwnsPen); // nothing of its own to delete
        pen_ = src->pen_;
    }
    if (!src->curves_) {
        delete curves_;
        curves_ = nullptr;
        return;
    }
    if (curves_)
        curves_->Flush();
    else
        curves_ = new PArray<TaCurve>(0, 1, true);
    curves_->Reserve(src->curves_->Count());
    for (const TaCurve* curve : *src->curves_)
        if (curve)
            if (auto* copy = dynamic_cast<TaCurve*>(curve->Duplicate())) curves_->Add(copy);
}

void MdAnnSymbol::SetPen(GrPen& pen, bool own) {
    // Passing the pen already held changes only its ownership; deleting it first would leave pen_
    // dangling.
    if ((flags_ & kOwnsPen) && pen_ != &pen) delete pen_;
    flags_ = uint8_t(own ? flags_ | kOwnsPen : flags_ & ~kOwnsPen);
    pen_ = &pen;
}

void MdAnnSymbol::AddItem(TaCurve& curve) {
    if (!curves_) curves_ = new PArray<TaCurve>(0, 1, true);
    curves_->Add(&curve);
    curve.AddYourGabaritTo(gabarit_);
}

// ---- GrSysSymbolsBank ----

GrSysSymbolsBank* GrSysSymbolsBank::bank = nullptr;

namespace {

// The library's exit routine deletes the bank.
struct SymbolBankExit {
    ~SymbolBankExit() { GrSysSymbolsBank::Destroy(); }
} g_symbolBankExit;

} // namespace

GrSysSymbolsBank* GrSysSymbolsBank::Get() {
    if (!bank) bank = new GrSysSymbolsBank();
    return bank;
}

void GrSysSymbolsBank::Destroy() {
    delete bank;
    bank = nullptr;
}

GrSysSymbolsBank::GrSysSymbolsBank() {
    CreateSystemSymbols1();
    CreateSystemSymbols2();
    CreateHiddenSymbols();
}

GrSysSymbolsBank::~GrSysSymbolsBank() {
    // The option styles are withdrawn before the array is deleted, so that they do not refer to
    // freed symbols.
    SetOptionsStyles(nullptr);
    delete options_;
}

WsStyle* GrSysSymbolsBank::GetDefStyle() { return options_ && options_->Count() ? (*options_)[0] : nullptr; }

WsStyle* GrSysSymbolsBank::GetStyle(const WsStyleId& id) {
    // Ids outside the populated slots (a damaged drawing's) give the default.
    const uint32_t n = id.GetNumber();
    WsStyle* found = nullptr;
    switch (id.GetType()) {
    case WsStyleId::wsOptionStyle: {
        // Numbers 50 to 69 map to slots 9 to 28 (59 - 41 = 18); others are taken as the slot
        // itself and checked against the count.
        const uint32_t slot = n >= 50 && n <= 69 ? n - 41 : n;
        if (options_ && slot < options_->Count()) found = (*options_)[slot];
        break;
    }
    case WsStyleId::wsBankStyle:
        if (n < hidden_.Count()) found = hidden_[n];
        break;
    default: break;
    }
    return found ? found : GetDefStyle();
}

void GrSysSymbolsBank::GetGabaritOnScreen(const WsStyleId& id, MbRect& box, double scale) {
    const MdAnnSymbol* symbol = GetSymbol(id);
    if (!symbol) return;
    // Path vertices are added to what the caller's box already holds, and the scaling below then
    // applies to all of it.
    if (symbol->IsByPath()) {
        TerminatorPath path;
        path.id = &id;
        if (NextTerminatorVertex(path, true)) {
            while (NextTerminatorVertex(path, false)) box.Include(path.x, path.y);
        } else if (id.GetNumber() == 59 || id.GetNumber() == 60) {
            float w = 0.0f;
            const double h = GetTriangleSymbolHeight(&w);
            box.Include(-w, 0.0);
            box.Include(w, 0.0);
            box.Include(0.0, h);
        }
    } else {
        box = symbol->Gabarit();
    }
    if (symbol->IsFixedSize()) return;
    const double e = Math::LengthEps;
    // A negated test, so that a NaN bound counts as empty too; the tolerance lets a box of zero
    // width or height through.
    const bool empty = !(box.xmax + e >= box.xmin - e && box.ymax + e >= box.ymin - e);
    if (empty || scale == 1.0 || scale == 0.0 || !std::isfinite(scale)) return;
    // At scale 2 a box from -3 to 3 becomes -1.5 to 1.5.
    const double k = 1.0 / scale;
    box.xmin *= k;
    box.xmax *= k;
    box.ymin *= k;
    box.ymax *= k;
}
