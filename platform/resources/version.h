#pragma once
// Version blocks of libraries, read the way the platform's version functions
// read them: the size, a copy of the block, and queries by path ("\" for the
// fixed record, "\VarFileInfo\Translation", "\StringFileInfo\<table>\<name>").
//
// The block handed out holds the binary version block followed by the 8-bit
// (ANSI code page) copies of its string values, so that string queries can
// return texts that live as long as the caller's block.
#include <cstdint>
#include <string>

#include "platform/resources/resources.h"

namespace plat {

// The fixed record at "\".
struct FixedFileInfo {
    uint32_t signature; // 0xFEEF04BD
    uint32_t structVersion;
    uint32_t fileVersionMS, fileVersionLS;
    uint32_t productVersionMS, productVersionLS;
    uint32_t fileFlagsMask, fileFlags;
    uint32_t fileOS, fileType, fileSubtype;
    uint32_t fileDateMS, fileDateLS;
};
static_assert(sizeof(FixedFileInfo) == 52);

// Error codes of the version functions.
enum : uint32_t { kErrorFileNotFound = 2, kErrorResourceTypeNotFound = 1813 };

// The size of the block for a library file; 0 when the file has no version
// resource (error then tells why).
uint32_t GetFileVersionInfoSize(const char* fileName, uint32_t* error = nullptr);
// Copies the block into data (at most size bytes); false when there is none
// or size is too small.
bool GetFileVersionInfo(const char* fileName, uint32_t size, void* data);
// The same for a module's own block (libraries linked into one program share
// a file but keep their own blocks).
uint32_t GetModuleVersionInfoSize(HINSTANCE module);
bool GetModuleVersionInfo(HINSTANCE module, uint32_t size, void* data);
// Looks a path up in a block; value points into the block and length is in
// bytes for binary values and in characters (with the terminator) for texts.
bool VerQueryValue(const void* block, const char* subBlock, const void** value, unsigned* length);
// The name of a language id, e.g. "Russian" for 0x419; "Language Neutral" for
// unknown ids. Returns the length copied (at most size - 1).
unsigned VerLanguageName(uint32_t language, char* buffer, unsigned size);

} // namespace plat
