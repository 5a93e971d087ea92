// The voice players: PlayVoice starts a one-shot voice, PlayLoopVoice starts or keeps up a
// loop on an object. Before a voice takes a device buffer they refuse duplicates and crowds of
// like sounds, keep the voice limits and steal the voice of a less important, quieter sound;
// like sounds that do play start at random points of their wave (the thread's CrtRand, never
// the game's bank). Used only by threads holding the frame semaphore; no lock.
#pragma once

#include "audio/sound.h"
#include "audio/sound_buffer.h"
#include "core/ref_ptr_array.h"
#include "platform/types.h"

class CGeneric;

using CVoiceList = CRefPtrArray<CSoundBuffer>;
// In start order; each list holds one reference to each voice.
CVoiceList& OneShotVoices();
CVoiceList& LoopVoices();

inline constexpr i32 kLikeSoundRadius = 1024;  // fine units on each axis
inline constexpr u32 kRecentStartSteps = 3;
inline constexpr u32 kStartOffsetSpread = 22050;
inline constexpr u32 kPlayedSoundAge = 30;
inline constexpr i32 kFallbackRangeCells = 60;  // where the stereo fallback falls silent
inline constexpr u32 kVoiceEndsWithObject = 1;
inline constexpr u32 kVoiceNearestTwo = 2;
inline constexpr u32 kVoiceDoubleBuffered = 4;

// left, right and volume 0..255 (volume before the General scaling; left and right pan a voice
// without 3D); unique 1: one voice of this sound per object; startOffset in milliseconds, -1
// none; hold 1 prepares without starting. 1 when the voice started or was refused without
// error, 0 when the sound cannot load or the voice cannot be made.
u32 PlayVoice(CGeneric* object, CSound* sound, const SoundPlayParams& params, i32 left,
              i32 right, i32 volume, u32 unique, i32 startOffset, u32 hold);
// Called on every update while owner asks for the loop; later calls refresh or redirect the
// voice. 0 for a null object or sound, a sound that cannot load, an object out of hearing
// range or a voice that cannot be made; else 1.
u32 PlayLoopVoice(CGeneric* object, CGeneric* owner, CSound* sound, const SoundPlayParams& params,
                  i32 left, i32 right, i32 volume, i32 percentage);

// Make the voice and append it to its list; 0 on failure.
u32 CreateOneShotVoice(CGeneric* object, CSound* sound, u32 minDistance, u32 maxDistance,
                       u32 unique, u32 isStatic);
u32 CreateLoopVoice(CGeneric* object, CSound* sound, u32 minDistance, u32 maxDistance,
                    u32 isStatic);
u32 CreateDoubleBufferedLoopVoice(CGeneric* object, CSound* sound, u32 minDistance,
                                  u32 maxDistance, u32 isStatic);

// The object the voice follows, null for none.
CGeneric* VoiceObject(const CSoundBuffer& voice);
// The height bits of an object's height word; the top three bits are its height layer.
inline constexpr u16 kObjectHeightMask = 0x1FFF;

// The voice's play cursor, read from the device at most once per rendered frame; 0 without a
// device buffer.
u32 ReadPlayCursor(CSoundBuffer& voice);
// Milliseconds of the wave; 0 for a wave without bits, channels or rate.
u32 SoundDurationMs(const CSound& sound);
