#pragma once
// Helpers of the compound-buffer tests: file bytes, stream contents and the
// little-endian fields of the file format.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/iobuf.h"

namespace compoundtest {

using Bytes = std::vector<uint8_t>;

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline uint16_t le16(const Bytes& b, std::size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
inline uint32_t le32(const Bytes& b, std::size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}
inline void set16(Bytes& b, std::size_t at, uint16_t v) {
    b.at(at) = uint8_t(v);
    b.at(at + 1) = uint8_t(v >> 8);
}
inline void set32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = uint8_t(v >> (8 * i));
}

// n bytes that differ from cluster to cluster, so misplaced data shows.
inline std::string pattern(std::size_t n, unsigned seed = 1) {
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 12345u;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return s;
}

// Compares stream contents, reporting sizes and the first difference rather
// than the bytes.
inline ::testing::AssertionResult sameData(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return ::testing::AssertionFailure()
           << "got " << got.size() << " bytes, want " << want.size() << ", first difference at " << i;
}

// Replaces (mode 6) or appends to (mode 2) a stream.
inline bool writeStream(iobuf& buf, FileSpace& stream, const std::string& data, unsigned mode = 6) {
    if (!buf.open(&stream, mode)) return false;
    std::size_t n = buf.putln(data.data(), data.size());
    buf.close();
    return n == data.size() && buf.good();
}

inline std::string readStream(iobuf& buf, FileSpace& stream) {
    if (!buf.open(&stream, iobuf::kModeRead)) return "<not opened>";
    std::string out(buf.size(), '\0');
    out.resize(buf.getln(out.data(), out.size()));
    buf.close();
    return out;
}

// Lengths of a stream's clusters in stream order.
inline std::vector<uint16_t> lengths(const iobuf& buf, const FileSpace& stream) {
    std::vector<uint16_t> out;
    for (int k : stream) out.push_back(buf.cluster(uint32_t(k)).length);
    return out;
}

inline std::vector<int> numbers(const FileSpace& stream) {
    return std::vector<int>(stream.begin(), stream.end());
}

// Restores the process-wide default version when a test changed it.
struct DefaultVersionGuard {
    uint32_t saved = iobuf::defaultVersion();
    ~DefaultVersionGuard() { iobuf::SetDefaultVersion(saved); }
};

} // namespace compoundtest
