// The window stack: what an opaque window hides, where mouse and key events go with and
// without capture, the cursor query, the focus when windows leave, reordering, and timers
// that close their own window.
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/interface_fonts.h"
#include "support/scoped_service.h"
#include "support/texture_files.h"
#include "ui/font_list.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"
#include "ui/ui_element.h"
#include "ui/ui_game.h"

namespace {

// Scripted windows append a line to one shared log whenever the manager calls them, and each test
// drives the static manager and compares that log with the exact calls it expects, in order. The
// windows, the focus and the log are global state, so the fixture resets them around each test.
// Within a test the usual path is to push windows, drop the lines the setup caused, make one
// manager call and take the log. State that leaves no line, such as focus, capture or stack order,
// is read back from the manager instead.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// A window whose answers to the manager are public fields, so a test can change its behaviour
// after it has been pushed.
class CStackWindow : public CUIElement {
 public:
  CStackWindow(std::string n, u32 l = 0, i32 o = 0) : name(std::move(n)), layer(l), opaque(o) {}
  void Render(u32) override { Calls().push_back("render " + name); }
  u32 GetLayer() override { return layer; }
  i32 IsOpaque() override { return opaque; }
  i32 GetSkinPartId() override { return part; }
  u32 GetTextFlags() override { return textFlags; }
  i32 HitTest(i32 x, i32 y) override { return rect.Contains(x, y) ? 1 : 0; }
  i32 GetCursor(i32, i32, u32) override { return cursor; }
  i32 OnLButtonDown(i32 x, i32 y, u32) override {
    Calls().push_back(name + " down " + std::to_string(x) + "," + std::to_string(y));
    return 1;
  }
  i32 OnKeyDown(u32 key, u32) override {
    Calls().push_back(name + " key " + std::to_string(key));
    return takesKeys;
  }
  i32 OnFocus(i32 gained) override {
    Calls().push_back(name + " focus " + std::to_string(gained));
    return 0;
  }
  i32 OnTimer(u32) override {
    Calls().push_back("timer " + name);
    // The stack may hold the last reference to this window, so the log line is written before the
    // removal and no member is read after it.
    if (closeOnTimer) CUIManager::RemoveWindow(this);
    return 0;
  }
  i32 OnRemove() override {
    Calls().push_back("removed " + name);
    return 1;
  }

  std::string name;
  u32 layer = 0;
  i32 opaque = 0;
  i32 part = 0;
  u32 textFlags = 0;
  i32 cursor = -1;
  i32 takesKeys = 0;
  bool closeOnTimer = false;
};

class UIManagerTest : public testing::Test {
 protected:
  // The log outlives each test, and windows may still write to it while the manager shuts down. It
  // is therefore cleared after the shutdown, not before.
  void SetUp() override {
    CUIManager::Shutdown();
    Calls().clear();
  }
  void TearDown() override { CUIManager::Shutdown(); }
  // The manager holds the new window and the test keeps a plain pointer, which is good only while
  // the window is in the stack.
  CStackWindow* Push(const std::string& name, u32 layer = 0, i32 opaque = 0, UIRect rect = {0, 0, 100, 100}) {
    CStackWindow* window = new CStackWindow(name, layer, opaque);
    window->rect = rect;
    CUIManager::PushWindow(window);
    return window;
  }
  // Empties the log as it copies it, so each expectation covers only the calls since the last
  // take.
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls = Calls();
    Calls().clear();
    return calls;
  }
};

TEST_F(UIManagerTest, AnOpaqueWindowHidesWhatLiesBelowIt) {
  struct Case {
    std::vector<std::pair<u32, i32>> windows;  // layer, opaque; bottom first
    std::vector<std::string> drawn;
  };
  // Windows are named by push order, and a higher layer lies above a lower one whatever that
  // order. In the second case the stack is 0, 3, 1, 2, 4 from the bottom: window 1 is the topmost
  // opaque one, so it hides 3 although 3 was pushed later. The last case needs layers compared as
  // unsigned, since 0xFFFFFFF0 read as signed would be -16 and sort below 0.
  const Case cases[] = {
      {{{0, 0}, {0, 0}, {0, 1}, {0, 0}}, {"render 2", "render 3"}},
      {{{0, 1}, {1, 1}, {1, 0}, {0, 0}, {2, 0}}, {"render 1", "render 2", "render 4"}},
      {{{1, 0}, {0, 0}}, {"render 1", "render 0"}},
      {{{0xFFFFFFF0u, 0}, {0, 0}}, {"render 1", "render 0"}},
  };
  for (const Case& c : cases) {
    CUIManager::Shutdown();
    for (size_t i = 0; i < c.windows.size(); ++i) Push(std::to_string(i), c.windows[i].first, c.windows[i].second);
    Calls().clear();
    CUIManager::RenderAll();
    EXPECT_EQ(TakeCalls(), c.drawn);
  }
}

TEST_F(UIManagerTest, CaptureSendsEveryClickToTheFocus) {
  CStackWindow* below = Push("below", 0, 0, {0, 0, 50, 50});
  Push("above", 0, 0, {100, 100, 150, 150});
  EXPECT_EQ(CUIManager::OnLButtonDown(10, 10, 0), 1);
  EXPECT_EQ(CUIManager::OnLButtonDown(300, 300, 0), 0) << "nothing there";
  CUIManager::SetFocus(below, 0);
  CUIManager::OnLButtonDown(120, 120, 0);
  // The window already has the focus, so turning capture on logs no second focus call. The next
  // click lies outside both windows and still reaches this one, with its coordinates unchanged.
  CUIManager::SetFocus(below, 1);
  CUIManager::OnLButtonDown(300, 300, 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"below down 10,10", "below focus 1", "above down 120,120",
                                                   "below down 300,300"}));
}

TEST_F(UIManagerTest, KeysGoToTheFocusOrDownTheStackPastDisabledWindows) {
  CStackWindow* bottom = Push("bottom");
  CStackWindow* top = Push("top");
  bottom->takesKeys = 1;
  // Part -1 makes the key walk skip this window, so it does not even appear in the log.
  top->part = -1;
  EXPECT_EQ(CUIManager::OnKeyDown(65, 0), 1);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"bottom key 65"}));
  // A focused window gets the key even with part -1, and its answer of 0 is final: the key is not
  // offered to the window below, which would have taken it.
  CUIManager::SetFocus(top, 0);
  TakeCalls();
  EXPECT_EQ(CUIManager::OnKeyDown(66, 0), 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"top key 66"}));
}

class CGameHere : public IUiGame {
 public:
  bool HasGameInterface() override { return true; }
};

TEST_F(UIManagerTest, TheCursorQueryAnswersForTheWindowUnderThePointer) {
  EXPECT_EQ(CUIManager::QueryCursor(10, 10, 0), kCursorOverNothing);
  CStackWindow* window = Push("w");
  struct Case {
    i32 given;
    bool game;
    i32 expected;
  };
  // A window's -1 becomes 0 and 5 passes through, while 271 gives the game's default cursor only
  // if a game interface is present, and 0 otherwise.
  const Case cases[] = {{-1, false, 0}, {5, false, 5}, {271, false, 0}, {271, true, kCursorGameDefault}};
  for (const Case& c : cases) {
    window->cursor = c.given;
    CGameHere game;
    IUiGame none;
    // Both game objects are declared before this one, so they outlive the time it refers to them.
    testing_support::ScopedService<IUiGame> served(uiGame, c.game ? static_cast<IUiGame&>(game) : none);
    EXPECT_EQ(CUIManager::QueryCursor(10, 10, 0), c.expected) << c.given;
  }
  EXPECT_EQ(CUIManager::QueryCursor(500, 10, 0), kCursorOverNothing);
}

TEST_F(UIManagerTest, ARemovedFocusIsDroppedSilentlyAndTheTopMayTakeIt) {
  CStackWindow* first = Push("first", 0, 0, {0, 0, 10, 10});
  CStackWindow* second = Push("second");
  // This flag lets the window take the focus once the removal leaves it on top. It then has
  // capture too, although the focus was set without capture before.
  first->textFlags = kTextTakesFocus;
  CUIManager::SetFocus(second, 0);
  TakeCalls();
  CUIManager::RemoveWindow(second);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"removed second"})) << "no focus call to either";
  EXPECT_EQ(CUIManager::GetFocus(), first);
  EXPECT_EQ(CUIManager::GetCapture(), 1);
  CStackWindow stranger("stranger");
  CUIManager::RemoveWindow(&stranger);
  EXPECT_EQ(CUIManager::GetWindowCount(), 1);
}

TEST_F(UIManagerTest, ReorderingKeepsOneEntryPerWindow) {
  CStackWindow* a = Push("a");
  CStackWindow* b = Push("b");
  CStackWindow* c = Push("c");
  // Joins the names from index 0, the bottom of the stack, to the top.
  auto order = [] {
    std::string names;
    for (i32 i = 0; i < CUIManager::GetWindowCount(); ++i) names += static_cast<CStackWindow*>(CUIManager::GetWindow(i))->name;
    return names;
  };
  CUIManager::InsertAtBottom(c);
  EXPECT_EQ(order(), "cab");
  CUIManager::MoveAbove(c, b);
  EXPECT_EQ(order(), "abc");
  CUIManager::MoveBelow(c, a);
  EXPECT_EQ(order(), "cab");
  // With no window to move above, the order stays as it was.
  CUIManager::MoveAbove(a, nullptr);
  EXPECT_EQ(order(), "cab");
  CStackWindow stranger("x");
  // An anchor that is not in the stack sends the moved window to the bottom: "cab" becomes "bca".
  CUIManager::MoveAbove(b, &stranger);
  EXPECT_EQ(order(), "bca");
  // The moves must neither leak nor drop a reference; the stack's own is the only one left.
  EXPECT_EQ(a->GetRefCount(), 1u);
}

TEST_F(UIManagerTest, TimersRunFromTheTopAndSurviveAWindowClosingItself) {
  Push("a");
  CStackWindow* b = Push("b");
  Push("c")->closeOnTimer = true;
  b->closeOnTimer = true;
  CUIManager::DispatchTimers();
  // Each window gets one timer call although the stack shrinks from three to one during the walk.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"timer c", "removed c", "timer b", "removed b", "timer a"}));
  EXPECT_EQ(CUIManager::GetWindowCount(), 1);
}

TEST_F(UIManagerTest, StartupRefusesAFileOfAnotherTagAndChangesNothing) {
  fixture::TextureFiles files;
  files.Put("Interface\\Other.dat", {0x80, 0x02, 0xE0, 0x01}, 0x03004449);
  Push("kept");
  EXPECT_EQ(CUIManager::Startup("Interface\\Missing.dat"), 0);
  EXPECT_EQ(CUIManager::Startup("Interface\\Other.dat"), 0);
  EXPECT_EQ(CUIManager::GetWindowCount(), 1);
  SetUIScreenSize(800, 600);
  // Half the free space goes before the rectangle, rounded down: (800 - 100) / 2 = 350 and (600 -
  // 51) / 2 = 274, which puts the bottom at 274 + 51 = 325.
  EXPECT_EQ(CUIManager::CenterRectOnScreen(100, 51), (UIRect{350, 274, 450, 325}));
  // The screen size is global, so 800 x 600 must not stay set for later tests.
  SetUIScreenSize(0, 0);
}

// The font list starts the system's fonts; releasing it frees the fonts with the windows and
// skins that draw with them, so no window outlives its font.
TEST_F(UIManagerTest, TheFontListStartsTheSystemFontsAndItsReleaseFreesTheFontsAndWindows) {
  testing_support::PinInstalledFonts();
  ASSERT_TRUE(fontList->LoadFontList());
  EXPECT_TRUE(IsFontListLoaded());
  CUIFont* font = new CUIFont;
  ASSERT_EQ(font->CreateFromFields("Arial", 13, 400, false, 0, 0, 0xFFFFFFFF, 0), 1);
  AddFont(font);
  Push("window");
  fontList->ReleaseFontList();
  EXPECT_FALSE(IsFontListLoaded());
  EXPECT_EQ(GetFontCount(), 0);
  EXPECT_EQ(CUIManager::GetWindowCount(), 0);
  // The release takes the window out through its removal callback rather than just forgetting it.
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"removed window"});
}

}  // namespace
