// The screenshot's free name, the capture's sequence and frame numbering, and the file after
// each frame.
#include "render/frame_capture.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "core/file_system.h"
#include "platform/files.h"
#include "render/bitmap_file.h"
#include "render/engine_console.h"
#include "render/render_engine.h"

CFrameCaptureState frameCaptureState;

namespace {

constexpr i32 kScreenshotNames = 1000;
constexpr i32 kSequenceLimit = 1000;

bool FileExists(const char* name) { return FileSystem().GetFileStamp(name) != 0; }

std::string gScreenshotFolder;

// Without a folder of its own a screenshot is looked up through the file system object; with one,
// the game path is turned into a host path and asked of the host directly.
bool ScreenshotExists(const char* name) {
  if (gScreenshotFolder.empty()) return FileExists(name);
  std::string host;
  struct stat info {};
  return platform::ToHostPath((gScreenshotFolder + name).c_str(), &host) && stat(host.c_str(), &info) == 0;
}

void FormatFrameName(char (&name)[32], i32 sequence, i32 frame) {
  std::snprintf(name, sizeof name, "AVI_%04d_%04d.bmp", sequence, frame);
}

// A setting of 0 or more is taken once and goes back to -1.
bool TakeOnce(i32& setting, i32& into) {
  if (setting < 0) return false;
  into = setting;
  setting = -1;
  return true;
}

}  // namespace

i32 SaveScreenshot() {
  char name[] = "SShot000.bmp";
  // The digits are written in place, so 347 gives "SShot347.bmp". When all 1000 names are taken
  // the loop runs out with "SShot999.bmp" still in the buffer, and that name is used again.
  for (i32 n = 0; n < kScreenshotNames; ++n) {
    name[5] = char('0' + n / 100);
    name[6] = char('0' + n / 10 % 10);
    name[7] = char('0' + n % 10);
    if (!ScreenshotExists(name)) break;
  }
  frameCaptureState.frameAsked = 1;
  if (gScreenshotFolder.empty()) return WriteBackBufferBitmap(name, -1, -1);
  return WriteBackBufferBitmapAt((gScreenshotFolder + name).c_str(), -1, -1);
}

void SetScreenshotFolder(const char* gameFolder) {
  gScreenshotFolder = gameFolder != nullptr ? gameFolder : "";
  if (!gScreenshotFolder.empty() && gScreenshotFolder.back() != '\\') gScreenshotFolder += '\\';
}

void StartFrameCapture(i32 frames) {
  CFrameCaptureState& s = frameCaptureState;
  CFrameCaptureSettings& settings = frameCaptureSettings;
  // Stays in force until CaptureAviFrame finds no frames left and lifts it again.
  frameEvents->SetCatchUpDisabled(true);
  s.framesLeft = frames > 0 ? frames : 0;
  s.capturing = 1;
  s.skipNextFrame = 1;
  // A given sequence starts at the given first frame, else at 0, unless "continue" is set, which
  // keeps the running frame counter.
  if (TakeOnce(settings.sequence, s.sequence)) {
    if (!TakeOnce(settings.firstFrame, s.frameCounter) && settings.continueSequence == 0) s.frameCounter = 0;
  } else if (s.sequence >= 0 && settings.continueSequence != 0) {
    TakeOnce(settings.firstFrame, s.frameCounter);
  } else {
    char name[32];
    // The search begins one past the last sequence used, so the initial -1 makes 0 the first
    // candidate. Frame 0 alone is probed. At 1000 the search stops and that number is taken
    // unprobed.
    ++s.sequence;
    for (;;) {
      if (s.sequence >= kSequenceLimit) break;
      FormatFrameName(name, s.sequence, 0);
      if (!FileExists(name)) break;
      ++s.sequence;
    }
    if (!TakeOnce(settings.firstFrame, s.frameCounter)) s.frameCounter = 0;
  }
}

void CaptureAviFrame() {
  CFrameCaptureState& s = frameCaptureState;
  s.frameAsked = 0;
  if (s.capturing == 0) return;
  if (s.skipNextFrame != 0) {
    s.skipNextFrame = 0;
    return;
  }
  // The count before the decrement decides. With 3 frames asked, one call is skipped, three calls
  // write at 3, 2 and 1, and the next one sees 0 and ends the capture.
  const i32 left = s.framesLeft--;
  if (left > 0) {
    char name[32];
    FormatFrameName(name, s.sequence, s.frameCounter++);
    WriteBackBufferBitmap(name, frameCaptureSettings.width, frameCaptureSettings.height);
  } else {
    s.capturing = 0;
    frameEvents->SetCatchUpDisabled(false);
  }
}
