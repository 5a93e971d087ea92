// Writing the whole session into one save and replacing the session by one.
#include "app/save_game.h"

#include <mutex>
#include <string>

#include "app/campaign_manager.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/game_state_resets.h"
#include "app/loading_screen.h"
#include "app/logic_thread.h"
#include "app/loop_timing.h"
#include "app/save_file_reader.h"
#include "app/save_checksum.h"
#include "app/save_files.h"
#include "app/saved_game_header.h"
#include "app/world_tables.h"
#include "audio/sound_system.h"
#include "core/archive_stream.h"
#include "core/console.h"
#include "core/file_system.h"
#include "core/memory_stream.h"
#include "core/resource_strings.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "core/virtual_file.h"
#include "frontend/statistics.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/terrain_set.h"
#include "gamedata/worlds.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/minimap.h"
#include "mesh/camera.h"
#include "objects/owned_object_target_search.h"
#include "platform/files.h"
#include "platform/guid.h"
#include "players/global_player.h"
#include "players/player_slots.h"
#include "render/player_colours.h"
#include "render_world/player_banners.h"
#include "terrain/terrain_resources.h"

namespace {

// One save or load at a time, whichever thread asks (the header reader's state and the
// session are shared).
std::recursive_mutex& SaveLock() {
  static std::recursive_mutex lock;
  return lock;
}

CNarrowString lastLoadFailure;
CNarrowString lastSaveFailure;
constexpr const char* kSaveFailedText = "The game could not be saved";

// what, with the system's reason when it gave one, then the temporary file (if any) goes;
// always 0.
i32 RefuseSave(const char* fileName, const char* what, const char* temporaryName) {
  lastSaveFailure = what;
  const std::string reason = platform::FileErrorText();
  if (!reason.empty()) {
    lastSaveFailure.Append(": ");
    lastSaveFailure.Append(reason.c_str());
  }
  if (temporaryName) DeleteVirtualFile(temporaryName);
  WriteTraceLog("Save %s failed: %s\n", fileName, lastSaveFailure.Text());
  // The player learns it where the console's lines go (the in-game messages): a full disk
  // otherwise loses a save without a word.
  CNarrowString why(": ");
  why.Append(lastSaveFailure.Text());
  ConsoleWrite(Console(), Translate(kSaveFailedText).Concat(why.ToWide()));
  return 0;
}

constexpr u8 kFixedSaveGuid[16] = {0x53, 0x47, 0x28, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
constexpr u32 kTerrainResource = 0x1100;  // "Terrains" folder

CNarrowString TerrainSetFileName() {
  u8 id[16];
  terrainSet.id.ToBytes(id);
  const CNarrowString path = FileSystem().GetNameByGuid(id);
  return path.IsEmpty() ? terrainSet.name : SavedNameOf(path);
}

void WriteBody(CArchiveStream& stream) {
  CGameSession& session = GameSession();
  CMissionResults& results = session.lastMission;
  stream.WriteU32(u32(session.gameMode.load()));
  WriteNarrowString(stream, TerrainSetFileName());
  stream.WriteU32(session.divisorSetting);
  results.missionResults.Save(stream);
  stream.WriteU32(results.missionResultsFromCampaign);
  if (!statisticsTables->Save(stream, MissionEndStatistics().table)) stream.SetState(kStreamFailed);
  for (u32 word : results.missionResultWords) stream.WriteU32(word);
  WriteNarrowString(stream, session.sessionName);
  stream.WriteU32(u32(session.campaignScriptTag));
  if (!SaveCampaignState(stream)) stream.SetState(kStreamFailed);
  for (CLevel* world : worlds) stream.WriteObjectRef(world);
  stream.WriteObjectRef(currentWorld);
  if (!SavePlayerSlots(stream)) stream.SetState(kStreamFailed);
  stream.WriteU16(session.presentPlayersMask);
  stream.WriteU32(session.tickCounter);
  for (i32 value : session.worldsUnion) stream.WriteI32(value);
  stream.WriteU32(session.mapRepaintRequest);
  stream.WriteObjectRef(session.localGameInterface);
  if (!CMapView::Save(stream)) stream.SetState(kStreamFailed);
  if (!soundSystem->SaveSoundState(stream)) stream.SetState(kStreamFailed);
  if (!interfaceService->SaveInterfaceState(stream)) stream.SetState(kStreamFailed);
}

// The tear-down of a load: as the switch to the front end, but a paused game stays paused and
// the views are built without their interface.
void TearDownForLoad() {
  CGameSession& session = GameSession();
  gameTearDown->TearDownGame();
  session.tickCounter = 0;
  interfaceService->CreateGameViews(kGameModeFrontEnd, 0);
  cameraSystem->OnGameModeChange(kGameModeFrontEnd);
  SetLogicThreadRunning(false);
  session.gameMode = kGameModeFrontEnd;
}

// Counts the save claims beyond the holders read would keep their objects alive for ever.
void SettleCounts(CArchiveStream& stream) {
  if (const u32 lowered = stream.SettleReadCounts())
    WriteTraceLog("Load: %u saved reference counts above their holders lowered\n", lowered);
}

// What a failed load read so far goes, each object once: the worlds first (their objects
// point at the players), then the slots with their world players, then the rest of what the
// stream made; the program stays in the front end.
void DiscardLoaded(CArchiveStream& stream, CLevel* loaded[kWorldCount],
                   CGlobalPlayer* newestSlotBefore, CGameInterface* newestInterfaceBefore) {
  SettleCounts(stream);
  stream.ReleaseFailedRead([&] {
    // The interfaces first, the local one and those its players named (read or failed):
    // they let go of their objects while the worlds and players stand.
    DestroyLocalInterface();
    CGameInterface::DestroyBornAfter(newestInterfaceBefore);
    for (i32 i = 0; i < stream.FailedObjectCount(); ++i)
      if (CLevel* failed = dynamic_cast<CLevel*>(stream.FailedObject(i))) delete failed;
    // A damaged file may name one world twice: it goes once, so the slots are cleared only
    // after every one was compared with those before it.
    for (i32 i = 0; i < kWorldCount; ++i) {
      if (!loaded[i] || worlds[i] == loaded[i]) continue;
      bool elsewhere = false;
      for (i32 j = 0; j < i; ++j) elsewhere = elsewhere || loaded[j] == loaded[i];
      if (!elsewhere) delete loaded[i];
    }
    for (i32 i = 0; i < kWorldCount; ++i) loaded[i] = nullptr;
    DestroyGlobalPlayer(nullptr);
    RemoveWorld(nullptr, 1);
    DestroySlotsBornAfter(newestSlotBefore);
  });
  gameTearDown->TearDownGame();
}

i32 FindIndexIn(CLevel* const table[kWorldCount], const CLevel* level) {
  for (i32 i = 0; i < kWorldCount; ++i)
    if (table[i] == level) return i;
  return -1;
}

bool IsInUnion(const i32 rect[4]) {
  return rect[0] >= 0 && rect[1] >= 0 && rect[2] <= kMapSize && rect[3] <= kMapSize &&
         rect[0] <= rect[2] && rect[1] <= rect[3];
}

void AttachLocalInterface(CGameInterface* local) {
  if (!local) return;
  for (CGlobalPlayer* player : globalPlayers) {
    if (!player || player->localFlag == 0) continue;
    local->AttachPlayerWorld(player->GetWorldPlayer(0), player->GetNumber());
    return;
  }
}

// Reads what follows the saved mode, after the tear-down; false with a message on the first
// damage, everything read so far discarded.
bool ReadBody(CArchiveStream& stream, const char*& message) {
  CGameSession& session = GameSession();
  CMissionResults& results = session.lastMission;
  AdvanceLoadingProgress(0);
  CNarrowString terrainName;
  stream.ReadString(terrainName, kMaxSavedNameLength);
  if (!stream.IsGood()) return message = "the terrain set name is damaged", false;
  CNarrowString terrainPath;
  MakeResourcePath(terrainPath, kTerrainResource, "%s.dat", terrainName.Text());
  CFileEntry terrainEntry;
  if (!FileSystem().Lookup(terrainPath.Text(), &terrainEntry) || !terrainEntry.hasGuid ||
      !LoadTerrainSet(terrainEntry.guid))
    return message = "the terrain set cannot be loaded", false;
  stream.ReadU32(session.divisorSetting);
  if (session.divisorSetting == 0) session.divisorSetting = 1;
  if (!results.missionResults.Load(stream)) stream.SetState(kStreamFailed);
  stream.ReadU32(results.missionResultsFromCampaign);
  if (!statisticsTables->Load(stream, MissionEndStatistics().table)) stream.SetState(kStreamFailed);
  for (u32& word : results.missionResultWords) stream.ReadU32(word);
  stream.ReadString(session.sessionName, kMaxSavedNameLength);
  u32 campaignTag = 0;
  stream.ReadU32(campaignTag);
  session.campaignScriptTag = i32(campaignTag);
  if (!stream.IsGood()) return message = "the session values are damaged", false;
  if (!LoadCampaignState(stream)) return message = "the campaign state is damaged", false;
  // A world's mission host refers to its world players, which bring their slots with them.
  CGlobalPlayer* const newestSlotBefore = CGlobalPlayer::liveSlots;
  CGameInterface* const newestInterfaceBefore = CGameInterface::NewestLive();
  stream.SetOwnerReleases(true);
  CLevel* loaded[kWorldCount] = {};
  for (CLevel*& world : loaded) world = ReadObjectAs<CLevel>(stream, kClassLevel);
  CLevel* savedCurrent = ReadObjectAs<CLevel>(stream, kClassLevel);
  bool worldsValid = stream.IsGood();
  for (i32 i = 0; i < kWorldCount && worldsValid; ++i)
    for (i32 j = 0; j < i; ++j)
      if (loaded[i] && loaded[i] == loaded[j]) worldsValid = false;
  if (savedCurrent && FindIndexIn(loaded, savedCurrent) < 0) worldsValid = false;
  if (!worldsValid) {
    DiscardLoaded(stream, loaded, newestSlotBefore, newestInterfaceBefore);
    return message = "the worlds are damaged", false;
  }
  for (i32 i = 0; i < kWorldCount; ++i) worlds[i] = loaded[i];
  currentWorld = savedCurrent;
  const CPlayerSlotsLoad slots = LoadPlayerSlots(stream, newestSlotBefore);
  if (!slots.ok) {
    DiscardLoaded(stream, loaded, newestSlotBefore, newestInterfaceBefore);
    return message = slots.message, false;
  }
  for (CGlobalPlayer* slot : globalPlayers)
    if (slot) LoadPlayerBanner(*slot);
  stream.ReadU16(session.presentPlayersMask);
  stream.ReadU32(session.tickCounter);
  for (i32& value : session.worldsUnion) stream.ReadI32(value);
  if (!IsInUnion(session.worldsUnion)) stream.SetState(kStreamFailed);
  stream.ReadU32(session.mapRepaintRequest);
  CGameInterface* local = ReadObjectAs<CGameInterface>(stream, kClassGameInterface);
  session.localGameInterface = local;
  if (!CMapView::Load(stream) || !soundSystem->LoadSoundState(stream))
    stream.SetState(kStreamFailed);
  if (!stream.IsGood()) {
    DiscardLoaded(stream, loaded, newestSlotBefore, newestInterfaceBefore);
    return message = "the session after the players is damaged", false;
  }
  AttachLocalInterface(local);
  for (CLevel* world : worlds) {
    if (!world) continue;
    viewWorlds->AddWorldToViews(world);
    if (!CMapView::editorForm && !CMapView::GetWorld()) CMapView::SetWorld(world);
    currentWorld = world;
    world->FinishSavedLoad();
  }
  currentWorld = savedCurrent;
  for (CGlobalPlayer* player : globalPlayers)
    if (player) playerColours->RegisterPlayerColours(player->playerBit);
  return true;
}

// keep: the restart save becomes the companion of fileName; else the companion becomes the
// restart save again. Nothing when the source does not exist.
void CopyRestartCompanion(const char* fileName, bool keep) {
  const i32 companion = RestartCompanionNumber(fileName);
  if (companion < 0) return;
  const i32 from = keep ? kRestartSaveNumber : companion;
  const i32 to = keep ? companion : kRestartSaveNumber;
  if (SaveNumberExists(from))
    CopyVirtualFile(MakeSaveFileName(to).Text(), MakeSaveFileName(from).Text());
}

void EnterLoadedMode(i32 mode) {
  interfaceService->CreateGameViews(mode, 1);
  cameraSystem->OnGameModeChange(mode);
  SetFramePacing(loopTiming.maxFrameRate.load(), mode == kGameModeMultiplayer ? 1 : 5);
  SetLogicThreadRunning(true);
  GameSession().gameMode = mode;
}

}  // namespace

// Copies made under the save lock that guards their writing, so a caller on another thread
// never reads a text that a save or load is replacing.
CNarrowString LastLoadFailure() {
  std::lock_guard<std::recursive_mutex> hold(SaveLock());
  return lastLoadFailure;
}

CNarrowString LastSaveFailure() {
  std::lock_guard<std::recursive_mutex> hold(SaveLock());
  return lastSaveFailure;
}

i32 SaveGame(const char* fileName, const CWideString* description, i32 keepRestartCopy) {
  std::lock_guard<std::recursive_mutex> hold(SaveLock());
  if (!fileName || !description || !IsConfinedName(fileName)) {
    lastSaveFailure = "the file name is not a save's";
    return 0;
  }
  // Without worlds a save would hold an empty session that no longer loads.
  bool running = false;
  for (CLevel* world : worlds) running = running || world != nullptr;
  if (!running) {
    lastSaveFailure = "no game is running";
    WriteTraceLog("Save %s refused: %s\n", fileName, lastSaveFailure.Text());
    return 0;
  }
  // The collected targets hold references that no saved object owns.
  ClearTargetList();
  cameraSystem->PrepareCamerasForSave();
  CNarrowString temporaryName(fileName);
  temporaryName.Append(".tmp");
  platform::ClearFileError();
  CStream* inner = saveFileDevice->OpenForWriting(temporaryName.Text());
  CArchiveStream stream;
  if (!inner || !inner->IsOpen() || !inner->IsGood() || !stream.Attach(inner)) {
    if (inner && stream.GetInner() != inner) delete inner;
    return RefuseSave(fileName, "the file cannot be created", nullptr);
  }
  GameSession().currentFileTag = kSaveContentTag;
  u8 guid[16] = {};
  if (fixedSaveStamps) {
    for (i32 i = 0; i < 16; ++i) guid[i] = kFixedSaveGuid[i];
  } else if (!platform::NewGuid(guid)) {
    stream.SetState(kStreamError);
  }
  // The content is made first, so that the stream header before it can carry its check value.
  u8* content = nullptr;
  u32 contentSize = 0;
  bool made = false;
  if (stream.IsGood()) {
    CArchiveStream contentStream;
    CMemoryStream* memory = new CMemoryStream(&content, &contentSize, kModeWrite);
    if (contentStream.Attach(memory)) {
      WriteSaveHeader(contentStream, *description);
      WriteBody(contentStream);
      made = contentStream.IsGood();
      made = contentStream.Close() && made;
    } else {
      delete memory;
    }
  }
  if (stream.IsGood() && made) {
    stream.WriteStreamHeader(guid, SaveChecksumName(content, contentSize).Text(), kSaveContentTag, true);
    stream.Write(content, contentSize);
  } else if (stream.IsGood()) {
    stream.SetState(kStreamFailed);
  }
  delete[] content;
  const bool written = stream.IsGood();
  const bool closed = stream.Close();
  if (!written || !closed)
    return RefuseSave(fileName, "the file cannot be written", temporaryName.Text());
  if (!ReplaceSaveFile(temporaryName.Text(), fileName))
    return RefuseSave(fileName, "the file cannot be put in place", temporaryName.Text());
  lastSaveFailure.Clear();
  if (keepRestartCopy) CopyRestartCompanion(fileName, true);
  return 1;
}

i32 LoadSavedGame(const char* fileName, i32 restoreRestartCopy) {
  if (!fileName) return 0;
  std::lock_guard<std::recursive_mutex> hold(SaveLock());
  CGameSession& session = GameSession();
  // The whole file is read and checked first: a refusal here leaves the running game as it was.
  CSaveFileContents contents;
  if (!ReadSaveFile(fileName, contents, lastLoadFailure)) {
    WriteTraceLog("Load %s: %s\n", fileName, lastLoadFailure.Text());
    return 0;
  }
  soundSystem->ResetSoundForLoad();
  const bool pauseShown = IsPauseShown();
  CFileEntry entry;
  session.currentFileTag = FileSystem().Lookup(fileName, &entry) ? entry.tag : 0;
  const CSaveHeader& header = contents.header;
  CloseFrontEndWindows();
  OpenLoadingScreen(CWideString(), 0, 0);
  SetLoadingText(header.description);
  ComputeLoadingWeights(header.terrainSetId, header.worldRects.GetSize(),
                        reinterpret_cast<const i32(*)[4]>(header.worldRects.begin()),
                        i32(header.playerCount));
  if (session.gameMode.load() != kGameModeFrontEnd) TearDownForLoad();
  LoadParameterSet(header.parameterFileIds);
  ResetStateForGame();
  CArchiveStream stream(new CMemoryStream(&contents.body, &contents.bodySize, kModeRead));
  const char* message = "";
  if (!ReadBody(stream, message)) {
    CloseLoadingScreen();
    lastLoadFailure = message;
    WriteTraceLog("Load %s failed: %s\n", fileName, message);
    return 0;
  }
  CloseLoadingScreen();
  EnterLoadedMode(i32(contents.savedMode));
  // The interface state holds objects too: the counts are settled once it is read.
  const bool interfaceRead = interfaceService->LoadInterfaceState(stream) && stream.IsGood();
  SettleCounts(stream);
  if (!interfaceRead) {
    TearDownForLoad();
    lastLoadFailure = "the interface state is damaged";
    WriteTraceLog("Load %s failed: %s\n", fileName, lastLoadFailure.Text());
    return 0;
  }
  lastLoadFailure.Clear();
  RestorePauseShown(pauseShown);
  stream.Close();
  CMapView::RedrawArea(-1, -1, -1, -1, 1);
  SetTickRate(loopTiming.tickRate.load(), 0);
  terrainResources->InitLevelTerrain();
  // Last, on the world as it now stands: the interface takes up what no save holds (its menu,
  // the placement cursor's marks on the cells, no references from before).
  if (CGameInterface* local = GameSession().localGameInterface) {
    local->AfterLoad();
    // The saved interface has no first tick left to take the profile's banners at.
    local->ApplyBanners();
  }
  if (restoreRestartCopy) CopyRestartCompanion(fileName, false);
  // A load from a dialog shows only its game: the trace says that it came.
  WriteTraceLog("Loaded %s\n", fileName);
  return 1;
}
