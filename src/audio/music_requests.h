// The requests the music player and the script hooks make of the music stream, which serves
// the slot from the engine's start-up (music_stream.h); without it the defaults answer as a
// stream that plays nothing and refuses every track.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class IMusicStream {
 public:
  virtual ~IMusicStream() = default;
  // 1 when the request was taken, 0 when no stream runs.
  virtual u32 PlayMusicStream(const char* name, i32 inMemory, i32 movie, i32 interface);
  virtual bool IsMusicPlaying();
  virtual bool IsMusicFading();
  virtual void FadeOutMusic();
  virtual void SetMusicRepeat(i32 repeat);
  virtual i32 GetMusicRepeat();
  virtual void ReleaseMusicStreamOnStop();
  // At once, no fade.
  virtual void StopMusicStream();
};
extern CServiceSlot<IMusicStream> musicStream;
