#include "storage/stream.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/ui/message_box.h"
#include "storage/iobuf.h"
#include "storage/file_buf.h"
#include "storage/membuf.h"

// ---------------------------------------------------------------------------
// Class tags and the registry

uint16_t hash(const char* name) {
    if (!name) return 0;
    std::size_t len = std::strlen(name);
    auto bytes = reinterpret_cast<const unsigned char*>(name);
    uint32_t x = static_cast<uint32_t>(len);
    std::size_t i = 0;
    for (; i + 1 < len; i += 2) x ^= bytes[i] + 256u * bytes[i + 1];
    if (len & 1) x ^= bytes[len - 1];
    return static_cast<uint16_t>(x & 0xFFFF);
}

namespace {

// The registry lives for the process and is never destroyed, so that records
// of libraries unloaded late at exit can still unregister themselves.
std::vector<TapeClass*>& registry() {
    static auto* classes = new std::vector<TapeClass*>();
    return *classes;
}

const char* plainName(const char* name) {
    const char* blank = std::strrchr(name, ' ');
    return blank ? blank + 1 : name;
}

void reportUnknownClass() {
    plat::ShowMessageBox("Close all application and restart Windows.", "Zorven system error!", plat::MB_OK);
}

} // namespace

TapeBase::~TapeBase() {
    if (listedIn_) listedIn_->Forget(this);
}
void TapeBase::dummy() {}

void TapeBase::DropRefused(reader& in, std::size_t tableMark) {
    // The parts are taken as the objects they are while all of them live;
    // one named twice, one an owner took and one read before the record
    // stay out.
    std::vector<TapeBase*> listed;
    LooseParts(listed);
    std::vector<TapeBase*> loose;
    std::unordered_set<const TapeBase*> seen{this};
    for (TapeBase* part : listed)
        if (part && seen.insert(part).second && in.objects().CameAfter(part, tableMark) &&
            !in.objects().Taken(part))
            loose.push_back(part);
    // The object goes first: its destructor may still name its parts, they
    // never name it.
    in.objects().Forget(this);
    delete this;
    for (TapeBase* part : loose) {
        in.objects().Forget(part);
        delete part;
    }
}

void TapeBase::LooseParts(std::vector<TapeBase*>&) {}

TapeClass::TapeClass(const char* name, const std::type_info* type, CreateFn create, CastFn cast, ReadFn read,
                     WriteFn write)
    : tag(hash(plainName(name ? name : ""))), create(create), cast(cast), read(read), write(write),
      type(type) {
    if (find(tag)) return; // the first registration of a tag wins
    registry().push_back(this);
    registered_ = true;
}

TapeClass::~TapeClass() {
    if (!registered_) return;
    // The last class used must not outlive its library.
    if (tape::manager.tag == tag) tape::manager = TapeClass();
    auto& classes = registry();
    classes.erase(std::remove(classes.begin(), classes.end(), this), classes.end());
}

const TapeClass* TapeClass::find(uint16_t tag) {
    if (tag == 0) return nullptr;
    for (const TapeClass* cls : registry())
        if (cls->tag == tag) return cls;
    return nullptr;
}

const TapeClass* TapeClass::find(const std::type_info& type) {
    for (const TapeClass* cls : registry())
        if (cls->type && *cls->type == type) return cls;
    return nullptr;
}

std::size_t TapeClass::count() { return registry().size(); }

TapeClass& TapeClass::operator=(const TapeClass& other) {
    // Copies the fields; the registration itself stays with its record.
    tag = other.tag;
    create = other.create;
    cast = other.cast;
    read = other.read;
    write = other.write;
    type = other.type;
    return *this;
}

TapeClass& TapeClass::operator=(uint16_t wanted) {
    if (const TapeClass* cls = find(wanted)) return *this = *cls;
    *this = TapeClass();
    reportUnknownClass();
    return *this;
}

TapeClass& TapeClass::operator=(const char* name) { return *this = hash(name ? name : ""); }

// ---------------------------------------------------------------------------
// The object table

TapeTable::~TapeTable() {
    for (std::size_t i = 0; i < items_.size(); ++i) Unwatch(i);
}

void TapeTable::Add(TapeBase* obj) {
    index_.emplace(obj, items_.size());
    items_.push_back(obj);
    watched_.push_back(false);
    maxCount = std::max<uint32_t>(maxCount, static_cast<uint32_t>(items_.size()));
}

void TapeTable::AddMade(TapeBase* obj) {
    // The address listed already belongs to an object freed since, one that
    // the table did not watch: its index is forgotten.
    Forget(obj);
    Add(obj);
    watched_.back() = true;
    obj->listedIn_ = this;
}

void TapeTable::Unwatch(std::size_t i) {
    // Only a watched object is looked at: a table that also writes may list
    // one deleted since.
    if (!watched_[i]) return;
    watched_[i] = false;
    if (items_[i]->listedIn_ == this) items_[i]->listedIn_ = nullptr;
}

long tape::Reg::IndexOf(const TapeBase* obj) const {
    auto it = index_.find(obj);
    return it == index_.end() ? -1 : static_cast<long>(it->second);
}

void tape::Reg::Flush() {
    for (std::size_t i = 0; i < items_.size(); ++i) Unwatch(i);
    maxCount = std::max<uint32_t>(maxCount, static_cast<uint32_t>(items_.size()));
    items_.clear();
    watched_.clear();
    index_.clear();
    taken_.clear();
}

void tape::Reg::Truncate(std::size_t n) {
    while (items_.size() > n) {
        Unwatch(items_.size() - 1);
        if (items_.back()) index_.erase(items_.back());
        items_.pop_back();
        watched_.pop_back();
    }
}

void tape::Reg::ForgetFrom(std::size_t n) {
    for (std::size_t i = n; i < items_.size(); ++i)
        if (items_[i]) {
            Unwatch(i);
            index_.erase(items_[i]);
            items_[i] = nullptr;
        }
}

void tape::Reg::Take(const TapeBase* obj) {
    if (index_.count(obj)) taken_.insert(obj);
}

void tape::Reg::Made(const TapeBase* obj) { taken_.erase(obj); }

bool tape::Reg::CameAfter(const TapeBase* obj, std::size_t n) const {
    const long at = IndexOf(obj);
    return at < 0 || std::size_t(at) >= n;
}

void tape::Reg::Forget(const TapeBase* obj) {
    auto it = index_.find(obj);
    if (it == index_.end()) return;
    Unwatch(it->second);
    items_[it->second] = nullptr;
    index_.erase(it);
    taken_.erase(obj);
}

// ---------------------------------------------------------------------------
// tape

TapeClass tape::manager;

tape::tape(membuf& image, unsigned mode) : buf_(&image) {
    image.clearClosed();
    // An image whose system stream holds something is not new, whatever was
    // written into it before.
    image.setChanged(image.systemStream().Count() == 0);
    init(mode);
}

tape::tape(const char* name, unsigned mode, const char* text)
    : buf_(new file_buf(name, mode, text)), ownsBuf_(true) {
    init(mode);
}

void tape::init(unsigned mode) {
    if (!buf_ || buf_->error()) return;
    buf_->addStream(&buf_->systemStream());
    if (mode & 0x1)
        buf_->open(&buf_->systemStream(), 0x1, buf_->version());
    else if (mode & 0x2)
        buf_->open(&buf_->systemStream(), 0x2, buf_->version());
}

tape::~tape() {
    if (ownsBuf_)
        delete buf_;
    else if (buf_)
        buf_->closeBuff();
}

uint32_t tape::error() const { return buf_ ? buf_->error() : iobuf::kClosed; }

void tape::setState(uint32_t bits) {
    if (buf_) buf_->setState(bits);
}

uint32_t tape::version() const { return buf_ ? buf_->streamVersion() : iobuf::defaultVersion(); }

void tape::setVersion(uint32_t version) {
    if (buf_) buf_->setStreamVersion(version);
}

std::size_t tape::getBytes(void* data, std::size_t n) {
    if (!good()) return 0;
    return buf_->getln(static_cast<char*>(data), n);
}

std::size_t tape::putBytes(const void* data, std::size_t n) {
    if (!good()) return 0;
    return buf_->putln(static_cast<const char*>(data), n);
}

bool tape::enter() {
    if (depth_ >= kMaxDepth) {
        setState(iobuf::kBadFormat);
        return false;
    }
    ++depth_;
    return true;
}

// ---------------------------------------------------------------------------
// reader

namespace {
// Mode bits of the object stream constructors.
constexpr unsigned kRead = 0x1;
constexpr unsigned kWrite = 0x2;
constexpr unsigned kReadWrite = kRead | kWrite;

// Pointer forms.
constexpr uint8_t kNullPointer = 0;
constexpr uint8_t kIndex16 = 1;
constexpr uint8_t kNewObject = 2;
constexpr uint8_t kIndex8 = 3;
constexpr uint8_t kIndex32 = 4;

constexpr uint16_t kNullText = 0xFFFF;

template <class T>
T loadLE(const unsigned char* b, std::size_t n) {
    uint64_t v = 0;
    for (std::size_t i = n; i-- > 0;) v = (v << 8) | b[i];
    return static_cast<T>(v);
}

void storeLE(unsigned char* b, uint64_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i, v >>= 8) b[i] = static_cast<unsigned char>(v);
}

// The 80-bit extended format of the stored long double, built from the value
// so that it reads the same on machines whose long double is another format.
void encodeExtended(long double v, unsigned char out[10]) {
    std::memset(out, 0, 10);
    uint16_t signExp = 0;
    uint64_t mantissa = 0;
    if (std::signbit(v)) {
        signExp = 0x8000;
        v = -v;
    }
    if (std::isnan(v)) {
        signExp |= 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(v)) {
        signExp |= 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (v != 0) {
        int exp = 0;
        long double frac = std::frexp(v, &exp); // v = frac * 2^exp, frac in [0.5, 1)
        int biased = exp - 1 + 16383;
        if (biased <= 0) { // subnormal in the 80-bit form
            frac = std::ldexp(frac, biased - 1);
            biased = 0;
        }
        mantissa = static_cast<uint64_t>(std::ldexp(frac, 64));
        signExp |= static_cast<uint16_t>(std::min(biased, 0x7FFE));
    }
    storeLE(out, mantissa, 8);
    storeLE(out + 8, signExp, 2);
}

long double decodeExtended(const unsigned char in[10]) {
    uint64_t mantissa = loadLE<uint64_t>(in, 8);
    uint16_t signExp = loadLE<uint16_t>(in + 8, 2);
    int exp = signExp & 0x7FFF;
    bool negative = signExp & 0x8000;
    long double v;
    if (exp == 0x7FFF)
        v = (mantissa << 1) ? std::numeric_limits<long double>::quiet_NaN()
                            : std::numeric_limits<long double>::infinity();
    else if (exp == 0)
        v = std::ldexp(static_cast<long double>(mantissa), -16382 - 63);
    else
        v = std::ldexp(static_cast<long double>(mantissa), exp - 16383 - 63);
    return negative ? -v : v;
}
} // namespace

reader::reader(membuf& image, unsigned mode)
    : tape(image.prepareForStream(kRead), (mode & ~kReadWrite) | kRead) {}

reader::reader(const char* name, unsigned mode, const char* text)
    : tape(name, ((mode & 0xFF) & ~kReadWrite) | kRead, text) {}

std::size_t reader::readBytes(void* data, std::size_t n) {
    std::size_t got = getBytes(data, n);
    if (got < n) std::memset(static_cast<char*>(data) + got, 0, n - got);
    return got;
}

std::size_t reader::remaining() const {
    if (!buf_) return 0;
    uint32_t size = buf_->size(), at = buf_->tell();
    return size > at ? size - at : 0;
}

void reader::readValue(void* data, std::size_t n) {
    // A value cut by the end of the stream is zero, not partly read.
    if (getBytes(data, n) < n) std::memset(data, 0, n);
}

uint8_t reader::readU8() {
    unsigned char b;
    readValue(&b, 1);
    return b;
}

uint16_t reader::readU16() {
    unsigned char b[2];
    readValue(b, 2);
    return loadLE<uint16_t>(b, 2);
}

uint32_t reader::readU32() {
    unsigned char b[4];
    readValue(b, 4);
    return loadLE<uint32_t>(b, 4);
}

reader& reader::operator>>(bool& v) {
    v = oldStream() ? readU16() != 0 : readU8() != 0;
    return *this;
}

reader& reader::operator>>(char& v) {
    v = static_cast<char>(readU8());
    return *this;
}

reader& reader::operator>>(signed char& v) {
    v = static_cast<signed char>(readU8());
    return *this;
}

reader& reader::operator>>(unsigned char& v) {
    v = readU8();
    return *this;
}

reader& reader::operator>>(short& v) {
    v = static_cast<short>(readU16());
    return *this;
}

reader& reader::operator>>(unsigned short& v) {
    v = readU16();
    return *this;
}

reader& reader::operator>>(int& v) {
    v = oldStream() ? static_cast<int16_t>(readU16()) : static_cast<int32_t>(readU32());
    return *this;
}

reader& reader::operator>>(unsigned int& v) {
    v = oldStream() ? readU16() : readU32();
    return *this;
}

reader& reader::operator>>(long& v) {
    v = static_cast<int32_t>(readU32());
    return *this;
}

reader& reader::operator>>(unsigned long& v) {
    v = readU32();
    return *this;
}

reader& reader::operator>>(float& v) {
    uint32_t bits = readU32();
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

reader& reader::operator>>(double& v) {
    unsigned char b[8];
    readValue(b, 8);
    uint64_t bits = loadLE<uint64_t>(b, 8);
    std::memcpy(&v, &bits, sizeof v);
    if (std::isnan(v)) v = 0.0;
    return *this;
}

reader& reader::operator>>(long double& v) {
    unsigned char b[10];
    readValue(b, 10);
    v = decodeExtended(b);
    return *this;
}

void reader::readLen(uint16_t& len, bool& isNull) {
    isNull = true;
    len = 0;
    if (!good()) return;
    unsigned char b[2];
    if (getBytes(b, 2) < 2) return;
    len = loadLE<uint16_t>(b, 2);
    if (len == kNullText) return;
    // A non-empty text at the end of the stream is a null text.
    if (len != 0 && (buf_->error() || (buf_->state() & iobuf::kEndOfStream))) return;
    isNull = false;
}

reader& reader::operator>>(char*& v) {
    v = nullptr;
    uint16_t len;
    bool isNull;
    readLen(len, isNull);
    if (isNull) return *this;
    v = new (std::nothrow) char[len + 1u];
    if (!v) {
        setState(iobuf::kNoMemory);
        return *this;
    }
    readBytes(v, len);
    v[len] = 0;
    return *this;
}

reader& reader::operator>>(std::string& v) {
    v.clear();
    uint16_t len;
    bool isNull;
    readLen(len, isNull);
    if (isNull) return *this;
    v.resize(len);
    std::size_t got = readBytes(v.data(), len);
    v.resize(got);
    return *this;
}

reader& reader::operator>>(std::string*& v) {
    v = nullptr;
    uint16_t len;
    bool isNull;
    readLen(len, isNull);
    if (isNull) return *this;
    v = new std::string(len, '\0');
    std::size_t got = readBytes(v->data(), len);
    v->resize(got);
    return *this;
}

TapeBase* reader::readObject(TapeBase* obj) {
    lastNew_ = nullptr;
    if (!good()) return nullptr;
    unsigned char head[3];
    if (getBytes(head, 3) < 3) {
        setState(iobuf::kBadFormat);
        return nullptr;
    }
    uint16_t tag = loadLE<uint16_t>(head + 1, 2);
    if (tag != manager.tag) {
        // A tag that no class has marks a damaged file: the stream goes bad
        // and whoever reads the file says once that it is damaged.
        const TapeClass* found = TapeClass::find(tag);
        if (!found) {
            setState(iobuf::kBadFormat);
            return nullptr;
        }
        manager = *found;
    }
    const TapeClass cls = manager; // nested reads may change the manager
    bool made = false;
    if (!obj) {
        obj = cls.create ? cls.create() : nullptr;
        if (!obj) {
            setState(iobuf::kBadFormat);
            return nullptr;
        }
        made = true;
        // An address may come again after its object was freed.
        reg_.Made(obj);
    }
    // A given object of another class than the record's cannot take its fields.
    void* typed = cls.cast ? cls.cast(obj) : nullptr;
    if (!typed || !cls.read) {
        if (made) delete obj;
        setState(iobuf::kBadFormat);
        return nullptr;
    }
    if (!enter()) {
        if (made) delete obj;
        return nullptr;
    }
    // An object given by its caller lies in place inside its holder: nothing
    // else can hold it, so no later pointer may name it, whatever its record
    // says.
    obj->shared = made && head[0] == kSharedObjectRecord;
    std::size_t mark = reg_.Count();
    if (obj->shared) reg_.AddMade(obj);
    cls.read(*this, typed);
    leave();
    // A record that failed leaves no entry in the table: its objects may be
    // deleted by the caller, and an address reused later must not read as
    // an object written before.
    if (!good() && depth_ == 0) reg_.Truncate(mark);
    if (made) {
        lastNew_ = obj;
        lastNewMark_ = mark;
    }
    return obj;
}

TapeBase* reader::readIndexed(unsigned form) {
    uint32_t index;
    if (form == kIndex8) {
        index = readU8();
    } else if (form == kIndex16) {
        index = readU16();
    } else {
        int32_t signedIndex = readI32();
        if (signedIndex < 0) {
            setState(iobuf::kBadFormat);
            return nullptr;
        }
        index = static_cast<uint32_t>(signedIndex);
    }
    if (!good()) return nullptr;
    if (index >= reg_.Count() || !reg_[index]) {
        setState(iobuf::kBadFormat);
        return nullptr;
    }
    return reg_[index];
}

TapeBase* reader::readObjectPointer() {
    lastNew_ = nullptr;
    if (!good()) return nullptr;
    unsigned char form;
    if (getBytes(&form, 1) < 1) {
        setState(iobuf::kBadFormat);
        return nullptr;
    }
    switch (form) {
    case kNullPointer: return nullptr;
    case kNewObject: return readObject(nullptr);
    case kIndex8:
    case kIndex16:
    case kIndex32: return readIndexed(form);
    default: setState(iobuf::kBadFormat); return nullptr;
    }
}

TapeBase* reader::readOwnedObjectPointer() {
    lastNew_ = nullptr;
    if (!good()) return nullptr;
    unsigned char form;
    if (getBytes(&form, 1) < 1 || (form != kNullPointer && form != kNewObject)) {
        setState(iobuf::kBadFormat);
        return nullptr;
    }
    if (form != kNewObject) return nullptr;
    TapeBase* obj = readObject(nullptr);
    // A shared object read here has an owner: whoever else names it later
    // only follows it.
    if (obj) reg_.Take(obj);
    return obj;
}

TapeBase* reader::readReference() {
    lastNew_ = nullptr;
    if (!good()) return nullptr;
    unsigned char form;
    if (getBytes(&form, 1) < 1 || form == kNewObject || form > kIndex32) {
        setState(iobuf::kBadFormat);
        return nullptr;
    }
    return form == kNullPointer ? nullptr : readIndexed(form);
}

void reader::drop(TapeBase* obj, std::size_t tableMark) {
    if (!obj || !reg_.CameAfter(obj, tableMark)) return;
    if (obj == lastNew_) lastNew_ = nullptr;
    obj->DropRefused(*this, tableMark);
    // Its parts that were shared records die with it.
    reg_.ForgetFrom(tableMark);
}

void reader::refuse(TapeBase* obj) {
    setState(iobuf::kBadFormat);
    // Only the object the last pointer made is nobody else's.
    if (obj == lastNew_) drop(obj, lastNewMark_);
    lastNew_ = nullptr;
}

// ---------------------------------------------------------------------------
// writer

writer::writer(membuf& image, unsigned mode)
    : tape(image.prepareForStream(kWrite), (mode & ~kReadWrite) | kWrite) {}

writer::writer(const char* name, unsigned mode, const char* text)
    : tape(name, ((mode & 0xFF) & ~0x7u) | 0x6u, text) {}

std::size_t writer::writeBytes(const void* data, std::size_t n) { return putBytes(data, n); }

void writer::writeU8(uint8_t v) { putBytes(&v, 1); }

void writer::writeU16(uint16_t v) {
    unsigned char b[2];
    storeLE(b, v, 2);
    putBytes(b, 2);
}

void writer::writeU32(uint32_t v) {
    unsigned char b[4];
    storeLE(b, v, 4);
    putBytes(b, 4);
}

writer& writer::operator<<(bool v) {
    // Old streams hold bools in two bytes; writing them so keeps what is
    // written readable at the stream's own version.
    if (oldStream())
        writeU16(v ? 1 : 0);
    else
        writeU8(v ? 1 : 0);
    return *this;
}

writer& writer::operator<<(char v) {
    writeU8(static_cast<uint8_t>(v));
    return *this;
}

writer& writer::operator<<(signed char v) {
    writeU8(static_cast<uint8_t>(v));
    return *this;
}

writer& writer::operator<<(unsigned char v) {
    writeU8(v);
    return *this;
}

writer& writer::operator<<(short v) {
    writeU16(static_cast<uint16_t>(v));
    return *this;
}

writer& writer::operator<<(unsigned short v) {
    writeU16(v);
    return *this;
}

writer& writer::operator<<(int v) {
    if (oldStream())
        writeU16(static_cast<uint16_t>(v));
    else
        writeU32(static_cast<uint32_t>(v));
    return *this;
}

writer& writer::operator<<(unsigned int v) {
    if (oldStream())
        writeU16(static_cast<uint16_t>(v));
    else
        writeU32(v);
    return *this;
}

writer& writer::operator<<(long v) {
    writeU32(static_cast<uint32_t>(v));
    return *this;
}

writer& writer::operator<<(unsigned long v) {
    writeU32(static_cast<uint32_t>(v));
    return *this;
}

writer& writer::operator<<(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeU32(bits);
    return *this;
}

writer& writer::operator<<(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    unsigned char b[8];
    storeLE(b, bits, 8);
    putBytes(b, 8);
    return *this;
}

writer& writer::operator<<(long double v) {
    unsigned char b[10];
    encodeExtended(v, b);
    putBytes(b, 10);
    return *this;
}

namespace {
// A text: its length in two bytes, then its bytes (no terminator). A length
// of kNullText or more has no form: it would be cut modulo 65536 and the
// reader would lose its place in the stream, so it is refused as bad format.
void writeText(writer& out, const char* text, std::size_t len) {
    if (len >= kNullText) {
        out.setState(iobuf::kBadFormat);
        return;
    }
    out.writeU16(static_cast<uint16_t>(len));
    out.writeBytes(text, len);
}
} // namespace

writer& writer::operator<<(const char* v) {
    if (!v)
        writeU16(kNullText);
    else
        writeText(*this, v, std::strlen(v));
    return *this;
}

writer& writer::operator<<(const std::string& v) {
    writeText(*this, v.data(), v.size());
    return *this;
}

writer& writer::operator<<(const std::string* v) {
    if (!v) {
        writeU16(kNullText);
        return *this;
    }
    return *this << *v;
}

const TapeClass* writer::classOf(const TapeBase* obj) {
    const std::type_info& type = typeid(*obj);
    if (manager.type && *manager.type == type) return &manager;
    if (const TapeClass* cls = TapeClass::find(type)) {
        manager = *cls;
        return &manager;
    }
    reportUnknownClass();
    setState(iobuf::kBadFormat);
    return nullptr;
}

void writer::writeRecord(const TapeBase* obj, const TapeClass* found) {
    const TapeClass cls = *found; // nested writes may change the manager
    if (!cls.write) {
        // A record without fields could not be read back.
        setState(iobuf::kBadFormat);
        return;
    }
    void* typed = cls.cast ? cls.cast(const_cast<TapeBase*>(obj)) : nullptr;
    if (!typed) {
        setState(iobuf::kBadFormat);
        return;
    }
    if (!enter()) return;
    if (obj->shared) reg_.Add(const_cast<TapeBase*>(obj));
    unsigned char head[3] = {obj->shared ? kSharedObjectRecord : uint8_t(0)};
    storeLE(head + 1, cls.tag, 2);
    putBytes(head, 3);
    cls.write(*this, typed);
    leave();
}

void writer::writeObject(const TapeBase* obj) {
    if (!good() || !obj) return;
    if (const TapeClass* cls = classOf(obj)) writeRecord(obj, cls);
}

void writer::writeObjectPointer(const TapeBase* obj) {
    if (!good()) return;
    if (!obj) {
        writeU8(kNullPointer);
        return;
    }
    if (obj->shared) {
        long index = reg_.IndexOf(obj);
        if (index >= 0) {
            if (index <= 0xFF) {
                writeU8(kIndex8);
                writeU8(static_cast<uint8_t>(index));
            } else if (index <= 0xFFFF) {
                writeU8(kIndex16);
                writeU16(static_cast<uint16_t>(index));
            } else {
                writeU8(kIndex32);
                writeU32(static_cast<uint32_t>(index));
            }
            return;
        }
    }
    // The class is looked up before the pointer byte, so that an object that
    // cannot be written leaves no stray byte.
    const TapeClass* cls = classOf(obj);
    if (!cls) return;
    if (!cls->write) {
        setState(iobuf::kBadFormat);
        return;
    }
    writeU8(kNewObject);
    writeRecord(obj, cls);
}

// ---------------------------------------------------------------------------
// rw

rw::rw(membuf& image, unsigned mode) : tape(image.prepareForStream(kReadWrite), mode | kReadWrite) {}

rw::rw(const char* name, unsigned mode, const char* text) : tape(name, (mode & 0xFF) | kReadWrite, text) {}
