#pragma once
// Helpers for the object-stream and catalog tests: raw bytes in and out of a
// memory image's system stream, and a message-box hook that records boxes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "storage/membuf.h"
#include "storage/stream.h"

namespace streamtest {

using Bytes = std::vector<uint8_t>;

// The whole system stream of an image.
inline Bytes systemBytes(membuf& image) {
    reader in(image, iobuf::kModeRead);
    Bytes bytes(in.remaining());
    in.readBytes(bytes.data(), bytes.size());
    return bytes;
}

// A new image whose system stream holds exactly these bytes.
inline void putSystemBytes(membuf& image, const Bytes& bytes) {
    writer out(image, iobuf::kModeWrite);
    out.writeBytes(bytes.data(), bytes.size());
}

// Records every message box and answers OK, for the life of the object.
class BoxRecorder {
public:
    BoxRecorder() {
        previous_ = plat::SetMessageBoxHook([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r);
            return plat::IDOK;
        });
    }
    ~BoxRecorder() { plat::SetMessageBoxHook(previous_); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<plat::MessageBoxRequest> boxes;

private:
    plat::MessageBoxHook previous_;
};

inline void appendU16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void appendU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

} // namespace streamtest
