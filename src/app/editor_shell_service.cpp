// The editorShell slot served by the game shell.
//
// The editor's commands run inside its own tick on the logic thread, and a level start that
// fails tears the game down, which would delete the interface whose tick is running. So while
// an editor start runs, the tear-down retires the interface instead, and the next frame
// deletes it; likewise the end request is carried out by the frame, not by the tick that
// asked for it.
#include "app/editor_shell_service.h"

#include <atomic>

#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/game_start.h"
#include "app/level_object_lines.h"
#include "app/world_tables.h"
#include "core/strings.h"
#include "editor/editor_shell.h"
#include "gamedata/game_setup.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/game_interface.h"

namespace {

std::atomic<i32> endRequested{0};
CGameInterface* heldEditor = nullptr;
CGameInterface* retiredEditor = nullptr;

// Runs start with the local interface held from deletion; answers start's result.
template <class Start>
i32 WithInterfaceHeld(Start start) {
  heldEditor = GameSession().localGameInterface;
  const i32 result = start();
  heldEditor = nullptr;
  return result;
}

class CEditorShell final : public IEditorShell {
 public:
  CLevel* CreateEditorLevel(i32 width, i32 height) override {
    CLevel* level = nullptr;
    WithInterfaceHeld([&] {
      level = ::CreateEditorLevel(width, height);
      if (level) currentWorld = level;
      return level ? 1 : 0;
    });
    return level;
  }
  i32 StartGameOnLevel(const u8 missionId[16]) override {
    return WithInterfaceHeld([&] { return ::StartGameOnLevel(missionId, nullptr, 0, 0, -1); });
  }
  i32 OpenLevelInEditor(const u8 levelId[16]) override {
    return WithInterfaceHeld([&] { return ::OpenLevelInEditor(levelId, 0); });
  }
  CGlobalPlayer* CreateGlobalPlayer(i32 number, i32 race) override {
    return ::CreateGlobalPlayer(number, number, race, 1, kSlotLocalFlag, 0, CWideString());
  }
  void DestroyGlobalPlayer(CGlobalPlayer* player) override { ::DestroyGlobalPlayer(player); }
  void SetTimeOfDay(i32 value) override { GameSession().SetTimeOfDay(value); }
  CGeneric* PlaceEditorObjectWithState(const char* line) override { return ::PlaceEditorObjectWithState(line); }
  i32 SaveEditorLevel(const char* name) override {
    const u8 noId[16] = {};
    return ::SaveEditorMission(name, noId, 0);
  }
  void RequestEnd(i32 value) override {
    (void)value;
    endRequested = 1;
  }
  void SetTickCounter(u32 value) override { GameSession().tickCounter = value; }
};

}  // namespace

void RegisterEditorShellServices() {
  static CEditorShell shell;
  editorShell.Install(&shell);
}

void EditorRequestsTick() {
  if (retiredEditor) {
    delete retiredEditor;
    retiredEditor = nullptr;
  }
  if (endRequested.exchange(0) && GameSession().gameMode.load() == kGameModeEditor) SetGameMode(kGameModeFrontEnd);
}

i32 IsEditorEndRequested() { return endRequested.load(); }

bool RetireHeldEditor(CGameInterface* gameInterface) {
  if (!gameInterface || gameInterface != heldEditor) return false;
  delete retiredEditor;
  retiredEditor = gameInterface;
  heldEditor = nullptr;
  return true;
}
