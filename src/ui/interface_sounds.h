// What the interface framework asks of the sound system above it: playing the interface
// sound of a skin part's sound number (the skin set's sound table), and the music stream a
// video's sound plays on. Silent while no sound system serves it.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

class IInterfaceSounds {
 public:
  virtual ~IInterfaceSounds() = default;
  // name: the sound table's entry for the number, "Interface\NAME.wav" on disk.
  virtual void PlayInterfaceSound(i32 number, const CNarrowString& name) {
    (void)number, (void)name;
  }
  // The sound of a file name, counted for the caller (the typing sound of rich text), or
  // empty.
  virtual CRefPtr<CRefCounted> GetSoundByName(const CNarrowString& name) {
    (void)name;
    return {};
  }
  // The music stream: a file played as the movie's track; 0 when no stream runs.
  virtual u32 PlayMusicStream(const char* name) {
    (void)name;
    return 0;
  }
  virtual void SetMusicRepeat(u32 repeat) { (void)repeat; }
  virtual void FadeOutMusic() {}
  virtual void StopMusicStream() {}
  // The stream lets its track go when it next stops.
  virtual void ReleaseMusicStreamOnStop() {}
};
extern CServiceSlot<IInterfaceSounds> interfaceSounds;

class CSkin;
// The sound of a skin part (a dialog's opening part 0, its closing part 1), when it has one.
void PlaySkinPartSound(const CSkin* skin, i32 partId);
