// What the frame and its overlays ask of the in-game interface above them, and the input they
// read. The defaults answer as a frame without an interface: nothing drawn, cursor image 0.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CGeneric;
class CPlayer;

// The interface flag word's bit that hides the software cursor.
inline constexpr u32 kInterfaceHidesCursor = 0x4000;
// Below this a cursor code is an image the interface chose; from it on the game view decides.
inline constexpr u32 kFirstGameCursorCode = 28;

class IFrameInterface {
 public:
  virtual ~IFrameInterface() = default;
  // The interface and the window stack over the frame.
  virtual void DrawInterface() {}
  virtual u32 GetCursorCode() { return 0; }
  // Up to four cursor images, the lowest byte first, for the picked object and cell.
  virtual u32 GetGameCursorCode(CGeneric* picked, i32 cellX, i32 cellY) {
    (void)picked, (void)cellX, (void)cellY;
    return 0;
  }
  virtual void ClearHover() {}
  virtual u32 GetInterfaceFlags() { return 0; }
  // The local interface's player, null outside a game.
  virtual CPlayer* GetLocalPlayer() { return nullptr; }
  // Whether a local in-game interface exists.
  virtual bool HasLocalInterface() { return false; }
  // The local interface's time since its last stored tick; one-shot cursor layers run on it.
  virtual u32 GetTimeSinceStoredTick() { return 0; }
  // The object under the cursor as the interface last saw it, null for none.
  virtual CGeneric* GetHoveredObject() { return nullptr; }
  // While the key that shows the edge grid (the cells' passage arrows) is held.
  virtual bool IsEdgeGridKeyHeld() { return false; }
};
extern CServiceSlot<IFrameInterface> frameInterface;

// Advanced once per frame by the frame loop; animated cursor images step with it.
extern u32 FrameAnimationCounter;
