// What a person sees of the demo's intro: kvq_view writes its 100 pictures, and picture 30
// (a P picture, the tank halfway through its group) matches its reviewed golden.
#include <gtest/gtest.h>

#include <fstream>

#include "demo_intro_fixture.h"
#include "demo_data/demo_intro.h"
#include "support/child_process.h"
#include "support/golden_image.h"
#include "data_writers/png_image.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace {

// Runs the viewer as a child process on the encoded intro, then reads back the numbered PNG files
// it left in a temporary folder, checking each for size and one for its pixels.
TEST(KvqView, WritesTheDemoIntrosPictures) {
  const demo_data::IntroDescription intro = DemoIntroForTests();
  testing_support::TempFolder folder;
  const std::vector<u8>& video = DemoIntroEncodedForTests().kvq;
  {
    // The inner block closes the stream, so the whole video is on disk before the child opens it.
    std::ofstream file(folder.Host("intro0.kvq"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(video.data()), std::streamsize(video.size()));
  }
  testing_support::ChildProcess view;
  ASSERT_TRUE(view.Start(testing_support::BuildTreePath(ORVANTA_KVQ_VIEW),
                         {folder.Host("intro0.kvq"), folder.Host("intro")}));
  ASSERT_EQ(view.Wait(60000), 0);
  for (u32 i = 0; i < intro.pictures; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "intro%04u.png", i);
    testing_support::RgbImage picture;
    ASSERT_TRUE(testing_support::ReadPngFile(folder.Host(name), &picture)) << name;
    EXPECT_EQ(picture.width, intro.width);
    EXPECT_EQ(picture.height, intro.height);
    // Index 30 is the last one left when the sanitized build cuts the intro to 31 pictures.
    if (i == 30) {
      EXPECT_TRUE(testing_support::MatchesGolden(
          testing_support::SourceTreePath("tests/video/goldens/intro_picture30.png"), picture));
    }
  }
  testing_support::RgbImage beyond;
  // Numbering starts at 0, so 100 pictures end at intro0099.png and this file must not exist.
  EXPECT_FALSE(testing_support::ReadPngFile(folder.Host("intro0100.png"), &beyond));
}

}  // namespace
