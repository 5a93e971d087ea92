// The voice service: UpdateVoices, the last step of every sound update, advances the sound
// time step, ages the free-buffer cache, ends, moves, pans and fades the voices and ages the
// sound and wave-pack caches; and the pause and stop operations on every voice. The time
// step advances and the pause flag follows PauseSounds whether or not the engine runs, so
// what a game saves does not depend on the sound device; only voices need the engine.
#pragma once

#include "audio/sound_buffer.h"
#include "platform/types.h"

inline constexpr u32 kCachePurgeSteps = 256;
inline constexpr u32 kCachedBufferSteps = 512;

void UpdateVoices();
void UpdateOneShotVoices();
void UpdateLoopVoices();
// Places a one-shot voice in the listener's frame from its object; scale: fine units per
// distance unit for effects.
void UpdateVoicePosition(CSoundBuffer& voice, float scale);
// Pause (not 0) or resume (0); a call that changes nothing does nothing. Sounds whose name
// begins with "Interface" play through a pause.
void PauseSounds(u32 pause);
// Stops and drops every one-shot voice, then every loop voice with the ambient loops.
void StopAllVoices();
void StopOneShotVoices();
void StopLoopVoices();

// The loop volume jitter (-1, 0 or 1) of the last update.
i32 LoopVolumeJitter();
