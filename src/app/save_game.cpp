// The save file, its header and its numbering.
#include "app/save_game.h"

CNarrowString MakeSaveFileName(i32) { return CNarrowString(); }
i32 ParseSaveNumber(const char*) { return -1; }
i32 SaveGame(const char*, const CWideString*, i32) { return 0; }
i32 LoadSavedGame(const char*, i32) { return 0; }
void WriteSaveHeader(CStream&, const CWideString&) {}
ESaveCheck ReadSaveHeader(CStream&, CSaveHeader&) { return kSaveNotASave; }
ESaveCheck CheckSaveFile(const char* fileName, CNarrowString& missingName) {
  missingName = CNarrowString(fileName ? fileName : "");
  return kSaveLevelMissing;
}
i32 ReadSaveDescription(const char*, u8[16], CWideString&) { return 0; }
i32 QuickSave() { return 0; }
i32 SaveRestartState() { return 0; }
i32 SaveEndOfMission(i32) { return 0; }
i32 RestartMission() { return 0; }
void DeleteRestartCopy(const char*) {}
bool IsFileVersionAtLeast(u32, u32) { return false; }
void FormatPlayTimeTitle(CWideString&) {}
void RegisterSaveGameServices() {}
