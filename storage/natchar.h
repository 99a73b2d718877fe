#pragma once
// National characters: classification, case change and comparison of texts in
// the system's code page (Windows Cyrillic, 1251), and the keyboard-layout
// conversion between the US English and the Russian layout.
//
// Case change covers a-z and the Cyrillic block А-я (0xC0-0xFF) only: Ё and ё
// (0xA8, 0xB8) and the other letters of 0x80-0xBF keep their case, as the
// stored texts expect.
#include <cstddef>
#include <string>

// Class bits of CharType.
enum : unsigned char {
    CT_SPACE = 1,    // white space
    CT_DIGIT = 2,    // decimal digit
    CT_UPPER = 4,    // upper-case letter (also [ \ ] ^ _)
    CT_LOWER = 8,    // lower-case letter
    CT_HEX = 16,     // hexadecimal digit
    CT_CONTROL = 32, // control character
    CT_PUNCT = 64,   // punctuation
    CT_BLANK = 128,  // the blank itself
};

// The class byte of a code.
unsigned char CharType(unsigned char c);
// a-z and а-я up by one case; everything else unchanged.
unsigned char ToUpper(unsigned char c);
// A-Z and А-Я down by one case; everything else unchanged.
unsigned char ToLover(unsigned char c);

// Case change in place; returns the number of characters.
size_t NationalToUpper(char* text);
size_t NationalToUpper(std::string& text);
size_t NationalToLower(char* text);
size_t NationalToLower(std::string& text);

// True when both are empty; false when the lengths differ; otherwise bytewise
// equality, or (without caseSensitive) equality of the lowered texts.
bool AreStringsEq(const std::string& a, const std::string& b, bool caseSensitive);

// The character the key of a US layout character gives on the Russian layout
// (codes 32-127); other codes unchanged.
unsigned char ToRus(unsigned char c);
// The US layout key (32-128) whose Russian character is c; c unchanged when no
// key gives it.
unsigned char ToLat(unsigned char c);
