/*
 * Loads the user modifier programs from their file, answers queries about them and writes such
 * files. Construction runs Load, which gets the path from the options and hands the file found to
 * LoadFile, which fills titles and programs. The reading helpers stop at the first failed read.
 * Queries end in FindProgram, and the two IsEnable functions reach the shared interpreter through
 * SpecSymbolInterpreter, answering false without one. The writer and the readers must keep the
 * same field order.
 */
#include "text/engine/te_interpret.h"

#include <cstring>
#include <memory>

#include "platform/registry/nocase.h"
#include "storage/iobuf.h"
#include "storage/ios.h"
#include "storage/stream.h"
#include "system/folder_options.h"
#include "system/screen_options.h"
#include "system/sys_utils.h"
#include "text/engine/te_library.h"

namespace {

// A record array: u8 owner flag, count as unsigned int, then the records as
// readRecord reads them; stops at the first failed read keeping what was read
// (a record begun counts).
template <class T, class ReadRecord>
PArray<T>* ReadRecords(reader& in, ReadRecord readRecord, std::size_t minRecordSize) {
    uint8_t owns = 0;
    unsigned int count = 0;
    in >> owns >> count;
    auto* list = new PArray<T>(0, 1, true);
    if (!in.good()) return list;
    // The count comes from the file, so the space reserved is limited to what the remaining bytes
    // can hold: a count of a million with 110 bytes left and records of at least 11 reserves 10.
    const std::size_t fits = in.remaining() / minRecordSize;
    list->ReallocItems(uint32_t(count < fits ? count : fits));
    for (unsigned int i = 0; i < count && in.good(); ++i) {
        T* record = new T;
        list->Add(record);
        readRecord(in, *record);
    }
    return list;
}

// Numbers are read into locals and stored only after a successful read, so a cut-off record keeps
// its default -1 there.
void ReadTitle(reader& in, TeSSymTitle& t) {
    short number = 0, second = 0;
    in >> number;
    if (!in.good()) return;
    t.number = number;
    in >> t.title;
    if (!in.good()) return;
    in >> second;
    if (!in.good()) return;
    t.secondNumber = second;
    in >> t.byte;
}

void ReadProgram(reader& in, TeSSymIntr& p) {
    short type = 0;
    in >> type;
    if (!in.good()) return;
    p.type = type;
    unsigned int words = 0;
    in >> words;
    if (!in.good()) return;
    const std::size_t fits = in.remaining() / 4;
    p.code.ReallocItems(uint32_t(words < fits ? words : fits), true);
    for (unsigned int i = 0; i < words; ++i) {
        uint32_t w = in.readU32();
        if (!in.good()) return;
        p.code.Add(w);
    }
    uint8_t owns = 0;
    unsigned int count = 0;
    in >> owns >> count;
    if (!in.good()) return;
    const std::size_t room = in.remaining() / 2;
    p.constants.ReallocItems(uint32_t(count < room ? count : room));
    for (unsigned int i = 0; i < count; ++i) {
        // A null string is added too, which keeps the indexes of the constants after it.
        std::string* s = nullptr;
        in >> s;
        if (!in.good()) {
            delete s;
            return;
        }
        p.constants.Add(s);
    }
}

} // namespace

TeInterpret::TeInterpret() { Load(); }

TeInterpret::~TeInterpret() {
    delete programs;
    delete titles;
}

float TeInterpret::LPop() {
    if (stack.Count() == 0) return 0.0f;
    float v = stack[stack.Count() - 1];
    stack.RemoveAt(stack.Count() - 1);
    return v;
}

// Each early return leaves kLoadSettled as it was, which CheckErrorLoad uses to tell a failed
// load.
bool TeInterpret::Load() {
    if (!TeOpt::GetOpt()) {
        SysMessageBox("DIZ Options Not Found.", "Global Error", 0);
        return false;
    }
    ItFileNameCfg* item = TeOptModificatorDescription();
    const char* value = item ? item->GetText() : nullptr;
    if (!value || !*value) {
        SysMessageBox("File Name Interpreter Not Found.", "Global Error", 0);
        return false;
    }
    std::string name = value;
    // Only a bare file name is completed with the system path; a name with a separator is used as
    // given.
    if (name.find('\\') == std::string::npos && name.find('/') == std::string::npos) {
        std::unique_ptr<char[]> full(MakeFullPath(GetSystemSysPath(), name.c_str()));
        if (full && !plat::EqualNoCase(full.get(), name.c_str())) {
            static_cast<ItStringCfg&>(*item) = full.get(); // the completed path, no longer the default
            name = full.get();
        }
    }
    item->SetModified(false);
    char found[260] = "";
    if (IOSFindFile(name.c_str(), found, sizeof found, "21346") != 0) return false;
    return LoadFile(found);
}

bool TeInterpret::LoadFile(const char* path) {
    reader in(path, iobuf::kModeRead);
    if (in.error() & iobuf::kErrorMask) return false;
    long magic = 0;
    in >> magic;
    if ((in.error() & iobuf::kErrorMask) || magic != kMagic) return false;
    // The old records go only after the magic has matched, so a wrong file leaves them in place.
    delete titles;
    delete programs;
    titles = ReadRecords<TeSSymTitle>(in, ReadTitle, 4);
    // 11 bytes is the smallest program: 2 for the type, 4 for the word count, 1 for the owner flag
    // and 4 for the constant count.
    programs = ReadRecords<TeSSymIntr>(in, ReadProgram, 11);
    short tag = 0;
    in >> tag;
    fileTag = tag;
    flags = uint8_t((programs->Count() ? kHasPrograms : 0) | kLoadSettled);
    return true;
}

// With messages enabled the first call settles the matter and later calls return at once;
// otherwise each call sets the post error again.
void TeInterpret::CheckErrorLoad() {
    if (flags & kLoadSettled) return;
    if (SpecSymbolInterpreter::IsEnableErrorMessage())
        flags |= kLoadSettled;
    else
        SpecSymbolInterpreter::SetPostError(true);
}

// The first match in file order wins, so a later duplicate is not reached.
const TeSSymIntr* TeInterpret::FindProgram(uint8_t type, bool fontMode, bool begin) const {
    if (!programs) return nullptr;
    for (const TeSSymIntr* p : *programs)
        if (p && p->Matches(type, fontMode, begin)) return p;
    return nullptr;
}

bool TeInterpret::IsPresentOpForTyp(uint8_t type, bool fontMode, bool begin) const {
    return FindProgram(type, fontMode, begin) != nullptr;
}

bool IsEnableTextForUserModify(uint8_t type) {
    TeInterpret* intrp = SpecSymbolInterpreter::GetIntrp();
    // Asks for a coordinate program of the end modifier: for type 5 that is a stored type of
    // 0x205.
    return intrp && intrp->IsPresentOpForTyp(type, false, false);
}

bool IsEnableUserModify() {
    TeInterpret* intrp = SpecSymbolInterpreter::GetIntrp();
    return intrp && (intrp->flags & TeInterpret::kHasPrograms);
}

void WriteModifierPrograms(writer& out, const PArray<TeSSymTitle>& titles, const PArray<TeSSymIntr>& programs,
                           int16_t fileTag) {
    out << long(TeInterpret::kMagic);
    // The owner flag is written as 1, though the readers here discard it; it must stay to keep the
    // fields aligned.
    out << uint8_t(1) << static_cast<unsigned int>(titles.Count());
    for (const TeSSymTitle* t : titles)
        out << short(t->number) << t->title << short(t->secondNumber) << t->byte;
    out << uint8_t(1) << static_cast<unsigned int>(programs.Count());
    for (const TeSSymIntr* p : programs) {
        out << short(p->type) << static_cast<unsigned int>(p->code.Count());
        for (uint32_t w : p->code) out.writeU32(w);
        out << uint8_t(1) << static_cast<unsigned int>(p->constants.Count());
        for (const std::string* s : p->constants) out << s;
    }
    out << short(fileTag);
}
