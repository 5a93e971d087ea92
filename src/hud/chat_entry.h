// The chat entry's procedure: in a multiplayer game a line of chat to the recipients shown at
// its left, which Up and Down cycle; in every other game a console command line whose Up and
// Down browse the console's history. The recipient survives the window and is reset with the
// game views. Main thread only.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CDialog;

inline constexpr i32 kChatEditId = 8484;
inline constexpr i32 kChatLabelId = 1387;

i32 ChatDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

// The recipient state: 0 everybody, 1 allies, 2 allies and neutral players, 3..18 player slot
// index - 3; the mask of slots it stands for.
struct CChatRecipient {
  i32 index = 0;
  u16 mask = 0;
  CWideString label;
};
// Moves to the next (forward) or previous valid recipient; none valid gives index 0, mask 0.
void FillChatRecipients(CChatRecipient& recipient, i32 forward);
CChatRecipient& CurrentChatRecipient();
// The game views were built anew.
void ResetChatRecipient();
