// Screenshots into the first free "SShot000.bmp" to "SShot999.bmp" (of the output folder or
// a folder of their own), and the capture of a
// run of frames as "AVI_<sequence>_<frame>.bmp", one file after each frame. While frames are
// captured the logic thread runs one tick per frame. Main thread, except the console command.
#pragma once

#include "platform/types.h"

// A captured frame stands for one tick, 50 ms of game time: what moves by the clock or the
// frame rate (the water, the weather) keeps that pace while frames are captured, so that a
// capture shows the same motion however long each frame took to draw.
inline constexpr u32 kCaptureFrameMs = 50;
inline constexpr float kCaptureFrameRate = 20.0f;

struct CFrameCaptureState {
  u32 capturing = 0;
  u32 skipNextFrame = 0;  // the frame the command ran in is not written
  i32 framesLeft = 0;
  i32 sequence = -1;
  i32 frameCounter = 0;  // the number of the next frame written
  u32 frameAsked = 0;  // a screenshot was taken: the next frame is drawn on any device
};
extern CFrameCaptureState frameCaptureState;

// 1 when the file was written.
i32 SaveScreenshot();
// The game path of the folder screenshots go to; empty (the start) for the output folder.
void SetScreenshotFolder(const char* gameFolder);
// Arms a capture of frames; the sequence and first frame follow the capture settings
// (render/engine_console.h): a given sequence or first frame is used once, "continue" goes on
// with the current sequence, else the first sequence whose frame 0 is not yet there.
void StartFrameCapture(i32 frames);
// After each presented frame: writes the next file of an armed capture, and ends it once
// its frames are written.
void CaptureAviFrame();
