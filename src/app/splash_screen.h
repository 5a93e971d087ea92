// The splash screen: a bitmap beside the program file, shown in a popup window while the
// process starts, until the main window is shown. Headless, its own thread owns the window;
// the SDL back end makes windows only on the main thread, so there StartSplash opens it, the
// main thread's pump repaints it and CloseSplash destroys it.
#pragma once

#include <atomic>

#include "platform/bitmap_image.h"
#include "platform/types.h"
#include "platform/threads.h"
#include "platform/window.h"

struct CSplashScreen {
  char fileName[260] = {};
  std::atomic<u32> runFlag{0};  // the thread ends its window when this is 0
  i32 width = 0;                // of the bitmap
  i32 height = 0;
  i32 screenWidth = 0;  // taken on the starting thread: display queries belong to it
  i32 screenHeight = 0;
  platform::gfx::BitmapImage image;  // the pixels the window paints
  std::atomic<platform::WindowHandle> window{0};  // while shown
  platform::Thread thread;

  CSplashScreen() = default;
  // Ends a splash that is still shown and waits for its thread.
  ~CSplashScreen();
  CSplashScreen(const CSplashScreen&) = delete;
  CSplashScreen& operator=(const CSplashScreen&) = delete;
};
extern CSplashScreen splashScreen;

// Reads "Intro"/"ShowSplash" (default 1); when it is not 0 and the string-table entry gives a
// name, shows the splash.
void StartSplash(CSplashScreen& splash, u32 stringId);
void CloseSplash(CSplashScreen& splash);
u32 SplashThreadProc(void* splash);

// The width and height of a Windows bitmap file's image, at most 16384 a side; false for
// anything else.
bool ReadBitmapSize(const char* gamePath, i32* width, i32* height);
// Reads the bitmap at the game path into the splash's size and pixels: uncompressed 8, 24 or
// 32 bits. False, with nothing to show, for any other file.
bool LoadSplashBitmap(CSplashScreen& splash, const char* gamePath);
// The popup window centred on the screen, painted with the loaded pixels; 0 when none could be
// made. The calling thread owns it.
platform::WindowHandle OpenSplashWindow(CSplashScreen& splash);
// The thread's part once the bitmap is loaded: its window, kept moving until runFlag is 0.
u32 RunSplashWindow(CSplashScreen& splash);
