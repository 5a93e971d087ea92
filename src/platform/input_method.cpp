// The input method's contexts and its one composition: one keyboard, so one composition at a
// time, read through whichever context the focused window holds.
#include "platform/input_method.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/video_backend.h"

namespace platform {
namespace {

// Keeps one process-wide record of the input method behind a mutex and serves two sides of it. The
// Imm calls manage contexts, read the composition and choose a candidate; the Simulate calls play
// the input method, changing the record and then posting the message that announces the change. A
// context carries no more than its open flag, while the composition, result and candidate list are
// shared, so each known context reads the same text. Changes are made under the lock and messages
// posted after it is released, so what a message announces is already in place.
struct InputMethodState {
  std::mutex lock;
  std::map<InputContext, bool> contexts;  // context -> open
  std::map<WindowHandle, InputContext> associated;
  std::map<WindowHandle, Rect> compositionRects;
  // Numbering starts at 1 because 0 means no context.
  InputContext nextContext = 1;
  bool composing = false;
  std::u16string composition;
  std::vector<u8> attributes;
  // Outlives the end of its composition, so the window can still fetch it when the posted message
  // arrives; the next composition update clears it.
  std::u16string result;
  bool candidatesOpen = false;
  CandidateList candidates;
  i32 picked = -1;
};

InputMethodState& ImeEngine() {
  static InputMethodState* state = new InputMethodState;  // never destroyed, like the window system
  return *state;
}

// The caller must already hold state.lock: std::mutex is not recursive, so locking again here
// would deadlock. A new context starts closed.
InputContext NewContextLocked(InputMethodState& state) {
  const InputContext context = state.nextContext++;
  state.contexts[context] = false;
  return context;
}

// Needs the lock held, and may add to both maps: a window gets its own context the first time
// anyone asks. On a fresh state the first window gets 1, a second window 2, and asking again for
// the first still gives 1.
InputContext ContextOfLocked(InputMethodState& state, WindowHandle window) {
  auto found = state.associated.find(window);
  if (found != state.associated.end()) return found->second;
  const InputContext context = NewContextLocked(state);
  state.associated[window] = context;
  return context;
}

// A bufferBytes of 0 is a size query and leaves buffer untouched. Otherwise the copy is cut to
// fit: three UTF-16 units are 6 bytes, so a 4-byte buffer receives two units and the answer is 4.
i32 CopyPart(const void* data, u32 bytes, void* buffer, u32 bufferBytes) {
  if (bufferBytes == 0) return i32(bytes);
  const u32 copied = std::min(bytes, bufferBytes);
  // An empty part may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (copied > 0) std::memcpy(buffer, data, copied);
  return i32(copied);
}

void PostComposition(WindowHandle window, u32 parts) {
  PostMessage(window, kMessageImeComposition, 0, LParam(parts));
}

// Shared ending of a commit and a cancel, which differ in the result and the parts they name. The
// picked candidate is left alone, so LastPickedCandidate still answers afterwards.
void EndComposition(WindowHandle window, const std::u16string& result, u32 parts) {
  {
    InputMethodState& state = ImeEngine();
    std::lock_guard<std::mutex> guard(state.lock);
    state.composing = false;
    state.composition.clear();
    state.attributes.clear();
    state.result = result;
    state.candidatesOpen = false;
  }
  // Posted ahead of the end message, so that the window hears of the result before it hears that
  // the composition is over.
  PostComposition(window, parts);
  PostMessage(window, kMessageImeEndComposition, 0, 0);
}

}  // namespace

InputContext ImmGetContext(WindowHandle window) {
  if (!IsWindow(window)) return 0;
  InputMethodState& state = ImeEngine();
  std::lock_guard<std::mutex> guard(state.lock);
  return ContextOfLocked(state, window);
}

// Contexts are not counted, so there is nothing to give back; only the arguments are checked.
bool ImmReleaseContext(WindowHandle window, InputContext context) { return IsWindow(window) && context != 0; }

InputContext ImmCreateContext() {
  InputMethodState& state = ImeEngine();
  std::lock_guard<std::mutex> guard(state.lock);
  return NewContextLocked(state);
}

InputContext ImmAssociateContext(WindowHandle window, InputContext context) {
  if (!IsWindow(window)) return 0;
  InputMethodState& state = ImeEngine();
  std::lock_guard<std::mutex> guard(state.lock);
  // Looked up before the change, which also gives a window without a context its own, so the
  // answer for a live window is never 0.
  const InputContext previous = ContextOfLocked(state, window);
  // A context of 0 or an unknown one changes nothing, and the call then merely reports the current
  // context.
  if (context != 0 && state.contexts.count(context) != 0) state.associated[window] = context;
  return previous;
}

bool ImmGetOpenStatus(InputContext context) {
  InputMethodState& state = ImeEngine();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = state.contexts.find(context);
  return found != state.contexts.end() && found->second;
}

// Changes the flag silently; only SimulateImeOpen also notifies the window.
bool ImmSetOpenStatus(InputContext context, bool open) {
  InputMethodState& state = ImeEngine();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = state.contexts.find(context);
  if (found == state.contexts.end()) return false;
  found->second = open;
  return true;
}

// The context is checked for existence only, since the composition belongs to no particular one.
// String sizes are doubled because lengths count UTF-16 units and the answer counts bytes.
i32 ImmGetCompositionString(InputContext context, u32 part, void* buffer, u32 bufferBytes) {
  InputMethodState& state = ImeEngine();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.contexts.count(context) == 0) return -1;
  switch (part) {
    case kGcsCompStr:
      return CopyPart(state.composition.data(), u32(state.composition.size() * 2), buffer, bufferBytes);
    case kGcsCompAttr:
      return CopyPart(state.attributes.data(), u32(state.attributes.size()), buffer, bufferBytes);
    case kGcsResultStr:
      return CopyPart(state.result.data(), u32(state.result.size() * 2), buffer, bufferBytes);
    default:
      return 0;  // reading strings and clauses: this input method keeps none
  }
}

bool ImmGetCandidateList(InputContext context, CandidateList* list) {
  InputMethodState& state = ImeEngine();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.contexts.count(context) == 0 || !state.candidatesOpen) return false;
  *list = state.candidates;
  return true;
}

// Moves the list's selection and remembers the pick, but posts nothing and leaves the composition
// text as it was. Since value is unsigned, the bound also refuses every choice from an empty list.
bool ImmNotifyIME(InputContext context, u32 action, u32, u32 value) {
  InputMethodState& state = ImeEngine();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.contexts.count(context) == 0 || action != kNotifySelectCandidateStr) return false;
  if (!state.candidatesOpen || value >= state.candidates.candidates.size()) return false;
  state.candidates.selection = value;
  state.picked = i32(value);
  return true;
}

// Tests bits 28 to 31 of the 64-bit value and masks off those above: 0xE0010411 yields 0xE and is
// an input method, 0x04110411 yields 0 and is not.
bool ImmIsIME(KeyboardLayout layout) { return ((layout >> 28) & 0xF) == 0xE; }

void SetCompositionRect(WindowHandle window, const Rect& rect) {
  {
    InputMethodState& state = ImeEngine();
    std::lock_guard<std::mutex> guard(state.lock);
    state.compositionRects[window] = rect;
  }
  // Called outside the lock, with the shared pointer keeping the back end alive meanwhile. Without
  // an active back end the rectangle is just remembered.
  if (std::shared_ptr<video::BackEnd> backEnd = video::ActiveBackEnd()) backEnd->SetTextInputRect(window, rect);
}

Rect GetCompositionRect(WindowHandle window) {
  InputMethodState& state = ImeEngine();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = state.compositionRects.find(window);
  return found != state.compositionRects.end() ? found->second : Rect{};
}

void SimulateImeOpen(WindowHandle window, bool open) {
  {
    InputMethodState& state = ImeEngine();
    std::lock_guard<std::mutex> guard(state.lock);
    state.contexts[ContextOfLocked(state, window)] = open;
  }
  PostMessage(window, kMessageImeNotify, kImnSetOpenStatus, 0);
}

void SimulateImeComposition(WindowHandle window, const std::u16string& text, const u8* attributes) {
  bool starts = false;
  {
    InputMethodState& state = ImeEngine();
    std::lock_guard<std::mutex> guard(state.lock);
    // Only an update that finds no composition running starts one; it forgets the previous pick
    // and posts the start message ahead of the composition message.
    starts = !state.composing;
    if (starts) state.picked = -1;
    state.composing = true;
    state.composition = text;
    // Sizes the array to one byte per UTF-16 unit before the copy below overwrites it, so a
    // non-null attributes must hold text.size() entries.
    state.attributes.assign(text.size(), kAttrInput);
    if (attributes != nullptr) std::copy(attributes, attributes + text.size(), state.attributes.begin());
    state.result.clear();
  }
  if (starts) PostMessage(window, kMessageImeStartComposition, 0, 0);
  PostComposition(window, kGcsCompStr | kGcsCompAttr);
}

void SimulateImeResult(WindowHandle window, const std::u16string& text) { EndComposition(window, text, kGcsResultStr); }

void SimulateImeCancel(WindowHandle window) { EndComposition(window, std::u16string(), 0); }

void SimulateImeCandidates(WindowHandle window, const CandidateList& list) {
  bool wasOpen = false;
  {
    InputMethodState& state = ImeEngine();
    std::lock_guard<std::mutex> guard(state.lock);
    // Read before the flag is set, since it chooses the notification: the first list posts
    // kImnOpenCandidate, a further one kImnChangeCandidate.
    wasOpen = state.candidatesOpen;
    state.candidatesOpen = true;
    state.candidates = list;
  }
  PostMessage(window, kMessageImeNotify, wasOpen ? kImnChangeCandidate : kImnOpenCandidate, 0);
}

void SimulateImeCloseCandidates(WindowHandle window) {
  {
    InputMethodState& state = ImeEngine();
    std::lock_guard<std::mutex> guard(state.lock);
    // The list itself stays stored, but the cleared flag makes ImmGetCandidateList and
    // ImmNotifyIME refuse it.
    state.candidatesOpen = false;
  }
  PostMessage(window, kMessageImeNotify, kImnCloseCandidate, 0);
}

void SimulateLayoutChange(WindowHandle window, KeyboardLayout layout) {
  PostMessage(window, kMessageInputLanguageChangeRequest, 0, LParam(layout));
}

bool IsImeComposing() {
  InputMethodState& state = ImeEngine();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.composing;
}

i32 LastPickedCandidate() {
  InputMethodState& state = ImeEngine();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.picked;
}

void ResetInputMethod() {
  InputMethodState& state = ImeEngine();
  std::lock_guard<std::mutex> guard(state.lock);
  state.contexts.clear();
  state.associated.clear();
  state.compositionRects.clear();
  // Numbers are handed out again from 1, so a context kept from before the reset may come to name
  // another window's.
  state.nextContext = 1;
  state.composing = false;
  state.composition.clear();
  state.attributes.clear();
  state.result.clear();
  state.candidatesOpen = false;
  state.candidates = {};
  state.picked = -1;
}

}  // namespace platform
