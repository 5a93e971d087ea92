// The headless video back end: no display, nothing to mirror, one virtual display device. All
// window state (title, placement, visibility, frames, draw log) is kept by the window module,
// where tests read it.
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include "platform/diagnostics.h"
#include "platform/video_backend.h"

namespace platform::video {
namespace {

// Answers the back end's calls without a display: windows are accepted and ignored, message boxes
// give their default answer, and one display is made up from a default or from the environment.
constexpr DisplayMode kDefaultDesktop{1024, 768, 60, 32};
constexpr DisplayMode kCommonModes[] = {
    {1600, 1200, 60, 32}, {1280, 1024, 60, 32}, {1280, 960, 60, 32}, {1152, 864, 60, 32},
    {1024, 768, 60, 32},  {800, 600, 60, 32},   {640, 480, 60, 32},
};
constexpr i32 kLargestSide = 16384;

class HeadlessBackEnd final : public BackEnd {
 public:
  VideoBackEndKind Kind() const override { return VideoBackEndKind::Headless; }
  bool CreateNativeWindow(WindowHandle, const NativeWindowState&) override { return true; }
  void DestroyNativeWindow(WindowHandle) override {}
  void UpdateNativeWindow(WindowHandle, const NativeWindowState&) override {}
  void Raise(WindowHandle) override {}
  void Present(WindowHandle) override {}
  void PumpEvents() override {}
  // False tells GetMessage that no wait took place, so it sleeps on the thread's message queue
  // instead.
  bool WaitEvents(u32) override { return false; }
  void Wake() override {}

  std::vector<DisplayDevice> Displays() override {
    DisplayMode desktop = kDefaultDesktop;
    const char* asked = getenv("ORVANTA_HEADLESS_DISPLAY");
    if (asked != nullptr && *asked != '\0') {
      if (strcasecmp(asked, "none") == 0) return {};
      int width = 0, height = 0;
      char rest = 0;
      // The trailing %c catches leftovers: "800x600" converts two items and passes, while
      // "800x600x32" converts three and is refused. After a refusal the default desktop stays in
      // use.
      if (sscanf(asked, "%dx%d%c", &width, &height, &rest) == 2 && width > 0 && height > 0 &&
          width <= kLargestSide && height <= kLargestSide) {
        desktop.width = width;
        desktop.height = height;
      } else {
        ReportProblem("ORVANTA_HEADLESS_DISPLAY=%s is not WIDTHxHEIGHT or none", asked);
      }
    }
    DisplayDevice device;
    device.name = "Headless display";
    device.current = desktop;
    device.modes.push_back(desktop);
    for (const DisplayMode& mode : kCommonModes) {
      // The desktop mode is already first in the list, so its equal is skipped and larger ones are
      // dropped. The default 1024x768 desktop thus offers 1024x768, 800x600 and 640x480; one of
      // 1280x720 offers itself and the last two, since 1024x768 is too tall.
      const bool fits = mode.width <= desktop.width && mode.height <= desktop.height;
      if (fits && !(mode == desktop)) device.modes.push_back(mode);
    }
    return {device};
  }

  i32 ShowMessageBox(const std::string&, const std::string&, u32, i32 defaultAnswer) override {
    return defaultAnswer;
  }
};

}  // namespace

std::unique_ptr<BackEnd> MakeHeadlessBackEnd() { return std::make_unique<HeadlessBackEnd>(); }

}  // namespace platform::video
