// The music stream: one streamed track at a time (game music, an interface screen's track, a
// video's sound) decoded block by block on the sound thread into the engine's three-second
// looping ring. Callers only set requests under the sound lock; the stream pass, every 5 ms
// with the lock held, keeps the ring filled 26,460 bytes ahead of the play cursor, fades a
// track out when another is asked for, switches, repeats and stops tracks. Serves the
// `musicStream` slot.
#pragma once

#include <atomic>
#include <memory>

#include "audio/music_memory_stream.h"
#include "core/strings.h"
#include "platform/types.h"

inline constexpr u32 kStreamLead = 8820;     // bytes between the play cursor and the first write
inline constexpr u32 kStreamRefill = 17640;  // bytes of the first write

enum ETrackContext : i32 { kTrackFrontEnd = 0, kTrackMovie = 1, kTrackGame = 2 };

struct MusicStreamState {
  CNarrowString trackName;  // empty when none or when the track is held in memory
  CNarrowString requestedName;  // the last request's, also for a track read into memory
  std::unique_ptr<CMusicMemoryStream> pendingMemory;
  i32 categoryVolume = 255;
  i32 trackVolume = 0;
  float fadeVolume = 0.0f;
  float fadeStep = 0.0f;
  u32 startPending = 0;
  // Read without the lock by IsMusicPlaying and its kin.
  std::atomic<u32> fading{0};
  std::atomic<u32> repeat{0};
  std::atomic<u32> playing{0};
  u32 closeOnStop = 0;
  // Written outside the lock: single words the pass reads at its start.
  std::atomic<u32> enabled{1};
  std::atomic<u32> allowed{1};
  i32 writePosition = -1;  // -1: the ring was just reset
  u32 lastPlayCursor = 0;
  u32 readOffset = 0;  // bytes into the track's current block
};
MusicStreamState& MusicStream();

// 0 while the engine does not run, else 1 (also when a file to be read into memory cannot be
// opened, which requests nothing).
u32 PlayMusicStream(const char* name, i32 inMemory, i32 movie, i32 interface);
u32 FadeOutMusic();
// Stops at once; 0 while the engine does not run.
u32 StopMusicStream();
void ReleaseMusicStreamOnStop();
void SetMusicRepeat(u32 repeat);
// Non-zero also allows game music at once; zero only at the next stop of game music.
void SetStreamEnabled(u32 enabled);
u32 IsMusicPlaying();
u32 IsMusicFading();
u32 GetMusicRepeat();
// The category volume, the track volume and its fade volume, when the category is the current
// context's.
void OnTrackCategoryVolume(i32 category, i32 value);

// Silences and restarts the ring; 0 without one. Sound lock held.
u32 ResetStreamRing();
// Fills the ring ahead of the play cursor; 0 when the ring cannot be written. Sound lock held.
u32 ServiceStream();
// One pass of the sound thread, with the sound lock held.
void RunMusicStreamPass();
// The engine's shutdown: the track is let go and every request forgotten (no thread runs).
void ShutdownMusicStream();
// Installs the stream in the `musicStream` slot unless something serves it.
void RegisterMusicStreamService();
