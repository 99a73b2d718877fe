// Feeds arbitrary bytes to the object-stream reader as the contents of a
// stream: object records, back-references, nested owned objects, texts and
// numbers of both stream versions. Every input must end in a state bit or a
// clean end, without a crash, a leak or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/object_input.h"

namespace {

// A record with every kind of field: numbers, a text, an owned child and a
// reference to an object read before.
class FuzzNode : public virtual TapeBase {
public:
    explicit FuzzNode(TapeInit) {}
    ~FuzzNode() override { delete child; }
    static void Read(reader& in, FuzzNode* n) {
        in >> n->flag >> n->count >> n->value >> n->name;
        n->child = in.readPointer<FuzzNode>(true);
        n->ref = in.readReference();
    }
    static void Write(writer& out, const FuzzNode* n) {
        out << n->flag << n->count << n->value << n->name << n->child;
        out.writeObjectPointer(n->ref);
    }
    bool flag = false;
    int count = 0;
    double value = 0;
    std::string name;
    FuzzNode* child = nullptr;
    TapeBase* ref = nullptr;
};
IMP_PERSISTENT_CLASS(FuzzNode);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    reader& in = input.in();
    // Top-level objects that this loop owns: those read as new records.
    while (in.good() && in.remaining() > 0) {
        int form = in.buffer()->ch();
        TapeBase* obj = in.readObjectPointer();
        if (form == 2) delete obj;
    }
    return 0;
}
