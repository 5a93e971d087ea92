// The trace log's line for each sound started.
#include "audio/sound_trace.h"

#include "audio/sound_engine.h"
#include "core/trace_log.h"
#include "gamedata/session_state.h"

i32 traceSoundStarts = 0;

void TraceSoundStart(const char* kind, const char* name) {
  if (!traceSoundStarts) return;
  // Without a device the line reports output frame 0.
  platform::audio::Device* device = SoundEngine().device;
  TraceSoundStart(kind, name, device ? device->MixedFrames() : 0);
}

void TraceSoundStart(const char* kind, const char* name, u64 frame) {
  if (!traceSoundStarts) return;
  // The frame is cut to its low 32 bits, so the logged number wraps: frame 4294967301 is written
  // as 5.
  WriteTraceLog("Sound started: %s %s at tick %u, output frame %u\n", kind, name ? name : "", sessionState->GameTick(),
                u32(frame));
}
