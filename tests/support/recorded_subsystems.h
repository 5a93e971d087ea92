// The recording fakes of the subsystems the shell drives, installed in their slots for a test's
// lifetime: each records its calls in the test call log, then does what the slot's default does.
#pragma once

#include "support/recorded_app.h"
#include "support/recorded_gamedata.h"
#include "support/recorded_mesh.h"
#include "support/recorded_players.h"
#include "support/recorded_script.h"
#include "support/recorded_units.h"
#include "support/recorded_audio.h"
#include "support/recorded_render.h"
#include "support/recorded_terrain.h"
#include "support/recorded_ui.h"
#include "support/recorded_frontend.h"
#include "support/recorded_hud.h"
#include "support/recorded_net.h"
#include "support/scoped_service.h"

namespace testing_support {

// Constructing one of these puts a recording fake into each service slot named below, and
// destroying it brings the former services back. The members come in pairs: a fake, then the
// ScopedService that installs it and remembers what the slot held. Members are built in
// declaration order and destroyed in reverse, so the swaps are undone last to first. Code under
// test then reaches the fakes through the slots, without being handed this object.
struct RecordedSubsystems {
  // units, script, mesh, game data, players, shell
  RecordedMovementBudgets movementBudgetsFake;
  // The guard has to follow its fake. Built second, it installs an object that already exists;
  // destroyed first, it takes the fake out of the slot before the fake is gone. With the two
  // swapped, the slot would point at a dead object for a moment during teardown.
  ScopedService<IMovementBudgets> movementBudgetsSlot{movementBudgets, movementBudgetsFake};
  RecordedScriptRuntime scriptRuntimeFake;
  // The first initializer names the slot outside this struct. The Fake and Slot endings keep the
  // member names from hiding it, so a new pair should keep them too.
  ScopedService<IScriptRuntime> scriptRuntimeSlot{scriptRuntime, scriptRuntimeFake};
  RecordedCameraSystem cameraSystemFake;
  ScopedService<ICameraSystem> cameraSystemSlot{cameraSystem, cameraSystemFake};
  RecordedLightTextures lightTexturesFake;
  ScopedService<ILightTextures> lightTexturesSlot{lightTextures, lightTexturesFake};
  RecordedPreloadedMeshes preloadedMeshesFake;
  ScopedService<IPreloadedMeshes> preloadedMeshesSlot{preloadedMeshes, preloadedMeshesFake};
  RecordedParameterLoader parameterLoaderFake;
  ScopedService<IParameterLoader> parameterLoaderSlot{parameterLoader, parameterLoaderFake};
  RecordedLevelObjects levelObjectsFake;
  ScopedService<ILevelObjects> levelObjectsSlot{levelObjects, levelObjectsFake};
  RecordedGlobalPlayerTicks globalPlayerTicksFake;
  ScopedService<IGlobalPlayerTicks> globalPlayerTicksSlot{globalPlayerTicks, globalPlayerTicksFake};
  RecordedCampaignManager campaignManagerFake;
  ScopedService<ICampaignManager> campaignManagerSlot{campaignManager, campaignManagerFake};
  RecordedAutosaveWriter autosaveWriterFake;
  ScopedService<IAutosaveWriter> autosaveWriterSlot{autosaveWriter, autosaveWriterFake};
  RecordedGameTearDown gameTearDownFake;
  ScopedService<IGameTearDown> gameTearDownSlot{gameTearDown, gameTearDownFake};
  // audio, render, terrain and ui
  RecordedSoundSystem soundSystemFake;
  ScopedService<ISoundSystem> soundSystemSlot{soundSystem, soundSystemFake};
  RecordedWavePackCache wavePackCacheFake;
  ScopedService<IWavePackCache> wavePackCacheSlot{wavePackCache, wavePackCacheFake};
  RecordedRenderEngine renderEngineFake;
  // This fake falls back on its own IRenderEngine part, not on the service it displaced. Whatever
  // a test had installed here earlier is therefore bypassed until the guard restores it.
  ScopedService<IRenderEngine> renderEngineSlot{renderEngine, renderEngineFake};
  RecordedVideoPlayer videoPlayerFake;
  ScopedService<IVideoPlayer> videoPlayerSlot{videoPlayer, videoPlayerFake};
  RecordedDisplaySetup displaySetupFake;
  ScopedService<IDisplaySetup> displaySetupSlot{displaySetup, displaySetupFake};
  RecordedPlayerColours playerColoursFake;
  ScopedService<IPlayerColours> playerColoursSlot{playerColours, playerColoursFake};
  RecordedTerrainResources terrainResourcesFake;
  ScopedService<ITerrainResources> terrainResourcesSlot{terrainResources, terrainResourcesFake};
  RecordedInputSystem inputSystemFake;
  ScopedService<IInputSystem> inputSystemSlot{inputSystem, inputSystemFake};
  RecordedFontList fontListFake;
  ScopedService<IFontList> fontListSlot{fontList, fontListFake};
  // net, frontend, hud
  RecordedNetSession netSessionFake;
  ScopedService<INetSession> netSessionSlot{netSession, netSessionFake};
  RecordedPlayerProfiles playerProfilesFake;
  ScopedService<IPlayerProfiles> playerProfilesSlot{playerProfiles, playerProfilesFake};
  RecordedStatisticsTables statisticsTablesFake;
  ScopedService<IStatisticsTables> statisticsTablesSlot{statisticsTables, statisticsTablesFake};
  RecordedFrontEndScreens frontEndScreensFake;
  ScopedService<IFrontEndScreens> frontEndScreensSlot{frontEndScreens, frontEndScreensFake};
  RecordedViewWorlds viewWorldsFake;
  ScopedService<IViewWorlds> viewWorldsSlot{viewWorlds, viewWorldsFake};
  RecordedInterfaceManager interfaceManagerFake;
  // This slot is called interfaceService; in the other pairs the slot has the name of its
  // interface without the leading I.
  ScopedService<IInterfaceManager> interfaceManagerSlot{interfaceService, interfaceManagerFake};
  RecordedShortcutTable shortcutTableFake;
  // As the last member this guard is destroyed first, so its slot is restored while the other
  // fakes are still installed.
  ScopedService<IShortcutTable> shortcutTableSlot{shortcutTable, shortcutTableFake};
};

}  // namespace testing_support
