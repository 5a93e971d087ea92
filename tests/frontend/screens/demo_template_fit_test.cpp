// The demo skin set against the front end's own game setup page: the labels, whose template
// rows are shorter than a line of the demo font, are made one line high; every check box's box
// and caption fit the box's row, so that nothing is cut at the bottom or lies on the controls
// below.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/file_system.h"
#include "core/translation.h"
#include "demo_data/demo_folder.h"
#include "demo_data/demo_interface.h"
#include "support/interface_fonts.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"
#include "ui/resource_table.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"
#include "ui_view/ui_view_scene.h"

namespace demo_template_fit_test {

// The skins the dialog factory gives items without one: statics, check boxes and the
// check boxes' captions.
constexpr i32 kStaticSkin = 2, kCheckBoxSkin = 4, kCaptionSkin = 123;
constexpr const char* kSetupPage = "Dialog0003";

i32 LineHeight(i32 skin) {
  const CSkin* s = GetSkin(skin);
  const CUIFont* font = s != nullptr ? s->GetPartFont(0) : nullptr;
  return font != nullptr ? font->lineHeight : 0;
}

class DemoTemplateFitTest : public ::testing::Test {
 protected:
  // The demo's texts and files leave with the test, for the suites' tests without them.
  void TearDown() override {
    ClearTranslationTable();
    ResetVirtualFileSystem();
  }
};

TEST_F(DemoTemplateFitTest, TheSetupPagesLabelsAndCheckBoxesFitTheirRows) {
  testing_support::TempFolder data;
  demo_data::DemoFolderOptions options;
  options.source = testing_support::SourceTreePath("data/demo");
  options.data = data.Host();
  std::string error;
  ASSERT_TRUE(demo_data::WriteDemoFolder(options, error)) << error;
  testing_support::PinInstalledFonts();
  ResetVirtualFileSystem();
  ui_view::CUIView view;
  ASSERT_TRUE(view.Start()) << view.FailureReason();
  ASSERT_TRUE(view.LoadInterface(data.Host(), demo_data::kDemoSkinSet)) << view.FailureReason();
  RegisterProgramResources();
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
    } else if (item.classCode == kClassButton && ((item.style & 0xF) == 2 || (item.style & 0xF) == 3)) {
      ++checkBoxes;
      EXPECT_LE(boxHeight, row) << "the box runs out of its row onto the controls below";
      EXPECT_LE(captionLine, row) << "the caption is cut at its bottom";
    }
  }
  EXPECT_EQ(labels, 8) << "game type, map, the four option labels, players and races";
  EXPECT_EQ(checkBoxes, 1) << "random positions";

  // Built, the page's option labels (12 units at 58 and below) hold a whole line and still end
  // above the option's combo box 15 units below their top.
  CRefPtr<CDialog> built;
  built.Attach(new CDialog);
  ASSERT_NE(built->LoadFromResource(kSetupPage, nullptr), 0u);
  for (i32 id : {1357, 1358, 1359, 1360}) {
    const CUIElement* label = built->GetItem(id);
    ASSERT_NE(label, nullptr) << id;
    EXPECT_GE(label->rect.bottom - label->rect.top, labelLine) << id;
    EXPECT_LE(label->rect.bottom - label->rect.top, i32(15 * UIScaleY)) << id;
  }
}

}  // namespace demo_template_fit_test
