// Production tab pages drawn with the demo data's interface on the GL device (software
// rendering): a page of ten demo records in 2 x 4 slots with captions, corner icons, right
// labels and marker bars, at the start and scrolled to its end by a right drag of a third of an
// item, the pointer held where the drag began; beside it a page of plain charge bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/translation.h"
#include "demo_data/demo_folder.h"
#include "demo_data/demo_interface.h"
#include "hud/tabs/production_tab.h"
#include "support/demo_interface_view.h"
#include "support/golden_image.h"
#include "support/interface_fonts.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "ui/dialog.h"
#include "ui/input_system.h"
#include "ui/skin.h"
#include "ui/tab_control.h"
#include "ui/ui_manager.h"
#include "ui_view/ui_view_scene.h"

namespace {

constexpr u32 kPixelsShown = 0x10000001;
constexpr u32 kControlPixels = 0x90000000;
constexpr i32 kPanelSkin = 166, kPageSkin = 167, kChargeBarSkin = 174, kMarkerBarSkin = 194;
constexpr i32 kHoldPositionIcon = 4, kLightsIcon = 5, kItemButtonSkin = 179;

// The units page's looks (captions, corner icons and marker bars) or the strike page's (plain
// bars), in two rows of four filled row by row.
class TRecordsPage : public CProductionTab {
 public:
  explicit TRecordsPage(i32 markerBars) : markerBars(markerBars) {}
  i32 WantsTooltips() override { return 1; }
  i32 HasLeftTexts() override { return 1; }
  i32 HasRightTexts() override { return 1; }
  i32 HasItemBars() override { return 1; }
  i32 UsesMarkerBars() override { return markerBars; }
  i32 HasCaptions() override { return markerBars; }
  i32 HasCornerIcons() override { return markerBars; }
  i32 UsesLeftCaptionStyle() override { return 0; }
  i32 GetWantedFillOrder() override { return 1; }
  i32 GetWantedRows() override { return 2; }
  i32 GetWantedColumns() override { return 4; }
  i32 GetItemMargin() override { return 0; }
  i32 GetBarSkin() override { return markerBars ? kMarkerBarSkin : kChargeBarSkin; }
  i32 GetItemButtonSkin() override { return kItemButtonSkin; }
  i32 markerBars;
};

CWideString Translated(const std::string& key) {
  CWideString text;
  EXPECT_TRUE(GetTranslation(text, key.c_str())) << key;
  return text;
}

std::string Golden(const char* name) { return testing_support::SourceTreePath("tests/hud/goldens/") + name; }

class ProductionTabGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::StartDemoInterface(view, data.Host()));
  }
  void TearDown() override {
    for (CDialog* host : hosts) {
      host->EndDialog(0);
      host->Release();
    }
    ClearTranslationTable();
    ResetVirtualFileSystem();
  }

  // A panel on the window stack holding a tab control whose only page is the new page.
  TRecordsPage* Host(const UIRect& r, i32 markerBars) {
    CDialog* host = new CDialog;
    hosts.push_back(host);
    EXPECT_EQ(host->Create(kPixelsShown, r, GetSkin(kPanelSkin)), 1);
    EXPECT_EQ(host->Run(nullptr, 0, 0, 0), 1);
    CTabControl* tabs = new CTabControl;
    EXPECT_EQ(tabs->Create(kControlPixels, UIRect{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4}, host, 0x6020, nullptr), 1);
    // The host took over the reference the control was made with.
    TRecordsPage* page = new TRecordsPage(markerBars);
    EXPECT_EQ(page->AddToTabControl(*tabs, 0, nullptr, nullptr, GetSkin(kPageSkin), nullptr), 1);
    page->Release();  // the tab control holds it
    return page;
  }

  // Ten items of the demo's five unit records, named and described by the language tables.
  static void Fill(TRecordsPage& page) {
    const char* records[] = {"TANK", "ARMOUREDCAR", "ARTILLERY", "ENEMYTANK", "SQUAD"};
    for (i32 i = 0; i < 10; ++i) {
      const std::string record = records[i % 5];
      const CWideString count = CWideString(std::u16string(1, char16_t(u'0' + i % 4)).c_str());
      const i32 n = page.AddItem(Translated("translate" + record), Translated("translateDescription" + record), CWideString(),
                                 count, i < 5 ? Translated("translate" + record) : CWideString(), i != 3, -1, -1,
                                 i % 3 == 0 ? kHoldPositionIcon : -1, i % 2 == 0 ? kLightsIcon : -1);
      page.items.barFlags[size_t(n)] = i % 2 == 0;
      page.items.barMaxima[size_t(n)] = 100;
      page.items.barPositions[size_t(n)] = 10 * (i + 1);
      if (page.UsesMarkerBars()) page.items.markers[size_t(n)].maximum = 100;
    }
    page.RecreateItemBars();
    if (page.UsesMarkerBars()) {
      for (i32 item : {0, 2, 8}) {
        for (i32 value : {0, 45, 100}) page.AddItemMarker(item, value);
      }
    }
    page.requestedFirstItem = 0;
    page.LayoutVisibleItems();
  }

  testing_support::TempFolder data;
  ui_view::CUIView view;
  std::vector<CDialog*> hosts;
};

TEST_F(ProductionTabGoldenTest, ARecordsPageAtTheStartAndDraggedToItsEnd) {
  TRecordsPage* records = Host(UIRect{8, 200, 440, 400}, 1);
  TRecordsPage* charges = Host(UIRect{448, 200, 632, 400}, 0);
  Fill(*records);
  Fill(*charges);
  ASSERT_EQ(records->visibleSlots, 8);
  // The marker bar names its marker image, which has a size of its own.
  const u32* markerImage = GetSkin(kMarkerBarSkin)->FindPartProperty(0, 2);
  ASSERT_NE(markerImage, nullptr);
  EXPECT_EQ(*markerImage, 234u);
  EXPECT_GT(GetSkin(234)->fixedWidth, 0);
  EXPECT_GT(GetSkin(kChargeBarSkin)->fixedHeight, 0);
  ASSERT_EQ(records->fillOrder, 0) << "rows of four, scrolled up and down";
  view.DrawFrame(false);  // the first animated button of a run's first frame is drawn black
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("production_page_start.png"), view.Capture()));

  // A right drag upwards by a third of an item's width: the window moves one row on.
  const i32 x = 200, y = 300, third = records->itemWidth / 3;
  const u32 right = kInputRightButton;
  records->GetCursor(x, y, right);
  records->GetCursor(x, y - 8, right);  // far enough to start the drag
  EXPECT_EQ(records->GetCursor(x, y - 8 - third, right), 2);
  EXPECT_EQ(records->firstVisibleItem, 4);
  EXPECT_EQ(InputCursorPos.y, (y - 8) * 8) << "the pointer stays where the drag began";
  records->GetCursor(x, y - 8, 0);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("production_page_end.png"), view.Capture()));
}

}  // namespace
