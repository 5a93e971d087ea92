// The splash screen: a bitmap beside the program file, shown by its own thread in a popup
// window while the process starts, until the main window is shown.
#pragma once

#include <atomic>

#include "platform/types.h"
#include "platform/threads.h"

struct CSplashScreen {
  char fileName[260] = {};
  std::atomic<u32> runFlag{0};  // the thread ends its window when this is 0
  i32 width = 0;                // of the bitmap
  i32 height = 0;
  i32 screenWidth = 0;  // taken on the starting thread: display queries belong to it
  i32 screenHeight = 0;
  platform::Thread thread;

  CSplashScreen() = default;
  // Ends a splash that is still shown and waits for its thread.
  ~CSplashScreen();
  CSplashScreen(const CSplashScreen&) = delete;
  CSplashScreen& operator=(const CSplashScreen&) = delete;
};
extern CSplashScreen splashScreen;

// Reads "Intro"/"ShowSplash" (default 1); when it is not 0 and the string-table entry gives a
// name, starts the splash thread.
void StartSplash(CSplashScreen& splash, u32 stringId);
void CloseSplash(CSplashScreen& splash);
u32 SplashThreadProc(void* splash);

// The width and height of a Windows bitmap file's image; false for anything else.
bool ReadBitmapSize(const char* gamePath, i32* width, i32* height);
