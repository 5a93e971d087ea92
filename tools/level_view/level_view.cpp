// Draws the session fixture's shaped level as the camera of view 0 sees it.
// Usage:
//   level_view [keys] [out.png]   offscreen; keys are pressed in order, one frame apart, and
//                                 the last frame is written as a PNG
//   level_view --batches [keys] [out.png]
//                                 the same, every cell drawn through the terrain batch set
//   level_view --terrain [keys] [out.png]
//                                 the same through the terrain's own frame and shader path
//   level_view --underground [keys] [out.png]
//                                 the terrain view with the camera on the underground layer
//   level_view --window [--frames N] [--png out.png]
//                                 a window on the SDL2 back end, keys from the keyboard, until
//                                 Escape, a close request or N frames; the last frame to a PNG
// Keys: W A S D scroll, + - zoom, Q E turn, R F tilt, T advances the time of day.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "level_view/level_view_scene.h"
#include "platform/keyboard.h"
#include "platform/window.h"
#include "view_window/view_window.h"

namespace {

constexpr u32 kStartTick = 0x1800;
constexpr auto kFramePeriod = std::chrono::milliseconds(16);

bool WritePng(const std::string& out, const level_view::CLevelViewScene& scene) {
  if (testing_support::WritePngFile(out, scene.Capture())) return true;
  std::fprintf(stderr, "level_view: %s could not be written\n", out.c_str());
  return false;
}

enum class ViewMode { kFlat, kBatches, kTerrain, kUnderground };

int RunOffscreen(const std::string& keys, const std::string& out, ViewMode mode) {
  level_view::CLevelViewScene scene;
  if (!scene.Start()) {
    std::fprintf(stderr, "level_view: %s\n", scene.FailureReason());
    return 1;
  }
  scene.SetUnderground(mode == ViewMode::kUnderground);
  auto draw = [&] {
    switch (mode) {
      case ViewMode::kBatches: return scene.DrawBatchFrame();
      case ViewMode::kTerrain:
      case ViewMode::kUnderground: return scene.DrawTerrainFrame();
      case ViewMode::kFlat: break;
    }
    return scene.DrawFrame();
  };
  scene.SetTick(kStartTick);
  for (char key : keys) {
    scene.Press(key);
    scene.Smooth(1.0f);
    draw();
  }
  scene.Smooth(1.0f);
  const level_view::CFrameFigures figures = draw();
  if (!WritePng(out, scene)) return 1;
  std::printf("%s: tick %u, %u triangles in %u draw calls\n", out.c_str(), scene.Tick(), figures.triangles,
              figures.drawCalls);
  return 0;
}

// What the window's procedure saw since the frame loop last looked.
struct CWindowInput {
  std::string keys;
  bool quit = false;
};
CWindowInput windowInput;

char ViewKeyOf(u32 virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') return char(virtualKey);
  if (virtualKey == platform::kVkAdd || virtualKey == platform::kVkOemPlus) return '+';
  if (virtualKey == platform::kVkSubtract || virtualKey == platform::kVkOemMinus) return '-';
  return 0;
}

platform::LResult ViewWindowProc(platform::WindowHandle window, u32 message, platform::WParam wParam,
                                 platform::LParam lParam) {
  if (message == platform::kMessageKeyDown) {
    if (wParam == platform::kVkEscape) windowInput.quit = true;
    if (const char key = ViewKeyOf(u32(wParam))) windowInput.keys.push_back(key);
    return 0;
  }
  if (message == platform::kMessageClose) {
    windowInput.quit = true;
    return 0;
  }
  return platform::DefWindowProc(window, message, wParam, lParam);
}

// The viewer's frames in the window until it closes or the frame limit is reached.
int RunScene(platform::WindowHandle window, long frameLimit, const std::string& png) {
  level_view::CLevelViewScene scene;
  if (!scene.Start(window)) {
    std::fprintf(stderr, "level_view: %s\n", scene.FailureReason());
    return 1;
  }
  scene.SetTick(kStartTick);
  std::string pressed;
  long frames = 0;
  level_view::CFrameFigures figures;
  while (!windowInput.quit && (frameLimit <= 0 || frames < frameLimit)) {
    platform::WindowMessage message;
    while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
    for (char key : windowInput.keys)
      if (scene.Press(key)) pressed.push_back(key);
    windowInput.keys.clear();
    scene.Smooth(1.0f);
    figures = scene.DrawFrame(false);
    // Keys typed while the device was still being made were taken by its message pump, before
    // any frame: whoever types into the window waits for this line.
    if (frames == 0) std::printf("window ready\n");
    ++frames;
    std::this_thread::sleep_for(kFramePeriod);
  }
  int status = 0;
  if (!png.empty()) {
    scene.DrawFrame(true);
    if (!WritePng(png, scene)) status = 1;
  }
  std::printf("window: %ld frames, keys \"%s\", tick %u, %u triangles in %u draw calls, %s\n", frames,
              pressed.c_str(), scene.Tick(), figures.triangles, figures.drawCalls,
              windowInput.quit ? "closed" : "frame limit");
  return status;
}

int RunWindow(long frameLimit, const std::string& png) {
  return view_window::RunInWindow("level_view", level_view::kViewWidth, level_view::kViewHeight, &ViewWindowProc,
                                  [&](platform::WindowHandle window) { return RunScene(window, frameLimit, png); });
}

}  // namespace

int main(int argc, char** argv) {
  // Line by line, so that a driver reading the output sees each line as it is written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc > 1 && std::strcmp(argv[1], "--window") == 0) {
    long frames = 0;
    std::string png;
    for (int i = 2; i + 1 < argc; i += 2) {
      if (std::strcmp(argv[i], "--frames") == 0) {
        frames = std::strtol(argv[i + 1], nullptr, 10);
      } else if (std::strcmp(argv[i], "--png") == 0) {
        png = argv[i + 1];
      } else {
        std::fprintf(stderr, "level_view: unknown option %s\n", argv[i]);
        return 2;
      }
    }
    return RunWindow(frames, png);
  }
  static constexpr struct {
    const char* option;
    ViewMode mode;
  } kModes[] = {{"--batches", ViewMode::kBatches}, {"--terrain", ViewMode::kTerrain},
                {"--underground", ViewMode::kUnderground}};
  ViewMode mode = ViewMode::kFlat;
  int first = 1;
  for (const auto& m : kModes) {
    if (argc > 1 && std::strcmp(argv[1], m.option) == 0) mode = m.mode, first = 2;
  }
  return RunOffscreen(argc > first ? argv[first] : "", argc > first + 1 ? argv[first + 1] : "level_view.png", mode);
}
