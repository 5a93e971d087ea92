// CUIManager: the interface's global state and the functions acting on it. The window stack
// holds the shown top-level windows in z-order (index 0 at the bottom), one counted reference
// each; the focus is one counted element with a capture flag that sends it every mouse event.
// Input arrives here one function per message; every frame the interface's update dispatches
// timers, asks for the cursor and renders the stack. Main thread only; every dispatch holds a
// reference on the element it calls, since handlers may close windows.
#pragma once

#include "platform/types.h"
#include "ui/display_item.h"

class CUIElement;

// "WrapMode" of the interface's settings, read at start-up: not 0 wraps text by characters.
extern u32 WrapMode;

inline constexpr i32 kCursorOverNothing = 28;
inline constexpr i32 kCursorGameDefault = 29;
inline constexpr i32 kCursorAskGame = 271;

namespace CUIManager {

// Empties everything and loads the skin set; 0 (nothing changed) when the file is missing or
// carries another content tag.
i32 Startup(const char* skinSetName);
// Empties everything; traces the interface textures something still holds (none, normally).
i32 Shutdown();

void RenderAll();
i32 DispatchTimers();
i32 QueryCursor(i32 x, i32 y, u32 keyState);
CUIElement* WindowFromPoint(i32 x, i32 y);
CUIElement* ElementFromPoint(i32 x, i32 y);

i32 OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState);
i32 OnLButtonDown(i32 x, i32 y, u32 keyState);
i32 OnLButtonUp(i32 x, i32 y, u32 keyState);
i32 OnRButtonDown(i32 x, i32 y, u32 keyState);
i32 OnRButtonUp(i32 x, i32 y, u32 keyState);
i32 OnMButtonDown(i32 x, i32 y, u32 keyState);
i32 OnMButtonUp(i32 x, i32 y, u32 keyState);
i32 OnLClick(i32 x, i32 y, u32 keyState);
i32 OnLDoubleClick(i32 x, i32 y, u32 keyState);
i32 OnRClick(i32 x, i32 y, u32 keyState);
i32 OnRDoubleClick(i32 x, i32 y, u32 keyState);
i32 OnMClick(i32 x, i32 y, u32 keyState);
i32 OnMDoubleClick(i32 x, i32 y, u32 keyState);
i32 OnKeyDown(u32 keyWord, u32 keyState);
i32 OnKeyUp(u32 keyWord, u32 keyState);

// Appends on top, taking over the caller's reference (dialogs do when they run).
void PushWindow(CUIElement* window);
void SetFocus(CUIElement* element, i32 capture);
CUIElement* GetFocus();
i32 GetCapture();
// Drops the focus's reference without telling it; the capture flag stays.
i32 ReleaseFocus();
i32 DropFocus();
void RemoveWindow(CUIElement* window);
void InsertAtBottom(CUIElement* window);
void MoveAbove(CUIElement* window, CUIElement* reference);
void MoveBelow(CUIElement* window, CUIElement* reference);
UIRect CenterRectOnScreen(i32 width, i32 height);

i32 GetWindowCount();
CUIElement* GetWindow(i32 index);
// The offset the front end's screens draw the whole interface at.
void SetDrawOffset(i32 x, i32 y);

}  // namespace CUIManager
