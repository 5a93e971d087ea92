// A music stream that records its requests and plays whatever it is asked to until the test
// ends the track.
#pragma once

#include <string>
#include <vector>

#include "audio/music_requests.h"

namespace testing_support {

class CRecordingStream final : public IMusicStream {
 public:
  u32 PlayMusicStream(const char* name, i32 inMemory, i32 movie, i32 interface) override {
    played.emplace_back(name);
    lastArguments = {inMemory, movie, interface};
    if (refuse) return 0;
    playing = true;
    fading = false;
    return 1;
  }
  bool IsMusicPlaying() override { return playing; }
  bool IsMusicFading() override { return fading; }
  void FadeOutMusic() override {
    ++fades;
    if (playing) fading = true;
  }
  void SetMusicRepeat(i32 on) override { repeat = on; }
  i32 GetMusicRepeat() override { return repeat; }
  void ReleaseMusicStreamOnStop() override { ++releases; }
  void StopMusicStream() override {
    ++stops;
    playing = fading = false;
  }

  std::vector<std::string> played;
  std::vector<i32> lastArguments;  // in memory, movie, interface
  bool playing = false, fading = false;
  bool refuse = false;  // answers as a stream whose engine does not run
  i32 repeat = 1, fades = 0, releases = 0, stops = 0;
};

}  // namespace testing_support
