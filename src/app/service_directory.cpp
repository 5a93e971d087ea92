// The service slots by the library that declares them, lowest first, and the registrations by
// the library that serves them, lowest first.
#include "app/service_directory.h"

#include "app/level_object_lines.h"
#include "app/loading_screen.h"
#include "app/save_game.h"
#include "app/session_services.h"
#include "ai/ai_player.h"
#include "audio/sound_pack.h"
#include "buildings/effects/effect_sequences.h"
#include "buildings/effects/mine_natives.h"
#include "buildings/passives/artefact.h"
#include "buildings/passives/passive_queries.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/level_services.h"
#include "gamedata/mission_host.h"
#include "gamedata/parameter_database.h"
#include "gamedata/session_state.h"
#include "gamedata/terrain_queries.h"
#include "gamedata/terrain_set.h"
#include "hud/interface_manager.h"
#include "hud/player_interfaces.h"
#include "mesh/mesh_cache.h"
#include "objects/level_objects.h"
#include "objects/mini_map_marks.h"
#include "objects/object_creation.h"
#include "objects/object_mesh.h"
#include "objects/object_services.h"
#include "players/player_interface.h"
#include "players/player_services.h"
#include "players/computer_player.h"
#include "projectiles/projectile.h"
#include "render/render_engine.h"
#include "subobjects/humans/human_natives.h"
#include "subobjects/weapon_shots.h"
#include "terrain_analysis/terrain_recompute.h"
#include "units/unit_queries.h"

namespace {

const CServiceSlotBase* const kServiceSlots[] = {
    &sessionState,       &loadingProgress,  &levelObjects,     &weatherBehaviour,
    &sequenceSteps,      &trainSteps,       &levelObjectLines, &terrainAnalysis,
    &miniMapView,        &terrainShading,   &unitSearchCaches,
    &terrainEnvironment, &bridgeDecks,      &parameterSetListener,
    &terrainObjects,
    &meshSource,         &soundPackSource,  &objectEffects,    &objectOwners,
    &projectileCredit,   &unitQueries,      &squadMembers,     &passiveQueries,
    &miniMapMarks,       &recordObjects,
    &effectSequences,
    &computerPlayers,    &playerInterfaces, &playerSession,
    &frameEvents,        &interfaceShell,
    &missionHostPlayers,
    // Mission content.
    &deferredObjects,
    // Weapons' shots.
    &weaponShots,
};

}  // namespace

void RegisterServices() {
  RegisterTerrainAnalysis();
  RegisterObjectServices();
  RegisterPlayerServices();
  RegisterBuildingServices();
  // Mission content.
  RegisterMineNatives();
  RegisterArtefactServices();
  RegisterUnitServices();
  RegisterHumanServices();
  RegisterComputerPlayerServices();
  RegisterHudPlayerServices();
  RegisterProjectileServices();
  RegisterSoundPackServices();
  RegisterMeshServices();
  RegisterLoadingScreenServices();
  RegisterSessionServices();
  RegisterLevelObjectLineServices();
  RegisterSaveGameServices();
}

std::span<const CServiceSlotBase* const> ServiceSlots() { return kServiceSlots; }
