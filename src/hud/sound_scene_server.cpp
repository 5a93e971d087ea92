// The sound update's scene served from the session's local interface and the game views.
#include "hud/sound_scene_server.h"

#include "audio/sound_scene.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "mesh/camera.h"
#include "players/player.h"

namespace {

// Answers the sound update's questions by reading the interface slot and the current game view
// afresh at each call, so nothing is remembered here between games. Without an interface or a
// player the vision mask is 0, and without a view the camera is null.
class CHudSoundScene final : public ISoundScene {
 public:
  explicit CHudSoundScene(CGameInterface* const& slot) : slot_(slot) {}
  bool HasLocalPlayer() override { return slot_ && slot_->player; }
  u16 LocalPlayerMask() override { return HasLocalPlayer() ? slot_->player->GetVisionMask() : 0; }
  CLevel* CurrentWorld() override { return GetCameraWorld(CurrentCamera()); }
  const CCamera* CurrentCamera() override {
    const CGameView* view = GetGameView(-1);
    return view ? CameraAt(view->currentCamera) : nullptr;
  }
  CMusicPlayer* LocalMusicPlayer() override { return slot_ ? &slot_->musicPlayer : nullptr; }

 private:
  CGameInterface* const& slot_;
};

}  // namespace

void RegisterHudSoundServices(CGameInterface* const& localInterface) {
  // Built by the first call alone: a later call with another slot would still serve the first one,
  // which must therefore outlive every sound update.
  static CHudSoundScene server(localInterface);
  soundScene.Install(&server);
}
