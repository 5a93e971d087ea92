// The lobby screen built in code on the front end's full-screen dialog: where its controls
// stand with and without the server's banners, the sorted list and the selector, what its
// buttons and rows send, Back, and its picture with the demo data.
#include "lobby_selection/lobby_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hud/background_screens.h"
#include "hud/interface_manager.h"
#include "lobby/lobby_front.h"
#include "lobby/lobby_window.h"
#include "lobby_selection/lobby_chat.h"
#include "lobby_selection/lobby_front_end.h"
#include "lobby_selection/login_screen.h"
#include "lobby_screen_fixture.h"
#include "render/texture_cache.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "ui/input_system.h"
#include "ui/list_box.h"
#include "ui/skin_set.h"
#include "ui/tex_image.h"

namespace lobby_screen_test {

// Records which screen was asked for and opens none, so a test can check the request alone. Calls
// other than ShowScreen fall to the interface's own defaults.
class CScreenFront : public ILobbyFront {
 public:
  void ShowScreen(u32 kind) override { shown.push_back(kind); }
  std::vector<u32> shown;
};

class LobbyScreenTest : public lobby_screen_fixture::LobbyScreenTest {
 protected:
  void SetUp() override {
    // The qualified name is needed: this class has the same name as its base, so a plain
    // LobbyScreenTest::SetUp() would call itself without end.
    lobby_screen_fixture::LobbyScreenTest::SetUp();
    // The front end's full-screen dialog covers the display mode: the view's picture.
    IInterfaceManager().SetDisplayModeSize(i32(ui_view::kViewWidth), i32(ui_view::kViewHeight));
    // The front is in place before the window is made and active, and TearDown takes it out first,
    // while the page may still be open.
    previous = SetLobbyFront(&front);
    window = new CLobbyWindow();
    SetActiveLobbyWindow(window);
    window->Release();
  }
  void TearDown() override {
    SetLobbyFront(previous);
    lobby_screen_fixture::LobbyScreenTest::TearDown();
    // The display size is global, so it is cleared last, once the base has closed the page that
    // was laid out with it.
    IInterfaceManager().SetDisplayModeSize(0, 0);
  }
  // The display size has to be set before this call, since the dialog covers it and the layout is
  // worked out from it. A failed ASSERT here leaves only this helper; the test that called it goes
  // on.
  void OpenLobby() {
    page.Attach(CreateFullScreenDialog(0x10000001));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->Run(&LobbyDialogProc, 0, 0, 0), 1);
  }
  UIRect Place(i32 id) {
    CUIElement* item = page->GetItem(id);
    // A missing control gives -1 on all sides, a place no layout here produces, so the comparison
    // fails without touching a null pointer.
    return item != nullptr ? item->rect : UIRect{-1, -1, -1, -1};
  }
  std::vector<std::string> Rows(i32 id) {
    std::vector<std::string> texts;
    CListBox* list = dynamic_cast<CListBox*>(page->GetItem(id));
    for (i32 i = 0; list != nullptr && i < list->GetCount(); ++i) {
      CWideString text;
      list->GetText(i, &text);
      texts.push_back(text.ToNarrow().Text());
    }
    return texts;
  }
  // Splits the window's outgoing buffer at its zero characters, one line per command: "/ladder",
  // 0, "/ladderm", 0 gives two strings. A last piece without its zero is not returned. The buffer
  // is emptied on the way out, so each call gives only what was sent since the one before.
  std::vector<std::string> Sent() {
    std::vector<std::string> lines;
    std::string line;
    for (u32 i = 0; i < window->textOut.Length(); ++i) {
      const char c = char(window->textOut.Data()[i]);
      if (c == 0) {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    window->textOut.RemoveFront(window->textOut.Length());
    return lines;
  }
  void Choose(i32 id, i32 row) {
    CListBox* list = dynamic_cast<CListBox*>(page->GetItem(id));
    ASSERT_NE(list, nullptr);
    // Selecting a row from code is followed by the message a click would cause. The message
    // carries the list's id but not the row, so the selection must be set first for the page to
    // read it.
    list->SetCurSel(row);
    page->SendMessage(kListMessageChosen, u32(id), 0);
  }

  CScreenFront front;
  ILobbyFront* previous = nullptr;
  CLobbyWindow* window = nullptr;
};

TEST_F(LobbyScreenTest, WithoutBannersTheContentEndsFifteenUnitsAboveTheBottom) {
  OpenLobby();
  EXPECT_EQ(page->GetItem(kLobbyFirstBanner), nullptr);
  EXPECT_EQ(page->GetItem(kLobbySecondBanner), nullptr);
  // Id 0 is the separator above the banner strip, which is built only when there is a banner.
  EXPECT_EQ(page->GetItem(0), nullptr);
  UIRect client;
  page->GetClientRect(&client);
  // The cast drops the fraction after scaling, so the expected edge is a whole pixel.
  const i32 yb = client.bottom - i32(15 * UIScaleX);
  EXPECT_EQ(Place(kLobbySelector).bottom, yb);
  EXPECT_EQ(Place(kLobbyChatInput).bottom, yb);
  EXPECT_EQ(Place(kLobbyBack).bottom, yb);
  // Three rows of 16 (the demo's row skin adds one to the font's 15) and the list frame at
  // 640 x 480 as at 800 x 600 (the table below).
  EXPECT_EQ(Place(kLobbySelector).bottom - Place(kLobbySelector).top, 56);
}

// The banner strip at the bottom: both banners leave three equal gaps in the margins, one
// stands in the middle; the separator and the content sit above the strip.
TEST_F(LobbyScreenTest, BannersAreSpacedEvenlyOrCentred) {
  // Replaces the size set in SetUp, because the figures below are worked out for 800 x 600, where
  // the scale is 1.
  IInterfaceManager().SetDisplayModeSize(800, 600);
  CRefPtr<CTexture> first, second;
  // Textures of 4 x 4 are enough: the banners are expected at 234 x 60 whatever the texture
  // measures.
  first.Attach(CTexture::Create(4, 4, 1, 0, nullptr, -1));
  second.Attach(CTexture::Create(4, 4, 1, 0, nullptr, -1));
  ASSERT_EQ(UIScaleX, 1.0f);
  struct Case {
    bool withFirst, withSecond;
  };
  // The case with no banner at all is the test above.
  for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
    page.Attach(CreateFullScreenDialog(0x10000001));
    ASSERT_TRUE(page);
    // Called directly instead of through the dialog's procedure, so that the test chooses which
    // banners exist.
    BuildLobbyScreen(page.Get(), c.withFirst ? first.Get() : nullptr, c.withSecond ? second.Get() : nullptr);
    // The content's margins: 15 from the left, and 800 - 15 from the right.
    const i32 x0 = 15, x1 = 785;
    ASSERT_NE(page->GetItem(0), nullptr);
    // Its width is the separator skin's (the demo's skin 57 has a fixed one); its place is ours.
    const UIRect separator = Place(0);
    // Counted up from the bottom: 5 free, 60 for the banners, 5 free, so the separator ends at
    // 530.
    EXPECT_EQ(separator.bottom, 600 - 5 - 60 - 5);
    EXPECT_EQ(Place(kLobbyChatInput).bottom, separator.top - 8);
    if (c.withFirst && c.withSecond) {
      const UIRect a = Place(kLobbyFirstBanner), b = Place(kLobbySecondBanner);
      EXPECT_EQ(a.right - a.left, 234);
      EXPECT_EQ(b.right - b.left, 234);
      EXPECT_EQ(a.left - x0, b.left - a.right);
      // The width between the margins is 770; two banners of 234 leave 302 for three gaps, which
      // does not divide evenly. With gaps of 100 on the left and in the middle the right one gets
      // 102, hence the tolerance of 2.
      EXPECT_LE(std::abs((x1 - b.right) - (a.left - x0)), 2);
      EXPECT_EQ(a.top, 600 - 65);
      EXPECT_EQ(a.bottom, 600 - 5);
    } else {
      const i32 id = c.withFirst ? kLobbyFirstBanner : kLobbySecondBanner;
      EXPECT_EQ(page->GetItem(c.withFirst ? kLobbySecondBanner : kLobbyFirstBanner), nullptr);
      const UIRect one = Place(id);
      // One banner leaves 770 - 234 = 536, or 268 on either side; the tolerance of 1 allows for
      // rounding.
      EXPECT_LE(std::abs((one.left - x0) - (x1 - one.right)), 1);
    }
    // The page is let go in every round, so the next case starts without the screen of the last
    // one.
    page.Release();
  }
}

TEST_F(LobbyScreenTest, ControlRectanglesAtEightHundredBySixHundred) {
  IInterfaceManager().SetDisplayModeSize(800, 600);
  OpenLobby();
  UIRect client;
  page->GetClientRect(&client);
  ASSERT_EQ(client.right - client.left, 800);
  ASSERT_EQ(client.bottom - client.top, 600);
  struct Expected {
    i32 id;
    UIRect place;
  };
  // Worked out by hand from the layout rules with the demo skins at scale 1: font lines 15
  // high with an 8-pixel list frame, static lines 15 high, buttons 32 high; the selector then
  // grows by the 3 pixels its rows of 16 lack.
  const Expected table[] = {
      {kLobbyDefaultBanner, {183, 15, 785, 135}}, {kLobbySelector, {15, 529, 175, 585}},
      {kLobbyList, {15, 15, 175, 533}},           {kLobbyHeader, {183, 143, 785, 158}},
      {kLobbyCounters, {183, 158, 785, 173}},     {kLobbyChatDisplay, {183, 178, 574, 554}},
      {kLobbyChatInput, {183, 562, 574, 585}},    {kLobbyNewChannel, {582, 178, 785, 210}},
      {kLobbyNewGame, {582, 236, 785, 268}},      {kLobbyWhisperBox, {582, 294, 785, 326}},
      {kLobbyLadder, {582, 352, 785, 384}},       {kLobbyMonthLadder, {582, 410, 785, 442}},
      {kLobbyWeekLadder, {582, 468, 785, 500}},   {kLobbyBack, {582, 553, 785, 585}},
  };
  // The table holds only at scale 1, so any other scale stops the test before fourteen misleading
  // comparisons.
  ASSERT_EQ(UIScaleX, 1.0f);
  // Some of the sums: the chat input is 15 + 8 = 23 high, so from 585 it starts at 562, and the
  // chat ends 8 above it at 554. The selector is 3 x 15 + 8 = 53 plus the 3 it grows, 56 in all,
  // so it starts at 529. The list keeps its bottom at 533, so the two overlap by 4. The right-hand
  // buttons follow each other every 58 pixels, 32 of height and 26 of gap.
  for (const Expected& e : table) {
    const UIRect r = Place(e.id);
    EXPECT_EQ(r.left, e.place.left) << e.id;
    EXPECT_EQ(r.top, e.place.top) << e.id;
    EXPECT_EQ(r.right, e.place.right) << e.id;
    EXPECT_EQ(r.bottom, e.place.bottom) << e.id;
  }
}

TEST_F(LobbyScreenTest, TheSelectorShowsThreeRowsAndTheListIsAscending) {
  // All three rows in view, none behind a scroll bar, whatever the screen's height.
  for (const auto& [width, height] :
       {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}, std::pair{1280, 1024}}) {
    IInterfaceManager().SetDisplayModeSize(width, height);
    page.Attach(CreateFullScreenDialog(0x10000001));
    ASSERT_TRUE(page);
    BuildLobbyScreen(page.Get(), nullptr, nullptr);
    CListBox* selector = dynamic_cast<CListBox*>(page->GetItem(kLobbySelector));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetCount(), 3) << height;
    // A highest top row of 0 means that the list cannot scroll.
    EXPECT_EQ(selector->GetMaxTopIndex(), 0) << height;
    page.Release();
  }
  IInterfaceManager().SetDisplayModeSize(i32(ui_view::kViewWidth), i32(ui_view::kViewHeight));
  for (const char16_t* name : {u"zed", u"Bob", u"alice", u"Carl"}) window->users.Add(CLobbyName{CWideString(name), 0});
  OpenLobby();
  EXPECT_EQ(Rows(kLobbySelector), (std::vector<std::string>{"Users", "Channels", "Games"}));
  // The list gets its rows when the page is told it is shown, so this message comes before any
  // look at them.
  page->SendMessage(kDialogShown, 0, 0);
  // The order goes by character code, not by alphabet: all capitals come before small letters, so
  // "Carl" stands above "alice".
  EXPECT_EQ(Rows(kLobbyList), (std::vector<std::string>{"Bob", "Carl", "alice", "zed"}));
}

TEST_F(LobbyScreenTest, SelectingRowsSetsTheWhisperTarget) {
  window->users.Add(CLobbyName{CWideString(u"bob"), 0});
  window->channels.Add(CLobbyName{CWideString(u"news"), 0});
  window->games.Add(CLobbyName{CWideString(u"duel"), 0});
  OpenLobby();
  page->SendMessage(kDialogShown, 0, 0);
  // The list starts with the users, whose names become the target as they are; a channel gets "#"
  // in front and a game "$".
  Choose(kLobbyList, 0);
  EXPECT_EQ(std::string(window->whisperTarget.ToNarrow().Text()), "bob");
  // Changing the selector refills the list, so a row has to be chosen again afterwards before the
  // target changes.
  Choose(kLobbySelector, 1);
  Choose(kLobbyList, 0);
  EXPECT_EQ(std::string(window->whisperTarget.ToNarrow().Text()), "#news");
  Choose(kLobbySelector, 2);
  Choose(kLobbyList, 0);
  EXPECT_EQ(std::string(window->whisperTarget.ToNarrow().Text()), "$duel");
}

TEST_F(LobbyScreenTest, ButtonsSendTheirLines) {
  OpenLobby();
  for (i32 id : {kLobbyLadder, kLobbyMonthLadder, kLobbyWeekLadder}) page->SendMessage(kDialogCommand, u32(id), 0);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"/ladder", "/ladderm", "/ladderw"}));
  // The New game button takes the chat input as the game's name and leaves the text there. The
  // game starts without a password.
  Type(kLobbyChatInput, u"duel");
  page->SendMessage(kDialogCommand, u32(kLobbyNewGame), 0);
  EXPECT_EQ(TextOf(kLobbyChatInput), "duel");
  EXPECT_EQ(window->gameState, 21u);
  EXPECT_EQ(std::string(window->currentGame.name.ToNarrow().Text()), "duel");
  EXPECT_TRUE(window->currentGame.password.IsEmpty());
}

TEST_F(LobbyScreenTest, ControlDoubleClickOnAUserFillsTheIgnoreCommand) {
  window->users.Add(CLobbyName{CWideString(u"bob"), 0});
  window->users.Add(CLobbyName{CWideString(u"amy"), 0});
  // Ignored in capitals while the list shows "bob": the match disregards case, and the command is
  // filled with the row's own spelling.
  window->Ignore(u"BOB");
  OpenLobby();
  page->SendMessage(kDialogShown, 0, 0);
  // The high bit marks the key as held. The table is global, so the entry is cleared again below,
  // which also sets up the plain double click.
  KeyStateTable[0x1D] = 0x80;
  // Sorted, amy is row 0 and bob row 1, the reverse of the order they were added in.
  dynamic_cast<CListBox*>(page->GetItem(kLobbyList))->SetCurSel(1);
  page->SendMessage(kListMessageActivated, u32(kLobbyList), 0);
  EXPECT_EQ(TextOf(kLobbyChatInput), "/unignore bob");
  dynamic_cast<CListBox*>(page->GetItem(kLobbyList))->SetCurSel(0);
  page->SendMessage(kListMessageActivated, u32(kLobbyList), 0);
  EXPECT_EQ(TextOf(kLobbyChatInput), "/ignore amy");
  KeyStateTable[0x1D] = 0;
  page->SendMessage(kListMessageActivated, u32(kLobbyList), 0);
  // Only the double click without Control sends something; the two before it just filled the
  // input.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"/whois \"amy\""}));
}

TEST_F(LobbyScreenTest, ADoubleClickOnAChannelJoinsTheChannelOfTheClickedRow) {
  for (const char16_t* name : {u"news", u"Main", u"duels"}) window->channels.Add(CLobbyName{CWideString(name), 0});
  OpenLobby();
  Choose(kLobbySelector, 1);
  EXPECT_EQ(Rows(kLobbyList), (std::vector<std::string>{"Main", "duels", "news"}));
  // Row 1 shows "duels", but the window's own channel list has "Main" at index 1. The name must
  // therefore come from the row and not from the row number used as an index.
  dynamic_cast<CListBox*>(page->GetItem(kLobbyList))->SetCurSel(1);
  page->SendMessage(kListMessageActivated, u32(kLobbyList), 0);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"/join \"duels\""}));
}

TEST_F(LobbyScreenTest, BackShowsTheSelectionWithAFreshWindow) {
  window->users.Add(CLobbyName{CWideString(u"bob"), 0});
  window->Ignore(u"bob");
  OpenLobby();
  EXPECT_EQ(page->SendMessage(kDialogCommand, u32(kLobbyBack), 0), 0);
  EXPECT_EQ(front.shown, (std::vector<u32>{kLobbyScreenServerSelection}));
  ASSERT_NE(ActiveLobbyWindow(), nullptr);
  // Only the address is compared, since the old window may be gone by now. The new one starts with
  // an empty ignore list, though the old one had an entry.
  EXPECT_NE(ActiveLobbyWindow(), window);
  EXPECT_EQ(ActiveLobbyWindow()->ignoreList.GetSize(), 0);
}

TEST_F(LobbyScreenTest, TheLobbyScreenWithUsersChatAndCounters) {
  window->serverHost = u"Loopback";
  window->channelName = u"Main";
  window->welcomeText = u"Welcome to the loopback lobby.";
  window->statusPlayers1 = 2;
  window->statusPlayers2 = 100;
  window->statusGames1 = 1;
  window->statusGames2 = 20;
  window->statusChannels = 3;
  for (const char16_t* name : {u"Bob", u"Alice"}) window->users.Add(CLobbyName{CWideString(name), 0});
  OpenLobby();
  page->SendMessage(kDialogShown, 0, 0);
  // Added after the page is running, since the line goes to the chat of the open screen.
  AddLobbyChatLine(u"Bob: hello");
  // The game's own banner above the header comes from the demo data.
  CTexImage* banner = dynamic_cast<CTexImage*>(page->GetItem(kLobbyDefaultBanner));
  ASSERT_NE(banner, nullptr);
  EXPECT_NE(banner->GetTexture(), nullptr);
  view.DrawFrame(false);
  view.DrawFrame();
  // The whole view is compared, so a change to the layout, the skins or the demo data shows up
  // here too.
  EXPECT_TRUE(testing_support::MatchesGolden(
      testing_support::SourceTreePath("tests/lobby_selection/goldens/lobby_screen.png"), view.Capture()));
}

}  // namespace lobby_screen_test
