// The interface manager's saved block as one form over its fields.
#include "hud/interface_block.h"

#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/worlds.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "mesh/camera.h"

namespace {

// Saving writes the cameras first, then a fixed run of u32 words gathered from the views and
// InterfaceState. TransferBlock lists those words once for both directions, so reading and writing
// cannot differ in order. Loading fills a local block and applies it only while the stream is
// good, after the cameras, because a view can switch only to a world where it has a camera.
constexpr u32 kNoWorld = 0xFFFFFFFFu;
constexpr u32 kObjectPanelShown = 0x10;
constexpr u32 kMiniMapShown = 0x40;

struct CInterfaceBlock {
  u32 viewWorlds[kGameViewCount] = {kNoWorld, kNoWorld, kNoWorld};
  u32 objectPanel = 0;
  u32 miniMap = 0;
  u32 secondaryViews = 0;
  u32 inputFree = 1;
  u32 cameraFree = 1;
};

void TransferBlock(CTransfer& t, CInterfaceBlock& b) {
  t.U32s(b.viewWorlds).U32(b.objectPanel).U32(b.miniMap).U32(b.secondaryViews).U32(b.inputFree).U32(b.cameraFree);
}

// A missing view, a missing camera or a world outside the table all give kNoWorld, which fails the
// range test on loading, so that view is left as it is.
u32 ShownWorld(i32 n) {
  const CGameView* view = GetGameView(n);
  const CCamera* camera = view ? CameraAt(view->currentCamera) : nullptr;
  return camera && camera->world >= 0 && camera->world < kWorldCount ? u32(camera->world) : kNoWorld;
}

void SetStateBit(u32 bit, bool on) {
  if (on) InterfaceState |= bit;
  else InterfaceState &= ~bit;
}

}  // namespace

bool SaveInterfaceBlock(CStream& stream) {
  if (!CCamera::SaveAll(stream)) return false;
  CInterfaceBlock b;
  for (i32 n = 0; n < kGameViewCount; ++n) b.viewWorlds[n] = ShownWorld(n);
  // The masked bit itself is stored, 0x10 or 0 here, so loading tests for nonzero and not for 1.
  b.objectPanel = InterfaceState & kObjectPanelShown;
  b.miniMap = InterfaceState & kMiniMapShown;
  b.secondaryViews = InterfaceState & kStateSecondaryViews;
  // Both locks are stored inverted: a set lock bit is written as 0.
  b.inputFree = (InterfaceState & kStateInputLocked) ? 0 : 1;
  b.cameraFree = (InterfaceState & kStateCameraLocked) ? 0 : 1;
  CWritingTransfer t(stream);
  TransferBlock(t, b);
  return stream.IsGood();
}

bool LoadInterfaceBlock(CStream& stream) {
  if (!CCamera::LoadAll(stream)) return false;
  CInterfaceBlock b;
  CReadingTransfer t(stream);
  TransferBlock(t, b);
  if (!stream.IsGood()) return false;
  for (i32 n = 0; n < kGameViewCount; ++n) {
    const u32 w = b.viewWorlds[n];
    if (w < u32(kWorldCount) && worlds[w] && GetGameView(n)) SwitchViewToWorld(worlds[w], n, 1);
  }
  SetStateBit(kObjectPanelShown, b.objectPanel != 0);
  SetStateBit(kMiniMapShown, b.miniMap != 0);
  SetStateBit(kStateSecondaryViews, b.secondaryViews != 0);
  SetStateBit(kStateInputLocked, b.inputFree == 0);
  SetStateBit(kStateCameraLocked, b.cameraFree == 0);
  return true;
}
