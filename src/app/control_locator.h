// SPDX-License-Identifier: GPL-3.0-or-later
// Where a scripted hand presses to reach a control: the dialog of a template shown on the
// screen (the topmost such, nested pages too), its control of an id, and the control's middle
// or the middle of one of its list's rows. Scripts name controls so, never by pixels, and the
// press then travels the route a mouse's does.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

enum class AimState : u8 {
  kReady,    // the point is where a press reaches the control
  kNotYet,   // the dialog is not shown or still slides, or the list is closed: try again later
  kMissing,  // the dialog stands but cannot serve the press (why says what)
  kNothingToDo,  // kAimAtListOpener on a control whose rows need no opening
};

// Dialog names of menus: an item of an open menu by its command id, an entry of a shown menu
// strip by its place from the left.
inline constexpr char kMenuName[] = "Menu";
inline constexpr char kMenuStripName[] = "MenuStrip";

// The row that aims at the drop button of a closed drop-down combo box.
inline constexpr i32 kAimAtListOpener = -2;

struct CControlAim {
  AimState state = AimState::kNotYet;
  i32 x = 0, y = 0;
  CNarrowString why;
};

// row -1: the control's middle; kAimAtListOpener: its drop button; otherwise the row's of a list box, or of a combo box's list
// (open: a click on the box opens it first), or the tab's header of a tab control; row 0 of a slider is its thumb.
CControlAim AimAtControl(const char* dialogName, i32 controlId, i32 row);
