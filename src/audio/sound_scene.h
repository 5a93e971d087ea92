// What the sound update asks of the local in-game interface above it: the world and camera
// it listens from, whom the local player sees and the music player it owns. The default answers "no game".
#pragma once

#include "core/service.h"
#include "platform/types.h"

struct CCamera;
class CMusicPlayer;
class CLevel;

class ISoundScene {
 public:
  virtual ~ISoundScene() = default;
  // Whether a local player watches a game view.
  virtual bool HasLocalPlayer() { return false; }
  // The players whose sight counts as the local player's.
  virtual u16 LocalPlayerMask() { return 0; }
  // The world the local player's current view shows, or null.
  virtual CLevel* CurrentWorld() { return nullptr; }
  // The local player's current camera, or null.
  virtual const CCamera* CurrentCamera() { return nullptr; }
  // The local interface's music player, or null without one.
  virtual CMusicPlayer* LocalMusicPlayer() { return nullptr; }
};
extern CServiceSlot<ISoundScene> soundScene;
