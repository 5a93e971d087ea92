// What the tests of scrolling controls share: the bar skins over ui_fixture's 2-pixel frames
// (vertical bar 10 20 wide, horizontal bar 13 and track bar 15 20 tall, corner 12 20 x 20,
// their thumb 16 of an 8-pixel centre) and a running dialog of 600 x 400 pixels whose
// procedure the test gives.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "support/interface_fonts.h"
#include "ui/dialog.h"
#include "ui/ui_manager.h"
#include "ui_fixture.h"

namespace scroll_fixture {

inline constexpr u32 kShownStyle = 0x10000000;
inline constexpr i32 kBarThickness = 20, kBarThumbSkin = 16;

class ScrollingTest : public testing::Test {
 protected:
  void RunDialog(DialogProc procedure) {
    ui.Skin(0, {0});
    const std::vector<u32> thumb = {0x00020001, u32(kBarThumbSkin)};
    ui.Skin(10, {0, 1}, thumb, kBarThickness, 0);
    ui.Skin(13, {0, 1}, thumb, 0, kBarThickness);
    ui.Skin(15, {0, 1}, thumb, 0, kBarThickness);
    ui.Skin(12, {0}, {}, kBarThickness, kBarThickness);
    ui.Skin(kBarThumbSkin, {0, 1});
    dialog = new CDialog;
    ASSERT_EQ(dialog->Create(kShownStyle, {0, 0, 600, 400}, nullptr), 1);
    ASSERT_EQ(dialog->Run(procedure, 0, 0, 0), 1);
    dialog->Release();  // the window stack holds it
  }

  testing_support::ScopedFixedGlyphs glyphs;
  ui_fixture::ScopedQuadLog quads;
  ui_fixture::ScopedInterface ui;
  CDialog* dialog = nullptr;
};

}  // namespace scroll_fixture
