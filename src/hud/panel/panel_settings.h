// The console settings of the command panels and tabs: the portrait view override with its
// eight values, and the panels' and tooltips' switches. Readers take the current value at each
// use; the panels copy ShowOrderArea at layout time.
#pragma once

#include "platform/types.h"

extern i32 ModelViewOverride;  // non-zero: portraits and item buttons use the values below
extern float ModelViewValue1, ModelViewValue2, ModelViewValue3, ModelViewValue4, ModelViewValue5;
extern float ModelRotation1, ModelRotation2, ModelRotation3;

extern i32 TabCycleSwitch;  // non-zero: a right or middle release on a tab moves to the next
extern i32 ShowTabNameTooltips;
extern i32 ShowCommandHotkeys;       // a command's tooltip ends with its key binding
extern i32 ShowInterfaceBarTooltips;
extern i32 ShowBaseNumber;
extern i32 ShowOrderArea;
extern i32 SeveralAsList;  // above 0: several selected objects are listed by name

// The sixteen entries, in their order: each of the view values on its own, then the switches
// until the first refused. The count registered.
i32 RegisterPanelConsoleEntries();
