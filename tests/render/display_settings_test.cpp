// The display device list on a null graphics system and the choice from "Graphics\Default".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/registry_settings.h"
#include "platform/gfx_null.h"
#include "platform/gfx_standard.h"
#include "platform/registry.h"
#include "render/display_device_list.h"
#include "render/graphics_settings.h"
#include "support/gfx_adapters.h"
#include "support/temp_folder.h"

namespace {

using namespace platform::gfx;
using platform::RegistryRoot;
using testing_support::TempFolder;

const std::string kGraphicsDefault = std::string(platform::kProductKey) + "\\Graphics\\Default";
const std::string kEnumeration = std::string(platform::kProductKey) + "\\Graphics\\Enumeration";

// The factory lambda in SetUp captures nothing, so the adapters it hands out must sit in a
// variable of static storage. Tests fill it before calling List.
NullGfxFixture displayFixture;

GfxAdapter AdapterNamed(const char* description, std::vector<GfxDisplayMode> modes) {
  return testing_support::NamedAdapter(description, std::move(modes), {1024, 768, 60, kFormatX8R8G8B8});
}

// A listed mode in comparable form. The order differs from the fixture's modes, which give the
// refresh rate before the format; here the bit depth comes third.
struct ModeRow {
  u32 width, height, bits, refresh;
  bool operator==(const ModeRow&) const = default;
};

// Follows the next links from the first mode, so the rows keep the list's own order. A device
// without modes gives an empty vector.
std::vector<ModeRow> ModesOf(const CDisplayDevice& device) {
  std::vector<ModeRow> rows;
  for (const CDisplayMode* mode = device.modes.Get(); mode; mode = mode->next.Get()) {
    rows.push_back({mode->width, mode->height, mode->bitDepth, mode->refreshRate});
  }
  return rows;
}

class DisplaySettingsTest : public ::testing::Test {
 protected:
  // The fixture, the factory and the device list are all globals, so each is put into a known
  // state before every test.
  void SetUp() override {
    displayFixture = NullGfxFixture();
    gfxSystemFactory = [] { return CreateNullGfxSystem(displayFixture); };
    displayDeviceList.RemoveAll();
  }
  // The list and the system object go first, while the null factory is still in place; then the
  // factory that makes the real system returns for other tests.
  void TearDown() override {
    displayDeviceList.RemoveAll();
    ReleaseDirect3D();
    gfxSystemFactory = [] { return CreateGfxSystem(); };
    CloseRegistryRoots();
  }
  // Writes the machine's registry file and has it read again. This also opens the registry roots,
  // which SetUp does not do, so each test calls it first, even with an empty text.
  void WriteMachine(const std::string& text) {
    TempFolder::WriteText(folder.ConfigHost("machine.reg"), "REGEDIT4\n\n" + text);
    platform::RegistryReload();
    OpenRegistryRoots();
  }
  // The system object is already released when a test looks at the list, so the entries must stand
  // without it. A failed ASSERT here leaves only this function, not the calling test.
  static void List() {
    ASSERT_EQ(CreateDirect3D(), 1u);
    EnumerateDisplayDevices();
    ReleaseDirect3D();
  }
  static void StoreDefault(const char* name, u32 value) {
    platform::RegistrySetDword(RegistryRoot::CurrentUser, kGraphicsDefault.c_str(), name, value);
  }
  // Stores five of the six values that ReadRendererType needs. The sixth, RendererType, is left to
  // the test.
  static void StoreMode(const char* renderer, u32 width, u32 height, u32 bits, u32 refresh) {
    platform::RegistrySetString(RegistryRoot::CurrentUser, kGraphicsDefault.c_str(), "Renderer", renderer);
    StoreDefault("Width", width);
    StoreDefault("Height", height);
    StoreDefault("BitDepth", bits);
    StoreDefault("RefreshRate", refresh);
  }
  // Looks only under the current user, so a value held by the machine alone counts as missing.
  static bool UserHas(const std::string& key, const char* name, u32* value) {
    return platform::RegistryQueryDword(RegistryRoot::CurrentUser, key.c_str(), name, value);
  }
  TempFolder folder;
};

TEST_F(DisplaySettingsTest, SoftwareAndHardwareDevicesOfEachAdapterWithTheirAcceptedModes) {
  WriteMachine("[" + kEnumeration + "]\n\"Software\"=dword:00000001\n\"Hardware\"=dword:00000001\n");
  // The software entry is a reference device, so the null system has to offer one. It is listed
  // ahead of the hardware entry of the same adapter.
  displayFixture.referenceDevice = true;
  displayFixture.adapters = {AdapterNamed("D", {{512, 384, 60, kFormatX8R8G8B8},
                                                {640, 480, 60, kFormatR5G6B5},
                                                {640, 480, 60, kFormatX1R5G5B5},
                                                {640, 480, 60, kFormatP8},
                                                {640, 480, 60, kFormatR8G8B8},
                                                {1024, 768, 0, kFormatX8R8G8B8}})};
  List();
  ASSERT_EQ(displayDeviceList.GetSize(), 2);
  const CDisplayDevice& software = *displayDeviceList[0].Get();
  const CDisplayDevice& hardware = *displayDeviceList[1].Get();
  EXPECT_EQ(software.name, "D(Software)");
  EXPECT_EQ(software.deviceType, u32(kDeviceRef));
  EXPECT_EQ(hardware.name, "D");
  EXPECT_EQ(hardware.deviceType, u32(kDeviceHal));
  // Three of the six modes remain: 512 by 384 is too small, and the P8 and R8G8B8 formats are not
  // accepted. R5G6B5 and X1R5G5B5 both count as 16 bits, hence two equal rows. A refresh rate of 0
  // is no reason to drop a mode.
  const std::vector<ModeRow> expected = {{640, 480, 16, 60}, {640, 480, 16, 60}, {1024, 768, 32, 0}};
  for (const CDisplayDevice* device : {&software, &hardware}) {
    EXPECT_EQ(device->adapter, 0u);
    EXPECT_EQ(device->rendererType, 3u);
    EXPECT_EQ(device->fullScreen, 0u);
    EXPECT_EQ(ModesOf(*device), expected);
    // Until a stored choice is applied, the chosen mode is the first of the list.
    EXPECT_EQ(device->chosenMode.Get(), device->modes.Get());
  }
}

TEST_F(DisplaySettingsTest, EnumerationSwitchesDefaultForTheUserAndTheUserWins) {
  // Only Direct3D is set, so Software falls back to 0 and Hardware to 1. Two adapters then give
  // one hardware device each.
  WriteMachine("[" + kEnumeration + "]\n\"Direct3D\"=dword:00000001\n");
  displayFixture.adapters = {AdapterNamed("D", {}), AdapterNamed("E", {{800, 600, 0, kFormatX8R8G8B8}})};
  List();
  ASSERT_EQ(displayDeviceList.GetSize(), 2);  // a device without modes is still listed
  EXPECT_FALSE(displayDeviceList[0]->modes);
  EXPECT_FALSE(displayDeviceList[0]->chosenMode);
  // 9 is neither of the expected values, so a query that leaves it untouched cannot pass for a
  // match.
  u32 value = 9;
  EXPECT_FALSE(UserHas(kEnumeration, "Direct3D", &value));  // the machine holds it
  ASSERT_TRUE(UserHas(kEnumeration, "Software", &value));
  EXPECT_EQ(value, 0u);
  ASSERT_TRUE(UserHas(kEnumeration, "Hardware", &value));
  EXPECT_EQ(value, 1u);

  displayDeviceList.RemoveAll();
  // The user's 0 now stands against the machine's 1 and must win. The list was emptied before, so
  // a size of 0 speaks for this enumeration alone.
  platform::RegistrySetDword(RegistryRoot::CurrentUser, kEnumeration.c_str(), "Direct3D", 0);
  List();
  EXPECT_EQ(displayDeviceList.GetSize(), 0);
}

TEST_F(DisplaySettingsTest, WithoutTheSystemObjectNothingIsListed) {
  WriteMachine("");
  gfxSystemFactory = [] { return static_cast<IGfxSystem*>(nullptr); };
  EXPECT_EQ(CreateDirect3D(), 0u);
  // Called in spite of the failed creation: enumerating without a system object must simply add
  // nothing.
  EnumerateDisplayDevices();
  EXPECT_EQ(displayDeviceList.GetSize(), 0);
}

TEST_F(DisplaySettingsTest, RendererTypeNeedsAllSixValuesAndWritesNothingWithoutThem) {
  WriteMachine("");
  EXPECT_EQ(ReadRendererType(), -1);
  StoreMode("D", 1024, 768, 32, 0);
  // Five values are there and RendererType is missing, which still gives -1.
  EXPECT_EQ(ReadRendererType(), -1);
  u32 value = 0;
  // The failed read must not have stored a default, or the next read would find all six values and
  // succeed.
  EXPECT_FALSE(UserHas(kGraphicsDefault, "RendererType", &value));
  StoreDefault("RendererType", 3);
  EXPECT_EQ(ReadRendererType(), 3);
  StoreDefault("RendererType", 2);
  EXPECT_EQ(ReadRendererType(), 2);
}

TEST_F(DisplaySettingsTest, TheFirstSameNamedDeviceWithTheStoredModeIsChosen) {
  WriteMachine("");
  // Device 0 has the name but not the mode, and device 1 the mode but not the name. Devices 2 and
  // 3 have both, so the earlier one, 2, is expected.
  displayFixture.adapters = {AdapterNamed("Twin", {{800, 600, 0, kFormatX8R8G8B8}}),
                             AdapterNamed("Other", {{1024, 768, 0, kFormatX8R8G8B8}}),
                             AdapterNamed("Twin", {{800, 600, 0, kFormatR5G6B5}, {1024, 768, 0, kFormatX8R8G8B8}}),
                             AdapterNamed("Twin", {{1024, 768, 0, kFormatX8R8G8B8}})};
  List();
  // The odd capitals show that names are compared without regard to case.
  StoreMode("tWIN", 1024, 768, 32, 0);
  EXPECT_EQ(ChooseDisplayDevice(), 2);
  const CDisplayDevice& chosen = *displayDeviceList[2].Get();
  ASSERT_TRUE(chosen.chosenMode);
  EXPECT_EQ(chosen.chosenMode->width, 1024u);
  // Device 2 has the wanted mode second, so the choice must have moved off the first mode, where
  // it stood after listing.
  EXPECT_EQ(chosen.chosenMode.Get(), chosen.modes->next.Get());
  EXPECT_EQ(chosen.fullScreen, 0u);
  u32 value = 9;
  ASSERT_TRUE(UserHas(kGraphicsDefault, "FullScreen", &value));  // written as a window
  EXPECT_EQ(value, 0u);

  StoreDefault("FullScreen", 1);
  // Choosing again reads FullScreen afresh and updates the same device entry, which the reference
  // still names.
  EXPECT_EQ(ChooseDisplayDevice(), 2);
  EXPECT_EQ(chosen.fullScreen, 1u);
}

TEST_F(DisplaySettingsTest, UnmatchedOrOverlongRendererChoosesNothing) {
  WriteMachine("");
  displayFixture.adapters = {AdapterNamed("D", {{1024, 768, 0, kFormatX8R8G8B8}})};
  List();
  StoreMode("E", 1024, 768, 32, 0);
  EXPECT_EQ(ChooseDisplayDevice(), -1);  // the mode exists, on another device
  // Now the name fits and the mode is the one not listed.
  StoreMode("D", 800, 600, 32, 0);
  EXPECT_EQ(ChooseDisplayDevice(), -1);
  // A name of 260 characters does not fit with its terminator, even when it begins right.
  StoreMode(("D" + std::string(259, ' ')).c_str(), 1024, 768, 32, 0);
  EXPECT_EQ(ChooseDisplayDevice(), -1);
  // The counterpart to the refusals: with a name that fits, the same mode values are accepted.
  StoreMode("d", 1024, 768, 32, 0);
  EXPECT_EQ(ChooseDisplayDevice(), 0);
}

}  // namespace
