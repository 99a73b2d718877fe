/*
 * Streams, copies and compares the sheet form styles, and hands out shared definitions from layout
 * libraries. The sheet forms treat their base part first and then their own fields, so Read and
 * Write must name the fields in the same order. The textForm byte is not streamed: the class being
 * read or built sets it. TeFormBank turns an empty library name into the standard one before its
 * container looks a definition up or releases it. DataBank builds the bank on first request and
 * keeps it until FreeFormBank.
 */
#include "text/documents/te_form_bank.h"

#include <memory>

#include "system/screen_options.h"
#include "text/engine/te_library.h"

IMP_PERSISTENT_CLASS(ParFrame);
IMP_PERSISTENT_CLASS(FormSheet);
IMP_PERSISTENT_CLASS(TeFormSheet);

// ---- table positions ------------------------------------------------------------

void TeTblPosition::Read(reader& in, TeTblPosition& p) {
    // The record goes into locals first, so a stream that fails part way leaves p as it was.
    uint8_t corner = 0, anchor = 0, angle = 0, flags = 0;
    float x = 0, y = 0;
    in >> corner >> anchor >> angle >> flags >> x >> y;
    if (!in.good()) return;
    // The masks drop the unused high bits: a corner byte of 0x16 gives 6, and an angle byte of 5
    // gives 1 quarter turn.
    p.corner = corner & 0x0F;
    p.anchor = anchor & 0x0F;
    p.angle = angle & 0x03;
    p.turnWithSheet = flags & 0x01;
    p.spcTable = flags & 0x02;
    p.x = x;
    p.y = y;
}

void TeTblPosition::Write(writer& out, const TeTblPosition& p) {
    out << uint8_t(p.corner & 0x0F) << uint8_t(p.anchor & 0x0F) << uint8_t(p.angle & 0x03)
        << uint8_t((p.turnWithSheet ? 0x01 : 0) | (p.spcTable ? 0x02 : 0)) << p.x << p.y;
}

// ---- frame and sheet forms ------------------------------------------------------

void ParFrame::Read(reader& in, ParFrame* f) {
    // The pen is an int in memory but 16 bits in the stream, so it passes through a short in both
    // directions.
    short pen = 0;
    in >> pen >> f->left >> f->right >> f->top >> f->bottom;
    f->pen = pen;
}

void ParFrame::Write(writer& out, const ParFrame* f) {
    // Only a pen that fits 16 bits comes back unchanged.
    out << short(f->pen) << f->left << f->right << f->top << f->bottom;
}

FormSheet::FormSheet() = default;
FormSheet::FormSheet(const char* name) : WsStyle(name) {}
FormSheet::FormSheet(TapeInit t) : WsStyle(t) {}
// TapeBase is a virtual base, so the most derived class has to construct it. The form fields start
// at their defaults and Assign then copies them; the qualified call fixes which Assign runs.
FormSheet::FormSheet(const FormSheet& other) : TapeBase(), WsStyle(other) { FormSheet::Assign(other); }
FormSheet::~FormSheet() = default;

void FormSheet::Assign(const WsStyle& other) {
    WsStyle::Assign(other);
    const auto* o = dynamic_cast<const FormSheet*>(&other);
    // A style of another kind passes on only its WsStyle part, and the form fields here keep their
    // values.
    if (!o || o == this) return;
    externalOn = o->externalOn;
    externalPen = o->externalPen;
    frameOn = o->frameOn;
    frame = o->frame;
    stampOn = o->stampOn;
    stampLibrary = o->stampLibrary;
    stampNumber = o->stampNumber;
    extraFlag = o->extraFlag;
    extraText = o->extraText;
    extraNumber = o->extraNumber;
    extraInt1 = o->extraInt1;
    extraInt2 = o->extraInt2;
    extraDouble1 = o->extraDouble1;
    extraDouble2 = o->extraDouble2;
    extraByte = o->extraByte;
    textForm = o->textForm;
}

bool FormSheet::operator!=(const WsStyle& other) const {
    if (WsStyle::operator!=(other)) return true;
    const auto* o = dynamic_cast<const FormSheet*>(&other);
    // A style that is not a sheet form differs, even when the WsStyle parts match. The numbers
    // below are compared exactly, with no tolerance.
    if (!o) return true;
    return externalOn != o->externalOn || externalPen != o->externalPen || frameOn != o->frameOn ||
           !(frame == o->frame) || stampOn != o->stampOn || stampLibrary != o->stampLibrary ||
           stampNumber != o->stampNumber || extraFlag != o->extraFlag || extraText != o->extraText ||
           extraNumber != o->extraNumber || extraInt1 != o->extraInt1 || extraInt2 != o->extraInt2 ||
           extraDouble1 != o->extraDouble1 || extraDouble2 != o->extraDouble2 || extraByte != o->extraByte ||
           textForm != o->textForm;
}

void FormSheet::Read(reader& in, FormSheet* f) {
    WsStyle::Read(in, f);
    short pen = 0;
    in >> f->externalOn >> pen >> f->frameOn;
    f->externalPen = pen;
    // The frame is stored as an object record of its own, so it must be read with readObject to
    // match the writeObject in Write.
    in.readObject(&f->frame);
    in >> f->stampOn >> f->stampLibrary >> f->stampNumber;
    // Streams up to and including version 0x05900048 end the form after the title block number.
    // Reading on there would take bytes that belong to whatever follows.
    if (in.version() > 0x05900048) {
        in >> f->extraFlag >> f->extraText >> f->extraNumber >> f->extraInt1 >> f->extraInt2 >>
            f->extraDouble1 >> f->extraDouble2 >> f->extraByte;
    } else {
        // The form may already hold other values, so the fields the stream lacks are reset from a
        // fresh FormSheet and the result does not depend on earlier contents.
        const FormSheet defaults;
        f->extraFlag = defaults.extraFlag;
        f->extraText = defaults.extraText;
        f->extraNumber = defaults.extraNumber;
        f->extraInt1 = defaults.extraInt1;
        f->extraInt2 = defaults.extraInt2;
        f->extraDouble1 = defaults.extraDouble1;
        f->extraDouble2 = defaults.extraDouble2;
        f->extraByte = defaults.extraByte;
    }
    // TeFormSheet::Read calls this function first and sets the byte back to 1 afterwards.
    f->textForm = 0;
}

void FormSheet::Write(writer& out, const FormSheet* f) {
    WsStyle::Write(out, f);
    out << f->externalOn << short(f->externalPen) << f->frameOn;
    out.writeObject(&f->frame);
    out << f->stampOn << f->stampLibrary << f->stampNumber;
    out << f->extraFlag << f->extraText << f->extraNumber << f->extraInt1 << f->extraInt2 << f->extraDouble1
        << f->extraDouble2 << f->extraByte;
}

// The base part is built with textForm 0, so each of these three constructors sets it in its body,
// after the base is complete.
TeFormSheet::TeFormSheet() { textForm = 1; }
TeFormSheet::TeFormSheet(const char* name) : FormSheet(name) { textForm = 1; }
TeFormSheet::TeFormSheet(TapeInit t) : FormSheet(t) { textForm = 1; }
TeFormSheet::TeFormSheet(const TeFormSheet& other) : TapeBase(), FormSheet(other) {
    TeFormSheet::Assign(other);
}

void TeFormSheet::Assign(const WsStyle& other) {
    FormSheet::Assign(other);
    const auto* o = dynamic_cast<const TeFormSheet*>(&other);
    // A plain FormSheet has no margins to give, so this sheet keeps its own.
    if (!o || o == this) return;
    marginLeft = o->marginLeft;
    marginRight = o->marginRight;
    marginTop = o->marginTop;
    marginBottom = o->marginBottom;
}

bool TeFormSheet::operator!=(const WsStyle& other) const {
    if (FormSheet::operator!=(other)) return true;
    const auto* o = dynamic_cast<const TeFormSheet*>(&other);
    if (!o) return true;
    return marginLeft != o->marginLeft || marginRight != o->marginRight || marginTop != o->marginTop ||
           marginBottom != o->marginBottom;
}

void TeFormSheet::Read(reader& in, TeFormSheet* f) {
    FormSheet::Read(in, f);
    in >> f->marginLeft >> f->marginRight >> f->marginTop >> f->marginBottom;
    // This must follow FormSheet::Read, which clears the byte.
    f->textForm = 1;
}

void TeFormSheet::Write(writer& out, const TeFormSheet* f) {
    FormSheet::Write(out, f);
    out << f->marginLeft << f->marginRight << f->marginTop << f->marginBottom;
}

// ---- the bank -------------------------------------------------------------------

TeFormBank::TeFormBank() : definitions_(kRootName, nullptr, true) {}

TeFormBank::~TeFormBank() = default;

WsStyle* TeFormBank::GetDefStyle() {
    // The order of the container decides which definition counts as first; a null first entry
    // gives null and later ones are not tried.
    if (definitions_.Count() == 0 || !definitions_[0]) return nullptr;
    return definitions_[0]->GetStyle(definitions_.RootName());
}

namespace {
// An empty library name stands for the standard library.
void ResolveLibrary(std::string& library) {
    if (!library.empty()) return;
    // The name arrives as an array that the caller must free with delete[], which the unique_ptr
    // does. A null result leaves the library name empty.
    std::unique_ptr<char[]> standard(NameStandardLibLayout());
    if (standard) library = standard.get();
}
} // namespace

WsStyleLibDefinition* TeFormBank::GetDefinition(double number, std::string& library, unsigned kind) {
    ResolveLibrary(library);
    // The error is cleared before each fetch, so LastError speaks only of the latest one. Each
    // definition obtained needs its own FreeDefinition.
    error_ = wsNoError;
    return definitions_.GetDefinition(number, library, definitions_.RootName(), error_, kind);
}

bool TeFormBank::FreeDefinition(double number, std::string& library, unsigned kind) {
    // The name is resolved as in GetDefinition, so a definition fetched under an empty name can be
    // released under an empty name too. The caller's string receives the full name here as well.
    ResolveLibrary(library);
    return definitions_.FreeDefinition(number, library, kind);
}

bool TeFormBank::FreeDefinition(WsStyleLibDefinition* definition) {
    return definition && definitions_.FreeDefinition(definition);
}

// ---- the library's bank (text/engine/te_library.h) ------------------------------

TeFormBank* DataBank::GetFormBank() {
    // The bank stays the property of DataBank; callers must not delete the pointer.
    if (!formBankC) formBankC = new TeFormBank;
    return formBankC;
}

void DataBank::FreeFormBank() {
    delete formBankC;
    // With the pointer null again, the next GetFormBank builds a new bank. Pointers to the old one
    // are no longer valid.
    formBankC = nullptr;
}
