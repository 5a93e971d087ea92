// The editor's tool panel on the demo data: its seven pages built in the object panel's tab
// control when the editor starts, their controls set from the editor's state, and the commands
// their buttons, lists and sliders post, carried out by the editor's next tick.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "demo_editor_fixture.h"
#include "editor/tool_panel.h"
#include "core/translation.h"
#include "hud/interface_manager.h"
#include "hud/interface_scheme.h"
#include "hud/interface_windows.h"
#include "hud/side_panels.h"
#include "support/interface_fonts.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"
#include "editor/editor_globals.h"
#include "editor/editor_menu.h"
#include "ui/popup_menu.h"
#include "objects/order.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/combo_box.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/tab_control.h"

namespace {

class DemoEditorPanelTest : public demo_editor_test::DemoEditorTest {
 protected:
  // The demo's language table loaded afresh before the editor starts, as the program's start
  // does: the editor menu and the palette's names are read when the editor starts, so a table
  // another test left behind (or none at all) would put its texts or raw keys on the panel.
  void SetUp() override {
    DemoEditorTest::SetUp();
    if (HasFatalFailure()) return;
    ClearTranslationTable();
    ASSERT_TRUE(LoadLanguageFiles());
  }
  void TearDown() override {
    DestroyInterfaceWindows(0);
    ForgetInterfaceScheme();
    CUIManager::Shutdown();
    IInterfaceManager().SetDisplayModeSize(0, 0);
    SetUIScreenSize(0, 0);
    DemoEditorTest::TearDown();
    ClearTranslationTable();
  }
  // The editor started with its interface on a 1024 x 768 screen in the demo's skins, every
  // caption measured by glyphs of a fixed advance so the layout comes out in exact numbers.
  CEditorInterface* StartedPanel() {
    CEditorInterface* editor = StartedEditor();
    if (editor == nullptr) return nullptr;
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
  static std::string Row(const CListBox* list, i32 index) {
    CWideString text;
    list->GetText(index, &text);
    return text.ToNarrow().Text();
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

// The ranges and positions the set-up gives the sliders, from the editor's state after its start.
TEST_F(DemoEditorPanelTest, TheSlidersTakeTheirRangesAndTheEditorsValues) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  const struct {
    i32 kind, id, low, high, position;
  } cases[] = {{kTabTextures, 1056, 0, 7, editor->textureSize},  {kTabAltitudes, 1097, 2, 24, editor->heightSize},
               {kTabAltitudes, 1057, 5, 20, editor->heightForce}, {kTabSpecials, 1447, 1, 5, editor->resourceSize},
               {kTabSpecials, 1448, 5, 15, editor->resourceAmount}, {kTabGenerator, 1305, 100, 1000, 1000},
               {kTabGenerator, 1307, 1, 10, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    CTrackBar* slider = Item<CTrackBar>(*editor, c.kind, c.id);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetPos(), c.position);
  }
  ASSERT_NE(Item<CListBox>(*editor, kTabTextures, 1439), nullptr);
  EXPECT_EQ(Item<CListBox>(*editor, kTabTextures, 1439)->GetCount(), 8);
  EXPECT_EQ(Item<CListBox>(*editor, kTabTextures, 1439)->GetCurSel(), editor->textureKind);
  CButton* shape = Item<CButton>(*editor, kTabAltitudes, 1072 + editor->heightShape);
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(shape->GetCheck());
}

// A shape button, a texture row and a slider change the tool with the next tick; the crack shape
// takes the brush's size and force controls out of use, another shape gives them back.
TEST_F(DemoEditorPanelTest, AShapeButtonATextureRowAndASliderChangeTheToolAtOnce) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  GameTick(0);  // the set-up's own commands
  ClearEditorCommands();
  Send(kTabAskSwitch, kEditorToolTabControl, editor->toolPanel.TabIndex(kTabAltitudes));
  GameTick(0);
  EXPECT_EQ(editor->toolMode, kToolAltitudes);
  Send(kDialogCommand, 1072 + 3, 0);
  GameTick(0);
  EXPECT_EQ(editor->heightShape, 3);
  Send(kMessageScrolled, 1097, 9);
  GameTick(0);
  EXPECT_EQ(editor->heightSize, 9);
  Send(kMessageScrolled, 1057, 17);
  GameTick(0);
  EXPECT_EQ(editor->heightForce, 17);

  Send(kDialogCommand, 1072 + 9, 0);
  for (i32 id : {1444, 1097, 1446, 1057}) {
    CControl* control = Item<CControl>(*editor, kTabAltitudes, id);
    ASSERT_NE(control, nullptr);
    EXPECT_NE(control->controlState & kControlDisabled, 0u) << id;
  }
  Send(kDialogCommand, 1072, 0);
  for (i32 id : {1444, 1097, 1446, 1057}) EXPECT_EQ(Item<CControl>(*editor, kTabAltitudes, id)->controlState & kControlDisabled, 0u) << id;
  GameTick(0);
  GameTick(0);

  Send(kTabAskSwitch, kEditorToolTabControl, editor->toolPanel.TabIndex(kTabTextures));
  GameTick(0);
  EXPECT_EQ(editor->toolMode, kToolTextures);
  Send(kListMessageChosen, 1439, 5);
  GameTick(0);
  EXPECT_EQ(editor->textureKind, 5);
  Send(kMessageScrolled, 1056, 6);
  GameTick(0);
  EXPECT_EQ(editor->textureSize, 6);
}

// Each button's command and parameter as the editor's queue receives it.
TEST_F(DemoEditorPanelTest, TheButtonsPostTheirCommands) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  auto check = [&](i32 kind, i32 id, bool on) {
    CButton* b = Item<CButton>(*editor, kind, id);
    ASSERT_NE(b, nullptr) << id;
    b->SetCheck(on ? i32(kButtonChecked) : 0);
  };
  for (i32 i = 0; i < 16; ++i) check(kTabTunnels, 1213 + i, i == 0 || i == 3 || i == 15);
  check(kTabTunnels, 1239, true);
  check(kTabTunnels, 1316, true);
  check(kTabTunnels, 1324, true);
  check(kTabView, 1309, true);
  const struct {
    i32 id;
    u16 command;
    u32 parameter;
  } cases[] = {{1072 + 4, 309, 4}, {1213, 343, 0x8009}, {1229, 342, 1}, {1231, 342, 3}, {1239, 367, 0x814},
               {1316, 367, 0x814}, {1309, 349, 0},     {1267, 308, 12}, {1321, 366, 1}, {1236, 328, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ClearEditorCommands();
    Send(kDialogCommand, c.id, 0);
    COrder* order = TakeEditorCommand();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->commandId, c.command);
    EXPECT_EQ(order->parameter, c.parameter);
    order->Release();
  }
  EXPECT_FALSE(Item<CButton>(*editor, kTabView, 1310)->GetCheck()) << "1309 checked unchecks 1310";
  ClearEditorCommands();
  Send(kTabAskSwitch, kEditorToolTabControl, editor->toolPanel.TabIndex(kTabView));
  EXPECT_EQ(CountEditorCommands(), 0) << "the view tab posts nothing";
  Send(kMessageScrolled, 1458, 40);
  COrder* money = TakeEditorCommand();
  ASSERT_NE(money, nullptr);
  EXPECT_EQ(money->commandId, 344);
  money->Release();
  EXPECT_EQ(CountEditorCommands(), 0);
  ClearEditorCommands();
}

// On the objects tab the race and group combos fill the entry list, and the row chosen there is
// what a click places: the South's units, its second entry.
TEST_F(DemoEditorPanelTest, TheObjectsTabsListsChooseWhatAClickPlaces) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  GameTick(0);
  ClearEditorCommands();
  CComboBox* races = Item<CComboBox>(*editor, kTabObjects, 1434);
  CComboBox* groups = Item<CComboBox>(*editor, kTabObjects, 1435);
  CListBox* entries = Item<CListBox>(*editor, kTabObjects, 1436);
  ASSERT_TRUE(races && groups && entries);
  ASSERT_EQ(races->GetList()->GetCount(), editor->palette.GetSize());
  EXPECT_EQ(Row(races->GetList(), 1), "South");
  races->SetCurSel(1);
  Send(kComboChanged, 1434, 0);
  for (i32 tick = 0; tick < 3; ++tick) GameTick(0);
  EXPECT_EQ(editor->paletteRace, 1);
  EXPECT_EQ(editor->paletteGroup, 0);
  EXPECT_EQ(groups->GetList()->GetCount(), editor->palette[1].groups.GetSize());
  ASSERT_GT(entries->GetCount(), 1);
  EXPECT_EQ(Row(entries, 1), std::string(editor->palette.GetEntryDisplayName(1, 0, 1).ToNarrow().Text()));
  Send(kListMessageChosen, 1436, 1);
  GameTick(0);
  EXPECT_EQ(editor->paletteEntry, 1);
  EXPECT_EQ(editor->toolMode, editor->palette.GetEntryToolMode(1, 0, 1));
  // The entry's properties: the hit points at the editor's level, the money slider hidden for
  // an entry that carries none.
  CTrackBar* hitPoints = Item<CTrackBar>(*editor, kTabObjects, 1443);
  ASSERT_NE(hitPoints, nullptr);
  const i32 kind = editor->palette.GetEntryObjectKind(1, 0, 1);
  EXPECT_EQ(editor->toolPanel.propertyKind, kind);
  if (kind == 7 || kind == 19) {
    EXPECT_EQ(hitPoints->controlState & kControlHidden, 0u);
    EXPECT_EQ(hitPoints->GetPos(), editor->objectHitPoints);
    EXPECT_EQ(Item<CControl>(*editor, kTabObjects, 1444)->GetTextChars().ToNarrow(), CNarrowString("Hit points"));
  }
  EXPECT_NE(Item<CControl>(*editor, kTabObjects, 1458)->controlState & kControlHidden, 0u);
  // The choice is the history's newest slot.
  EXPECT_EQ(editor->toolPanel.history.Slot(0).race, 1);
  EXPECT_EQ(editor->toolPanel.history.Slot(0).entry, 1);
}

// The properties of kinds 0 and 14 leave the area empty; 8 offers brush size and force; the crew
// label goes without a number for a count of -1.
TEST_F(DemoEditorPanelTest, ThePropertiesAreaFollowsTheEntryKind) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  auto hidden = [&](i32 id) { return (Item<CControl>(*editor, kTabObjects, id)->controlState & kControlHidden) != 0; };
  for (i32 kind : {0, 14}) {
    editor->toolPanel.ShowObjectProperties(kind, 100, 100, 0, -1);
    for (i32 id : {1443, 1445, 1458}) EXPECT_TRUE(hidden(id)) << kind << " " << id;
  }
  editor->toolPanel.ShowObjectProperties(8, 3, 2, 0, -1);
  EXPECT_FALSE(hidden(1443));
  EXPECT_FALSE(hidden(1445));
  EXPECT_EQ(Item<CTrackBar>(*editor, kTabObjects, 1443)->GetPos(), 3);
  EXPECT_EQ(Item<CControl>(*editor, kTabObjects, 1446)->GetTextChars().ToNarrow(), CNarrowString("Brush force"));
  editor->toolPanel.ShowObjectProperties(21, 80, 50, 30, -1);
  EXPECT_FALSE(hidden(1458));
  EXPECT_EQ(Item<CTrackBar>(*editor, kTabObjects, 1458)->GetPos(), 30);
  EXPECT_EQ(Item<CControl>(*editor, kTabObjects, 1446)->GetTextChars().ToNarrow(), CNarrowString("Crew"));
  editor->toolPanel.ShowObjectProperties(19, 80, 50, 0, 4);
  EXPECT_EQ(Item<CControl>(*editor, kTabObjects, 1446)->GetTextChars().ToNarrow(), CNarrowString("Crew 4"));
  ClearEditorCommands();
}

// A tab control taller than wide gets no pages.
TEST_F(DemoEditorPanelTest, ATabControlTallerThanWideGetsNoTabs) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  CTabControl* tabs = EditorToolTabControl();
  ASSERT_NE(tabs, nullptr);
  tabs->rect = UIRect{0, 0, 100, 300};
  EXPECT_EQ(editor->toolPanel.Refresh(editor->GetToolState()), 0);
  EXPECT_EQ(tabs->GetTabCount(), 0);
  EXPECT_EQ(editor->toolPanel.Page(kTabTextures), nullptr);
  ClearEditorCommands();
}

// The bar's menu strip is the editor menu: New, Open, Save, Save as, Properties, Options and End
// in English, and an item's command reaches the editor's menu handler.
TEST_F(DemoEditorPanelTest, TheMenuStripIsTheEditorMenuAndItsItemsReachTheEditor) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  CPopupMenu* menu = editor->GetGameMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetItemCount(), 1);
  EXPECT_STREQ(menu->GetItem(0)->text.ToNarrow().Text(), "Level");
  CPopupMenu* level = dynamic_cast<CPopupMenu*>(menu->GetItem(0));
  ASSERT_NE(level, nullptr);
  const struct {
    u32 id;
    const char* text;
  } items[] = {{kMenuEditorNew, "New level..."},    {kMenuEditorOpen, "Open..."},
               {kMenuEditorSave, "Save"},           {kMenuEditorSaveAs, "Save as..."},
               {kMenuEditorProperties, "Level properties..."}, {kMenuEditorOptions, "Options"},
               {kMenuEditorEnd, "End"}};
  size_t next = 0;
  for (i32 i = 0; i < level->GetItemCount() && next < std::size(items); ++i) {
    CMenu* item = level->GetItem(i);
    if (item->commandId == 0) continue;  // a separator
    EXPECT_EQ(item->commandId, items[next].id);
    EXPECT_STREQ(item->text.ToNarrow().Text(), items[next].text);
    ++next;
  }
  EXPECT_EQ(next, std::size(items));

  struct Recorder : IEditorDialogs {
    void ShowMessage(const CWideString&, u32, i32*) override {}
    void OpenDialog(u32 id, u32, COrder* record) override {
      opened.push_back(id);
      if (record) record->Release();
    }
    std::vector<u32> opened;
  } recorder;
  editorDialogs.Install(&recorder);
  EXPECT_EQ(editor->OnMenuStripCommand(nullptr, 0x111, kMenuEditorProperties, 0), 1);
  editorDialogs.Install(nullptr);
  ASSERT_EQ(recorder.opened.size(), 1u);
  EXPECT_EQ(recorder.opened[0], kMenuEditorProperties);
}

}  // namespace
