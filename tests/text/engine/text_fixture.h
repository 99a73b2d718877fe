#pragma once
// Shared helpers of the text-engine tests: byte images of streams, a bank
// switched to test styles, the text-editor options installed for a test, and a
// recorder of message boxes.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/style.h"
#include "platform/ui/message_box.h"
#include "storage/containers/parray.h"
#include "storage/stream.h"
#include "system/screen_options.h"
#include "tests/support/stream_bytes.h"
#include "text/documents/te_opt_styles.h"
#include "text/documents/te_options.h"
#include "text/engine/te_library.h"
#include "text/engine/te_style.h"

namespace tetest {

using Bytes = z5test::Bytes;

// The bytes that fn writes into one object stream; the stream must stay good.
Bytes Written(const std::function<void(writer&)>& fn);
// Runs read over the bytes as one object stream (of the given version when
// not 0).
void ReadBytes(const Bytes& bytes, const std::function<void(reader&)>& read, uint32_t version = 0);
// The stream state after fn wrote into a fresh stream.
uint32_t WriteState(const std::function<void(writer&)>& fn);

// Appending little-endian values to hand-built streams.
void PutU8(Bytes& b, uint8_t v);
void PutU16(Bytes& b, uint16_t v);
void PutU32(Bytes& b, uint32_t v);
void PutF(Bytes& b, float v);
void PutStr(Bytes& b, const std::string& s);
// An object pointer record header: byte 2, flag 0, the class tag.
void PutNew(Bytes& b, const char* className);
void PutNull(Bytes& b);

// Reads one object pointer of class T; null when the stream failed or the
// object is of another class.
template <class T>
std::unique_ptr<T> ReadOne(const Bytes& bytes, bool* good = nullptr) {
    std::unique_ptr<T> result;
    ReadBytes(bytes, [&](reader& in) {
        TapeBase* obj = in.readObjectPointer();
        if (good) *good = in.good();
        result.reset(dynamic_cast<T*>(obj));
        if (!result) delete obj;
    });
    return result;
}

template <class T>
std::unique_ptr<T> RoundTrip(const T& obj) {
    return ReadOne<T>(Written([&](writer& out) { out.writeObjectPointer(&obj); }));
}

// The text-editor options, installed for the test's life; tests change the
// items through the short names.
class TestOptions : public TeOptions {
public:
    TestOptions();
    ~TestOptions() override;
    // Sets the program file name (null: no name).
    void SetFileName(const char* name);

    ItStringCfg& before = numberTextBefore;
    ItCfg_<int>& form = numberTextTyp;
    ItStringCfg& after = numberTextAfter;
    ItBOOLCfg& savePrevious = numberSavePrevText;
    ItCfg_<int>& start = numberStartAt;
    ItCfg_<float>& distance = numberDistance;
    ItBOOLCfg& fromNumber = numberDistFromNumber;
    ItBOOLCfg& lineWidthSystem = TeOptions::lineWidthSystem;
    ItCfg_<float>& heightForThin = heightTextForChangeThin;
    ItCfg_<float>& thinPart = thinLineInPartOfHeight;
    ItFileNameCfg* fileName = &modificatorDescription;

private:
    TeOptions* previous_;
};

// The project's document text options with the bank's option styles counted
// as the document's text styles.
class TestTextStyles {
public:
    explicit TestTextStyles(unsigned count);
    ~TestTextStyles();

private:
    TeOptionsStyles styles_;
    TeOptionsStyles* previous_;
};

// Switches the bank to `count` option styles (style i has height 1 + i) and
// no parent style; puts the previous state back at the end.
class BankStyles {
public:
    explicit BankStyles(unsigned count);
    ~BankStyles();
    TeTextStyle& Style(unsigned i) { return static_cast<TeTextStyle&>(*styles_[i]); }

private:
    PArray<WsStyle> styles_;
    PArray<WsStyle>* previous_;
    WsStyleId previousParent_;
};

// Records message boxes (answering OK) while it lives.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    std::vector<std::string> texts;

private:
    plat::MessageBoxHook previous_;
};

} // namespace tetest
