// The cut-scene screen: one video full-screen in front of a background picture, with timed
// subtitles; for the video "credits" the rolling credits text over the looping video instead.
// A missing video plays nothing. In a game the screen pauses it and stands over a front-end
// interface; closing resumes it. A background kept after the screen closed stays until
// CloseCutscene, the next cut-scene or the next screen.
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "frontend_screens/background_screen.h"
#include "frontend_screens/subtitles_file.h"
#include "platform/types.h"
#include "ui/dialog.h"

class CCreditsText;

inline constexpr i32 kCutsceneScreenKind = 18;
inline constexpr i32 kCutsceneVideoId = 1160;
inline constexpr i32 kCreditsTextId = 130;

class CCutsceneScreen : public CDialog {
 public:
  // Making one ends a kept cut-scene background.
  CCutsceneScreen();
  ~CCutsceneScreen() override;

  i32 GetWindowKind() override { return kCutsceneScreenKind; }
  // No child answers, so mouse events go to the screen's procedure, not to the video.
  CUIElement* ChildFromPoint(i32, i32) override { return nullptr; }

  void StartPlaying();
  // One timer message: the credits roll, or the next subtitle due is shown.
  void Update();
  void ShowSubtitle(i32 index);
  // Keys, clicks and the video's end: the background goes or is kept, the screen ends.
  void CloseScreen();

  CRefPtr<CBackgroundScreen> background;
  i32 keepBackground = 0;
  i32 nextScreen = -1;  // the front-end screen after it; -1 the main menu
  CNarrowString videoName;
  i32 videoEnded = 0;
  CWideString creditsString;
  CRefPtr<CCreditsText> creditsText;
  CSubtitleArray subtitles;
  i32 nextSubtitle = -1;
  u64 startTime = 0;
};

// The clock the subtitles and the credits follow, in ticks of GetCpuClock() a millisecond;
// tests put their own in.
extern u64 (*CutsceneClock)();

// Plays "Video\videoName.kvq"; the screen with one reference for the caller, or null when no
// video plays (with keepBackground the picture alone is then shown and kept). backgroundName
// names a picture file (null or empty: the numbered one, sub-page x 256 + backgroundLowByte, -1
// meaning 0x23).
CCutsceneScreen* PlayCutscene(const char* videoName, const char* backgroundName, i32 keepBackground,
                              i32 addToWatched, i32 backgroundLowByte, i32 nextScreen);
// Ends a kept cut-scene background; rebuild without keepInterface restores the game's interface.
void CloseCutscene(i32 rebuild, i32 keepInterface);
// The kept background, shared with the mission screen, which ends it too.
CRefPtr<CBackgroundScreen>& KeptCutsceneBackground();

i32 CutsceneScreenProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
