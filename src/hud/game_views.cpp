// The game views: their building for a game mode, their cameras as worlds come and go, world
// switching, swapping and hiding.
#include "hud/game_views.h"

#include "core/trace_log.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/frame_update.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/minimap.h"
#include "hud/minimap_window.h"
#include "hud/view_frames.h"
#include "hud/view_layout.h"
#include "mesh/camera.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "render_world/frame_interface.h"
#include "ui/ui_game.h"

// Gives each view its own camera for each world, held as indices into the shared camera table,
// with a negative index for none. BuildGameViews sets up views and cameras for a game mode;
// AddWorldToViews and RemoveWorldFromViews then adjust them as levels come and go. Switching
// changes a view's current world, and ShowCurrentWorld copies that world's camera index into the
// view and its screen rectangle. Because removing a camera renumbers the later ones, removal here
// goes through DropCamera, which corrects the stored indices.
CGameViewTable gameViews;
CServiceSlot<IViewWorlds> viewWorlds("view worlds");

namespace {

// The view table points into this array, so a null table entry means the view does not exist, and
// nothing is allocated or freed.
CGameView viewStorage[kGameViewCount];

class CHudViewWorlds : public IViewWorlds {
 public:
  // The leading :: picks the free function; without it the method would call itself.
  void AddWorldToViews(CLevel* level) override { ::AddWorldToViews(level); }
  void RemoveWorldFromViews(CLevel* level) override { ::RemoveWorldFromViews(level); }
};
CHudViewWorlds hudViewWorlds;

bool WorldAllowed(i32 world) {
  // An index outside the worlds, such as -1 from a failed lookup, tests bit 31 instead, which also
  // avoids an invalid shift.
  const u32 bit = world >= 0 && world < kWorldCount ? 1u << world : 0x80000000u;
  return (sessionState->WorldSwitchMask() & bit) != 0;
}

bool SecondaryViewsShown() { return (InterfaceState & kStateSecondaryViews) != 0; }

// Corrects a stored camera index after a removal: with camera 4 removed, 4 becomes -1, 6 becomes 5
// and 2 stays.
void ShiftIndex(i32& index, i32 removed) {
  if (index == removed) index = -1;
  else if (index > removed) --index;
}

void DropCamera(i32 index) {
  RemoveCamera(index);
  // Every view is visited, not just the camera's owner, because all of them index the same table.
  for (CGameView* view : gameViews.views) {
    if (!view) continue;
    ShiftIndex(view->currentCamera, index);
    ShiftIndex(view->worldCamera, index);
    for (i32& camera : view->cameras) ShiftIndex(camera, index);
  }
  for (CCameraView& record : ViewTable)
    if (record.camera > index) --record.camera;
}

void DropView(i32 n) {
  CGameView* view = gameViews.views[n];
  if (!view) return;
  // Each index is read again on every pass, since DropCamera shifts the rest: cameras 5, 6 and 7
  // are dropped as 5, 5 and 5.
  for (i32 w = 0; w < kWorldCount; ++w)
    if (view->cameras[w] >= 0) DropCamera(view->cameras[w]);
  // Cleared after the loop, because DropCamera corrects only views still in the table, this one
  // included.
  gameViews.views[n] = nullptr;
  CCamera::SetViewFlag(n, 0);
}

// A camera of the level's world at the level's centre.
i32 MakeWorldCamera(CLevel* level) {
  const i32 world = FindWorldIndex(level);
  const i32 index = AddCamera();
  const CCellRect& r = level->rect;
  const float yaw = (InterfaceState & kStateNoRotationAndZoom) ? FixedCameraAngle : 0.0f;
  CCamera::SetupWithYaw(CameraTable[index], world, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, yaw, 0, 1);
  return index;
}

// The view shows its current world's camera in its rectangle.
void ShowCurrentWorld(CGameView& view) {
  const i32 w = view.currentWorld;
  const i32 camera = w >= 0 && w < kWorldCount ? view.cameras[w] : -1;
  // Both indices are set even when there is no camera, so the view then holds -1 and not the
  // former world's camera; its rectangle is left alone.
  view.currentCamera = view.worldCamera = camera;
  if (camera < 0) return;
  const CScreenRect r = GetGameViewRect(view.viewNumber);
  const i32 rect[4] = {r.left, r.top, r.right, r.bottom};
  CCamera::SetViewRectByIndex(view.viewNumber, rect, camera);
}

void MakeView(i32 n, i32 world, i32 active) {
  CGameView& view = viewStorage[n];
  // Resets whatever an earlier view left in this slot. Cameras must already be dropped, as their
  // indices are lost here.
  view = CGameView{};
  view.viewNumber = n;
  view.active = active;
  view.currentWorld = world;
  gameViews.views[n] = &view;
  if (ViewTable.GetSize() <= n) ViewTable.SetSize(n + 1);
  CCamera::SetViewFlag(n, active);
}

i32 FirstWorld() {
  for (i32 w = 0; w < kWorldCount; ++w)
    if (worlds[w]) return w;
  return -1;
}

// The local player's world becomes the current one; its index, or -1.
i32 LocalPlayerWorld() {
  const CPlayer* player = frameInterface->GetLocalPlayer();
  const i32 w = player ? player->GetWorldIndex() : -1;
  // With no player, or a player in a missing world, currentWorld stays as it was and its index is
  // returned.
  if (w >= 0 && w < kWorldCount && worlds[w]) currentWorld = worlds[w];
  return FindWorldIndex(currentWorld);
}

// A secondary view shows the world w when it exists and the mask allows it (and is then
// active), else the main world, active with the secondary views shown.
void MakeSecondaryView(i32 n, i32 w, i32 main) {
  if (w >= 0 && w < kWorldCount && worlds[w] && WorldAllowed(w)) MakeView(n, w, 1);
  else MakeView(n, main, SecondaryViewsShown() ? 1 : 0);
}

// The interface commands the local player's part in the world the current view shows (none when
// the player has no part there; the slot is kept).
void AttachLocalPlayerOfWorld(i32 world) {
  CGameInterface* local = LocalInterface();
  if (!local) return;
  const i32 slot = local->playerNumber;
  const CGlobalPlayer* global = slot >= 0 && slot < kPlayerSlotCount ? globalPlayers[slot] : nullptr;
  local->AttachPlayerWorld(global ? global->GetWorldPlayer(world) : nullptr, -1);
}

}  // namespace

CGameView* GetGameView(i32 view) {
  // -1 stands for the current view. When no view is current that is -1 as well, and the range
  // check gives null.
  if (view == -1) view = gameViews.current;
  if (view < 0 || view >= kGameViewCount) return nullptr;
  return gameViews.views[view];
}

void CycleViewWorld() {
  const CGameView* view = GetGameView(-1);
  if (view == nullptr) return;
  const i32 from = view->currentWorld;
  for (i32 step = 1; step < kWorldCount; ++step) {
    // Wraps round past the last world; a view without a world starts counting from 0. Missing and
    // disallowed worlds are passed over.
    const i32 w = ((from < 0 ? 0 : from) + step) % kWorldCount;
    if (!worlds[w] || !WorldAllowed(w)) continue;
    if (w != from) SwitchViewToWorld(worlds[w], gameViews.current, 0);
    return;
  }
}

i32 SelectGameView(i32 view) {
  if (!CCamera::SelectView(view)) return 0;
  // Changes only after the camera code accepts the view, so a refused selection keeps the previous
  // one.
  gameViews.current = view;
  return 1;
}

CLevel* GetCameraWorld(const CCamera* camera) {
  if (!camera || camera->world < 0 || camera->world >= kWorldCount) return nullptr;
  return worlds[camera->world];
}

CLevel* GetCameraWorld(i32 cameraIndex) { return GetCameraWorld(CameraAt(cameraIndex)); }

void BuildGameViews(i32 mode) {
  for (i32 n = 0; n < kGameViewCount; ++n) DropView(n);
  CurrentViewIndex = -1;
  gameViews.current = -1;
  if (mode >= 4) return;
  const i32 shown = LocalPlayerWorld();
  const bool secondary = SecondaryViewsShown();
  if (worlds[0] || !uiGame->HasGameInterface()) {
    MakeView(0, 0, 1);
    MakeView(1, 0, secondary ? 1 : 0);
    MakeView(2, worlds[0] && shown >= 0 ? shown : 0, secondary ? 1 : 0);
  } else {
    const i32 main = shown >= 0 ? shown : FirstWorld();
    MakeView(0, main, 1);
    // The other two of worlds 1 to 3 go to the secondary views: main 1 gives 2 and 3, main 2 gives
    // 3 and 1, main 3 gives 1 and 2.
    MakeSecondaryView(1, main < 3 ? main + 1 : 1, main);
    MakeSecondaryView(2, main == 1 ? 3 : main == 2 ? 1 : 2, main);
  }
  for (i32 w = 0; w < kWorldCount; ++w) {
    if (!worlds[w]) continue;
    // The pointers are used unchecked because both branches above made views 0 to 2; a further
    // view would have to be made there too.
    for (CGameView* view : gameViews.views) view->cameras[w] = MakeWorldCamera(worlds[w]);
  }
  // Has to follow the camera loop, since until then the views have no camera to show.
  for (CGameView* view : gameViews.views) ShowCurrentWorld(*view);
  // Before the cameras are active nothing can be selected; view 0 is still the current one.
  if (!SelectGameView(0)) CurrentViewIndex = gameViews.current = 0;
}

void AddWorldToViews(CLevel* level) {
  const i32 world = FindWorldIndex(level);
  if (world < 0 || sessionState->GameMode() >= 4) return;
  if (!gameViews.views[0]) {
    MakeView(0, world, 1);
    MakeView(1, world, SecondaryViewsShown() ? 1 : 0);
    MakeView(2, world, SecondaryViewsShown() ? 1 : 0);
  }
  for (CGameView* view : gameViews.views) {
    // One camera per view and world: adding the same world again creates nothing.
    if (!view || view->cameras[world] >= 0) continue;
    view->cameras[world] = MakeWorldCamera(level);
    // The main view takes the new world when it shows none that still exists.
    const i32 w = view->currentWorld;
    const bool lost = w < 0 || w >= kWorldCount || !worlds[w] || view->cameras[w] < 0;
    if (view->viewNumber == 0 && lost) view->currentWorld = world;
    if (view->currentWorld == world) ShowCurrentWorld(*view);
  }
  if (GetInterfaceMode() < 4) LayoutGameViews();
  // Keeps the current view if it still exists, otherwise tries view 0. Index 0 is forced only when
  // selection fails and no view was current.
  if (!SelectGameView(CurrentViewIndex >= 0 && GetGameView(-1) ? CurrentViewIndex : 0) && CurrentViewIndex < 0)
    CurrentViewIndex = gameViews.current = 0;
}

void RemoveWorldFromViews(CLevel* level) {
  // The level must still be in the world table at this point; otherwise the lookup fails and its
  // cameras stay.
  const i32 world = FindWorldIndex(level);
  if (world < 0) return;
  for (i32 n = 0; n < kGameViewCount; ++n) {
    CGameView* view = gameViews.views[n];
    if (!view) continue;
    if (view->currentWorld == world) {
      i32 next = -1;
      // Takes the lowest-numbered other world that exists, is allowed and has a camera in this
      // view.
      for (i32 w = 0; w < kWorldCount && next < 0; ++w)
        if (w != world && worlds[w] && WorldAllowed(w) && view->cameras[w] >= 0) next = w;
      if (next < 0) {
        DropView(n);
        continue;
      }
      // The view moves away before its old camera is dropped; DropCamera then corrects the new
      // camera's index if it was higher.
      SwitchViewToWorld(worlds[next], n, 0);
    }
    if (view->cameras[world] >= 0) DropCamera(view->cameras[world]);
  }
}

i32 SwitchViewToWorld(CLevel* level, i32 view, i32 force) {
  const i32 world = FindWorldIndex(level);
  if (!WorldAllowed(world)) return 0;
  CGameView* v = GetGameView(view);
  if (!v || world < 0) return 0;
  // An unforced switch to the world already shown counts as success and does nothing.
  if (v->currentWorld == world && !force) return 1;
  // Refuses before anything is changed, and guarantees a valid currentCamera for the table access
  // below.
  if (v->cameras[world] < 0) return 0;
  v->currentWorld = world;
  ShowCurrentWorld(*v);
  // The attached player, the map and the minimap buttons follow the current view alone; switching
  // another view leaves them untouched.
  if (v->viewNumber == CurrentViewIndex) {
    AttachLocalPlayerOfWorld(world);
    CMapView::SwitchWorld(level);
    RefreshMiniMapButtons(0);
    // The compass corner's overlays follow the world the view now shows.
    PlaceWorldIndicator(v->viewNumber);
  }
  CCamera& camera = CameraTable[v->currentCamera];
  CCamera::Setup(camera, -1, -1, -1, camera.layer != 0 ? 1 : 0, 1);
  if (v->viewNumber == CurrentViewIndex) SelectGameView(v->viewNumber);
  return 1;
}

void SwapViewWorlds(i32 a, i32 b) {
  if (a < 0 || a >= kGameViewCount || b < 0 || b >= kGameViewCount) return;
  CGameView* va = gameViews.views[a];
  CGameView* vb = gameViews.views[b];
  if (!va || !vb || va == vb) return;
  // The cameras move with the worlds, so each view takes over the other's cameras, while view
  // numbers and active flags stay in place.
  for (i32 w = 0; w < kWorldCount; ++w) {
    const i32 keep = va->cameras[w];
    va->cameras[w] = vb->cameras[w];
    vb->cameras[w] = keep;
  }
  const i32 keepWorld = va->currentWorld;
  va->currentWorld = vb->currentWorld;
  vb->currentWorld = keepWorld;
  ShowCurrentWorld(*va);
  ShowCurrentWorld(*vb);
  CGameView* current = GetGameView(-1);
  // Forced, because currentWorld already holds the swapped-in world and a plain switch would
  // return early without updating the player and the map.
  if (current && current->currentCamera >= 0)
    SwitchViewToWorld(GetCameraWorld(current->currentCamera), -1, 1);
  WriteTraceLog("Views %d and %d swapped\n", a, b);
}

void HideGameViews(i32 hide) {
  // The top two bits hold the current view plus one while hidden, and 0 otherwise: view 2 is
  // stored as 3 and restored as 3 - 1. A repeated hide returns early and so cannot overwrite the
  // stored view.
  const u32 recorded = InterfaceState >> 30;
  if (hide) {
    if (recorded != 0) return;
    InterfaceState = (InterfaceState & ~kStateViewsHidden) | (u32(CurrentViewIndex + 1) & 3u) << 30;
  } else if (recorded == 0) {
    return;
  }
  CCamera::SetViewFlag(0, gameViews.views[0] && !hide ? 1 : 0);
  for (i32 n = 1; n < kGameViewCount; ++n)
    CCamera::SetViewFlag(n, gameViews.views[n] && SecondaryViewsShown() && !hide ? 1 : 0);
  if (!hide) {
    SelectGameView(i32(recorded) - 1);
    InterfaceState &= ~kStateViewsHidden;
    LayoutViewFrames();
    LayoutGameViews();
  }
}

// Callers reach the two world functions through the viewWorlds slot, so this must run before the
// slot is used.
void RegisterGameViewServices() { viewWorlds.Install(&hudViewWorlds); }
