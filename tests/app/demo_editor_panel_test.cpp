// The editor's tool panel on the demo data: its seven pages built in the object panel's tab
// control when the editor starts, their controls set from the editor's state, and the commands
// their buttons, lists and sliders post, carried out by the editor's next tick.
#include <gtest/gtest.h>

#include "demo_editor_fixture.h"
#include "editor/tool_panel.h"
#include "core/translation.h"
#include "hud/interface_manager.h"
#include "hud/interface_scheme.h"
#include "hud/interface_windows.h"
#include "hud/side_panels.h"
#include "support/interface_fonts.h"
#include "ui/skin_set.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/tab_control.h"

namespace {

class DemoEditorPanelTest : public demo_editor_test::DemoEditorTest {
 protected:
  void TearDown() override {
    DestroyInterfaceWindows(0);
    IInterfaceManager().SetDisplayModeSize(0, 0);
    SetUIScreenSize(0, 0);
    DemoEditorTest::TearDown();
  }
  // The editor started with its interface on a 1024 x 768 screen in the demo's skins, every
  // caption measured by glyphs of a fixed advance so the layout comes out in exact numbers.
  CEditorInterface* StartedPanel() {
    CEditorInterface* editor = StartedEditor();
    if (editor == nullptr) return nullptr;
    if (!LoadLanguageFiles()) return nullptr;
    SetUIScreenSize(1024, 768);
    IInterfaceManager().SetDisplayModeSize(1024, 768);
    ForgetInterfaceScheme();
    if (!UseInterfaceScheme("Default")) return nullptr;
    InterfaceState |= kStateObjectPanelShown;
    CreateEditorObjectPanel();
    return editor;
  }
  testing_support::ScopedFixedGlyphs glyphs;
  static CTabPage* Page(CEditorInterface& editor, i32 kind) { return editor.toolPanel.Page(kind); }
  template <class T>
  static T* Item(CEditorInterface& editor, i32 kind, i32 id) {
    CTabPage* page = Page(editor, kind);
    return page != nullptr ? dynamic_cast<T*>(page->GetItem(id)) : nullptr;
  }
  // A control's notification as the page sends it to the panel's window.
  static void Send(u32 message, i32 id, i32 value) {
    ASSERT_TRUE(ObjectPanelWindow);
    ObjectPanelWindow->SendMessage(message, u32(id), u32(value));
  }
};

TEST_F(DemoEditorPanelTest, TheStartBuildsSevenTabsWithTheirEnglishCaptions) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  CTabControl* tabs = EditorToolTabControl();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->GetTabCount(), 7);
  const char* captions[] = {"Textures", "Altitudes", "Objects", "Specials", "Tunnels", "Generator", "View"};
  for (i32 kind = 0; kind < kEditorTabCount; ++kind) {
    EXPECT_EQ(editor->toolPanel.TabIndex(kind), kind);
    EXPECT_STREQ(tabs->GetHeader(kind)->caption.ToNarrow().Text(), captions[kind]);
  }
}

}  // namespace
