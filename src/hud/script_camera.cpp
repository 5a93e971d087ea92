// The scripts' view: its world and its camera.
#include "hud/script_camera.h"

#include "gamedata/worlds.h"
#include "hud/game_views.h"
#include "mesh/camera.h"

namespace {

constexpr float kByteToRadians = 3.14159265f / 128.0f;

float Value(i32 v) { return v < 0 ? -1.0f : float(v); }
float Angle(i32 v) { return v < 0 ? -1.0f : float(v) * kByteToRadians; }

}  // namespace

i32 ScriptShownWorld() {
  const CGameView* view = GetGameView(-1);
  const CCamera* camera = view ? CameraAt(view->currentCamera) : nullptr;
  return camera && camera->world >= 0 && camera->world < kWorldCount ? camera->world : -1;
}

void ScriptShowWorld(i32 world) {
  if (world < 0 || world >= kWorldCount || !worlds[world]) return;
  SwitchViewToWorld(worlds[world], -1, 0);
}

void ScriptPlaceCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world, i32 ticks, i32 turn) {
  if (world < 0 || world >= kWorldCount || !worlds[world] || CurrentViewIndex < 0 ||
      CurrentViewIndex >= kGameViewCount || !GetGameView(-1))
    return;
  if (!SwitchViewToWorld(worlds[world], -1, 0)) return;
  const CGameView* view = GetGameView(-1);
  CCamera* camera = CameraAt(view->currentCamera);
  if (!camera) return;
  CCamera::Setup(*camera, -1, -1, -1, display != 0 ? 1 : 0, 1);
  const i32 n = view->viewNumber;
  if (ticks > 0) {
    CCamera::MoveViewCamera(ticks, Value(x), Value(y), Value(z), Angle(heading), Angle(angle), turn, n);
    return;
  }
  CCamera::MarkViewChanged(n);
  CCamera::SetViewPosition(Value(x), Value(y), Value(z), Angle(heading), Angle(angle), n, 1);
}
