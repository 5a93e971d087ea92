// Shows a dialog template of a resource script, or a message box, in a data folder's skin set,
// and prints what its procedure receives: "message 0 wParam ID" when a button is clicked,
// which closes it unless it is a check box or radio button.
// Usage:
//   ui_view [--skins NAME] [--skin N] [--png out.png] DATA FILE.rc NAME
//       offscreen; the picture to out.png (NAME.png when not given)
//   ui_view [--skins NAME] [--skin N] --window [--frames N] [--png out.png] DATA FILE.rc NAME
//       a window on the SDL2 back end until the dialog closes, Escape, a close request or N
//       frames, with sound on the audio back end (a video's sound, the interface's clicks);
//       the mouse and the keyboard drive it (Alt and a mnemonic press its button,
//       Enter the default button); a button's tooltip, the first time it shows, is printed
//       as "tooltip ID"
//   ui_view [...] DATA --message-box KEY FLAGS
//       in place of a template, the message box of the text under KEY in the language
//       tables with the message-box FLAGS (0x104: Yes and No, No the default)
//   ui_view [...] DATA FILE.rc --menu NAME  or  DATA FILE.rc --context NAME X Y
//       in place of a template, the script's menu NAME as a strip along the top, or as a
//       context menu opened at (X, Y); the choice is printed as "menu 273 wParam ID", a close
//       without one as "menu 16 wParam 0", and either ends the viewer
// NAME is a template's name or "#id"; the skin set defaults to "Interface\Demo.dat"; --skin
// gives the dialog a skin of the set by number (the demo's skin 36 slides).
// tools/ui_view/demo_pages.rc holds the rich-text page (IDD_RICH_TEXT) and the frames at five
// sizes (IDD_FRAMES); tools/ui_view/samples the sheet of button kinds with their tooltips
// (buttons.rc), a panel that slides (sliding.rc), the game's menu strip and its orders as a
// context menu (menus.rc: GameMenu, OrdersMenu), a six-tile background with progress bars
// (pictures.rc, in the frameless skin 2) and the demo's video, whose end ends it (video.rc).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/keyboard.h"
#include "platform/window.h"
#include "ui/dialog.h"
#include "ui/input_system.h"
#include "ui/popup_menu.h"
#include "ui/ui_clock.h"
#include "ui/ui_manager.h"
#include "ui_view/sample_controls.h"
#include "ui_view/ui_view_scene.h"
#include "ui_view/view_sound.h"
#include "view_window/view_window.h"

namespace {

constexpr auto kFramePeriod = std::chrono::milliseconds(16);
// Interface time steps every 50 ms, as in the game's frame loop.
constexpr auto kUiTickPeriod = std::chrono::milliseconds(50);

struct CViewOptions {
  std::string skins = "Interface\\Demo.dat";
  std::string png;
  std::string data, script, name;
  std::string boxKey;  // a message box instead of a template
  u32 boxFlags = 0;
  std::string menu;  // a menu instead of a template
  bool context = false;
  i32 menuX = 0, menuY = 0;
  long skin = -1;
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
  const auto show = [&] {
    if (!options.boxKey.empty()) return view.ShowMessageBox(options.boxKey, options.boxFlags);
    if (!options.menu.empty()) {
      return view.ShowMenu(options.script, options.menu, options.context ? kShowContext : 0u, options.menuX,
                           options.menuY);
    }
    return view.ShowDialog(options.script, options.name, i32(options.skin));
  };
  // The sound runs before the dialog shows: a video starts its sound as it is made.
  const auto startSound = [&] {
    if (window != 0 && !ui_view::StartViewSound(window)) std::fprintf(stderr, "ui_view: no sound device, silent\n");
    return true;
  };
  if (!view.Start(window) || !view.LoadInterface(options.data, options.skins) || !startSound() || !show()) {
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
  u32 buttonsHeld = 0;
  i32 pointerX = -1, pointerY = -1;
  bool atRest = false;
  std::vector<i32> tooltipsShown;
  auto lastTick = std::chrono::steady_clock::now();
  while (window != 0 && !quitWindow && view.Showing() && (options.frames <= 0 || frames < options.frames)) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTick >= kUiTickPeriod) {
      lastTick = now;
      UITickCount.fetch_add(1);
    }
    platform::WindowMessage message;
    while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
    inputSystem->Poll();
    CUIManager::QueryCursor(CInputSystem::GetCursorX(), CInputSystem::GetCursorY(), InputKeyState);
    view.DrawFrame(false);
    if (view.Dialog() != nullptr) ui_view::ReportShownTooltips(view.Dialog(), tooltipsShown);
    // Whoever drives the window by input waits for these lines: from "window ready" on every
    // press counts; "buttons" and "pointer" say a frame has seen the buttons held or the pointer
    // where they are now, which a drag needs before its next step.
    if (frames == 0) std::printf("window ready\n");
    const u32 buttons = InputKeyState & (kInputLeftButton | kInputRightButton | kInputMiddleButton);
    if (buttons != buttonsHeld) std::printf("buttons 0x%02X\n", buttons);
    buttonsHeld = buttons;
    // A sliding dialog's children take no input until it stands still.
    const bool resting = view.Dialog() != nullptr && view.Dialog()->GetAnimationCounter() == 0;
    if (resting && !atRest) std::printf("dialog at rest\n");
    atRest = resting;
    if (CInputSystem::GetCursorX() != pointerX || CInputSystem::GetCursorY() != pointerY) {
      pointerX = CInputSystem::GetCursorX(), pointerY = CInputSystem::GetCursorY();
      std::printf("pointer %d %d\n", pointerX, pointerY);
    }
    ++frames;
    std::this_thread::sleep_for(kFramePeriod);
  }
  if (window != 0) {
    inputSystem->Stop();
    ui_view::StopViewSound();
  }
  view.DrawFrame(true);
  const std::string shown = !options.boxKey.empty() ? options.boxKey : !options.menu.empty() ? options.menu : options.name;
  const std::string png = !options.png.empty() || window != 0 ? options.png : shown + ".png";
  if (!png.empty() && !testing_support::WritePngFile(png, view.Capture())) {
    std::fprintf(stderr, "ui_view: %s could not be written\n", png.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A line at a time, so that a driver reading the output sees each line as it is said.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  CViewOptions options;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--skins" && hasValue) {
      options.skins = argv[++i];
    } else if (arg == "--png" && hasValue) {
      options.png = argv[++i];
    } else if (arg == "--skin" && hasValue) {
      options.skin = std::strtol(argv[++i], nullptr, 0);
    } else if (arg == "--message-box" && i + 2 < argc) {
      options.boxKey = argv[++i];
      options.boxFlags = u32(std::strtoul(argv[++i], nullptr, 0));
    } else if (arg == "--menu" && hasValue) {
      options.menu = argv[++i];
    } else if (arg == "--context" && i + 3 < argc) {
      options.menu = argv[++i];
      options.context = true;
      options.menuX = i32(std::strtol(argv[++i], nullptr, 10));
      options.menuY = i32(std::strtol(argv[++i], nullptr, 10));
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
  const int wanted = !options.boxKey.empty() ? 1 : !options.menu.empty() ? 2 : 3;
  if (positional != wanted) {
    std::fprintf(stderr,
                 "usage: ui_view [--skins NAME] [--skin N] [--window [--frames N]] [--png out.png] DATA FILE.rc NAME\n"
                 "       ui_view [...] DATA --message-box KEY FLAGS\n"
                 "       ui_view [...] DATA FILE.rc --menu NAME | --context NAME X Y\n");
    return 2;
  }
  if (!options.window) return Show(options, 0);
  return view_window::RunInWindow("ui_view", ui_view::kViewWidth, ui_view::kViewHeight, &ViewWindowProc,
                                  [&](platform::WindowHandle window) { return Show(options, window); });
}
