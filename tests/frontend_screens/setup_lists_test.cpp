// The setup screen's lists: computer players and game types by file name, user game types
// named by their format, the race entries for one, two and three races, and the option
// functions a game type shows.
#include "frontend_screens/setup_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "net_setup/room_game_type.h"
#include "screens_fixture.h"
#include "setup_game_type.h"
#include "script/script_class_fixture.h"
#include "script/script_code.h"
#include "script/script_instance.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"

namespace setup_lists_test {

using script_testing::ScriptFile;

using setup_test::kEmptyScript;
using setup_test::kOptionScript;

// Runs the setup screen's list builders on small archives of assembled scripts and compares the
// names and ids they return. Names and ids come in parallel arrays, so an index found in one must
// fit the other. Translations and races are shared by the process, so the tests that set them
// clear them again at the end. The last test loads a single game type and asks for its option
// functions, checking who has to free what.
std::vector<u8> Text(const std::string& text) { return {text.begin(), text.end()}; }
std::u16string At(const CWideStringArray& list, i32 i) { return list[i].Text(); }

class SetupListsTest : public testing::Test {
 protected:
  void SetUp() override { script_testing::EnsureScriptRuntime(); }
};

TEST_F(SetupListsTest, ComputerPlayersAndGameTypesSortByFileNameAndUserTypesShowTheirFormat) {
  const std::vector<u8> empty = script_testing::Assemble(kEmptyScript);
  // The line's id in the headers' layout: the first three groups little-endian, then the bytes.
  const fixture::Guid builtin = {0x0d, 0x0c, 0x0b, 0x0a, 0x0f, 0x0e, 0x1b, 0x1a, 0x2a, 0x2b, 0x3a, 0x3b, 0x4a, 0x4b, 0x5a, 0x5b};
  // The files are deliberately out of order and mixed with ones to be left out: a computer player
  // that is no script and a game type with content tag 13 where the others have 15.
  script_testing::ScriptArchive archive({
      {"Scripts\\AIPlayers\\b.ubx", empty, 0, 11},
      {"Scripts\\AIPlayers\\A.ubx", empty, 0, 12, "translateAiA"},
      {"Scripts\\AIPlayers\\c.ubx", empty, 0, 13},
      {"Scripts\\AIPlayers\\broken.ubx", Text("not a script"), 0, 14},
      {"Scripts\\GameTypes\\Single\\Dummy.ubx", empty, 15, 20},
      {"Scripts\\GameTypes\\Single\\Battle.ubx", empty, 15, 21, "translateBattle", builtin},
      {"Scripts\\GameTypes\\Single\\Other.ubx", empty, 13, 22},  // another content tag
      {"Parameters\\gamescripts.txt",
       Text("// the game's own\n  0a0b0c0d-0e0f-1a1b-2a2b-3a3b4a4b5a5b  \n0a0b0c0d-0e0f-1a1b-2a2b\n"), 0, 40},
  });
  CWideStringArray players;
  CFileIdArray playerIds;
  ListComputerPlayers(players, playerIds);
  ASSERT_EQ(players.GetSize(), 3);
  EXPECT_EQ(At(players, 0), u"translateAiA");
  EXPECT_EQ(At(players, 1), u"b");
  EXPECT_EQ(At(players, 2), u"c");
  // Seed 11 belongs to b.ubx, which is first in the archive but second in the list, so the ids
  // were sorted along with the names.
  EXPECT_EQ(playerIds[1].bytes[0], fixture::MakeGuid(11)[0]);

  CFileIdArray builtins;
  // Spaces around an id are allowed, but the last line has four of the five groups and gives no
  // entry.
  ReadBuiltinGameTypes(builtins);
  ASSERT_EQ(builtins.GetSize(), 1) << "the comment and the short line are skipped";
  EXPECT_EQ(std::vector<u8>(builtins[0].bytes, builtins[0].bytes + 16), std::vector<u8>(builtin.begin(), builtin.end()));
  testing_support::OwnedBuffer language(testing_support::LanguageFile({{"translateUserGameTypeFormat", u"%s (yours)"}}));
  CMemoryStream stream(&language.data, &language.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  // The hook is global and stays in force until it is set back to null at the end of the test.
  SetTranslationHook(&TranslateHook);
  CWideStringArray types;
  CFileIdArray typeIds;
  // Battle's id is in the built-in list, so its name is shown plain. Dummy's is not, so its file
  // name goes through the format and becomes "Dummy (yours)".
  ASSERT_TRUE(ListGameTypes(builtins, types, typeIds));
  ASSERT_EQ(types.GetSize(), 2);
  EXPECT_EQ(At(types, 0), u"translateBattle");
  EXPECT_EQ(At(types, 1), u"Dummy (yours)");
  EXPECT_EQ(typeIds[1].bytes[0], fixture::MakeGuid(20)[0]);
  // Without the list every game type is a user game type.
  CFileIdArray none;
  // The arrays still hold the two entries of the first call and new ones are added behind them, so
  // Battle is now at index 2.
  ASSERT_TRUE(ListGameTypes(none, types, typeIds));
  EXPECT_EQ(At(types, 2), u"translateBattle (yours)");
  SetTranslationHook(nullptr);
  ClearTranslationTable();
}

TEST_F(SetupListsTest, NoGameTypeFileAtAllFails) {
  script_testing::ScriptArchive archive({{"Scripts\\AIPlayers\\b.ubx", script_testing::Assemble(kEmptyScript), 0, 11}});
  CWideStringArray types;
  CFileIdArray ids;
  // The one empty array serves both as the built-in list and as the place for the ids.
  EXPECT_FALSE(ListGameTypes(ids, types, ids));
}

TEST_F(SetupListsTest, RaceEntriesForOneTwoAndThreeRaces) {
  struct Case {
    CPlayableRaces races;
    std::vector<std::u16string> entries;
  };
  // A single race leaves nothing to choose, so there is no random entry. Two races add it, and
  // three also add an "any but this one" entry for each race, seven in all. With two races such an
  // entry would just name the other race.
  const Case cases[] = {
      {{{2}, 1}, {u"translateRaceB"}},
      {{{1, 2}, 2}, {u"translateChooseRaceRandom", u"translateRaceA", u"translateRaceB"}},
      {{{1, 2, 3}, 3},
       {u"translateChooseRaceRandom", u"translateRaceA", u"translateRaceB", u"translateRaceC",
        u"translateChooseRaceNoA", u"translateChooseRaceNoB", u"translateChooseRaceNoC"}},
  };
  // The entry texts are made from these registered names, so the races must be added before the
  // lists are built.
  screens_test::AddRace(1, "A", nullptr);
  screens_test::AddRace(2, "B", nullptr);
  screens_test::AddRace(3, "C", nullptr);
  for (const Case& c : cases) {
    CWideStringArray entries;
    BuildRaceEntries(c.races, entries);
    std::vector<std::u16string> got;
    for (i32 i = 0; i < entries.GetSize(); ++i) got.push_back(At(entries, i));
    EXPECT_EQ(got, c.entries);
    // Race 2 is entry 0 when it stands alone. In the longer lists the random entry is 0 and race 1
    // is entry 1, which puts race 2 at 2.
    EXPECT_EQ(RaceEntryOfRace(c.races, 2), c.races.count == 1 ? 0 : 2);
  }
  screens_test::ClearRaces();
}

TEST_F(SetupListsTest, AGameTypeLoadsPreparedWithItsOptionFunctionsInOrder) {
  script_testing::ScriptArchive archive({
      {"Scripts\\GameTypes\\Single\\Options.ubx", script_testing::Assemble(kOptionScript), 15, 20},
  });
  CFileId id;
  std::memcpy(id.bytes, fixture::MakeGuid(20).data(), 16);
  CScriptCode* code = nullptr;
  CScriptInstance* instance = LoadGameType(id, &code);
  ASSERT_NE(instance, nullptr);
  ASSERT_NE(code, nullptr);
  // Only functions 4 and 6 of the script carry option tables; function 2 and the events must not
  // be counted.
  const CGameTypeOptions options = FindGameTypeOptions(instance);
  ASSERT_EQ(options.count, 2);
  EXPECT_EQ(options.functions[0], 4u);
  EXPECT_EQ(options.functions[1], 6u);
  EXPECT_EQ(FindGameTypeOptions(nullptr).count, 0);
  // The caller owns both results: the instance is deleted first and then the reference to its code
  // is released.
  delete instance;
  code->Release();

  CFileId unknown;
  unknown.bytes[0] = 0x77;
  // At this point code still holds the pointer released above, so a failed load has to set it to
  // null itself.
  EXPECT_EQ(LoadGameType(unknown, &code), nullptr);
  EXPECT_EQ(code, nullptr);
}

}  // namespace setup_lists_test
