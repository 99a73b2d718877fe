/*
 * Reads a version resource into one owned buffer and answers queries from it. Both constructors
 * end in Load, which fetches the block, finds the fixed record and notes the first language and
 * code page pair. A missing block throws, while any other failure in a constructor leaves an
 * object without data. The named getters go through GetInfoString, and the texts they hand out,
 * like the fixed record, point into the buffer and live no longer than it does.
 */
#include "system/version_info.h"

#include <cstdio>
#include <cstring>

FsModuleVersionInfo::FsModuleVersionInfo(plat::HINSTANCE module) {
    bool ok =
        Load(plat::GetModuleVersionInfoSize(module), plat::kErrorResourceTypeNotFound,
             [&](uint32_t size, uint8_t* data) { return plat::GetModuleVersionInfo(module, size, data); });
    // The fixed record lies inside the buffer, so both are dropped together; a pointer kept after
    // the reset would dangle.
    if (!ok) {
        data_.reset();
        fixed_ = nullptr;
    }
}

FsModuleVersionInfo::FsModuleVersionInfo(const char* fileName) {
    if (!Init(fileName)) {
        data_.reset();
        fixed_ = nullptr;
    }
}

bool FsModuleVersionInfo::Init(const char* fileName) {
    uint32_t error = 0;
    uint32_t size = plat::GetFileVersionInfoSize(fileName, &error);
    return Load(size, error,
                [&](uint32_t n, uint8_t* data) { return plat::GetFileVersionInfo(fileName, n, data); });
}

template <class Fill>
bool FsModuleVersionInfo::Load(uint32_t size, uint32_t error, Fill fill) {
    if (size == 0) throw FsVersionInfoError(long(error));
    data_.reset(new uint8_t[size]);
    if (!fill(size, data_.get())) return false;
    const void* value = nullptr;
    unsigned length = 0;
    // The root block "\" is the fixed record. The length is checked before the cast so that a
    // shorter block is never read as a whole record.
    if (!plat::VerQueryValue(data_.get(), "\\", &value, &length) || length < sizeof(plat::FixedFileInfo))
        return false;
    fixed_ = static_cast<const plat::FixedFileInfo*>(value);
    if (!plat::VerQueryValue(data_.get(), "\\VarFileInfo\\Translation", &value, &length) || length < 4)
        return false;
    const uint8_t* t = static_cast<const uint8_t*>(value);
    // The pair is two little-endian 16-bit words, put together byte by byte so that alignment does
    // not matter. Bytes 19 04 E3 04 give language 0x0419 and code page 0x04E3, hence 0x041904E3.
    uint32_t language = uint32_t(t[0] | t[1] << 8), codePage = uint32_t(t[2] | t[3] << 8);
    translation_ = language << 16 | codePage;
    return true;
}

bool FsModuleVersionInfo::GetInfoString(const char* name, const char*& text, uint32_t translation) const {
    if (!data_ || !name) return false;
    char path[256];
    // The table's key is eight hex digits with leading zeros, language first: 0x041904E3 asks for
    // "\StringFileInfo\041904e3\FileVersion".
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%08lx\\%s",
                  static_cast<unsigned long>(translation ? translation : translation_), name);
    const void* value = nullptr;
    unsigned length = 0;
    if (!plat::VerQueryValue(data_.get(), path, &value, &length)) return false;
    text = static_cast<const char*>(value);
    return true;
}

bool FsModuleVersionInfo::GetFileDescription(const char*& t, uint32_t tr) const {
    return GetInfoString("FileDescription", t, tr);
}
bool FsModuleVersionInfo::GetFileVersion(const char*& t, uint32_t tr) const {
    return GetInfoString("FileVersion", t, tr);
}
bool FsModuleVersionInfo::GetInternalName(const char*& t, uint32_t tr) const {
    return GetInfoString("InternalName", t, tr);
}
bool FsModuleVersionInfo::GetLegalCopyright(const char*& t, uint32_t tr) const {
    return GetInfoString("LegalCopyright", t, tr);
}
bool FsModuleVersionInfo::GetOriginalFilename(const char*& t, uint32_t tr) const {
    return GetInfoString("OriginalFilename", t, tr);
}
bool FsModuleVersionInfo::GetProductName(const char*& t, uint32_t tr) const {
    return GetInfoString("ProductName", t, tr);
}
bool FsModuleVersionInfo::GetProductVersion(const char*& t, uint32_t tr) const {
    return GetInfoString("ProductVersion", t, tr);
}
bool FsModuleVersionInfo::GetSpecialBuild(const char*& t, uint32_t tr) const {
    return GetInfoString("SpecialBuild", t, tr);
}

std::string FsModuleVersionInfo::GetLanguageName(uint32_t language) {
    char name[128];
    plat::VerLanguageName(language, name, sizeof name);
    return name;
}

uint32_t FsModuleVersionInfo::GetFileSubType() const {
    if (!fixed_) return 0;
    uint32_t subtype = fixed_->fileSubtype;
    // Drivers end up in 0-9 and fonts in 10-13, so these two never collide; the raw subtype of
    // another type may equal either.
    switch (fixed_->fileType) {
    case 3: // driver
        return subtype <= 8 ? subtype : 9;
    case 4: // font
        return subtype <= 2 ? 10 + subtype : 13;
    default: return subtype;
    }
}

FsFileTime FsModuleVersionInfo::GetFileDate() const {
    if (!fixed_) return {};
    // FsFileTime declares low before high, so the LS half goes first.
    return {fixed_->fileDateLS, fixed_->fileDateMS};
}
