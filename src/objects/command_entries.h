// The commands an object offers the command panel: one entry of fifteen words per command id
// (flag words, texts, key binding, icon), kept in the panel's order in a list that refreshes
// an entry of the same id, and the list's stream form.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

struct CCommandEntry {
  u32 command = 0;       // word 0
  u32 flags1 = 0;        // word 1; a unit's: its option list has a second choice
  u32 flags2 = 0;        // word 2; a unit's: bits 4, 2 and 1 of its script's option flags
  u32 flags3 = 0;        // word 3
  u32 changes = 0;       // word 4: what the last Update changed, for the panel to redraw
  u32 flags5 = 0;        // word 5
  u32 flags6 = 0;        // word 6; 1 for a building's commands
  CWideString caption;   // word 7
  u32 value = 0;         // word 8
  CWideString title;     // word 9
  u32 keyBinding = 0;    // word 10
  CWideString description;  // word 11
  CWideString extraText;    // word 12
  i32 icon = -1;         // word 13; a unit's: the first further integer
  i32 extraValue = -1;   // word 14
};

// Below 0 when a goes first: entries with an icon before those without; equal ids with
// equal key bindings by word 8; equal flag words 1 by key binding; else the larger flag word 1.
i32 CompareCommandEntries(const CCommandEntry& a, const CCommandEntry& b);

// Bits of CCommandEntry::changes.
inline constexpr u32 kCommandEntryNew = 1u << 0;
inline constexpr u32 kCommandEntryTextsChanged = 1u << 1;
inline constexpr u32 kCommandEntryWordsChanged = 1u << 2;

class CCommandEntryList : public CSerializable {
 public:
  CCommandEntryList() = default;
  CCommandEntryList(const CCommandEntryList&) = delete;
  CCommandEntryList& operator=(const CCommandEntryList&) = delete;

  u32 GetClassId() const override { return 0; }
  // Count, grow-by (-1 on loading keeps the present one), then per entry words 0-6, the
  // caption, word 8, text 9, word 10, the description, text 12, words 13 and 14; texts as a
  // u32 length and UTF-16 units. Loading empties the list first; a count or a text beyond the
  // bytes left sets stream state 2 and keeps nothing of that entry.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  // Refreshes the entry with the template's id, marking in its word 4 what changed, or inserts
  // the template after every entry that does not compare after it.
  virtual void Update(const CCommandEntry& entry);
  // 1 when an entry has the command id.
  i32 Contains(u32 command) const;

  i32 GetSize() const { return entries.GetSize(); }
  i32 GetGrowBy() const { return entries.GetGrowBy(); }
  void SetSize(i32 size, i32 growBy = -1) { entries.SetSize(size, growBy); }
  void RemoveAll() { entries.RemoveAll(); }
  const CCommandEntry& operator[](i32 i) const { return entries[i]; }
  // For the interface's own entries and its refresh, which write words in place.
  CCommandEntry& At(i32 i) { return entries[i]; }
  void RemoveAt(i32 i) { entries.RemoveAt(i); }
  // The list in the comparator's order again (a stable insertion, so equal entries keep theirs).
  void Sort();

 private:
  void InsertSorted(const CCommandEntry& entry);

  CGrowArray<CCommandEntry, CUnsavedRecordTraits<CCommandEntry>> entries;
};

// The key bound to a command id in the global key-binding table; 0 while the interface does
// not serve it.
class ICommandKeys {
 public:
  virtual ~ICommandKeys() = default;
  virtual u32 KeyBinding(u32 command) {
    (void)command;
    return 0;
  }
};
extern CServiceSlot<ICommandKeys> commandKeys;
