// What the viewer puts into a sheet's scrolling controls and what it makes of their messages:
// every list box gets 200 rows from the language tables (a unit's name and number, its
// strength in a second tab column; every tenth row in the second look, one long report row),
// every track bar the range 0 to 100 with its value shown in the item after it. The list's
// choices, activations and scrolls and the track bar's settled values are printed as
// "message M wParam ID lParam VALUE".
#pragma once

#include "platform/types.h"

class CDialog;

namespace ui_view {

inline constexpr i32 kSampleRows = 200;

void FillSampleControls(CDialog* dialog);
// 1 when the message was one of theirs.
i32 HandleSampleMessage(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

}  // namespace ui_view
