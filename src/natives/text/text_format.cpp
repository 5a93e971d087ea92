/*
 * Turns a script's key and format words into translated text. FormatKeyedText charges the call,
 * reads and admits the key, then leaves the words to FormatTextWords, which builds a list of
 * string pointers for TranslateWithArgs. The pointers lead into buffers on the stack, valid only
 * during that call.
 */
#include "natives/text/text_format.h"

#include "natives/native_calls.h"
#include "sandbox/machine.h"
#include "script/script_text_keys.h"

namespace {

// Per call: one buffer per argument, whatever its kind.
struct CFormatBuffers {
  char16_t digits[kMaxFormatWords][12] = {};
  char16_t texts[kMaxFormatWords][kFormatTextUnits + 1] = {};
  const char16_t* list[kMaxFormatWords + 1] = {};
};

bool ReadArgumentText(sandbox::Machine& machine, u32 address, TextWidth width,
                      char16_t (&text)[kFormatTextUnits + 1]) {
  if (width == TextWidth::kWide) return machine.ReadWideText(address, text, kFormatTextUnits + 1);
  // A narrow argument is read as bytes first and widened afterwards, within the same limit of 1024
  // characters and a terminator.
  char narrow[kFormatTextUnits + 1] = {};
  if (!machine.ReadText(address, narrow, sizeof(narrow))) return false;
  NarrowToWide(narrow, text, i32(kFormatTextUnits + 1));
  return true;
}

}  // namespace

bool ReadTextKey(sandbox::Machine& machine, u32 address, char (&key)[kTextKeyBytes]) {
  return address != 0 && machine.ReadText(address, key, kTextKeyBytes);
}

const char16_t* DecimalText(i32 value, char16_t (&buffer)[12]) {
  char16_t reversed[12] = {};
  // Negated as unsigned because -2147483648 has no positive i32; its sign, ten digits and
  // terminator fill exactly 12 units.
  u32 magnitude = value < 0 ? 0u - u32(value) : u32(value);
  i32 count = 0;
  do {
    reversed[count++] = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  i32 at = 0;
  if (value < 0) buffer[at++] = u'-';
  while (count > 0) buffer[at++] = reversed[--count];
  buffer[at] = 0;
  return buffer;
}

void FormatTextWords(sandbox::Machine& machine, CWideString& out, const char* key,
                     std::span<const CFormatWord> words, TextWidth width) {
  CFormatBuffers buffers;
  i32 count = 0;
  for (std::size_t k = 0; k < words.size() && k < kMaxFormatWords; ++k) {
    const CFormatWord& word = words[k];
    const char16_t* argument = nullptr;
    if (!word.text) {
      argument = DecimalText(i32(word.word), buffers.digits[k]);
    } else if (word.word != 0 && ReadArgumentText(machine, word.word, width, buffers.texts[k])) {
      argument = buffers.texts[k];
    }
    buffers.list[k] = argument;
    // The null stays in the list but is not counted: 5, a null string and 7 give a count of 1, and
    // the 7 is never looked at.
    if (!argument) break;
    ++count;
  }
  TranslateWithArgs(out, key, buffers.list, count);
}

bool FormatKeyedText(sandbox::Machine& machine, u32 keyAddress,
                     std::span<const CFormatWord> words, TextWidth width, CWideString& out) {
  if (!ChargeNativeCall(machine)) return false;
  char key[kTextKeyBytes] = {};
  if (!ReadTextKey(machine, keyAddress, key) || !AdmitScriptTextKey(machine, key)) return false;
  FormatTextWords(machine, out, key, words, width);
  return true;
}
