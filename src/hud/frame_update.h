// The interface's frame: the per-frame update (camera control by the mouse at the screen edges,
// by right and middle drags and by the camera keys), the routing of every input message between
// the game views and the window stack, the compass and the window stack drawn over the scene,
// and the cursor kind the frame asks for. Main thread only, inside the frame semaphore.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

struct CInputEvent;
class CGeneric;

// Player options: edge-scroll speed and the speed of the camera keys.
extern float MouseScroll;
extern float KbdScroll;
// The wheel delta is divided by it (1..100).
extern i32 WheelDivisor;
// The angle the camera is held at while rotation is disabled.
extern float FixedCameraAngle;

// Positions in the game view are CMapPos: cell x * 256, cell y * 256, layer << 13 as z.
inline constexpr u16 kMapPosNoCell = 0xFFFF;
inline constexpr u16 kMapPosNoPress = 0xFFFE;
// The pending presses of the left, right and middle button in the game view.
struct CButtonPresses {
  CMapPos left{0, 0, kMapPosNoPress}, right{0, 0, kMapPosNoPress}, middle{0, 0, kMapPosNoPress};
};
extern CButtonPresses ButtonPresses;

// The cursor kind this frame asked for; 28 lets the window stack or the game view decide,
// 3 is the camera-rotation cursor.
inline constexpr i32 kCursorRotateCamera = 3;
extern i32 FrameCursorKind;
// The DirectInput code of the last key that went down or up.
extern u8 LastInputKey;

i32 UpdateInterfaceFrame(i32 timerArg);
// Non-zero: the message was handled.
i32 DispatchInputMessage(u32 message, const CInputEvent& event, u32 keyState);
// The compass of the current view, then the window stack.
i32 RenderCompassAndUI();
i32 QueryGameViewCursor();
// The cursor value of the object or, without one, the cell under the cursor; the not-allowed
// shape without either or without a local interface.
inline constexpr u32 kCursorNotAllowedShape = 25;
u32 QueryCursorTarget(CGeneric* object, i32 cellX, i32 cellY);

// The highest-numbered active game view (2, 1, 0) holding the point with no window of the
// stack above it; -1 for none.
i32 GameViewAtPoint(i32 x, i32 y);

// Serves the input dispatch slot; registers the console entries of the frame's settings.
void RegisterFrameUpdateServices();
i32 RegisterFrameUpdateConsoleEntries();
