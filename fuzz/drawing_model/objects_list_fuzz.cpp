// Arbitrary bytes as an object list read in place, then put through its
// extents, a walk, a painting pass and writing.
#include "fuzz/drawing_model/model_fuzz.h"
#include "fuzz/support/object_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    fuzz::PickVersion(input.in(), input.options());
    MdObjectsList list;
    input.in() >> list;
    model_test::PlainOwner owner;
    fuzz::ExerciseList(list, owner);
    return 0;
}
