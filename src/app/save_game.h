// The saved game: one compressed file holding the whole session as an object graph, with a
// header at its front that can be read alone; the numbering of save files, the quick save,
// the autosave, the restart save and the load that replaces the running session.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "app/session_records.h"
#include "core/grow_array.h"
#include "frontend/save_numbers.h"

class CStream;

inline constexpr u32 kSaveContentTag = 0x01285347;
// The longest name a save holds for a file, a level or the session.
inline constexpr u32 kMaxSavedNameLength = 1024;

// What the header check answers.
enum ESaveCheck : i32 {
  kSaveOk = 0,
  kSaveLevelChanged = 1,  // loads all the same
  kSaveNotASave = 2,
  kSaveLevelMissing = 3,
  kSaveParameterFileMissing = 4,
};

// <save folder>\<number, six digits><extension>.
CNarrowString MakeSaveFileName(i32 number);
// The number between the last backslash and the last '.'; -1 when there is none.
i32 ParseSaveNumber(const char* fileName);

// 1 when the whole file was written and put in place; 0 leaves any older file of that name
// as it was. Saves and loads from different threads never overlap.
i32 SaveGame(const char* fileName, const CWideString* description, i32 keepRestartCopy);
// 1 when the session was replaced by the save; 0 leaves it as it was or in the front end.
i32 LoadSavedGame(const char* fileName, i32 restoreRestartCopy);
// Why the last load failed; empty after a load that succeeded.
CNarrowString LastLoadFailure();
// Why the last save failed (with the system's reason where it gave one); empty after a save
// that succeeded. Without a loaded world nothing is written.
CNarrowString LastSaveFailure();

// The header that the save and load lists read.
struct CSaveHeader {
  CWideString description{};
  u8 time[16] = {};  // year, month, weekday, day, hour, minute, second, millisecond (u16 each)
  CWideString missionTitle{};
  u32 playTime = 0;
  CNarrowString missingName{};
  CInt4Array parameterFileIds{};
  u8 terrainSetId[16] = {};
  u32 playerCount = 0;
  u32 worldCount = 0;
  CWorldRectArray worldRects{};
};
void WriteSaveHeader(CStream& stream, const CWideString& description);
ESaveCheck ReadSaveHeader(CStream& stream, CSaveHeader& header);
// The header's check code; kSaveLevelMissing with the file's name when it cannot be opened.
ESaveCheck CheckSaveFile(const char* fileName, CNarrowString& missingName);
// 1 with the save's time and description, 0 when the file cannot be opened or read.
i32 ReadSaveDescription(const char* fileName, u8 time[16], CWideString& description);

i32 QuickSave();
i32 SaveRestartState();
i32 SaveEndOfMission(i32 missionIndex);
i32 RestartMission();
void DeleteRestartCopy(const char* fileName);
// Deletes the save and, for numbers 0 to 99999, its restart companion; 1 when the save went.
i32 DeleteSaveFile(const char* fileName);
// Compares against the content tag of the save being read.
bool IsFileVersionAtLeast(u32 kind, u32 version);
// The mission title, a blank and the play time.
void FormatPlayTimeTitle(CWideString& text);

// Not 0: the save time is all zero and the file GUID fixed, so that two saves of the same
// session are equal byte for byte (tests and the smoke run).
extern i32 fixedSaveStamps;

// Serves the autosave slot; called from the start-up order.
void RegisterSaveGameServices();
