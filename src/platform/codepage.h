// Narrow text in the system code page (Windows-1252 unless set otherwise) and its conversion
// to and from UTF-16, plus locale-independent case folding.
#pragma once

#include "platform/types.h"

namespace platform {

// Both convert up to the first terminator (or `length` units when length >= 0), write at most
// `capacity` units including a terminator, and return the units written without the terminator.
// Characters the target cannot hold become '-'. A null output only counts.
i32 NarrowToWide(const char* text, i32 length, char16_t* out, i32 capacity);
i32 WideToNarrow(const char16_t* text, i32 length, char* out, i32 capacity);

// One character each; for texts longer than a buffer convert in pieces.
char16_t NarrowCharToWide(char c);
char WideCharToNarrow(char16_t c);  // '-' when unmappable

// ASCII-only folding, as the C runtime does in the "C" locale: used for name hashes and key
// comparison, whose results are stored in files and must not depend on the host.
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
inline char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Folding for matching file names on disk: ASCII plus the Latin letters of the code page.
char16_t FoldForFileName(char16_t c);

}  // namespace platform
