// The watched videos screen: the cut-scenes of the player's profile by their translated titles,
// in the order first watched; the one picked plays again through the cut-scene screen, which
// comes back to this list.
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "frontend_screens/background_screen.h"
#include "platform/types.h"
#include "ui/dialog.h"

inline constexpr i32 kWatchedVideosScreenKind = 19;
inline constexpr i32 kWatchedVideoList = 1440, kWatchedVideoPlay = 1439;

class CWatchedVideosScreen : public CDialog {
 public:
  i32 GetWindowKind() override { return kWatchedVideosScreenKind; }
  // One row a watched video, "translate" + its name translated; the first row selected.
  void FillList();
  // The selected row's video, when its file exists, ends the screen to be played.
  void ChooseVideo();

  CRefPtr<CBackgroundScreen> background;
  CNarrowString chosenName;
};

// Over its background picture (sub-page x 256 + 0x11), with one reference for the caller.
CWatchedVideosScreen* ShowWatchedVideosScreen();
i32 WatchedVideosScreenProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
