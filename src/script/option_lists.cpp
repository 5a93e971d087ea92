// Function option lists read from a class's data image, with the answers for functions
// without a body and for a current choice outside the list.
#include "script/option_lists.h"

#include "core/translation.h"

namespace {

// A descriptor is a header of four words (choice count, variable offset, extra, flags) followed by
// 12-byte entries. Entry 2 starts at 16 + 2 * 12 = 40 bytes from the descriptor.
constexpr u32 kHeaderBytes = 16;
constexpr u32 kEntryBytes = 12;
constexpr i32 kNoValue = -1;

CWideString UnknownChoiceText() { return CWideString(u"???"); }

}  // namespace

CFunctionOptions::CFunctionOptions(const sandbox::GuestMemory& memory, u32 dataBase,
                                   u32 dataSize, bool hasBody, u32 descriptorOffset)
    : memory(memory),
      dataBase(dataBase),
      dataSize(dataSize),
      hasBody(hasBody),
      descriptor(descriptorOffset) {
  // Without a body the descriptor is not read, and the getters give their empty answers.
  if (!hasBody) return;
  count = HeaderWord(0);
  variableOffset = HeaderWord(4);
}

bool CFunctionOptions::Word(u32 offset, u32& value) const {
  // Subtracts instead of adding so that a large offset cannot wrap. With dataSize 10, offset 7
  // leaves 3 bytes and is refused.
  if (offset > dataSize || dataSize - offset < 4) return false;
  u8 bytes[4];
  if (!memory.HostRead(dataBase + offset, bytes, 4)) return false;
  // Puts the word together lowest byte first, whatever the host's byte order.
  value = u32(bytes[0]) | u32(bytes[1]) << 8 | u32(bytes[2]) << 16 | u32(bytes[3]) << 24;
  return true;
}

u32 CFunctionOptions::HeaderWord(u32 field) const {
  u32 value = 0;
  // A field that cannot be read counts as 0.
  return descriptor <= 0xFFFFFFFFu - field && Word(descriptor + field, value) ? value : 0;
}

bool CFunctionOptions::CurrentEntry(u32 data, u32& entry) const {
  // A plain function has entry 0 as its current one, without a look at its variable.
  if (IsPlain()) {
    entry = 0;
    return true;
  }
  u32 k = 0;
  // The choice is stored in the object's own data. It is compared unsigned, so a negative value is
  // refused like one that is too large.
  if (!memory.Read32(data + variableOffset, k) || k >= count) return false;
  entry = k;
  return true;
}

CWideString CFunctionOptions::EntryText(u32 entry, Field field) const {
  // Computed in 64 bits so that a large entry number is caught by the range check below and does
  // not wrap.
  const u64 at = u64(descriptor) + kHeaderBytes + u64(entry) * kEntryBytes + field;
  u32 key = 0;
  if (at > 0xFFFFFFFFu || !Word(u32(at), key) || key >= dataSize) return CWideString();
  char text[kMaxKeyLength];
  // The key may lie near the end of the image, so the read stops there or at kMaxKeyLength. A key
  // without a terminator inside that room gives empty text.
  const u32 room = dataSize - key < kMaxKeyLength ? dataSize - key : kMaxKeyLength;
  if (!memory.HostRead(dataBase + key, text, room)) return CWideString();
  for (u32 i = 0; i < room; ++i) {
    if (text[i] == 0) return i == 0 ? CWideString() : Translate(text);
  }
  return CWideString();
}

i32 CFunctionOptions::EntryValue(u32 entry) const {
  const u64 at = u64(descriptor) + kHeaderBytes + u64(entry) * kEntryBytes + kValueField;
  u32 offset = 0;
  u32 value = 0;
  // Two steps: the entry's field holds an offset into the image, and the value sits at that
  // offset.
  if (at > 0xFFFFFFFFu || !Word(u32(at), offset) || !Word(offset, value)) return kNoValue;
  return i32(value);
}

i32 CFunctionOptions::GetOptionIndex(u32 data) const {
  u32 entry = 0;
  return hasBody && CurrentEntry(data, entry) ? i32(entry) : -1;
}

CWideString CFunctionOptions::GetCurrentOptionText(u32 data) const {
  if (!hasBody) return CWideString();
  u32 entry = 0;
  return CurrentEntry(data, entry) ? EntryText(entry, kTextField) : UnknownChoiceText();
}

CWideString CFunctionOptions::GetCurrentOptionDescription(u32 data) const {
  if (!hasBody) return CWideString();
  u32 entry = 0;
  return CurrentEntry(data, entry) ? EntryText(entry, kDescriptionField) : UnknownChoiceText();
}

i32 CFunctionOptions::GetCurrentOptionValue(u32 data) const {
  u32 entry = 0;
  return hasBody && CurrentEntry(data, entry) ? EntryValue(entry) : kNoValue;
}

bool CFunctionOptions::GetOptionText(u32 index, CWideString& text) const {
  text = CWideString();
  if (!hasBody) return true;
  // A plain function has index 0 alone; otherwise valid indices run from 0 to count - 1.
  if (IsPlain() ? index != 0 : index >= count) return false;
  text = EntryText(index, kTextField);
  return true;
}

CWideString CFunctionOptions::GetTitle() const {
  // The entry after the last choice describes the function itself: with 3 choices, 0 to 2, it is
  // entry 3. GetDescription and GetValue read the same entry.
  return hasBody ? EntryText(count, kTextField) : CWideString();
}

CWideString CFunctionOptions::GetDescription() const {
  return hasBody ? EntryText(count, kDescriptionField) : CWideString();
}

i32 CFunctionOptions::GetValue() const { return hasBody ? EntryValue(count) : kNoValue; }

u32 CFunctionOptions::GetExtra() const { return hasBody ? HeaderWord(8) : 0; }

u32 CFunctionOptions::GetFlags() const { return hasBody ? HeaderWord(12) : 0; }
