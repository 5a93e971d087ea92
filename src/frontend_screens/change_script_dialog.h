// The change-script dialog: the unit scripts that fit the selected units, the one they all
// use selected; OK on another gives it to the whole selection by the order of a change of
// script, which travels as every order does.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "platform/types.h"
#include "ui/dialog.h"

inline constexpr i32 kChangeScriptDialogKind = 14;
inline constexpr i32 kChangeScriptList = 0x55E, kChangeScriptTitle = 0x55F;
// currentRow: no commandable unit selected, and units of different or unknown scripts.
inline constexpr i32 kNoScriptRow = -1, kMixedScriptsRow = -2;

class CChangeScriptDialog : public CDialog {
 public:
  i32 GetWindowKind() override { return kChangeScriptDialogKind; }
  // The title and the list, from the interface's selection.
  void Fill();
  // Built from its template, run, centred in the free area and shown: 1.
  i32 Show();
  using CDialog::Show;

  CGrowArray<CInt4> scriptIds;  // one a row of the list
  i32 currentRow = kNoScriptRow;
};

// Opened and shown, with one reference for the caller.
CChangeScriptDialog* OpenChangeScriptDialog();
i32 ChangeScriptDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
