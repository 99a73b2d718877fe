// Writes seeds of the viewer's settings record with the record's own writer
// (run by hand: viewer_settings_seeds <corpus dir>): the defaults, a placed
// frame with a floating bar, and a record stored without its size.
#include <cstdio>
#include <string>

#include "fuzz/support/object_input.h"
#include "viewer/reg_value.h"

namespace {

void Save(const std::string& path, uint8_t options, uint32_t size, const RegValue& value) {
    const auto record = value.Bytes();
    std::string bytes(reinterpret_cast<const char*>(&size), 4);
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    fuzz::SaveSeed(path, options, bytes);
}

} // namespace

int main(int argc, char** argv) {
    const char* given = fuzz::SeedFolder(argc, argv);
    if (!given) return 2;
    const std::string folder = given;
    RegValue value;
    value.doNotSave = 1;
    Save(folder + "/defaults", 3, RegValue::kSize, value);
    value.frameX = 40;
    value.frameY = 30;
    value.frameW = 800;
    value.frameH = 600;
    value.barLocation = 0;
    value.floatLeft = 100;
    value.floatTop = 100;
    value.floatRight = 400;
    value.floatBottom = 140;
    value.flags = RegValue::kTopmost | RegValue::kBarVisible | RegValue::kViewOption;
    value.viewOption = 7;
    Save(folder + "/placed", 3, RegValue::kSize, value);
    Save(folder + "/no_size", 1, 0, value);
    return 0;
}
