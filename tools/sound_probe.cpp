// Plays each entry of a wave pack through the sound device: centred, panned left and right,
// then placed in 3D to the left, ahead, to the right of and behind the listener. With
// SDL_AUDIODRIVER=disk the mix goes to the file SDL_DISKAUDIOFILE names, so CI can listen.
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "audio/sound_buffer.h"
#include "audio/sound_engine.h"
#include "audio/wave_pack.h"
#include "core/file_system.h"

namespace {

constexpr const char* kUsage =
    "usage: sound_probe [--rate 22050|44100] DATA_FOLDER PACK\n"
    "Plays every entry of sounds\\PACK.wpk of the data folder, centred, panned and in 3D.\n"
    "The back end is ORVANTA_AUDIO (default here: sdl).\n";

constexpr u32 kLongestWaitMs = 5000;

std::string GameFolder(const std::string& host) {
  char* resolved = realpath(host.c_str(), nullptr);
  std::string path = "Z:" + std::string(resolved != nullptr ? resolved : host.c_str());
  std::free(resolved);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

struct Placement {
  const char* what;
  i32 pan;
  float x, z;  // fine units around the listener
};

const Placement kPanned[] = {{"centred", 0, 0, 0}, {"panned left", -3000, 0, 0}, {"panned right", 3000, 0, 0}};
const Placement kPlaced[] = {{"3D left", 0, -768, 256}, {"3D ahead", 0, 0, 768},
                             {"3D right", 0, 768, 256}, {"3D behind", 0, 0, -1536}};

// Plays one sound once as placed and waits for its end.
bool PlayOnce(CSound* sound, const Placement& where, bool spatial) {
  auto* voice = new CSoundBuffer;
  if (!voice || !voice->AttachSound(sound, 0)) {
    if (voice) voice->Release();
    return false;
  }
  voice->SetVolumeIndex(255);
  if (spatial && voice->buffer->Query3D(&voice->buffer3D) == platform::audio::kOk) {
    voice->buffer3D->SetMinDistance(256.0f);
    voice->buffer3D->SetMaxDistance(7680.0f);
    voice->SetPosition(where.x, 0.0f, where.z);
  } else {
    voice->buffer->SetPan(where.pan);
  }
  std::printf("  %s\n", where.what);
  std::fflush(stdout);
  voice->Play(0);
  u32 status = platform::audio::kStatusPlaying;
  for (u32 waited = 0; waited < kLongestWaitMs && (status & platform::audio::kStatusPlaying); waited += 10) {
    platform::Sleep(10);
    voice->buffer->GetStatus(&status);
  }
  voice->Stop();
  voice->Release();
  platform::Sleep(60);
  return true;
}

// Voices are made with pan control while the listener flag is clear, with 3D control while set.
int PlayPack(const char* packName, bool spatial) {
  const u32 listener = SoundEngine().flags & kSound3DListener;
  if (!spatial) SoundEngine().flags &= ~kSound3DListener;
  CWavePack* pack = CWavePack::GetByName(packName);
  if (!pack || pack->GetEntryCount() == 0) {
    std::fprintf(stderr, "sound_probe: no wave pack %s\n", packName);
    if (pack) pack->Release();
    SoundEngine().flags |= listener;
    return 1;
  }
  int played = 0;
  for (i32 k = 0; k < pack->GetEntryCount(); ++k) {
    CSound* sound = pack->GetEntry(k).sound.Get();
    if (!sound) continue;
    std::printf("%s: %s\n", packName, sound->GetName().Text());
    const Placement* first = spatial ? std::begin(kPlaced) : std::begin(kPanned);
    const Placement* last = spatial ? std::end(kPlaced) : std::end(kPanned);
    for (const Placement* where = first; where != last; ++where)
      if (PlayOnce(sound, *where, spatial)) ++played;
  }
  pack->Release();
  SoundEngine().flags |= listener;
  return played > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  u32 rate = 44100;
  std::string data;
  std::string pack;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--rate" && i + 1 < argc) {
      rate = u32(std::strtoul(argv[++i], nullptr, 10));
    } else if (argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (data.empty()) {
      data = argument;
    } else if (pack.empty()) {
      pack = argument;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (pack.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  setenv("ORVANTA_AUDIO", "sdl", 0);
  const std::string folder = GameFolder(data);
  FileSystem().AddPath(folder.c_str(), ">");
  if (!ProbeSoundDevice(0, platform::audio::kCooperativePriority, rate))
    std::printf("no 3D on this device: the 3D placements play panned\n");
  // One start for all plays, so that SDL's disk driver writes them into one file.
  if (!StartSound(rate, 1)) {
    std::fprintf(stderr, "sound_probe: the sound device does not start at %u Hz\n", rate);
    return 1;
  }
  int result = PlayPack(pack.c_str(), false);
  if (result == 0) result = PlayPack(pack.c_str(), true);
  CWavePack::ReleaseAll();
  StopSound();
  return result;
}
