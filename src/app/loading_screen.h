// The loading screen: its state, the weighted progress of the twelve loading steps, the
// dialog (template 15531) with the text line 1387 and the progress bar 1388, and what closing
// it also closes.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CDialog;

inline constexpr i32 kLoadingStepCount = 12;
inline constexpr i32 kLoadingTextItem = 1387;
inline constexpr i32 kLoadingBarItem = 1388;

struct CLoadingScreenState {
  bool dialogOpen = false;
  u32 shown = 0;
  u32 textFixed = 0;
  u32 backgroundAlways = 0;
  u32 weightsDone = 0;
  i32 startCount = 1;
  float progress = 0.0f;
  float weights[kLoadingStepCount] = {};
  i32 bar = 0;  // the progress bar's value, 0..100
  CWideString text;
  CNarrowString background;  // the picture shown behind the dialog, empty for none
  u32 frontEndBackground = 0;  // the front-end state's own background shows instead
  i32 redraws = 0;  // how often the screen was redrawn for the bar, the text or the background
};
extern CLoadingScreenState loadingScreen;

// The open loading dialog, or null (closed, or its template or skins are missing: the state
// above then goes on without it).
CDialog* GetLoadingDialog();
// The full-screen picture under it; null without one.
CDialog* GetLoadingPicture();
// 1; a dialog that cannot be made leaves the screen to its state. A background shows only when backgroundAlways is
// set or the front end runs, never in the editor: the requested one, else the front-end
// screen's; a game's panels are then destroyed when the screen closes.
i32 OpenLoadingScreen(const CWideString& text, u32 textFixed, u32 backgroundAlways);
void SetLoadingText(const CWideString& text);
// Before a screen is open: the background of the next one. While one is open in the front end
// with backgroundAlways: shown at once.
void SetLoadingBackground(const char* name);
// Also closes the statistics, mission and cut-scene screens when that was requested, and
// destroys the game panels when the opening asked for it.
void CloseLoadingScreen();
// When the closing of the screens was requested or force is set: clears both follow-up
// flags and closes the statistics, mission and cut-scene screens with force.
void CloseScreens(i32 force);
void SetLoadingStartCount(i32 count);
void RequestCloseScreensAfterLoad();
bool IsCloseScreensAfterLoadRequested();
// Weights for loading a save; rects: worldCount x {x0, y0, x1, y1}.
void ComputeLoadingWeights(const u8 terrainSetId[16], i32 worldCount, const i32 (*rects)[4],
                           i32 playerCount);
// Weights for a level start, once per start sequence.
void BeginLoadingProgress(const u8 terrainSetId[16]);
void SetLoadingProgressBar(i32 percent);
void AdvanceLoadingProgress(i32 step);
// Lets the level loaders report to this screen.
// Serves the game data's loading progress; called once from the start-up order.
void RegisterLoadingScreenServices();
