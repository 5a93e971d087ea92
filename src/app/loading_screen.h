// The loading screen: its state, the weighted progress of the twelve loading steps, the text
// line, and what closing it also closes. The dialog itself comes with the interface; here it
// is the state that a dialog would show.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

inline constexpr i32 kLoadingStepCount = 12;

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
  i32 redraws = 0;  // how often the screen was redrawn for the bar or the text
};
extern CLoadingScreenState loadingScreen;

// 1; the dialog cannot fail to open here.
i32 OpenLoadingScreen(const CWideString& text, u32 textFixed, u32 backgroundAlways);
void SetLoadingText(const CWideString& text);
void SetLoadingBackground(const char* name);
void CloseLoadingScreen();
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
