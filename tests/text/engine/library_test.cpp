// The library's singletons and the modifier program files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "storage/iobuf.h"
#include "tests/support/temp_dir.h"
#include "tests/text/engine/text_fixture.h"
#include "text/documents/te_form_bank.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"
#include "tools/richtext/sample_text.h"

namespace library_test {
namespace {

using namespace tetest;

namespace {

// Restores the interpreter's switches and drops the interpreter at the end.
class InterpreterState : public ::testing::Test {
protected:
    // The interpreter and its switches are static and outlive a test, so each test starts from no
    // interpreter, messages on and no pending error.
    InterpreterState() {
        SpecSymbolInterpreter::Reset();
        SpecSymbolInterpreter::SetEnableErrorMessage(true);
        SpecSymbolInterpreter::SetPostError(false);
    }
    // The body runs before the members are destroyed, so the interpreter goes while the folder and
    // the message recorder still exist.
    ~InterpreterState() override {
        SpecSymbolInterpreter::Reset();
        SpecSymbolInterpreter::SetEnableErrorMessage(true);
        SpecSymbolInterpreter::SetPostError(false);
    }

    // Writes the sample program file, optionally changed, to `name`.
    std::string WriteSample(const std::string& name, int16_t tag = 7) {
        PArray<TeSSymTitle> titles;
        PArray<TeSSymIntr> programs;
        MakeSamplePrograms(titles, programs);
        std::string path = dir.file(name);
        // The file is complete once this writer is destroyed on return, so callers can open the
        // path at once.
        writer out(path.c_str(), iobuf::kModeWrite);
        WriteModifierPrograms(out, titles, programs, tag);
        return path;
    }

    z5test::TempDir dir;
    MessageRecorder messages;
};

} // namespace

// The setters return the value they replace, which lets a caller restore it later. The first call
// answers true because the fixture switched messages on.
TEST_F(InterpreterState, Switches) {
    EXPECT_TRUE(SpecSymbolInterpreter::SetEnableErrorMessage(false));
    EXPECT_FALSE(SpecSymbolInterpreter::SetEnableErrorMessage(false));
    EXPECT_FALSE(SpecSymbolInterpreter::SetPostError(true));
    EXPECT_TRUE(SpecSymbolInterpreter::IsPostError());
}

TEST_F(InterpreterState, CreateMakesOneInterpreter) {
    TestOptions options;
    // The name is set but the file does not exist. That still gives an interpreter, only without
    // programs, and shows no message; user modifiers stay disabled.
    options.SetFileName(dir.file("missing.bss").c_str());
    EXPECT_FALSE(SpecSymbolInterpreter::IsPresent());
    SpecSymbolInterpreter::Create();
    TeInterpret* first = SpecSymbolInterpreter::intrp;
    ASSERT_TRUE(first);
    // A second call keeps the existing interpreter, so pointers obtained earlier stay valid.
    SpecSymbolInterpreter::Create();
    EXPECT_EQ(SpecSymbolInterpreter::GetIntrp(), first);
    EXPECT_FALSE(IsEnableUserModify());
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(InterpreterState, LoadsTheProgramFile) {
    TestOptions options;
    // The name must be set before the first GetIntrp, because the interpreter reads its file when
    // it is created.
    options.SetFileName(WriteSample("zorven.bss").c_str());
    TeInterpret* intrp = SpecSymbolInterpreter::GetIntrp();
    ASSERT_TRUE(intrp->programs);
    ASSERT_EQ(intrp->programs->Count(), 2u);
    EXPECT_EQ(intrp->fileTag, 7);
    EXPECT_EQ((*intrp->programs)[0]->code.Count(), 5u);
    ASSERT_EQ((*intrp->programs)[0]->constants.Count(), 2u);
    EXPECT_EQ(*(*intrp->programs)[0]->constants[0], "A|Arial|Courier");
    // A null constant comes back as null and not as an empty string, so the constants after it
    // would keep their indexes.
    EXPECT_EQ((*intrp->programs)[0]->constants[1], nullptr);
    ASSERT_EQ(intrp->titles->Count(), 1u);
    EXPECT_EQ((*intrp->titles)[0]->title, "Sample");
    EXPECT_TRUE(IsEnableUserModify());
    EXPECT_TRUE(IsEnableTextForUserModify(1));
    EXPECT_FALSE(IsEnableTextForUserModify(2));
    EXPECT_TRUE(intrp->IsPresentOpForTyp(1, true, true));
    EXPECT_FALSE(intrp->IsPresentOpForTyp(1, true, false));
    // Compares the whole value: both flags are set and no other.
    EXPECT_EQ(intrp->flags, TeInterpret::kHasPrograms | TeInterpret::kLoadSettled);
}

TEST_F(InterpreterState, RefusesAnotherMagicAndKeepsADamagedFilesHead) {
    TestOptions options;
    // With no name in the options the probe loads nothing by itself, so all it holds later comes
    // from the explicit LoadFile calls.
    options.SetFileName(nullptr);
    const std::string good = WriteSample("good.bss");
    std::vector<char> bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The magic is the first long of the system stream: find it and change it.
    std::string image(bytes.begin(), bytes.end());
    // Searching for the bytes keeps the test independent of where the container format places the
    // stream.
    const std::size_t at = image.find("BSS ");
    ASSERT_NE(at, std::string::npos);
    image[at] = 'X';
    const std::string foreign = dir.file("foreign.bss");
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before it is loaded.
    std::ofstream(foreign, std::ios::binary).write(image.data(), std::streamsize(image.size()));
    TeInterpret probe; // the options name no file: one message, no programs
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_FALSE(probe.LoadFile(foreign.c_str()));
    EXPECT_EQ(probe.programs, nullptr);
    EXPECT_EQ(messages.texts.size(), 1u); // refused silently

    // A damaged tail: the stream ends inside the second program.
    PArray<TeSSymTitle> titles;
    PArray<TeSSymIntr> programs;
    MakeSamplePrograms(titles, programs);
    (*programs[1]).code.SetCapacity(0, true);
    for (int i = 0; i < 3; ++i) programs[1]->code.Add(0x4003);
    const std::string cut = dir.file("cut.bss");
    {
        // Written with a huge word count for the second program.
        writer out(cut.c_str(), iobuf::kModeWrite);
        // The order is the magic, a presence byte with the number of titles, and a presence byte
        // with the number of programs. Each program then has its type, word count and words,
        // followed by a presence byte and the number of constants.
        out << long(TeInterpret::kMagic) << uint8_t(1) << 0u << uint8_t(1) << 2u;
        out << short(programs[0]->type) << programs[0]->code.Count();
        for (uint32_t w : programs[0]->code) out.writeU32(w);
        out << uint8_t(1) << 0u;
        // Announces 0x7FFFFFF0 words, about 8 GB, but supplies one. The loader must not rely on
        // the count; it has to stop where the stream ends.
        out << short(programs[1]->type) << 0x7FFFFFF0u << 0x4003u;
    }
    // Damage after a good magic still counts as loaded: the first program is whole and the second
    // keeps at least its type.
    EXPECT_TRUE(probe.LoadFile(cut.c_str()));
    ASSERT_TRUE(probe.programs);
    ASSERT_EQ(probe.programs->Count(), 2u);
    EXPECT_EQ((*probe.programs)[0]->code.Count(), 5u);
    EXPECT_EQ((*probe.programs)[1]->type, programs[1]->type);
    EXPECT_EQ(probe.flags & TeInterpret::kLoadSettled, TeInterpret::kLoadSettled);
}

// Cuts the file at every length from 0 to one byte short. A load may fail, but one that succeeds
// never yields more than the full file has: 2 programs of at most 5 words.
TEST_F(InterpreterState, EveryTruncatedFileLoadsAHeadOrNothing) {
    std::ifstream in(WriteSample("full.bss"), std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), {});
    const std::string path = dir.file("cut.bss");
    TeInterpret probe;
    for (std::size_t n = 0; n < image.size(); ++n) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(image.data(), std::streamsize(n));
        // The probe is used again for each length, so its contents are examined only after a load
        // that succeeded.
        if (!probe.LoadFile(path.c_str())) continue;
        ASSERT_TRUE(probe.programs);
        EXPECT_LE(probe.programs->Count(), 2u) << n;
        for (const TeSSymIntr* p : *probe.programs) EXPECT_LE(p->code.Count(), 5u) << n;
    }
}

TEST_F(InterpreterState, MissingFileWithMessagesOffSetsThePendingError) {
    TestOptions options;
    options.SetFileName(dir.file("missing.bss").c_str());
    // With messages off, a failed load is remembered as a pending error instead of being shown.
    // The switch is restored right after Create, so only the creation runs silently.
    const bool previous = SpecSymbolInterpreter::SetEnableErrorMessage(false);
    SpecSymbolInterpreter::Create();
    SpecSymbolInterpreter::SetEnableErrorMessage(previous);
    EXPECT_TRUE(SpecSymbolInterpreter::IsPostError());
    EXPECT_TRUE(messages.texts.empty());
    // With messages on the failure is settled once.
    SpecSymbolInterpreter::SetPostError(false);
    // Once the failure is settled, the check does not raise the pending error again.
    SpecSymbolInterpreter::CheckLoadingResult();
    EXPECT_FALSE(SpecSymbolInterpreter::IsPostError());
    EXPECT_TRUE(SpecSymbolInterpreter::intrp->flags & TeInterpret::kLoadSettled);
}

TEST_F(InterpreterState, MissingOptionsOrNameAreReported) {
    {
        TeOptions* previous = TeOpt::Install(nullptr);
        TeInterpret intrp;
        // The options go back before the assertion, because a failing ASSERT_EQ leaves the
        // function and would keep them uninstalled for later tests.
        TeOpt::Install(previous);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], "DIZ Options Not Found.");
    }
    TestOptions options;
    options.SetFileName(nullptr);
    TeInterpret intrp;
    // The recorder collects over the whole test, so this second message has index 1.
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[1], "File Name Interpreter Not Found.");
}

// The constructor writes the completed name back into the option. The option then counts neither
// as modified nor as default.
TEST_F(InterpreterState, NameWithoutFolderTakesTheSystemFolder) {
    TestOptions options;
    options.SetFileName("nowhere-zorven.bss");
    TeInterpret intrp;
    const char* name = options.fileName->GetText();
    ASSERT_TRUE(name);
    EXPECT_NE(std::string(name), "nowhere-zorven.bss");
    EXPECT_NE(std::string(name).find("nowhere-zorven.bss"), std::string::npos);
    EXPECT_FALSE(options.fileName->IsModified());
    EXPECT_FALSE(options.fileName->IsDefault());
}

TEST_F(InterpreterState, ReadLineWithUserModifiersLoadsOnce) {
    TestOptions options;
    options.SetFileName(WriteSample("zorven.bss").c_str());
    TeText text(0);
    TeTextLine* line = new TeTextLine(&text);
    text.lines.Add(line);
    line->SetNewStr("one two", true);
    line->ModifyUser(0, 3, 1);
    // Positions count the markers already inserted. The first call makes the text nine characters
    // long, so 5 lies just behind its closing marker and 8 just before the final "o".
    line->ModifyUser(5, 8, 1);
    // The cast makes the round trip run on the base class, which is also the type of the result.
    auto back = RoundTrip(static_cast<TeBaseText&>(text));
    ASSERT_TRUE(back);
    // Reading alone does not create the interpreter. ReadingEnd does, when it meets user
    // modifiers, and a second call reuses it.
    EXPECT_FALSE(SpecSymbolInterpreter::IsPresent());
    back->ReadingEnd();
    TeInterpret* first = SpecSymbolInterpreter::intrp;
    ASSERT_TRUE(first);
    back->ReadingEnd();
    EXPECT_EQ(SpecSymbolInterpreter::intrp, first);
    EXPECT_TRUE(IsEnableUserModify());
}

// The first call creates each bank and later calls return the same object, so callers may keep the
// pointers.
TEST(Library, BankIsMadeOnce) {
    TeBank* bank = DataBank::GetTeBank();
    EXPECT_EQ(DataBank::teBank, bank);
    EXPECT_EQ(DataBank::GetTeBank(), bank);
    TeFormBank* forms = DataBank::GetFormBank();
    EXPECT_NE(forms, nullptr);
    EXPECT_EQ(DataBank::GetFormBank(), forms);
}

}  // namespace
}  // namespace library_test
