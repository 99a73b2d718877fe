// Writes the seed corpora of the reader targets below <fuzz folder> with the
// project's own writers:
//   document_records/corpus        style collections, definition containers,
//                                  local attribute types, attribute values
//   storage_streams/corpus_embedded memory images inside object streams
//   system_options/corpus_catalog  option catalogs (flat memory images)
//   system_options/corpus_ini      option value texts
//   system_options/corpus_dictionary translation dictionaries
//   platform_ole/corpus            OLE compound files
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/doc_attributes.h"
#include "documents/style_container.h"
#include "fuzz/support/object_input.h"
#include "fuzz/system_options/option_set.h"
#include "platform/ole/ole_stream.h"
#include "storage/catalog.h"
#include "storage/membuf.h"

namespace {

namespace fs = std::filesystem;

// The missing folders are made first, since an ofstream creates a file but no folder. Binary mode
// keeps the bytes as they are, and the temporary stream is closed at the end of its statement, so
// the file is complete before its size is printed.
void Save(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    std::printf("%s: %zu bytes\n", file.c_str(), bytes.size());
}

// An input: the option byte, then the object stream written by `body`.
std::string ObjectStream(uint8_t options, const std::function<void(writer&)>& body) {
    // Bit 0 goes both into the stored byte and into StreamBytes, so the widths the reader is told
    // match the widths the body was written with.
    return std::string(1, char(options)) + fuzz::StreamBytes(body, options & 1);
}

// A closed memory image holding a catalog with two small entries.
std::unique_ptr<membuf> CatalogImage() {
    // The image lives on the heap, so returning its pointer does not move the buffer that the
    // catalog was opened on and that is still there when the catalog is destroyed.
    auto image = std::make_unique<membuf>();
    Catalog cat(*image, iobuf::kModeWrite, 1);
    // Entry 1 holds the number 1 and 40 letters, entry 2 the number 2 and 80 letters, so the two
    // differ in length as well as in content.
    for (int key : {1, 2}) {
        writer* out = cat.openWrite(cat.create(key));
        *out << key << std::string(40 * key, 'a');
        // Each entry is closed before the next one is created, so one entry at a time is open for
        // writing.
        cat.closeEntry();
    }
    cat.closeCatalog();
    return image;
}

std::string Flat(membuf& image) {
    // toMemory puts the address of the block into this null pointer and returns its length. The
    // block is then owned here and freed after the string has copied it; the explicit length keeps
    // zero bytes inside the image.
    uint8_t* block = nullptr;
    std::size_t n = image.toMemory(block, 0);
    std::unique_ptr<uint8_t[]> owned(block);
    return std::string(reinterpret_cast<const char*>(block), n);
}

} // namespace

// Returns 2 for a wrong call and 1 when the compound file fails. That file comes last, so the
// other seeds are already on disk by then.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    // Each pass writes the same five inputs, first with option bit 0 clear, then with it set and
    // "_old" added to the names.
    for (uint8_t widths : {0, 1}) {
        const std::string suffix = widths ? "_old" : "";
        const fs::path records = root / "document_records" / "corpus";
        // The shift binds tighter than the bar, so the reader number lands in bits 1-2. For
        // "values_old" the byte is 1 | 3 << 1 = 7, which the harness splits into widths 1 and
        // reader 3.
        Save(records / ("collections" + suffix), ObjectStream(widths | 0 << 1, [](writer& out) {
                 WsStyleCollections c(0u, 1u, 0u, false, nullptr);
                 c.firstFile = "first.lcs";
                 c.secondFile = "second.lcs";
                 c.Append(new WsStyleDefinitionContainer("Root", "lib.lcs"));
                 c.Append(new WsStyleDefinitionContainer("Other", "other.lcs"));
                 c.SetLeft(0);
                 c.SetRight(1);
                 c.Write(out);
             }));
        Save(records / ("definitions" + suffix), ObjectStream(widths | 1 << 1, [](writer& out) {
                 WsStyleDefinitionContainer c("Root", "lib.lcs");
                 WsStyleDefinitionContainer::Write(out, &c);
             }));
        Save(records / ("local_types" + suffix), ObjectStream(widths | 2 << 1, [](writer& out) {
                 MdLocalAttrTypesContainer c;
                 c.Write(out);
             }));
        Save(records / ("values" + suffix), ObjectStream(widths | 3 << 1, [](writer& out) {
                 MdDocAttrContainer c;
                 c.Write(out);
             }));
        // No reader number is shifted in here: the option byte is just 0 or 1.
        Save(root / "storage_streams" / "corpus_embedded" / ("catalog" + suffix),
             ObjectStream(widths, [](writer& out) {
                 auto image = CatalogImage();
                 out << image.get();
             }));
    }
    // The cast gives the null a type, so that the membuf pointer overload is chosen.
    Save(root / "storage_streams" / "corpus_embedded" / "none",
         ObjectStream(0, [](writer& out) { out << static_cast<membuf*>(nullptr); }));

    {
        // The image is declared outside the inner block so that the catalog is destroyed before
        // Flat takes the bytes.
        membuf image;
        {
            Catalog cat(image, iobuf::kModeWrite, 0);
            fuzz::OptionSet set;
            ItOptionsObserver::Unregister(&set);
            // Comes before the assignments, so the values set below are the ones that SaveOptions
            // writes.
            set.ReadOptions(nullptr);
            set.number = 12;
            set.named = 40000;
            set.text = "hello";
            set.flag = false;
            set.real = 1.5f;
            set.collections.Append(new WsStyleDefinitionContainer("Root", "lib.lcs"));
            set.collections.SetLeft(0);
            set.SaveOptions(&cat);
        }
        Save(root / "system_options" / "corpus_catalog" / "options", Flat(image));
    }

    const fs::path ini = root / "system_options" / "corpus_ini";
    Save(ini / "colour", "255 0 128");
    // The zero byte is added as a character because a literal would be cut off there. The file has
    // 4 + 1 + 7 = 13 bytes.
    Save(ini / "colour_fallback", std::string("junk") + '\0' + "0 0 255");
    Save(ini / "size", "640, 480");
    Save(ini / "rect", "10 20 300 400");
    // Covers a minus, a signed hexadecimal number, a plus, and twenty nines, which exceed the
    // range of 64 bits.
    Save(ini / "negative", "-5 -0x10 +7 99999999999999999999");

    // Windows-1251 lines sorted by their first two bytes, one with escapes.
    Save(root / "system_options" / "corpus_dictionary" / "small.dic",
         "\"\\n\xCF\xF0\xE8\xE2\xE5\xF2\" \"\\nHello\"\n"
         "\"\xC4\xE0\" \"Yes\"\n"
         "\"\xCA\xE0\xE2\\\"\xFB\\\"\" \"Q1\"\n"
         "\"\xD8\xF0\xE8\xF4\xF2\" \"Font\"\r\n");

    {
        const fs::path ole = root / "platform_ole" / "corpus" / "contents.ole";
        fs::create_directories(ole.parent_path());
        auto image = CatalogImage();
        auto storage = plat::OleStorage::Create(ole.string());
        auto stream = storage ? storage->CreateStream("Contents") : nullptr;
        // The order matters: the image is written, the stream closed, and then the storage
        // committed. The first failure skips the remaining steps, so a partly written stream is
        // not committed.
        if (!stream || !image->write(*stream) || stream->Close() != plat::S_OK || !storage->Commit()) {
            std::fprintf(stderr, "the OLE seed could not be written\n");
            return 1;
        }
        std::printf("%s written\n", ole.c_str());
    }
    return 0;
}
