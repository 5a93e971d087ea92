// The service slots by the library that declares them, lowest first, each with its kind, and
// the registrations by the library that serves them, lowest first.
#include "app/service_directory.h"

#include "ai/ai_player.h"
#include "aircraft/bomber_flights.h"
#include "app/autosave.h"
#include "app/campaign_manager.h"
#include "app/campaign_natives.h"
#include "app/editor_shell_service.h"
#include "editor/editor_menu.h"
#include "editor/editor_services.h"
#include "editor/editor_shell.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/level_object_lines.h"
#include "app/loading_screen.h"
#include "app/save_files.h"
#include "app/save_game.h"
#include "app/session_services.h"
#include "audio/music_requests.h"
#include "audio/sound_engine.h"
#include "audio/sound_pack.h"
#include "audio/sound_scene.h"
#include "audio/sound_system.h"
#include "audio/wave_pack.h"
#include "effects/effect_sequences.h"
#include "effects/mine_natives.h"
#include "buildings/building_mobile_form.h"
#include "buildings/building_supply_units.h"
#include "buildings/passives/artefact.h"
#include "buildings/passives/passive_queries.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/front_end_game.h"
#include "frontend_screens/screens_services.h"
#include "frontend_screens/world_map_campaign.h"
#include "hud/interface_options.h"
#include "frontend/statistics.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/level_services.h"
#include "gamedata/mission_host.h"
#include "gamedata/parameter_database.h"
#include "gamedata/passage_targets.h"
#include "gamedata/session_state.h"
#include "gamedata/terrain_queries.h"
#include "gamedata/terrain_set.h"
#include "hud/frame_interface_server.h"
#include "hud/frame_update.h"
#include "hud/front_end_view_server.h"
#include "hud/cursor/placement_cursor.h"
#include "hud/game_interface.h"
#include "hud/order_packets.h"
#include "hud/sound_scene_server.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/minimap.h"
#include "hud/player_interfaces.h"
#include "hud/shortcuts.h"
#include "hud/ui_game_server.h"
#include "mesh/camera.h"
#include "mesh/light_textures.h"
#include "mesh/mesh_cache.h"
#include "mesh/terrain_effects.h"
#include "mesh/terrain_lights.h"
#include "natives/native_bodies.h"
#include "natives/script_interface.h"
#include "net/net_game_commands.h"
#include "net/net_session.h"
#include "net/online_lobby.h"
#include "net_setup/network_game_start.h"
#include "render_world/frame_interface.h"
#include "render_world/front_end_colours.h"
#include "render_world/level_environment.h"
#include "render_world/visible_objects.h"
#include "objects/level_objects.h"
#include "objects/mini_map_marks.h"
#include "objects/object_creation.h"
#include "objects/object_mesh.h"
#include "objects/object_services.h"
#include "objects/saved_unit_record.h"
#include "players/computer_player.h"
#include "players/global_player.h"
#include "players/player_interface.h"
#include "players/player_object_queries.h"
#include "players/player_operations.h"
#include "players/player_services.h"
#include "players/vehicle_operations.h"
#include "players/bomber_runs.h"
#include "players/strike_projectiles.h"
#include "projectiles/projectile.h"
#include "render/display_setup.h"
#include "render/main_window_shape.h"
#include "render/player_colours.h"
#include "render/render_engine.h"
#include "render/screen_triangles.h"
#include "render/intro_video.h"
#include "render/video_player.h"
#include "render/water_resources.h"
#include "script/player_values.h"
#include "script/script_runtime.h"
#include "humans/human_services.h"
#include "subobjects/weapon_shots.h"
#include "terrain/terrain_lights_server.h"
#include "terrain/terrain_resources.h"
#include "terrain_analysis/terrain_recompute.h"
#include "ui/font_list.h"
#include "ui/input_system.h"
#include "ui/interface_meshes.h"
#include "ui/interface_sounds.h"
#include "ui/resource_table.h"
#include "ui/ui_game.h"
#include "units/movement_budgets.h"
#include "units/unit_queries.h"

namespace {

// Keeps a fixed table of service slots marked by kind, and runs the start-up sequence in which
// each library installs its implementations. The two halves do not drive each other:
// RegisterServices never reads the table, and the table holds only slot addresses, so it is the
// same before and after registration. What they share is the slot objects themselves. A caller
// walks ServiceSlots(), passes an entry to IsAwaitingServer to learn whether its slot is still
// unserved, and gets printable text from ServiceKindName. Answers about served slots are
// meaningful once RegisterServices has returned.
constexpr ServiceKind kBoundary = ServiceKind::kBoundary;
// Shorthand that lets a table row drop the ServiceKind:: prefix. The choice between the two
// matters: a row marked as a seam is never reported by IsAwaitingServer, so marking a boundary
// this way would hide that nothing serves it.
constexpr ServiceKind kSeam = ServiceKind::kSeam;

// Each row takes the address of a slot, not the service behind it, so a later look through the row
// sees whatever is installed at that moment. A new service needs two edits: a row here, and a
// registration reached from RegisterServices. Without the row the slot still works, but code that
// walks ServiceSlots() does not see it. State the kind in each row, because CServiceEntry falls
// back to kBoundary when it is omitted. Rows keep this order in the span, and a slot listed twice
// would be visited twice.
const CServiceEntry kServiceSlots[] = {
    // core and script
    {&scriptRuntime, kSeam},
    {&scriptPlayerValues, kBoundary},
    // gamedata
    {&sessionState, kBoundary},
    {&loadingProgress, kBoundary},
    {&levelObjects, kBoundary},
    {&weatherBehaviour, kBoundary},
    {&sequenceSteps, kBoundary},
    {&trainSteps, kBoundary},
    {&levelObjectLines, kBoundary},
    {&terrainAnalysis, kBoundary},
    {&miniMapView, kBoundary},
    {&terrainShading, kBoundary},
    {&unitSearchCaches, kBoundary},
    {&passageTargets, kBoundary},
    {&terrainEnvironment, kBoundary},
    {&bridgeDecks, kBoundary},
    {&parameterSetListener, kBoundary},
    {&parameterLoader, kSeam},
    {&missionHostPlayers, kBoundary},
    // terrain_analysis
    {&terrainObjects, kBoundary},
    // objects
    {&meshSource, kBoundary},
    {&soundPackSource, kBoundary},
    {&objectEffects, kBoundary},
    {&objectOwners, kBoundary},
    {&projectileCredit, kBoundary},
    {&unitQueries, kBoundary},
    {&squadMembers, kBoundary},
    {&passiveQueries, kBoundary},
    {&deferredObjects, kBoundary},
    {&miniMapMarks, kBoundary},
    {&recordObjects, kBoundary},
    {&savedUnitParts, kBoundary},
    // players
    {&computerPlayers, kBoundary},
    {&playerInterfaces, kBoundary},
    {&playerSession, kBoundary},
    {&playerSounds, kBoundary},
    {&playerOperations, kBoundary},
    {&playerObjectQueries, kBoundary},
    {&vehicleOperations, kBoundary},
    {&bomberRuns, kBoundary},
    {&strikeProjectiles, kBoundary},
    {&globalPlayerTicks, kSeam},
    // subobjects
    {&weaponShots, kBoundary},
    // buildings
    {&effectSequences, kBoundary},
    {&mobileForms, kBoundary},
    {&supplyUnits, kBoundary},
    // units
    {&movementBudgets, kSeam},
    // natives
    {&scriptInterface, kBoundary},
    // net, audio, terrain
    {&netSession, kSeam},
    {&lockStepClock, kBoundary},
    {&gameMessages, kBoundary},
    {&networkGameStart, kBoundary},
    {&onlineLobby, kBoundary},
    {&wavePackCache, kSeam},
    {&soundSystem, kBoundary},
    {&terrainResources, kSeam},
    // render and mesh
    {&renderEngine, kBoundary},
    {&frameEvents, kBoundary},
    {&mainWindowShape, kBoundary},
    {&waterResources, kBoundary},
    {&worldTransforms, kBoundary},
    {&videoPlayer, kSeam},
    {&videoSoundTrack, kBoundary},
    {&musicStream, kBoundary},
    {&displaySetup, kSeam},
    {&playerColours, kSeam},
    {&cameraSystem, kSeam},
    {&cameraPlayer, kBoundary},
    {&frameInterface, kBoundary},
    {&frontEndView, kBoundary},
    {&lightTextures, kSeam},
    {&terrainLights, kBoundary},
    {&terrainEffects, kBoundary},
    {&preloadedMeshes, kSeam},
    {&objectPassViewer, kBoundary},
    // ui, hud, frontend
    {&inputSystem, kSeam},
    {&inputDispatch, kBoundary},
    {&uiGame, kBoundary},
    {&interfaceSounds, kBoundary},
    {&interfaceMeshes, kBoundary},
    {&soundScene, kBoundary},
    {&fontList, kSeam},
    {&interfaceShell, kBoundary},
    {&interfaceService, kSeam},
    {&viewWorlds, kBoundary},
    {&shortcutTable, kSeam},
    {&orderSession, kSeam},
    {&playerProfiles, kBoundary},
    {&shownPlayerRace, kBoundary},
    {&frontEndGame, kBoundary},
    {&statisticsTables, kSeam},
    {&frontEndScreens, kBoundary},
    {&worldMapCampaign, kBoundary},
    {&layerLines, kBoundary},
    {&editorShell, kBoundary},
    {&editorDialogs, kSeam},
    // app
    {&campaignManager, kSeam},
    {&campaignHooks, kSeam},
    {&saveFileDevice, kSeam},
    {&gameTearDown, kSeam},
    {&autosaveWriter, kBoundary},
};

}  // namespace

// Runs straight through with no condition and no early return, so the same set of registrations is
// made whether the session later plays a mission, stays in the front end or opens the editor. No
// call's outcome is tested here; a boundary left without an implementation is found afterwards
// through IsAwaitingServer. Keep the program resources first when adding a call, since a
// registration may build screens.
void RegisterServices() {
  // Screens built by any registration below find their templates.
  RegisterProgramResources();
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
  RegisterMiniMapServices();
  // The session's localGameInterface is handed to this registration and to four later ones: the
  // interface's game services, the game interface, the interface's sounds and the shown player
  // race. They must all be given the same member, or parts of the interface would work on
  // different objects. GameSession() therefore has to be usable by the time this line runs.
  RegisterHudFrameServices(GameSession().localGameInterface);
  RegisterFrameUpdateServices();
  RegisterFrontEndViewServices();
  RegisterHudUiGameServices(GameSession().localGameInterface);
  RegisterGameInterfaceServices(GameSession().localGameInterface);
  RegisterHudSoundServices(GameSession().localGameInterface);
  RegisterProjectileServices();
  RegisterBomberFlights();
  RegisterSoundPackServices();
  RegisterSoundServices();
  RegisterMeshServices();
  RegisterTerrainServices();
  RegisterRenderWorldServices();
  RegisterLoadingScreenServices();
  RegisterSessionServices();
  RegisterLevelObjectLineServices();
  RegisterSaveGameServices();
  RegisterNativeBodies();
  RegisterCampaignNatives();
  RegisterFrontEndScreenServices();
  RegisterShownPlayerRace(GameSession().localGameInterface);
  // The editor's services are installed in an ordinary game run too, so its slots do not depend on
  // the editor having been started.
  RegisterEditorServices();
  RegisterEditorShellServices();
}

// The span views the static table without copying it, so it stays valid for the whole run and the
// caller frees nothing. Its length comes from the array, so adding a row needs no count changed.
// The entries are const.
std::span<const CServiceEntry> ServiceSlots() { return kServiceSlots; }

// Returns string literals, which the caller may keep but must not free or modify.
const char* ServiceKindName(ServiceKind kind) {
  switch (kind) {
    case ServiceKind::kBoundary: return "boundary";
    case ServiceKind::kSeam: return "seam";
  }
  // Reached only by a value that matches neither enumerator, such as one cast from an integer. The
  // switch has no default label, so a compiler that warns about unhandled enumerators can point
  // out a kind added later.
  return "?";
}

// A seam gives false whatever its slot holds, since its default is already the real code: the
// scriptRuntime row is never awaiting. The scriptPlayerValues row is a boundary, so it gives true
// until its slot reports being served, then false.
bool IsAwaitingServer(const CServiceEntry& entry) {
  // The kind is tested first, so a seam's slot pointer is never followed. For a boundary it is, so
  // the entry must point to a slot; a default-constructed CServiceEntry is a boundary with a null
  // slot and must not be passed.
  return entry.kind != ServiceKind::kSeam && !entry.slot->IsServed();
}
