// The mission screen: the briefing a campaign shows before or between missions, a window with
// the mission's text, Start and Quit over a full-screen picture, the game paused beneath.
// Start resumes the game; Quit leaves the picture up and ends the campaign game, whose
// picture then returns it to the front end. During a mission transition the picture stays
// after Start too, until CloseMissionScreen.
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "frontend_screens/background_screen.h"
#include "platform/types.h"
#include "ui/dialog.h"

inline constexpr i32 kMissionScreenKind = 17;
inline constexpr i32 kMissionStartId = 1;
inline constexpr i32 kMissionQuitId = 2;
inline constexpr i32 kMissionTextId = 0x59D;

class CMissionScreen : public CDialog {
 public:
  i32 GetWindowKind() override { return kMissionScreenKind; }

  // Captions null or empty keep the template's; a sound is played once.
  void Fill(const CWideString& startText, i32 startInactive, const CWideString& quitText,
            i32 quitInactive, const char* soundName, const CWideString& text);

  CRefPtr<CBackgroundScreen> background;
  i32 quit = 1;  // 0 once Start closed it
};

// Builds and shows the screen over pictureName (when its file exists, else the numbered
// picture of the screen code); the window with one reference for the caller, or null when the
// window cannot be made.
CMissionScreen* ShowMissionScreen(const CWideString& startText, i32 startInactive,
                                  const CWideString& quitText, i32 quitInactive,
                                  const char* pictureName, const char* soundName,
                                  const CWideString& text);
// The session's end of the screen: a kept picture goes, and with keepInterface 0 the game's
// interface is built again. Without a kept picture nothing is rebuilt.
void CloseMissionScreen(i32 keepInterface);
// The picture Quit, or Start during a mission transition, left on screen.
CRefPtr<CBackgroundScreen>& KeptMissionBackground();

i32 MissionScreenProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
