// The game's front door to sound effects: the play entry points of units, buildings, the
// interface, briefings and scripts, the volume categories' setters, and UpdateSounds, the
// per-update step that turns the requests game objects raise into positioned voices around
// the listener and drives the rain and wind loops. Entry points answer 1 when nothing more is
// to be done (played, or refused without error), 0 when a voice could not be made.
#pragma once

#include <atomic>

#include "audio/sound.h"
#include "audio/sound_buffer.h"
#include "platform/types.h"

class CGeneric;
class CSoundPack;

inline constexpr u32 kUnitSoundInterval = 60;  // sound updates between two unit sounds

// Wave pack index of the pack, group 0 or 1, at the Units volume; one unit sound per 60
// updates.
u32 PlayUnitSound(CGeneric* object, CSoundPack* pack, i32 index, i32 group);
// Wave pack index, group 0, unpositioned at the Buildings volume.
u32 PlayBuildingSound(CSoundPack* pack, i32 index);
u32 PlayInterfaceSound(CSound* sound);
u32 PlaySoundAtBuildingsVolume(CSound* sound);
// Categories outside 0..9 play nothing and answer 1; plays also while sound is switched off.
u32 PlaySoundInCategory(CSound* sound, i32 category);

// Categories outside 0..9 are refused: the setter does nothing, the getter answers 0. General
// 0 stops every voice and switches sound off; any other General switches it on.
void SetSoundVolume(i32 category, i32 value);
i32 GetSoundVolume(i32 category);
// Every category to 255 but Environment to 220, and sound on; once at start-up.
void ResetSoundVolumes();
extern i32 startupGeneralVolume;
// The rain and wind loops and every voice stopped, the ambient state and unit counter cleared.
void StopAllSounds();

// Once per game tick, or once per frame while the logic thread is stopped or paused; returns
// at once while sounds are paused.
void UpdateSounds();
// The requested sounds of one object: soundObject holds the sound pack (the object, a weapon
// or a crew member), positionObject is the map object the voices follow.
void PlayObjectSounds(CGeneric* soundObject, CGeneric* positionObject, u8 requestBits, i32 left,
                      i32 right);

// Updates since the last unit sound.
extern u32 unitSoundCounter;
// Which track volume the music takes: 0 front end, 1 movie, 2 game (set by the update on the
// logic thread, read by the sound thread's stream pass).
extern std::atomic<i32> soundTrackContext;
