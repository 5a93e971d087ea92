// Where dialogs that open during a game may stand: the screen less the interface bar and the
// group bar; and the tab bar's tab tooltips taken away and built again around screens that
// cover the game.
#pragma once

#include "platform/types.h"
#include "ui/ui_element.h"

void GetDialogArea(UIRect& area);
// full 1 builds the tab bar's tab tooltips again, 0 removes them; nothing while the main panel
// is not the tab bar.
void RefreshTabBar(i32 full);
