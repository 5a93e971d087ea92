// The debug state, its reset at game start, the gate of the game-changing commands, the view
// accessors and the registration of every debug entry in its fixed order. The names are
// stored scrambled like the other debug commands'.
#include "app/debug_commands.h"

#include "app/debug_command_handlers.h"
#include "app/game_session.h"
#include "app/shell_console.h"
#include "audio/sound_system.h"
#include "core/console_entry.h"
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

constexpr CScrambledConsoleName kEnableName("EnableDebugCommands");
constexpr CScrambledConsoleName kCreateObjectsName("CreateObjects");
constexpr CScrambledConsoleName kHealSelectedName("HealSelected");
constexpr CScrambledConsoleName kLayMinesName("LayMines");
constexpr CScrambledConsoleName kAddMoneyName("AddMoney");
constexpr CScrambledConsoleName kKillEnemiesNearName("KillEnemiesNearCamera");
constexpr CScrambledConsoleName kKillAllNearName("KillAllNearCamera");
constexpr CScrambledConsoleName kKillSelectedName("KillSelected");
constexpr CScrambledConsoleName kKillVisibleEnemiesName("KillVisibleEnemies");
constexpr CScrambledConsoleName kDamageEnemiesNearName("DamageEnemiesNearCamera");
constexpr CScrambledConsoleName kShowAllObjectsName("ShowAllObjects");
constexpr CScrambledConsoleName kPlayAsName("PlayAs");
constexpr CScrambledConsoleName kSwitchPlayerName("SwitchPlayer");
constexpr CScrambledConsoleName kCreateObjectForName("CreateObjectFor");
constexpr CScrambledConsoleName kAddPlayerMoneyName("AddPlayerMoney");
constexpr CScrambledConsoleName kRainName("Rain");
constexpr CScrambledConsoleName kSnowName("Snow");
constexpr CScrambledConsoleName kCloudsName("Clouds");
constexpr CScrambledConsoleName kStormName("Storm");
constexpr CScrambledConsoleName kMeteorRainName("MeteorRain");
constexpr CScrambledConsoleName kWindName("Wind");
constexpr CScrambledConsoleName kRemoveCloudName("RemoveCloud");
constexpr CScrambledConsoleName kSetWindName("SetWind");
constexpr CScrambledConsoleName kShiftWindName("ShiftWind");
constexpr CScrambledConsoleName kMeteorName("Meteor");
constexpr CScrambledConsoleName kAcceptNumberName("AcceptNumber");
constexpr CScrambledConsoleName kCreateObjectsAtName("CreateObjectsAt");
constexpr CScrambledConsoleName kStartTrainName("StartTrain");
constexpr CScrambledConsoleName kStopTrainName("StopTrain");
constexpr CScrambledConsoleName kKillCursorName("KillCursorObject");
constexpr CScrambledConsoleName kDamageSelectedName("DamageSelected");
constexpr CScrambledConsoleName kDamageCursorName("DamageCursorObject");
constexpr CScrambledConsoleName kCrewDamageSelectedName("CrewDamageSelected");
constexpr CScrambledConsoleName kCrewDamageCursorName("CrewDamageCursorObject");
constexpr CScrambledConsoleName kExperienceName("SetSelectedExperience");
constexpr CScrambledConsoleName kDivisorName("SetDivisor");
constexpr CScrambledConsoleName kMusicName("EnableMusic");

constexpr i32 kDebugEntryCount = 42;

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

}  // namespace

i32 RegisterDebugConsoleEntries() {
  CConsoleEntry e[kDebugEntryCount];
  e[0].InitFunction(kEnableName.text, EnableDebugCommands)
      .SetDescription("unlocks the debug commands until the next game");
  e[1].InitStringFunction(kCreateObjectsName.text, CreateObjectsInRect)
      .SetDescription("objects of a record on every cell of a range: x1-x2, y1-y2[, dir] Name");
  e[2].InitFunction(kHealSelectedName.text, HealSelected)
      .SetDescription("heals and re-arms the selection");
  e[3].InitFunction(kLayMinesName.text, LayMines)
      .SetDescription("the local player's mines on the free cells near the camera");
  e[4].InitIntFunction(kAddMoneyName.text, AddLocalMoney)
      .SetDescription("gives the local player that much money");
  e[5].InitFunction(kKillEnemiesNearName.text, KillEnemiesNearCamera)
      .SetDescription("destroys the other players' objects near the camera");
  e[6].InitFunction(kKillAllNearName.text, KillAllNearCamera)
      .SetDescription("destroys every object near the camera");
  e[7].InitFunction(kKillSelectedName.text, KillSelected)
      .SetDescription("destroys the selection");
  e[8].InitFunction(kKillVisibleEnemiesName.text, KillVisibleEnemies)
      .SetDescription("destroys the hostile objects on screen");
  e[9].InitFunction(kDamageEnemiesNearName.text, DamageEnemiesNearCamera)
      .SetDescription("halves the other players' objects near the camera");
  e[10].InitFunction(kShowAllObjectsName.text, ShowEveryObject)
      .SetDescription("draws every object, also unseen ones");
  InitLoopRateEntries(&e[11]);
  e[15].InitIntFunction(kPlayAsName.text, PlayAsPlayer)
      .SetDescription("the local interface plays as the player of that slot, 0 to 15");
  e[16].InitIntFunction(kSwitchPlayerName.text, PlayAsPlayer)
      .SetDescription("the local interface plays as the player of that slot, 0 to 15");
  e[17].InitStringFunction(kCreateObjectForName.text, CreateObjectForPlayer)
      .SetDescription("one object for a player: x, y, player[, dir] Name");
  e[18].InitStringFunction(kAddPlayerMoneyName.text, AddPlayerMoney)
      .SetDescription("money for a player of the current world: amount player");
  e[19].InitStringFunction(kRainName.text, DebugRain)
      .SetDescription("a rain area: x, y, radius, fade-in, duration, fade-out, strength");
  e[20].InitStringFunction(kSnowName.text, DebugSnow)
      .SetDescription("a snow area: x, y, radius, fade-in, duration, fade-out, strength");
  e[21].InitStringFunction(kCloudsName.text, DebugClouds)
      .SetDescription("clouds throwing lightning: as Rain, then power");
  e[22].InitStringFunction(kStormName.text, DebugStorm)
      .SetDescription("rain and clouds under one id: as Rain with both strengths and power");
  e[23].InitStringFunction(kMeteorRainName.text, DebugMeteorRain)
      .SetDescription("meteors: as Clouds, then direction and angle (-1: random)");
  e[24].InitStringFunction(kWindName.text, DebugWind)
      .SetDescription("wind: fade-in, duration, fade-out, strength, direction");
  e[25].InitStringFunction(kRemoveCloudName.text, DebugRemoveCloud)
      .SetDescription("fades out the weather area at x, y");
  e[26].InitStringFunction(kSetWindName.text, DebugSetWind)
      .SetDescription("sets the wind to x, y");
  e[27].InitStringFunction(kShiftWindName.text, DebugShiftWind)
      .SetDescription("sets the base wind to the current one plus x, y");
  e[28].InitStringFunction(kMeteorName.text, DebugMeteor)
      .SetDescription("one meteor: x, y power");
  e[29].InitStringFunction(kAcceptNumberName.text, DebugAcceptNumber)
      .SetDescription("takes an integer and does nothing");
  e[30].InitStringFunction(kCreateObjectsAtName.text, CreateObjectsInRect)
      .SetDescription("objects of a record on a cell or a range: x, y[, dir] Name");
  InitQuitEntry(e[31]);
  e[32].InitStringFunction(kStartTrainName.text, StartCursorTrain)
      .SetDescription("starts the train under the cursor with four values a, b, c, d");
  e[33].InitFunction(kStopTrainName.text, StopCursorTrain)
      .SetDescription("stops the train under the cursor");
  e[34].InitFunction(kKillCursorName.text, KillCursorObject)
      .SetDescription("destroys the object under the cursor");
  e[35].InitIntFunction(kDamageSelectedName.text, DamageSelected)
      .SetDescription("damages the selection's hull by that much");
  e[36].InitIntFunction(kDamageCursorName.text, DamageCursorObject)
      .SetDescription("damages the hull of the object under the cursor");
  e[37].InitIntFunction(kCrewDamageSelectedName.text, CrewDamageSelected)
      .SetDescription("damages the selection's crew by that much");
  e[38].InitIntFunction(kCrewDamageCursorName.text, CrewDamageCursorObject)
      .SetDescription("damages the crew of the object under the cursor");
  e[39].InitIntFunction(kExperienceName.text, SetSelectedExperience)
      .SetDescription("sets the crew experience of the selection, 0 to 8");
  e[40].InitIntCommand(kDivisorName.text, SetDivisor)
      .SetDescription("sets the divisor setting (below 1 becomes 1)");
  e[41].InitIntCommand(kMusicName.text, SetMusic).SetRange(0, 1)
      .SetDescription("1 turns the music on, 0 off");
  return RegisterConsoleEntries(e, kDebugEntryCount);
}
