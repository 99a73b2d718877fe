#pragma once
// Line styles: the pen and the dash pattern a curve is stroked with, the
// document's definitions of its own line styles, and the bank through which
// every line style of the drawing model is looked up.
//
// GrCurveStyle shares its pen (with a system pen of the object options, for
// instance) unless it owns it, and always owns its dash pattern (null: a
// solid line). The pen kind makes the pen follow the main (1), thin (2) or
// thickened (3) line widths of the object options; kind 0 keeps its own.
// GrUserCurveStyle always owns its pen and is stored in documents:
//   WsStyle part; u32 colour (the screen colour); u8 width (the screen
//   width); u8 pen style; f32 paper width in mm; u8 pen kind; the dash
//   pattern (see dash.h); u8 flags (bit 0 the hatch boundary flag)
//
// Definitions and containers specialise the style definition framework with
// the library title of line styles, "curve user style library".
//
// GrCurveStylesBank resolves a WsStyleId by its kind: 0 the ten system styles
// (pens shared with PenCacheOptContainer::opt), 1 the three auxiliary styles, 2 the
// document's definitions (set with SetLocalStyles), 3 the hidden styles
// brought by hatch libraries. Every lookup ends in a style: what resolves to
// nothing gives the default style, system style 0.
#include <cstdint>

#include "documents/style.h"
#include "documents/style_bank.h"
#include "documents/style_container.h"
#include "documents/style_definition.h"
#include "drawing/model/dash.h"
#include "gui/pens.h"
#include "storage/containers/sarray.h"

// The library title of line style definitions and libraries.
inline constexpr const char* kCurveStyleLibraryTitle = "curve user style library";

class GrCurveStyle : public WsStyle {
public:
    GrCurveStyle() = default;
    explicit GrCurveStyle(TapeInit init) : TapeBase(init), WsStyle(init) {}
    // Shares the pen; takes the dash.
    GrCurveStyle(const char* name, GrPen& pen, GrDashCurveData* dash, bool boundary);
    GrCurveStyle(const char* name, GrDashCurveData* dash, bool boundary);
    GrCurveStyle(const GrCurveStyle& other);
    GrCurveStyle& operator=(const GrCurveStyle&) = delete;
    ~GrCurveStyle() override;

    WsStyle* Duplicate() const override { return new GrCurveStyle(*this); }
    void Assign(const WsStyle& other) override;
    bool operator==(const WsStyle& other) const override;
    // Two curve styles compare as styles (so that the comparison is not
    // ambiguous with its reversed form).
    bool operator==(const GrCurveStyle& other) const { return *this == static_cast<const WsStyle&>(other); }
    bool IsEquivalentData(WsStyle& other) const override;
    virtual void SetPen(GrPen&) {}
    // Brings the pen to the widths of its pen kind.
    virtual void CompareAndEditPen();
    virtual void SetPenKind(unsigned char kind) { penKind_ = uint8_t(kind & 3); }

    // The style owns a copy of the pattern, or draws solid for null.
    void SetDash(const GrDashCurveData* dash);
    // Pairs (stroke, gap) of the values; a trailing odd value is ignored.
    void SetDash(bool fit, const SArray<float>& values);
    // False without a dash.
    bool ScaleDash(float factor) const;
    // From now on the style owns an exact copy of its pen.
    void SetOwnsPen();

    GrPen* GetPen() const { return pen_; }
    GrDashCurveData* GetDash() const { return dash_; }
    uint8_t GetPenKind() const { return penKind_; }
    bool IsBoundary() const { return boundary_; }
    void SetBoundary(bool on) { boundary_ = on; }
    bool OwnsPen() const { return ownsPen_; }
    // The flag byte: pen kind bits 0-1, boundary bit 2, owns-pen bit 3.
    uint8_t FlagByte() const { return uint8_t(penKind_ | (boundary_ ? 4 : 0) | (ownsPen_ ? 8 : 0)); }

protected:
    // The other style's fields after the WsStyle part (see Assign).
    void AssignCurvePart(const GrCurveStyle& other);
    bool SameCurvePart(const GrCurveStyle& other) const;

    GrPen* pen_ = nullptr;
    GrDashCurveData* dash_ = nullptr;
    uint8_t penKind_ = 0;
    bool boundary_ = false;
    bool ownsPen_ = false;
};

class GrUserCurveStyle : public GrCurveStyle {
public:
    GrUserCurveStyle() { ownsPen_ = true; }
    explicit GrUserCurveStyle(TapeInit init) : TapeBase(init), GrCurveStyle(init) { ownsPen_ = true; }
    // Owns a new pen of the given pen's current colour and width, paper
    // width and style.
    GrUserCurveStyle(const char* name, const GrPen& pen, GrDashCurveData* dash, bool boundary);
    explicit GrUserCurveStyle(const GrCurveStyle& other);
    GrUserCurveStyle(const GrUserCurveStyle& other);

    WsStyle* Duplicate() const override { return new GrUserCurveStyle(*this); }
    void SetPen(GrPen& pen) override;

    static void Read(reader& in, GrUserCurveStyle* style);
    static void Write(writer& out, const GrUserCurveStyle* style);
};

// The current widths of a pen kind (1 main, 2 thin, 3 thickened) from the
// object options: the screen width as a pen width and the paper width.
// False for kind 0 or without options.
bool PenKindWidths(uint8_t kind, uint8_t& screenWidth, float& paperWidth);

// ---- definitions and containers ----

class GrUserCurveStyleDefinition : public WsStyleDefinition {
public:
    GrUserCurveStyleDefinition() = default;
    explicit GrUserCurveStyleDefinition(WsStyle* body) : WsStyleDefinition(body, WsStyleId::wsLocalStyle) {}
    explicit GrUserCurveStyleDefinition(TapeInit init) : TapeBase(init), WsStyleDefinition(init) {}
    GrUserCurveStyleDefinition(const GrUserCurveStyleDefinition& other) = default;

    WsStyleDefinition* Duplicate() const override { return new GrUserCurveStyleDefinition(*this); }
    // The body, its pen first brought to its pen kind.
    WsStyle* GetStyle(const char* title) override;

    // System pen 0 of the object options without a body.
    GrPen* GetPen() const;
    // Null and false without a curve style body.
    GrDashCurveData* GetDash() const;
    bool IsPossibleForHatchBoundary() const;

    static void Read(reader& in, GrUserCurveStyleDefinition* d) { WsStyleDefinition::Read(in, d); }
    static void Write(writer& out, const GrUserCurveStyleDefinition* d) { WsStyleDefinition::Write(out, d); }
};

class GrUserCurveStyleLibDefinition : public WsStyleLibDefinition {
public:
    GrUserCurveStyleLibDefinition() = default;
    GrUserCurveStyleLibDefinition(WsStyle* body, const char* path) : WsStyleLibDefinition(body, path, 0) {}
    explicit GrUserCurveStyleLibDefinition(TapeInit init) : TapeBase(init), WsStyleLibDefinition(init) {}
    GrUserCurveStyleLibDefinition(const GrUserCurveStyleLibDefinition& other) = default;

    WsStyleDefinition* Duplicate() const override { return new GrUserCurveStyleLibDefinition(*this); }
    void LoadStyleBody(const char* title) override;
    void StyleBodyNotFound() override {}

    GrPen* GetPen() const;
    GrDashCurveData* GetDash() const;
    bool IsPossibleForHatchBoundary() const;

    static void Read(reader& in, GrUserCurveStyleLibDefinition* d) { WsStyleLibDefinition::Read(in, d); }
    static void Write(writer& out, const GrUserCurveStyleLibDefinition* d) {
        WsStyleLibDefinition::Write(out, d);
    }

private:
    GrCurveStyle* Body() const;
};

class GrLocalCurveStylesContainer : public WsStyleDefinitionContainer {
public:
    GrLocalCurveStylesContainer();
    GrLocalCurveStylesContainer(const char* name, unsigned char owns);
    explicit GrLocalCurveStylesContainer(TapeInit init);
    GrLocalCurveStylesContainer(const GrLocalCurveStylesContainer& other) = default;

    WsStyleDefinitionContainer* Duplicate() const override { return new GrLocalCurveStylesContainer(*this); }

    void SetScreenPenMode();
    void SetPaperPenMode(float scale, bool black, bool optionWidth);

    static void Read(reader& in, GrLocalCurveStylesContainer* c) { WsStyleDefinitionContainer::Read(in, c); }
    static void Write(writer& out, const GrLocalCurveStylesContainer* c) {
        WsStyleDefinitionContainer::Write(out, c);
    }

private:
    // The pen of a definition of either class.
    static GrPen* DefinitionPen(WsStyleDefinition& def);
};

// The hidden line styles of hatch libraries; never stored, never owns.
class GrLocalHiddenStylesContainer : public GrLocalCurveStylesContainer {
public:
    GrLocalHiddenStylesContainer() : GrLocalCurveStylesContainer("", 0) {}
    GrLocalHiddenStylesContainer(const GrLocalHiddenStylesContainer& other) = default;

    WsStyleDefinitionContainer* Duplicate() const override { return new GrLocalHiddenStylesContainer(*this); }
    // The definition's id when it is already here; else the smallest free
    // number with the kind. The null id (nothing added) when all 16384
    // numbers are taken.
    WsStyleId Add(WsStyleDefinition& def, bool temporary, WsStyleId::WsStyleType kind) override;
};

// ---- the bank ----

class GrCurveStylesBank : public WsStylesBank {
public:
    static constexpr unsigned kSystemStyles = 10;
    static constexpr unsigned kAuxiliaryStyles = 3;

    GrCurveStylesBank();
    ~GrCurveStylesBank() override;

    // The bank of the library, built on the first call.
    static GrCurveStylesBank* Get();
    // Deletes the bank (the library's exit does it).
    static void Destroy();
    static GrCurveStylesBank* bank;

    int MessageBoxNotFindStyle(const char*) override { return 1; }
    WsStyle* GetStyle(const WsStyleId& id) override;
    WsStyle* GetDefStyle() override { return (*system_)[0]; }

    WsStyle* GetHiddenUserStyle(const WsStyleId& id);
    // Deletes the container held so far and takes the new one.
    void SetHiddenUserStyles(GrLocalHiddenStylesContainer* hidden);
    GrLocalHiddenStylesContainer* GetHiddenUserStyles() const { return hidden_; }

    GrPen* GetPen(const WsStyleId& id);
    GrDashCurveData* GetDash(const WsStyleId& id);
    bool ExistFilling(const WsStyleId& id);
    bool IsPossibleForHatchBoundary(const WsStyleId& id);

    const PArray<WsStyle>& AuxiliaryStyles() const { return auxiliary_; }
    const PArray<WsStyle>& SystemStyles() const { return *system_; }

private:
    // The system style of a number; the default style past the table.
    WsStyle* SystemStyle(unsigned number);

    PArray<WsStyle> auxiliary_{10, 1, true};
    GrLocalHiddenStylesContainer* hidden_ = nullptr;
    PArray<WsStyle>* system_ = nullptr;
};

// System style 1, the thin line.
inline constexpr WsStyleId kThinLineStyle(1, WsStyleId::wsOptionStyle);

// True exactly for system style 8 (the auxiliary line) and system style 2
// (the axial line).
bool IsAuxilCurve(const WsStyleId& id);
bool IsAxialCurve(const WsStyleId& id);
