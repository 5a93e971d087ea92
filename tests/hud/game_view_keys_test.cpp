// The game view's keys: the camera keys read while held, not while a window element has the
// focus or outside a game; the edge grid's key with its modifier only; Escape used on the way
// down, a repeat not.
#include "hud/game_view_keys.h"

#include <gtest/gtest.h>

#include "gamedata/session_state.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/shortcuts.h"
#include "support/scoped_service.h"
#include "ui/input_system.h"
#include "ui/ui_element.h"
#include "ui/ui_manager.h"

namespace {

class CGameMode : public ISessionState {
 public:
  i32 GameMode() override { return mode; }
  i32 mode = 1;
};

class GameViewKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    BuildDefaultCommandTable();
    SetLocalInterfaceSlot(&local);
  }
  void TearDown() override {
    SetLocalInterfaceSlot(nullptr);
    delete local;
    for (u8& key : KeyStateTable) key = 0;
    CUIManager::Shutdown();
  }
  static void Hold(u32 key, bool held) { KeyStateTable[key] = held ? 0x80 : 0; }
  CGameMode session;
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, session};
  CGameInterface* local = nullptr;
};

TEST_F(GameViewKeysTest, CameraKeysCountWhileHeldInAGameWithoutAFocus) {
  struct Case {
    i32 command;
    u32 key;
  };
  const Case cases[] = {{kCommandCameraLeft, 0xCB},     {kCommandCameraRight, 0xCD},
                        {kCommandCameraUp, 0xC8},       {kCommandCameraDown, 0xD0},
                        {kCommandCameraZoomIn, 0xD1},   {kCommandCameraZoomOut, 0xC9},
                        {kCommandCameraAngleUp, 0xC7},  {kCommandCameraAngleDown, 0xCF},
                        {kCommandCameraRotateLeft, 0xD3}, {kCommandCameraRotateRight, 0xD2}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsCommandKeyDown(c.command), 0) << c.command;
    Hold(c.key, true);
    EXPECT_EQ(IsCommandKeyDown(c.command), 1) << c.command;
    session.mode = 4;
    EXPECT_EQ(IsCommandKeyDown(c.command), 0) << "front end " << c.command;
    session.mode = 1;
    Hold(c.key, false);
  }
  EXPECT_EQ(IsCommandKeyDown(99), 0) << "no binding";
  Hold(0xCB, true);
  CUIElement* field = new CUIElement;
  CUIManager::PushWindow(field);
  CUIManager::SetFocus(field, 0);
  EXPECT_EQ(IsCommandKeyDown(kCommandCameraLeft), 0) << "a focus takes the keys";
}

TEST_F(GameViewKeysTest, TheEdgeGridWantsItsModifier) {
  Hold(0x22, true);  // G
  EXPECT_EQ(IsEdgeGridKeyHeld(), 0);
  Hold(0x38, true);  // left Alt
  EXPECT_EQ(IsEdgeGridKeyHeld(), 1);
  Hold(0x22, false);
  EXPECT_EQ(IsEdgeGridKeyHeld(), 0);
}

TEST_F(GameViewKeysTest, EscapeIsUsedOnTheWayDownAndARepeatIsNot) {
  EXPECT_EQ(OnGameViewKeyDown(kKeyEscape, 0), 1);
  EXPECT_EQ(OnGameViewKeyDown(kKeyEscape, kInputRepeat), 0);
  EXPECT_EQ(OnGameViewKeyUp(kKeyEscape, 0), 0);
}

// Rows of the default table: F1 plain (cursor tooltips) and with the left Alt (quick save);
// R plain (record); the camera keys with any modifier; Caps Lock (quick record) on both edges.
TEST_F(GameViewKeysTest, TheRowsModifiersAndEdgesDecide) {
  struct Case {
    u32 key, held;  // held: a modifier key held, 0 none
    bool down;
    i32 used;
  };
  const Case cases[] = {
      {0x3B, 0, true, 1},     {0x3B, 0x38, true, 1}, {0x3B, 0x36, true, 0},  // F1 with right Shift: no row
      {0x13, 0x1D, true, 0},  {0x13, 0, true, 1},    {0x13, 0, false, 0},   // a down-only row on key up
      {0xCB, 0x2A, true, 1},  {0x3A, 0, false, 1},   {0x3A, 0, true, 1},
  };
  for (const Case& c : cases) {
    if (c.held) Hold(c.held, true);
    EXPECT_EQ(c.down ? OnGameViewKeyDown(c.key, 0) : OnGameViewKeyUp(c.key, 0), c.used)
        << std::hex << c.key << " " << c.held << " " << c.down;
    if (c.held) Hold(c.held, false);
  }
}

// Alt+S binds an order (23) and, later, an object order (261): each acts only when the
// selection offers it, and the later one does when the first is missing.
TEST_F(GameViewKeysTest, AnOrderMissingFromTheCommandsLetsALaterRowAct) {
  local = new CGameInterface;
  Hold(0x38, true);
  EXPECT_EQ(OnGameViewKeyDown(0x1F, 0), 0);
  CCommandEntry entry;
  entry.command = 261;
  local->commands.Update(entry);
  EXPECT_EQ(OnGameViewKeyDown(0x1F, 0), 0) << "an entry that cannot be given now";
  local->commands.RemoveAll();
  entry.available = 1;
  local->commands.Update(entry);
  EXPECT_EQ(OnGameViewKeyDown(0x1F, 0), 1);
}

TEST_F(GameViewKeysTest, EscapeCancelsTheCurrentAction) {
  local = new CGameInterface;
  local->recordingState = 1;
  EXPECT_EQ(OnGameViewKeyDown(kKeyEscape, 0), 1);
  EXPECT_EQ(local->recordingState, 0u) << "a recording ends";
}

class CCampaignShell : public IInterfaceShell {
 public:
  bool IsCampaignTag13() override { return tag == 13; }
  bool IsCampaignTag17() override { return tag == 17; }
  i32 tag = 0;
};

// F5 (alliances) belongs to the other games' command set only; F1 (cursor tooltips) to both.
TEST_F(GameViewKeysTest, TheTwoSpecialCampaignsUseTheirOwnCommandSet) {
  CCampaignShell shell;
  testing_support::ScopedService<IInterfaceShell> shellSlot{interfaceShell, shell};
  const struct {
    i32 tag;
    u32 key;
    i32 used;
  } cases[] = {{0, 0x3F, 1}, {13, 0x3F, 0}, {17, 0x3F, 0}, {13, 0x3B, 1}, {17, 0x3B, 1}};
  for (const auto& c : cases) {
    shell.tag = c.tag;
    EXPECT_EQ(OnGameViewKeyDown(c.key, 0), c.used) << "tag " << c.tag << " key " << std::hex << c.key;
  }
}

}  // namespace
