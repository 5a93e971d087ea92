// The interface viewer's scene: a data folder's skin set and language files, a dialog of a
// resource script or a message box run on the window stack, and frames of the window stack
// drawn on a GL device offscreen or on a window. The picture of tools/ui_view and its goldens.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/window.h"
#include "render/display_device_list.h"
#include "resource_compiler/rc_compiler.h"
#include "data_writers/png_image.h"

class CDialog;
class CPopupMenu;

namespace ui_view {

inline constexpr u32 kViewWidth = 640;
inline constexpr u32 kViewHeight = 480;
inline constexpr u32 kViewBackground = 0xFF203040;

class CUIView {
 public:
  CUIView() = default;
  ~CUIView();
  CUIView(const CUIView&) = delete;
  CUIView& operator=(const CUIView&) = delete;

  // The GL device (software rendering), offscreen for window 0; false with a reason.
  bool Start(platform::WindowHandle window = 0);
  // The data folder's interface: its "Interface\Demo.dat" (or the skin set named), texts and
  // videos.
  bool LoadInterface(const std::string& dataFolder, const std::string& skinSet);
  // Compiles the script and runs its dialog NAME in the skin of that number (-1: skin 0),
  // modal; each message 0 is printed as "message 0 wParam ID" and ends the dialog, unless a
  // check box or radio button sent it; a video's end (message 19) is printed the same way and
  // ends it too. A dialog whose skin slides slides in and, ended, out.
  bool ShowDialog(const std::string& script, const std::string& name, i32 skinNumber = -1);
  // The message box of the language tables' text under key, with the message-box flags; the
  // pressed button is printed as above and ends it, its id then in BoxResult (-1 while open).
  bool ShowMessageBox(const std::string& key, u32 flags);
  // The script's menu NAME as a strip along the top of the view, or with kShowContext a
  // context menu opened at (x, y); a choice prints "menu 273 wParam ID", a close without one
  // "menu 16 wParam 0", and either ends it.
  bool ShowMenu(const std::string& script, const std::string& name, u32 flags, i32 x = 0, i32 y = 0);
  CPopupMenu* Menu() const { return menu; }
  i32 BoxResult() const { return boxResult; }
  bool DialogOpen() const;
  // A dialog open, or a menu shown and not ended.
  bool Showing() const;
  CDialog* Dialog() const { return dialog; }

  void DrawFrame(bool capture = true);
  testing_support::RgbImage Capture() const;
  const std::string& FailureReason() const { return reason; }

 private:
  GfxSystemFactory previousFactory = nullptr;
  bool device = false;
  platform::WindowHandle window = 0;
  std::vector<resource_compiler::CompiledResource> resources;
  bool Register(const std::string& script);

  CDialog* dialog = nullptr;  // held
  CPopupMenu* menu = nullptr;  // held
  i32 boxResult = -1;
  std::vector<u32> pixels;
  std::string reason;
};

}  // namespace ui_view
