// The campaign list: valid campaign scripts only, in name order ignoring case, titled by their
// entries' keys, with the disabled mark on names ending in "Disabled".
#include "app/campaign_script_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_log_script.h"

namespace {

TEST(CampaignScriptList, ListsValidCampaignScriptsInNameOrderWithTheirDisabledMark) {
  script_testing::EnsureScriptRuntime();
  const std::vector<u8> script = script_testing::Assemble(app_testing::EventLogScript({}));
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
  names.Add(CNarrowString("stale"));
  ListCampaigns(names, titles, enabledTexts, disabledTexts, marks);

  ASSERT_EQ(names.GetSize(), 3);
  ASSERT_EQ(titles.GetSize(), 3);
  ASSERT_EQ(marks.GetSize(), 3);
  const char* expectedNames[] = {"AlphaDISABLED", "Beta", "zeta"};
  const char16_t* expectedTitles[] = {u"alphaTitle", u"beta", u"zetaTitle"};
  const u32 expectedMarks[] = {1, 0, 0};
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_TRUE(names[i] == expectedNames[i]) << i << " " << names[i].Text();
    EXPECT_TRUE(titles[i] == expectedTitles[i]) << i;
    EXPECT_EQ(marks[i], expectedMarks[i]) << i;
    EXPECT_TRUE(enabledTexts[i].IsEmpty() && disabledTexts[i].IsEmpty()) << "no translation";
  }
}

}  // namespace
