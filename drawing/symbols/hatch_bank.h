#pragma once
// The hatch styles bank: every hatch names its style by a 16-bit id. Kind 0
// numbers 0-15 are the built-in styles, in this order: 0-12 linear patterns
// (resources 14010-14022), 13 concentric arcs (14023), 14 a linear pattern
// (14024), 15 the solid colour fill (0x000000FF). Other kind 0 numbers, and
// document styles that cannot be found, give style 0. Built on first use;
// the built-in builders parse their pattern when first needed.
#include "documents/style_bank.h"
#include "documents/style_definition.h"
#include "documents/style_id.h"
#include "storage/containers/parray.h"

// The library title of hatch style definitions and libraries.
inline constexpr const char* kHatchStyleLibraryTitle = "hatch user style library";

class GrHatchStylesBank : public WsStylesBank {
public:
    static constexpr unsigned kBuiltInStyles = 16;

    GrHatchStylesBank();
    ~GrHatchStylesBank() override;

    WsStyleDefinitionContainer* SetLocalStyles(WsStyleDefinitionContainer* container) override;
    WsStyle* GetDefStyle() override { return (*styles)[0]; }

    // Number 15, kind 0.
    WsStyleId colorFillId;
    PArray<WsStyle>* styles = nullptr;
};

class HBank {
public:
    // The bank, made on the first call.
    static GrHatchStylesBank* HatchStyles();
    // Deletes the bank (the library's exit does it); the next call builds anew.
    static void Destroy();
    static GrHatchStylesBank* hatchStyles;
};

class GrUserHatchStyleLibDefinition : public WsStyleLibDefinition {
public:
    GrUserHatchStyleLibDefinition() = default;
    GrUserHatchStyleLibDefinition(WsStyle* style, const char* name)
        : WsStyleLibDefinition(style, name ? name : "", 0) {}
    explicit GrUserHatchStyleLibDefinition(TapeInit init) : TapeBase(init), WsStyleLibDefinition(init) {}
    GrUserHatchStyleLibDefinition(const GrUserHatchStyleLibDefinition& other) = default;

    WsStyleDefinition* Duplicate() const override { return new GrUserHatchStyleLibDefinition(*this); }
    void StyleBodyNotFound() override {}

    static void Read(reader& in, GrUserHatchStyleLibDefinition* d) { WsStyleLibDefinition::Read(in, d); }
    static void Write(writer& out, const GrUserHatchStyleLibDefinition* d) {
        WsStyleLibDefinition::Write(out, d);
    }
};

// Adds the built-in pattern resources (14010-14024) to the drawing library's
// resources; done once, by the bank.
void AddHatchPatterns();
