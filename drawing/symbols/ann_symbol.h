#pragma once
// The system symbols: the small built-in marks that drawings put at points
// and at the ends of lines (point markers, arrowheads and other terminators,
// and ten hidden markers).
//
// They are never stored: one bank, built in code on first use, holds them for
// the whole process and is deleted when the library unloads. Everything names
// a symbol by a 16-bit style id:
//   kind 00 numbers 0-8    the nine point symbols (option slots 0-8)
//   kind 00 numbers 50-69  the twenty terminators (option slots 9-28; 50 is
//                          "no terminator"); kind 00 numbers 9-28 reach the
//                          same slots
//   kind 01 numbers 0-9    the hidden symbols
// Every other id (kinds 10 and 11, kind 00 numbers 29-49 and above 69, kind 01
// above 9) gives the default symbol, the auxiliary point of slot 0.
//
// A symbol holds the annotation curves it is drawn with (in its own frame,
// millimetres, origin at the marked point), their box, the pen its callers
// select, and three flags. Terminators whose outline follows the document's
// drawing options (arrowheads, ticks, letters) hold no curves: their outline
// comes from the path generator (drawing/symbols/terminators.h) each time
// they are drawn.
#include <cstdint>

#include "documents/style.h"
#include "documents/style_bank.h"
#include "documents/style_id.h"
#include "geometry/curves/mb_rect.h"
#include "storage/containers/parray.h"

class GrPen;
class TaCurve;

class MdAnnSymbol : public WsStyle {
public:
    enum : uint8_t {
        kFixedSize = 0x01, // not compensated for the drawing scale
        kOwnsPen = 0x02,   // deletes its pen when it is replaced or the symbol goes
        kByPath = 0x04,    // drawn by the path generator; has no curves
    };

    // No curves and an empty box until curves are added.
    MdAnnSymbol(const char* name, GrPen* pen, uint8_t flags);
    MdAnnSymbol(const MdAnnSymbol& other);
    MdAnnSymbol& operator=(const MdAnnSymbol&) = delete;
    ~MdAnnSymbol() override;

    WsStyle* Duplicate() const override { return new MdAnnSymbol(*this); }
    // Name and number; from a symbol also its box, flags, pen (a copy when
    // the source owns its pen, else shared) and duplicates of its curves.
    // The box is copied, not recomputed.
    void Assign(const WsStyle& other) override;

    // Deletes the current pen when the symbol owns it; then takes the pen,
    // owning it when own is set.
    void SetPen(GrPen& pen, bool own);
    // Takes the curve (the symbol owns it from now on) and grows the box by it.
    void AddItem(TaCurve& curve);

    const PArray<TaCurve>* Curves() const { return curves_; }
    uint32_t CurveCount() const { return curves_ ? curves_->Count() : 0; }
    const MbRect& Gabarit() const { return gabarit_; }
    GrPen* GetPen() const { return pen_; }
    uint8_t Flags() const { return flags_; }
    bool IsFixedSize() const { return flags_ & kFixedSize; }
    bool IsByPath() const { return flags_ & kByPath; }

private:
    PArray<TaCurve>* curves_ = nullptr;
    MbRect gabarit_;
    GrPen* pen_ = nullptr;
    uint8_t flags_ = 0;
};

class GrSysSymbolsBank : public WsStylesBank {
public:
    static constexpr uint32_t kOptionSymbols = 29;
    static constexpr uint32_t kHiddenSymbols = 10;

    // The bank; the first call builds its 39 symbols from the object options
    // as they are then (symbol size, pens, names).
    static GrSysSymbolsBank* Get();
    // Deletes the bank (the library's exit does it); the next Get builds anew.
    static void Destroy();
    // The bank once built; null before.
    static GrSysSymbolsBank* bank;

    // The symbol of an id by the rule above; never null once built.
    WsStyle* GetStyle(const WsStyleId& id) override;
    // The auxiliary point of option slot 0.
    WsStyle* GetDefStyle() override;
    MdAnnSymbol* GetSymbol(const WsStyleId& id) { return static_cast<MdAnnSymbol*>(GetStyle(id)); }

    // The box of the symbol in its own frame (neither turned nor moved), in
    // millimetres, divided by the scale as a placed symbol is divided by the
    // drawing scale. A symbol with curves replaces the box; one drawn by its
    // path grows it by the path's vertices (or, for the triangles 59 and 60,
    // by their corners). Fixed-size symbols, empty boxes and scales that are
    // 1, 0 or not finite are not scaled.
    void GetGabaritOnScreen(const WsStyleId& id, MbRect& box, double scale);

    const PArray<WsStyle>& OptionSymbols() const { return *options_; }
    const PArray<WsStyle>& HiddenSymbols() const { return hidden_; }

private:
    GrSysSymbolsBank();
    ~GrSysSymbolsBank() override;

    // The builders (drawing/symbols/symbol_shapes.cpp), run once in this order.
    void CreateSystemSymbols1();
    void CreateSystemSymbols2();
    void CreateHiddenSymbols();

    PArray<WsStyle> hidden_{kHiddenSymbols, 1, true};
    PArray<WsStyle>* options_ = nullptr; // owned; installed as the option styles
};
