#include "storage/membuf.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/ole/ole_stream.h"
#include "storage/stream.h"

// ---------------------------------------------------------------------------
// Sources of an image being loaded: a flat block, an OLE stream, an object
// stream. Each delivers bytes until it runs dry; nothing is reserved ahead of
// the bytes that back it, so a huge count in a short image fails when its
// bytes run out instead of allocating for it.

class membuf::Source {
public:
    virtual ~Source() = default;
    // Exactly n bytes, or false.
    virtual bool get(void* data, std::size_t n) = 0;
    // Bytes left, or the largest size_t when the source cannot tell.
    virtual std::size_t remaining() const { return std::numeric_limits<std::size_t>::max(); }
    // The next n bytes where they lie, for reading in place; null when the
    // source cannot lend them (then get copies them).
    virtual const uint8_t* take(std::size_t) { return nullptr; }

    bool u16(uint16_t& v) {
        uint8_t b[2];
        if (!get(b, 2)) return false;
        v = uint16_t(b[0] | b[1] << 8);
        return true;
    }
    bool u32(uint32_t& v) {
        uint8_t b[4];
        if (!get(b, 4)) return false;
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    // A count and a cluster number (4 bytes in the flat form).
    virtual bool count(uint32_t& v) { return u32(v); }
    virtual bool number(int& v) {
        uint32_t x = 0;
        bool ok = u32(x);
        v = int(x);
        return ok;
    }
};

namespace {

class MemorySource : public membuf::Source {
public:
    MemorySource(const uint8_t* data, std::size_t length) : data_(data), left_(length) {}
    bool get(void* out, std::size_t n) override {
        if (n > left_) return false;
        std::memcpy(out, data_, n);
        data_ += n;
        left_ -= n;
        return true;
    }
    std::size_t remaining() const override { return left_; }
    const uint8_t* take(std::size_t n) override {
        if (n > left_) return nullptr;
        const uint8_t* at = data_;
        data_ += n;
        left_ -= n;
        return at;
    }

private:
    const uint8_t* data_;
    std::size_t left_;
};

class OleSource : public membuf::Source {
public:
    explicit OleSource(plat::TOcStream& stream) : stream_(stream) {}
    bool get(void* out, std::size_t n) override {
        unsigned long done = 0;
        return n == 0 || (stream_.Read(out, n, &done) >= 0 && done == n);
    }
    // A stream tells its length: counts in it are bounded by its bytes.
    std::size_t remaining() const override { return std::size_t(stream_.Remaining()); }

private:
    plat::TOcStream& stream_;
};

// Sequential little-endian writer of a flat image into a block of known size.
class FlatWriter {
public:
    explicit FlatWriter(uint8_t* at) : at_(at) {}
    void u16(uint16_t v) {
        at_[0] = uint8_t(v);
        at_[1] = uint8_t(v >> 8);
        at_ += 2;
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) at_[i] = uint8_t(v >> (8 * i));
        at_ += 4;
    }
    void bytes(const uint8_t* data, std::size_t n) {
        if (n) std::memcpy(at_, data, n);
        at_ += n;
    }

private:
    uint8_t* at_;
};

// Writes the flat image form through a sink: u16, u32 and raw bytes.
template <class Sink>
void writeFlat(Sink& sink, uint32_t version, uint16_t clusterSize, uint32_t count, const Claster* table,
               const auto& blockOf, const FileSpace& system, const FileSpace& free) {
    sink.u32(version);
    sink.u16(clusterSize);
    sink.u32(count);
    for (uint32_t i = 0; i < count; ++i) {
        sink.u16(table[i].length);
        sink.bytes(blockOf(i), table[i].length);
    }
    for (const FileSpace* list : {&system, &free}) {
        sink.u32(list->Count());
        for (int number : *list) sink.u32(uint32_t(number));
        sink.u16(list->usedLength());
    }
}

} // namespace

// ---------------------------------------------------------------------------
// construction

membuf::membuf(uint16_t clusterSize)
    : iobuf(clusterSize ? clusterSize : kDefaultClusterSize, 0, defaultVersion()) {
    state_ = kClosed;
}

membuf::membuf(const uint8_t* image, std::size_t length, uint16_t clusterSize) : membuf(clusterSize) {
    fromMemory(image, length);
}

membuf::membuf(InPlace, const uint8_t* image, std::size_t length) : membuf(uint16_t(0)) {
    if (!image) return;
    MemorySource source(image, length);
    load(source, true, defaultVersion(), true);
}

membuf::~membuf() { close(); }

// ---------------------------------------------------------------------------
// blocks

bool membuf::Block::Own(uint32_t size) {
    owned.reset(new (std::nothrow) uint8_t[size]);
    data = owned.get();
    capacity = owned ? size : 0;
    return owned != nullptr;
}

void membuf::Block::Borrow(const uint8_t* bytes, uint32_t size) {
    owned.reset();
    // Never written through: ensureWritable copies a borrowed block first.
    data = const_cast<uint8_t*>(bytes);
    capacity = size;
}

void membuf::Block::Clear() {
    owned.reset();
    data = nullptr;
    capacity = 0;
}

bool membuf::ensureWritable(Block& block) {
    if (!block.Borrowed()) return true;
    const uint8_t* bytes = block.data;
    const uint32_t length = block.capacity;
    Block copy;
    if (!copy.Own(std::max<uint32_t>(clusterSize_, length))) {
        state_ |= kNoMemory;
        return false;
    }
    std::memcpy(copy.data, bytes, length);
    block = std::move(copy);
    return true;
}

void membuf::closeBuff() {
    if (isClosed()) return;
    close();
    // The streams belong to the catalog that goes away with the stream;
    // a later catalog registers its own again.
    forgetStreams();
    state_ |= kClosed;
}

void membuf::PrepareToRead(uint32_t version) {
    resetTable();
    blocks_.clear();
    backing_.reset();
    resetWindow();
    imageChanged_ = false;
    streamMode_ = kStreamNone;
    mode_ = 0;
    clusterSize_ = kDefaultClusterSize;
    version_ = streamVersion_ = version;
}

membuf& membuf::prepareForStream(unsigned mode) {
    bool keep = current_ && (((mode & kModeRead) && streamMode_ == kStreamRead) ||
                             ((mode & kModeWrite) && streamMode_ == kStreamWrite));
    if (!keep) close();
    mode_ = uint8_t(mode & (kModeRead | kModeWrite));
    return *this;
}

// ---------------------------------------------------------------------------
// the window

bool membuf::alloc() {
    if (!current_ || streamMode_ != kStreamWrite) return false;
    int number;
    if (free_.Count() > 0) {
        number = free_[0];
        free_.RemoveAt(0);
    } else {
        number = addCluster(0, 0);
        blocks_.emplace_back();
    }
    Block& block = blocks_[uint32_t(number)];
    if (block.capacity < clusterSize_ || block.Borrowed()) {
        // A block read from an image is only as long as its bytes, and a
        // borrowed one is not the image's to write.
        if (!block.Own(clusterSize_)) {
            free_.InsertAt(0, number);
            state_ |= kNoMemory;
            return false;
        }
    }
    (*this)[uint32_t(number)].length = 0;
    current_->Add(number);
    current_->setUsedLength(0);
    imageChanged_ = true;
    changed_ = true;
    return true;
}

bool membuf::setup() {
    if (!current_) return false;
    flush();
    const uint32_t nextBase = nextWindowBase();
    if (atLastCluster()) {
        if (streamMode_ != kStreamWrite || !alloc()) {
            state_ |= kEndOfStream | kPastEnd;
            return false;
        }
    }
    ++curIndex_;
    int number = (*current_)[uint32_t(curIndex_)];
    if (!validCluster(number)) {
        state_ |= kIOError;
        curIndex_ = -1;
        streamMode_ = kStreamNone;
        resetWindow();
        return false;
    }
    Block& block = blocks_[uint32_t(number)];
    if (streamMode_ == kStreamWrite && !ensureWritable(block)) {
        curIndex_ = -1;
        streamMode_ = kStreamNone;
        resetWindow();
        return false;
    }
    winBase_ = nextBase;
    bufStart_ = bufPos_ = block.data;
    uint32_t bytes = streamMode_ == kStreamWrite ? clusterSize_ : bytesIn(*current_, uint32_t(curIndex_));
    bufEnd_ = bufStart_ + std::min(bytes, block.capacity);
    return true;
}

bool membuf::flush() {
    if (streamMode_ != kStreamWrite || !current_ || !bufStart_ || !atLastCluster() || curIndex_ < 0)
        return !error();
    uint16_t written = uint16_t(bufPos_ - bufStart_);
    if (written) imageChanged_ = true;
    uint16_t used = std::max(current_->usedLength(), written);
    current_->setUsedLength(used);
    (*this)[uint32_t((*current_)[uint32_t(curIndex_)])].length = used;
    return !error();
}

void membuf::cutCluster(int cluster, uint16_t keep) {
    iobuf::cutCluster(cluster, keep);
    imageChanged_ = true;
}

// ---------------------------------------------------------------------------
// whole images

std::size_t membuf::getMemLen() const {
    std::size_t total = 10 + 12;
    for (uint32_t i = 0; i < Count(); ++i) total += 2 + (*this)[i].length;
    return total + 4 * std::size_t(system_.Count()) + 4 * std::size_t(free_.Count());
}

std::size_t membuf::toMemory(uint8_t*& image, std::size_t size) {
    if (!isClosed()) return size;
    std::size_t length = getMemLen();
    uint8_t* block = image;
    std::size_t result = size;
    if (!block) {
        if (size > std::numeric_limits<std::size_t>::max() - length) {
            state_ |= kNoMemory;
            return 0;
        }
        block = new (std::nothrow) uint8_t[size + length];
        if (!block) {
            state_ |= kNoMemory;
            return 0;
        }
        std::memset(block, 0, size);
        result = size + length;
    } else if (size < length) {
        return 0; // the caller's block cannot hold the image
    }
    FlatWriter out(block + result - length);
    writeFlat(
        out, version_, clusterSize_, Count(), GetAddr(), [this](uint32_t i) { return blocks_[i].data; },
        system_, free_);
    image = block;
    return result;
}

bool membuf::fromMemory(const uint8_t* image, std::size_t length) {
    if (!image || !isClosed()) return false;
    MemorySource source(image, length);
    return load(source, true, defaultVersion());
}

bool membuf::read(plat::TOcStream& stream) {
    if (!isClosed()) return false;
    OleSource source(stream);
    return load(source, true, defaultVersion());
}

namespace {
// Adapts the OLE stream to the flat writer's sink; remembers a failure.
class OleSink {
public:
    explicit OleSink(plat::TOcStream& stream) : stream_(stream) {}
    void u16(uint16_t v) {
        uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        bytes(b, 2);
    }
    void u32(uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        bytes(b, 4);
    }
    void bytes(const uint8_t* data, std::size_t n) {
        if (!ok || n == 0) // an empty cluster writes nothing
            return;
        unsigned long done = 0;
        ok = stream_.Write(data, n, &done) >= 0 && done == n;
    }
    bool ok = true;

private:
    plat::TOcStream& stream_;
};
} // namespace

bool membuf::write(plat::TOcStream& stream) const {
    if (!isClosed()) return false;
    OleSink sink(stream);
    writeFlat(
        sink, version_, clusterSize_, Count(), GetAddr(),
        [this](uint32_t i) { return blocks_[i].data; }, system_, free_);
    return sink.ok;
}

// Reads an image: in the flat form version, cluster size and cluster count;
// in the object-stream form the count, then the cluster size. Then the
// clusters, the system stream and the free list. Every cluster length is
// checked against the cluster size and every list number against the table
// (each cluster owned once), so that no later read or write can leave a block.
// A malformed image leaves the image empty with bad format set.
bool membuf::load(Source& source, bool flat, uint32_t version, bool inPlace) {
    PrepareToRead(version);
    state_ = kClosed;
    uint32_t count = 0;
    uint16_t clusterSize = 0;
    bool ok = flat ? source.u32(version) && source.u16(clusterSize) && source.count(count)
                   : source.count(count) && source.u16(clusterSize);
    if (ok) {
        clusterSize_ = clusterSize ? clusterSize : kDefaultClusterSize;
        version_ = streamVersion_ = version;
        // Reserve only what the source's bytes can back: each cluster takes
        // at least its 2-byte length.
        std::size_t known = std::min<std::size_t>(count, source.remaining() / 2);
        ReserveExact(uint32_t(known));
        blocks_.reserve(known);
    }
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint16_t length = 0;
        ok = source.u16(length) && length <= clusterSize_;
        Block block;
        if (ok && length) {
            if (const uint8_t* at = inPlace ? source.take(length) : nullptr) {
                block.Borrow(at, length);
            } else {
                if (!block.Own(length)) state_ |= kNoMemory;
                ok = block.data && source.get(block.data, length);
            }
        }
        if (ok) {
            addCluster(0, length, false);
            blocks_.push_back(std::move(block));
        }
    }
    for (FileSpace* list : {&system_, &free_}) {
        uint32_t n = 0;
        ok = ok && source.count(n) && n <= Count();
        for (uint32_t i = 0; ok && i < n; ++i) {
            int number = 0;
            ok = source.number(number) && validCluster(number) && !claimed(number);
            if (ok) {
                setClaimed(number, true);
                list->Add(number);
            }
        }
        uint16_t used = 0;
        ok = ok && source.u16(used);
        // The system stream's used length lies inside its last cluster.
        if (ok && list == &system_)
            ok = list->Count() ? used <= (*this)[uint32_t((*list)[list->Count() - 1])].length : used == 0;
        if (ok) list->setUsedLength(used);
    }
    changed_ = system_.Count() == 0;
    if (ok) return true;
    uint32_t noMemory = state_ & kNoMemory;
    PrepareToRead(flat ? defaultVersion() : version);
    changed_ = true;
    state_ = kClosed | kBadFormat | noMemory;
    return false;
}

// ---------------------------------------------------------------------------
// object-stream form

namespace {

class ReaderSource : public membuf::Source {
public:
    explicit ReaderSource(reader& in) : in_(in) {}
    bool get(void* out, std::size_t n) override { return in_.readBytes(out, n) == n && in_.good(); }
    std::size_t remaining() const override { return in_.remaining(); }
    // unsigned int / int of the stream's version.
    bool count(uint32_t& v) override {
        unsigned int x = 0;
        in_ >> x;
        v = x;
        return in_.good();
    }
    bool number(int& v) override {
        in_ >> v;
        return in_.good();
    }

private:
    reader& in_;
};

void writeSpace(writer& out, const FileSpace& list) {
    out << static_cast<unsigned int>(list.Count());
    for (int number : list) out << number;
    out.writeU16(list.usedLength());
}

} // namespace

void membuf::write(writer& out) {
    iobuf* own = out.buffer();
    if (!isClosed() || own == this) {
        if (own) own->setState(kImageToTape);
        return;
    }
    out << static_cast<unsigned int>(Count());
    out.writeU16(clusterSize_);
    for (uint32_t i = 0; i < Count(); ++i) {
        uint16_t length = (*this)[i].length;
        out.writeU16(length);
        if (length) out.writeBytes(blocks_[i].data, length);
    }
    writeSpace(out, system_);
    writeSpace(out, free_);
    state_ |= out.error();
}

void membuf::read(reader& in) {
    iobuf* own = in.buffer();
    if (!isClosed() || own == this) {
        if (own) own->setState(kImageFromTape);
        return;
    }
    ReaderSource source(in);
    if (!load(source, false, in.version()) && in.good()) in.setState(state_ & (kBadFormat | kNoMemory));
    // The image's state is the stream's, without the end bit.
    state_ = (own ? own->state() & ~kEndOfStream : 0) | kClosed;
}

writer& operator<<(writer& out, membuf* image) {
    out << (image != nullptr);
    if (image) image->write(out);
    return out;
}

writer& operator<<(writer& out, membuf& image) {
    out << true;
    image.write(out);
    return out;
}

reader& operator>>(reader& in, membuf*& image) {
    bool present = false;
    in >> present;
    image = nullptr;
    if (present && in.good()) {
        image = new membuf(0);
        image->read(in);
    }
    return in;
}

reader& operator>>(reader& in, membuf& image) {
    bool present = false;
    in >> present;
    image.read(in);
    return in;
}

// ---------------------------------------------------------------------------
// FileMemBuf: defined with the file format in file_buf.cpp.
