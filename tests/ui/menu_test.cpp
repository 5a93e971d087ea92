// Menus from a compiled menu script and item by item: a strip with a submenu and a submenu
// beside its item, check items, greyed items, choosing by press and release, closing by a
// click beside the tree or a focus loss, the refusals of InsertItem and Show, and a long
// context menu that turns upward into two columns.
#include "ui/popup_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource_compiler/rc_compiler.h"
#include "support/interface_fonts.h"
#include "support/menu_resource_bytes.h"
#include "ui/resource_table.h"
#include "ui/ui_manager.h"
#include "ui_fixture.h"

// Plays mouse presses, moves and releases into CUIManager and checks what the menu tree does:
// rectangles, state bits, focus and the messages sent to its procedure. RecordingProc appends each
// message to the shared Sent() log, which SetUp empties, so a test clears it again only to isolate
// a later step. Most tests call ShowStrip first, since File() and Item() reach through the menu it
// creates. The others build menus item by item, which gives them control over ownership, indices
// and item counts.
void RegisterTestResources();

namespace {

// The defaulted comparison lets a test match the whole log at once, which also proves that no
// extra message came.
struct MenuMessage {
  u32 message, wParam;
  bool operator==(const MenuMessage&) const = default;
};
// One log for the whole process: it outlives each fixture, so entries would leak into the next
// test without the clear in SetUp.
std::vector<MenuMessage>& Sent() {
  static std::vector<MenuMessage> sent;
  return sent;
}
// Keeps only the message and its first parameter; the menu and the last argument are dropped.
i32 RecordingProc(CPopupMenu*, u32 message, u32 wParam, u32) {
  Sent().push_back({message, wParam});
  return 1;
}

// File opens below its strip cell: Open, Grid (a check item), a separator, Quit (greyed) and
// More, whose submenu opens beside it; Help is a plain strip item.
constexpr const char* kMenuScript = R"(
GameMenu MENU
BEGIN
    POPUP "File"
    BEGIN
        MENUITEM "Open", 101
        MENUITEM "Grid", 102, MENUBARBREAK
        MENUITEM SEPARATOR
        MENUITEM "Quit", 103, GRAYED
        POPUP "More"
        BEGIN
            MENUITEM "Deep", 104
        END
    END
    MENUITEM "Help", 105, CHECKED
END
)";

// Uses EXPECT because gtest's ASSERT cannot return from a function with a value. A failed compile
// is reported and gives an empty vector instead of reading resources[0].
std::vector<u8> CompiledMenu() {
  const resource_compiler::CompileResult result = resource_compiler::CompileResourceText(kMenuScript, "menu.rc");
  EXPECT_TRUE(result.ok) << result.error;
  return result.ok ? result.resources[0].bytes : std::vector<u8>();
}

class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    Sent().clear();
    std::vector<i32> parts;
    // GetSkinPartId carries state bits such as checked and greyed, so the skin gets parts 0 to 63,
    // one for each combination of the six low bits.
    for (i32 part = 0; part < 64; ++part) parts.push_back(part);
    ui.Skin(kDefaultMenuSkin, parts);
  }
  // The script's menu shown as a strip along the top of the screen.
  CPopupMenu* ShowStrip() {
    const std::vector<u8> bytes = CompiledMenu();
    platform::MenuHandle handle = platform::LoadMenuIndirect(bytes.data(), u32(bytes.size()));
    EXPECT_NE(handle, nullptr);
    menu.Attach(new CPopupMenu(handle));
    // The handle goes before the menu is shown: everything after this works on the CPopupMenu
    // alone.
    platform::DestroyMenu(handle);
    EXPECT_EQ(menu->Show({0, 0, 640, 0}, &RecordingProc, 0, 9), 1);
    return menu.Get();
  }
  // Valid only after ShowStrip, and the unchecked cast relies on the script's first item being a
  // POPUP.
  CPopupMenu* File() const { return static_cast<CPopupMenu*>(menu->GetItem(0)); }
  // Indices count the separator: 0 Open, 1 Grid, 2 the separator, 3 Quit, 4 More.
  CMenu* Item(i32 index) const { return File()->GetItem(index); }
  // Presses and releases at the same point, the middle of the rectangle: File at {0, 0, 100, 16}
  // is clicked at (50, 8). The item must already be laid out.
  static void Click(const CMenu* item) {
    const i32 x = (item->rect.left + item->rect.right) / 2, y = (item->rect.top + item->rect.bottom) / 2;
    CUIManager::OnLButtonDown(x, y, 0);
    CUIManager::OnLButtonUp(x, y, 0);
  }
  // For tests that press, move and release at different points, where Click would end the gesture
  // too early.
  static std::pair<i32, i32> Centre(const CMenu* item) {
    return {(item->rect.left + item->rect.right) / 2, (item->rect.top + item->rect.bottom) / 2};
  }
  static bool Hidden(const CMenu* item) { return (item->menuState & kMenuHidden) != 0; }

  // Members are destroyed in reverse order, so the menu lets go of its items while the interface
  // and the glyphs still exist.
  testing_support::ScopedFixedGlyphs glyphs;
  ui_fixture::ScopedInterface ui;
  CRefPtr<CPopupMenu> menu;
};

TEST_F(MenuTest, TheCompilerWritesTheMenuOfTheFieldTable) {
  using testing_support::MenuItemFields;
  // Each entry is flags, command id, text and children. MENUBARBREAK gives 0x20, GRAYED 0x1 and
  // CHECKED 0x8; the separator is all zero with an empty text, and a popup such as More has id 0.
  const std::vector<u8> expected = testing_support::MenuResourceBytes(
      {{0, 0, u"File",
        {{0, 101, u"Open", {}},
         {0x20, 102, u"Grid", {}},
         {0, 0, u"", {}},
         {0x1, 103, u"Quit", {}},
         {0, 0, u"More", {{0, 104, u"Deep", {}}}}}},
       {0x8, 105, u"Help", {}}});
  EXPECT_EQ(CompiledMenu(), expected);
}

TEST_F(MenuTest, TheStripOpensItsSubmenuBelowAndTheNestedOneBeside) {
  ShowStrip();
  EXPECT_EQ(Sent(), (std::vector<MenuMessage>{{kMenuMessageShown, 0}}));
  ASSERT_EQ(menu->GetItemCount(), 2);
  EXPECT_EQ(File()->rect, (UIRect{0, 0, 100, 16}));
  // The second cell starts at 1 * 2 * 100 = 200, leaving a gap as wide as a cell between File and
  // Help.
  EXPECT_EQ(menu->GetItem(1)->rect, (UIRect{200, 0, 300, 16})) << "strip cells step by twice their width";
  // The column: as wide as "Open" (4 glyphs of 7 and the glyph cell's 6) plus the frame, one
  // item of 16 below the other.
  EXPECT_EQ(Item(0)->rect, (UIRect{0, 16, 38, 32}));
  EXPECT_EQ(Item(1)->rect, (UIRect{0, 32, 38, 48}));
  // Grid ends at 48 and Quit starts there, although the separator lies between them in the item
  // list.
  EXPECT_EQ(Item(3)->rect, (UIRect{0, 48, 38, 64})) << "a separator takes no room";
  EXPECT_EQ(Item(0)->menuState & (kMenuColumnFirst | kMenuColumnLast), u32(kMenuColumnFirst));
  EXPECT_EQ(Item(1)->menuState & (kMenuColumnFirst | kMenuColumnLast), u32(kMenuColumnLast)) << "before the separator";
  // The separator splits the column into two runs: Open to Grid, then Quit onwards, so Quit counts
  // as a first item again.
  EXPECT_EQ(Item(3)->menuState & (kMenuColumnFirst | kMenuColumnLast), u32(kMenuColumnFirst));
  const CPopupMenu* more = static_cast<CPopupMenu*>(Item(4));
  // The left edge 38 is the right edge of File's column, and 64 is More's top: three items of 16
  // below the start at 16. "Deep" has four glyphs like "Open", hence the same width of 38.
  EXPECT_EQ(more->GetItem(0)->rect, (UIRect{38, 64, 76, 80})) << "beside More, level with it";
  for (i32 i : {0, 1, 3, 4}) EXPECT_TRUE(Hidden(Item(i))) << "a submenu's items wait for their item";
  EXPECT_FALSE(Hidden(File()));
  // File, Help, Open, Grid, Quit, More and Deep make 7; hidden items count as well.
  EXPECT_EQ(CUIManager::GetWindowCount(), 7) << "every item but the separator is a window";
}

TEST_F(MenuTest, APressOnTheStripReleasedOverASubmenuItemChoosesIt) {
  ShowStrip();
  const auto [fx, fy] = Centre(File());
  // Only the press; the release comes at the very end over Deep, so the whole choice is one held
  // gesture.
  CUIManager::OnLButtonDown(fx, fy, 0);
  EXPECT_EQ(CUIManager::GetFocus(), File());
  EXPECT_EQ(CUIManager::GetCapture(), 1);
  EXPECT_FALSE(Hidden(Item(0)));
  const CPopupMenu* more = static_cast<CPopupMenu*>(Item(4));
  // Opening File shows its own items only; the nested level waits until the pointer reaches More.
  EXPECT_TRUE(Hidden(more->GetItem(0)));
  // Held down, over More: its submenu opens and the item is lit.
  const auto [mx, my] = Centre(more);
  CUIManager::QueryCursor(mx, my, 1);
  EXPECT_TRUE(more->menuState & kMenuHighlighted);
  EXPECT_FALSE(Hidden(more->GetItem(0)));
  const auto [dx, dy] = Centre(more->GetItem(0));
  // Leaving More for its own submenu must not close that submenu, or the release below would find
  // nothing to choose.
  CUIManager::QueryCursor(dx, dy, 1);
  EXPECT_TRUE(more->GetItem(0)->menuState & kMenuHighlighted);
  EXPECT_TRUE(more->menuState & kMenuHighlighted) << "the path to the lit item stays lit";
  CUIManager::OnLButtonUp(dx, dy, 0);
  EXPECT_EQ(Sent().back(), (MenuMessage{kMenuMessageCommand, 104}));
  EXPECT_EQ(CUIManager::GetFocus(), nullptr);
  EXPECT_EQ(menu->GetActive(), nullptr);
  EXPECT_TRUE(Hidden(Item(0)) && Hidden(more->GetItem(0))) << "the tree closed";
  EXPECT_FALSE(Hidden(File())) << "the strip stays";
  EXPECT_FALSE(more->GetItem(0)->menuState & kMenuHighlighted);
}

TEST_F(MenuTest, ACheckItemTogglesItsMarkUntilTheMenuIsShownAgain) {
  ShowStrip();
  CMenu* grid = Item(1);
  EXPECT_EQ(grid->menuState & (kMenuHasCheck | kMenuChecked), u32(kMenuHasCheck));
  // Three rounds starting unchecked: on, off, on. Each choice closes the tree, so File is clicked
  // open anew every time.
  for (u32 expected : {u32(kMenuChecked), 0u, u32(kMenuChecked)}) {
    Click(File());
    // Read before the click on Grid, so the part still shows the previous state, the opposite of
    // what this round will leave: in the first round the XOR gives 0.
    EXPECT_EQ(u32(grid->GetSkinPartId()) & kMenuChecked, expected ^ kMenuChecked) << "the mark shows in the part";
    Click(grid);
    EXPECT_EQ(Sent().back(), (MenuMessage{kMenuMessageCommand, 102}));
    EXPECT_EQ(grid->menuState & kMenuChecked, expected);
  }
  const CMenu* help = menu->GetItem(1);
  EXPECT_EQ(help->menuState & kMenuChecked, 0u) << "opening clears a plain item's checked resource state";
  // The third round left the mark on, so a cleared bit afterwards can only come from this Show.
  EXPECT_EQ(menu->Show({0, 0, 640, 0}, &RecordingProc, 0, 9), 1);
  EXPECT_EQ(grid->menuState & kMenuChecked, 0u);
}

TEST_F(MenuTest, AGreyedItemLooksGreyedAndIsStillChosen) {
  ShowStrip();
  Click(File());
  CMenu* quit = Item(3);
  EXPECT_EQ(quit->GetSkinPartId() & kMenuGreyed, u32(kMenuGreyed));
  // Greying changes the part drawn; the command is still sent.
  Click(quit);
  EXPECT_EQ(Sent().back(), (MenuMessage{kMenuMessageCommand, 103}));
}

TEST_F(MenuTest, AClickBesideTheTreeOrAFocusLossClosesItWithoutAChoice) {
  ShowStrip();
  Click(File());
  ASSERT_FALSE(Hidden(Item(0)));
  // Drops the messages of opening, so the comparison below proves that closing sends exactly one.
  Sent().clear();
  // The checks stand before the release because the press alone closes the tree.
  CUIManager::OnLButtonDown(500, 400, 0);
  EXPECT_EQ(Sent(), (std::vector<MenuMessage>{{kMenuMessageClosed, 0}}));
  EXPECT_TRUE(Hidden(Item(0)));
  EXPECT_EQ(CUIManager::GetFocus(), nullptr);
  EXPECT_EQ(menu->GetActive(), nullptr);
  CUIManager::OnLButtonUp(500, 400, 0);

  Click(File());
  Sent().clear();
  CRefPtr<CUIElement> other;
  other.Attach(new CUIElement);
  // Focus moves to an element outside the menu, with no mouse involved, and closes the tree in the
  // same way.
  CUIManager::SetFocus(other.Get(), 0);
  EXPECT_EQ(Sent(), (std::vector<MenuMessage>{{kMenuMessageClosed, 0}}));
  EXPECT_TRUE(Hidden(Item(0)));
  // Also takes the focus off `other` before the test's reference to it ends.
  CUIManager::SetFocus(nullptr, 0);
  EXPECT_EQ(Sent().size(), 1u) << "a closed tree says nothing more";
}

TEST_F(MenuTest, MovingAlongTheStripSwapsTheOpenSubmenu) {
  CRefPtr<CPopupMenu> root;
  root.Attach(new CPopupMenu);
  CPopupMenu* subs[2] = {new CPopupMenu, new CPopupMenu};
  for (i32 i = 0; i < 2; ++i) {
    subs[i]->InsertItem(-1, 0, u32(10 + i), "Item");
    ASSERT_EQ(root->InsertSubmenu(-1, 0, subs[i], "Menu"), 1);
    // Released only after insertion: from here the root's reference keeps the submenu alive, and
    // the raw pointers in subs are good only as long as root is.
    subs[i]->Release();
  }
  ASSERT_EQ(root->Show({0, 0, 640, 0}, &RecordingProc, 0, 0), 1);
  const auto [ax, ay] = Centre(subs[0]);
  CUIManager::OnLButtonDown(ax, ay, 0);
  CUIManager::OnLButtonUp(ax, ay, 0);
  EXPECT_FALSE(Hidden(subs[0]->GetItem(0)));
  const auto [bx, by] = Centre(subs[1]);
  // No button is held: once a submenu is open, hovering over the neighbouring cell is enough to
  // swap.
  CUIManager::QueryCursor(bx, by, 0);
  EXPECT_TRUE(Hidden(subs[0]->GetItem(0)));
  EXPECT_FALSE(Hidden(subs[1]->GetItem(0)));
  EXPECT_FALSE(subs[0]->menuState & kMenuHighlighted);
  EXPECT_TRUE(subs[1]->menuState & kMenuHighlighted);
}

TEST_F(MenuTest, InsertItemRefusesIndicesPastTheEndAndShowRefusesSubmenus) {
  CRefPtr<CPopupMenu> root;
  root.Attach(new CPopupMenu);
  EXPECT_EQ(root->InsertItem(0, 0, 1, "A"), 0) << "index 0 of an empty menu";
  EXPECT_EQ(root->InsertItem(-1, 0, 1, "A"), 1);
  EXPECT_EQ(root->InsertItem(-1, 0, 2, "B"), 1);
  // Index 2 equals the count and is refused, so appending works only through -1; valid insertion
  // indices run from 0 to count - 1.
  EXPECT_EQ(root->InsertItem(2, 0, 3, "C"), 0);
  EXPECT_EQ(root->InsertItem(-2, 0, 3, "C"), 0);
  // Goes in front of A, giving the ids 3, 1, 2 that the lines below sample at both ends.
  EXPECT_EQ(root->InsertItem(0, 0, 3, "C"), 1);
  ASSERT_EQ(root->GetItemCount(), 3);
  EXPECT_EQ(root->GetItem(0)->commandId, 3u);
  EXPECT_EQ(root->GetItem(2)->commandId, 2u);
  CPopupMenu* sub = new CPopupMenu;
  sub->InsertItem(-1, 0, 4, "D");
  EXPECT_EQ(root->InsertSubmenu(-1, 0, sub, "Sub"), 1);
  EXPECT_EQ(root->InsertSubmenu(-1, 0, sub, "Again"), 0) << "an item of one menu only";
  EXPECT_EQ(sub->Show({0, 0, 100, 100}, &RecordingProc, 0x8, 0), 0);
  sub->Release();
  // The refused Show was handed RecordingProc, so the empty log proves it refused before
  // announcing anything.
  EXPECT_TRUE(Sent().empty());
}

class ContextMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    // The base fixture runs first, so the screen size and scale set here are the ones that hold.
    MenuTest::SetUp();
    SetUIScreenSize(800, 600);
    UIScaleX = UIScaleY = 1.25f;  // items 20 pixels high
  }
};

TEST_F(ContextMenuTest, ThirtyItemsNearTheBottomOpenUpwardInColumnsOfTwentyFiveAndFive) {
  CRefPtr<CPopupMenu> context;
  context.Attach(new CPopupMenu);
  for (i32 i = 0; i < 30; ++i) context->InsertItem(-1, 0, u32(i), "Order");
  ASSERT_EQ(context->Show({100, 500, 100, 500}, &RecordingProc, kShowContext, 0), 1);
  // Five glyphs of 7, the glyph cell's 6 and the frame's 4 make 45; the scale of 1.25 stretches
  // the height, not this width.
  const i32 width = 5 * 7 + 6 + 4;
  for (i32 i = 0; i < 30; ++i) {
    const UIRect& r = context->GetItem(i)->rect;
    const i32 column = i < 25 ? 0 : 1, row = i < 25 ? i : i - 25;
    // Above y = 500 there is room for 500 / 20 = 25 rows. Both columns end at the point, so the
    // second starts at 500 - 5 * 20 = 400: item 27 is its row 2, at {145, 440, 190, 460}.
    const i32 top = column == 0 ? row * 20 : 400 + row * 20;
    EXPECT_EQ(r, (UIRect{100 + column * width, top, 100 + (column + 1) * width, top + 20})) << "item " << i;
  }
  EXPECT_EQ(CUIManager::GetFocus(), context.Get()) << "a context menu holds the pointer at once";
  // A click on an item chooses it and closes the menu.
  Click(context->GetItem(27));
  EXPECT_EQ(Sent().back(), (MenuMessage{kMenuMessageCommand, 27}));
  EXPECT_TRUE(Hidden(context->GetItem(0)));

  CRefPtr<CPopupMenu> wide;
  wide.Attach(new CPopupMenu);
  const std::string longText(60, 'w');  // 420 pixels: more than either side of x = 400 holds
  wide->InsertItem(-1, 0, 1, longText.c_str());
  // On a screen 800 wide, x = 400 leaves 400 pixels to each side, so Show returns 0 instead of
  // cutting the menu off.
  EXPECT_EQ(wide->Show({400, 300, 400, 300}, &RecordingProc, kShowContext, 0), 0);
}

TEST_F(ContextMenuTest, AClickBesideAContextMenuClosesIt) {
  CRefPtr<CPopupMenu> context;
  context.Attach(new CPopupMenu);
  for (i32 i = 0; i < 3; ++i) context->InsertItem(-1, 0, u32(i), "Order");
  ASSERT_EQ(context->Show({100, 100, 100, 100}, &RecordingProc, kShowContext, 0), 1);
  EXPECT_EQ(context->GetItem(0)->rect.top, 100) << "downwards from the point";
  CUIManager::OnLButtonDown(700, 500, 0);
  EXPECT_EQ(Sent().back(), (MenuMessage{kMenuMessageClosed, 0}));
  EXPECT_TRUE(Hidden(context->GetItem(0)));
  EXPECT_EQ(CUIManager::GetFocus(), nullptr);
}

TEST_F(MenuTest, AMenuOfTheResourceTableLoadsByNameAndAMissingOneIsNull) {
  // The resource table is shared between tests, so it is emptied before and after this one.
  ClearResources();
  RegisterTestResources();
  CRefPtr<CPopupMenu> loaded;
  loaded.Attach(LoadMenuResource("testmenu"));
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->GetItemCount(), 2);
  EXPECT_TRUE(loaded->GetItem(0)->menuState & kMenuPopup);
  EXPECT_EQ(static_cast<CPopupMenu*>(loaded->GetItem(0))->GetItemCount(), 3);
  EXPECT_EQ(loaded->GetItem(1)->commandId, 103u);
  EXPECT_EQ(LoadMenuResource("NoSuchMenu"), nullptr);
  ClearResources();
}

TEST(MenuWithoutSkins, AContextMenuOpensAndClosesWithNoSkinLoaded) {
  // Runs without the fixture, so whatever earlier tests left in the manager is dropped here.
  CUIManager::Shutdown();
  SetUIScreenSize(640, 480);
  CRefPtr<CPopupMenu> context;
  context.Attach(new CPopupMenu);
  context->InsertItem(-1, 0, 1, "Order");
  context->InsertItem(-1, 0, 2, "Other order");
  // A null procedure is accepted: the menu opens with nobody to tell.
  ASSERT_EQ(context->Show({10, 10, 10, 10}, nullptr, kShowContext, 0), 1);
  // Without a skin no exact height is assumed, only that the items touch.
  EXPECT_EQ(context->GetItem(1)->rect.top, context->GetItem(0)->rect.bottom);
  context->CloseTree();
  context->Close();
  EXPECT_EQ(CUIManager::GetWindowCount(), 0);
  EXPECT_EQ(CUIManager::GetFocus(), nullptr);
  SetUIScreenSize(0, 0);
}

}  // namespace
