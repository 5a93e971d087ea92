// The interface bar's money field with the demo's skin set, fonts and texts, on the two screens
// the demo is played on: the largest money texts the demo's games reach show whole inside the
// field's frame, which would otherwise cut their first and last digits.
#include <gtest/gtest.h>

#include <string>

#include "core/file_system.h"
#include "core/translation.h"
#include "demo_data/demo_folder.h"
#include "demo_data/demo_interface.h"
#include "hud/interface_bar.h"
#include "hud/game_interface_status_displays.h"
#include "support/demo_interface_view.h"
#include "support/interface_fonts.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"
#include "ui_view/ui_view_scene.h"

namespace demo_bar_fields_fit_test {

// The demo's games give each player a bank of 100000 (Skirmish.s, DemoBattle.s); a depot
// stores 2000 more (records.txt), and money fills what the stores hold.
constexpr i32 kDemoBank = 100000, kDepotStore = 2000;

class DemoBarFieldsFitTest : public ::testing::Test {
 protected:
  void LoadDemoInterface() {
    ASSERT_TRUE(testing_support::StartDemoInterface(view, data.Host()));
  }
  void TearDown() override {
    SetUIScreenSize(0, 0);
    FreeSkinSet();
    ClearTranslationTable();
    ResetVirtualFileSystem();
  }

  testing_support::TempFolder data;
  ui_view::CUIView view;
};

TEST_F(DemoBarFieldsFitTest, TheLargestMoneyTextsShowWholeInTheMoneyField) {
  ASSERT_NO_FATAL_FAILURE(LoadDemoInterface());
  const struct {
    i32 money, capacity;
  } texts[] = {
      {10000, kDemoBank},                            // the skirmish's start
      {kDemoBank, kDemoBank},                        // a full bank
      {kDemoBank + kDepotStore, kDemoBank + kDepotStore},  // and a full depot
  };
  for (const auto& screen : {UIRect{0, 0, 640, 480}, UIRect{0, 0, 1024, 768}}) {
    SCOPED_TRACE(testing::Message() << screen.right << " x " << screen.bottom);
    SetUIScreenSize(screen.right, screen.bottom);
    ASSERT_EQ(LoadSkinSet(demo_data::kDemoSkinSet), SkinSetResult::Ok);
    const CSkin* skin = GetSkin(kBarFieldSkin);
    ASSERT_NE(skin, nullptr);
    CUIFont* font = skin->GetPartFont(0);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(skin->GetPart(0), nullptr);
    const UIRect frame = SkinPartInsets(*skin->GetPart(0));
    const i32 room = InterfaceBarFieldWidth() - frame.left - frame.right;
    for (const auto& t : texts) {
      const CWideString text = FormatMoneyText(t.money, t.capacity);
      SCOPED_TRACE(text.ToNarrow().Text());
      ASSERT_NE(text.FindChar(u'/'), -1) << "no money format in the demo's language table";
      const i32 width = MeasureRichTextCore(text.Text(), text.Length(), 0, font, nullptr, nullptr, nullptr).width;
      EXPECT_LE(width, room);
    }
  }
}

}  // namespace demo_bar_fields_fit_test
