// The strike, bombing, spying and world-map sign natives: entries and their ids, refused
// names and targets, spying shared with allies, and signs for the local user only.
#include <gtest/gtest.h>

#include <vector>

#include "gamedata/level.h"
#include "player_natives_fixture.h"

namespace {

using namespace natives_testing;

class PlayerStrikeNativesTest : public PlayerNativesTest {
 protected:
  // AddArtileryOrAirStrike(second, main, p1..p4, removeWhenUsed, caption, announce, count).
  u32 AddStrike(i32 n, u32 second, u32 main, u32 removeWhenUsed, u32 count) {
    return Call(1201, {Handle(n), second, main, 1, 2, 3, 4, removeWhenUsed, 0, 0xFFFFFFFF, count});
  }
};

TEST_F(PlayerStrikeNativesTest, StrikesGetConsecutiveIdsAndRefuseEntriesWithoutUses) {
  CPlayer& player = PlayerOf(kAlly);
  // A strike with no uses is refused, as is one without a main record. Both leave the list empty
  // and, by the last check of the test, print no line.
  EXPECT_EQ(AddStrike(kAlly, 0, Text("Tank"), 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(AddStrike(kAlly, 0, 0, 0, 3), 0xFFFFFFFFu) << "no main record";
  EXPECT_TRUE(player.strikeSupplies.IsEmpty());
  const u32 first = AddStrike(kAlly, Text("Copter"), Text("Tank"), 0, 1);
  const u32 second = AddStrike(kAlly, 0, Text("Tank"), 1, 2);
  EXPECT_EQ(second, first + 1);
  ASSERT_EQ(player.strikeSupplies.GetSize(), 2);
  EXPECT_EQ(player.strikeSupplies[0].carrierRecord, GetRecordIdByName("Copter"));
  // The second name is optional: a null one stores -1 as the carrier record, while an unknown one
  // is refused in the next test.
  EXPECT_EQ(player.strikeSupplies[1].carrierRecord, -1);
  EXPECT_EQ(player.strikeSupplies[0].values[3], 4u);

  // This native adds to the count and does not replace it: the entry was made with 2, so 5 more
  // give 7.
  Call(1200, {Handle(kAlly), second, 5});
  EXPECT_EQ(Call(1199, {Handle(kAlly), second}), 7u);
  Call(1198, {Handle(kAlly), first, 0});
  EXPECT_EQ(Call(1199, {Handle(kAlly), first}), 0u);
  Call(1197, {Handle(kAlly), first});
  // An id that is no longer listed answers 0 without a line, the same answer as for an entry whose
  // count is 0.
  EXPECT_EQ(Call(1199, {Handle(kAlly), first}), 0u);
  EXPECT_EQ(Call(1199, {Handle(kAlly), second}), 7u);
  // The later entry moved down to index 0 and kept its id. Entries therefore have to be looked up
  // by id, not by position.
  EXPECT_EQ(player.strikeSupplies[0].id, i32(second));
  EXPECT_EQ(AddStrike(kAlly, 0, Text("Tank"), 0, 1), second + 1) << "ids are never reused";
  EXPECT_TRUE(Lines().empty());
}

TEST_F(PlayerStrikeNativesTest, UnknownNamesAndBorderTargetsLaunchNothing) {
  const u32 ally = Handle(kAlly);
  // Either unknown name refuses the whole entry. The line quotes the main name in both cases, so a
  // bad second name prints 'Tank', which is the good one.
  EXPECT_EQ(AddStrike(kAlly, Text("Nothing"), Text("Tank"), 0, 1), 0xFFFFFFFFu);
  EXPECT_EQ(AddStrike(kAlly, 0, Text("Nothing"), 0, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Call(1212, {ally, 3, 3, Text("Nothing"), 1, 1, 1, 1, 0, 0xFFFFFFFF}), 0u);
  EXPECT_EQ(Call(1211, {ally, 3, 3, Text("Nothing"), Text("Tank"), 1, 1, 1, 0, 0xFFFFFFFF}), 0u);
  // A null name is not treated as a bad one: it prints the plain line with empty parentheses.
  EXPECT_EQ(Call(1212, {ally, 3, 3, 0, 1, 1, 1, 1, 0, 0xFFFFFFFF}), 0u);
  const std::string bad = " - bad names ";
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line(("AddArtileryOrAirStrike" + bad).c_str(), ally, "('Tank')"),
                         Line(("AddArtileryOrAirStrike" + bad).c_str(), ally, "('Nothing')"),
                         Line(("MakeBombingAttack" + bad).c_str(), ally, "('Nothing')"),
                         Line(("MakeBombingAttack" + bad).c_str(), ally, "('Tank')"),
                         Line("MakeBombingAttack", ally, "()")}));
  Lines().clear();
  // With a border of 4, the target at x 2 lies inside the border and is refused quietly. The two
  // lines expected below both come from the null player.
  level.borderWidth = 4;
  EXPECT_EQ(Call(1212, {ally, 2, 30, Text("Tank"), 1, 1, 1, 1, 0, 0xFFFFFFFF}), 0u);
  EXPECT_EQ(Call(1212, {0, 30, 30, Text("Tank"), 1, 1, 1, 1, 0, 0xFFFFFFFF}), 0u);
  // A null player gets the same 0xFFFFFFFF as a refused entry, because 0 could be mistaken for an
  // id.
  EXPECT_EQ(Call(1201, {0, 0, Text("Tank"), 1, 2, 3, 4, 0, 0, 0, 1}), 0xFFFFFFFFu);
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("MakeBombingAttack", 0, "()"),
                                               Line("AddArtileryOrAirStrike_1", 0, "('Tank')")}));
}

TEST_F(PlayerStrikeNativesTest, SpyingShowsTheWatchedPlayerToTheWholeTeam) {
  // The watcher is given by handle and the watched player by number. The ally's bit and countdown
  // are set along with the local player's, although the ally asked for nothing.
  Call(1222, {Handle(kLocal), kComputer, 1, 400});
  EXPECT_EQ(slots[kComputer]->spiedByMask, u16(1u << kLocal | 1u << kAlly));
  EXPECT_EQ(slots[kComputer]->spyCountdowns[kAlly], 400);
  EXPECT_NE(Call(1220, {Handle(kAlly), kComputer}), 0u);
  EXPECT_NE(Call(1219, {Handle(kLocal), Handle(kComputer)}), 0u);
  // Spying runs one way: the watched player does not see its watchers.
  EXPECT_EQ(Call(1220, {Handle(kComputer), kLocal}), 0u);
  // Ending it through the ally clears the bits of the whole team, so the mask returns to 0 even
  // though the local player began it.
  Call(1221, {Handle(kAlly), Handle(kComputer), 0, 0});
  EXPECT_EQ(slots[kComputer]->spiedByMask, 0);
  EXPECT_TRUE(Lines().empty());

  // None of these numbers leads to a player here. Each prints one line from either native, and the
  // query still answers 0.
  for (u32 number : {16u, 5u, 0xFFFFFFFFu}) {
    Lines().clear();
    Call(1222, {Handle(kLocal), number, 1, 400});
    EXPECT_EQ(Call(1220, {Handle(kLocal), number}), 0u);
    EXPECT_EQ(Lines(), (std::vector<std::string>{Line("UB_SpyPlayer", Handle(kLocal), "()"),
                                                 Line("UB_IsSpyingPlayer", Handle(kLocal), "()")}))
        << number;
  }
  Lines().clear();
  Call(1221, {Handle(kLocal), 0, 1, 400});
  EXPECT_EQ(Call(1219, {0, Handle(kComputer)}), 0u);
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("UB_SpyPlayer", Handle(kLocal), "()"),
                                               Line("UB_IsSpyingPlayer", 0, "()")}));
}

TEST_F(PlayerStrikeNativesTest, SignsGoOnTheMapOfTheLocalUserOnly) {
  // The ally is not the local user, so its sign is dropped without a line.
  Call(1214, {Handle(kAlly), 5, 6, 0, 2, 100});
  EXPECT_TRUE(level.signs.IsEmpty());
  Call(1214, {Handle(kLocal), 5, 6, 0, 2, 100});
  Call(1214, {Handle(kLocal), 7, 6, 0, 3, 100});
  ASSERT_EQ(level.signs.GetSize(), 2);
  EXPECT_EQ(level.signs[1].kind, 3);
  // Removal has the same limit: the ally's call names a place that does hold a sign, and both
  // signs stay.
  Call(1213, {Handle(kAlly), 5, 6, 0});
  EXPECT_EQ(level.signs.GetSize(), 2);
  // The sign is found by its position: the one at 5,6 goes and the one at 7,6 moves to index 0.
  Call(1213, {Handle(kLocal), 5, 6, 0});
  ASSERT_EQ(level.signs.GetSize(), 1);
  EXPECT_EQ(level.signs[0].x, 7);
  EXPECT_TRUE(Lines().empty());
  Call(1214, {0});
  Call(1213, {0});
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("AddWorldMapSign", 0, "()"),
                                               Line("RemoveWorldMapSign", 0, "()")}));
}

TEST_F(PlayerStrikeNativesTest, StrikeEntriesOfANullPlayerPrintTheirValues) {
  // These four natives print their number arguments in decimal for a null player, where the sign
  // natives print empty parentheses.
  Call(1200, {0, 3, 4});
  EXPECT_EQ(Call(1199, {0, 3}), 0u);
  Call(1198, {0, 3, 4});
  Call(1197, {0, 3});
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("AddArtileryOrAirStrike_2", 0, "(3,4)"),
                                               Line("GetArtileryOrAirStrikeCount", 0, "(3)"),
                                               Line("SetArtileryOrAirStrikeCount", 0, "(3,4)"),
                                               Line("RemoveArtileryOrAirStrike", 0, "(3)")}));
}

}  // namespace
