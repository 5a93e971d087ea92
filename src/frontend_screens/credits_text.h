// The credits: a read-only, centred, multi-line edit field whose text rolls upwards through
// it, and how far it rolls before it starts again. The field lies over the credits' looping
// video, so it draws its text alone: an edit skin's frame would hide the video.
#pragma once

#include "ui/edit.h"

class CCreditsText : public CEdit {
 public:
  // Lays the text out, then fits the limit: the laid-out text's height from its first line
  // that is not empty, less two thirds of the client's height; a roll past it comes back.
  i32 SetText(const CWideString& newText) override;
  // The text's top scrolled to position pixels above the client's.
  void ScrollTo(i32 position);
  i32 PaintFrame(CDisplayList& list, CDisplayList* reuse) override;

  i32 scrollPos = 0;
  i32 scrollLimit = 0;
};

// The credits' text with n line feeds before it and n + n / 4 after it, n the client's height
// in lines of lineHeight pixels (5 when the font gives none): it enters from the bottom and
// leaves at the top.
CWideString PadCreditsText(const CWideString& text, i32 clientHeight, i32 lineHeight);
