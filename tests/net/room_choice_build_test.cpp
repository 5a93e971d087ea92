// The room's lists from the fixture folder: game types of content tag 15 only, those outside
// the official list in the user format without a star even when downloaded; missions with "!"
// or a single start point never listed, two of one id both listed; the host's orders, and the
// opening change with the first choices or the remembered ones whose files are there.
#include "net_setup/room_choice_build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/registry_settings.h"
#include "core/translation.h"
#include "net_setup/network_game_start.h"
#include "net_setup/room_game_type.h"
#include "platform/registry.h"
#include "data_writers/lan_writer.h"
#include "support/room_choice_files.h"
#include "support/stream_buffers.h"
#include "support/temp_folder.h"

namespace {

using testing_support::RoomChoiceFiles;
using testing_support::RoomFixtureLevelInfo;

const char* const kEmptyScript = "  .text\n  nop\nfunction_2:\n  ret $4\n";

CInt4 Seed(u8 seed) { return CInt4::FromBytes(fixture::MakeGuid(seed).data()); }

std::vector<std::u16string> Displays(const CRoomChoiceList& list) {
  std::vector<std::u16string> out;
  for (const CRoomChoiceEntry& e : list) out.emplace_back(e.display.Text());
  return out;
}

class RoomChoiceBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    script_testing::EnsureScriptRuntime();
    testing_support::OwnedBuffer language(testing_support::LanguageFile(
        {{"translateUserGameTypeFormat", u"%s (yours)"}, {"translateSkirmish", u"Skirmish"}}));
    CMemoryStream stream(&language.data, &language.size, kModeRead);
    ASSERT_TRUE(LoadLanguageFile(stream));
  }
  void Registry(const std::string& userValues) {
    testing_support::TempFolder::WriteText(
        folder.ConfigHost("user.reg"),
        "REGEDIT4\n\n[" + std::string(platform::kProductKey) + "\\Network\\Wizard]\n" + userValues);
    platform::RegistryReload();
    OpenRegistryRoots();
    // The file system reads its settings when it is mounted: after the registry's.
    files.Mount(RoomChoiceFiles(script_testing::Assemble(kEmptyScript)));
  }
  void TearDown() override {
    DropRoomGameType(choices);
    CloseRegistryRoots();
    ClearTranslationTable();
  }

  testing_support::TempFolder folder;
  script_testing::ScriptArchive files{{}};
  CRoomChoices choices;
  CSettingsChange opening;
};

TEST_F(RoomChoiceBuild, TheHostListsWhatQualifiesInItsOrdersAndOpensWithTheFirstOfEach) {
  Registry("");
  ASSERT_EQ(BuildRoomChoices(choices, true, opening, &RoomFixtureLevelInfo), 1);
  // By file name, code units as they are: a stored name keeps its folders.
  EXPECT_EQ(Displays(choices.gameTypes),
            (std::vector<std::u16string>{u"<0xFF0000FF>*<*> Fetched", u"Skirmish", u"Theirs (yours)", u"arena (yours)"}));
  EXPECT_EQ(choices.gameTypes[1].fileName, u"Scripts\\GameTypes\\Skirmish.ubx");
  EXPECT_EQ(choices.gameTypes[3].fileName, u"arena.ubx");
  // Downloaded, then the editor's, then the plain titles; Alpha's twin of the same id too.
  EXPECT_EQ(Displays(choices.maps),
            (std::vector<std::u16string>{u"<0xFF0000FF>*<*> Fetched", u"<0xFF00FF00>*<*> Edited", u"Alpha", u"Alpha",
                                         u"beta", u"Plain"}));
  EXPECT_EQ(choices.maps[2].guid, choices.maps[3].guid);
  EXPECT_EQ(opening.bits, kOpeningChangeBits);
  EXPECT_EQ(opening.gameType, Seed(4));
  EXPECT_EQ(opening.map, Seed(10));
  EXPECT_EQ(opening.randomPositions, 0);
  // Nothing is selected until the opening change comes back; the first game type runs.
  EXPECT_EQ(choices.selectedGameType, CInt4{});
  EXPECT_EQ(choices.selectedMap, CInt4{});
  EXPECT_NE(choices.gameTypeInstance, nullptr);
  // Both values are written for the next time when neither scope has them.
  const CRegistryKeyPair wizard(kNetworkWizardKey);
  EXPECT_TRUE(wizard.HasValue("DefOptions"));
  EXPECT_TRUE(wizard.HasValue("RandomPos"));
}

TEST_F(RoomChoiceBuild, AJoinerKeepsTheOrderFoundAndMayHaveNoMap) {
  Registry("");
  files.Mount({{"Scripts\\GameTypes\\Skirmish.ubx", script_testing::Assemble(kEmptyScript), 15, 1}});
  ASSERT_EQ(BuildRoomChoices(choices, false, opening, &RoomFixtureLevelInfo), 1);
  EXPECT_EQ(choices.gameTypes.size(), 1u);
  EXPECT_TRUE(choices.maps.empty());
  EXPECT_EQ(opening.map, CInt4{});
  // The host needs a map.
  EXPECT_EQ(BuildRoomChoices(choices, true, opening, &RoomFixtureLevelInfo), 0);
}

TEST_F(RoomChoiceBuild, NoGameTypeFileOutsideTheDownloadsOffersNothing) {
  Registry("");
  files.Mount({{"Download\\Scripts\\GameTypes\\Fetched.ubx", script_testing::Assemble(kEmptyScript), 15, 4},
               {"Scripts\\GameTypes\\Other.ubx", script_testing::Assemble(kEmptyScript), 13, 3}});
  EXPECT_EQ(BuildRoomChoices(choices, true, opening, &RoomFixtureLevelInfo), 0);
}

TEST_F(RoomChoiceBuild, RememberedChoicesCountWhileTheirFilesAreThere) {
  auto hex = [](u8 seed) {
    std::string text;
    char byte[3];
    for (u8 b : fixture::MakeGuid(seed)) std::snprintf(byte, sizeof byte, "%02X", b), text += byte;
    return text;
  };
  // The game type as a start writes it, a map whose file is gone, random positions and the
  // remembered options.
  Registry("\"DefaultType\"=\"" + hex(2) + "\"\n\"DefaultMission\"=\"" + hex(14) +
           "\"\n\"RandomPos\"=dword:00000001\n\"DefOptions\"=dword:00000001\n"
           "\"DefCustoms\"=hex:02,00,01,00,00,00,00,00,00,00,00,00,00,00,00,00\n");
  ASSERT_EQ(BuildRoomChoices(choices, true, opening, &RoomFixtureLevelInfo), 1);
  EXPECT_EQ(opening.gameType, Seed(2));
  EXPECT_EQ(opening.map, Seed(10));
  EXPECT_EQ(opening.randomPositions, 1);
  EXPECT_EQ(opening.bits, kOpeningChangeBits | 0x00C00000u);
  const u32 expected[kChangeOptionSlots] = {2, 0, 1, 0, 0, 0};
  for (u32 i = 0; i < kChangeOptionSlots; ++i) EXPECT_EQ(opening.options[i], expected[i]) << i;
}

}  // namespace
