// What the viewer puts into a sheet's controls and what it makes of their messages: every list
// box gets 200 rows from the language tables (a unit's name and number, its strength in a
// second tab column; every tenth row in the second look, one long report row), every track bar
// the range 0 to 100 with its value shown in the item after it, every button with a text under
// "translateDemoTip<ID>" that text as its tooltip, and the progress bars the positions 0, 25,
// 100 and 50 in sheet order (the bar of id kMeterBarId in the meter skin 27). The list's
// choices, activations and scrolls and the track bar's settled values are printed as
// "message M wParam ID lParam VALUE", and each button's tooltip, when it first shows, as
// "tooltip ID".
#pragma once

#include <vector>

#include "platform/types.h"

class CDialog;

namespace ui_view {

inline constexpr i32 kSampleRows = 200;
inline constexpr i32 kMeterBarId = 409;

void FillSampleControls(CDialog* dialog);
// 1 when the message was one of theirs.
i32 HandleSampleMessage(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
// Prints "tooltip ID" for each button whose tooltip shows and whose id is not yet in reported.
void ReportShownTooltips(CDialog* dialog, std::vector<i32>& reported);

}  // namespace ui_view
