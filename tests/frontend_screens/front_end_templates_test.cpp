// The front end's templates against their tables: every item's id, class, rectangle, style and
// extended style (the end-screen mark alone), and each dialog's size and styles as compiled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/dialog_template.h"
#include "ui/resource_table.h"

namespace front_end_templates_test {

struct TItem {
  u32 id;
  u32 classCode;
  UIRect rect;  // left, top, width, height
  u32 style, exStyle;
  const char* text;
};

// The styles the classes of the Parts' tables take. Every item is a visible child (0x50000000).
constexpr u32 kButton = 0x50010000;         // push button, tab stop
constexpr u32 kDefaultButton = 0x50010001;  // the default push button
constexpr u32 kLabel = 0x50020000;          // left-aligned static, group start
constexpr u32 kList = 0x50810001;           // bordered list box that notifies its selection
constexpr u32 kField = 0x50810000;          // bordered single-line edit
constexpr u32 kDescription = 0x50A10904;    // bordered read-only multi-line edit, wrapped, vertical bar
constexpr u32 kDropDown = 0x50010002;       // drop-down combo box
constexpr u32 kMark = 0x10;                 // the end-screen mark
constexpr u32 kScreenStyle = 0x90000140;    // visible pop-up, font, no frame

DialogTemplate Read(const char* name) {
  RegisterProgramResources();
  const CResourceEntry* entry = FindResource(kResourceTypeDialog, name);
  DialogTemplate read;
  if (entry == nullptr) return read;
  EXPECT_EQ(ReadDialogTemplate(entry->data, entry->size, &read), TemplateResult::Ok) << name;
  return read;
}

// The style word as the compiled template holds it: the reader clears bit 0x20, so a template
// must be looked at before the read to show that it never sets it.
u32 StoredStyle(const char* name) {
  RegisterProgramResources();
  const CResourceEntry* entry = FindResource(kResourceTypeDialog, name);
  if (entry == nullptr || entry->size < 16) return 0;
  auto word = [&](u32 at) {
    return u32(entry->data[at]) | u32(entry->data[at + 1]) << 8 | u32(entry->data[at + 2]) << 16 |
           u32(entry->data[at + 3]) << 24;
  };
  // The extended form opens with version 1 and 0xFFFF, then the help id and the extended style.
  const bool extended = word(0) == 0xFFFF0001u;
  return word(extended ? 12 : 0);
}

void ExpectItems(const DialogTemplate& read, const std::vector<TItem>& expected) {
  ASSERT_EQ(read.items.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const DialogTemplateItem& item = read.items[i];
    const TItem& want = expected[i];
    SCOPED_TRACE(want.id);
    EXPECT_EQ(item.id & 0xFFFF, want.id);
    EXPECT_EQ(item.classCode, want.classCode);
    EXPECT_EQ(item.rect.left, want.rect.left);
    EXPECT_EQ(item.rect.top, want.rect.top);
    EXPECT_EQ(item.rect.right - item.rect.left, want.rect.right);
    EXPECT_EQ(item.rect.bottom - item.rect.top, want.rect.bottom);
    EXPECT_EQ(item.style, want.style);
    EXPECT_EQ(item.exStyle, want.exStyle) << "the end-screen mark alone";
    if (want.text != nullptr) {
      EXPECT_TRUE(item.text == CNarrowString(want.text).ToWide());
    }
  }
}

TEST(FrontEndTemplates, TheMainMenuIsItsTable) {
  const DialogTemplate read = Read("Dialog0001");
  EXPECT_EQ(read.rect.right - read.rect.left, 496);
  EXPECT_EQ(read.rect.bottom - read.rect.top, 450);
  EXPECT_EQ(StoredStyle("Dialog0001"), kScreenStyle);
  EXPECT_EQ(read.style, kScreenStyle);
  EXPECT_EQ(read.exStyle, 0x2000u);
  ExpectItems(read,
              {{0x0317, kClassButton, {57, 100, 196, 17}, kButton, kMark, "translateMainMenuGERFull"},
               {0x0217, kClassButton, {57, 140, 196, 17}, kButton, kMark, "translateMainMenuRUSFull"},
               {0x0117, kClassButton, {57, 180, 196, 17}, kButton, kMark, "translateMainMenuUSAFull"},
               {0x0003, kClassButton, {57, 220, 196, 17}, kButton, kMark, "translateMainMenuSkirmish"},
               {0x0002, kClassButton, {95, 260, 158, 17}, kButton, kMark, "translateMultiplayerLoad"},
               {0xFF04, kClassButton, {95, 299, 158, 17}, kButton, kMark, "translateMainMenuMultiplayer"},
               {0x0019, kClassButton, {95, 339, 158, 17}, kButton, kMark, "translateMainMenuEditor"},
               {0x0011, kClassButton, {95, 379, 158, 17}, kButton, kMark, "translateMainMenuVideos"},
               {0x0000, kClassButton, {140, 420, 170, 23}, kButton, kMark, "translatePlayerMenuBack"},
               {0x0015, kClassButton, {318, 420, 170, 23}, kButton, kMark, "translateMainMenuExit"}});
}

TEST(FrontEndTemplates, ThePlayerMenuHasItsItemsOnTheMainMenusGrid) {
  const DialogTemplate read = Read("Dialog0000");
  EXPECT_EQ(read.rect.right - read.rect.left, 496);
  EXPECT_EQ(read.rect.bottom - read.rect.top, 450);
  EXPECT_EQ(StoredStyle("Dialog0000"), kScreenStyle);
  EXPECT_EQ(read.style, kScreenStyle);
  EXPECT_EQ(read.exStyle, 0x2000u) << "as the main menu";
  // Enter and Exit end the screen; the list, the field and Delete are the screen's own.
  ExpectItems(read,
              {{0xFFFF, kClassStatic, {57, 80, 196, 16}, kLabel, 0, "translatePlayerMenuPlayersList"},
               {1240, kClassListBox, {57, 96, 196, 150}, kList, 0, nullptr},
               {0xFFFF, kClassStatic, {57, 260, 196, 16}, kLabel, 0, "translatePlayerMenuNewPlayer"},
               {1241, kClassEdit, {57, 276, 196, 18}, kField, 0, nullptr},
               {1366, kClassButton, {95, 339, 158, 17}, kButton, 0, "translatePlayerMenuDeletePlayer"},
               {1, kClassButton, {140, 420, 170, 23}, kDefaultButton, kMark, "translatePlayerMenuEnterTheGame"},
               {21, kClassButton, {318, 420, 170, 23}, kButton, kMark, "translateMainMenuExit"}});
}

TEST(FrontEndTemplates, TheCampaignSelectionsTwoTemplatesAreTheirTable) {
  const struct {
    const char* name;
    std::vector<TItem> items;
  } cases[] = {
      {"#165",
       {{1, kClassButton, {87, 352, 170, 23}, kDefaultButton, 0, "translateSelectCampaignOK"},
        {0x592, kClassStatic, {70, 77, 195, 16}, kLabel, 0, "translateSelectCampaignTitleCampaign"},
        {0x593, kClassListBox, {70, 93, 193, 120}, kList, 0, nullptr},
        {2, kClassButton, {140, 420, 171, 23}, kButton, 0, "translatePlayerMenuBack"},
        {0xFFFF, kClassStatic, {70, 224, 192, 16}, kLabel, 0, "translateSelectCampaignSelectDifficulty"},
        {0x3F8, kClassComboBox, {70, 240, 116, 87}, kDropDown, 0, nullptr},
        {21, kClassButton, {318, 420, 170, 23}, kButton, 0, "translateMainMenuExit"}}},
      {"#15534",
       {{1, kClassButton, {87, 352, 170, 23}, kDefaultButton, 0, "translateSelectCampaignOK"},
        {0x592, kClassStatic, {70, 77, 193, 16}, kLabel, 0, "translateSelectCampaignTitleCampaign"},
        {0x593, kClassListBox, {70, 93, 193, 78}, kList, 0, nullptr},
        {0x594, kClassEdit, {70, 172, 193, 94}, kDescription, 0, nullptr},
        {2, kClassButton, {140, 420, 170, 23}, kButton, 0, "translatePlayerMenuBack"},
        {0xFFFF, kClassStatic, {70, 276, 192, 16}, kLabel, 0, "translateSelectCampaignSelectDifficulty"},
        {0x3F8, kClassComboBox, {70, 292, 116, 87}, kDropDown, 0, nullptr},
        {21, kClassButton, {318, 420, 170, 23}, kButton, 0, "translateMainMenuExit"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DialogTemplate read = Read(c.name);
    EXPECT_EQ(read.rect.right - read.rect.left, 494);
    EXPECT_EQ(read.rect.bottom - read.rect.top, 450);
    EXPECT_EQ(StoredStyle(c.name), kScreenStyle);
    EXPECT_EQ(read.style, kScreenStyle);
    EXPECT_EQ(read.exStyle, 0u);
    // The dialog's own procedure ends it: no button carries the end-screen mark.
    ExpectItems(read, c.items);
  }
  const DialogTemplate described = Read("#15534");
  ASSERT_EQ(described.items.size(), 8u);
  const u32 description = described.items[3].style;
  EXPECT_EQ(description & 0x0804u, 0x0804u) << "read-only, multi-line";
  EXPECT_NE(description & 0x00200000u, 0u) << "a vertical scroll bar";
}

}  // namespace front_end_templates_test
