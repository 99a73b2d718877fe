/*
 * Holds and streams the values of attributes. An AtObjAttribute owns a list of Column objects, and
 * a Column keeps its values in the one container that its type code selects; copying, counting,
 * access by index, Read and Write switch on that code, so a new code has to be added to each of
 * them. Table columns nest further columns, and user values are raw byte blocks in usertype.
 * Reading an attribute adapts to older stream versions and ends with ConvertOldType, which
 * replaces retired type numbers, while writing uses a single current form.
 */
#include "documents/attr_value.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "documents/list_forms.h"
#include "storage/containers/stream_forms.h"
#include "storage/iobuf.h"

IMP_PERSISTENT_CLASS(usertype);
IMP_PERSISTENT_CLASS(Column);
IMP_PERSISTENT_CLASS(AtObjAttribute);

namespace {

// Source names: the old single name, the current relative-and-full pair, and
// the file-or-fragment form (with two dropped values before 0x058000F5).
constexpr uint32_t kNewNameVersion = 0x05400005;
constexpr uint32_t kFragmentNameVersion = 0x05700002;
constexpr uint32_t kNoPrefixVersion = 0x058000F5;
// Up to this version the key words are 16 bits wide.
constexpr uint32_t kNarrowKeyVersion = 0x05300001;

// The width is the number of bytes one value takes in the stream. It serves just to estimate the
// capacity; the extraction operator decides what is really consumed.
template <class T>
void ReadValues(reader& in, SArray<T>& values, std::size_t width) {
    values.SetCapacity(0, true);
    unsigned int count = 0;
    in >> count;
    if (!in.good()) return;
    // The count comes from the stream, so the room reserved is capped by the bytes left: a count
    // of 1000000 with 40 bytes remaining and width 4 reserves 10.
    values.ReallocItems(uint32_t(std::min<std::size_t>(count, in.remaining() / width)), true);
    for (unsigned int i = 0; i < count; ++i) {
        T v{};
        in >> v;
        // Tested before adding, so a value cut off by the end of the stream is dropped while the
        // complete ones before it stay.
        if (!in.good()) break;
        values.Add(v);
    }
}

template <class T>
void WriteValues(writer& out, const SArray<T>& values) {
    out << static_cast<unsigned int>(values.Count());
    for (const T& v : values) out << v;
}

// Flushes the target before reading the source, so the two must be different lists; the
// self-assignment tests in the callers see to that. Null items are copied as null to keep the
// indexes.
template <class T>
void CopyOwned(PArray<T>& to, const PArray<T>& from) {
    to.Flush();
    to.SetOwns(true);
    for (const T* item : from) to.Add(item ? new T(*item) : nullptr);
}

// Retired type numbers: the new number and the column whose unsigned ints
// became floats.
struct TypeConversion {
    double oldNumber;
    double newNumber;
    uint32_t column;
};
// The column is a zero-based index into the layout before conversion. The order of rows matters,
// because kRowWithNewColumn picks the sixth by position.
const TypeConversion kConversions[] = {
    {308437807397.0, 313277777065.0, 4}, {243988490856.0, 297327484710.0, 4},
    {212644105461.0, 248802899800.0, 6}, {226603723284.0, 274996116526.0, 2},
    {174208211853.0, 119337381023.0, 4}, {140060674460.0, 81764182256.0, 3},
    {101184342340.0, 265696573173.0, 4}, {101974208512.0, 104141355891.0, 4},
};
// The row that also gains a column holding 2.
constexpr std::size_t kRowWithNewColumn = 5;

} // namespace

// ---------------------------------------------------------------------------
// usertype

usertype::usertype(const void* data, uint16_t size) { Assign(data, size); }

usertype::usertype(const usertype& other) : TapeBase(other) { Assign(other.Data(), other.Size()); }

usertype& usertype::operator=(const usertype& other) {
    if (this != &other) Assign(other.Data(), other.Size());
    return *this;
}

usertype::~usertype() = default;

// The new block is filled before the old one is released, so the data may lie inside this object's
// own bytes. Null data or size 0 gives an empty value.
void usertype::Assign(const void* data, uint16_t size) {
    std::unique_ptr<uint8_t[]> bytes;
    if (size && data) {
        bytes = std::make_unique<uint8_t[]>(size);
        std::memcpy(bytes.get(), data, size);
    } else {
        size = 0;
    }
    bytes_ = std::move(bytes);
    size_ = size;
}

void usertype::Read(reader& in, usertype* u) {
    uint16_t size = in.readU16();
    if (!in.good()) return;
    // Checked before allocating. A size larger than the rest of the stream marks it as ended,
    // which makes later good() tests fail.
    if (size > in.remaining()) {
        in.setState(iobuf::kEndOfStream | iobuf::kPastEnd);
        return;
    }
    // Size 0 still allocates one byte, so after reading an empty value bytes_ is not null, unlike
    // after Assign.
    auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    // The members change only after a full read; a short one leaves the previous value intact.
    if (in.readBytes(bytes.get(), size) != size) return;
    u->bytes_ = std::move(bytes);
    u->size_ = size;
}

void usertype::Write(writer& out, const usertype* u) {
    out.writeU16(u->size_);
    out.writeBytes(u->bytes_.get(), u->size_);
}

// ---------------------------------------------------------------------------
// Column

Column::Column(const Column& other) : TapeBase(other) { *this = other; }

Column& Column::operator=(const Column& other) {
    if (this == &other) return *this;
    type = other.type;
    flag = other.flag;
    number = other.number;
    trailer = other.trailer;
    // Copies just the container in use. The others keep what they held before, which does no harm
    // as long as access goes through the type code.
    switch (type) {
    case atChar: chars = other.chars; break;
    case atUChar: uchars = other.uchars; break;
    case atInt: ints = other.ints; break;
    case atUInt: uints = other.uints; break;
    case atLong: longs = other.longs; break;
    case atFloat: floats = other.floats; break;
    case atDouble: doubles = other.doubles; break;
    case atString: CopyOwned(strings, other.strings); break;
    case atTable:
        if (!nested) nested = std::make_unique<PArray<Column>>(0, 1, true);
        if (other.nested)
            CopyOwned(*nested, *other.nested);
        else
            nested->Flush();
        break;
    case atUserType: CopyOwned(users, other.users); break;
    default: break;
    }
    return *this;
}

Column::~Column() = default;

uint32_t Column::Count() const {
    switch (type) {
    case atChar: return chars.Count();
    case atUChar: return uchars.Count();
    case atInt: return ints.Count();
    case atUInt: return uints.Count();
    case atLong: return longs.Count();
    case atFloat: return floats.Count();
    case atDouble: return doubles.Count();
    case atString: return strings.Count();
    // A table counts the rows of its first nested column, while operator[] indexes the nested
    // columns themselves. With 3 columns of 10 rows, Count gives 10, index 2 gives the third
    // column and index 3 gives null.
    case atTable: return nested && nested->Count() > 0 && (*nested)[0] ? (*nested)[0]->Count() : 0;
    case atUserType: return users.Count();
    default: return 0;
    }
}

// The caller must cast the result by the type code: int* for atInt, std::string* for atString,
// Column* for atTable. It points at the column's own data, so the caller must not delete it.
// Negative or too large rows and unknown codes give null.
void* Column::operator[](int row) {
    if (row < 0) return nullptr;
    const uint32_t i = uint32_t(row);
    auto at = [i](auto& values) -> void* { return i < values.Count() ? &values[i] : nullptr; };
    switch (type) {
    case atChar: return at(chars);
    case atUChar: return at(uchars);
    case atInt: return at(ints);
    case atUInt: return at(uints);
    case atLong: return at(longs);
    case atFloat: return at(floats);
    case atDouble: return at(doubles);
    case atString: return i < strings.Count() ? strings[i] : nullptr;
    case atTable: return nested && i < nested->Count() ? (*nested)[i] : nullptr;
    case atUserType: return i < users.Count() ? users[i] : nullptr;
    default: return nullptr;
    }
}

void Column::Read(reader& in, Column* c) {
    uint8_t typeByte = 0;
    short number = 0;
    in >> typeByte >> number;
    c->type = typeByte & 0x0F;
    c->flag = (typeByte & 0x10) != 0;
    c->number = number;
    // Old streams hold both int codes in 2 bytes; long takes 4 in either kind.
    const std::size_t intWidth = in.oldStream() ? 2 : 4;
    switch (c->type) {
    case atChar: ReadValues(in, c->chars, 1); break;
    case atUChar: ReadValues(in, c->uchars, 1); break;
    case atInt: ReadValues(in, c->ints, intWidth); break;
    case atUInt: ReadValues(in, c->uints, intWidth); break;
    case atLong: ReadValues(in, c->longs, 4); break;
    case atFloat: ReadValues(in, c->floats, 4); break;
    case atDouble: ReadValues(in, c->doubles, 8); break;
    case atString: ReadStringList(in, c->strings); break;
    case atTable:
        c->nested = std::make_unique<PArray<Column>>(0, 1, true);
        ReadOwnedList(in, *c->nested);
        break;
    case atUserType: ReadOwnedList(in, c->users); break;
    default: break;
    }
    if (in.version() >= kColumnTrailerVersion)
        in >> c->trailer;
    else
        c->trailer = 255;
}

void Column::Write(writer& out, const Column* c) {
    out << uint8_t((c->type & 0x0F) | (c->flag ? 0x10 : 0)) << short(c->number);
    switch (c->type) {
    case atChar: WriteValues(out, c->chars); break;
    case atUChar: WriteValues(out, c->uchars); break;
    case atInt: WriteValues(out, c->ints); break;
    case atUInt: WriteValues(out, c->uints); break;
    case atLong: WriteValues(out, c->longs); break;
    case atFloat: WriteValues(out, c->floats); break;
    case atDouble: WriteValues(out, c->doubles); break;
    case atString: WriteStringList(out, c->strings); break;
    case atTable: {
        // Read expects a list for this code, so a missing nested list is written as an empty one.
        static const PArray<Column> kNone(0, 1, true);
        WritePArray(out, c->nested ? *c->nested : kNone);
        break;
    }
    case atUserType: WritePArray(out, c->users); break;
    default: break;
    }
    out << c->trailer;
}

// ---------------------------------------------------------------------------
// AtObjAttribute

AtObjAttribute::AtObjAttribute(const AtObjAttribute& other) : TapeBase(other) { *this = other; }

AtObjAttribute& AtObjAttribute::operator=(const AtObjAttribute& other) {
    if (this == &other) return *this;
    flags = other.flags;
    typeNumber = other.typeNumber;
    source = other.source;
    text1 = other.text1;
    text2 = other.text2;
    std::copy(std::begin(other.key), std::end(other.key), std::begin(key));
    CopyOwned(columns, other.columns);
    return *this;
}

AtObjAttribute::~AtObjAttribute() = default;

void AtObjAttribute::Read(reader& in, AtObjAttribute* a) {
    in >> a->text1 >> a->text2 >> a->typeNumber;
    // The version picks the form of the source name: 0x05400004 has the single name, 0x05400005
    // the pair, and 0x05700002 and newer the last form.
    const uint32_t version = in.version();
    if (version < kNewNameVersion) {
        a->source.SetFileName(
            OpSmartFileName::GetReadAndCheckedOldStringFileName(in, OpSmartFileName::kSearchOrder, true), "");
    } else if (version < kFragmentNameVersion) {
        a->source.SetFileName(
            OpSmartFileName::GetReadAndCheckedStringFileName(in, OpSmartFileName::kSearchOrder, true), "");
    } else {
        if (version < kNoPrefixVersion) {
            // These three bytes precede the name from 0x05700002 up to 0x058000F4; unless they are
            // consumed, the name would be read from the wrong place.
            in.readU8();
            in.readU16();
        }
        in >> a->source;
    }
    unsigned short flags = 0;
    in >> flags;
    // The flags take 16 bits in the stream, but just the two lowest are kept, as in Write.
    a->flags = uint8_t(flags & 0x03);
    for (uint32_t& k : a->key) {
        if (version <= kNarrowKeyVersion) {
            unsigned short v = 0;
            in >> v;
            k = v;
        } else {
            unsigned int v = 0;
            in >> v;
            k = v;
        }
    }
    ReadOwnedList(in, a->columns);
    // Must follow the reading of the columns, since the conversion changes them. An attribute
    // loaded with a retired number is therefore saved under the new one.
    a->ConvertOldType();
}

void AtObjAttribute::Write(writer& out, const AtObjAttribute* a) {
    out << a->text1 << a->text2 << a->typeNumber << a->source << static_cast<unsigned short>(a->flags & 0x03);
    for (uint32_t k : a->key) out << static_cast<unsigned int>(k);
    WritePArray(out, a->columns);
}

bool AtObjAttribute::ConvertOldType() {
    for (std::size_t row = 0; row < std::size(kConversions); ++row) {
        const TypeConversion& c = kConversions[row];
        // Doubles of this size lie more than 0.00001 apart, so the tiny tolerance amounts to exact
        // equality. Written as a negated "less than", the test also skips a NaN.
        if (!(std::fabs(typeNumber - c.oldNumber) < 0x1p-52)) continue;
        // None of the new numbers is itself in the old column of the table, so a second call
        // changes nothing. The number is replaced even if the column to convert is missing or
        // null.
        typeNumber = c.newNumber;
        if (c.column < columns.Count()) {
            if (Column* col = columns[c.column]) {
                col->type = atFloat;
                col->floats.SetCapacity(0, true);
                // Values above 16777216 may be rounded, as a float has 24 significant bits:
                // 16777217 becomes 16777216.
                for (unsigned int v : col->uints) col->floats.Add(float(v));
                col->uints.SetCapacity(0, true);
            }
        }
        // Done after the float conversion, because the table's index 3 refers to the layout
        // without the new column; inserting at 2 moves that column to 4. With fewer than two
        // columns the new one goes to the end.
        if (row == kRowWithNewColumn) {
            auto added = std::make_unique<Column>();
            added->type = atUInt;
            added->uints.Add(2u);
            if (columns.Count() >= 2)
                columns.InsertAt(2, added.release());
            else
                columns.Add(added.release());
        }
        return true;
    }
    return false;
}
