/*
 * Builds, copies and streams the descriptions of attribute types. An AtAttributeType owns a list
 * of StHeader column headers, and a table header owns further headers in the same way, so copying
 * and streaming recurse through the levels. The streams carry no field names, so Read and Write of
 * a class must handle the same fields in the same order and widths. Optional parts depend on the
 * type code, the value list flag or the stream version.
 */
#include "documents/attr_type.h"

#include "documents/list_forms.h"
#include "gui/values/itmatrix.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"
#include "storage/containers/stream_forms.h"

IMP_PERSISTENT_CLASS(StHeader);
IMP_PERSISTENT_CLASS(AtAttributeType);

namespace {

// Character height of the screen's current font.
int ScreenCharHeight() {
    // Gives 0 when the device context or its metrics cannot be had; DefaultWidth then substitutes
    // its own height.
    plat::HDC dc = plat::GetDC(nullptr);
    plat::TEXTMETRIC tm;
    int height = 0;
    if (dc && plat::GetTextMetricsA(dc, &tm)) height = tm.tmHeight;
    if (dc) plat::ReleaseDC(nullptr, dc);
    return height;
}

// Relies on the numeric codes from atChar to atDouble being consecutive; a new code placed between
// them would gain limits in the stream.
bool HasLimits(uint8_t type) { return type >= atChar && type <= atDouble; }

std::unique_ptr<PArray<StHeader>> CopyHeaders(const PArray<StHeader>& from) {
    auto to = std::make_unique<PArray<StHeader>>(0, 1, true);
    // Null slots are kept so that positions match the source. The copy constructor comes back here
    // for nested headers, which makes the copy deep.
    for (const StHeader* h : from) to->Add(h ? new StHeader(*h) : nullptr);
    return to;
}

} // namespace

// ---------------------------------------------------------------------------
// StHeader

int StHeader::DefaultWidth(int charHeight) {
    // A font without height gives the width of the usual 16-pixel font.
    if (charHeight <= 0) charHeight = 16;
    // Integer division: height 16 gives (15 + 1) * 2 = 32, height 20 gives (12 + 1) * 2 = 26.
    return (240 / charHeight + 1) * 2;
}

StHeader::StHeader() : width(DefaultWidth(ScreenCharHeight())) {}

StHeader::StHeader(const StHeader& other) : TapeBase(other) { *this = other; }

StHeader& StHeader::operator=(const StHeader& other) {
    if (this == &other) return *this;
    type = other.type;
    hasValueList = other.hasValueList;
    name = other.name;
    stringParam = other.stringParam;
    headerByte = other.headerByte;
    minimum = other.minimum;
    maximum = other.maximum;
    width = other.width;
    text = other.text;
    nested = other.nested ? CopyHeaders(*other.nested) : nullptr;
    if (other.valueList) {
        valueList = std::make_unique<PArray<std::string>>(0, 1, true);
        CopyStringList(*valueList, *other.valueList);
    } else {
        valueList.reset();
    }
    return *this;
}

StHeader::~StHeader() = default;

void StHeader::Read(reader& in, StHeader* h) {
    short width = 0;
    uint8_t typeByte = 0;
    in >> h->name >> width >> h->text >> typeByte;
    h->width = width;
    // A type byte of 0x18 means code 8, a string, with a value list.
    h->type = typeByte & 0x0F;
    h->hasValueList = (typeByte & 0x10) != 0;
    if (HasLimits(h->type)) {
        in >> h->minimum >> h->maximum;
    } else if (h->type == atString) {
        in >> h->stringParam;
    } else if (h->type == atTable) {
        h->nested = std::make_unique<PArray<StHeader>>(0, 1, true);
        ReadOwnedList(in, *h->nested);
    }
    in >> h->headerByte;
    if (h->hasValueList) {
        h->valueList = std::make_unique<PArray<std::string>>(0, 1, true);
        ReadStringList(in, *h->valueList);
    }
}

void StHeader::Write(writer& out, const StHeader* h) {
    // The width is stored in 16 bits though the field has 32, so values outside the short range do
    // not survive a round trip.
    out << h->name << short(h->width) << h->text << uint8_t((h->type & 0x0F) | (h->hasValueList ? 0x10 : 0));
    if (HasLimits(h->type)) {
        out << h->minimum << h->maximum;
    } else if (h->type == atString) {
        out << h->stringParam;
    } else if (h->type == atTable) {
        // Read expects a list whenever the code is 9, so a table header without nested headers
        // writes an empty one to keep the stream in step. The value list below follows the same
        // rule.
        static const PArray<StHeader> kNone(0, 1, true);
        WritePArray(out, h->nested ? *h->nested : kNone);
    }
    out << h->headerByte;
    if (h->hasValueList) {
        static const PArray<std::string> kNone(0, 1, true);
        WriteStringList(out, h->valueList ? *h->valueList : kNone);
    }
}

// ---------------------------------------------------------------------------
// AtAttributeType

double AtAttributeType::SetNumbType() { return RandNumber(); }

AtAttributeType::AtAttributeType() : typeNumber(SetNumbType()) {
    columns.Add(new StHeader);
    columns.Add(new StHeader);
}

AtAttributeType::AtAttributeType(const AtAttributeType& other) : TapeBase(other) {
    flags = 0;
    *this = other;
}

AtAttributeType& AtAttributeType::operator=(const AtAttributeType& other) {
    if (this == &other) return *this;
    text1 = other.text1;
    text2 = other.text2;
    for (int i = 0; i < 4; ++i) {
        sizes[i] = other.sizes[i];
        key[i] = other.key[i];
    }
    typeNumber = other.typeNumber;
    number2 = other.number2;
    count = other.count;
    // Takes the low four bits from the source and keeps the target's own higher bits: 0x1F
    // assigned from 0x03 becomes 0x13.
    flags = uint8_t((flags & ~kStoredFlags) | (other.flags & kStoredFlags));
    columns.Flush();
    // The list must own its items, since the headers added next are fresh copies that nobody else
    // holds.
    columns.SetOwns(true);
    for (const StHeader* h : other.columns) columns.Add(h ? new StHeader(*h) : nullptr);
    return *this;
}

AtAttributeType::~AtAttributeType() = default;

void AtAttributeType::Read(reader& in, AtAttributeType* t) {
    uint8_t flags = 0;
    short count = 0;
    in >> t->typeNumber >> t->number2 >> flags >> count >> t->text1 >> t->text2;
    t->flags = flags & kStoredFlags;
    t->count = count;
    // Read through 16-bit locals because the fields are 32 bits wide, and extracting straight into
    // them would use the wrong stream form.
    short sizes[4] = {};
    in >> sizes[0] >> sizes[3] >> sizes[1] >> sizes[2];
    for (int i = 0; i < 4; ++i) t->sizes[i] = sizes[i];
    ReadOwnedList(in, t->columns);
    // Cleared first, so that an older stream without a key leaves zeros and not the object's
    // former key.
    for (uint32_t& k : t->key) k = 0;
    if (in.version() >= kAttrTypeKeyVersion)
        for (uint32_t& k : t->key) {
            unsigned int v = 0;
            in >> v;
            k = v;
        }
}

void AtAttributeType::Write(writer& out, const AtAttributeType* t) {
    out << t->typeNumber << t->number2 << uint8_t(t->flags & kStoredFlags) << short(t->count) << t->text1
        << t->text2;
    out << short(t->sizes[0]) << short(t->sizes[3]) << short(t->sizes[1]) << short(t->sizes[2]);
    WritePArray(out, t->columns);
    // Written without a version test, so the stream must be marked 0x05300002 or newer for Read to
    // take the key back.
    for (uint32_t k : t->key) out << static_cast<unsigned int>(k);
}
