// The campaign list: valid campaign scripts only, in name order ignoring case, titled by their
// entries' keys, with the disabled mark on names ending in "Disabled".
#include "app/campaign_script_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_log_script.h"
#include "frontend/player_profiles.h"

namespace {

TEST(CampaignScriptList, ListsValidCampaignScriptsInNameOrderWithTheirDisabledMark) {
  script_testing::EnsureScriptRuntime();
  const std::vector<u8> script = script_testing::Assemble(app_testing::EventLogScript({}));
  // Three of the six entries must stay out of the list: Unit carries 7 where the listed ones carry
  // 13 or 17, Broken has four bytes instead of an assembled script, and Other lies outside the
  // campaign folder.
  script_testing::ScriptArchive archive({
      {"Scripts\\Campaigns\\zeta.ubx", script, 13, 1, "zetaTitle,extra"},
      {"Scripts\\Campaigns\\AlphaDISABLED.ubx", script, 17, 2, "alphaTitle"},
      {"Scripts\\Campaigns\\Beta.ubx", script, 13, 3, "beta Title"},
      {"Scripts\\Campaigns\\Unit.ubx", script, 7, 4, "unit"},
      {"Scripts\\Campaigns\\Broken.ubx", {1, 2, 3, 4}, 13, 5, "broken"},
      {"Scripts\\Missions\\Other.ubx", script, 13, 6, "other"},
  });
  CNarrowStringArray names;
  CWideStringArray titles, enabledTexts, disabledTexts;
  CIntArray marks;
  // The call has to clear its output arrays first; if it only appended, this name would make the
  // size 4.
  names.Add(CNarrowString("stale"));
  ListCampaigns(names, titles, enabledTexts, disabledTexts, marks);

  ASSERT_EQ(names.GetSize(), 3);
  ASSERT_EQ(titles.GetSize(), 3);
  ASSERT_EQ(marks.GetSize(), 3);
  const char* expectedNames[] = {"AlphaDISABLED", "Beta", "zeta"};
  // A title key ends at the first comma or blank: "zetaTitle,extra" gives zetaTitle and "beta
  // Title" gives beta. Without a translation the key itself is the title.
  const char16_t* expectedTitles[] = {u"alphaTitle", u"beta", u"zetaTitle"};
  // The name's ending is matched ignoring case, so AlphaDISABLED gets mark 1.
  const u32 expectedMarks[] = {1, 0, 0};
  // The five arrays run in parallel: one index means the same campaign in each.
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_TRUE(names[i] == expectedNames[i]) << i << " " << names[i].Text();
    EXPECT_TRUE(titles[i] == expectedTitles[i]) << i;
    EXPECT_EQ(marks[i], expectedMarks[i]) << i;
    EXPECT_TRUE(enabledTexts[i].IsEmpty() && disabledTexts[i].IsEmpty()) << "no translation";
  }
}

// A race's campaigns: the prefix below the campaign folder picks them, and their names keep the
// subfolder, as the campaign start loads them; a prefix that would leave the folder lists none.
TEST(CampaignScriptList, APrefixListsItsSubfoldersCampaignsByTheirPathBelowTheFolder) {
  script_testing::EnsureScriptRuntime();
  const std::vector<u8> script = script_testing::Assemble(app_testing::EventLogScript({}));
  script_testing::ScriptArchive archive({
      {"Scripts\\Campaigns\\North\\DemoB.ubx", script, 13, 1, "demoB"},
      {"Scripts\\Campaigns\\North\\DemoADisabled.ubx", script, 13, 2, "demoA"},
      {"Scripts\\Campaigns\\North\\Other.ubx", script, 13, 3, "other"},
      {"Scripts\\Campaigns\\South\\DemoC.ubx", script, 13, 4, "demoC"},
      {"Scripts\\Campaigns\\Top.ubx", script, 13, 5, "top"},
  });
  CNarrowStringArray names;
  CWideStringArray titles, enabledTexts, disabledTexts;
  CIntArray marks;
  // The prefix may end inside a file name: North\Demo takes DemoB and DemoADisabled but neither
  // North\Other nor anything from South. Sorting then puts DemoADisabled first, although the
  // archive has it second.
  ListCampaigns("North\\Demo", names, titles, enabledTexts, disabledTexts, marks);
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_STREQ(names[0].Text(), "North\\DemoADisabled");
  EXPECT_STREQ(names[1].Text(), "North\\DemoB");
  EXPECT_EQ(marks[0], 1);
  EXPECT_EQ(marks[1], 0);
  EXPECT_TRUE(titles[1] == u"demoB");
  // The arrays are reused with their old contents, so one remaining name also shows that the two
  // from before were dropped. Campaigns in subfolders are not listed for the empty prefix.
  ListCampaigns("", names, titles, enabledTexts, disabledTexts, marks);
  ASSERT_EQ(names.GetSize(), 1) << "the empty prefix: the campaign folder's own";
  EXPECT_STREQ(names[0].Text(), "Top");
  // A parent step at the start, a drive, and a path that enters North before climbing two levels:
  // the last shows that looking at the first part alone is not enough.
  for (const char* outside : {"..\\North\\", "C:\\", "North\\..\\..\\"}) {
    ListCampaigns(outside, names, titles, enabledTexts, disabledTexts, marks);
    EXPECT_EQ(names.GetSize(), 0) << outside;
  }
}

// The profile's lists override the campaigns' own states: enabled first, then disabled.
TEST(CampaignScriptList, TheProfilesListsMarkTheCampaignStates) {
  // The enabled and disabled lists are shared state, so they are cleared before the test and again
  // at its end for the tests that follow.
  ResetPlayerProfiles();
  EnableCampaign("North\\One");
  DisableCampaign("North\\Two");
  EnableCampaign("North\\Both");
  DisableCampaign("North\\Both");
  CNarrowStringArray names;
  // The first name differs in case from the enabled North\One and must still match it.
  for (const char* name : {"north\\one", "North\\Two", "North\\Both", "North\\Other"}) names.Add(CNarrowString(name));
  CIntArray states;
  // The first three states start as the opposite of what is expected, so each has to be changed by
  // the call: 1 to 0, 0 to 1 and 1 to 0. The 7 belongs to a name in neither list.
  for (i32 state : {1, 0, 1, 7}) states.Add(state);
  MarkCampaignStates(names, states);
  EXPECT_EQ(states[0], 0);
  EXPECT_EQ(states[1], 1);
  EXPECT_EQ(states[2], 0) << "the enabled list first";
  EXPECT_EQ(states[3], 7) << "other states stay";
  ResetPlayerProfiles();
}

// The difficulties: the option texts of function 4 from choice 0 to the first empty one, and the
// choice its start-up function (3) made current.
const char* const kDifficultyScript = R"(
  .set instance_size, 16
  .data
easy:
  .asciz "Easy"
normal:
  .asciz "Normal"
hard:
  .asciz "Hard"
empty:
  .asciz ""
title:
  .asciz "Difficulty"
  .balign 4
value:
  .long 0
options_4:
  .long 3, 8, 0, 0
  .long value, easy, empty
  .long value, normal, empty
  .long value, hard, empty
  .long value, title, empty
  .text
  nop
function_3:
  movl 4(%esp), %eax
  movl $2, 8(%eax)
  xorl %eax, %eax
  ret $4
function_4:
  xorl %eax, %eax
  ret $4
)";

// Function 3 takes the address in its first argument and stores 2 at offset 8 from it. The current
// choice therefore comes back as 2, the index of Hard among Easy, Normal and Hard. The table's
// last row, with the title text, is not among the names.
TEST(CampaignScriptList, ACampaignsDifficultiesAreItsChoicesAfterItsStartUp) {
  script_testing::EnsureScriptRuntime();
  script_testing::ScriptArchive archive({
      {"Scripts\\Campaigns\\North\\Demo.ubx", script_testing::Assemble(kDifficultyScript), 13, 1, "demo"},
  });
  CWideStringArray names;
  names.Add(CWideString(u"stale"));
  // Starts at -1, a value no expected result has, so a call that left it unwritten would be
  // noticed.
  i32 current = -1;
  ListCampaignMissions("North\\Demo", names, &current);
  ASSERT_EQ(names.GetSize(), 3);
  EXPECT_TRUE(names[0] == u"Easy");
  EXPECT_TRUE(names[2] == u"Hard");
  EXPECT_EQ(current, 2);
  // A script that does not exist, a path that leaves the campaign folder and an empty name end
  // alike: the names are emptied and the current choice becomes 0.
  for (const char* missing : {"North\\Missing", "..\\North\\Demo", ""}) {
    // Set back each time, so that the 0 checked below must come from this call and not from the
    // one before.
    current = -1;
    ListCampaignMissions(missing, names, &current);
    EXPECT_EQ(names.GetSize(), 0) << missing;
    EXPECT_EQ(current, 0);
  }
}

}  // namespace
