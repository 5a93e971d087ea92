// The editor's tool panel on the demo data: its seven pages built in the object panel's tab
// control when the editor starts, their controls set from the editor's state, and the commands
// their buttons, lists and sliders post, carried out by the editor's next tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "demo_editor_fixture.h"
#include "editor/tool_panel.h"
#include "editor/tool_panel_layout.h"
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
#include "ui/anim_button.h"
#include "ui/control.h"
#include "ui/combo_box.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/tab_control.h"
#include "ui/text_element.h"
#include "core/memory_stream.h"
#include "editor/editor_command_record.h"
#include "editor/editor_palette.h"
#include "support/stream_buffers.h"
#include <bit>

#include "buildings/passives/passive.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "objects/object_creation.h"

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
    interfaceStateBefore = InterfaceState;
  }
  void TearDown() override {
    InterfaceState = interfaceStateBefore;
    // The session's end first: the editor it ends may still build or close its side panels,
    // which then go with the interface below.
    DemoEditorTest::TearDown();
    DestroyInterfaceWindows(0);
    ForgetInterfaceScheme();
    CUIManager::Shutdown();
    IInterfaceManager().SetDisplayModeSize(0, 0);
    SetUIScreenSize(0, 0);
    EXPECT_EQ(CUIManager::GetWindowCount(), 0) << "the panel leaves no window behind";
    ClearTranslationTable();
    ResetEditorFeatures();
  }
  // The palette file's feature switches set from text (a scratch palette reads them), then the
  // panel built again from the editor's state.
  static i32 Rebuild(CEditorInterface& editor, const std::string& switches) {
    testing_support::OwnedBuffer buffer(switches);
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    CEditorPalette scratch;
    scratch.ReadPaletteFile(stream);
    return editor.toolPanel.Refresh(editor.GetToolState());
  }
  // The one command a notification posted: its id and parameter.
  static std::pair<i32, u32> Posted(u32 message, i32 id, i32 value) {
    ClearEditorCommands();
    ObjectPanelWindow->SendMessage(message, u32(id), u32(value));
    COrder* order = TakeEditorCommand();
    if (order == nullptr) return {-1, 0};
    const std::pair<i32, u32> answer{order->commandId, order->parameter};
    order->Release();
    return answer;
  }
  // Every command queued since the last clear, in order.
  static std::vector<std::pair<i32, u32>> Queued() {
    std::vector<std::pair<i32, u32>> all;
    while (COrder* order = TakeEditorCommand()) {
      all.emplace_back(order->commandId, order->parameter);
      order->Release();
    }
    return all;
  }
  static bool IsChecked(CEditorInterface& editor, i32 kind, i32 id) {
    CButton* b = Item<CButton>(editor, kind, id);
    return b != nullptr && b->GetCheck() != 0;
  }
  // The editor started with its interface on a 1024 x 768 screen in the demo's skins, every
  // caption measured by glyphs of a fixed advance so the layout comes out in exact numbers.
  // A level, when named, is opened before the panel's skins replace the start's.
  CEditorInterface* StartedPanel(const char* level = nullptr) {
    CEditorInterface* editor = StartedEditor();
    if (editor == nullptr) return nullptr;
    if (level != nullptr) {
      editor->OpenLevel(level);
      if (currentWorld == nullptr) return nullptr;
    }
    SetUIScreenSize(1024, 768);
    IInterfaceManager().SetDisplayModeSize(1024, 768);
    ForgetInterfaceScheme();
    if (!UseInterfaceScheme("Default")) return nullptr;
    InterfaceState |= kStateObjectPanelShown;
    CreateEditorObjectPanel();
    return editor;
  }
  testing_support::ScopedFixedGlyphs glyphs;
  u32 interfaceStateBefore = 0;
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
    EXPECT_EQ(slider->trackMinimum, c.low);
    EXPECT_EQ(slider->trackMaximum, c.high);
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
  } cases[] = {{1072 + 4, 309, 4},  {1213, 343, 0x8009}, {1229, 342, 1},  {1231, 342, 3},  {1239, 367, 0x814},
               {1316, 367, 0x814}, {1324, 367, 0x814},  {1309, 349, 0},  {1267, 308, 12}, {1321, 366, 1},
               {1236, 328, 0}};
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
  // The size buttons leave the variant mask they follow as it was.
  for (i32 i = 0; i < 16; ++i)
    EXPECT_EQ(Item<CButton>(*editor, kTabTunnels, 1213 + i)->GetCheck() != 0, i == 0 || i == 3 || i == 15) << 1213 + i;
  // 1309 unchecked posts the opposite.
  check(kTabView, 1309, false);
  ClearEditorCommands();
  Send(kDialogCommand, 1309, 0);
  EXPECT_EQ(Queued(), (std::vector<std::pair<i32, u32>>{{349, 1}}));
  ClearEditorCommands();
  Send(kTabAskSwitch, kEditorToolTabControl, editor->toolPanel.TabIndex(kTabView));
  EXPECT_EQ(CountEditorCommands(), 0) << "the view tab posts nothing";
  // Each slider posts exactly one command with its position: the objects page's money slider
  // only 344, its second slider (crew or force) 343.
  const struct {
    i32 id;
    u16 command;
  } sliders[] = {{1458, 344}, {1445, 343}, {1443, 342}, {1056, 342}, {1097, 342}, {1057, 343}, {1447, 342}, {1448, 343}};
  for (const auto& c : sliders) {
    SCOPED_TRACE(c.id);
    ClearEditorCommands();
    Send(kMessageScrolled, c.id, 40);
    COrder* order = TakeEditorCommand();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->commandId, c.command);
    EXPECT_EQ(order->parameter, 40u);
    order->Release();
    EXPECT_EQ(CountEditorCommands(), 0);
  }
  ClearEditorCommands();
}

// The tab control resized so that its pages' area is exactly w x h at the origin.
static void SetPageArea(CTabControl* tabs, i32 w, i32 h) {
  UIRect inner{};
  tabs->GetInnerRect(&inner);
  const UIRect r = tabs->rect;
  tabs->rect = UIRect{r.left - inner.left, r.top - inner.top, w + r.right - inner.right, h + r.bottom - inner.bottom};
}

// The textures tab on a 640 x 150 page, every rectangle worked out from the glyphs' extents:
// grid A's three 103 x 50 cells fill two columns with gaps of 16 and the column beside them is
// as wide as its "Brush size" caption (77), so grid A starts where that column ends at the
// page's right edge, and the lists share what is left to its left, below their captions; grid
// B's two cells of the column's width stand in it, the caption and the slider below them, the
// slider keeping its skin's height centred in the rest.
TEST_F(DemoEditorPanelTest, TheTexturesTabOfA640By150PageMatchesItsTable) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  CTabControl* tabs = EditorToolTabControl();
  ASSERT_NE(tabs, nullptr);
  SetPageArea(tabs, 640, 150);
  ASSERT_EQ(editor->toolPanel.Refresh(editor->GetToolState()), 1);
  CTabPage* page = Page(*editor, kTabTextures);
  ASSERT_NE(page, nullptr);
  const struct {
    const char* caption;  // for the captions, which have no id
    i32 id;
    UIRect rect;
  } table[] = {{nullptr, 1052, {325, 17, 428, 67}},   {nullptr, 1053, {325, 83, 428, 133}},
               {nullptr, 1168, {444, 17, 547, 67}},   {"Terrain", 0, {0, 0, 56, 14}},
               {nullptr, 1439, {0, 14, 154, 150}},    {"Hold", 0, {154, 0, 189, 14}},
               {nullptr, 1440, {154, 14, 309, 150}},  {nullptr, 1269, {563, 0, 640, 50}},
               {nullptr, 1268, {563, 50, 640, 100}},  {"Brush size", 0, {563, 100, 640, 114}},
               {nullptr, 1056, {563, 119, 640, 145}}};
  std::vector<std::string> seen;
  for (i32 i = 0; i < page->GetChildCount(); ++i) {
    CControl* c = dynamic_cast<CControl*>(page->GetChild(i));
    ASSERT_NE(c, nullptr);
    const UIRect& r = c->rect;
    seen.push_back(std::to_string(c->GetId()) + (c->GetId() == 0 ? " " + std::string(c->GetTextChars().ToNarrow().Text()) : "") +
                   " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
                   std::to_string(r.bottom));
  }
  std::vector<std::string> expected;
  for (const auto& t : table)
    expected.push_back(std::to_string(t.id) + (t.caption != nullptr ? " " + std::string(t.caption) : "") + " " +
                       std::to_string(t.rect.left) + " " + std::to_string(t.rect.top) + " " + std::to_string(t.rect.right) +
                       " " + std::to_string(t.rect.bottom));
  EXPECT_EQ(seen, expected);
  ClearEditorCommands();
}

// A grid too big for its area creates nothing and takes no room: the controls after it are
// still laid out, from where the grid would have begun. A page this low also leaves the objects
// page's group combo without its drop-down list, which the set-up must step over.
TEST_F(DemoEditorPanelTest, AGridThatDoesNotFitLeavesTheRestOfTheTabLaidOut) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  CTabControl* tabs = EditorToolTabControl();
  ASSERT_NE(tabs, nullptr);
  SetPageArea(tabs, 400, 60);
  ASSERT_EQ(editor->toolPanel.Refresh(editor->GetToolState()), 1);
  ASSERT_EQ(tabs->GetTabCount(), 7);
  // Textures: grid A fails in the right half; grid B starts at that half's left edge.
  for (i32 id : {1052, 1053, 1168}) EXPECT_EQ(Item<CControl>(*editor, kTabTextures, id), nullptr) << id;
  for (i32 id : {1439, 1440, 1269, 1268}) ASSERT_NE(Item<CControl>(*editor, kTabTextures, id), nullptr) << id;
  EXPECT_EQ(Item<CControl>(*editor, kTabTextures, 1269)->rect.left, 205) << "the half's edge and a gap of 5";
  EXPECT_LE(Item<CControl>(*editor, kTabTextures, 1268)->rect.right, 400);
  // Altitudes: the eleven shapes fail; "Smooth all" starts at the page's left edge, the captions
  // and the sliders below it.
  for (i32 id = 1072; id <= 1082; ++id) EXPECT_EQ(Item<CControl>(*editor, kTabAltitudes, id), nullptr) << id;
  for (i32 id : {1236, 1444, 1097, 1446, 1057}) ASSERT_NE(Item<CControl>(*editor, kTabAltitudes, id), nullptr) << id;
  EXPECT_EQ(Item<CControl>(*editor, kTabAltitudes, 1236)->rect.left, 5) << "the page's edge and a gap of 5";
  EXPECT_EQ(Item<CControl>(*editor, kTabAltitudes, 1444)->rect.left, 0);
  EXPECT_EQ(Item<CControl>(*editor, kTabAltitudes, 1444)->rect.top, 60) << "below the one-button grid, 60 high";
  EXPECT_NE(Item<CControl>(*editor, kTabObjects, 1436), nullptr);
  ClearEditorCommands();
}

// The objects tab's "Player" caption sits in its skin's frame: the space inside the frame holds
// the whole text, and the player's number field starts where the caption ends.
TEST_F(DemoEditorPanelTest, TheObjectsTabsPlayerCaptionShowsWhole) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  CControl* caption = Item<CControl>(*editor, kTabObjects, 1373);
  CControl* number = Item<CControl>(*editor, kTabObjects, 1280);
  ASSERT_TRUE(caption && number);
  EXPECT_EQ(caption->GetTextChars().ToNarrow(), CNarrowString("Player"));
  UIRect inside{};
  caption->GetClientRect(&inside);
  const RichTextSize text = MeasureCaption(caption->GetTextChars(), kPanelPlayerSkin);
  ASSERT_GT(text.width, 0);
  EXPECT_GE(inside.Width(), text.width);
  EXPECT_GE(inside.Height(), text.height);
  EXPECT_EQ(number->rect.left, caption->rect.right);
  EXPECT_EQ(number->rect.top, caption->rect.top);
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
  // A panel built again keeps the history.
  const i32 used = editor->toolPanel.history.Used();
  ASSERT_EQ(editor->toolPanel.Refresh(editor->GetToolState()), 1);
  EXPECT_EQ(editor->toolPanel.history.Used(), used);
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

// The tabs the feature switches leave and the captions a tall tab control cuts to one letter.
TEST_F(DemoEditorPanelTest, TheFeatureSwitchesAndTheShapeOfTheTabControlDecideTheTabs) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  CTabControl* tabs = EditorToolTabControl();
  ASSERT_NE(tabs, nullptr);
  const UIRect wide = tabs->rect;
  tabs->rect = UIRect{wide.left, wide.top, wide.left + 300, wide.top + 300};
  ASSERT_EQ(editor->toolPanel.Refresh(editor->GetToolState()), 1);
  ASSERT_EQ(tabs->GetTabCount(), 7);
  const char* letters[] = {"T", "A", "O", "S", "T", "G", "V"};
  for (i32 kind = 0; kind < kEditorTabCount; ++kind)
    EXPECT_STREQ(tabs->GetHeader(kind)->caption.ToNarrow().Text(), letters[kind]) << kind;
  tabs->rect = wide;

  ASSERT_EQ(Rebuild(*editor, "TabObjects 0\n"), 1);
  EXPECT_EQ(tabs->GetTabCount(), 6);
  EXPECT_EQ(editor->toolPanel.TabIndex(kTabObjects), -1);
  EXPECT_EQ(editor->toolPanel.TabIndex(kTabSpecials), 2);
  EXPECT_EQ(editor->toolPanel.Page(kTabObjects), nullptr);
  editor->toolPanel.ShowObjectProperties(19, 80, 50, 0, 4);  // no page: nothing to show it on
  EXPECT_EQ(editor->toolPanel.propertyKind, 0);

  ASSERT_EQ(Rebuild(*editor, "TabObjects 1\nTabView 0\nTabGenerator 1\n"), 1);
  EXPECT_EQ(tabs->GetTabCount(), 6);
  EXPECT_EQ(editor->toolPanel.TabIndex(kTabView), -1);
  EXPECT_EQ(editor->toolPanel.TabIndex(kTabGenerator), 5);

  // Without resources the specials tab keeps the three water buttons, and its tab gives the
  // water's mode or none even with the resources button's id checked nowhere.
  ASSERT_EQ(Rebuild(*editor, "TabView 1\nResources 0\n"), 1);
  CTabPage* specials = editor->toolPanel.Page(kTabSpecials);
  ASSERT_NE(specials, nullptr);
  for (i32 id : {1267, 1238, 1389}) EXPECT_NE(dynamic_cast<CButton*>(specials->GetItem(id)), nullptr) << id;
  EXPECT_EQ(specials->GetItem(1248), nullptr);
  EXPECT_EQ(specials->GetItem(1447), nullptr);
  Item<CButton>(*editor, kTabSpecials, 1267)->SetCheck(0);
  EXPECT_EQ(Posted(kTabAskSwitch, kEditorToolTabControl, editor->toolPanel.TabIndex(kTabSpecials)), std::make_pair(308, 0u));
  Item<CButton>(*editor, kTabSpecials, 1267)->SetCheck(kButtonChecked);
  EXPECT_EQ(Posted(kTabAskSwitch, kEditorToolTabControl, editor->toolPanel.TabIndex(kTabSpecials)), std::make_pair(308, 12u));
  ClearEditorCommands();
}

// Each tab's commands when it is chosen; the view tab's none.
TEST_F(DemoEditorPanelTest, ChoosingATabPostsItsToolMode) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  using Commands = std::vector<std::pair<i32, u32>>;
  auto choose = [&](i32 kind) {
    ClearEditorCommands();
    Send(kTabAskSwitch, kEditorToolTabControl, editor->toolPanel.TabIndex(kind));
    return Queued();
  };
  EXPECT_EQ(choose(kTabTextures), (Commands{{308, 2}}));
  EXPECT_EQ(choose(kTabAltitudes), (Commands{{308, 1}}));
  EXPECT_EQ(choose(kTabTunnels), (Commands{{308, 11}}));
  EXPECT_EQ(choose(kTabGenerator), (Commands{{308, 0}, {366, 0}}));
  EXPECT_EQ(choose(kTabView), Commands{});
  const struct {
    bool resources, water;
    u32 mode;
  } specials[] = {{true, false, 10}, {true, true, 10}, {false, true, 12}, {false, false, 0}};
  for (const auto& c : specials) {
    Item<CButton>(*editor, kTabSpecials, 1248)->SetCheck(c.resources ? i32(kButtonChecked) : 0);
    Item<CButton>(*editor, kTabSpecials, 1267)->SetCheck(c.water ? i32(kButtonChecked) : 0);
    EXPECT_EQ(choose(kTabSpecials), (Commands{{308, c.mode}})) << c.resources << c.water;
  }
  // The objects tab names the race and group chosen, then the entry.
  const Commands objects = choose(kTabObjects);
  ASSERT_GE(objects.size(), 2u);
  EXPECT_EQ(objects[0].first, 350);
  EXPECT_EQ(objects[1].first, 351);
  ClearEditorCommands();
}

// The generator's two buttons: the altitude slider's position and the sharpness made a shape
// factor, spectral 1.26 - 0.06 s, gradient noise 0.22 + 0.027 s.
TEST_F(DemoEditorPanelTest, TheGeneratorButtonsPostTheirShapeFactors) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  Item<CTrackBar>(*editor, kTabGenerator, 1307)->SetPos(10);
  Item<CTrackBar>(*editor, kTabGenerator, 1305)->SetPos(600);
  const struct {
    i32 id;
    u32 parameter;
    float shape;
    bool altitudeMode;
  } cases[] = {{1304, 1, 0.66f, false}, {1306, 0, 0.49f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Item<CButton>(*editor, kTabGenerator, 1317)->SetCheck(c.altitudeMode ? i32(kButtonChecked) : 0);
    ClearEditorCommands();
    Send(kDialogCommand, c.id, 0);
    COrder* order = TakeEditorCommand();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->commandId, 362);
    EXPECT_EQ(order->parameter, c.parameter);
    const CEditorCommand* record = dynamic_cast<CEditorCommand*>(order);
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(record->values[0]), 600.0f);
    EXPECT_NEAR(std::bit_cast<float>(record->values[1]), c.shape, 1e-5f);
    EXPECT_EQ(record->values[2], c.altitudeMode ? 0 : 1);
    order->Release();
  }
  ClearEditorCommands();
}

// The choice buttons: the edge piece's four orientations, the single bridge's "-" and "+",
// the locomotive's three modes; kind 18 puts the crew where the money stands, 19 back.
TEST_F(DemoEditorPanelTest, TheChoiceButtonsFollowThePropertyKind) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  CEditorToolPanel& panel = editor->toolPanel;
  auto caption = [&](i32 id) { return std::string(Item<CControl>(*editor, kTabObjects, id)->GetTextChars().ToNarrow().Text()); };
  auto shown = [&](i32 id) { return (Item<CControl>(*editor, kTabObjects, id)->controlState & kControlHidden) == 0; };

  panel.ShowObjectProperties(13, 100, 100, 3, -1);
  EXPECT_EQ(caption(1446), "Orientation");
  const struct {
    i32 id;
    const char* caption;
    u32 parameter;
  } orientations[] = {{1449, "Up", 0}, {1450, "Right", 1}, {1452, "Left", 3}, {1453, "Down", 2}};
  for (const auto& o : orientations) {
    EXPECT_TRUE(shown(o.id)) << o.id;
    EXPECT_EQ(caption(o.id), o.caption);
    EXPECT_EQ(IsChecked(*editor, kTabObjects, o.id), o.parameter == 3) << o.id;
    EXPECT_EQ(Posted(kDialogCommand, o.id, 0), std::make_pair(368, o.parameter)) << o.id;
  }
  EXPECT_FALSE(shown(1451));
  EXPECT_FALSE(shown(1454));

  panel.ShowObjectProperties(15, 100, 100, 0, -1);
  EXPECT_EQ(caption(1449), "-");
  EXPECT_EQ(caption(1450), "+");
  for (i32 press = 0; press < 3; ++press) {
    Item<CButton>(*editor, kTabObjects, 1450)->SetCheck(kButtonChecked);
    EXPECT_EQ(Posted(kDialogCommand, 1450, 0), std::make_pair(369, 1u));
  }
  EXPECT_FALSE(IsChecked(*editor, kTabObjects, 1449));
  EXPECT_FALSE(IsChecked(*editor, kTabObjects, 1450));

  panel.ShowObjectProperties(17, 100, 100, 1, -1);
  EXPECT_EQ(caption(1468), "Locomotive mode");
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_TRUE(shown(1449 + i));
    EXPECT_EQ(IsChecked(*editor, kTabObjects, 1449 + i), i == 1);
    EXPECT_EQ(Posted(kDialogCommand, 1449 + i, 0), std::make_pair(368, u32(i)));
  }
  panel.ShowObjectProperties(7, 100, 100, 0, -1);
  EXPECT_EQ(Posted(kDialogCommand, 1449, 0).first, -1) << "kind 7 has no choice";

  const UIRect home = Item<CControl>(*editor, kTabObjects, 1445)->rect;
  panel.ShowObjectProperties(18, 100, 60, 0, 2);
  EXPECT_TRUE(shown(1445));
  EXPECT_FALSE(shown(1458));
  EXPECT_EQ(Item<CControl>(*editor, kTabObjects, 1445)->rect.top, Item<CControl>(*editor, kTabObjects, 1458)->rect.top);
  EXPECT_EQ(Item<CControl>(*editor, kTabObjects, 1446)->rect.top, Item<CControl>(*editor, kTabObjects, 1459)->rect.top);
  panel.ShowObjectProperties(19, 100, 60, 0, 2);
  EXPECT_EQ(Item<CControl>(*editor, kTabObjects, 1445)->rect.top, home.top);
  EXPECT_EQ(Item<CControl>(*editor, kTabObjects, 1445)->rect.left, home.left);
  ClearEditorCommands();
}

// A single bridge on the map, chosen with a click: "+" three times from the objects page raises
// its deck by three steps of 10 with the editor's next ticks, and neither of the two buttons
// stays pressed. The demo's bridge record is given the single-bridge bit for this test only.
TEST_F(DemoEditorPanelTest, PlusThreeTimesRaisesTheChosenBridgeByThirty) {
  CEditorInterface* editor = StartedPanel("Levels\\DemoLand");
  ASSERT_NE(editor, nullptr);
  GameTick(0);  // the panel's set-up commands, carried out before a person's first click
  CRecordEntry* record = GetMutableRecordEntry(GetRecordIdByName("BRIDGE"));
  ASSERT_NE(record, nullptr);
  const u32 flagsBefore = record->GetValue(kValuePassiveFlags);
  constexpr u32 kSingleBridge = 0x4;
  record->SetValue(kValuePassiveFlags, flagsBefore | kSingleBridge);
  struct Restore {
    CRecordEntry* record;
    u32 flags;
    ~Restore() { record->SetValue(kValuePassiveFlags, flags); }
  } restore{record, flagsBefore};
  EXPECT_EQ(GetRecordObjectKind(GetRecordIdByName("BRIDGE")), 15);

  // Over the demo river's water, its deck well below the height range's top.
  constexpr i32 kRow = 34, kWater = 45;
  constexpr u16 kDeck = 2100;
  CRefPtr<CGeneric> made;
  made.Attach(CreateObjectFromRecord(GetRecordIdByName("BRIDGE"), nullptr, 1));
  CPassive* bridge = AsPassive(made.Get());
  ASSERT_NE(bridge, nullptr);
  bridge->PlaceBridge(kWater, kRow, 64, kDeck, -1);
  const i32 before = bridge->position.Height();
  editor->ClickObject(bridge);
  ASSERT_EQ(editor->selectedPassive.Get(), bridge) << "a click chooses a bridge whose height can change";

  CEditorToolPanel& panel = editor->toolPanel;
  panel.ShowObjectProperties(15, 100, 100, 0, -1);
  ASSERT_EQ(Item<CControl>(*editor, kTabObjects, 1450)->GetTextChars().ToNarrow(), CNarrowString("+"));
  GameTick(0);
  ClearEditorCommands();
  for (i32 press = 0; press < 3; ++press) {
    // The click checks the button before the page tells the panel.
    Item<CButton>(*editor, kTabObjects, 1450)->SetCheck(kButtonChecked);
    Send(kDialogCommand, 1450, 0);
    GameTick(0);
  }
  EXPECT_EQ(bridge->position.Height(), before + 30);
  EXPECT_FALSE(IsChecked(*editor, kTabObjects, 1449));
  EXPECT_FALSE(IsChecked(*editor, kTabObjects, 1450));
  // "-" once takes one step back down.
  Item<CButton>(*editor, kTabObjects, 1449)->SetCheck(kButtonChecked);
  Send(kDialogCommand, 1449, 0);
  GameTick(0);
  EXPECT_EQ(bridge->position.Height(), before + 20);
  ClearEditorCommands();
}

// The helpers the keys use: a size slider per tool mode, the shape buttons, and the captions
// that get a tooltip when their whole text does not fit.
TEST_F(DemoEditorPanelTest, TheHelpersKeepTheControlsInStep) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  CEditorToolPanel& panel = editor->toolPanel;
  const i32 before[] = {Item<CTrackBar>(*editor, kTabAltitudes, 1097)->GetPos(), Item<CTrackBar>(*editor, kTabTextures, 1056)->GetPos(),
                        Item<CTrackBar>(*editor, kTabObjects, 1443)->GetPos(), Item<CTrackBar>(*editor, kTabSpecials, 1447)->GetPos()};
  panel.SetToolSizeSlider(11, 3);
  EXPECT_EQ(Item<CTrackBar>(*editor, kTabAltitudes, 1097)->GetPos(), before[0]);
  EXPECT_EQ(Item<CTrackBar>(*editor, kTabTextures, 1056)->GetPos(), before[1]);
  EXPECT_EQ(Item<CTrackBar>(*editor, kTabObjects, 1443)->GetPos(), before[2]);
  EXPECT_EQ(Item<CTrackBar>(*editor, kTabSpecials, 1447)->GetPos(), before[3]);
  panel.SetToolSizeSlider(1, 7);
  EXPECT_EQ(Item<CTrackBar>(*editor, kTabAltitudes, 1097)->GetPos(), 7);
  panel.SetToolSizeSlider(10, 4);
  EXPECT_EQ(Item<CTrackBar>(*editor, kTabSpecials, 1447)->GetPos(), 4);

  panel.ShowToolShape(9, 1);
  for (i32 id = 1072; id <= 1082; ++id) EXPECT_EQ(IsChecked(*editor, kTabAltitudes, id), id == 1081) << id;
  for (i32 id : {1444, 1097, 1446, 1057}) EXPECT_NE(Item<CControl>(*editor, kTabAltitudes, id)->controlState & kControlDisabled, 0u) << id;
  panel.ShowToolShape(3, 1);
  for (i32 id : {1444, 1097, 1446, 1057}) EXPECT_EQ(Item<CControl>(*editor, kTabAltitudes, id)->controlState & kControlDisabled, 0u) << id;
  panel.ShowToolShape(4, 2);
  EXPECT_EQ(Item<CListBox>(*editor, kTabTextures, 1439)->GetCurSel(), 4);

  // A key that steps the size runs through the command: the slider follows.
  ClearEditorCommands();
  Run(kEditorCmdToolMode, 1);
  Run(kEditorCmdRange, 12);
  EXPECT_EQ(editor->toolMode, 1);
  EXPECT_EQ(editor->heightSize, 12);
  EXPECT_EQ(Item<CTrackBar>(*editor, kTabAltitudes, 1097)->GetPos(), 12);

  CControl* label = Item<CControl>(*editor, kTabAltitudes, 1444);
  ASSERT_NE(label, nullptr);
  const CWideString shortText(u"x");
  CWideString longText;
  for (i32 i = 0; i < 60; ++i) longText += u"w";
  SetCaptionWithTooltip(label, shortText, longText);
  EXPECT_NE(label->attachedText.Get(), nullptr) << "a text wider than the control gives a tooltip";
  EXPECT_STREQ(label->GetTextChars().ToNarrow().Text(), "x");
  SetCaptionWithTooltip(label, shortText, CWideString());
  EXPECT_EQ(label->attachedText.Get(), nullptr) << "an empty text takes it away";
  SetCaptionWithTooltip(label, shortText, shortText);
  EXPECT_EQ(label->attachedText.Get(), nullptr) << "a text that fits gives none";
  ClearEditorCommands();
}

// A state naming a race but no group: the set-up chooses the race, fills its groups, takes the
// first and names both to the editor, race first.
TEST_F(DemoEditorPanelTest, TheSetUpChoosesTheStatesRaceAndItsFirstGroup) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  const i32 race = editor->palette.GetSize() - 1;
  ASSERT_GE(race, 1);
  CEditorToolState state = editor->GetToolState();
  state.paletteRace = race;
  state.paletteGroup = -1;
  state.paletteEntry = -1;
  ClearEditorCommands();
  ASSERT_EQ(editor->toolPanel.Refresh(state), 1);
  const std::vector<std::pair<i32, u32>> posted = Queued();
  CComboBox* races = Item<CComboBox>(*editor, kTabObjects, 1434);
  CComboBox* groups = Item<CComboBox>(*editor, kTabObjects, 1435);
  CListBox* entries = Item<CListBox>(*editor, kTabObjects, 1436);
  ASSERT_TRUE(races && groups && entries);
  EXPECT_EQ(races->GetList()->GetCurSel(), race);
  EXPECT_EQ(groups->GetList()->GetCount(), editor->palette[race].groups.GetSize());
  EXPECT_EQ(groups->GetList()->GetCurSel(), 0);
  i32 entryCount = 0;
  for (i32 e = -1; editor->palette.NextEntry(race, 0, e);) ++entryCount;
  EXPECT_EQ(entries->GetCount(), entryCount) << "the group handler filled row 0's entries";
  const auto raceAt = std::find(posted.begin(), posted.end(), std::make_pair(350, u32(race)));
  ASSERT_NE(raceAt, posted.end());
  EXPECT_NE(std::find(raceAt, posted.end(), std::make_pair(351, 0u)), posted.end());
  ClearEditorCommands();
}

// The panel built again before a tick came (the start builds it twice, and on a loaded machine
// the logic thread may not run between): what the panel it replaces asked is carried out first,
// so the queue holds the new panel's requests alone, as when a tick came between the builds,
// instead of the old ones with as many new ones as still fit.
TEST_F(DemoEditorPanelTest, APanelBuiltAgainBeforeATickFindsTheOldRequestsCarriedOut) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  GameTick(0);
  CreateEditorObjectPanel();
  const std::vector<std::pair<i32, u32>> alone = Queued();
  ASSERT_GE(alone.size(), 3u);
  for (i32 builds = 2; builds <= 3; ++builds) {
    SCOPED_TRACE(builds);
    for (i32 n = 0; n < builds; ++n) CreateEditorObjectPanel();
    EXPECT_EQ(Queued(), alone);
  }
}

// The marker groups' entry list follows the points placed: player 0's production point adds its
// row and selects it, and a first mark point is listed while the next number, which has no entry
// yet, leaves no row selected.
TEST_F(DemoEditorPanelTest, TheMarkerListsFollowThePointsPlaced) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  GameTick(0);
  CComboBox* groups = Item<CComboBox>(*editor, kTabObjects, 1435);
  CListBox* entries = Item<CListBox>(*editor, kTabObjects, 1436);
  ASSERT_TRUE(groups && entries);
  editor->toolPanel.SelectTab(kTabObjects);
  for (i32 tick = 0; tick < 3; ++tick) GameTick(0);
  auto chooseGroup = [&](i32 kind) {
    i32 group = -1;
    for (i32 g = 0; g < editor->palette[0].groups.GetSize() && group < 0; ++g)
      if (editor->palette.GetGroupKind(0, g) == kind) group = g;
    ASSERT_GE(group, 0) << kind;
    groups->SetCurSel(group);
    Send(kComboChanged, 1435, 0);
    for (i32 tick = 0; tick < 3; ++tick) GameTick(0);
    ASSERT_EQ(editor->toolMode, kind);
  };
  chooseGroup(kToolProductionPoints);
  ASSERT_EQ(entries->GetCount(), 0) << "no production point yet";
  const CCellRect world = currentWorld->rect;
  ASSERT_NE(currentWorld->info.players[0].flags & 1, 0) << "the new map's start point of player 0";
  editor->PlaceProductionPoint(0, world.x0 + 20, world.y0 + 20, 0);
  ASSERT_NE(currentWorld->info.players[0].flags & 2, 0);
  EXPECT_EQ(entries->GetCount(), 1);
  EXPECT_EQ(entries->GetCurSel(), 0) << "player 0's row";
  EXPECT_EQ(Row(entries, 0), std::string(editor->palette.GetEntryDisplayName(0, ComboRow(groups), 0).ToNarrow().Text()));

  chooseGroup(kToolMarkPoints);
  ASSERT_EQ(entries->GetCount(), 0) << "no mark point yet";
  editor->PlaceMarkPoint(editor->currentMarkPoint, world.x0 + 30, world.y0 + 30, 0);
  EXPECT_EQ(entries->GetCount(), 1);
  EXPECT_EQ(editor->currentMarkPoint, 1) << "the next number comes up";
  EXPECT_EQ(entries->GetCurSel(), -1) << "mark point 1 has no row yet";
  editor->PlaceMarkPoint(editor->currentMarkPoint, world.x0 + 34, world.y0 + 30, 0);
  EXPECT_EQ(entries->GetCount(), 2);
}

// The history bar beside the view: one button per slot, the newest at the bottom; a click on a
// slot of another race rebuilds the groups and names the race before the group; a marker
// slot leaves the entry list without a choice; the mesh-preview switch off, no meshes.
TEST_F(DemoEditorPanelTest, TheHistoryBarChoosesItsEntriesAgain) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  CreateEditorMainPanel();
  ASSERT_TRUE(MainPanelWindow);
  CEditorToolPanel& panel = editor->toolPanel;
  ASSERT_TRUE(panel.historyBarShown);
  const i32 n = panel.history.SlotCount();
  ASSERT_GE(n, 2);
  for (i32 i = 0; i < n; ++i) ASSERT_NE(dynamic_cast<CAnimButton*>(MainPanelWindow->GetItem(kHistoryFirstButton + i)), nullptr) << i;
  EXPECT_GT(MainPanelWindow->GetItem(kHistoryFirstButton)->rect.top, MainPanelWindow->GetItem(kHistoryFirstButton + 1)->rect.top)
      << "slot 0's button is the lowest";
  GameTick(0);
  CComboBox* races = Item<CComboBox>(*editor, kTabObjects, 1434);
  CComboBox* groups = Item<CComboBox>(*editor, kTabObjects, 1435);
  CListBox* entries = Item<CListBox>(*editor, kTabObjects, 1436);
  ASSERT_TRUE(races && groups && entries);
  auto choose = [&](i32 race, i32 group, i32 entry) {
    races->SetCurSel(race);
    Send(kComboChanged, 1434, 0);
    groups->SetCurSel(group);
    Send(kComboChanged, 1435, 0);
    if (entry >= 0) Send(kListMessageChosen, 1436, entry);
  };
  // A non-marker group of each of two races.
  auto plainGroup = [&](i32 race) {
    for (i32 g = 0; g < editor->palette[race].groups.GetSize(); ++g)
      if (!IsMarkerKind(editor->palette.GetGroupKind(race, g))) return g;
    return -1;
  };
  const i32 g0 = plainGroup(0), g1 = plainGroup(1);
  ASSERT_GE(g0, 0);
  ASSERT_GE(g1, 0);
  choose(0, g0, 0);
  choose(1, g1, 0);
  EXPECT_EQ(panel.history.Slot(0).race, 1);
  EXPECT_EQ(panel.history.Slot(1).race, 0);
  auto button = [&](i32 slot) { return dynamic_cast<CAnimButton*>(MainPanelWindow->GetItem(kHistoryFirstButton + slot)); };
  EXPECT_TRUE(button(0)->GetCheck());
  ASSERT_NE(button(0)->attachedText.Get(), nullptr);
  EXPECT_EQ(button(0)->attachedText->GetText()->ToNarrow(), editor->palette.GetEntryDisplayName(1, g1, 0).ToNarrow());

  ClearEditorCommands();
  MainPanelWindow->SendMessage(kDialogCommand, u32(kHistoryFirstButton + 1), 0);
  const std::vector<std::pair<i32, u32>> posted = Queued();
  ASSERT_GE(posted.size(), 3u);
  EXPECT_EQ(posted[0], std::make_pair(350, 0u)) << "the race first";
  EXPECT_EQ(posted[1], std::make_pair(351, u32(g0)));
  EXPECT_EQ(posted.back(), std::make_pair(309, 0u));
  EXPECT_EQ(races->GetList()->GetCurSel(), 0);
  EXPECT_EQ(groups->GetList()->GetCount(), editor->palette[0].groups.GetSize());
  EXPECT_EQ(groups->GetList()->GetCurSel(), g0);
  EXPECT_EQ(entries->GetCurSel(), 0);
  EXPECT_TRUE(button(1)->GetCheck());
  EXPECT_FALSE(button(0)->GetCheck());

  // A marker group is kept once, by its kind; its slot leaves the entry list unchosen.
  i32 markerRace = -1, markerGroup = -1;
  for (i32 r = 0; r < editor->palette.GetSize() && markerGroup < 0; ++r)
    for (i32 g = 0; g < editor->palette[r].groups.GetSize(); ++g)
      if (IsMarkerKind(editor->palette.GetGroupKind(r, g))) {
        markerRace = r;
        markerGroup = g;
        break;
      }
  ASSERT_GE(markerGroup, 0) << "the demo palette has a marker group";
  const i32 usedBefore = panel.history.Used();
  choose(markerRace, markerGroup, -1);
  EXPECT_EQ(panel.history.Used(), std::min(usedBefore + 1, n));
  EXPECT_EQ(panel.history.Slot(0).group, markerGroup);
  EXPECT_EQ(panel.history.Slot(0).entry, 0);
  choose(0, g0, 1);
  ClearEditorCommands();
  i32 markerSlot = -1;
  for (i32 i = 0; i < panel.history.Used(); ++i)
    if (panel.history.Slot(i).group == markerGroup && panel.history.Slot(i).race == markerRace) markerSlot = i;
  ASSERT_GE(markerSlot, 0);
  MainPanelWindow->SendMessage(kDialogCommand, u32(kHistoryFirstButton + markerSlot), 0);
  EXPECT_EQ(entries->GetCurSel(), -1);
  for (const auto& c : Queued()) EXPECT_NE(c.first, 309) << "a marker slot posts no entry";

  // The previews: the demo's meshes turning in the buttons; with the switch off no mesh at all.
  choose(0, g0, 1);
  EXPECT_NE(button(0)->GetMesh(0), nullptr);
  editorMeshPreviews = 0;
  choose(1, g1, 1);
  for (i32 i = 0; i < n; ++i)
    for (i32 m = 0; m < kInterfaceMeshSlots; ++m) EXPECT_EQ(button(i)->GetMesh(m), nullptr) << i << " " << m;
  editorMeshPreviews = 1;
  ClearEditorCommands();
}

// Hiding the tool panel on the objects tab takes the history bar with it; with the objects tab
// switched off the bar is never the panel's to hide.
TEST_F(DemoEditorPanelTest, HidingThePanelHidesTheHistoryBarOnlyFromTheObjectsTab) {
  CEditorInterface* editor = StartedPanel();
  ASSERT_NE(editor, nullptr);
  CreateEditorMainPanel();
  const struct {
    const char* switches;
    bool hidden;
  } cases[] = {{"TabObjects 1\n", true}, {"TabObjects 0\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switches);
    ASSERT_EQ(Rebuild(*editor, c.switches), 1);
    const i32 tab = editor->toolPanel.TabIndex(kTabObjects);
    editor->toolPanel.currentTab = tab >= 0 ? tab : editor->toolPanel.TabIndex(kTabSpecials);
    // What the interface bar tells the editor after it hid the panel (its own bar buttons wear
    // the skins of the scheme the start used, which this fixture has replaced).
    InterfaceState |= kStateMainPanelShown;
    editor->OnPanelVisibility(0);
    EXPECT_EQ((InterfaceState & kStateMainPanelShown) == 0, c.hidden);
  }
  ClearEditorCommands();
}

}  // namespace
