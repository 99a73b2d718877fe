#pragma once
// Byte-level helpers for the stream records of the point curves and contours.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "storage/membuf.h"
#include "storage/stream.h"
#include "tests/support/stream_bytes.h"

namespace polytest {

using Bytes = std::vector<uint8_t>;

// What fn writes to a fresh stream; good tells whether the writer ended sound.
template <class Fn>
Bytes Written(Fn fn, bool* good = nullptr) {
    return z5test::StreamBytes(fn, 0, good);
}

// Reads one object pointer from the bytes; sound tells whether the reader
// ended without error.
inline TapeBase* ReadPointer(const Bytes& bytes, bool& sound) {
    TapeBase* obj = nullptr;
    sound = z5test::ReadStreamBytes(bytes, [&](reader& in) { obj = in.readObjectPointer(); });
    return obj;
}

// Little-endian readers over a byte record.
class Cursor {
public:
    explicit Cursor(const Bytes& b, size_t at = 0) : bytes_(b), at_(at) {}
    uint8_t U8() { return bytes_.at(at_++); }
    uint16_t U16() {
        uint16_t v = uint16_t(bytes_.at(at_) | bytes_.at(at_ + 1) << 8);
        at_ += 2;
        return v;
    }
    uint32_t U32() {
        uint32_t v = 0;
        std::memcpy(&v, &bytes_.at(at_ + 3) - 3, 4);
        at_ += 4;
        return v;
    }
    double F64() {
        double v = 0;
        (void)bytes_.at(at_ + 7);
        std::memcpy(&v, bytes_.data() + at_, 8);
        at_ += 8;
        return v;
    }
    size_t Left() const { return bytes_.size() - at_; }

private:
    const Bytes& bytes_;
    size_t at_;
};

} // namespace polytest
