// The front end's templates against their tables: every item's id, class, rectangle, styles and
// end-screen mark, and each dialog's size and styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/dialog_template.h"
#include "ui/resource_table.h"

namespace front_end_templates_test {

// Compares dialog templates from the program's resources with tables written out here. Read
// registers the resources, finds a template by name and parses it; a test checks the dialog's own
// size, then hands the result to ExpectItems, which walks items and table in step. The order of
// the rows is therefore part of what is checked, not just their content.
struct TItem {
  u32 id;
  u32 classCode;
  UIRect rect;  // left, top, width, height
  u32 style, exStyle;
  const char* text;
};

constexpr u32 kButton = 0x50010000, kMark = 0x10;

DialogTemplate Read(const char* name) {
  RegisterProgramResources();
  const CResourceEntry* entry = FindResource(kResourceTypeDialog, name);
  DialogTemplate read;
  // A missing resource gives a default template instead of a failure here; the callers' size and
  // item count checks then report it.
  if (entry == nullptr) return read;
  EXPECT_EQ(ReadDialogTemplate(entry->data, entry->size, &read), TemplateResult::Ok) << name;
  return read;
}

void ExpectItems(const DialogTemplate& read, const std::vector<TItem>& expected, bool checkStyles) {
  // The loop indexes both lists by the same i, so a different count has to stop here. The
  // assertion returns from this helper only, and the calling test runs on.
  ASSERT_EQ(read.items.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const DialogTemplateItem& item = read.items[i];
    const TItem& want = expected[i];
    SCOPED_TRACE(want.id);
    // Only the low 16 bits are compared, so an item without an id of its own matches 0xFFFF even
    // if it was read as 0xFFFFFFFF.
    EXPECT_EQ(item.id & 0xFFFF, want.id);
    EXPECT_EQ(item.classCode, want.classCode);
    EXPECT_EQ(item.rect.left, want.rect.left);
    EXPECT_EQ(item.rect.top, want.rect.top);
    // The template stores edges while the table stores sizes: a row of {57, 100, 196, 17} matches
    // an item whose right edge is 253 and whose bottom edge is 117.
    EXPECT_EQ(item.rect.right - item.rect.left, want.rect.right);
    EXPECT_EQ(item.rect.bottom - item.rect.top, want.rect.bottom);
    // Tables passed with false carry 0 as a filler style, which would fail here if it were
    // compared.
    if (checkStyles) {
      EXPECT_EQ(item.style, want.style);
    }
    // The mark is compared even when styles are not, so a 0 in a table's last number column
    // demands that the item has no mark. Other extended style bits are ignored.
    EXPECT_EQ(item.exStyle & kMark, want.exStyle & kMark) << "the end-screen mark";
    // A null text means the item's text is not checked; the tables use it for list boxes, edits
    // and combo boxes.
    if (want.text != nullptr) {
      EXPECT_TRUE(item.text == CNarrowString(want.text).ToWide());
    }
  }
}

TEST(FrontEndTemplates, TheMainMenuIsItsTable) {
  const DialogTemplate read = Read("Dialog0001");
  EXPECT_EQ(read.rect.right - read.rect.left, 496);
  EXPECT_EQ(read.rect.bottom - read.rect.top, 450);
  // Setting 0x20 on both sides takes that bit out of the comparison: 0x90000140 and 0x90000160
  // both pass.
  EXPECT_EQ(read.style | 0x20, 0x90000140u | 0x20);
  EXPECT_EQ(read.exStyle, 0x2000u);
  ExpectItems(read,
              {{0x0317, kClassButton, {57, 100, 196, 17}, kButton, kMark, "translateMainMenuGERFull"},
               {0x0217, kClassButton, {57, 140, 196, 17}, kButton, kMark, "translateMainMenuRUSFull"},
               {0x0117, kClassButton, {57, 180, 196, 17}, kButton, kMark, "translateMainMenuUSAFull"},
               {0x0003, kClassButton, {57, 220, 196, 17}, kButton, kMark, "translateMainMenuSkirmish"},
               {0x0002, kClassButton, {95, 260, 158, 17}, kButton, kMark, "translateMultiplayerLoad"},
               {0xFF04, kClassButton, {95, 299, 158, 17}, kButton, kMark, "translateMainMenuMultiplayer"},
               {0x0019, kClassButton, {95, 339, 158, 17}, kButton, kMark, "translateMainMenuEditor"},
               {0x0000, kClassButton, {140, 420, 170, 23}, kButton, kMark, "translatePlayerMenuBack"},
               {0x0015, kClassButton, {318, 420, 170, 23}, kButton, kMark, "translateMainMenuExit"}},
              true);
}

TEST(FrontEndTemplates, ThePlayerMenuHasItsItemsOnTheMainMenusGrid) {
  const DialogTemplate read = Read("Dialog0000");
  EXPECT_EQ(read.rect.right - read.rect.left, 496);
  EXPECT_EQ(read.rect.bottom - read.rect.top, 450);
  ExpectItems(read,
              {{0xFFFF, kClassStatic, {57, 80, 196, 14}, 0, 0, "translatePlayerMenuPlayersList"},
               {1240, kClassListBox, {57, 96, 196, 150}, 0, 0, nullptr},
               {0xFFFF, kClassStatic, {57, 260, 196, 14}, 0, 0, "translatePlayerMenuNewPlayer"},
               {1241, kClassEdit, {57, 276, 196, 17}, 0, 0, nullptr},
               {1366, kClassButton, {95, 339, 158, 17}, 0, 0, "translatePlayerMenuDeletePlayer"},
               {1, kClassButton, {140, 420, 170, 23}, 0, kMark, "translatePlayerMenuEnterTheGame"},
               {21, kClassButton, {318, 420, 170, 23}, 0, kMark, "translateMainMenuExit"}},
              false);
}

// Unlike the two menus above, these tables hold 0 for the mark on every row, buttons included, so
// a marked button in either template fails.
TEST(FrontEndTemplates, TheCampaignSelectionsTwoTemplatesAreTheirTable) {
  const struct {
    const char* name;
    std::vector<TItem> items;
  } cases[] = {
      {"#165",
       {{1, kClassButton, {87, 352, 170, 23}, 0, 0, "translateSelectCampaignOK"},
        {0x592, kClassStatic, {70, 77, 195, 14}, 0, 0, "translateSelectCampaignTitleCampaign"},
        {0x593, kClassListBox, {70, 93, 193, 120}, 0, 0, nullptr},
        {2, kClassButton, {140, 420, 171, 23}, 0, 0, "translatePlayerMenuBack"},
        {0xFFFF, kClassStatic, {70, 226, 192, 12}, 0, 0, "translateSelectCampaignSelectDifficulty"},
        {0x3F8, kClassComboBox, {70, 240, 116, 87}, 0, 0, nullptr},
        {21, kClassButton, {318, 420, 170, 23}, 0, 0, "translateMainMenuExit"}}},
      {"#15534",
       {{1, kClassButton, {87, 352, 170, 23}, 0, 0, "translateSelectCampaignOK"},
        {0x592, kClassStatic, {70, 77, 193, 14}, 0, 0, "translateSelectCampaignTitleCampaign"},
        {0x593, kClassListBox, {70, 93, 193, 78}, 0, 0, nullptr},
        {0x594, kClassEdit, {70, 172, 193, 94}, 0, 0, nullptr},
        {2, kClassButton, {140, 420, 170, 23}, 0, 0, "translatePlayerMenuBack"},
        {0xFFFF, kClassStatic, {70, 279, 192, 12}, 0, 0, "translateSelectCampaignSelectDifficulty"},
        {0x3F8, kClassComboBox, {70, 292, 116, 87}, 0, 0, nullptr},
        {21, kClassButton, {318, 420, 170, 23}, 0, 0, "translateMainMenuExit"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DialogTemplate read = Read(c.name);
    EXPECT_EQ(read.rect.right - read.rect.left, 494);
    EXPECT_EQ(read.rect.bottom - read.rect.top, 450);
    ExpectItems(read, c.items, false);
  }
  const DialogTemplate described = Read("#15534");
  // Guards the access to items[3] below, because a failed count inside ExpectItems does not end
  // this test.
  ASSERT_EQ(described.items.size(), 8u);
  const u32 description = described.items[3].style;
  // Comparing with the full mask requires both bits; a test for nonzero would pass with only one
  // of them.
  EXPECT_EQ(description & 0x0804u, 0x0804u) << "read-only, multi-line";
  EXPECT_NE(description & 0x00200000u, 0u) << "a vertical scroll bar";
}

}  // namespace front_end_templates_test
