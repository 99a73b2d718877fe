#pragma once
// The run of a harness over the parametric part of a view: the input read as
// up to 16 drawing objects and the model over their coordinates, handed to
// the harness's exercise, then freed.
#include <fstream>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "fuzz/support/object_input.h"
#include "tests/drawing/constraints/constraints_fixture.h"

namespace fuzz {

// Shared coordinates that came in place and that nothing took by the end of
// reading: the reader keeps them, as a later record might have taken one;
// the harness frees them once the view is gone.
inline std::vector<ParCoord*> Unclaimed(reader& in, const ParamModel& model) {
    std::unordered_set<const ParCoord*> inModel;
    for (uint32_t i = 0; i < model.Count(); ++i) inModel.insert(model.GetCoord(i));
    std::vector<ParCoord*> out;
    for (std::size_t i = 0; i < in.objects().Count(); ++i) {
        auto* c = dynamic_cast<ParCoord*>(in.objects()[i]);
        if (c && c->GetOwners().Count() == 0 && c->GetUsers().Count() == 0 && !inModel.count(c))
            out.push_back(c);
    }
    return out;
}

// pick(reader&, options) sets the stream version; exercise(SampleView&)
// works on what was read. Returns libFuzzer's 0.
template <class Pick, class Exercise>
int RunSampleView(const uint8_t* data, std::size_t size, Pick pick, Exercise exercise) {
    QuietMessageBoxes();
    if (size == 0) return 0;
    ObjectInput input(data, size);
    pick(input.in(), input.options());
    auto view = std::make_unique<constraints_test::SampleView>();
    view->Read(input.in(), 16);
    const std::vector<ParCoord*> unclaimed = Unclaimed(input.in(), *view->model);
    exercise(*view);
    view.reset();
    for (ParCoord* c : unclaimed) delete c;
    return 0;
}

// Writes a seed: the option byte, then the stream bytes.
inline void SaveSeed(const std::string& path, uint8_t options, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.put(char(options));
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace fuzz
