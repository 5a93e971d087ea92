// The mode switch, in the fixed order that the views, cameras, events and logic thread need.
#include "app/game_modes.h"

#include "app/campaign_manager.h"
#include "app/game_session.h"
#include "app/loading_screen.h"
#include "app/logic_thread.h"
#include "app/loop_timing.h"
#include "app/mission_results.h"
#include "app/world_tables.h"
#include "audio/wave_pack.h"
#include "core/trace_log.h"
#include "frontend/player_profiles.h"
#include "gamedata/parameter_database.h"
#include "hud/briefing_dialog.h"
#include "hud/interface_manager.h"
#include "hud/minimap.h"
#include "mesh/camera.h"
#include "mesh/mesh_cache.h"
#include "objects/object_ids.h"
#include "objects/owned_object_target_search.h"
#include "render/render_engine.h"
#include "humans/human_type_cache.h"
#include "terrain/terrain_resources.h"

namespace {

// The new mode is not stored here. TearDownGame reads the session's mode to decide whether a game
// ran and the profile must be saved, so storing the new mode first would lose that save.
i32 SwitchTo(i32 mode) {
  // The other modes keep what is loaded: StartGameFromSetup builds its world and players first and
  // switches to the playing mode afterwards.
  if (mode == kGameModeFrontEnd || mode == kGameModeStartup) gameTearDown->TearDownGame();
  ClearHumanTypeCache();
  // A day has 16384 ticks, so the editor starts at 8192, half a day, and the other modes at 6144,
  // three eighths of one.
  GameSession().tickCounter = mode == kGameModeEditor ? kEditorTickPreset : kGameTickPreset;
  interfaceService->CreateGameViews(mode, 1);
  cameraSystem->OnGameModeChange(mode);
  RunEvent().Set();
  if (mode == kGameModeFrontEnd) {
    preloadedMeshes->ReleaseMeshList();
    wavePackCache->ReleaseAll();
    terrainResources->ReleaseSurfaceTextures();
    renderEngine->ReleaseEngineTextureTable();
  }
  SetFramePacing(loopTiming.maxFrameRate.load(), mode == kGameModeMultiplayer ? 1 : 5);
  // Last, so that the logic thread starts with the new mode's views and cameras in place.
  return SetLogicThreadRunning(mode < kGameModeFrontEnd);
}

}  // namespace

CServiceSlot<IGameTearDown> gameTearDown("game tear-down");

void IGameTearDown::TearDownGame() {
  CGameSession& session = GameSession();
  if (session.gameMode.load() < kGameModeFrontEnd) playerProfiles->SavePlayerProfile();
  ClearObjectIdTable();
  CloseScreens(1);
  ForgetRequestedBriefing();
  if (session.lastMission.missionResultsFromCampaign != 0) EndMissionResults(1);
  CMapView::Reset();
  // The interface lets go of its objects while their worlds and players still stand.
  DestroyLocalInterface();
  RemoveWorld(nullptr, 1);
  DestroyGlobalPlayer(nullptr);
  campaignManager->EndCampaign();
  ClearTargetList();
  session.campaignScriptTag = kNoCampaignScript;
  // StartGameFromSetup may have put another set in place with LoadParameterSet.
  parameterLoader->LoadParameters();
}

// Both threads read the mode, so it changes only after the switch is complete.
void SetGameMode(i32 mode) {
  std::atomic<i32>& gameMode = GameSession().gameMode;
  if (mode == gameMode.load()) return;
  SwitchTo(mode);
  gameMode = mode;
  WriteTraceLog("Game mode %d\n", mode);
}

// The caller stores the mode itself, as StartCampaign does.
i32 ResetGameForMode(i32 mode) { return SwitchTo(mode); }

void OnSceneBegun() {
  if (GameSession().gameMode.load() == kGameModeStartup) SetGameMode(kGameModeFrontEnd);
}
