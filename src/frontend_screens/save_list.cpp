// The save folder's list and its list file.
#include "frontend_screens/save_list.h"

#include <cstring>
#include <utility>

#include "core/file_stream.h"
#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/stream.h"
#include "core/trace_log.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/front_end_game.h"
#include "frontend/save_numbers.h"
#include "ui/list_box.h"

namespace {

// Collects the saves of one category into a CSaveList, sorts them, fills the dialog's list box and
// writes the text listing. The lists in CSaveList run in parallel, so a step that adds or moves a
// save must do so in fileNames, descriptions, numbers and times alike. ScanSaveFolder also marks
// the quick-save slots in use, which SortSaveList needs to find where the ring starts; scanning
// therefore comes before sorting, and sorting before the rows are filled.
constexpr u32 kSavePatternResource = 0x1B02;   // "*.sav"
constexpr u32 kListFileResource = 0x1B03;      // "_files_.txt"

CNarrowString ResourceText(u32 id) {
  // Zeroed so that the text is terminated even if nothing is loaded.
  char text[kResourceStringMaxLength + 1] = {};
  LoadResourceString(id, text, sizeof text);
  return CNarrowString(text);
}

// The string table does not change while the process runs, so these are read once.
const CNarrowString& SavePattern() {
  static const CNarrowString pattern = ResourceText(kSavePatternResource);
  return pattern;
}

const CNarrowString& SaveExtension() {
  static const CNarrowString extension = [] {
    // The dot stays part of the extension: "*.sav" gives ".sav". A pattern without a dot gives an
    // empty extension.
    const char* dot = std::strrchr(SavePattern().Text(), '.');
    return CNarrowString(dot ? dot : "");
  }();
  return extension;
}

CNarrowString WithTrailingBackslash(CNarrowString folder) {
  if (folder.IsEmpty() || folder[folder.Length() - 1] != '\\') folder.AppendChar('\\');
  return folder;
}

const char* WithoutFolder(const char* path) {
  // The result points into path and is valid only as long as path is.
  const char* slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

bool InQuickRing(i32 n) { return n >= kQuickSaveFirst && n < kEndOfMissionSaveBase; }

// The ring's order from its oldest quick save to its newest: the slots after the free one s
// before the slots before it, each side by number; otherwise the names byte by byte.
bool ComesFirst(const CSaveList& list, i32 candidate, i32 best, i32 s) {
  const i32 x = list.numbers[candidate];
  const i32 y = list.numbers[best];
  // With slot 1 free, slots 2, 3 and 0 sort in that order: slot 3 comes before slot 0 because it
  // lies behind the gap, although its number is higher.
  if (InQuickRing(x) && InQuickRing(y)) {
    // a is the slot of the best entry so far and b that of the candidate.
    const i32 a = y - kQuickSaveFirst;
    const i32 b = x - kQuickSaveFirst;
    if (a > s && b < s) return false;
    if (a < s && b > s) return true;
    return x < y;
  }
  // strcmp compares as unsigned characters.
  return std::strcmp(list.fileNames[candidate].Text(), list.fileNames[best].Text()) < 0;
}

template <class Array>
void SwapEntries(Array& array, i32 i, i32 j) {
  std::swap(array[i], array[j]);
}

// Days from 1 January 1601 to the given date of the proleptic Gregorian calendar.
i64 DaysSince1601(i64 year, i64 month, i64 day) {
  // January and February count as the end of the year before, which puts the leap day last and
  // keeps it out of the month formula.
  year -= month <= 2 ? 1 : 0;
  const i64 era = (year >= 0 ? year : year - 399) / 400;
  const i64 yearOfEra = year - era * 400;
  // Days since 1 March. 1 January has month index 10, so (153 * 10 + 2) / 5 = 306.
  const i64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const i64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // A 400-year era has 146097 days. For 1 January 1601, era is 4 and dayOfEra 306: 584388 + 306 -
  // 719468 = -134774, which the next line brings to 0.
  const i64 daysSince1970 = era * 146097 + dayOfEra - 719468;
  return daysSince1970 + 134774;  // 1601-01-01 lies 134774 days before 1970-01-01
}

bool IsLeapYear(u32 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

void CSaveList::Clear() {
  fileNames.RemoveAll();
  descriptions.RemoveAll();
  numbers.RemoveAll();
  times.clear();
  // ScanSaveFolder only ever sets these marks, so old ones would survive a rescan. The category is
  // left as it is.
  for (i32& slot : quickSlots) slot = 0;
}

u64 SaveTimeToFileTime(const u8 time[16]) {
  u32 f[8] = {};
  // Each field is two bytes, low byte first. Field 2, the weekday, is not used.
  for (int i = 0; i < 8; ++i) f[i] = u32(time[2 * i]) | (u32(time[2 * i + 1]) << 8);
  const u32 year = f[0], month = f[1], day = f[3], hour = f[4], minute = f[5], second = f[6], ms = f[7];
  static constexpr u32 kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to be checked before it indexes kMonthDays.
  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1) return 0;
  const u32 monthDays = kMonthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  if (day > monthDays || hour > 23 || minute > 59 || second > 59 || ms > 999) return 0;
  const i64 seconds = DaysSince1601(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  // 2 January 1601, 00:00:00.500 gives 86400 * 10000000 + 500 * 10000 = 864005000000.
  return u64(seconds) * 10000000u + u64(ms) * 10000u;
}

void ScanSaveFolder(i32 category, CSaveList& list, i32 saveDialog) {
  CNarrowString pattern = WithTrailingBackslash(GetSaveFolder(category));
  pattern += SavePattern();
  CFileSystem& files = FileSystem();
  CNarrowString name;
  const i32 handle = files.FindFirst(pattern.Text(), &name);
  if (handle < 0) return;
  for (bool more = true; more; more = files.FindNext(handle, &name) == 0) {
    // Fresh for each file, so nothing of the previous save carries over when a header cannot be
    // read.
    u8 time[16] = {};
    CWideString description;
    const bool readable = frontEndGame->ReadSaveDescription(name.Text(), time, description) != 0;
    const i32 n = frontEndGame->ParseSaveNumber(name.Text());
    if (saveDialog && n >= kQuickSaveFirst) continue;
    // Companions carry their save's number plus kRestartCopyOffset, so this drops them. A name
    // that is no number has -1 and passes both tests.
    if (n >= kRestartCopyOffset) continue;
    if (n >= kQuickSaveFirst && n < kQuickSaveFirst + kQuickSaveSlots) list.quickSlots[n - kQuickSaveFirst] = 1;
    if (!readable) description = CNarrowString(WithoutFolder(name.Text())).ToWide();
    // The four additions stand together behind the last continue, so a skipped file adds to none
    // of them and the indexes stay aligned.
    list.fileNames.Add(name);
    list.descriptions.Add(description);
    list.numbers.Add(n);
    list.times.push_back(readable ? SaveTimeToFileTime(time) : 0);
  }
  files.FindClose(handle);
}

void SortSaveList(CSaveList& list) {
  // The first free slot marks the gap between newest and oldest. If all slots are taken, s stays 0
  // and the ring sorts by number.
  i32 s = 0;
  for (i32 slot = 0; slot < kQuickSaveSlots; ++slot) {
    if (!list.quickSlots[slot]) {
      s = slot;
      break;
    }
  }
  const i32 count = list.GetCount();
  // A selection sort, so that each exchange can be repeated in all four lists; sorting one list
  // alone would separate names from their descriptions and times.
  for (i32 i = 0; i + 1 < count; ++i) {
    i32 best = i;
    for (i32 j = i + 1; j < count; ++j) {
      if (ComesFirst(list, j, best, s)) best = j;
    }
    if (best == i) continue;
    SwapEntries(list.fileNames, i, best);
    SwapEntries(list.descriptions, i, best);
    SwapEntries(list.numbers, i, best);
    SwapEntries(list.times, i, best);
  }
}

void FillSaveListBox(CListBox& listBox, const CSaveList& list, u64* newestTime, i32* newestRow) {
  *newestRow = -1;
  *newestTime = 0;
  for (i32 i = 0; i < list.GetCount(); ++i) {
    listBox.InsertItem(-1, list.descriptions[i], 0);
    WriteTraceLog("Save listed: %s\n", list.descriptions[i].ToNarrow().Text());
    // Saves with time 0 never win, and of two equal times the earlier row stays. The row is the
    // index in list, so it fits the box only if the box was empty before.
    if (list.times[i] > *newestTime) {
      *newestTime = list.times[i];
      *newestRow = i;
    }
  }
}

CNarrowString FormatSaveListFile(const CSaveList& list) {
  CNarrowString text = GetCurrentPlayerName().ToNarrow();
  text.Append(":\n");
  for (i32 i = 0; i < list.GetCount(); ++i) {
    text.Append(WithoutFolder(list.fileNames[i].Text()));
    // The companion's name is computed from the number, not looked up on disk; a save without a
    // number has none to show.
    if (list.numbers[i] != -1) {
      CNarrowString companion;
      FormatString(companion, " + %06d%s", list.numbers[i] + kRestartCopyOffset, SaveExtension().Text());
      text.Append(companion.Text());
    }
    text.Append("\t->\t");
    text.Append(list.descriptions[i].ToNarrow().Text());
    text.AppendChar('\n');
  }
  return text;
}

void WriteSaveListFile(i32 category, const CSaveList& list) {
  static const CNarrowString listName = ResourceText(kListFileResource);
  // The output folder is prefixed without adding a separator; the save folder gets its backslash
  // here.
  CNarrowString path = FileSystem().GetOutputFolder();
  path += WithTrailingBackslash(GetSaveFolder(category));
  path += listName;
  // Not text mode: that would end the lines with CR LF, and the listing ends them with LF only.
  CFileStream file;
  if (!file.Open(path.Text(), kModeWrite)) return;
  const CNarrowString text = FormatSaveListFile(list);
  file.Write(text.Text(), u32(text.Length()));
  file.Close();
}

CNarrowString MakeSaveFilePath(i32 number) {
  CNarrowString path;
  // Six digits with leading zeros: number 12 becomes "000012.sav". The temporary folder string
  // lives until FormatString returns, so its Text() stays valid for the call.
  FormatString(path, "%s%06d%s", WithTrailingBackslash(GetCurrentSaveFolder()).Text(), number,
               SaveExtension().Text());
  return path;
}
