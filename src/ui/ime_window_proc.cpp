// The main window's input-method messages, seen before the window's own procedure: they start,
// update and end compositions, open and close the candidate list, and follow the open status.
#include "platform/input_method.h"
#include "platform/keyboard.h"
#include "ui/ime_state.h"
#include "ui/ime_support.h"
#include "ui/list_box.h"

// One state shared by everything here, built on first use. ResetImeSupport assigns a fresh value
// over it, so references taken earlier still point at the live object.
ImeState& Ime() {
  static ImeState state;
  return state;
}

namespace {

// Callers dereference active on the strength of this test, so both halves matter: an open input
// method without a support object gives false.
bool ImeServesAnEdit() { return Ime().open && Ime().active != nullptr; }

// A null context counts as closed, so the open flag is rewritten on each path that reads it.
void ReadStatusOf(platform::InputContext context) { Ime().open = context != 0 && platform::ImmGetOpenStatus(context); }

// previousProc is null before installation and after a reset; messages then go to the system's
// default handling.
platform::LResult PassOn(platform::WindowHandle window, u32 message, platform::WParam wParam, platform::LParam lParam) {
  const platform::WindowProc previous = Ime().previousProc;
  return previous != nullptr ? previous(window, message, wParam, lParam)
                             : platform::DefWindowProc(window, message, wParam, lParam);
}

// The flag is cleared even without an active support object, so AreImeCandidatesOpen cannot stay
// true after the list has gone.
void HideCandidates() {
  ImeState& ime = Ime();
  ime.candidatesOpen = false;
  if (ime.active != nullptr) ime.active->ShowCandidates(0);
}

// lParam of the language request is the new keyboard layout. For a layout without an input method,
// the windows are hidden before open is cleared, because ImeServesAnEdit needs the old value to
// find the edit that shows them.
void OnLanguageChange(platform::LParam layout) {
  ImeState& ime = Ime();
  if (!platform::ImmIsIME(platform::KeyboardLayout(layout))) {
    if (ImeServesAnEdit()) {
      ime.active->ShowComposition(0);
      HideCandidates();
    }
    ime.open = false;
  } else {
    ReadImeOpenStatus();
  }
}

// The caller must have checked that active is set. Without an edit only the three flags are reset.
// Otherwise the lengths and the first characters are cleared together, so both the counted and the
// terminated reading of the text come out empty, before the composition is hidden.
void OnEndComposition() {
  ImeState& ime = Ime();
  ime.composing = false;
  ime.ready = true;
  ime.nothingDeferred = true;
  if (ime.active->edit == nullptr) return;
  ime.compositionLength = ime.attributeLength = ime.resultLength = 0;
  ime.composition[0] = ime.result[0] = 0;
  ime.compositionEnded = true;
  ime.active->ShowComposition(0);
}

// The composition is hidden first, since ReadStatusOf rewrites the open flag that ImeServesAnEdit
// depends on. Both the program's context and the window's current one are closed, and the status
// is then read back instead of being assumed.
void OnCloseStatusWindow() {
  ImeState& ime = Ime();
  if (ImeServesAnEdit()) ime.active->ShowComposition(0);
  if (ime.programContext != 0) platform::ImmSetOpenStatus(ime.programContext, false);
  const platform::InputContext context = platform::ImmGetContext(ime.window);
  if (context != 0) platform::ImmSetOpenStatus(context, false);
  ReadStatusOf(context);
  platform::ImmReleaseContext(ime.window, context);
  ime.composing = false;
  ime.candidatesOpen = false;
}

// The contexts must exist before they can be opened, hence the call first. The status is read from
// the program's context, the one EnsureProgramContext associates with the window.
void OnOpenStatusWindow() {
  ImeState& ime = Ime();
  EnsureProgramContext();
  if (ime.windowContext != 0) platform::ImmSetOpenStatus(ime.windowContext, true);
  if (ime.programContext != 0) platform::ImmSetOpenStatus(ime.programContext, true);
  ReadStatusOf(ime.programContext);
}

// The candidate part of a notification; the rest is for every notification.
void OnCandidateNotification(platform::WParam code) {
  ImeState& ime = Ime();
  if (!ImeServesAnEdit()) return;
  if (code == platform::kImnCloseCandidate) {
    HideCandidates();
  } else if (code == platform::kImnOpenCandidate) {
    ime.candidatesOpen = true;
    ime.active->ShowCandidates(1);
  } else if (code == platform::kImnChangeCandidate) {
    ime.active->ShowCandidates(1);
  }
}

// The candidate work runs before the switch. Candidate and guideline codes end here with 0, even
// when no edit is served, so the previous procedure does not see them; the other codes are passed
// on after their handling.
platform::LResult OnNotify(platform::WindowHandle window, platform::WParam code, platform::LParam lParam) {
  OnCandidateNotification(code);
  switch (code) {
    case platform::kImnCloseStatusWindow:
      OnCloseStatusWindow();
      break;
    case platform::kImnOpenStatusWindow:
      OnOpenStatusWindow();
      break;
    case platform::kImnChangeCandidate:
    case platform::kImnCloseCandidate:
    case platform::kImnOpenCandidate:
    case platform::kImnGuideline:
      return 0;
    case platform::kImnSetOpenStatus:
      ReadImeOpenStatus();
      break;
    default:
      break;
  }
  return PassOn(window, platform::kMessageImeNotify, code, lParam);
}

// Virtual keys of digits and letters equal their upper-case ASCII codes, so character ranges
// suffice.
bool IsLetterOrDigit(platform::WParam virtualKey) {
  return (virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z');
}

}  // namespace

void ReadImeOpenStatus() {
  const platform::InputContext context = platform::ImmGetContext(Ime().window);
  ReadStatusOf(context);
  platform::ImmReleaseContext(Ime().window, context);
}

// Does nothing once both contexts are set, and can be tried again if the window has none yet. The
// window's context is fetched before the association, because ImmGetContext would afterwards
// return the program's. The new context takes over the old one's open status.
void EnsureProgramContext() {
  ImeState& ime = Ime();
  if (ime.programContext != 0 && ime.windowContext != 0) return;
  const platform::InputContext context = platform::ImmGetContext(ime.window);
  if (context == 0) return;
  ime.windowContext = context;
  ime.programContext = platform::ImmCreateContext();
  platform::ImmAssociateContext(ime.window, ime.programContext);
  platform::ImmSetOpenStatus(ime.programContext, platform::ImmGetOpenStatus(context));
  platform::ImmReleaseContext(ime.window, context);
}

void InstallImeWindowProc(platform::WindowHandle window) {
  const platform::WindowProc current = platform::GetWindowProc(window);
  // Installing twice would store this procedure as its own predecessor, and PassOn would then call
  // itself without end.
  if (current == nullptr || current == &ImeWindowProc) return;
  Ime().previousProc = current;
  Ime().window = window;
  platform::SetWindowProc(window, &ImeWindowProc);
}

platform::LResult ImeWindowProc(platform::WindowHandle window, u32 message, platform::WParam wParam, platform::LParam lParam) {
  ImeState& ime = Ime();
  switch (message) {
    case platform::kMessageInputLanguageChangeRequest:
      OnLanguageChange(lParam);
      break;
    case platform::kMessageKeyUp:
      // Releasing a letter or digit does not replay the deferred key, nor does any release during
      // a composition.
      if (!IsLetterOrDigit(wParam) && ImeServesAnEdit() && !ime.composing) ime.active->ReplayDeferredKey();
      break;
    case platform::kMessageChar:
      if (ImeServesAnEdit()) ime.active->ReplayDeferredKey();
      break;
    case platform::kMessageImeStartComposition:
      if (ImeServesAnEdit()) {
        ime.composing = true;
        ime.ready = true;
        ime.nothingDeferred = true;
        ime.active->ShowComposition(1);
      }
      // Start, update and end of a composition return 0 even when no edit is served, which keeps
      // the system's default composition window from appearing.
      return 0;
    case platform::kMessageImeEndComposition:
      if (ImeServesAnEdit()) OnEndComposition();
      return 0;
    case platform::kMessageImeComposition:
      if (ImeServesAnEdit()) ime.active->OnComposition(window, wParam, lParam);
      return 0;
    case platform::kMessageImeSetContext:
      ReadStatusOf(ime.programContext);
      // With a program context the activation message stops here; without one it takes the normal
      // route.
      if (ime.programContext != 0) return 0;
      break;
    case platform::kMessageImeNotify:
      return OnNotify(window, wParam, lParam);
    case platform::kMessageImeControl:
      ReadImeOpenStatus();
      break;
    default:
      break;
  }
  return PassOn(window, message, wParam, lParam);
}

CImeSupport* ActiveImeSupport() { return Ime().active; }
bool IsImeOpen() { return Ime().open; }
bool IsImeCompositionRunning() { return Ime().composing; }
CWideString ImeCompositionString() { return CWideString(Ime().composition, Ime().compositionLength); }
bool AreImeCandidatesOpen() { return Ime().candidatesOpen; }
bool IsImeActiveFor(const CEdit* edit) { return ImeServesAnEdit() && edit != nullptr && Ime().active->edit == edit; }

void ResetImeSupport() {
  ImeState& ime = Ime();
  // The old procedure is put back only while this one is still the window's current procedure; if
  // another has been placed over it, replacing that one would cut it out. This must precede the
  // reset, which forgets previousProc.
  if (ime.window != 0 && platform::GetWindowProc(ime.window) == &ImeWindowProc) platform::SetWindowProc(ime.window, ime.previousProc);
  ime = ImeState();
}
