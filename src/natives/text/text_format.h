// How a text native turns its key and format arguments into the finished text: the key is
// 8-bit, ints become decimal text in per-call buffers, string arguments are read at the width
// the native takes, and the argument list ends at the first null string.
#pragma once

#include <cstddef>
#include <span>

#include "core/strings.h"
#include "platform/types.h"

namespace sandbox {
class Machine;
}

inline constexpr u32 kTextKeyBytes = 256;
inline constexpr u32 kFormatTextUnits = 1024;
// The most values one text takes: the longest members of a family pass ten ints.
inline constexpr std::size_t kMaxFormatWords = 10;

// One format argument as a variant read it: an int, or the guest address of a string.
struct CFormatWord {
  bool text = false;
  u32 word = 0;
};

enum class TextWidth : u8 { kWide, kNarrow };

// False for a null key or one that cannot be read; the characters read are charged.
bool ReadTextKey(sandbox::Machine& machine, u32 address, char (&key)[kTextKeyBytes]);

// out = the key's translation with its placeholders filled from the words (the first
// kMaxFormatWords of them).
void FormatTextWords(sandbox::Machine& machine, CWideString& out, const char* key,
                     std::span<const CFormatWord> words, TextWidth width);

// What every family member does first: charges its call, reads the key and formats the
// words into out; false, with nothing formatted, when the budget is spent, the key null or
// the script cannot pay for a key it made up.
bool FormatKeyedText(sandbox::Machine& machine, u32 keyAddress,
                     std::span<const CFormatWord> words, TextWidth width, CWideString& out);

// The decimal text of value into a buffer of 12 units; answers the buffer.
const char16_t* DecimalText(i32 value, char16_t (&buffer)[12]);
