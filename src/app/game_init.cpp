// Game start-up and shutdown in the order the subsystems depend on each other.
#include "app/game_init.h"

#include "app/campaign_manager.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "audio/sound_pack.h"
#include "audio/wave_pack.h"
#include "core/random.h"
#include "core/resource_strings.h"
#include "core/translation.h"
#include "gamedata/parameter_database.h"
#include "hud/minimap.h"
#include "hud/status_text.h"
#include "hud/shortcuts.h"
#include "mesh/mesh_cache.h"
#include "gamedata/circle_spans.h"
#include "objects/object_ids.h"
#include "objects/object_services.h"
#include "platform/clock.h"
#include "script/script_code_registry.h"
#include "script/script_runtime.h"
#include "humans/human_type_cache.h"
#include "terrain/terrain_resources.h"
#include "units/movement_budgets.h"

namespace {

constexpr u32 kResourceLegendTexture = kResourceInterface + 4;      // "Legend.tex"
constexpr u32 kResourceSideColourTexture = kResourceInterface + 5;  // "SideCols.tex"

// The five bucket counts here are primes, so keys that step by a fixed stride still spread over
// the buckets wherever a remainder picks the bucket.
constexpr u32 kScriptCacheBuckets = 101;
constexpr u32 kTranslationBuckets = 1511;
constexpr u32 kObjectIdBuckets = 503;
constexpr u32 kSoundPackBuckets = 101;
constexpr u32 kMeshCacheBuckets = 503;

}  // namespace

// GameMain runs this before LoadLanguageFiles, so the translation table has its bucket count
// before the first language file is read.
void PreInitGameTables() {
  SetParameterMapSizes(kRecordNameMapBuckets, kResearchNameMapBuckets);
  ScriptCodeRegistry.SetBucketCount(kScriptCacheBuckets);
  SetTranslationTableBucketCount(kTranslationBuckets);
  SetObjectIdTableBucketCount(kObjectIdBuckets);
  SetSoundPackCacheBucketCount(kSoundPackBuckets);
  SizeWaveCaches();
  SetMeshCacheBucketCount(kMeshCacheBuckets);
}

void GameInit() {
  // The pointers are overwritten and nothing is deleted, which suits only start-up, when the
  // tables own nothing yet. A game that has run goes through TearDownGame instead.
  for (CLevel*& world : worlds) world = nullptr;
  for (CGlobalPlayer*& player : globalPlayers) player = nullptr;
  CGameSession& session = GameSession();
  // This mode lasts until OnSceneBegun sees it and switches to the front end.
  session.gameMode = kGameModeStartup;
  session.tickCounter = 0;
  currentWorld = nullptr;
  session.localGameInterface = nullptr;
  session.presentPlayersMask = 0;

  terrainResources->InitWaterRenderDefaults();
  char legend[kResourceStringMaxLength + 1];
  char sideColours[kResourceStringMaxLength + 1];
  LoadResourceString(kResourceLegendTexture, legend, sizeof legend);
  LoadResourceString(kResourceSideColourTexture, sideColours, sizeof sideColours);
  CMapView::LoadColourTables(legend, sideColours);
  InitObjectGlobals();
  parameterLoader->LoadParameters();
  movementBudgets->InitUnitBudgets();
  scriptRuntime->RegisterScriptNatives();
  BuildCircleSpanTable();
  shortcutTable->BuildDefaultCommandTable();
  shortcutTable->LoadKeyNames();
  // Start-up, not a tick: the clock may seed the bank here.
  SeedRandomBank(u32(platform::ReadPerformanceCounter()));
  terrainResources->LoadTerrainResources();
}

// GameMain also calls this when no display device can be used, so it has to work without a game
// having run. TearDownGame then skips the player profile, which it stores only in modes below
// kGameModeFrontEnd.
void GameShutdown() {
  EndLastGameBoxes();
  // The worlds and players go first, while the type cache, terrain data and script types they may
  // refer to still stand.
  gameTearDown->TearDownGame();
  ClearHumanTypeCache();
  terrainResources->ReleaseTerrainRenderData();
  campaignManager->ResetCampaignData();
  campaignManager->ResetCampaignRequests();
  scriptRuntime->ReleaseScriptTypes();
  terrainResources->ReleaseTerrainResources();
}
