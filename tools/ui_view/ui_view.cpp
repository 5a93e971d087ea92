// Shows a dialog template of a resource script in a data folder's skin set, and prints what
// its procedure receives: "message 0 wParam ID" when a button is clicked, which closes it
// unless it is a check box or radio button.
// Usage:
//   ui_view [--skins NAME] [--png out.png] DATA FILE.rc NAME
//       offscreen; the picture to out.png (NAME.png when not given)
//   ui_view [--skins NAME] --window [--frames N] [--png out.png] DATA FILE.rc NAME
//       a window on the SDL2 back end until the dialog closes, Escape, a close request or N
//       frames; the mouse and the keyboard drive it (Alt and a mnemonic press its button)
// NAME is a template's name or "#id"; the skin set defaults to "Interface\Demo.dat".
// tools/ui_view/demo_pages.rc holds the rich-text page (IDD_RICH_TEXT) and the frames at five
// sizes (IDD_FRAMES).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/keyboard.h"
#include "platform/window.h"
#include "ui/input_system.h"
#include "ui/ui_manager.h"
#include "ui_view/ui_view_scene.h"
#include "view_window/view_window.h"

namespace {

constexpr auto kFramePeriod = std::chrono::milliseconds(16);

struct CViewOptions {
  std::string skins = "Interface\\Demo.dat";
  std::string png;
  std::string data, script, name;
  bool window = false;
  long frames = 0;
};

bool quitWindow = false;

platform::LResult ViewWindowProc(platform::WindowHandle window, u32 message, platform::WParam wParam,
                                 platform::LParam lParam) {
  if ((message == platform::kMessageKeyDown && wParam == platform::kVkEscape) || message == platform::kMessageClose) {
    quitWindow = true;
    return 0;
  }
  if (message == platform::kMessageActivate) inputSystem->SetInputActive(platform::LowWord(wParam) != 0 ? 1 : 0);
  return platform::DefWindowProc(window, message, wParam, lParam);
}

int Show(const CViewOptions& options, platform::WindowHandle window) {
  ui_view::CUIView view;
  if (!view.Start(window) || !view.LoadInterface(options.data, options.skins) ||
      !view.ShowDialog(options.script, options.name)) {
    std::fprintf(stderr, "ui_view: %s\n", view.FailureReason().c_str());
    return 1;
  }
  if (window != 0) {
    // One mouse count, one pixel; the pointer starts at the middle of the view.
    MouseScale = 8.0f;
    InputCursorPos = {i32(ui_view::kViewWidth) * 4, i32(ui_view::kViewHeight) * 4, 0};
    inputSystem->InitImeForWindow(window);
    inputSystem->Start();
    inputSystem->SetInputActive(1);
  }
  long frames = 0;
  while (window != 0 && !quitWindow && view.DialogOpen() && (options.frames <= 0 || frames < options.frames)) {
    platform::WindowMessage message;
    while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
    inputSystem->Poll();
    CUIManager::QueryCursor(CInputSystem::GetCursorX(), CInputSystem::GetCursorY(), InputKeyState);
    view.DrawFrame(false);
    ++frames;
    std::this_thread::sleep_for(kFramePeriod);
  }
  if (window != 0) inputSystem->Stop();
  view.DrawFrame(true);
  const std::string png = !options.png.empty() || window != 0 ? options.png : options.name + ".png";
  if (!png.empty() && !testing_support::WritePngFile(png, view.Capture())) {
    std::fprintf(stderr, "ui_view: %s could not be written\n", png.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CViewOptions options;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--skins" && hasValue) {
      options.skins = argv[++i];
    } else if (arg == "--png" && hasValue) {
      options.png = argv[++i];
    } else if (arg == "--frames" && hasValue) {
      options.frames = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--window") {
      options.window = true;
    } else if (arg.rfind("--", 0) != 0 && positional < 3) {
      std::string* fields[] = {&options.data, &options.script, &options.name};
      *fields[positional++] = arg;
    } else {
      std::fprintf(stderr, "ui_view: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  if (positional != 3) {
    std::fprintf(stderr, "usage: ui_view [--skins NAME] [--window [--frames N]] [--png out.png] DATA FILE.rc NAME\n");
    return 2;
  }
  if (!options.window) return Show(options, 0);
  return view_window::RunInWindow("ui_view", ui_view::kViewWidth, ui_view::kViewHeight, &ViewWindowProc,
                                  [&](platform::WindowHandle window) { return Show(options, window); });
}
