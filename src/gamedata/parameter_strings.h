// The length-prefixed 8-bit strings of parameter files, read into owned buffers with the
// length checked against the bytes left.
#pragma once

#include "platform/types.h"

class CStream;

// No string in a parameter file is longer; longer lengths fail the stream.
inline constexpr u32 kMaxParameterStringLength = 1u << 16;

// A u32 length, then the bytes. Length 0, a refused length or a failed read give null; the
// stream state tells the caller which.
char* ReadParameterString(CStream& stream);
void WriteParameterString(CStream& stream, const char* text);
// A copy in a new buffer; null stays null.
char* CopyParameterString(const char* text);
void FreeParameterString(char*& text);
// A count that the bytes left can hold at minBytes each and that stays below cap; any other
// count fails the stream and reads as 0.
u32 CheckParameterCount(CStream& stream, u32 count, u32 minBytes, u32 cap);
// A signed list count as the stream holds it: 0 or less is an empty list, a positive count is
// checked as above.
i32 ReadParameterListCount(CStream& stream, u32 minBytes, u32 cap);
