#pragma once
// Modifier program files from text listings, and running one program on a
// sample line.
//
// Listing, one item a line ('#' starts a comment):
//   title NUMBER "TEXT" NUMBER BYTE   a title record
//   program TYPE                      starts a program (C integer syntax)
//   WORD ...                          code words of the program, in hex
//   const "TEXT"                      a constant ("\"" and "\\" escaped)
//   const null                        an absent constant
//   tag NUMBER                        the file tag (0 when not given)
#include <cstdint>
#include <string>

#include "text/engine/te_interpret.h"

struct BssListing {
    PArray<TeSSymTitle> titles{0, 1, true};
    PArray<TeSSymIntr> programs{0, 1, true};
    int16_t tag = 0;
};

// False with a message naming the line when the listing cannot be read.
bool AssembleBss(const std::string& listing, BssListing& out, std::string& error);

// Writes a modifier program file into a new empty file; false when it could
// not be written whole.
bool WriteModifierProgramsFile(const std::string& file, const PArray<TeSSymTitle>& titles,
                               const PArray<TeSSymIntr>& programs, int16_t tag);
// richtext bss-asm LISTING OUT.bss
int BssAsmCommand(const char* listing, const char* out);
// richtext bss FILE TYPE font|coord begin|end
int BssRunCommand(const char* file, const char* type, const char* mode, const char* which);
