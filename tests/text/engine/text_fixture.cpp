/*
 * Builds and reads stream bytes for the text tests and swaps global state for the length of a
 * test. The Put functions append single fields to a byte vector, which tests compare with the
 * output of Written or feed to ReadBytes. The option, style and message classes install themselves
 * in their constructor, keep what was there before and put it back in their destructor, so nested
 * ones must end in reverse order.
 */
#include "tests/text/engine/text_fixture.h"

#include "storage/iobuf.h"
#include "storage/membuf.h"
#include "tests/support/stream_bytes.h"

namespace tetest {

// A failed write gives an empty vector, so a comparison with expected bytes fails instead of
// passing on partial output.
Bytes Written(const std::function<void(writer&)>& fn) {
    bool good = false;
    Bytes bytes = z5test::StreamBytes(fn, 0, &good);
    return good ? bytes : Bytes();
}

void ReadBytes(const Bytes& bytes, const std::function<void(reader&)>& read, uint32_t version) {
    z5test::ReadStreamBytes(bytes, read, version);
}

uint32_t WriteState(const std::function<void(writer&)>& fn) {
    membuf image;
    writer out(image, iobuf::kModeWrite);
    fn(out);
    return out.error();
}

void PutU8(Bytes& b, uint8_t v) { z5test::PutU8(b, v); }
void PutU16(Bytes& b, uint16_t v) { z5test::PutU16(b, v); }
void PutU32(Bytes& b, uint32_t v) { z5test::PutU32(b, v); }
void PutF(Bytes& b, float v) { z5test::PutF(b, v); }
// The length takes 16 bits, so a string must stay below 65536 bytes.
void PutStr(Bytes& b, const std::string& s) {
    PutU16(b, uint16_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}
// Header of a new object in 4 bytes: tag 2, a flag byte of 0 for not shared, and the hash of the
// class name.
void PutNew(Bytes& b, const char* className) {
    PutU8(b, 2);
    PutU8(b, 0);
    PutU16(b, hash(className));
}
void PutNull(Bytes& b) { PutU8(b, 0); }

TestOptions::TestOptions() : previous_(TeOpt::Install(this)) {}

TestOptions::~TestOptions() { TeOpt::Install(previous_); }

void TestOptions::SetFileName(const char* name) {
    static_cast<ItStringCfg&>(modificatorDescription) = name ? name : "";
}

// Added entries all point to the one body style, so a change through one shows in the others.
// Surplus entries are detached from the end.
TestTextStyles::TestTextStyles(unsigned count) : styles_(nullptr), previous_(TeOptStyles::prjOpt) {
    // The document's text styles number `count`: the array is filled up with
    // the body style.
    while (styles_.styles.Count() < count) styles_.styles.Add(&styles_.bodyStyle.Style());
    while (styles_.styles.Count() > count) styles_.styles.DetachAt(styles_.styles.Count() - 1);
    TeOptStyles::prjOpt = &styles_;
}

TestTextStyles::~TestTextStyles() { TeOptStyles::prjOpt = previous_; }

BankStyles::BankStyles(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        auto* s = new TeTextStyle(1.0f + float(i), 1.0f, "Arial", 0, 0.0f, 0, false, false, false, "test", 0,
                                  0, 0, 0, 0);
        styles_.Add(s);
    }
    TeBank* bank = DataBank::GetTeBank();
    previous_ = bank->SetOptionsStyles(&styles_);
    // Clears the parent style so that a leftover from elsewhere cannot affect the test.
    previousParent_ = bank->SetIdStyleParent(GetNullId());
}

// Runs before the styles member is destroyed, so the bank is not left pointing at it.
BankStyles::~BankStyles() {
    TeBank* bank = DataBank::GetTeBank();
    bank->SetOptionsStyles(previous_);
    bank->SetIdStyleParent(previousParent_);
}

MessageRecorder::MessageRecorder() {
    // The hook keeps a pointer to this object until the destructor replaces it. Answering IDOK
    // lets the code under test go on without a user.
    previous_ = plat::SetMessageBoxHook([this](const plat::MessageBoxRequest& r) {
        texts.push_back(r.text);
        return plat::IDOK;
    });
}

MessageRecorder::~MessageRecorder() { plat::SetMessageBoxHook(previous_); }

} // namespace tetest
