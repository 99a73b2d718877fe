#pragma once
// The version block of a module or library file: the fixed record (file and
// product versions, type, subtype, date) and the string values of the block's
// own language and code page or of any other.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/resources/resources.h"
#include "platform/resources/version.h"

// Raised when a file has no version block; the text is the system error code.
class FsVersionInfoError : public std::runtime_error {
public:
    explicit FsVersionInfoError(long code) : std::runtime_error(std::to_string(code)), code(code) {}
    long code;
};

// The file date of the fixed record.
struct FsFileTime {
    uint32_t low = 0;
    uint32_t high = 0;
};

class FsModuleVersionInfo {
public:
    // The module's own block; FsVersionInfoError when it has none.
    explicit FsModuleVersionInfo(plat::HINSTANCE module);
    explicit FsModuleVersionInfo(const char* fileName);
    ~FsModuleVersionInfo() = default;
    FsModuleVersionInfo(const FsModuleVersionInfo&) = delete;
    FsModuleVersionInfo& operator=(const FsModuleVersionInfo&) = delete;

    // True when the data, the fixed record and the translation table were all found.
    bool Init(const char* fileName);

    // A string value of the block: translation 0 uses the block's own
    // language and code page. False (text untouched) when it is missing.
    bool GetInfoString(const char* name, const char*& text, uint32_t translation = 0) const;
    bool GetFileDescription(const char*& text, uint32_t translation = 0) const;
    bool GetFileVersion(const char*& text, uint32_t translation = 0) const;
    bool GetInternalName(const char*& text, uint32_t translation = 0) const;
    bool GetLegalCopyright(const char*& text, uint32_t translation = 0) const;
    bool GetOriginalFilename(const char*& text, uint32_t translation = 0) const;
    bool GetProductName(const char*& text, uint32_t translation = 0) const;
    bool GetProductVersion(const char*& text, uint32_t translation = 0) const;
    bool GetSpecialBuild(const char*& text, uint32_t translation = 0) const;

    static std::string GetLanguageName(uint32_t language);
    // The subtype: drivers 0-8 as they are, other drivers 9; fonts 0, 1, 2 as
    // 10, 11, 12, other fonts 13; other types the subtype itself.
    uint32_t GetFileSubType() const;
    FsFileTime GetFileDate() const;

    bool IsValid() const { return data_ != nullptr; }
    // Language id in the high word, code page in the low word.
    uint32_t Translation() const { return translation_; }
    // The fixed record; null without version data.
    const plat::FixedFileInfo* FixedInfo() const { return fixed_; }

private:
    // Takes the block (size bytes, filled by fill) and finds its parts.
    template <class Fill>
    bool Load(uint32_t size, uint32_t error, Fill fill);

    std::unique_ptr<uint8_t[]> data_;
    uint32_t translation_ = 0;
    const plat::FixedFileInfo* fixed_ = nullptr;
};
