// Feeds names to the path functions: a base and a name separated by a zero
// byte, every function with a buffer of a size taken from the input. Nothing
// may write beyond the buffer; every result must be terminated.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "storage/ios.h"

namespace {

template <class Fn>
void Check(uint32_t size, Fn fn) {
    std::vector<char> buffer(size ? size : 1, '#');
    if (fn(buffer.data(), size) == 0 && std::memchr(buffer.data(), 0, size) == nullptr)
        __builtin_trap(); // success without a terminated result
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    uint32_t bufferSize = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t zero = text.find('\0');
    std::string base = text.substr(0, zero);
    std::string name = zero == std::string::npos ? base : text.substr(zero + 1);
    name = name.substr(0, name.find('\0'));
    const char* b = base.c_str();
    const char* n = name.c_str();

    Check(bufferSize, [&](char* out, uint32_t s) { return IOSDirExtract(n, out, s); });
    Check(bufferSize, [&](char* out, uint32_t s) { return IOSRootDirExtract(n, out, s); });
    Check(bufferSize, [&](char* out, uint32_t s) { return IOSFileExtract(n, out, s); });
    Check(bufferSize, [&](char* out, uint32_t s) { return IOSPureFileExtract(n, out, s); });
    Check(bufferSize, [&](char* out, uint32_t s) { return IOSGetFileTitle(n, out, s); });
    Check(bufferSize, [&](char* out, uint32_t s) { return IOSRelativePathFromFullPath(b, n, out, s); });
    Check(bufferSize, [&](char* out, uint32_t s) { return IOSFullPathFromRelativePath(b, n, out, s); });
    Check(bufferSize, [&](char* out, uint32_t s) { return IOSFullPathToBased(n, b, "LIB", out, s); });
    Check(bufferSize, [&](char* out, uint32_t s) { return IOSBasedPathToFull(n, b, "LIB", out, s); });
    Check(bufferSize, [&](char* out, uint32_t s) { return IOSMakeFullPath(n, out, s); });
    const char* ext = IOSFindFileExtention(n, true);
    if (ext && (ext < n || ext > n + name.size())) __builtin_trap();
    (void)FileNameCompare(b, n);
    return 0;
}
