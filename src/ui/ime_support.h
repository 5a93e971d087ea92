// Input methods in the interface. The interface draws everything itself, so the system's
// composition and candidate windows give way to two controls of the dialog that holds the
// focused edit: a composition window at the edit's caret (white text, the clause being
// converted in yellow) and a candidate list of the current page under it. The committed text
// goes into the edit. ImeWindowProc sees the main window's messages first; one CImeSupport per
// dialog serves that dialog's edits while one of them has the focus. The main window has one
// input context at a time, so the rest of the state is program-wide. Main thread only.
//
// With a real input method under SDL2 no candidates are reported: the system's own candidate
// window stands at the caret (SetCompositionRect) and the candidate list stays hidden.
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "platform/types.h"
#include "platform/window.h"

class CDialog;
class CEdit;
class CListBox;
class CStatic;

inline constexpr i32 kImeCompositionId = 0x1231231;
inline constexpr i32 kImeCandidateListId = 0x231231;
// Composition and result strings keep at most this many UTF-16 units.
inline constexpr i32 kImeMaxString = 511;

class CImeSupport : public CRefCounted {
 public:
  // With its two hidden controls added to the dialog; null when they cannot be made.
  static CImeSupport* Create(CDialog* dialog);

  // The edit gained the focus: the program's context serves the main window. 0.
  i32 Attach(CEdit* edit);
  // The edit lost the focus: the window's own context comes back; answers the edit served.
  CEdit* Detach();
  // 1 when the key is taken: held back during a composition, or the Enter that committed one.
  i32 FilterKey(u32 keyWord, u32 modifiers);
  // A row of the candidate list was chosen: picks that candidate and gives the focus back to
  // the edit. 1 when list is this object's candidate list.
  i32 SelectCandidate(CListBox* list, i32 index);
  i32 ShowComposition(i32 show);
  i32 ShowCandidates(i32 show);
  // The composition window to the edit's caret, kept inside the edit's client area.
  void PlaceComposition();
  void OnComposition(platform::WindowHandle window, platform::WParam wParam, platform::LParam lParam);
  // The replay of a held-back key, when one is held.
  void ReplayDeferredKey();

  CListBox* candidateList = nullptr;  // both owned by the dialog, as its children
  CStatic* composition = nullptr;
  CDialog* dialog = nullptr;
  CEdit* edit = nullptr;
  CEdit* lastEdit = nullptr;
  u32 deferredKey = 0;
  u8 deferredModifiers = 0;
};

// Puts ImeWindowProc in front of the window's procedure; the window becomes the one of every
// input-context call.
void InstallImeWindowProc(platform::WindowHandle window);
platform::LResult ImeWindowProc(platform::WindowHandle window, u32 message, platform::WParam wParam,
                                platform::LParam lParam);

// The program-wide state, for the edit and the tests.
CImeSupport* ActiveImeSupport();
bool IsImeOpen();
bool IsImeCompositionRunning();
bool AreImeCandidatesOpen();
CWideString ImeCompositionString();
// The support serves the edit: open, attached and this object's edit.
bool IsImeActiveFor(const CEdit* edit);
// Back to the start (no window, no contexts); tests.
void ResetImeSupport();
