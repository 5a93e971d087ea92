// The saved games of one save category as the save and load dialogs list them: found in the
// category's folder, sorted (dialog saves by number, the quick-save ring oldest first, then the
// autosave), shown in a list box with the newest marked, and written out as "_files_.txt", a
// plain listing for the player that the program itself never reads.
#pragma once

#include <vector>

#include "core/grow_array.h"
#include "core/string_arrays.h"
#include "core/strings.h"
#include "platform/types.h"

class CListBox;

// Index i of each list describes one save.
struct CSaveList {
  i32 category = 0;  // the save category whose folder the saves came from
  CNarrowStringArray fileNames;  // as the search found them, with their folder
  CWideStringArray descriptions;
  CGrowArray<i32> numbers;  // -1 for a name that is no number
  // The saved local time as 100-ns steps since 1601; 0 for a header that could not be read,
  // which then takes no part in finding the newest save.
  std::vector<u64> times;
  i32 quickSlots[4] = {};  // 1 where a quick-save slot has a file

  CSaveList() = default;
  CSaveList(const CSaveList&) = delete;
  CSaveList& operator=(const CSaveList&) = delete;
  i32 GetCount() const { return fileNames.GetSize(); }
  void Clear();
};

// The save header's local time (eight u16: year, month, weekday, day, hour, minute, second,
// millisecond) as 100-ns steps since 1 January 1601; 0 for a time that is no valid date.
u64 SaveTimeToFileTime(const u8 time[16]);

// Appends every save of the category's folder. The save dialog (saveDialog != 0) leaves out
// the quick saves and the autosave; companions and the restart state are never listed. A save
// whose header cannot be read is listed under its file name.
void ScanSaveFolder(i32 category, CSaveList& list, i32 saveDialog);
void SortSaveList(CSaveList& list);
// One row per save; the newest row (-1 for none) and its time.
void FillSaveListBox(CListBox& listBox, const CSaveList& list, u64* newestTime, i32* newestRow);
// The listing's bytes: the player line, then one line per save.
CNarrowString FormatSaveListFile(const CSaveList& list);
// Writes "_files_.txt" into the category's folder under the output folder; a file that cannot
// be created is skipped.
void WriteSaveListFile(i32 category, const CSaveList& list);
// The path of save number (0 or more) in the current save folder.
CNarrowString MakeSaveFilePath(i32 number);
