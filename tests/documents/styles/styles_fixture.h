#pragma once
// Test styles, a test bank and a small writer of style libraries (the system
// itself only reads them).
#include <memory>
#include <string>
#include <vector>

#include "documents/libwst/lib_style.h"
#include "documents/style_bank.h"
#include "platform/ui/message_box.h"

namespace stytest {

// A style with a colour and a file name stored relative to the file written
// (resolved against the file read).
class TestStyle : public WsStyle {
public:
    TestStyle() = default;
    explicit TestStyle(const char* name, double number = 1.0, int color = 0);
    explicit TestStyle(TapeInit t) : WsStyle(t) {}

    WsStyle* Duplicate() const override { return new TestStyle(*this); }
    void Assign(const WsStyle& other) override;

    static void Read(reader& in, TestStyle* s);
    static void Write(writer& out, const TestStyle* s);

    int color = 0;
    std::string picture; // full name; empty for none
};

// A style stored as a directory: its body beside an entry "extra" that it
// reads itself.
class TestDirStyle : public TestStyle {
public:
    using TestStyle::TestStyle;
    explicit TestDirStyle(TapeInit t) : TestStyle(t) {}
    WsStyle* Duplicate() const override { return new TestDirStyle(*this); }
    void ReadFromCatalog(Catalog& catalog) override;
    bool IsStoreInCatalog() const override { return true; }

    static void Read(reader& in, TestDirStyle* s) { TestStyle::Read(in, s); }
    static void Write(writer& out, const TestDirStyle* s) { TestStyle::Write(out, s); }

    std::string extra;
    int readFromCatalogCalls = 0;
};

// A bank whose default style is its own.
class TestBank : public WsStylesBank {
public:
    WsStyle* GetDefStyle() override { return &defStyle; }
    TestStyle defStyle{"default", 1.0};
};

// Writes a style library file.
class LibWriter {
public:
    LibWriter(const std::string& path, const EntryName& root, uint32_t rootVersion = 0x0590005C);
    ~LibWriter(); // closes the file
    LibWriter(const LibWriter&) = delete;
    LibWriter& operator=(const LibWriter&) = delete;

    // The directory of that number below the root (0: the root), made once.
    DirEntry* Dir(unsigned dirNumber);
    // A style entry named by the body's number (or by `name`), holding the body.
    StyleFileEntry_v* Put(const WsStyle& body, unsigned dirNumber = 0, uint16_t stampLow = 0,
                          uint16_t stampHigh = 0, const EntryName* name = nullptr, uint8_t attr = 0);
    // A style stored as a directory, with its "extra" entry.
    void PutAsDir(const TestDirStyle& body, const std::string& extra, unsigned dirNumber = 0,
                  uint16_t stampLow = 0, uint16_t stampHigh = 0);
    // A style stored as a directory whose further entries the style writes
    // itself (WsStyle::WriteToCatalog, with the directory current).
    StyleFileEntry_v* PutInCatalog(WsStyle& body, unsigned dirNumber = 0, uint16_t stampLow = 0,
                                   uint16_t stampHigh = 0);
    // An entry of that name holding raw bytes (damaged or foreign contents).
    FileEntry* PutRaw(const EntryName& name, const std::vector<uint8_t>& bytes, unsigned dirNumber = 0);
    // An entry holding the object (of any class).
    FileEntry* PutObject(const EntryName& name, const TapeBase* obj, unsigned dirNumber = 0);
    // Cuts an entry's stream to `keep` bytes (a body that ends early).
    void Truncate(FileEntry* entry, uint32_t keep);
    uint32_t Length(FileEntry* entry);
    // Writes the library back and closes it; false when that failed.
    bool Close();

    Catalog& catalog() { return *cat_; }

private:
    std::string path_;
    std::unique_ptr<Catalog> cat_;
    uint32_t rootVersion_;
};

// Logs every message box and answers OK.
class BoxLog {
public:
    BoxLog();
    ~BoxLog();
    BoxLog(const BoxLog&) = delete;
    BoxLog& operator=(const BoxLog&) = delete;

    std::vector<plat::MessageBoxRequest> boxes;

private:
    plat::MessageBoxHook previous_;
};

} // namespace stytest
