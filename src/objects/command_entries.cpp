// The command-entry list: merging the entries of a selection's objects, their button order, and
// the stream form.
#include "objects/command_entries.h"

#include <algorithm>

#include "core/stream.h"
#include "core/strings.h"
#include "objects/command_definitions.h"

namespace {

// Words 0-6, the parameter, the sort key and the two skins at least, and four text lengths.
constexpr u32 kMinCommandEntryBytes = 7 * 4 + 4 * 4 + 4 * 4;
constexpr u32 kMaxCommandText = 0x10000;
// The shortcut definition's parameter kind of a command that carries the entry's parameter.
constexpr u8 kParameterFromEntry = 2;

void ReadWord(CStream& stream, u32& word) { stream.ReadU32(word); }

// Signed words travel as their unsigned bit pattern, so a skin of -1 is stored as 0xFFFFFFFF and
// read back as -1.
void ReadWord(CStream& stream, i32& word) {
  u32 raw = 0;
  stream.ReadU32(raw);
  word = i32(raw);
}

void ReadText(CStream& stream, CWideString& text) { stream.ReadString(text, kMaxCommandText); }

// Hidden only while both are, available once either is.
void MergeFlags(CCommandEntry& into, const CCommandEntry& from) {
  // The flags are compared as zero or non-zero. When both sides agree, the stored value stays as
  // it is.
  if ((from.hidden == 0) != (into.hidden == 0)) into.hidden = 0;
  if ((from.available == 0) != (into.available == 0)) into.available = 1;
}

// A command without a definition counts as carrying no parameter. With the default definitions,
// command 8 carries one (kind 2) and command 16 does not (kind 1).
bool CarriesParameter(u32 command) {
  const CommandDefinition* definition = FindShortcut(i32(command));
  return definition != nullptr && definition->parameterKind == kParameterFromEntry;
}

}  // namespace

// Each test decides only when the two sides differ, so a picture entry with sort key 5 still goes
// before a text entry with sort key 1. Entries equal in all five respects answer false both ways,
// as a sort predicate must.
bool CompareCommandEntries(const CCommandEntry& a, const CCommandEntry& b) {
  const bool aPicture = a.optionSkin >= 0, bPicture = b.optionSkin >= 0;
  if (aPicture != bPicture) return aPicture;
  const bool aOptions = a.hasOptions != 0, bOptions = b.hasOptions != 0;
  if (aOptions != bOptions) return aOptions;
  if (a.sortKey != b.sortKey) return a.sortKey < b.sortKey;
  if (a.command != b.command) return a.command < b.command;
  return a.parameter < b.parameter;
}

i32 CCommandEntryList::Find(u32 command) const {
  for (i32 i = 0; i < entries.GetSize(); ++i)
    if (entries[i].command == command) return i;
  return -1;
}

// Find gives the first entry of the command, and the reference to it is not used after an Add,
// which may move the array's storage.
void CCommandEntryList::Update(const CCommandEntry& entry) {
  const i32 found = Find(entry.command);
  if (found < 0) {
    entries.Add(entry);
    return;
  }
  CCommandEntry& known = entries[found];
  MergeFlags(known, entry);
  if (known.hasOptions && !known.mixed) {
    // Options are told apart by picture and caption. Once set, mixed is not cleared by later
    // merges.
    if (entry.optionSkin != known.optionSkin || !(entry.optionText == known.optionText)) known.mixed = 1;
    return;
  }
  // If command 8 is known with parameter 1 and arrives with 3, it goes on to get a second entry;
  // command 16 would keep its single entry and the first parameter.
  if (entry.parameter == known.parameter || !CarriesParameter(entry.command)) return;
  // One entry per distinct parameter: a parameter seen before merges into its own entry.
  for (i32 i = found + 1; i < entries.GetSize(); ++i) {
    if (entries[i].command != entry.command || entries[i].parameter != entry.parameter) continue;
    MergeFlags(entries[i], entry);
    return;
  }
  entries.Add(entry);
}

void CCommandEntryList::MoveToEnd(i32 i) {
  // The last entry is already in place. On an empty list the bound is -1, so every index is
  // refused.
  if (i < 0 || i >= entries.GetSize() - 1) return;
  // The copy must be taken before the removal shifts the later entries down. Moving index 0 of A,
  // B, C gives B, C, A.
  CCommandEntry moved = entries[i];
  entries.RemoveAt(i);
  entries.Add(moved);
}

void CCommandEntryList::Sort() {
  std::stable_sort(entries.begin(), entries.begin() + entries.GetSize(), CompareCommandEntries);
}

// The field order here is the stream layout and has to stay in step with Load; the texts stand
// between the words, not after them.
bool CCommandEntryList::Save(CStream& stream) {
  WriteArrayHeader(stream, u32(entries.GetSize()), u32(entries.GetGrowBy()));
  for (const CCommandEntry& e : entries) {
    for (u32 word : {e.command, e.hasOptions, e.reserved, e.advancedOnly, e.mixed, e.hidden, e.available})
      stream.WriteU32(word);
    WriteWideString(stream, e.optionText);
    stream.WriteU32(u32(e.parameter));
    WriteWideString(stream, e.title);
    stream.WriteU32(u32(e.sortKey));
    WriteWideString(stream, e.optionDescription);
    WriteWideString(stream, e.titleDescription);
    stream.WriteU32(u32(e.optionSkin));
    stream.WriteU32(u32(e.titleSkin));
  }
  return true;
}

bool CCommandEntryList::Load(CStream& stream) {
  entries.RemoveAll();
  u32 count = 0;
  u32 growBy = 0;
  // Passes the smallest possible entry, 60 bytes with four empty texts, as the measure for the
  // count. A refused header still answers true, so callers must look at the stream state to notice
  // a failure.
  if (!ReadArrayHeader(stream, kMinCommandEntryBytes, count, growBy)) return true;
  if (growBy != 0xFFFFFFFFu) entries.SetSize(0, i32(growBy));
  for (u32 i = 0; i < count; ++i) {
    CCommandEntry e;
    for (u32* word : {&e.command, &e.hasOptions, &e.reserved, &e.advancedOnly, &e.mixed, &e.hidden, &e.available})
      ReadWord(stream, *word);
    ReadText(stream, e.optionText);
    ReadWord(stream, e.parameter);
    ReadText(stream, e.title);
    ReadWord(stream, e.sortKey);
    ReadText(stream, e.optionDescription);
    ReadText(stream, e.titleDescription);
    ReadWord(stream, e.optionSkin);
    ReadWord(stream, e.titleSkin);
    // Tested once after the whole entry, before it is added, so half-read fields never reach the
    // list.
    if (!stream.IsGood()) {
      // A damaged list never loads in part.
      entries.RemoveAll();
      stream.SetState(kStreamFailed);
      return true;
    }
    entries.Add(e);
  }
  return true;
}
