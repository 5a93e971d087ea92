// The commands an object or a whole selection offers the command panels: one entry of fifteen
// words per command button (its flags, texts, sort key and button skins), merged object by
// object so that a selection's objects agree about each command, sorted into button order, and
// the list's stream form.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/strings.h"
#include "platform/types.h"

struct CCommandEntry {
  u32 command = 2;               // word 0
  u32 hasOptions = 0;            // word 1: the command offers two or more options
  u32 reserved = 0;              // word 2
  u32 advancedOnly = 0;          // word 3: shown only in the interface's advanced mode
  u32 mixed = 0;                 // word 4: the merged objects stand on different options
  u32 hidden = 0;                // word 5: no button; kept only while every object has it
  u32 available = 0;             // word 6: the command can be given now by one object at least
  CWideString optionText;        // word 7: the current option's caption
  i32 parameter = 0;             // word 8: the command's argument
  CWideString title;             // word 9: the command's own name, shown while mixed
  i32 sortKey = -1;              // word 10
  CWideString optionDescription; // word 11
  CWideString titleDescription;  // word 12
  i32 optionSkin = -1;           // word 13: the current option's button picture, -1 a text button
  i32 titleSkin = -1;            // word 14: the picture while mixed, -1 none
};

// True when a goes before b: picture entries before text entries, entries with options first,
// then by sort key, command id and parameter. A total order, so sorting is the same everywhere.
bool CompareCommandEntries(const CCommandEntry& a, const CCommandEntry& b);

class CCommandEntryList : public CSerializable {
 public:
  CCommandEntryList() = default;
  CCommandEntryList(const CCommandEntryList&) = delete;
  CCommandEntryList& operator=(const CCommandEntryList&) = delete;

  u32 GetClassId() const override { return 0; }
  // Count, grow-by (0xFFFFFFFF on loading keeps the present one), then per entry words 0-6,
  // the option text, the parameter, the title, the sort key, the two descriptions and the two
  // skins; texts as a u32 length and UTF-16 units. Loading empties the list first; a count or a
  // text beyond the bytes left sets stream state 2 and leaves the list empty.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  // Merges one object's entry: a new command is appended; for a known one the hidden flag stays
  // only while both have it, the available flag comes with either, differing options make it
  // mixed, and a command that carries its parameter keeps one entry per distinct parameter.
  void Update(const CCommandEntry& entry);
  // The index of the first entry with the command id, or -1.
  i32 Find(u32 command) const;
  i32 Contains(u32 command) const { return Find(command) >= 0 ? 1 : 0; }

  i32 GetSize() const { return entries.GetSize(); }
  i32 GetGrowBy() const { return entries.GetGrowBy(); }
  void SetSize(i32 size, i32 growBy = -1) { entries.SetSize(size, growBy); }
  void RemoveAll() { entries.RemoveAll(); }
  const CCommandEntry& operator[](i32 i) const { return entries[i]; }
  // For the interface's own entries, its refresh and the panels, which write words in place.
  CCommandEntry& At(i32 i) { return entries[i]; }
  void RemoveAt(i32 i) { entries.RemoveAt(i); }
  // Moves the entry to the end of the list, the later ones moving up one place.
  void MoveToEnd(i32 i);
  // Into button order; entries that compare equal keep their list order.
  void Sort();

 private:
  CGrowArray<CCommandEntry, CUnsavedRecordTraits<CCommandEntry>> entries;
};
