// The editor's tool panel in the editor's own picture on the demo data: the textures, altitudes
// and objects tabs, each chosen by a click on its tab as a person would, and the history bar
// after a click on an entry of the objects tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "support/golden_image.h"
#include "data_writers/png_image.h"
#include "support/source_tree.h"

namespace {

using testing_support::RgbImage;

class DemoEditorPanelGoldenTest : public testing_support::DemoFramesTest {};

TEST_F(DemoEditorPanelGoldenTest, TheTexturesAltitudesAndObjectsTabsShowTheirControls) {
  const std::vector<RgbImage> frames = Frames(
      "FixedSaveStamps 1\nStartEditor\nRunTicks 2\nSetCamera 48,48,20,0,40\nCaptureWidth 1024\nCaptureHeight 768\n"
      "CaptureFrames 40\nQuitAfterFrames 44\nAtFrame 1 PointerMove 1000, 100\n"
      // The altitudes tab's caption, then the objects tab's.
      "AtFrame 4 PointerMove 385, 588\nAtFrame 5 PointerClick 0\nAtFrame 6 PointerMove 1000, 100\n"
      "AtFrame 12 PointerMove 487, 588\nAtFrame 13 PointerClick 0\nAtFrame 14 PointerMove 1000, 100\n"
      // The tank's row of the entry list: the history bar beside the view shows it turning.
      "AtFrame 22 PointerMove 535, 652\nAtFrame 23 PointerClick 0\nAtFrame 24 PointerMove 600, 300\n",
      {3, 10, 20, 36});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_NE(trace.find("Editor started: 1"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("translate"), std::string::npos) << "every text shown is translated:\n" << trace;
  ASSERT_EQ(frames[0].width, 1024u) << trace;
  ASSERT_EQ(frames.size(), 4u) << trace;
  // The panel beside the mini-map, between the view and the status line; then the history bar
  // in the column right of the view, above the panel.
  const struct {
    const char* golden;
    u32 x, y, width, height;
  } kShots[] = {{"editor_panel_textures.png", 216, 565, 808, 160},
                {"editor_panel_altitudes.png", 216, 565, 808, 160},
                {"editor_panel_objects.png", 216, 565, 808, 160},
                {"editor_panel_history_bar.png", 884, 24, 140, 541}};
  for (size_t i = 0; i < frames.size(); ++i)
    EXPECT_TRUE(Matches(kShots[i].golden, testing_support::CropImage(frames[i], kShots[i].x, kShots[i].y, kShots[i].width,
                                                                      kShots[i].height)))
        << kShots[i].golden;
}

}  // namespace
