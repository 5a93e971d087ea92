// The first run completes the display settings once from the first listed device; later runs
// find them and write nothing.
#include "app/display_first_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/registry_settings.h"
#include "platform/gfx_null.h"
#include "platform/gfx_standard.h"
#include "platform/registry.h"
#include "render/display_device_list.h"
#include "support/gfx_adapters.h"
#include "support/temp_folder.h"

namespace {

using namespace platform::gfx;
using platform::RegistryRoot;
using testing_support::TempFolder;

// Runs ChooseDisplayWithFirstRun against made-up graphics cards and checks what it leaves in the
// registry. The fixture points the global gfxSystemFactory at a null graphics system built from
// firstRunFixture, so a test shapes the card list by editing that variable and the stored settings
// by writing under this key, both before it calls Start. Results are then read back through
// Stored, the device list or the text of user.reg.
const std::string kFirstRunDefault = std::string(platform::kProductKey) + "\\Graphics\\Default";

// Kept at namespace scope so the factory lambda, which captures nothing, can reach it. The lambda
// reads it when called, so a change made after SetUp still counts at the next Start.
NullGfxFixture firstRunFixture;

GfxAdapter FirstRunAdapter(const char* description, std::vector<GfxDisplayMode> modes) {
  return testing_support::NamedAdapter(description, std::move(modes), {1280, 1024, 60, kFormatX8R8G8B8});
}

class DisplayFirstRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable outlives each test, and one test replaces its modes, so it starts over here.
    firstRunFixture = NullGfxFixture();
    // Card A has three 1024x768 modes to tell the choice apart: the 60 Hz one comes first but is
    // 16-bit, and 70 Hz stands before 85 Hz, so an expected 70 means first match, not highest
    // rate.
    firstRunFixture.adapters = {
        FirstRunAdapter("Card A", {{800, 600, 75, kFormatX8R8G8B8},
                                   {1024, 768, 60, kFormatR5G6B5},
                                   {1024, 768, 70, kFormatX8R8G8B8},
                                   {1024, 768, 85, kFormatX8R8G8B8}}),
        FirstRunAdapter("Card B", {{1024, 768, 60, kFormatX8R8G8B8}})};
    gfxSystemFactory = [] { return CreateNullGfxSystem(firstRunFixture); };
    OpenRegistryRoots();
  }
  void TearDown() override {
    displayDeviceList.RemoveAll();
    // The factory is global too; left alone, later tests in the same program would still get the
    // null system.
    gfxSystemFactory = [] { return CreateGfxSystem(); };
    CloseRegistryRoots();
  }
  // Each start lists the devices afresh, as a new process would.
  static i32 Start() {
    displayDeviceList.RemoveAll();
    return ChooseDisplayWithFirstRun();
  }
  // A file that can't be opened reads as an empty string.
  std::string UserFile() const {
    std::ifstream in(folder.ConfigHost("user.reg"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static u32 Stored(const char* name) {
    // No test expects this start value, so a query that stores nothing fails the comparison
    // instead of passing for FullScreen's 0.
    u32 value = 0xDEAD;
    platform::RegistryQueryDword(RegistryRoot::CurrentUser, kFirstRunDefault.c_str(), name, &value);
    return value;
  }
  TempFolder folder;
};

TEST_F(DisplayFirstRunTest, EmptySettingsAreWrittenOnceAndChooseTheFirstDevice) {
  ASSERT_EQ(Start(), 0);
  std::string renderer;
  ASSERT_TRUE(platform::RegistryQueryString(RegistryRoot::CurrentUser, kFirstRunDefault.c_str(),
                                            "Renderer", &renderer));
  EXPECT_EQ(renderer, "Card A");
  EXPECT_EQ(Stored("Width"), 1024u);
  EXPECT_EQ(Stored("Height"), 768u);
  EXPECT_EQ(Stored("BitDepth"), 32u);
  EXPECT_EQ(Stored("RefreshRate"), 70u);  // the first such mode, with its rate
  EXPECT_EQ(Stored("FullScreen"), 0u);
  EXPECT_EQ(Stored("RendererType"), 3u);
  const CDisplayMode* mode = displayDeviceList[0]->chosenMode.Get();
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->refreshRate, 70u);

  const std::string afterFirst = UserFile();
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(UserFile(), afterFirst);
}

TEST_F(DisplayFirstRunTest, WithoutTheUsualModeTheLargestSmallerOneIsTaken) {
  // 1024x768 is offered only in 16 bits and 1280x1024 is too large, which leaves 640x480 and
  // 800x600.
  firstRunFixture.adapters[0].modes = {{640, 480, 0, kFormatX8R8G8B8},
                                       {800, 600, 60, kFormatX8R8G8B8},
                                       {1280, 1024, 60, kFormatX8R8G8B8},
                                       {1024, 768, 60, kFormatR5G6B5}};
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(Stored("Width"), 800u);
  EXPECT_EQ(Stored("Height"), 600u);
  EXPECT_EQ(Stored("RefreshRate"), 60u);
}

TEST_F(DisplayFirstRunTest, StoredValuesAreKeptAndAnUnknownRendererIsReported) {
  platform::RegistrySetString(RegistryRoot::CurrentUser, kFirstRunDefault.c_str(), "Renderer", "Gone Card");
  platform::RegistrySetDword(RegistryRoot::CurrentUser, kFirstRunDefault.c_str(), "Width", 1600);
  EXPECT_EQ(Start(), -1);
  EXPECT_EQ(Stored("Width"), 1600u);
  EXPECT_EQ(Stored("Height"), 768u);  // the missing ones are completed
  const std::string message = DescribeDisplaySettings();
  EXPECT_NE(message.find("\"Gone Card\""), std::string::npos) << message;
  // Only the width was stored; 768, 32 and 70 come from Card A's usual mode, though no card lists
  // the resulting 1600x768.
  EXPECT_NE(message.find("1600x768, 32 bits, 70 Hz"), std::string::npos) << message;
  EXPECT_NE(message.find("\"Card A\""), std::string::npos) << message;
  EXPECT_NE(message.find("\"Card B\""), std::string::npos) << message;
}

TEST_F(DisplayFirstRunTest, AnotherStoredRendererTypeIsKept) {
  // The other values are completed as from empty settings, which gave 0, so the stored type alone
  // turns the result into -1.
  platform::RegistrySetDword(RegistryRoot::CurrentUser, kFirstRunDefault.c_str(), "RendererType", 2);
  EXPECT_EQ(Start(), -1);
  EXPECT_EQ(Stored("RendererType"), 2u);
  EXPECT_EQ(Stored("Width"), 1024u);
}

}  // namespace
