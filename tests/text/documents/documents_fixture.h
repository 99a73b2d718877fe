#pragma once
// Shared helpers of the text-document tests: streams as bytes, fixed device
// resolution (that of the engine tests), and a fake fragment container that records its calls.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/document.h"
#include "storage/stream.h"
#include "tests/support/stream_bytes.h"
#include "tests/text/engine/engine_fixture.h"

namespace tdtest {

using Bytes = z5test::Bytes;

using z5test::PutF;
using z5test::PutU16;
using z5test::PutU32;
using z5test::PutU8;

// Reads one object pointer of class T from the bytes (of the version when
// not 0); null when it is of another class.
template <class T>
std::unique_ptr<T> ReadOne(const Bytes& bytes, uint32_t version = 0) {
    std::unique_ptr<T> result;
    z5test::ReadStreamBytes(
        bytes,
        [&](reader& in) {
            TapeBase* obj = in.readObjectPointer();
            result.reset(dynamic_cast<T*>(obj));
            if (!result) delete obj;
        },
        version);
    return result;
}

template <class T>
std::unique_ptr<T> RoundTrip(const T& obj) {
    return ReadOne<T>(z5test::StreamBytes([&](writer& out) { out.writeObjectPointer(&obj); }));
}

// Millimetres to device units at a fixed resolution for the test's life.
class FixedPixels : public tetest::FixedPixels {
public:
    explicit FixedPixels(double pixelsPerMm) : tetest::FixedPixels(1.0 / pixelsPerMm) {}
};

// A fragment container that logs its calls; installed as the one the view
// module creates while a FakeFragmentsInstalled lives.
class FakeFragments : public AbstractFrgContainer {
public:
    FakeFragments();
    ~FakeFragments() override;
    bool EndReading(bool messagesOff, int a, int b) override;
    void GetExternalFilesNames(ZorDocExternalFiles&) override { Log("GetExternalFilesNames"); }
    bool Read(Catalog& catalog, bool flag) override;
    bool Write(Catalog& catalog) override;
    void BeginTransfer(int v) override { Log("BeginTransfer(" + std::to_string(v) + ")"); }
    void EndTransfer(bool v) override { Log(std::string("EndTransfer(") + (v ? "1" : "0") + ")"); }

    void Log(const std::string& call);
    // What the container keeps in its directory (written and read back).
    std::string content;
    static std::vector<std::string>* log;
};

class FakeFragmentsInstalled {
public:
    FakeFragmentsInstalled();
    ~FakeFragmentsInstalled();
    std::vector<std::string> calls;
};

} // namespace tdtest
