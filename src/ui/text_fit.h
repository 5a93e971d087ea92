// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the texts of the shown interface fit where they are drawn: each element's text is
// measured with its skin's font and its own flags as the caption painter lays it out, and its
// lines held against its client area and the screen's edges (a drop shadow may fall outside by
// its offset; a list's last row may stand cut by the list's edge).
// A name without blanks that the language tables lack, or a "translate..." key, counts as
// shown raw. The game's check of every screen and the template tests use it.
#pragma once

#include <vector>

#include "core/strings.h"
#include "platform/types.h"
#include "ui/ui_element.h"

struct CTextFault {
  const CUIElement* element = nullptr;  // not counted: valid while the tree stands
  CWideString text;
  i32 width = 0, height = 0;  // the measured extent; an edit field's only by its height
  UIRect client;              // what shows of its client area
  bool clipped = false;
  bool raw = false;
};

struct CTextCheck {
  i32 texts = 0;  // the texts measured
  std::vector<CTextFault> faults;
};

// The element and everything below it that is shown; a tooltip also while it waits for its
// hover, since its size is fixed when it is made.
void CheckTextsOf(CUIElement* root, CTextCheck* check);
// Every window of the window stack.
void CheckShownTexts(CTextCheck* check);
// A translation key, or a name without blanks looked up and missing from the language tables.
bool IsRawText(const CWideString& text);
