#pragma once
// Sheet forms and the form bank. Forms, title blocks and specification forms
// are styles of layout libraries (standard "zorven.lyt" in the system
// folder), by directory: 1 graphic sheet forms (FormSheet), 2 text sheet
// forms (TeFormSheet), 3 title blocks (TeStamp), 4 specification forms. The
// form bank loads a definition on its first fetch and shares it, counted,
// until its last release.
//
// Stream forms:
//   ParFrame     i16 pen, float left, right, top, bottom
//   FormSheet    the WsStyle part; bool external line on; i16 external pen;
//                bool frame on; the frame as an embedded object record;
//                bool title block on; text title block library; double title
//                block number; above version 0x05900048 eight further fields:
//                bool, text, double, int, int, double, double, u8
//   TeFormSheet  the FormSheet form, then float margins left, right, top,
//                bottom
//   TeTblPosition  u8 corner (low 4 bits kept), u8 anchor (low 4 bits), u8
//                angle (low 2 bits), u8 flags (bit 0 turn with sheet, bit 1
//                specification table), float x, float y
#include <cstdint>
#include <string>

#include "documents/style.h"
#include "documents/style_bank.h"
#include "documents/style_container.h"

// The placement of one title-block table on a sheet.
class TeTblPosition {
public:
    // Corners of the frame line rectangle: 5 bottom-left, 6 top-left, 7
    // top-right, 8 bottom-right, 9 top-right on a turned sheet else top-left.
    // Anchors: 1 bottom-left, 2 middle left, 3 top-left, 4 middle top, 5
    // top-right, 6 middle right, 7 bottom-right, 8 middle bottom, 9 centre.
    uint8_t corner = 0;
    uint8_t anchor = 3;
    uint8_t angle = 0; // quarter turns counter-clockwise
    bool turnWithSheet = false;
    bool spcTable = false;
    float x = 0.0f, y = 0.0f;

    bool operator==(const TeTblPosition&) const = default;
    static void Read(reader& in, TeTblPosition& p);
    static void Write(writer& out, const TeTblPosition& p);
};

class ParFrame : public virtual TapeBase {
public:
    ParFrame() = default;
    explicit ParFrame(TapeInit) {}
    ParFrame(const ParFrame& o) : TapeBase() { *this = o; }
    ParFrame& operator=(const ParFrame& o) {
        pen = o.pen;
        left = o.left;
        right = o.right;
        top = o.top;
        bottom = o.bottom;
        return *this;
    }
    bool operator==(const ParFrame& o) const {
        return pen == o.pen && left == o.left && right == o.right && top == o.top && bottom == o.bottom;
    }

    static void Read(reader& in, ParFrame* f);
    static void Write(writer& out, const ParFrame* f);

    int pen = 0;
    float left = 20.0f, right = 5.0f, top = 5.0f, bottom = 5.0f;
};

class FormSheet : public WsStyle {
public:
    FormSheet();
    explicit FormSheet(const char* name);
    explicit FormSheet(TapeInit);
    FormSheet(const FormSheet& other);
    ~FormSheet() override;

    WsStyle* Duplicate() const override { return new FormSheet(*this); }
    void Assign(const WsStyle& other) override;
    bool operator!=(const WsStyle& other) const override;
    bool operator==(const WsStyle& other) const override { return !(*this != other); }
    bool IsTextForm() const { return textForm != 0; }

    static void Read(reader& in, FormSheet* f);
    static void Write(writer& out, const FormSheet* f);

    bool externalOn = true;
    int externalPen = 1;
    bool frameOn = true;
    ParFrame frame;
    bool stampOn = false;
    std::string stampLibrary;
    double stampNumber = 0.0;
    // Stored, copied and compared only.
    bool extraFlag = false;
    std::string extraText;
    double extraNumber = 0.0;
    int extraInt1 = 4, extraInt2 = 10;
    double extraDouble1 = 0.0, extraDouble2 = -25.0;
    uint8_t extraByte = 3;
    uint8_t textForm = 0;
};

class TeFormSheet : public FormSheet {
public:
    TeFormSheet();
    explicit TeFormSheet(const char* name);
    explicit TeFormSheet(TapeInit);
    TeFormSheet(const TeFormSheet& other);

    WsStyle* Duplicate() const override { return new TeFormSheet(*this); }
    void Assign(const WsStyle& other) override;
    bool operator!=(const WsStyle& other) const override;

    static void Read(reader& in, TeFormSheet* f);
    static void Write(writer& out, const TeFormSheet* f);

    float marginLeft = 15.0f, marginRight = 15.0f, marginTop = 15.0f, marginBottom = 15.0f;
};

class TeFormBank : public WsStylesBank {
public:
    enum Kind : unsigned { kGraphic = 1, kText = 2, kStamp = 3, kSpc = 4 };
    static constexpr char kRootName[] = "layout user style library";

    TeFormBank();
    ~TeFormBank() override;

    // The style of the first definition held (null when none).
    WsStyle* GetDefStyle() override;

    // A shared definition, one more holder counted; null on failure (the
    // reason in LastError). An empty library name is replaced, in the
    // caller's string, by the full name of the standard library.
    WsStyleLibDefinition* GetDefinition(double number, std::string& library, unsigned kind);
    WsStyleLibDefinition* GetGrDefinition(double n, std::string& lib) {
        return GetDefinition(n, lib, kGraphic);
    }
    WsStyleLibDefinition* GetTextDefinition(double n, std::string& lib) {
        return GetDefinition(n, lib, kText);
    }
    WsStyleLibDefinition* GetStampDefinition(double n, std::string& lib) {
        return GetDefinition(n, lib, kStamp);
    }
    WsStyleLibDefinition* GetSpcDefinition(double n, std::string& lib) { return GetDefinition(n, lib, kSpc); }
    // One holder fewer; false when no such definition is held.
    bool FreeDefinition(double number, std::string& library, unsigned kind);
    bool FreeGrDefinition(double n, std::string& lib) { return FreeDefinition(n, lib, kGraphic); }
    bool FreeTextDefinition(double n, std::string& lib) { return FreeDefinition(n, lib, kText); }
    bool FreeStampDefinition(double n, std::string& lib) { return FreeDefinition(n, lib, kStamp); }
    bool FreeSpcDefinition(double n, std::string& lib) { return FreeDefinition(n, lib, kSpc); }
    bool FreeDefinition(WsStyleLibDefinition* definition);

    WsError LastError() const { return error_; }
    WsMultiDefContainer& Definitions() { return definitions_; }

private:
    WsMultiDefContainer definitions_;
    WsError error_ = wsNoError;
};
