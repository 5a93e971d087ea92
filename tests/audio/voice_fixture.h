// The voice tests' fixture: the engine on the headless device with hardware voices, a long
// mono wave and an interface click, game objects the voices follow, and the listener at the
// origin on the surface.
#pragma once

#include <vector>

#include "audio/sound_system.h"
#include "audio/sound_volumes.h"
#include "audio/voice_player.h"
#include "audio/voice_service.h"
#include "objects/generic.h"
#include "objects/map_object.h"
#include "sound_files.h"

namespace sound_test {

inline constexpr i32 kStartupParameters[4] = {13, 15, 30, 900};
inline constexpr u32 kLongFrames = 44100;  // two seconds at 22,050 Hz: 88,200 bytes

class VoiceTest : public SoundFilesTest {
 protected:
  VoiceTest() {
    Put("Wave22KH\\shot.wav", ToneWave(22050, kLongFrames));
    Put("Wave22KH\\engine.wav", ToneWave(22050, kLongFrames));
    Put("Wave22KH\\Interface\\Click.wav", ToneWave(22050, kLongFrames));
    Put("Wave22KH\\blip.wav", ToneWave(22050, 100));
    // The voice limits and the hearing range as the program sets them before the start.
    std::copy(std::begin(kStartupParameters), std::end(kStartupParameters), soundStartupParameters);
    StartEngine();
    AllowHardwareVoices();
    soundListener = SoundListener{};
    soundListener.viewLayer = 0;
    platform::audio::headless::TakeCallLog();
  }
  ~VoiceTest() override {
    StopAllVoices();
    for (CSound* sound : sounds) sound->Release();
    for (CGeneric* object : objects) object->Release();
    soundListener = SoundListener{};
    std::fill(std::begin(soundStartupParameters), std::end(soundStartupParameters), 0);
  }
  CSound* Sound(const char* name) {
    CSound* sound = CSound::GetByName(name, 0, 0);
    EXPECT_NE(sound, nullptr) << name;
    if (sound) sounds.push_back(sound);
    return sound;
  }
  // An initialised, active object at the fine position.
  CGeneric* Unit(i32 x, i32 y, u16 z = 0) {
    auto* object = new CGeneric;
    object->flags |= 1 | kFlagActive;
    object->position = CMapPos{u16(x), u16(y), z};
    objects.push_back(object);
    return object;
  }
  static SoundPlayParams Params(CWavePack* pack, u8 priority = 50, u32 flags = 0) {
    SoundPlayParams params;
    params.wavePack = pack;
    params.priority = priority;
    params.flags = flags;
    return params;
  }
  static CSoundBuffer& OneShot(i32 k) { return *OneShotVoices()[k]; }
  static CSoundBuffer& Loop(i32 k) { return *LoopVoices()[k]; }
  // The next reads of play cursors see the device again.
  static void NextFrame() { ++searchPassCounters[0]; }

  std::vector<CSound*> sounds;
  std::vector<CGeneric*> objects;
  CWavePack shotPack;
  CWavePack enginePack;
};

}  // namespace sound_test
