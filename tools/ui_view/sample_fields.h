// What the viewer puts into a sheet's text controls and prints of them: every combo box gets
// the rows of the language tables' "translateDemoFieldsSideN" texts, and a tab control of id N
// the pages of the numbered templates N + 1, N + 2, ... that the script holds, captioned with
// their translated titles, the first one current. A field's changes print
// "edit ID TEXT" (a password's text is never printed), a combo box's choices
// "combo ID VALUE TEXT" and a tab switch asked for "tab ID INDEX".
#pragma once

#include "platform/types.h"

class CDialog;

namespace ui_view {

void FillSampleFields(CDialog* dialog);
// 1 when the message was one of theirs.
i32 HandleFieldMessage(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

}  // namespace ui_view
