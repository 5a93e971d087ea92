// CBackgroundScreen: the full-screen picture behind a front-end screen or a scene (the campaign
// selection, the statistics, mission and cut-scene screens), a modal dialog with one picture
// item. The picture is named by a number ("Bkg%04x.tex" in the folder "Interface", through the
// link table first) or by a file name; a missing picture falls back down to Bkg0000.tex.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "ui/dialog.h"

inline constexpr i32 kBackgroundScreenKind = 10;

class CBackgroundScreen : public CDialog {
 public:
  i32 GetWindowKind() override { return kBackgroundScreenKind; }

  // Over rect (pixels), run modal; fallbackNumber -1 for none. 1 in every case.
  i32 Create(const UIRect& rect, i32 pictureNumber, i32 fallbackNumber, i32 hideGameViews);
  // The picture of a file name (null: none).
  i32 CreateNamed(const UIRect& rect, const char* pictureName, i32 hideGameViews);
};

// The picture CreateNamed shows (Create's is ResolveBackgroundPicture's): the link of the name when its file exists, the name when it exists, picture 0.
CNarrowString ChooseNamedBackgroundPicture(const char* pictureName);

// On a timer message of a campaign game with a pending end of the game (6 or 1), the game is
// torn down to the front end; everything else is the dialogs' default handling.
i32 BackgroundScreenProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
