// SPDX-License-Identifier: GPL-3.0-or-later
// The null graphics system standing for a picture that reaches a screen, for the scope of a
// test of what a shown game does every frame: the frames are drawn as on a display.
#pragma once

#include "platform/gfx_null.h"
#include "render/display_device_list.h"

namespace testing_support {

class ShownNullDevice {
 public:
  explicit ShownNullDevice(bool shown = true) { Show(shown); }
  ~ShownNullDevice() { gfxSystemFactory = previous_; }
  ShownNullDevice(const ShownNullDevice&) = delete;
  ShownNullDevice& operator=(const ShownNullDevice&) = delete;

  // Takes effect at the next creation of the graphics system.
  void Show(bool shown) {
    Shown() = shown;
    gfxSystemFactory = [] {
      platform::gfx::NullGfxFixture fixture = platform::gfx::DefaultNullFixture();
      fixture.showsBackBuffer = Shown();
      return platform::gfx::CreateNullGfxSystem(fixture);
    };
  }

 private:
  static bool& Shown() {
    static bool shown = true;
    return shown;
  }
  GfxSystemFactory previous_ = gfxSystemFactory;
};

}  // namespace testing_support
