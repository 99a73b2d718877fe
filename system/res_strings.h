#pragma once
// Resource strings and the run-time translation dictionary.
//
// ItResId names a string of a module's string table (or carries a ready
// text); converting it to text loads the string, translates it through the
// dictionary "z5view.dic" beside the program and keeps it in a ring of 20
// buffers, so the pointer stays valid until 20 further texts were loaded.
//
// The ZG functions load strings, menus and dialog texts through the platform
// when its code page shows the library's Russian texts ("native"), and
// otherwise read the resources' UTF-16 texts themselves and convert them to
// Windows-1251 with a built-in table.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources/resources.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

class XFile;

// A string id with its module: a number below 0x10000 names a string, any
// other value is a pointer to a ready text. The module, when set, wins over
// the instance. (The module field holds the module's instance handle.)
struct ItResId {
    plat::ResId id;
    plat::HINSTANCE module = nullptr;
    plat::HINSTANCE instance = nullptr;

    ItResId(plat::ResId id = 0u, plat::HINSTANCE module = nullptr, plat::HINSTANCE instance = nullptr)
        : id(id), module(module), instance(instance) {}
    // The text: a ready text untranslated, "" for id 0, null without a module
    // and instance; otherwise the translated string kept in the ring.
    operator const char*() const;
    const char* Text() const { return *this; }
};

// One slot of the ring of converted texts.
struct ItMessBuff {
    char text[512];
    plat::HINSTANCE instance;
    int32_t moduleHash;
    uint32_t id;
};
inline constexpr int kMessBuffCount = 20;

// 32-bit hash of a module's file name: doubled, exclusive-or each byte as a
// signed 8-bit value. 0 when the name is unknown.
int32_t ModuleNameHash(plat::HINSTANCE instance);

// Decides once per process whether the platform's text calls show the
// library's resources correctly (string 100 of this library is "Русский").
class ResourceLoader {
public:
    static ResourceLoader& Get();
    bool Native() const { return native_; }
    // Decides again (after the platform's code page was changed).
    static void Reset();

private:
    ResourceLoader();
    bool native_ = true;
};

int ZGLoadString(plat::HINSTANCE instance, unsigned id, char* buffer, int size);
plat::HMENU ZGLoadMenu(plat::HINSTANCE instance, plat::ResId id);
void ZGReLoadDlg(plat::HWND dialog, plat::HINSTANCE instance, plat::ResId templateId, bool byId);
int ZGGetDlgTitle(plat::HWND dialog, plat::HINSTANCE instance, plat::ResId templateId, char* buffer,
                  int size);
// Converts count UTF-16 characters to Windows-1251 (buffer zero-filled first,
// at most size - 1 bytes); returns the length.
int ZG_WCtoMB(const char16_t* text, int count, char* buffer, int size);

// A translation dictionary.
class FsDictionary {
public:
    virtual ~FsDictionary() = default;
    virtual bool IsOpen() const = 0;
    virtual bool ConvertStr(const char* source, char* result, int size, bool cyrillicOnly) = 0;
    virtual void ConvertWindow(plat::HWND window) = 0;
    virtual const char* ConvertRCData(const char* list) = 0;
    virtual plat::HMENU ConvertMenu(plat::HMENU menu) = 0;
};

// Index record: the first two bytes of a group of dictionary lines and the
// offset of the first line seen with them.
#pragma pack(push, 1)
struct FistTwoLetter {
    unsigned char first;
    unsigned char second;
    uint32_t offset;
};
#pragma pack(pop)

// The dictionary file: lines of "source" "translation" in Windows-1251,
// sorted by the first two bytes of the escaped source; read in 512-byte
// blocks through an index of the groups seen so far.
class FsLangDictionary : public FsDictionary {
public:
    explicit FsLangDictionary(const char* fileName);
    ~FsLangDictionary() override;
    bool IsOpen() const override { return file_ != nullptr; }
    bool ConvertStr(const char* source, char* result, int size, bool cyrillicOnly) override;
    void ConvertWindow(plat::HWND window) override;
    const char* ConvertRCData(const char* list) override;
    plat::HMENU ConvertMenu(plat::HMENU menu) override;

    static constexpr int kLineSize = 4096;

private:
    // Reads the line at offset into line_ (unescaped); returns its length as
    // stored, up to and without its line feed, or -1 at the end of the file.
    long ReadLine(uint32_t offset);
    void AddIndex(unsigned char first, unsigned char second, uint32_t offset);

    std::string fileName_;
    std::unique_ptr<XFile> file_;
    uint32_t fileLength_ = 0;
    std::vector<FistTwoLetter> index_;
    char line_[kLineSize] = {};
    std::vector<char> rcData_;
};

FsDictionary* CreateDictionary(const char* fileName);
// Translates with the process dictionary (Cyrillic texts only); nonzero when
// a translation was written. source and result may be the same buffer.
int ConvertLangStr(const char* source, char* result, int size);
void ConvertLangWindow(plat::HWND window);
plat::HMENU ConvertLangMenu(plat::HMENU menu);
const char* ConvertLangRCData(const char* list);
// Replaces the process dictionary (null: none, and it is not looked for
// again); for hosts and tests that keep the dictionary elsewhere.
void SetLangDictionary(std::unique_ptr<FsDictionary> dictionary);
