// Feeds arbitrary bytes to the readers of text tables, title blocks, sheet
// forms and a document's text options, then normalises, copies and writes
// back what was read.
// Byte 0: bit 0 the old stream widths; bit 3 the text options
// (TeOptionsStyles::SimpleRead, bits 4-5 picking the version: newest,
// 0x0590002C, 0x05400004, 0x050FFFFF); else bits 1-2 the reader:
//   0  a table as a whole entry (TeTbl::ReadFromFile), newest layout
//   1  the same as an entry of version 0x05900000, with its text styles first
//   2  a title block stream of version 0x053FFFFF, with its body
//   3  one object of any class (tables, title blocks, forms, frames)
// Every input must end without a crash, a leak or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/support/object_input.h"
#include "storage/membuf.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_opt_styles.h"
#include "text/documents/te_page_format.h"
#include "text/documents/te_stamp.h"
#include "text/documents/te_tbl.h"

namespace {

using fuzz::WriteBack;

void Exercise(TeTbl& t) {
    t.ReadingEnd();
    (void)t.TableGabarit();
    (void)t.IsEmpty();
    (void)t.IsFillingPresent();
    TeTbl copy(t);
    WriteBack(&copy);
}

void Exercise(TeStamp& s) {
    s.ReadingEnd();
    (void)s.IsIdPresent(0xC007);
    (void)s.GetNumTableForSpc();
    s.SetNumTableForSpc(0);
    std::unique_ptr<WsStyle> copy(s.Duplicate());
    WriteBack(copy.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    reader& in = input.in();
    if (input.options() & 8) {
        static const uint32_t versions[] = {0, 0x0590002C, 0x05400004, 0x050FFFFF};
        if (uint32_t v = versions[(input.options() >> 4) & 3]) in.setVersion(v);
        TeOptionsStyles options(nullptr);
        options.SimpleRead(in);
        membuf image;
        writer out(image, iobuf::kModeWrite);
        options.SimpleWrite(out);
        TePageFormatInfo page(options);
        return 0;
    }
    switch ((input.options() >> 1) & 3) {
    case 0:
    case 1: {
        if (input.options() & 2) in.setVersion(0x05900000);
        TeTbl t;
        t.ReadFromFile(in);
        Exercise(t);
        break;
    }
    case 2: {
        in.setVersion(0x053FFFFF);
        TeStamp s{TapeInit{}};
        TeStamp::Read(in, &s);
        Exercise(s);
        break;
    }
    default: {
        std::unique_ptr<TapeBase> obj(in.readObjectPointer());
        if (auto* t = dynamic_cast<TeTbl*>(obj.get())) Exercise(*t);
        if (auto* s = dynamic_cast<TeStamp*>(obj.get())) Exercise(*s);
        if (auto* f = dynamic_cast<FormSheet*>(obj.get())) {
            std::unique_ptr<WsStyle> copy(f->Duplicate());
            (void)(*copy != *f);
            WriteBack(copy.get());
        }
        TeTblPosition p;
        TeTblPosition::Read(in, p);
        break;
    }
    }
    return 0;
}
