// The players' and the interface framework's sound slots served by the play entry points.
#include "audio/sound_services.h"

#include "audio/music_requests.h"
#include "audio/music_stream.h"
#include "audio/playing_sounds.h"
#include "audio/sound_pack.h"
#include "core/strings.h"
#include "players/player_interface.h"
#include "ui/interface_sounds.h"

namespace {

class CPlayerSoundServer final : public IPlayerSounds {
 public:
  // The packs the players hand over are the object model's sound packs.
  void PlayBuildingSound(CRefCounted* pack, i32 entry) override {
    ::PlayBuildingSound(static_cast<CSoundPack*>(pack), entry);
  }
  void PlayUnitSound(CGeneric* object, CRefCounted* pack, i32 entry, i32 group) override {
    ::PlayUnitSound(object, static_cast<CSoundPack*>(pack), entry, group);
  }
};

// A sound held for the interface, which counts its objects its own way.
class CHeldSound final : public CRefCounted {
 public:
  explicit CHeldSound(CSound* sound) : sound(sound) {}
  ~CHeldSound() override {
    if (sound) sound->Release();
  }
  CSound* sound = nullptr;
};

CSound* InterfaceSound(const CNarrowString& name) {
  if (name.IsEmpty()) return nullptr;
  CNarrowString path;
  FormatString(path, "Interface\\%s.wav", name.Text());
  return CSound::GetByName(path.Text(), 1, 0);
}

class CInterfaceSoundServer final : public IInterfaceSounds {
 public:
  void PlayInterfaceSound(i32, const CNarrowString& name) override {
    CSound* sound = InterfaceSound(name);
    ::PlayInterfaceSound(sound);
    if (sound) sound->Release();
  }
  CRefPtr<CRefCounted> GetSoundByName(const CNarrowString& name) override {
    CSound* sound = CSound::GetByName(name.Text(), 1, 0);
    CRefPtr<CRefCounted> held;
    if (sound) held.Attach(new CHeldSound(sound));
    return held;
  }
  // A video's sound is streamed from its file as the movie's track.
  u32 PlayMusicStream(const char* name) override { return musicStream->PlayMusicStream(name, 0, kTrackMovie, 0); }
  void SetMusicRepeat(u32 repeat) override { musicStream->SetMusicRepeat(i32(repeat)); }
  void FadeOutMusic() override { musicStream->FadeOutMusic(); }
  void StopMusicStream() override { musicStream->StopMusicStream(); }
  void ReleaseMusicStreamOnStop() override { musicStream->ReleaseMusicStreamOnStop(); }
};

}  // namespace

void RegisterPlaySoundServices() {
  static CPlayerSoundServer players;
  static CInterfaceSoundServer interface;
  if (!playerSounds.IsServed()) playerSounds.Install(&players);
  if (!interfaceSounds.IsServed()) interfaceSounds.Install(&interface);
}
