// The window stack, focus and capture, and the routing of input, timers and rendering.
#include "ui/ui_manager.h"

#include "core/file_system.h"
#include "core/ref_ptr_array.h"
#include "core/registry_settings.h"
#include "core/resource_strings.h"
#include "core/trace_log.h"
#include "render/render_driver.h"
#include "render/texture_cache.h"
#include "ui/skin_set.h"
#include "ui/ui_clock.h"
#include "ui/ui_element.h"
#include "ui/ui_game.h"

CServiceSlot<IUiGame> uiGame("interface game");

u32 WrapMode = 0;

namespace {

struct ManagerState {
  CRefPtrArray<CUIElement> stack;
  CRefPtr<CUIElement> focus;
  i32 capture = 0;
  i32 drawOffset[2] = {0, 0};
};

// Never destroyed: windows held by static references end while the program exits, after any
// function-local static made later than them would already be gone, and they still remove
// themselves from the stack.
ManagerState& State() {
  static ManagerState* const state = new ManagerState;
  return *state;
}

// Searches from the top of the stack down, so where windows overlap the upper one is found. The
// pointer is not counted; a caller that runs handlers has to take its own reference.
CUIElement* TopWindowAt(i32 x, i32 y) {
  const CRefPtrArray<CUIElement>& stack = State().stack;
  for (i32 i = stack.GetSize() - 1; i >= 0; --i) {
    if (stack[i]->HitTest(x, y)) return stack[i].Get();
  }
  return nullptr;
}

CUIElement* MouseTarget(i32 x, i32 y) {
  ManagerState& state = State();
  // Capture counts only while there is a focus. ReleaseFocus leaves the flag set, so both have to
  // be tested here.
  if (state.focus && state.capture) return state.focus.Get();
  return TopWindowAt(x, y);
}

using ButtonOperation = i32 (CUIElement::*)(i32, i32, u32);

// The counted target outlives the call even if the handler closes its own window and the stack
// drops its reference.
i32 RouteButton(ButtonOperation operation, i32 x, i32 y, u32 keyState) {
  CRefPtr<CUIElement> target(MouseTarget(x, y));
  if (!target) return 0;
  return (target.Get()->*operation)(x, y, keyState);
}

i32 IndexOf(const CUIElement* window) {
  const CRefPtrArray<CUIElement>& stack = State().stack;
  for (i32 i = stack.GetSize() - 1; i >= 0; --i) {
    if (stack[i].Get() == window) return i;
  }
  return -1;
}

// Windows go from the top through RemoveWindow, so each gets its OnRemove, and the size is read
// afresh in case a handler removes others. RemoveWindow may hand the focus to the next window,
// hence the release after the loop; the skins are freed last, once the stack and the focus have
// let go.
void EmptyEverything() {
  ManagerState& state = State();
  while (state.stack.GetSize() > 0) CUIManager::RemoveWindow(state.stack[state.stack.GetSize() - 1].Get());
  state.stack.RemoveAll();
  state.focus.Release();
  FreeSkinSet();
}

}  // namespace

namespace CUIManager {

i32 Startup(const char* skinSetName) {
  CFileEntry entry;
  // The name and the content tag are checked before anything is emptied. A failure in LoadSkinSet
  // below also returns 0, but by then the old windows and skins are gone.
  if (skinSetName == nullptr || FileSystem().Lookup(skinSetName, &entry) == nullptr) return 0;
  if (entry.tag != kSkinSetTagV1 && entry.tag != kSkinSetTagV2) return 0;
  EmptyEverything();
  char key[kResourceStringMaxLength + 1] = {};
  LoadResourceString(kResourceInterfaceKey, key, sizeof key);
  WrapMode = CRegistryKeyPair(key).ReadDword("WrapMode", 0);
  return LoadSkinSet(skinSetName) == SkinSetResult::Ok ? 1 : 0;
}

i32 Shutdown() {
  EmptyEverything();
  // A texture still kept here has a holder that outlived every window: a screen's reference to
  // its page or controls that its end never let go.
  for (const CTexture* kept : KeptTextures)
    WriteTraceLog("Interface texture still held: %s (%u references)\n", kept->GetName().Text(), kept->GetRefCount());
  WriteTraceLog("Interface shut down: %u textures still held\n", unsigned(KeptTextures.size()));
  return 1;
}

// Draws the stack by layers, lowest first, and inside a layer from the bottom up. It copies the
// stored offset to CurrentDrawOffset before any window renders, so a SetDrawOffset made while
// drawing takes effect in the next frame.
void RenderAll() {
  AdvanceInterfacePhase();
  ManagerState& state = State();
  CurrentDrawOffset[0] = state.drawOffset[0];
  CurrentDrawOffset[1] = state.drawOffset[1];
  const CRefPtrArray<CUIElement>& stack = state.stack;
  // The start: the topmost opaque window of the highest layer that has one; nothing below
  // it in its layer, nor in lower layers, can be seen.
  i32 startIndex = 0;
  u32 startLayer = 0;
  for (i32 i = 0; i < stack.GetSize(); ++i) {
    const u32 layer = stack[i]->GetLayer();
    // The >= lets a later window of the same layer win. With opaque windows at index 0 (layer 0)
    // and index 1 (layer 1), drawing starts at index 1 in layer 1, and a layer 0 window at index 2
    // is not drawn.
    if (stack[i]->IsOpaque() && layer >= startLayer) startIndex = i, startLayer = layer;
  }
  // Layer by layer upward, visiting only the layers windows have.
  u32 layer = startLayer;
  for (bool more = true; more;) {
    more = false;
    u32 next = 0;
    // The start index holds only for the starting layer; higher layers are searched from the
    // bottom of the stack, since their windows may lie below that index.
    for (i32 i = layer == startLayer ? startIndex : 0; i < stack.GetSize(); ++i) {
      if (stack[i]->GetLayer() == layer) {
        CRefPtr<CUIElement> window(stack[i].Get());
        window->Render(0);
      }
    }
    for (i32 i = 0; i < stack.GetSize(); ++i) {
      const u32 other = stack[i]->GetLayer();
      // Finds the smallest layer above the current one; more doubles as the mark that next holds a
      // value. Layers 0, 2 and 5 are visited in three rounds, and the loop ends when nothing
      // higher is found.
      if (other > layer && (!more || other < next)) next = other, more = true;
    }
    layer = next;
  }
  // The driver's function pointer may be null, so it is tested before the call.
  if (RenderDriver.RenderSetFiltering) RenderDriver.RenderSetFiltering(1);
}

i32 DispatchTimers() {
  ManagerState& state = State();
  for (i32 i = state.stack.GetSize() - 1; i >= 0; --i) {
    // OnTimer may remove several windows, leaving the index past the end; the loop then steps down
    // until it is inside the stack again.
    if (i >= state.stack.GetSize()) continue;
    CRefPtr<CUIElement> window(state.stack[i].Get());
    window->OnTimer(UITickCount.load());
  }
  return 0;
}

// Turns the answer of the element under the mouse into a cursor number. An answer of -1 becomes 0,
// and kCursorAskGame becomes kCursorGameDefault when a game's interface exists and 0 otherwise.
i32 QueryCursor(i32 x, i32 y, u32 keyState) {
  CRefPtr<CUIElement> target(MouseTarget(x, y));
  if (!target) return kCursorOverNothing;
  const i32 cursor = target->GetCursor(x, y, keyState);
  if (cursor == kCursorAskGame) return uiGame->HasGameInterface() ? kCursorGameDefault : 0;
  return cursor == -1 ? 0 : cursor;
}

CUIElement* WindowFromPoint(i32 x, i32 y) { return TopWindowAt(x, y); }

// The focused tree is asked first, so its children are found even where another window lies above
// them. A dialog is searched from itself, any other element from its top-level window. Only when
// that finds nothing does the stack decide, and a window with no child at the point is returned
// itself.
CUIElement* ElementFromPoint(i32 x, i32 y) {
  ManagerState& state = State();
  if (state.focus) {
    CUIElement* root = state.focus->IsDialog() ? state.focus.Get() : state.focus->GetTopLevel();
    if (CUIElement* found = root->ChildFromPoint(x, y)) return found;
  }
  CUIElement* window = TopWindowAt(x, y);
  if (window == nullptr) return nullptr;
  CUIElement* child = window->ChildFromPoint(x, y);
  return child != nullptr ? child : window;
}

i32 OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) {
  CRefPtr<CUIElement> target(MouseTarget(x, y));
  return target ? target->OnMouseWheel(x, y, delta, keyState) : 0;
}
// The button functions up to OnMDoubleClick share RouteButton, which calls through a member
// pointer; an element that overrides the handler as a virtual gets its own version called.
i32 OnLButtonDown(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnLButtonDown, x, y, k); }
i32 OnLButtonUp(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnLButtonUp, x, y, k); }
i32 OnRButtonDown(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnRButtonDown, x, y, k); }
i32 OnRButtonUp(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnRButtonUp, x, y, k); }
i32 OnMButtonDown(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnMButtonDown, x, y, k); }
i32 OnMButtonUp(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnMButtonUp, x, y, k); }
i32 OnLClick(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnLButtonClick, x, y, k); }
i32 OnLDoubleClick(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnLButtonDblClk, x, y, k); }
i32 OnRClick(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnRButtonClick, x, y, k); }
i32 OnRDoubleClick(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnRButtonDblClk, x, y, k); }
i32 OnMClick(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnMButtonClick, x, y, k); }
i32 OnMDoubleClick(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnMButtonDblClk, x, y, k); }

namespace {

using KeyOperation = i32 (CUIElement::*)(u32, u32);

// A focused element takes the key alone: its result is returned even when it is 0, and no window
// is tried after it. Without a focus the windows are asked from the top down until one returns
// non-zero.
i32 RouteKey(KeyOperation operation, u32 keyWord, u32 keyState) {
  ManagerState& state = State();
  if (state.focus) {
    CRefPtr<CUIElement> focus(state.focus.Get());
    return (focus.Get()->*operation)(keyWord, keyState);
  }
  for (i32 i = state.stack.GetSize() - 1; i >= 0; --i) {
    if (i >= state.stack.GetSize()) continue;
    CRefPtr<CUIElement> window(state.stack[i].Get());
    // Windows with a negative skin part id are passed over and do not see keys by this route; they
    // can still get them as the focus.
    if (window->GetSkinPartId() < 0) continue;
    if ((window.Get()->*operation)(keyWord, keyState) != 0) return 1;
  }
  return 0;
}

}  // namespace

i32 OnKeyDown(u32 keyWord, u32 keyState) { return RouteKey(&CUIElement::OnKeyDown, keyWord, keyState); }
i32 OnKeyUp(u32 keyWord, u32 keyState) { return RouteKey(&CUIElement::OnKeyUp, keyWord, keyState); }

void PushWindow(CUIElement* window) {
  if (window == nullptr) return;
  CRefPtr<CUIElement> held;
  // Attach takes the caller's reference without adding one. The stack adds its own, and held gives
  // the caller's back on return, so the caller must not release the window again.
  held.Attach(window);
  State().stack.Add(held);
}

void SetFocus(CUIElement* element, i32 capture) {
  ManagerState& state = State();
  // Setting the same element again only changes the capture flag; OnFocus is not called a second
  // time.
  if (state.focus.Get() == element) {
    state.capture = capture;
    return;
  }
  // The extra reference keeps the old element alive until the function returns, as Reset may drop
  // the last other one. During OnFocus(0) GetFocus still gives the old element; during OnFocus(1)
  // it already gives the new one.
  CRefPtr<CUIElement> old(state.focus.Get());
  if (old) old->OnFocus(0);
  state.focus.Reset(element);
  state.capture = capture;
  if (element != nullptr) element->OnFocus(1);
}

CUIElement* GetFocus() { return State().focus.Get(); }
i32 GetCapture() { return State().capture; }

i32 ReleaseFocus() {
  State().focus.Release();
  return 1;
}

i32 DropFocus() { return ReleaseFocus(); }

void RemoveWindow(CUIElement* window) {
  ManagerState& state = State();
  const i32 index = IndexOf(window);
  if (index < 0) return;
  // The stack and the focus may hold the last references, so this one keeps the window valid
  // through OnRemove and the comparison with the focus.
  CRefPtr<CUIElement> held(window);
  window->OnRemove();
  state.stack.RemoveAt(index);
  if (state.focus.Get() == window) state.focus.Release();
  if (state.stack.GetSize() == 0) return;
  CUIElement* top = state.stack[state.stack.GetSize() - 1].Get();
  const UIRect& r = top->rect;
  // The new top window takes the focus with capture if it is open, accepts the focus and is hit at
  // its own centre: one from 100 to 300 is tested at 200. The focus is set directly, so OnFocus is
  // not called.
  if (top->IsOpen() && top->HitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2) &&
      (top->GetTextFlags() & kTextTakesFocus)) {
    state.focus.Reset(top);
    state.capture = 1;
  }
}

void InsertAtBottom(CUIElement* window) {
  if (window == nullptr) return;
  CRefPtrArray<CUIElement>& stack = State().stack;
  // Inserted before the old entry is removed, so the window stays referenced throughout. The loop
  // then drops any other entry for it and stops at 1 to spare the new one.
  stack.InsertAt(0, CRefPtr<CUIElement>(window));
  for (i32 i = stack.GetSize() - 1; i >= 1; --i) {
    if (stack[i].Get() == window) stack.RemoveAt(i);
  }
}

namespace {

// Takes the window out and puts it back beside the reference; above is added to the reference's
// index, 1 for over it and 0 for under it. A window not in the stack is left alone.
void MoveNextTo(CUIElement* window, CUIElement* reference, i32 above) {
  if (window == nullptr || reference == nullptr) return;
  CRefPtrArray<CUIElement>& stack = State().stack;
  const i32 from = IndexOf(window);
  if (from < 0) return;
  // Between RemoveAt and the insertion the stack holds no reference to the window, so this one
  // keeps it alive.
  CRefPtr<CUIElement> held(window);
  stack.RemoveAt(from);
  // Looked up after the removal, which may have shifted it. In A, B, C, moving A above C leaves B,
  // C with C at 1, so A goes to 2, the end of the stack, and is added there.
  const i32 at = IndexOf(reference);
  if (at < 0) {
    // A reference that is not in the stack sends the window to the bottom.
    stack.InsertAt(0, held);
    return;
  }
  const i32 to = at + above;
  if (to >= stack.GetSize()) stack.Add(held);
  else stack.InsertAt(to, held);
}

}  // namespace

void MoveAbove(CUIElement* window, CUIElement* reference) { MoveNextTo(window, reference, 1); }
void MoveBelow(CUIElement* window, CUIElement* reference) { MoveNextTo(window, reference, 0); }

// A window of 200 by 100 on a screen of 1024 by 768 gets (412, 334, 612, 434). One larger than the
// screen gets a negative left or top and hangs over both sides.
UIRect CenterRectOnScreen(i32 width, i32 height) {
  const i32 left = (UIScreenWidth() - width) / 2, top = (UIScreenHeight() - height) / 2;
  return {left, top, left + width, top + height};
}

i32 GetWindowCount() { return State().stack.GetSize(); }
CUIElement* GetWindow(i32 index) {
  const CRefPtrArray<CUIElement>& stack = State().stack;
  return index >= 0 && index < stack.GetSize() ? stack[index].Get() : nullptr;
}

void SetDrawOffset(i32 x, i32 y) {
  State().drawOffset[0] = x;
  State().drawOffset[1] = y;
}

}  // namespace CUIManager
