// What the host remembers of a start under "Network\Wizard": the game type and map, the
// options and the random-positions flag every time; "DefOptions" only when neither scope
// has it, so a start never changes the user's or the installation's value.
#include <gtest/gtest.h>

#include <string>

#include "core/registry_settings.h"
#include "net_setup/game_room.h"
#include "net_setup/network_game_start.h"
#include "platform/registry.h"
#include "support/temp_folder.h"

namespace {

using platform::RegistryRoot;
using testing_support::TempFolder;

const std::string kWizard = std::string(platform::kProductKey) + "\\Network\\Wizard";

class StartChoicesTest : public ::testing::Test {
 protected:
  void Open(const std::string& machineValues) {
    TempFolder::WriteText(folder.ConfigHost("machine.reg"), "REGEDIT4\n\n[" + kWizard + "]\n" + machineValues);
    platform::RegistryReload();
    OpenRegistryRoots();
  }
  void TearDown() override { CloseRegistryRoots(); }
  static std::string UserText(const char* name) {
    std::string text;
    platform::RegistryQueryString(RegistryRoot::CurrentUser, kWizard.c_str(), name, &text);
    return text;
  }
  static bool UserDword(const char* name, u32* value) {
    return platform::RegistryQueryDword(RegistryRoot::CurrentUser, kWizard.c_str(), name, value);
  }
  TempFolder folder;
};

TEST_F(StartChoicesTest, AStartWritesItsChoicesAndTheDefaultOptionsOnlyWhenMissing) {
  Open("");
  CGameRoom room;
  room.choices.selectedMap = CInt4{{0x04030201, 0, 0, 0xA0000000}};
  room.choices.randomPositions = 1;
  WriteStartChoices(room);
  EXPECT_EQ(UserText("DefaultMission"), "010203040000000000000000000000A0");
  EXPECT_EQ(UserText("DefaultType"), std::string(32, '0'));
  // No game type: its four options are "none".
  EXPECT_EQ(UserText("DefCustoms"), "FFFFFFFF" + std::string(24, '0'));
  u32 value = 0;
  ASSERT_TRUE(UserDword("RandomPos", &value));
  EXPECT_EQ(value, 1u);
  ASSERT_TRUE(UserDword("DefOptions", &value));
  EXPECT_EQ(value, 0xFFFFu);

  ASSERT_TRUE(platform::RegistrySetDword(RegistryRoot::CurrentUser, kWizard.c_str(), "DefOptions", 7));
  room.choices.randomPositions = 0;
  WriteStartChoices(room);
  ASSERT_TRUE(UserDword("DefOptions", &value));
  EXPECT_EQ(value, 7u);
  ASSERT_TRUE(UserDword("RandomPos", &value));
  EXPECT_EQ(value, 0u);
}

TEST_F(StartChoicesTest, TheInstallationsDefaultOptionsAreNotCopiedToTheUser) {
  Open("\"DefOptions\"=dword:00000003\n");
  CGameRoom room;
  WriteStartChoices(room);
  u32 value = 0;
  EXPECT_FALSE(UserDword("DefOptions", &value));
  EXPECT_TRUE(UserDword("RandomPos", &value));
}

}  // namespace
