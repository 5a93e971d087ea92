// The debug state, its reset at game start, the gate of the game-changing commands, the view
// accessors and the registration of every debug entry in its fixed order. The names are
// stored scrambled like the other debug commands'.
#include "app/debug_commands.h"

#include "app/debug_command_handlers.h"
#include "app/game_session.h"
#include "app/shell_console.h"
#include "audio/sound_system.h"
#include "core/console_variables.h"
#include "gamedata/level_console.h"
#include "gamedata/session_state.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "mesh/camera.h"
#include "terrain/terrain_display.h"

u32 debugCommandsEnabled = 0;
u32 showAllObjects = 0;

// The level module's one switch among the console's int variables that a game start clears is
// the editor's save-to-data-folder switch: a game must not write levels into the data folder
// because an earlier editor session asked it to.
void ResetDebugState() {
  debugCommandsEnabled = 0;
  showAllObjects = 0;
  saveLevelsToDataFolder = 0;
  if (terrainDisplayMode == 0) terrainDisplayMode = 1;
}

CGameInterface* DebugInterface() {
  CGameSession& session = GameSession();
  if (session.gameMode.load() == kGameModeMultiplayer || debugCommandsEnabled == 0) return nullptr;
  return session.localGameInterface;
}

CPlayer* DebugLocalPlayer() {
  CGameInterface* gameInterface = DebugInterface();
  return gameInterface ? gameInterface->player : nullptr;
}

CCamera* GetWorldCamera(const CGameView* view, i32 world) {
  if (!view) return nullptr;
  if (world == -1) return CameraAt(view->worldCamera);
  return world >= 0 && world < 4 ? CameraAt(view->cameras[world]) : nullptr;
}

i32 IsViewCameraFlagClear(i32 view) {
  if (view < -1 || view >= kGameViewCount) return 0;
  if (view == -1 && (gameViews.current < 0 || gameViews.current >= kGameViewCount)) return 0;
  const CCamera* camera = GetWorldCamera(GetGameView(view), -1);
  return camera && camera->layer == 0 ? 1 : 0;
}

// Layer 1 only while a camera looks at it: without a view (a session run from the console)
// objects go on the ground, where units can stand.
i32 DebugCellLayer() {
  if (gameViews.current < 0 || gameViews.current >= kGameViewCount) return 0;
  const CCamera* camera = GetWorldCamera(GetGameView(-1), -1);
  return camera && camera->layer != 0 ? 1 : 0;
}

namespace {

i32 EnableDebugCommands() {
  debugCommandsEnabled = 1;
  return 1;
}

i32 ShowEveryObject() {
  if (!DebugInterface()) return 0;
  showAllObjects = 1;
  return 1;
}

// A divisor: 0 and below would divide by zero.
void SetDivisor(i32 value) { GameSession().divisorSetting = value < 1 ? 1u : u32(value); }

void SetMusic(i32 on) { soundSystem->EnableMusic(on); }

// The debug entries, in their registration order: the shell's loop-rate entries come after
// the first, its quit entry after the second.
constexpr CConsoleVariableRow kDebugFirstEntries[] = {
    {"EnableDebugCommands", EnableDebugCommands, "unlocks the debug commands until the next game"},
    {"CreateObjects", CreateObjectsInRect,
     "objects of a record on every cell of a range: x1-x2, y1-y2[, dir] Name"},
    {"HealSelected", HealSelected, "heals and re-arms the selection"},
    {"LayMines", LayMines, "the local player's mines on the free cells near the camera"},
    {"AddMoney", AddLocalMoney, "gives the local player that much money"},
    {"KillEnemiesNearCamera", KillEnemiesNearCamera,
     "destroys the other players' objects near the camera"},
    {"KillAllNearCamera", KillAllNearCamera, "destroys every object near the camera"},
    {"KillSelected", KillSelected, "destroys the selection"},
    {"KillVisibleEnemies", KillVisibleEnemies, "destroys the hostile objects on screen"},
    {"DamageEnemiesNearCamera", DamageEnemiesNearCamera,
     "halves the other players' objects near the camera"},
    {"ShowAllObjects", ShowEveryObject, "draws every object, also unseen ones"},
};
constexpr CConsoleVariableRow kDebugWorldEntries[] = {
    {"PlayAs", PlayAsPlayer, "the local interface plays as the player of that slot, 0 to 15"},
    {"SwitchPlayer", PlayAsPlayer, "the local interface plays as the player of that slot, 0 to 15"},
    {"CreateObjectFor", CreateObjectForPlayer, "one object for a player: x, y, player[, dir] Name"},
    {"AddPlayerMoney", AddPlayerMoney, "money for a player of the current world: amount player"},
    {"Rain", DebugRain, "a rain area: x, y, radius, fade-in, duration, fade-out, strength"},
    {"Snow", DebugSnow, "a snow area: x, y, radius, fade-in, duration, fade-out, strength"},
    {"Clouds", DebugClouds, "clouds throwing lightning: as Rain, then power"},
    {"Storm", DebugStorm, "rain and clouds under one id: as Rain with both strengths and power"},
    {"MeteorRain", DebugMeteorRain, "meteors: as Clouds, then direction and angle (-1: random)"},
    {"Wind", DebugWind, "wind: fade-in, duration, fade-out, strength, direction"},
    {"RemoveCloud", DebugRemoveCloud, "fades out the weather area at x, y"},
    {"SetWind", DebugSetWind, "sets the wind to x, y"},
    {"ShiftWind", DebugShiftWind, "sets the base wind to the current one plus x, y"},
    {"Meteor", DebugMeteor, "one meteor: x, y power"},
    {"AcceptNumber", DebugAcceptNumber, "takes an integer and does nothing"},
    {"CreateObjectsAt", CreateObjectsInRect,
     "objects of a record on a cell or a range: x, y[, dir] Name"},
};
constexpr CConsoleVariableRow kDebugCursorEntries[] = {
    {"StartTrain", StartCursorTrain,
     "starts the train under the cursor with four values a, b, c, d"},
    {"StopTrain", StopCursorTrain, "stops the train under the cursor"},
    {"KillCursorObject", KillCursorObject, "destroys the object under the cursor"},
    {"DamageSelected", DamageSelected, "damages the selection's hull by that much"},
    {"DamageCursorObject", DamageCursorObject, "damages the hull of the object under the cursor"},
    {"CrewDamageSelected", CrewDamageSelected, "damages the selection's crew by that much"},
    {"CrewDamageCursorObject", CrewDamageCursorObject,
     "damages the crew of the object under the cursor"},
    {"SetSelectedExperience", SetSelectedExperience,
     "sets the crew experience of the selection, 0 to 8"},
    {"SetDivisor", SetDivisor, "sets the divisor setting (below 1 becomes 1)"},
    {"EnableMusic", SetMusic, "1 turns the music on, 0 off", 0, 1},
};

}  // namespace

i32 RegisterDebugConsoleEntries() {
  return RegisterConsoleVariableLists(
      {kDebugFirstEntries, LoopRateRows(), kDebugWorldEntries, QuitRows(), kDebugCursorEntries});
}
