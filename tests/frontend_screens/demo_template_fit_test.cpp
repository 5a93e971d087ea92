// The demo skin set and texts against the program's own pages: every text of every template
// shows whole at every screen size; on the game setup page the labels' rows hold a line of the
// demo font and end above the controls below them, and every check box's box and caption fit
// the box's row, so that nothing is cut at the bottom or lies on the controls below; the map titles, the fixed choices of the setup page and the
// rooms and the races' default player names on the statistics screen show whole; the options
// pages' labels lie clear of their sliders and their group captions within their frames.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/translation.h"
#include "demo_data/demo_folder.h"
#include "demo_data/demo_interface.h"
#include "support/demo_interface_view.h"
#include "support/interface_fonts.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"
#include "ui/list_box.h"
#include "ui/resource_table.h"
#include "ui/rich_text_measure.h"
#include "ui/scroll_bar.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/text_fit.h"
#include "ui/ui_manager.h"
#include "ui/ui_font.h"
#include "ui_view/ui_view_scene.h"

namespace demo_template_fit_test {

// The skins the dialog factory gives items without one: statics, check boxes and the
// check boxes' captions.
constexpr i32 kStaticSkin = 2, kCheckBoxSkin = 4, kCaptionSkin = 123;
constexpr const char* kSetupPage = "Dialog0003";
// The setup page's map list and its first row's participant and race boxes; the same in the
// host's and the joining player's rooms; the combo boxes' field skin and the list rows' skin.
constexpr i32 kMapList = 1297, kFirstPlayerBox = 1325, kFirstRaceBox = 1342;
constexpr const char *kHostRoom = "DialogFF06", *kJoinRoom = "DialogFF07";
constexpr i32 kRoomMapList = 0x511, kRoomFirstPlayerBox = 0x52D, kRoomFirstRaceBox = 0x53E;
constexpr i32 kFieldSkin = 54, kRowSkin = 22;
constexpr const char *kRandomRace = "translateChooseRaceRandom", *kNobody = "translateInterfacePlayerNone";

i32 LineHeight(i32 skin) {
  const CSkin* s = GetSkin(skin);
  const CUIFont* font = s != nullptr ? s->GetPartFont(0) : nullptr;
  return font != nullptr ? font->lineHeight : 0;
}

class DemoTemplateFitTest : public ::testing::Test {
 protected:
  // The demo data written and its skin set, fonts and texts loaded, as the game loads them.
  void LoadDemoInterface() {
    ASSERT_TRUE(testing_support::StartDemoInterface(view, data.Host()));
    RegisterProgramResources();
  }
  // The demo's texts and files leave with the test, for the suites' tests without them.
  void TearDown() override {
    ClearTranslationTable();
    ResetVirtualFileSystem();
  }

  testing_support::TempFolder data;
  ui_view::CUIView view;
};

TEST_F(DemoTemplateFitTest, TheSetupPagesLabelsAndCheckBoxesFitTheirRows) {
  ASSERT_NO_FATAL_FAILURE(LoadDemoInterface());
  const CResourceEntry* entry = FindResource(kResourceTypeDialog, kSetupPage);
  ASSERT_NE(entry, nullptr);
  DialogTemplate page;
  ASSERT_EQ(ReadDialogTemplate(entry->data, entry->size, &page), TemplateResult::Ok);

  const i32 labelLine = LineHeight(kStaticSkin), captionLine = LineHeight(kCaptionSkin);
  ASSERT_GT(labelLine, 0);
  ASSERT_GT(captionLine, 0);
  const CSkin* box = GetSkin(kCheckBoxSkin);
  ASSERT_NE(box, nullptr);
  const i32 boxHeight = box->fixedHeight < 0 ? -box->fixedHeight : box->fixedHeight;
  i32 labels = 0, checkBoxes = 0;
  for (const DialogTemplateItem& item : page.items) {
    // Template rows in pixels of the screen the skins are drawn for, as the fonts are.
    const i32 row = i32(float(item.rect.bottom - item.rect.top) * UIScaleY);
    SCOPED_TRACE(testing::Message() << "item " << item.id << " at " << item.rect.top << ", row " << row);
    if (item.classCode == kClassStatic) {
      ++labels;
      EXPECT_LE(labelLine, row) << "a label's line is cut at its bottom";
    } else if (item.classCode == kClassButton && ((item.style & 0xF) == 2 || (item.style & 0xF) == 3)) {
      ++checkBoxes;
      EXPECT_LE(boxHeight, row) << "the box runs out of its row onto the controls below";
      EXPECT_LE(captionLine, row) << "the caption is cut at its bottom";
    }
  }
  EXPECT_EQ(labels, 8) << "game type, map, the four option labels, players and races";
  EXPECT_EQ(checkBoxes, 1) << "random positions";

  // Built, the page's option labels hold a whole line and still end above the option's combo
  // box below them.
  CRefPtr<CDialog> built;
  built.Attach(new CDialog);
  ASSERT_NE(built->LoadFromResource(kSetupPage, nullptr), 0u);
  for (i32 id : {1357, 1358, 1359, 1360}) {
    const CUIElement* label = built->GetItem(id);
    const CUIElement* choice = built->GetItem(id - 1357 + 1118);
    ASSERT_NE(label, nullptr) << id;
    ASSERT_NE(choice, nullptr) << id;
    EXPECT_GE(label->rect.bottom - label->rect.top, labelLine) << id;
    EXPECT_LE(label->rect.bottom, choice->rect.top) << id;
  }
}

// The titles of the demo's maps, as their mission lines give them.
std::vector<std::string> DemoMapTitles() {
  std::vector<std::string> titles;
  for (const char* source : demo_data::kDemoMissionSources) {
    std::istringstream lines(
        testing_support::TempFolder::ReadText(testing_support::SourceTreePath("data/demo/") + source));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("mission ", 0) != 0) continue;
      const size_t title = line.find(' ', 8);
      if (title != std::string::npos) titles.push_back(line.substr(title + 1));
    }
  }
  return titles;
}

CWideString Wide(const std::string& text) { return CNarrowString(text.c_str()).ToWide(); }

i32 TextWidth(CUIFont* font, const CWideString& text) {
  return MeasureRichTextCore(text.Text(), text.Length(), 0, font, nullptr, nullptr, nullptr).width;
}

CRefPtr<CDialog> BuildPage(const char* page) {
  CRefPtr<CDialog> built;
  built.Attach(new CDialog);
  if (built->LoadFromResource(page, nullptr) == 0) built.Release();
  return built;
}

// Built, the setup page's and the host room's map lists show every demo map's whole title
// without a horizontal bar, and the participant and race boxes of the setup page and both
// rooms show their fixed entries whole in their edits.
TEST_F(DemoTemplateFitTest, TheMapTitlesAndTheFixedChoicesShowWhole) {
  ASSERT_NO_FATAL_FAILURE(LoadDemoInterface());
  const std::vector<std::string> titles = DemoMapTitles();
  ASSERT_EQ(titles.size(), std::size(demo_data::kDemoMissionSources));
  const CSkin* rows = GetSkin(kRowSkin);
  CUIFont* rowFont = rows != nullptr ? rows->GetPartFont(0) : nullptr;
  ASSERT_NE(rowFont, nullptr);
  const struct {
    const char* page;
    i32 id;
  } lists[] = {{kSetupPage, kMapList}, {kHostRoom, kRoomMapList}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.page);
    CRefPtr<CDialog> built = BuildPage(list.page);
    ASSERT_TRUE(built);
    auto* maps = dynamic_cast<CListBox*>(built->GetItem(list.id));
    ASSERT_NE(maps, nullptr);
    for (const std::string& title : titles) maps->AddString(Wide(title), 0);
    UIRect client{};
    maps->GetClientRect(&client);
    EXPECT_EQ(maps->GetHorizontalBar(), nullptr) << "a title is wider than the list";
    for (const std::string& title : titles) EXPECT_LE(TextWidth(rowFont, Wide(title)), client.Width()) << title;
  }

  const CSkin* field = GetSkin(kFieldSkin);
  CUIFont* font = field != nullptr ? field->GetPartFont(0) : nullptr;
  ASSERT_NE(font, nullptr);
  const struct {
    const char* page;
    i32 id;
    const char* key;
  } choices[] = {{kSetupPage, kFirstRaceBox, kRandomRace},   {kSetupPage, kFirstPlayerBox, kNobody},
                 {kHostRoom, kRoomFirstRaceBox, kRandomRace}, {kHostRoom, kRoomFirstPlayerBox, kNobody},
                 {kJoinRoom, kRoomFirstRaceBox, kRandomRace}};
  for (const auto& choice : choices) {
    SCOPED_TRACE(testing::Message() << choice.page << " " << choice.id << " " << choice.key);
    CRefPtr<CDialog> built = BuildPage(choice.page);
    ASSERT_TRUE(built);
    auto* box = dynamic_cast<CComboBox*>(built->GetItem(choice.id));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetEdit(), nullptr);
    const CWideString text = Translate(choice.key);
    ASSERT_FALSE(text == Wide(choice.key)) << "no text in the demo's language table";
    UIRect edit{};
    box->GetEdit()->GetClientRect(&edit);
    EXPECT_LE(TextWidth(font, text), edit.Width());
  }
}

// The statistics screen's player list gives a name what one fifth of the 640-pixel design
// leaves beside the badge, a square of the row's height (at least 32 design pixels), and a gap
// of 2: each race's default player name, which a computer player shows, fits that room whole.
TEST_F(DemoTemplateFitTest, TheRacesDefaultPlayerNamesFitTheStatisticsPlayerList) {
  ASSERT_NO_FATAL_FAILURE(LoadDemoInterface());
  const CSkin* text = GetSkin(kStaticSkin);
  CUIFont* font = text != nullptr ? text->GetPartFont(0) : nullptr;
  ASSERT_NE(font, nullptr);
  const i32 room = i32(640 * UIScaleX) / 5 - i32(32 * UIScaleY) - 2;
  for (const char* key : {"translatePlayerNameNorth", "translatePlayerNameSouth"}) {
    const CWideString name = Translate(key);
    ASSERT_FALSE(name == Wide(key)) << key << ": no text in the demo's language table";
    EXPECT_LE(TextWidth(font, name), room) << key;
  }
}

bool Overlap(const UIRect& a, const UIRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Built with the demo fonts, the options pages' labels, a line high, end above the sliders they
// name, which would otherwise be drawn over their lower half, and every group's caption ends
// within its frame.
TEST_F(DemoTemplateFitTest, TheOptionsPagesLabelsLieClearOfTheirSlidersAndCaptionsInTheirFrames) {
  ASSERT_NO_FATAL_FAILURE(LoadDemoInterface());
  for (const char* page : {"#15541", "#15521", "#15524"}) {
    SCOPED_TRACE(page);
    CRefPtr<CDialog> built = BuildPage(page);
    ASSERT_TRUE(built);
    std::vector<const CUIElement*> labels, sliders;
    for (i32 i = 0; i < built->GetChildCount(); ++i) {
      const CUIElement* child = built->GetChild(i);
      if (dynamic_cast<const CStatic*>(child) != nullptr) labels.push_back(child);
      if (dynamic_cast<const CTrackBar*>(child) != nullptr) sliders.push_back(child);
    }
    EXPECT_FALSE(labels.empty());
    EXPECT_FALSE(sliders.empty());
    i32 groups = 0;
    for (i32 i = 0; i < built->GetChildCount(); ++i) {
      CUIElement* group = built->GetChild(i);
      bool framed = false;
      for (i32 k = 0; group != nullptr && k < 5; ++k) framed = framed || dynamic_cast<CGroupBoxPiece*>(group->GetChild(k));
      const CUIElement* caption = framed ? dynamic_cast<CTextControl*>(group->GetChild(0)) : nullptr;
      if (caption == nullptr) continue;
      ++groups;
      EXPECT_LE(caption->rect.right, group->rect.right) << "a group's caption runs out of its frame at " << group->rect.top;
    }
    EXPECT_GT(groups, 0);
    for (const CUIElement* label : labels)
      for (const CUIElement* slider : sliders)
        EXPECT_FALSE(Overlap(label->rect, slider->rect))
            << "label at " << label->rect.top << ".." << label->rect.bottom << ", slider from " << slider->rect.top;
  }
}

// Every template of the program built with the demo's skins, fonts and texts at each screen
// size the game offers shows every text whole within its control (an edit field a whole line)
// and no text as a raw translation key.
TEST_F(DemoTemplateFitTest, EveryTemplateShowsItsTextsWholeAtEveryScreenSize) {
  ASSERT_NO_FATAL_FAILURE(LoadDemoInterface());
  const std::vector<const CResourceEntry*> templates = ListResources(kResourceTypeDialog);
  ASSERT_GE(templates.size(), 40u);
  const struct {
    i32 width, height;
  } screens[] = {{640, 480}, {800, 600}, {1024, 768}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(testing::Message() << screen.width << " x " << screen.height);
    CUIManager::Shutdown();
    SetUIScreenSize(screen.width, screen.height);
    ASSERT_NE(CUIManager::Startup(demo_data::kDemoSkinSet), 0);
    i32 texts = 0;
    for (const CResourceEntry* entry : templates) {
      CNarrowString name;
      if (entry->numbered) name.Format("#%u", entry->id);
      else name = entry->name;
      CRefPtr<CDialog> built = BuildPage(name.Text());
      if (!built) continue;
      CTextCheck check;
      CheckTextsOf(built.Get(), &check);
      texts += check.texts;
      for (const CTextFault& fault : check.faults) {
        const auto* control = dynamic_cast<const CControl*>(fault.element);
        ADD_FAILURE() << name.Text() << " control " << (control != nullptr ? control->GetId() : -1) << " \""
                      << fault.text.ToNarrow().Text() << "\"" << (fault.raw ? " raw" : "") << " needs " << fault.width
                      << " x " << fault.height << ", has " << fault.client.Width() << " x " << fault.client.Height();
      }
    }
    EXPECT_GT(texts, 250);
  }
}

}  // namespace demo_template_fit_test
