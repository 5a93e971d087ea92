// The numbered saves: quick-save slots, the autosave, the restart save and its companions,
// the end-of-mission saves, and the restart that loads the mission's start again.
#include "app/autosave.h"
#include "app/logic_thread.h"
#include "app/save_files.h"
#include "app/save_game.h"
#include "app/saved_game_header.h"
#include "core/file_system.h"
#include "core/translation.h"
#include "hud/interface_manager.h"

namespace {

// The companion goes with its save, so that a later save under the same number does not find a
// stale one: deleting save 12 also deletes 100012.
void DeleteWithCompanion(i32 number) {
  const CNarrowString name = MakeSaveFileName(number);
  DeleteVirtualFile(name.Text());
  const i32 companion = RestartCompanionNumber(name.Text());
  if (companion >= 0) DeleteVirtualFile(MakeSaveFileName(companion).Text());
}

class CSavedGameAutosave final : public IAutosaveWriter {
 public:
  i32 WriteAutosave() override {
    // Translated once, on first use.
    static const CWideString message = Translate("translateAutosaveMessage");
    static const CWideString name = Translate("translateAutosaveName");
    CWideString title;
    FormatPlayTimeTitle(title);
    CWideString description = name;
    description.Append(u": ");
    description.Append(title);
    // Shown before the save starts, so it appears even when the save then fails.
    ShowGameMessage(message.Text());
    return SaveGame(MakeSaveFileName(kAutosaveNumber).Text(), &description, 1);
  }
};

CSavedGameAutosave savedGameAutosave;

}  // namespace

// Fills the first free slot and then frees the one after it, which makes the slots a ring. With 0,
// 1 and 3 taken, the save goes to 2 and slot 3 is deleted. After the last slot the next is 0. When
// no slot is free, slot 0 is overwritten and nothing is deleted.
i32 QuickSave() {
  bool present[kQuickSaveSlots] = {};
  i32 target = -1;
  for (i32 i = 0; i < kQuickSaveSlots; ++i) {
    present[i] = SaveNumberExists(kQuickSaveFirst + i);
    if (!present[i] && target < 0) target = i;
  }
  const bool intoFreeSlot = target >= 0;
  if (!intoFreeSlot) target = 0;
  CWideString title;
  FormatPlayTimeTitle(title);
  CWideString description = Translate("translateQuickSaveNamePrefix");
  description.Append(title);
  const i32 saved = SaveGame(MakeSaveFileName(kQuickSaveFirst + target).Text(), &description, 1);
  // The slot after the newest stays free; it goes only once the new save stands, so a
  // failed save never costs an older one.
  const i32 next = (target + 1) % kQuickSaveSlots;
  if (saved && intoFreeSlot && present[next]) DeleteWithCompanion(kQuickSaveFirst + next);
  return saved;
}

// The final 0 keeps SaveGame from making a restart companion, as this save is itself the source
// those companions are copied from.
i32 SaveRestartState() {
  const CWideString title = CurrentMissionTitle();
  return SaveGame(MakeSaveFileName(kRestartSaveNumber).Text(), &title, 0);
}

// The number follows from the mission index, so finishing the same mission again replaces its
// earlier save.
i32 SaveEndOfMission(i32 missionIndex) {
  CWideString description = Translate("translateEndMissionNamePrefix");
  description.Append(CurrentMissionTitle());
  return SaveGame(MakeSaveFileName(kEndOfMissionSaveBase + missionIndex).Text(), &description, 1);
}

i32 RestartMission() {
  const i32 loaded = LoadSavedGame(MakeSaveFileName(kRestartSaveNumber).Text(), 0);
  // The load puts back a pause that was shown before it, so a restart chosen from a paused game
  // has to lift it here.
  if (loaded && IsGamePaused()) PauseGame(0);
  return loaded;
}

void DeleteRestartCopy(const char* fileName) {
  const i32 companion = RestartCompanionNumber(fileName);
  if (companion >= 0) DeleteVirtualFile(MakeSaveFileName(companion).Text());
}

// The companion is touched only once the save itself is gone; a failed deletion leaves the pair
// together.
i32 DeleteSaveFile(const char* fileName) {
  if (!fileName || !DeleteVirtualFile(fileName)) return 0;
  DeleteRestartCopy(fileName);
  return 1;
}

void RegisterSaveGameServices() { autosaveWriter.Install(&savedGameAutosave); }
