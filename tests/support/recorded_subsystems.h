// The recording fakes of the placeholder subsystems the shell drives, installed for a test's
// lifetime: each records its calls in the test call log, then does what the placeholder does.
#pragma once

#include "support/recorded_audio.h"
#include "support/recorded_render.h"
#include "support/recorded_terrain.h"
#include "support/recorded_ui.h"
#include "support/scoped_service.h"

namespace testing_support {

struct RecordedSubsystems {
  // audio, render, terrain and ui
  RecordedSoundSystem soundSystemFake;
  ScopedService<ISoundSystem> soundSystemSlot{soundSystem, soundSystemFake};
  RecordedWavePackCache wavePackCacheFake;
  ScopedService<IWavePackCache> wavePackCacheSlot{wavePackCache, wavePackCacheFake};
  RecordedRenderEngine renderEngineFake;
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
};

}  // namespace testing_support
