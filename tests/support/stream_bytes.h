#pragma once
// Object streams as plain bytes: what a writer puts into a fresh stream, and
// hand-built bytes read back as one stream.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "storage/iobuf.h"
#include "storage/membuf.h"
#include "storage/stream.h"

namespace z5test {

using Bytes = std::vector<uint8_t>;

// The bytes fn writes to a fresh stream of the given version (0: newest);
// good, when given, tells whether the writer ended sound.
inline Bytes StreamBytes(const std::function<void(writer&)>& fn, uint32_t version = 0, bool* good = nullptr) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        if (version) out.setVersion(version);
        fn(out);
        if (good) *good = out.good();
    }
    reader in(image, iobuf::kModeRead);
    Bytes bytes(in.remaining());
    in.readBytes(bytes.data(), bytes.size());
    return bytes;
}

// Runs read over the bytes as one stream of the given version (0: newest);
// returns whether the reader ended sound.
inline bool ReadStreamBytes(const Bytes& bytes, const std::function<void(reader&)>& read,
                            uint32_t version = 0) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out.writeBytes(bytes.data(), bytes.size());
    }
    reader in(image, iobuf::kModeRead);
    if (version) in.setVersion(version);
    read(in);
    return in.good();
}

// Appending little-endian values to hand-built streams.
inline void PutU8(Bytes& b, uint8_t v) { b.push_back(v); }
inline void PutU16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void PutU32(Bytes& b, uint32_t v) {
    PutU16(b, uint16_t(v));
    PutU16(b, uint16_t(v >> 16));
}
inline void PutF(Bytes& b, float v) {
    uint32_t raw;
    std::memcpy(&raw, &v, 4);
    PutU32(b, raw);
}

} // namespace z5test
