// The interface bar: its controls laid out from both ends of a 640-pixel screen by their skins'
// widths, what the game mode and the mission's mask leave out, the switches' stand-in skin, the
// world label's tooltip and the buttons that change the interface.
#include "hud/interface_bar.h"

#include <gtest/gtest.h>

#include "core/translation.h"
#include "frontend/front_end_state.h"
#include "hud/order_packets.h"
#include "hud/interface_settings.h"
#include "hud/interface_windows.h"
#include "hud/interface_windows_fixture.h"
#include "hud/shortcuts.h"
#include "ui/button.h"
#include "ui/popup_menu.h"
#include "ui/resource_table.h"
#include "ui/text_element.h"

namespace {

using namespace testing_support;

class InterfaceBarTest : public InterfaceWindowsTest {
 protected:
  // Ten characters of the fixture font.
  static i32 TextRoom() { return 10 * GetSkin(kBarFieldSkin)->GetPartFont(0)->NominalWidth(); }
  static UIRect Bar(i32 id) { return ItemRect(InterfaceBarWindow.Get(), id); }
};

// On a 20-pixel bar the gap is 10: the left cursor starts at 10, the right at 630, and each
// control is followed by the gap. The world label and the money field are ten characters of
// text (70 pixels) plus their skin's frame of 3 on either side: 76. Mirrored, the Map and Panel
// buttons go to the right before the money field; the editor's bar holds only Map, Panel and
// the world label.
TEST_F(InterfaceBarTest, TheControlsTakeTheirPlacesFromBothEnds) {
  LoadSkins();
  ASSERT_EQ(TextRoom(), 70) << "the fixture's characters are 7 pixels wide";
  const struct {
    u32 state;
    i32 mode;
    UIRect map, panel, label, modeSwitch, tooltipSwitch, alliance, gift, objectives, assembly, money;
  } cases[] = {
      {0, kGameModeSinglePlayer, {10, 0, 26, 20}, {36, 0, 56, 20}, {66, 0, 142, 20}, {152, 0, 176, 20},
       {186, 0, 214, 20}, {224, 0, 256, 20}, {266, 0, 302, 20}, {312, 0, 352, 20}, {362, 0, 406, 20},
       {554, 0, 630, 20}},
      {kStateMirroredLayout, kGameModeMultiplayer, {614, 0, 630, 20}, {584, 0, 604, 20}, {10, 0, 86, 20},
       {96, 0, 120, 20}, {130, 0, 158, 20}, {168, 0, 200, 20}, {210, 0, 246, 20}, {256, 0, 296, 20},
       {306, 0, 350, 20}, {498, 0, 574, 20}},
      {kStateBarAtBottom, kGameModeEditor, {10, 460, 26, 480}, {36, 460, 56, 480}, {66, 460, 142, 480}, {}, {}, {},
       {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    InterfaceState = c.state;
    BuildWindows(c.mode);
    ASSERT_TRUE(InterfaceBarWindow);
    EXPECT_EQ(InterfaceBarWindow->GetPlacementRect(),
              (UIRect{0, c.state & kStateBarAtBottom ? 460 : 0, kScreenWidth, c.state & kStateBarAtBottom ? 480 : 20}));
    EXPECT_EQ(InterfaceBarHeight(), 20);
    EXPECT_EQ(Bar(kBarMapButton), c.map);
    EXPECT_EQ(Bar(kBarPanelButton), c.panel);
    EXPECT_EQ(Bar(kBarWorldLabel), c.label);
    EXPECT_EQ(Bar(kBarModeSwitch), c.modeSwitch);
    EXPECT_EQ(Bar(kBarTooltipSwitch), c.tooltipSwitch);
    EXPECT_EQ(Bar(kBarAllianceButton), c.alliance);
    EXPECT_EQ(Bar(kBarGiveMoneyButton), c.gift);
    EXPECT_EQ(Bar(kBarObjectivesButton), c.objectives);
    EXPECT_EQ(Bar(kBarAssemblyButton), c.assembly);
    EXPECT_EQ(Bar(kBarMoneyField), c.money);
  }
}

// Bit 4 of the mission's mask leaves the bar out (and the label's refresh then does nothing);
// without the Map button the Panel button starts at the left even when bit 2 puts it right; the
// other bits take their own control away and the rest close up.
TEST_F(InterfaceBarTest, TheMissionsMaskRemovesControls) {
  LoadSkins();
  session.mask = kMaskNoBar;
  BuildWindows();
  EXPECT_FALSE(InterfaceBarWindow);
  RefreshWorldLabel();
  EXPECT_FALSE(InterfaceBarWindow);

  InterfaceState = kStateMirroredLayout;
  session.mask = kMaskNoMapButton | kMaskNoWorldLabel | kMaskNoAlliance | kMaskNoMoneyField;
  BuildWindows();
  ASSERT_TRUE(InterfaceBarWindow);
  EXPECT_EQ(Bar(kBarMapButton), UIRect{});
  EXPECT_EQ(Bar(kBarPanelButton), (UIRect{10, 0, 30, 20}));
  EXPECT_EQ(Bar(kBarWorldLabel), UIRect{});
  EXPECT_EQ(Bar(kBarModeSwitch), (UIRect{40, 0, 64, 20}));
  EXPECT_EQ(Bar(kBarAllianceButton), UIRect{});
  EXPECT_EQ(Bar(kBarGiveMoneyButton), (UIRect{112, 0, 148, 20}));
  EXPECT_EQ(Bar(kBarMoneyField), UIRect{});
}

// A mission that hides buttons during the game sees the bar and the mini-map window made anew
// without them, and back with them once it shows them again; the side panels stay the windows
// they were. Before the game's windows are built nothing is.
TEST_F(InterfaceBarTest, HiddenButtonsShowAtOnceInARebuiltBarAndMiniMap) {
  LoadSkins();
  BuildWindows();
  ASSERT_TRUE(InterfaceBarWindow && MiniMapWindow);
  const CDialog* objectPanel = ObjectPanelWindow.Get();
  const UIRect mapButton = Bar(kBarMapButton);
  ASSERT_NE(mapButton, UIRect{});

  session.mask = kMaskNoMapButton | kMaskNoMiniMap;
  RebuildInterfaceBarAndMiniMap();
  ASSERT_TRUE(InterfaceBarWindow);
  EXPECT_EQ(Bar(kBarMapButton), UIRect{});
  EXPECT_FALSE(MiniMapWindow);
  EXPECT_EQ(ObjectPanelWindow.Get(), objectPanel);

  session.mask = 0;
  RebuildInterfaceBarAndMiniMap();
  EXPECT_EQ(Bar(kBarMapButton), mapButton);
  EXPECT_TRUE(MiniMapWindow);

  DestroyInterfaceWindows(0);
  RebuildInterfaceBarAndMiniMap();
  EXPECT_FALSE(InterfaceBarWindow);
  EXPECT_FALSE(MiniMapWindow);
}

// A skin table without skins 86 and 57 dresses both switches in skin 27, 16 pixels wide.
TEST_F(InterfaceBarTest, TheSwitchesWearTheMapButtonsSkinWithoutTheirOwn) {
  LoadSkins({86, 57});
  BuildWindows();
  for (i32 id : {kBarModeSwitch, kBarTooltipSwitch}) {
    SCOPED_TRACE(id);
    CUIElement* item = InterfaceBarWindow->GetItem(id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->skin, GetSkin(27));
    EXPECT_EQ(item->rect.Width(), 16);
  }
}

// The label shows the current view's world; a name wider than the label (ten characters) gets
// the whole name as its tooltip, and only while the tooltips are on; a short one gets none.
TEST_F(InterfaceBarTest, ALongWorldNameGetsItsTooltipOnlyWithTheTooltipsOn) {
  LoadSkins();
  const struct {
    const char16_t* name;
    i32 tooltips;
    const char16_t* tooltip;
  } cases[] = {
      {u"Eleven wide", 1, u"Eleven wide"},
      {u"Eleven wide", 0, u""},
      {u"Nine wide", 1, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(CWideString(c.name)) + " " + std::to_string(c.tooltips));
    level.displayName = c.name;
    TooltipsEnabled = c.tooltips;
    BuildWindows();
    EXPECT_EQ(Narrow(ItemText(InterfaceBarWindow.Get(), kBarWorldLabel)), Narrow(CWideString(c.name)));
    EXPECT_EQ(Narrow(GetBarTooltip(kBarWorldLabel)), Narrow(CWideString(c.tooltip)));
    // The tooltip is an element held by the label, anchored on it and hidden until a hover.
    auto* label = dynamic_cast<CControl*>(InterfaceBarWindow->GetItem(kBarWorldLabel));
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(bool(label->attachedText), *c.tooltip != 0);
    if (label->attachedText) {
      EXPECT_EQ(label->attachedText->GetAnchor(), label->rect);
      EXPECT_FALSE(label->attachedText->IsShown());
    }
  }
}

// Every bar button acts when the mouse clicks it: the mode switch and the tooltip switch turn
// the interface's flags over and show them checked, the Assembly point button starts placing
// the player's assembly point; the Map button slides the mini-map out and follows the state word.
TEST_F(InterfaceBarTest, TheBarsButtonsActWhenClicked) {
  LoadSkins();
  BuildDefaultCommandTable();
  InterfaceState = kStateMiniMapShown;
  local->assemblyPoint = CMapPos{30, 40, 0};  // as a placed marker leaves it
  BuildWindows();
  auto click = [](i32 id) {
    const UIRect r = Bar(id);
    ASSERT_GT(r.Width(), 0) << id;
    const i32 x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    CUIManager::OnLButtonDown(x, y, 0);
    CUIManager::OnLButtonUp(x, y, 0);
  };
  auto checked = [](i32 id) { return static_cast<CButton*>(InterfaceBarWindow->GetItem(id))->GetCheck() != 0; };
  // The switches' setters also make the flags the defaults of new interfaces.
  struct TKeptDefaults {
    i32 advanced = GetAdvancedModeDefault(), tooltips = GetCursorTooltipModeDefault();
    ~TKeptDefaults() {
      SetAdvancedModeDefault(advanced);
      SetCursorTooltipModeDefault(tooltips);
    }
  } keptDefaults;
  EXPECT_TRUE(checked(kBarMapButton));
  EXPECT_FALSE(checked(kBarPanelButton));
  click(kBarModeSwitch);
  EXPECT_EQ(gameInterface->advancedMode, 1u);
  EXPECT_TRUE(checked(kBarModeSwitch));
  click(kBarTooltipSwitch);
  EXPECT_EQ(gameInterface->cursorTooltipMode, 1u);
  EXPECT_TRUE(checked(kBarTooltipSwitch));
  click(kBarTooltipSwitch);
  EXPECT_EQ(gameInterface->cursorTooltipMode, 0u);
  EXPECT_FALSE(checked(kBarTooltipSwitch));
  // The mini-map window exists: the Map button slides it out.
  click(kBarMapButton);
  EXPECT_FALSE(InterfaceState & kStateMiniMapShown);
  EXPECT_FALSE(checked(kBarMapButton));
  // A second press shows it again: the state follows the flag, not a count of presses.
  click(kBarMapButton);
  EXPECT_TRUE(InterfaceState & kStateMiniMapShown);
  EXPECT_TRUE(checked(kBarMapButton));
  EXPECT_EQ(gameInterface->pendingCommand, kCommandDefault);
  click(kBarAssemblyButton);
  EXPECT_EQ(gameInterface->pendingCommand, 294u) << "placing the assembly point";
  // Neither the alliance nor the gift dialog exists yet: their clicks change nothing here.
  click(kBarAllianceButton);
  click(kBarGiveMoneyButton);
  EXPECT_EQ(gameInterface->pendingCommand, 294u);
  EXPECT_EQ(gameInterface->advancedMode, 1u);
}

// A bar tooltip names its command's key on a line of its own, the prefix in front; a button
// without a command, or whose command lost its key, shows the name alone.
TEST_F(InterfaceBarTest, TheTooltipsNameTheCommandsKeys) {
  LoadSkins();
  BuildDefaultCommandTable();
  LoadKeyNames();
  BuildWindows();
  auto text = [](i32 id) { return Narrow(GetBarTooltip(id)); };
  auto name = [](const char* key) { return Narrow(Translate(key)); };
  auto keyName = [](u32 key) { return Narrow(Translate(GetKeyName(key))); };
  constexpr u32 kKeyM = 0x32, kKeyP = 0x19, kKeyLeftAlt = 0x38, kKeyF5 = 0x3F;
  const struct {
    i32 id;
    const char* key;
    u32 modifier, shortcut;
  } keyed[] = {
      {kBarMapButton, "translateInterfaceBarMap", kKeyLeftAlt, kKeyM},
      {kBarPanelButton, "translateInterfaceBarPanel", kKeyLeftAlt, kKeyP},
      {kBarAllianceButton, "translateInterfaceBarAlliance", 0, kKeyF5},
  };
  for (const auto& k : keyed) {
    SCOPED_TRACE(k.key);
    const std::string tip = text(k.id);
    const std::string head = name(k.key) + "\n";
    ASSERT_EQ(tip.compare(0, head.size(), head), 0) << tip;
    const std::string tail = (k.modifier ? keyName(k.modifier) + " + " : std::string(" ")) + keyName(k.shortcut);
    ASSERT_GE(tip.size(), head.size() + tail.size()) << tip;
    EXPECT_EQ(tip.substr(tip.size() - tail.size()), tail) << tip;
    EXPECT_GT(tip.size(), head.size() + tail.size()) << "the prefix stands in front: " << tip;
  }
  EXPECT_EQ(text(kBarObjectivesButton), name("translateInterfaceBarObjectives"));
  EXPECT_EQ(text(kBarMoneyField), name("translateInterfaceBarMoney"));
  KeyBindings[ShortcutIndex[209]].key = 0;
  BuildWindows();
  EXPECT_EQ(text(kBarMapButton), name("translateInterfaceBarMap")) << "an unbound command";
  BuildDefaultCommandTable();
}

// The interface's menu shows as a strip in the space the right cursor leaves: left of the money
// field in a game, at the right end in the editor, laid out up from the bar's bottom edge when
// the bar lies at the bottom. Bit 14 of the mask leaves it out, and a rebuild without it takes
// the old strip's items off the screen.
TEST_F(InterfaceBarTest, TheInterfacesMenuShowsAsAStripAtTheRight) {
  LoadSkins();
  CRefPtr<CPopupMenu> menu;
  menu.Attach(new CPopupMenu);
  ASSERT_EQ(menu->InsertItem(-1, 0, 0x2001, "translateMenuOptions"), 1);
  ASSERT_EQ(menu->InsertItem(-1, 0, 0x2002, "translateMenuQuit"), 1);
  gameInterface->gameMenu = menu.Get();
  const struct {
    u32 state, mask;
    i32 mode;
    bool shown;
    i32 right, bottom;  // the strip's right edge and its items' bottom
  } cases[] = {
      // The gap of 10 left of the framed money field at 554.
      {0, 0, kGameModeSinglePlayer, true, 544, -1},
      {kStateBarAtBottom, 0, kGameModeEditor, true, 630, 480},
      {0, kMaskNoMenuStrip, kGameModeSinglePlayer, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.mask << " " << c.mode);
    InterfaceState = c.state;
    session.mask = c.mask;
    BuildWindows(c.mode);
    ASSERT_TRUE(InterfaceBarWindow);
    const CMenu* first = menu->GetItem(0);
    const CMenu* second = menu->GetItem(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->menuState & kMenuOpen ? 1 : 0, c.shown ? 1 : 0);
    EXPECT_EQ(second->menuState & kMenuOpen ? 1 : 0, c.shown ? 1 : 0);
    if (!c.shown) continue;
    // Laid out leftwards: the last item ends at the strip's right edge, the first lies left of it.
    EXPECT_EQ(second->rect.right, c.right);
    EXPECT_LT(first->rect.right, second->rect.right);
    if (c.bottom >= 0) EXPECT_EQ(second->rect.bottom, c.bottom);
    else EXPECT_EQ(second->rect.top, 0);
  }
  gameInterface->gameMenu = nullptr;
}

// The game's kind picks the menu: both campaign kinds have the goals, a skirmish not, a network
// game only Options and End. The strip's choice reaches the bar's procedure, so Save and Load
// open their dialog through the interface.
TEST_F(InterfaceBarTest, TheInGameMenuOfTheGamesKindShowsAndItsSaveOpensTheSaveDialog) {
  struct TShell : IInterfaceShell {
    bool IsCampaignTag13() override { return tag == 13; }
    bool IsCampaignTag17() override { return tag == 17; }
    i32 tag = 0;
  } shell;
  struct TSession : IOrderSession {
    bool IsSessionControlled() override { return controlled; }
    bool controlled = false;
  } network;
  struct TScreens : IFrontEndScreens {
    CDialog* CreateSaveLoadDialog(i32 mode, i32, CDialog*) override {
      modes.push_back(mode);
      return nullptr;
    }
    std::vector<i32> modes;
  } screens;
  ScopedService<IInterfaceShell> shellSlot{interfaceShell, shell};
  ScopedService<IOrderSession> networkSlot{orderSession, network};
  ScopedService<IFrontEndScreens> screensSlot{frontEndScreens, screens};
  RegisterProgramResources();
  auto items = [](const CPopupMenu* menu) {
    std::vector<u32> ids;
    const auto* main = menu != nullptr ? dynamic_cast<const CPopupMenu*>(menu->GetItem(0)) : nullptr;
    if (main == nullptr) return ids;
    EXPECT_EQ(Narrow(main->text), "translateMenuGameMain");
    for (i32 i = 0; i < main->GetItemCount(); ++i)
      if (!(main->GetItem(i)->menuState & kMenuSeparator)) ids.push_back(main->GetItem(i)->commandId);
    return ids;
  };
  const std::vector<u32> campaign{0x2001, 0x2002, 0x2004, 0x2008, 0x2009, 0x200A};
  const struct {
    i32 tag;
    bool controlled;
    std::vector<u32> ids;
  } cases[] = {
      {13, false, campaign},
      {17, false, campaign},
      {0, false, {0x2001, 0x2002, 0x2004, 0x2009, 0x200A}},
      {0, true, {0x2009, 0x200A}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tag << " " << c.controlled);
    shell.tag = c.tag;
    network.controlled = c.controlled;
    auto fresh = std::make_unique<CGameInterface>();
    fresh->Initialize();
    EXPECT_EQ(items(fresh->GetGameMenu()), c.ids);
  }
  shell.tag = 0;
  network.controlled = false;
  // As after a load, the interface has no menu until the bar is built; the editor's bar gets none.
  ASSERT_EQ(gameInterface->GetGameMenu(), nullptr);
  LoadSkins();
  BuildWindows(kGameModeEditor);
  EXPECT_EQ(gameInterface->GetGameMenu(), nullptr);
  DestroyInterfaceWindows(0);
  BuildWindows();
  CPopupMenu* menu = gameInterface->GetGameMenu();
  ASSERT_NE(menu, nullptr);
  gameInterface->Initialize();
  EXPECT_EQ(gameInterface->GetGameMenu(), menu) << "a second build keeps the first menu";
  ASSERT_TRUE(menu->GetItem(0)->menuState & kMenuOpen) << "shown as the bar's strip";
  menu->Notify(kMenuMessageCommand, 0x2002, 0);
  menu->Notify(kMenuMessageCommand, 0x2001, 0);
  EXPECT_EQ(screens.modes, (std::vector<i32>{0, 1}));
}

}  // namespace
