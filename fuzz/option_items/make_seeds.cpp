// Writes the seed corpus of the option-item harness with the items' own
// writers (run by hand: option_items_seeds <corpus dir>): every item from
// its default, and from a value of its own, starting at each item.
#include <string>

#include "fuzz/option_items/option_items.h"
#include "fuzz/support/object_input.h"

int main(int argc, char** argv) {
    const char* folder = fuzz::SeedFolder(argc, argv);
    if (!folder) return 2;
    fuzz::OptionItems items;
    ItOptionsObserver::Unregister(&items);
    for (int i = 0; i < fuzz::OptionItems::kCount; ++i) items.Item(i)->Parse();
    // The form library by its bare name, as a user's settings name it: the
    // default resolved in the system folder is a folder of this machine.
    static_cast<ItStringCfg&>(items.fileName) = "zorven.lyt";
    auto all = [&](int first) {
        return fuzz::StreamBytes([&](writer& out) {
            for (int i = 0; i < fuzz::OptionItems::kCount; ++i) items.Item(first + i)->Write(out);
        });
    };
    fuzz::SaveSeed(std::string(folder) + "/defaults", 0, all(0));
    items.library = "other.lyt";
    items.text = "a text";
    items.number = 7;
    items.real = 2.5f;
    for (int first : {0, 3, 4})
        fuzz::SaveSeed(std::string(folder) + "/values_from_" + std::to_string(first), uint8_t(first << 1),
                       all(first));
    return 0;
}
