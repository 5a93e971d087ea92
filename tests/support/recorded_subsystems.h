// The recording fakes of the placeholder subsystems the shell drives, installed for a test's
// lifetime: each records its calls in the test call log, then does what the placeholder does.
#pragma once

#include "support/recorded_audio.h"
#include "support/scoped_service.h"

namespace testing_support {

struct RecordedSubsystems {
  // audio, render, terrain and ui
  RecordedSoundSystem soundSystemFake;
  ScopedService<ISoundSystem> soundSystemSlot{soundSystem, soundSystemFake};
  RecordedWavePackCache wavePackCacheFake;
  ScopedService<IWavePackCache> wavePackCacheSlot{wavePackCache, wavePackCacheFake};
};

}  // namespace testing_support
