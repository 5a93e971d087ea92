// Input methods in place of the Win32 input method manager: input contexts with their open
// status, the composition being typed (string and one attribute byte per character), the
// result it commits, the candidate list and the choice of a candidate. The input method posts
// its messages (with the Win32 numbers) to the window whose context it serves. The headless
// back end's input method is scripted by the Simulate functions; the SDL2 back end feeds the
// same state from its text-editing events. Main thread, like the window calls.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/window.h"

namespace platform {

using InputContext = u32;  // 0: none
using KeyboardLayout = u64;

enum ImeMessage : u32 {
  kMessageInputLanguageChangeRequest = 0x0050,  // lParam the new keyboard layout
  kMessageImeStartComposition = 0x010D,
  kMessageImeEndComposition = 0x010E,
  kMessageImeComposition = 0x010F,  // lParam: the kGcs* parts that changed
  kMessageImeSetContext = 0x0281,
  kMessageImeNotify = 0x0282,  // wParam a kImn* notification
  kMessageImeControl = 0x0283,
};

enum ImeNotification : u32 {
  kImnCloseStatusWindow = 1,
  kImnOpenStatusWindow = 2,
  kImnChangeCandidate = 3,
  kImnCloseCandidate = 4,
  kImnOpenCandidate = 5,
  kImnSetOpenStatus = 8,
  kImnGuideline = 9,
};

// Parts of a composition message and of ImmGetCompositionString.
enum CompositionPart : u32 {
  kGcsCompReadStr = 0x1,
  kGcsCompReadAttr = 0x2,
  kGcsCompReadClause = 0x4,
  kGcsCompStr = 0x8,
  kGcsCompAttr = 0x10,
  kGcsCompClause = 0x20,
  kGcsResultReadStr = 0x200,
  kGcsResultReadClause = 0x400,
  kGcsResultStr = 0x800,
  kGcsResultClause = 0x1000,
};

// Attribute bytes of the composition's characters.
enum CompositionAttribute : u8 {
  kAttrInput = 0,
  kAttrTargetConverted = 1,
  kAttrConverted = 2,
  kAttrTargetNotConverted = 3,
};

inline constexpr u32 kNotifySelectCandidateStr = 0x12;

struct CandidateList {
  u32 selection = 0;
  u32 pageSize = 0;
  std::vector<std::u16string> candidates;
};

// The window's context (each window has one of its own until another is associated), to be
// given back with ImmReleaseContext; 0 for no window.
InputContext ImmGetContext(WindowHandle window);
bool ImmReleaseContext(WindowHandle window, InputContext context);
InputContext ImmCreateContext();
// Answers the context the window had.
InputContext ImmAssociateContext(WindowHandle window, InputContext context);
bool ImmGetOpenStatus(InputContext context);
bool ImmSetOpenStatus(InputContext context, bool open);
// Copies a part of the current composition into buffer (bytes; strings are UTF-16 without a
// terminator, attributes a byte each) and answers the bytes copied; with bufferBytes 0 the
// bytes the part holds. Negative for no context.
i32 ImmGetCompositionString(InputContext context, u32 part, void* buffer, u32 bufferBytes);
// False when no candidate list is open.
bool ImmGetCandidateList(InputContext context, CandidateList* list);
// kNotifySelectCandidateStr picks candidate `value`; other actions are refused.
bool ImmNotifyIME(InputContext context, u32 action, u32 index, u32 value);
// Whether a keyboard layout is an input method: its top nibble is 0xE, as Windows numbers them.
bool ImmIsIME(KeyboardLayout layout);
// Where the window's composition stands (client pixels), so that a system window of the
// input method can stand beside it.
void SetCompositionRect(WindowHandle window, const Rect& rect);
Rect GetCompositionRect(WindowHandle window);

// The input method's side: what a person typing through one does. Each posts its messages to
// the window. A composition starts with the first SimulateImeComposition.
void SimulateImeOpen(WindowHandle window, bool open);
// attributes: one per character, or null for all kAttrInput.
void SimulateImeComposition(WindowHandle window, const std::u16string& text, const u8* attributes);
// Commits the result and ends the composition.
void SimulateImeResult(WindowHandle window, const std::u16string& text);
// Ends the composition without a result (the user cancelled it).
void SimulateImeCancel(WindowHandle window);
// Opens the candidate list, or changes it when it is open.
void SimulateImeCandidates(WindowHandle window, const CandidateList& list);
void SimulateImeCloseCandidates(WindowHandle window);
void SimulateLayoutChange(WindowHandle window, KeyboardLayout layout);
bool IsImeComposing();
// The last candidate ImmNotifyIME picked, -1 for none since the last composition started.
i32 LastPickedCandidate();
// Forgets contexts, compositions and candidates (between tests).
void ResetInputMethod();

}  // namespace platform
