// The game starts and the game end.
#include "app/game_start.h"

#include <cstring>

#include "app/campaign_manager.h"
#include "app/debug_commands.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/game_state_resets.h"
#include "app/loading_screen.h"
#include "app/loop_timing.h"
#include "app/mission_results.h"
#include "app/save_game.h"
#include "app/world_tables.h"
#include "core/file_system.h"
#include "core/random.h"
#include "core/resource_strings.h"
#include "core/trace_log.h"
#include "core/virtual_file.h"
#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "frontend/front_end_state.h"
#include "frontend/statistics.h"
#include "gamedata/level.h"
#include "gamedata/level_console.h"
#include "gamedata/level_files.h"
#include "gamedata/mission_file.h"
#include "gamedata/parameter_database.h"
#include "gamedata/race_table.h"
#include "gamedata/session_state.h"
#include "gamedata/terrain_set.h"
#include "gamedata/worlds.h"
#include "hud/game_interface.h"
#include "hud/interface_windows.h"
#include "mesh/camera.h"
#include "objects/owned_object_target_search.h"
#include "platform/guid.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_elimination.h"
#include "players/player_slots.h"
#include "script/script_instance.h"
#include "terrain/terrain_resources.h"

namespace {

constexpr u32 kMissionFileResource = 0x1302;  // "Levels", "%s.mis"
constexpr i32 kEditorLevelSize = 96;
// Bit 0 of a mission's player entry; LoadMissionIntoWorld passes over entries without it.
constexpr u32 kEntryPresent = 1;

// One slot for each kind of screen: a later request overwrites an earlier one. StartCampaign shows
// a pending request once its script has started and the mode is set.
CMissionScreenRequest missionScreenRequest;
CCutsceneRequest cutsceneRequest;

// Runs before anything of the new game is loaded, so what its scripts ask of the loading screen
// afterwards is kept.
void BeginNewStart() {
  ClearTargetList();
  ResetStateForGame();
  missionResultShown = false;  // a new game has shown no mission-end box
  SetLoadingStartCount(1);
  GameSession().loading.closeScreensAfterLoad = 0;
  GameSession().loading.destroyPanelsAfterLoad = 0;
  GameSession().loading.loadingBackgroundName.Clear();
}

void ClearSessionResults() {
  EndMissionResults(1);
}

// As the switch to the front end with the logic thread stopped.
void TearDownToFrontEnd() {
  // SetGameMode would do nothing if the mode were already the front end, and the half-built game
  // would stay. The direct switch tears it down in either case, and the mode is then stored by
  // hand.
  ResetGameForMode(kGameModeFrontEnd);
  GameSession().gameMode = kGameModeFrontEnd;
}

// With a start count of 3, the first two calls leave 2 and then 1, and the third closes the
// screen. One loading screen can so cover several level loads.
void EndOneStart() {
  if (loadingScreen.startCount > 1) {
    --loadingScreen.startCount;
    return;
  }
  CloseLoadingScreen();
}

// The result is also 0 when no race is defined, so 0 alone does not prove that race 0 exists.
i32 FirstDefinedRace() {
  for (i32 race = 0; race < GetRaceTableSize(); ++race)
    if (GetRaceRecord(race)) return race;
  return 0;
}

// Does nothing when the slot is taken, so it can run for each mission of a campaign and after the
// players of a setup.
void CreateNeutralPlayer() {
  if (globalPlayers[kNeutralPlayer]) return;
  CreateGlobalPlayer(kNeutralPlayer, kNeutralPlayer, FirstDefinedRace(), kSlotKindComputer, 0, 0,
                     CWideString());
}

// Owns the open file: its destructor closes it on whichever path the caller leaves.
struct CLevelLoad {
  CVirtualFile* file = nullptr;
  i32 width = 0;
  i32 height = 0;
  u32 versionWord = 0;
  ~CLevelLoad() { delete file; }
};

// The level file by id, read up to its size; file null when it is not a level file.
CLevelLoad OpenLevelFile(const u8 levelId[16], u32 loadFlags) {
  CLevelLoad load;
  CNarrowString name;
  CFileEntry entry;
  // The id must lead to a name and the name to a directory entry, whose tag is needed below to
  // read the version.
  if (!FileSystem().LookupGuid(levelId, &name) || !FileSystem().Lookup(name.Text(), &entry) ||
      !IsCompressedFileWhole(name.Text()))
    return load;
  CVirtualFile* file = new CVirtualFile(levelId, kLevelFileMode);
  const u32 version = file->IsOpen() && file->IsGood()
                          ? ReadContentVersion(*file, entry.tag, kLevelTagV3, 4, 4)
                          : 0;
  // Read as unsigned, so a negative number in the file becomes a huge one and fails the upper
  // bound.
  u32 width = 0;
  u32 height = 0;
  if (version) file->ReadU32(width).ReadU32(height);
  if (!version || !file->IsGood() || width > u32(kMapSize) || height > u32(kMapSize)) {
    delete file;
    return load;
  }
  load.file = file;
  load.width = i32(width);
  load.height = i32(height);
  // The version goes in the top byte and the low 16 load flags at the bottom: version 3 with flags
  // 0x30 gives 0x03000030.
  load.versionWord = version << 24 | (loadFlags & 0xFFFF);
  return load;
}

// Slot 0, the main world, is left out; only the side worlds count.
bool OtherWorldsLoaded() {
  for (i32 i = 1; i < kWorldCount; ++i)
    if (worlds[i]) return true;
  return false;
}

// Checks the mission and level files before it touches the worlds, so a bad file returns 0 with
// the old world still loaded. Players made for the mission by then stay in their slots. Returns 1
// once the level is in the world table and its objects are read.
i32 LoadMissionIntoWorld(const u8 missionId[16], CScriptInstance*& script, u32 loadFlags,
                         i32 worldIndex, i32 playerArgument) {
  if (worldIndex < 0 || worldIndex >= kWorldCount) return 0;
  CNarrowString missionName;
  CVirtualFile mission;
  const u32 version = OpenMissionFile(missionId, mission, &missionName);
  if (version == 0) return 0;
  // A non-zero upper half demands one mission version: version 9 passes only with flags of the
  // form 0x0900xxxx. Zero accepts whatever version OpenMissionFile reported.
  if ((loadFlags >> 16) != 0 && (loadFlags >> 16) != (version << 8)) return 0;
  const u32 flags = loadFlags & 0xFFFF;
  CLevelInfo info;
  if (!info.Load(mission, version)) return 0;

  CGameSession& session = GameSession();
  // In a campaign the mission names its players; those it names outlive the world it replaces.
  u16 missionPlayers = 0;
  if (session.gameMode.load() == kGameModeCampaign || session.RunsCampaignScriptClass() ||
      session.RunsCampaignScript2Class()) {
    for (i32 i = 0; i < kLevelPlayerEntries; ++i) {
      const u32 entry = info.players[i].flags;
      if ((entry & kEntryPresent) == 0) continue;
      // One bit for each player the mission names: players 0 and 3 give 0x0009. RemoveWorld gets
      // this mask below.
      missionPlayers = u16(missionPlayers | 1u << i);
      // A player from the mission before is kept as it is, so what it holds carries over.
      if (globalPlayers[i]) continue;
      const i32 side = i32((entry & kEntryRaceMask) >> kEntryRaceShift);
      if (!CreateGlobalPlayer(i, i, side, kSlotKindComputer, 0, 0, CWideString())) return 0;
    }
    CreateNeutralPlayer();
  }

  CLevelLoad load = OpenLevelFile(info.levelId, flags);
  // The mission repeats its level's size; a mismatch means that the level file is not the one the
  // mission was made for.
  if (!load.file || load.width != i32(info.width) || load.height != i32(info.height)) return 0;
  i32 x = 0;
  i32 y = 0;
  // Side worlds have one fixed size and stack down the left edge of the shared map: world 1 at y
  // 0, world 2 at kSideWorldHeight. A slot in use is refused, not replaced.
  if (worldIndex > 0) {
    if (load.width != kSideWorldWidth || load.height != kSideWorldHeight || worlds[worldIndex])
      return 0;
    y = kSideWorldHeight * (worldIndex - 1);
  } else {
    const bool others = OtherWorldsLoaded();
    // The main world stands to the right of the side worlds' column, so both widths together must
    // fit the map.
    if (others && load.width + kSideWorldWidth > kMapSize) return 0;
    if (worlds[0]) {
      // The new world takes over the old one's corner, which must be read before RemoveWorld takes
      // that world away.
      x = worlds[0]->rect.x0;
      y = worlds[0]->rect.y0;
      // Its removal would destroy every player whose only world it was: the players of the
      // mission before and those just made for this one, whose objects would then find no
      // owner. The new world gives them their next part.
      RemoveWorld(worlds[0], 1, missionPlayers);
    } else if (others) {
      x = kSideWorldWidth;
    }
  }
  // From here the level's host owns the script, and deleting the level ends it.
  CLevel* level = new CLevel(&info, script);
  // script is the caller's own variable. With null in it, the delete in StartGameOnLevel does
  // nothing and the level's host stays the only owner.
  script = nullptr;
  if (!level->LoadLevelFile(*load.file, info.levelId, load.width, load.height,
                            load.versionWord, x, y)) {
    delete level;
    WriteTraceLog("Level of mission %s cannot be loaded\n", missionName.Text());
    // The old world is already gone and no new one took its place, so there is no game to return
    // to.
    TearDownToFrontEnd();
    return 0;
  }
  if (!AddWorld(level, worldIndex, playerArgument)) {
    delete level;
    return 0;
  }
  // The object lines are read from where info.Load left the mission stream, so nothing may read
  // from it in between. They come after AddWorld, when the level has its place in the table.
  LoadLevelObjectLines(*level, mission, version << 24 | flags);
  terrainResources->InitLevelTerrain();
  return 1;
}

// The main view's camera looks at the local player's start point, where that player's own side
// stands, rather than at the world's centre; positioning keeps it inside the playable rectangle.
void LookAtLocalStart(const CGameSetup& setup) {
  const i32 world = FindWorldIndex(currentWorld);
  CCamera* camera = ViewTable.GetSize() > 0 ? CameraAt(ViewTable[0].camera) : nullptr;
  if (world < 0 || !camera) return;
  // The first open local slot whose player has a start cell in the current world decides; if none
  // has, the camera stays where it is.
  for (i32 i = 0; i < 16; ++i) {
    if (setup.SlotKind(i) == kSlotKindClosed || !setup.SlotIsLocal(i) || !globalPlayers[i]) continue;
    const CPlayer* player = globalPlayers[i]->GetWorldPlayer(world);
    i32 x = 0, y = 0;
    if (!player || !player->StartCell(x, y)) continue;
    CCamera::Setup(*camera, -1, x, y, -1, 1);
    return;
  }
}

}  // namespace

// Without the random flag, slot i takes position i and x is left alone. With it, the open slots
// share the positions 0 to count - 1, each dealt once. Closed slots keep their own index, which
// may equal a dealt one, so callers must skip them.
void DrawStartPositions(const CGameSetup& setup, u32& x, i32 positions[16]) {
  for (i32 i = 0; i < 16; ++i) positions[i] = i;
  if ((setup.flags & kSetupRandomPositions) == 0) return;
  i32 count = 0;
  for (i32 i = 0; i < 16; ++i) {
    if (setup.SlotKind(i) == kSlotKindClosed) continue;
    // Mixes the setup into the random state before the draw: open slot 5 with race 2 steps it 5 /
    // 2 + 2 = 4 times. Adding or dropping a step would change the draw for the same seed.
    for (i32 k = 0; k < i / 2; ++k) StepRandom(x);
    for (u32 k = 0; k < setup.SlotRace(i); ++k) StepRandom(x);
    ++count;
  }
  i32 pool[16] = {};
  for (i32 k = 0; k < count; ++k) pool[k] = k;
  i32 poolSize = count;
  for (i32 i = 0; i < 16 && poolSize > 0; ++i) {
    if (setup.SlotKind(i) == kSlotKindClosed) continue;
    StepRandom(x);
    // Takes 15 bits of the state, from bit 16 up, and reduces them to a pool index: 7 with four
    // positions left gives 7 % 4 = 3.
    const i32 j = i32(((x >> 16) & 0x7FFF) % u32(poolSize));
    positions[i] = pool[j];
    // Closes the gap so that a dealt position cannot come again: taking index 1 from 0, 1, 2, 3
    // leaves 0, 2, 3.
    for (i32 k = j; k + 1 < poolSize; ++k) pool[k] = pool[k + 1];
    --poolSize;
  }
}

// Returns 0 only for a null name. A script that does not start also gives 1, with
// campaignScriptTag back at kNoCampaignScript, so the result alone does not tell whether a
// campaign runs.
i32 StartCampaign(const char* name, i32 startArgument) {
  if (!name) return 0;
  CGameSession& session = GameSession();
  BeginNewStart();
  if (session.gameMode.load() != kGameModeFrontEnd) {
    ResetGameForMode(kGameModeFrontEnd);
    session.gameMode = kGameModeFrontEnd;
  }
  // Needed even without the switch above: when the mode already was the front end, nothing has
  // been torn down yet. It also resets campaignScriptTag, so the tag must be set after it.
  gameTearDown->TearDownGame();
  ResetDebugState();
  parameterLoader->LoadParameters();
  session.divisorSetting = 4;
  ClearSessionResults();
  // Cleared before the script starts, so a request found pending further down was made during this
  // start.
  ClearScreenRequests();
  session.presentPlayersMask = 0;
  CNarrowString path("Scripts\\Campaigns\\");
  path.Append(name);
  path.Append(".ubx");
  CFileEntry entry;
  // Set before the script runs: the mode is still the front end then, and LoadMissionIntoWorld
  // recognises a campaign by this tag. A script file that is not found gives 0, which matches
  // neither campaign class.
  session.campaignScriptTag = FileSystem().Lookup(path.Text(), &entry) ? i32(entry.tag) : 0;
  if (!StartCampaignScript(name, startArgument)) {
    session.campaignScriptTag = kNoCampaignScript;
    return 1;
  }
  SetTickRate(loopTiming.userTickRate.load(), 0);
  // Only now, with the script's worlds in place; the switch to this mode does not tear them down.
  if (session.gameMode.load() != kGameModeCampaign) {
    ResetGameForMode(kGameModeCampaign);
    session.gameMode = kGameModeCampaign;
  }
  // Only one screen is shown. The mission screen goes first, and a cut-scene queued beside it
  // stays pending.
  if (missionScreenRequest.pending) {
    const CMissionScreenRequest& r = missionScreenRequest;
    if (CDialog* screen = frontEndScreens->ShowMissionScreen(r.startText, r.startInactive, r.quitText,
                                                             r.quitInactive, r.picture.Text(),
                                                             r.sound.Text(), r.text))
      screen->Release();
    missionScreenRequest.pending = false;
  } else if (cutsceneRequest.pending) {
    // The queued text names the background picture, the value keeps it.
    const CNarrowString background = cutsceneRequest.text.ToNarrow();
    if (CDialog* screen = frontEndScreens->PlayCutscene(cutsceneRequest.name.Text(), background.Text(),
                                                        cutsceneRequest.value, 1, -1, -1))
      screen->Release();
    cutsceneRequest.pending = false;
  }
  return 1;
}

// Takes over the setup's scripts: on success and on failure each slot script is either attached to
// its player or deleted, and the game type instance goes to StartGameOnLevel. The caller must not
// delete them afterwards.
i32 StartGameFromSetup(const CGameSetup& setup) {
  CGameSession& session = GameSession();
  BeginNewStart();
  ResetGameForMode(kGameModeFrontEnd);
  session.gameMode = kGameModeFrontEnd;
  gameTearDown->TearDownGame();
  session.campaignScriptTag = kNoCampaignScript;
  ClearTerrainSetId();
  ResetDebugState();
  parameterLoader->LoadParameters();

  CInt4Array files;
  bool anyMainFile = false;
  for (const CFileId& id : setup.parameterFiles) {
    CInt4 guid;
    // Builds each word from its bytes, lowest first, whatever the machine's byte order: 78 56 34
    // 12 becomes 0x12345678.
    for (i32 k = 0; k < 4; ++k)
      guid.values[k] = u32(id.bytes[4 * k]) | u32(id.bytes[4 * k + 1]) << 8 |
                       u32(id.bytes[4 * k + 2]) << 16 | u32(id.bytes[4 * k + 3]) << 24;
    // Stays 0 if the file is unknown; such a file is still added to the list but does not count as
    // a main file.
    u32 tag = 0;
    if (GetParameterFileInfo(guid, nullptr, nullptr, &tag) && (tag & kParameterFileAddOn) == 0)
      anyMainFile = true;
    files.Add(guid);
  }
  // A setup that names only add-ons gets the main file in front of them: one add-on makes a set of
  // two.
  if (!anyMainFile) files.InsertAt(0, GetMainParameterFileGuid());
  LoadParameterSet(files);
  session.divisorSetting = 4;
  ClearSessionResults();

  i32 positions[16];
  // Draws from bank 0 and advances it, so the bank's state at this point decides the positions.
  DrawStartPositions(setup, randomBank[0], positions);
  // The players come before the level, because the mission's objects look for their owners as they
  // load.
  for (i32 i = 0; i < 16; ++i) {
    if (setup.SlotKind(i) == kSlotKindClosed) continue;
    CreateGlobalPlayer(i, positions[i], i32(setup.SlotRace(i)), setup.SlotKind(i),
                       setup.SlotIsLocal(i) ? kSlotLocalFlag : 0, setup.slotValues[i],
                       setup.slotNames[i]);
  }
  // After the slots, so a setup player already in the neutral slot is kept.
  CreateNeutralPlayer();

  // Options 30 and 27 together give 0x50. The upper half stays zero, so the mission's version is
  // not compared.
  const u32 loadFlags = ((setup.flags & kSetupOption30) ? 0x10u : 0u) |
                        ((setup.flags & kSetupOption28) ? 0x20u : 0u) |
                        ((setup.flags & kSetupOption27) ? 0x40u : 0u);
  if (!StartGameOnLevel(setup.levelId, setup.gameTypeInstance, loadFlags, 0, -1)) {
    for (CScriptInstance* script : setup.slotScripts) delete script;
    return 0;
  }
  // Closed slots are tested as well as missing players, since the neutral player may stand in a
  // slot that the setup closed.
  for (i32 i = 0; i < 16; ++i) {
    if (setup.SlotKind(i) == kSlotKindClosed || !globalPlayers[i])
      delete setup.slotScripts[i];
    else
      globalPlayers[i]->AttachAIScript(setup.slotScripts[i]);
  }

  for (i32 i = 0; i < 16; ++i) {
    CGlobalPlayer* player = globalPlayers[i];
    if (!player || setup.SlotKind(i) == kSlotKindClosed || !setup.SlotIsLocal(i)) continue;
    CreateGameInterface(player, 0, session.localGameInterface);
  }
  const bool network = (setup.flags & kSetupNetworkGame) != 0;
  if (network) {
    SetTickRate(20, 1);
  } else {
    SetTickRate(loopTiming.userTickRate.load(), 0);
  }
  // The switch may start the logic thread, so it waits until the level, players, scripts and
  // interface are ready for the first tick.
  const i32 mode = network ? kGameModeMultiplayer : kGameModeSinglePlayer;
  if (mode != session.gameMode.load()) {
    ResetGameForMode(mode);
    session.gameMode = mode;
  }
  // After the switch, which creates the views for the mode: the camera to aim belongs to the first
  // of them.
  LookAtLocalStart(setup);
  if (!network) SaveRestartState();
  return 1;
}

// Takes over the script whatever the result: a world owns it afterwards or it is deleted here. The
// start is counted as ended after a failure too, so the loading screen does not wait for a level
// that will not come.
i32 StartGameOnLevel(const u8 missionFileId[16], CScriptInstance* script, u32 loadFlags,
                     i32 worldIndex, i32 playerArgument) {
  CloseFrontEndWindows();
  // A screen that is already open is kept, with the text it was given.
  if (!loadingScreen.dialogOpen) OpenLoadingScreen(CWideString(), 0, 0);
  const i32 result =
      LoadMissionIntoWorld(missionFileId, script, loadFlags, worldIndex, playerArgument);
  delete script;  // not taken by a world
  EndOneStart();
  return result;
}

// Returns 0 when the empty level cannot be created; by then the old worlds are already removed.
i32 StartEditor() {
  CGameSession& session = GameSession();
  BeginNewStart();
  ResetEditorGlobals();
  session.campaignScriptTag = kNoCampaignScript;
  parameterLoader->LoadParameters();
  ClearSessionResults();
  CEditorInterface* editor = new CEditorInterface;
  RemoveWorld(nullptr, 1);
  CLevel* level = new CLevel;
  if (!level->CreateEmpty(kEditorLevelSize, kEditorLevelSize, 0, 0)) {
    delete level;
    delete editor;
    return 0;
  }
  // The new level and the editor are still held only by local variables. Had they been put in the
  // world table and the session before this, the tear-down inside the switch would have removed
  // them.
  ResetGameForMode(kGameModeFrontEnd);
  // The switch let go of the terrain set's textures: the editor's new terrain loads it anew.
  ClearTerrainSetId();
  AddWorld(level, 0, -1);
  currentWorld = level;
  // The cell maps are shared by every world: a game played before leaves its units' marks on
  // them, which would refuse objects on those cells. The new level starts from clean maps.
  level->RebuildCellMaps(kRebuildReset);
  session.localGameInterface = editor;
  editor->NewTerrain(kEditorLevelSize, kEditorLevelSize, 0);
  // The second switch sets up the editor's views and does not tear down, so the level and the
  // interface stay.
  ResetGameForMode(kGameModeEditor);
  session.tickCounter = kEditorTickPreset;
  session.gameMode = kGameModeEditor;
  return 1;
}

// The file is opened and checked before the old world goes, so an unreadable level leaves the
// editor's current one in place.
i32 OpenLevelInEditor(const u8 levelFileId[16], u32 loadFlags) {
  CLevelLoad load = OpenLevelFile(levelFileId, loadFlags);
  if (!load.file) return 0;
  RemoveWorld(nullptr, 1);
  CLevel* level = new CLevel;
  // AddWorld is reached only after a successful load. If either fails the level belongs to no
  // table and is deleted here, and the old world being gone, the front end follows.
  if (!level->LoadLevelFile(*load.file, levelFileId, load.width, load.height, load.versionWord,
                            0, 0) ||
      !AddWorld(level, 0, -1)) {
    delete level;
    TearDownToFrontEnd();
    return 0;
  }
  currentWorld = level;
  // A level file carries no objects: the marks left on the shared cell maps by the world
  // before go, as a mission's load lets them go.
  level->RebuildCellMaps(kRebuildReset);
  return 1;
}

// The world table holds the level, so the caller must not delete the result. Null means that the
// game has gone back to the front end.
CLevel* CreateEditorLevel(i32 width, i32 height) {
  RemoveWorld(nullptr, 1);
  CLevel* level = new CLevel;
  if (!level->CreateEmpty(width, height, 0, 0) || !AddWorld(level, 0, -1)) {
    delete level;
    TearDownToFrontEnd();
    return nullptr;
  }
  RebuildAllCellMaps(nullptr, kRebuildReset);  // none of the last level's marks on the new one
  return level;
}

// Writes the level file first and the mission file after it, so a mission is not written for a
// level that could not be saved. Returns 0 if a step fails.
i32 SaveEditorMission(const char* name, const u8 missionId[16], u32 flags) {
  CLevel* level = currentWorld;
  if (!name || !level) return 0;
  u32 tag = kMissionTagV9;
  // A non-zero upper half of flags replaces the tag's version part: 0x09000001 gives 0x0900444D.
  // The low half of flags is ignored.
  if (flags >> 16) tag = (flags & 0xFFFF0000u) | 0x444D;
  CNarrowString path;
  MakeResourcePath(path, kMissionFileResource, nullptr, name);
  if (!saveLevelsToDataFolder) path = JoinTextNarrow("Editor\\", path);
  u8 guid[16] = {};
  bool zero = true;
  // An id of sixteen zero bytes asks for a new one; another id is kept, so saving a mission again
  // does not change its identity.
  for (i32 i = 0; i < 16; ++i) zero = zero && missionId[i] == 0;
  // The level file takes the save name: naming it after the opened level's file would
  // rewrite a level that other missions name, under a new id they do not know.
  if (!level->SaveEditorLevel(name)) return 0;
  CVirtualFile file(path.Text(), kLevelWriteMode);
  if (!file.IsOpen()) return 0;
  // The failure is put into the stream's state, so the IsGood test below stops the save before a
  // header without an id is written.
  if (zero && !platform::NewGuid(guid)) file.SetState(kStreamError);
  if (!zero)
    for (i32 i = 0; i < 16; ++i) guid[i] = missionId[i];
  if (!file.IsGood()) return 0;
  file.WriteStreamHeader(guid, name, tag, true);
  const i32 written = WriteMissionLevelPart(*level, file, nullptr, 4);
  // A failed close also counts as a failed save, since the last data may reach the disk only then.
  return file.Close() ? written : 0;
}

void FinishMissionPlayers(u32 resultValue, i32 eliminatedPlayer) {
  CGameSession& session = GameSession();
  CMissionResults& results = session.lastMission;
  results.missionResults.RemoveAll();
  results.missionResultsFromCampaign = 0;
  for (u32& word : results.missionResultWords) word = 0;
  // Done before the statistics are collected, so that they are taken after the elimination. A
  // number outside the slots, such as -1, eliminates nobody.
  if (eliminatedPlayer >= 0 && eliminatedPlayer < kPlayerSlotCount)
    EliminatePlayer(eliminatedPlayer, 1);
  // Without a main world the results stay as cleared above: no records and zero words.
  if (!worlds[0]) return;
  results.missionResultWords[1] = resultValue;
  // A delay the script set before the collection does not survive it; the mission's
  // level-removal event that follows may set one again.
  CMissionEndStatistics& statistics = MissionEndStatistics();
  statistics.showDelay = 0;
  if (!statistics.table.HasTabs()) statistics.table.AddDefaultTabs();
  i32 local = -1;
  for (CGlobalPlayer* player : globalPlayers) {
    if (!player) continue;
    // The first local player counts, even if it has no part in the main world. With none, -1 is
    // stored as 0xFFFFFFFF.
    if (player->localFlag != 0 && local < 0) local = player->GetNumber();
    CPlayer* part = player->GetWorldPlayer(0);
    if (part && part->statisticsEnabled) results.missionResults.Add(part->FillStatistics());
  }
  results.missionResultWords[0] = u32(local);
  // TearDownGame discards results marked here; those of other games stay for the front end's
  // statistics.
  results.missionResultsFromCampaign = session.gameMode.load() == kGameModeCampaign ? 1 : 0;
}

// Only stores the request; nothing is shown here. A null picture or sound becomes an empty name.
void RequestMissionScreen(const CWideString& startText, i32 startInactive,
                          const CWideString& quitText, i32 quitInactive, const char* picture,
                          const char* sound, const CWideString& text) {
  missionScreenRequest.pending = true;
  missionScreenRequest.startText = startText;
  missionScreenRequest.startInactive = startInactive;
  missionScreenRequest.quitText = quitText;
  missionScreenRequest.quitInactive = quitInactive;
  missionScreenRequest.picture = CNarrowString(picture ? picture : "");
  missionScreenRequest.sound = CNarrowString(sound ? sound : "");
  missionScreenRequest.text = text;
}

void RequestCutscene(const char* name, const CWideString& text, i32 value) {
  cutsceneRequest.pending = true;
  cutsceneRequest.name = CNarrowString(name ? name : "");
  cutsceneRequest.text = text;
  cutsceneRequest.value = value;
}

// Both give references to the live slots, so a caller that needs the values after a new request or
// a clear must copy them.
const CMissionScreenRequest& PendingMissionScreen() { return missionScreenRequest; }
const CCutsceneRequest& PendingCutscene() { return cutsceneRequest; }
// Empties the texts and names too, while showing a screen only drops its pending mark.
void ClearScreenRequests() {
  missionScreenRequest = CMissionScreenRequest();
  cutsceneRequest = CCutsceneRequest();
}
