// The translation dictionary read from the input as its file: lookups of
// texts that fall in and between its groups, and a resource list. They
// finish and stay within their buffers whatever the file holds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/support/input_file.h"
#include "system/res_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string& path = fuzz::InputFile(data, size);
    std::unique_ptr<FsDictionary> dictionary(CreateDictionary(path.c_str()));
    if (!dictionary || !dictionary->IsOpen()) return 0;
    // Cyrillic (Windows-1251) texts, an escaped one and texts taken from the
    // input itself.
    const std::string texts[] = {
        "\xC4\xE0",
        "\xD8\xF0\xE8\xF4\xF2",
        "\xCE\xF2\xEA\xF0\xFB\xF2\xFC",
        "\xC0\\\"\xC1",
        "\xFF\xFF\xFF",
        std::string(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 24))};
    for (const std::string& text : texts) {
        char result[64];
        dictionary->ConvertStr(text.c_str(), result, sizeof result, false);
        char tiny[2];
        dictionary->ConvertStr(text.c_str(), tiny, sizeof tiny, true);
    }
    const std::string list = std::string("\xC4\xE0") + '\0' + "\xD8\xF0\xE8\xF4\xF2" + '\0' + '\0';
    dictionary->ConvertRCData(list.c_str());
    return 0;
}
