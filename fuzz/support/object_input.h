#pragma once

// Shared opening of the object-stream fuzz harnesses. Every such harness
// reads its input the same way: byte 0 carries option bits (bit 0 picks the
// old stream widths, version 5.0; the other bits are the harness's own) and
// the bytes after it are the contents of one object stream.

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "platform/ui/message_box.h"
#include "storage/membuf.h"
#include "storage/stream.h"

namespace fuzz {

// Answers every message box at once with OK, so that a reader's error
// report cannot wait for a person. Done once per process.
inline void QuietMessageBoxes() {
    static const bool quiet = [] {
        plat::SetMessageBoxHook([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        return true;
    }();
    (void)quiet;
}

// A new empty folder of this process's own under /tmp (the name starts with
// the prefix), removed with what it holds when the process ends; the same
// folder on every call with that prefix.
inline const std::string& OwnFolder(const std::string& prefix) {
    static std::map<std::string, std::string> folders;
    auto it = folders.find(prefix);
    if (it != folders.end()) return it->second;
    std::string pattern = "/tmp/z5-fuzz-" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ec;
            for (const auto& [name, folder] : folders) std::filesystem::remove_all(folder, ec);
        });
        return true;
    }();
    (void)cleanup;
    return folders.emplace(prefix, pattern).first->second;
}

// Records that name files look them up in the current folder and along PATH
// (each folder listed to match names without regard to case). A harness over
// such records works in an empty folder of its own with that folder as PATH,
// so that the host's program folders do not set its speed. Done once per
// process.
inline void OwnSearchPath() {
    static const bool done = [] {
        char folder[] = "/tmp/z5-fuzz-cwd-XXXXXX";
        if (mkdtemp(folder) && chdir(folder) == 0) setenv("PATH", folder, 1);
        return true;
    }();
    (void)done;
}

// The bytes of one object stream of the given version (0: the current one)
// written by `body` (for seed writers): what follows the option byte of an
// input.
inline std::string StreamBytesAt(uint32_t version, const std::function<void(writer&)>& body) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        if (version) out.setVersion(version);
        body(out);
    }
    reader in(image, iobuf::kModeRead);
    std::string bytes(in.remaining(), '\0');
    bytes.resize(in.readBytes(bytes.data(), bytes.size()));
    return bytes;
}

// The same with the current or the old widths (version 5.0).
inline std::string StreamBytes(const std::function<void(writer&)>& body, bool oldWidths = false) {
    return StreamBytesAt(oldWidths ? 0x05000000 : 0, body);
}

// The corpus folder a seed writer is given as its one argument; null, after
// a usage line, when it is not given.
inline const char* SeedFolder(int argc, char** argv) {
    if (argc == 2) return argv[1];
    std::fprintf(stderr, "usage: %s <corpus dir>\n", argc > 0 ? argv[0] : "seeds");
    return nullptr;
}

// Writes a seed: the option byte, then the stream bytes.
inline void SaveSeed(const std::string& path, uint8_t options, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.put(char(options));
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Writes the object into a fresh stream (what a harness does with what it
// read, to run the writers over it).
inline void WriteBack(const TapeBase* obj) {
    membuf image;
    writer out(image, iobuf::kModeWrite);
    out.writeObjectPointer(obj);
}

// The fuzz input as an object stream open for reading. Build it only for a
// non-empty input.
class ObjectInput {
public:
    ObjectInput(const uint8_t* data, std::size_t size)
        : options_(data[0]), in_(Fill(image_, data + 1, size - 1), iobuf::kModeRead) {
        if (options_ & 1) in_.setVersion(0x05000000); // the old widths
    }
    ObjectInput(const ObjectInput&) = delete;
    ObjectInput& operator=(const ObjectInput&) = delete;

    // Byte 0 of the input.
    uint8_t options() const { return options_; }
    reader& in() { return in_; }

private:
    static membuf& Fill(membuf& image, const uint8_t* bytes, std::size_t length) {
        writer out(image, iobuf::kModeWrite);
        out.writeBytes(bytes, length);
        return image;
    }

    uint8_t options_;
    membuf image_; // declared before in_: written before the reader opens it
    reader in_;
};

// Owns one object read from a stream. An object of the reference-counted
// kind T is held by one reference, so that parts it shares with others are
// freed once; any other object (a T that is not counted among them) is
// deleted. Null is allowed.
template <class T>
class HeldObject {
    static constexpr bool kCounted = requires(T& t) {
        t.AddRef();
        t.Release();
    };

public:
    explicit HeldObject(TapeBase* obj) : held_(dynamic_cast<T*>(obj)), other_(held_ ? nullptr : obj) {
        if constexpr (kCounted) {
            if (held_) held_->AddRef();
        }
    }
    ~HeldObject() {
        if constexpr (kCounted) {
            if (held_) held_->Release();
        } else {
            delete held_;
        }
        delete other_;
    }
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;

    // The object read when it is a T, else null.
    T* get() const { return held_; }

private:
    T* held_;
    TapeBase* other_;
};

// The whole run of a harness over one object: reads one object from the
// input and, when it is a T, hands it to exercise(T&); anything else read
// is freed. Returns libFuzzer's 0.
template <class T, class Exercise>
int ExerciseObject(const uint8_t* data, std::size_t size, Exercise exercise) {
    QuietMessageBoxes();
    if (size == 0) return 0;
    ObjectInput input(data, size);
    const HeldObject<T> object(input.in().readObjectPointer());
    if (object.get()) exercise(*object.get());
    return 0;
}

} // namespace fuzz
