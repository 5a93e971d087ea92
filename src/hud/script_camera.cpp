// The scripts' view: its world and its camera.
#include "hud/script_camera.h"

#include "gamedata/worlds.h"
#include "hud/game_views.h"
#include "mesh/camera.h"

namespace {

// Lets scripts read which world the current view shows, switch it, and place or move a view's
// camera. Script numbers are whole: negative values become -1.0f and angles are turned into
// radians before they reach CCamera. A view of -1 means the current one.
constexpr float kByteToRadians = 3.14159265f / 128.0f;

float Value(i32 v) { return v < 0 ? -1.0f : float(v); }
// A full turn is 256 steps, so 64 gives a quarter turn, about 1.571.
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

void ScriptPlaceCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world, i32 ticks, i32 turn,
                       i32 view) {
  // Everything is checked before the first switch, so a refused call changes nothing.
  if (world < 0 || world >= kWorldCount || !worlds[world] || view < -1 || view >= kGameViewCount ||
      CurrentViewIndex < 0 || CurrentViewIndex >= kGameViewCount || !GetGameView(view))
    return;
  if (!SwitchViewToWorld(worlds[world], view, 0)) return;
  // The display flag goes to the current view's camera whichever view was named.
  if (CCamera* current = CameraAt(GetGameView(-1)->currentCamera))
    CCamera::Setup(*current, -1, -1, -1, display != 0 ? 1 : 0, 1);
  const CGameView* shown = GetGameView(view);
  if (!CameraAt(shown->currentCamera)) return;
  const i32 n = shown->viewNumber;
  // Positive ticks hand over to a timed move; zero or less places the camera at once.
  if (ticks > 0) {
    CCamera::MoveViewCamera(ticks, Value(x), Value(y), Value(z), Angle(heading), Angle(angle), turn, n);
    return;
  }
  CCamera::MarkViewChanged(n);
  CCamera::SetViewPosition(Value(x), Value(y), Value(z), Angle(heading), Angle(angle), n, 1);
}
