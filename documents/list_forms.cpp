/*
 * Reads, writes and copies lists of texts held by pointer; after reading texts or copying, the
 * target list owns them.
 */
#include "documents/list_forms.h"

#include <algorithm>

#include "storage/stream.h"

void ReadStringList(reader& in, PArray<std::string>& list) {
    list.Flush();
    unsigned char owns = 0;
    unsigned int count = 0;
    in >> owns >> count;
    if (!in.good()) return;
    list.SetOwns(owns != 0);
    // Every text takes two bytes at least.
    list.SetSize(uint32_t(std::min<std::size_t>(count, in.remaining() / 2)), true);
    // The loop follows the stored count, not the reserved size: a count of 1000 with 10 bytes left
    // reserves 5 slots, and the stream error ends it.
    for (unsigned int i = 0; i < count; ++i) {
        // Starts null, so the delete below is harmless when no text was made.
        std::string* line = nullptr;
        in >> line;
        if (!in.good()) {
            delete line;
            break;
        }
        list.Add(line);
    }
    // The texts were made here: the list must delete them whatever the flag.
    list.SetOwns(true);
}

void WriteStringList(writer& out, const PArray<std::string>& list) {
    out << static_cast<unsigned char>(list.Owns() ? 1 : 0);
    out << static_cast<unsigned int>(list.Count());
    for (const std::string* line : list) {
        out << line;
        if (!out.good()) break;
    }
}

void CopyStringList(PArray<std::string>& to, const PArray<std::string>& from) {
    to.Flush();
    to.SetOwns(true);
    for (const std::string* line : from) to.Add(line ? new std::string(*line) : nullptr);
}
