// The command-entry list: refreshing and ordering its entries, and its stream form.
#include "objects/command_entries.h"

#include "core/stream.h"
#include "core/strings.h"

CServiceSlot<ICommandKeys> commandKeys("command keys");

namespace {

// Words 0-6, a length and words 8, 10, 13 and 14 at least, and four text lengths.
constexpr u32 kMinCommandEntryBytes = 7 * 4 + 4 * 4 + 4 * 4;
constexpr u32 kMaxCommandText = 0x10000;

i32 CompareWords(u32 a, u32 b) { return a < b ? -1 : a > b ? 1 : 0; }

bool SameTexts(const CCommandEntry& a, const CCommandEntry& b) {
  return a.caption == b.caption && a.title == b.title && a.description == b.description &&
         a.extraText == b.extraText;
}

bool SameWords(const CCommandEntry& a, const CCommandEntry& b) {
  return a.flags1 == b.flags1 && a.flags2 == b.flags2 && a.flags3 == b.flags3 &&
         a.flags5 == b.flags5 && a.flags6 == b.flags6 && a.value == b.value &&
         a.keyBinding == b.keyBinding && a.icon == b.icon && a.extraValue == b.extraValue;
}

void ReadWord(CStream& stream, u32& word) { stream.ReadU32(word); }

void ReadWord(CStream& stream, i32& word) {
  u32 raw = 0;
  stream.ReadU32(raw);
  word = i32(raw);
}

void ReadText(CStream& stream, CWideString& text) { stream.ReadString(text, kMaxCommandText); }

}  // namespace

i32 CompareCommandEntries(const CCommandEntry& a, const CCommandEntry& b) {
  const bool aIcon = a.icon >= 0;
  const bool bIcon = b.icon >= 0;
  if (aIcon != bIcon) return aIcon ? -1 : 1;
  if (a.command == b.command && a.keyBinding == b.keyBinding) return CompareWords(a.value, b.value);
  if (a.flags1 == b.flags1) return CompareWords(a.keyBinding, b.keyBinding);
  return a.flags1 > b.flags1 ? -1 : 1;
}

void CCommandEntryList::InsertSorted(const CCommandEntry& entry) {
  i32 at = 0;
  while (at < entries.GetSize() && CompareCommandEntries(entries[at], entry) <= 0) ++at;
  entries.InsertAt(at, entry);
}

void CCommandEntryList::Update(const CCommandEntry& entry) {
  for (i32 i = 0; i < entries.GetSize(); ++i) {
    if (entries[i].command != entry.command) continue;
    u32 changes = 0;
    if (!SameTexts(entries[i], entry)) changes |= kCommandEntryTextsChanged;
    if (!SameWords(entries[i], entry)) changes |= kCommandEntryWordsChanged;
    if (changes == 0) return;
    entries[i] = entry;
    entries[i].changes = changes;
    const bool inOrder = (i == 0 || CompareCommandEntries(entries[i - 1], entries[i]) <= 0) &&
                         (i + 1 == entries.GetSize() || CompareCommandEntries(entries[i], entries[i + 1]) <= 0);
    if (inOrder) return;
    CCommandEntry moved = entries[i];
    entries.RemoveAt(i);
    InsertSorted(moved);
    return;
  }
  CCommandEntry added = entry;
  added.changes = kCommandEntryNew;
  InsertSorted(added);
}

void CCommandEntryList::Sort() {
  for (i32 i = 1; i < entries.GetSize(); ++i) {
    for (i32 j = i; j > 0 && CompareCommandEntries(entries[j - 1], entries[j]) > 0; --j) {
      CCommandEntry earlier = entries[j - 1];
      entries[j - 1] = entries[j];
      entries[j] = earlier;
    }
  }
}

i32 CCommandEntryList::Contains(u32 command) const {
  for (const CCommandEntry& entry : entries)
    if (entry.command == command) return 1;
  return 0;
}

bool CCommandEntryList::Save(CStream& stream) {
  WriteArrayHeader(stream, u32(entries.GetSize()), u32(entries.GetGrowBy()));
  for (const CCommandEntry& e : entries) {
    for (u32 word : {e.command, e.flags1, e.flags2, e.flags3, e.changes, e.flags5, e.flags6})
      stream.WriteU32(word);
    WriteWideString(stream, e.caption);
    stream.WriteU32(e.value);
    WriteWideString(stream, e.title);
    stream.WriteU32(e.keyBinding);
    WriteWideString(stream, e.description);
    WriteWideString(stream, e.extraText);
    stream.WriteU32(u32(e.icon));
    stream.WriteU32(u32(e.extraValue));
  }
  return true;
}

bool CCommandEntryList::Load(CStream& stream) {
  entries.RemoveAll();
  u32 count = 0;
  u32 growBy = 0;
  if (!ReadArrayHeader(stream, kMinCommandEntryBytes, count, growBy)) return true;
  if (growBy != 0xFFFFFFFFu) entries.SetSize(0, i32(growBy));
  for (u32 i = 0; i < count; ++i) {
    CCommandEntry e;
    e.command = 2;
    e.keyBinding = 0xFFFFFFFFu;
    for (u32* word : {&e.command, &e.flags1, &e.flags2, &e.flags3, &e.changes, &e.flags5, &e.flags6})
      ReadWord(stream, *word);
    ReadText(stream, e.caption);
    ReadWord(stream, e.value);
    ReadText(stream, e.title);
    ReadWord(stream, e.keyBinding);
    ReadText(stream, e.description);
    ReadText(stream, e.extraText);
    ReadWord(stream, e.icon);
    ReadWord(stream, e.extraValue);
    if (!stream.IsGood()) {
      stream.SetState(kStreamFailed);
      return true;
    }
    entries.Add(e);
  }
  return true;
}
