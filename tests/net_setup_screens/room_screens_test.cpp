// The rooms on screen with a second peer of this process: the host room seats the host in slot
// 0 and the joiner's hello puts it in slot 1, names on the rows; chat each way shown literally
// and cleaned of markup; Start off with one human; a click on a readiness mark changes
// nothing; Back closes the session for the provider page. The other peer is the room model
// alone on its own session.
#include "net_setup_screens/room_screens.h"

#include <functional>
#include <vector>

#include "net/net_addresses.h"
#include "net/net_game_messages.h"
#include "net/net_players.h"
#include "net_setup/game_room.h"
#include "net_setup/room_slot_handlers.h"
#include "net_setup/room_slot_requests.h"
#include "net_setup/setup_state.h"
#include "net_setup/start_countdown.h"
#include "net_setup_screens/provider_page.h"
#include "net_setup_screens/session_page.h"
#include "setup_pages_fixture.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "render/render_engine.h"
#include "ui/interface_sounds.h"

namespace setup_pages_test {
namespace {

// HostOnScreen types this number inside its text "Game:2302" rather than building it from the
// constant, so a change here needs the same change there or JoinOther dials the wrong port.
constexpr u32 kPort = 2302;

// One static list, because HearChat is a plain function without access to the fixture. It outlives
// each test, so the fixture's constructor empties it.
std::vector<std::u16string>& HeardChat() {
  static std::vector<std::u16string> lines;
  return lines;
}

// The context is the session that JoinOther stored in chatContext, and the slot indexes that
// session's own player table, so the name comes from what the other peer knows. Slot 0 with "hello
// there!" gives "Ann : hello there!".
void HearChat(i32 slot, const char16_t* text, void* context) {
  const CNetSession& net = *static_cast<CNetSession*>(context);
  HeardChat().push_back(std::u16string(net.netPlayerTable[slot].name.Text()) + u" : " + text);
}

// Holds two peers in one process: the screens use NetSession() and SetupRoom(), the second peer
// uses other and otherRoom. A test calls HostOnScreen before JoinOther, and Step then drives both
// sides, since a message from one is seen only after the other has run too.
class RoomScreensTest : public SetupPagesTest {
 protected:
  RoomScreensTest() {
    HeardChat().clear();
    store.CreatePlayerProfile(CWideString(u"Ann"));
    store.SelectPlayerProfile(CWideString(u"Ann"));
  }
  ~RoomScreensTest() override {
    // The room is closed while its session is still open. Both objects are alive here, as members
    // are destroyed only after this body.
    CloseRoom(other);
    other.Close();
  }

  // This process's screens host "Game" on the port.
  static void HostOnScreen() {
    ShowProviderPage();
    Item<CListBox>(kProviderList)->SetCurSel(0);
    Send(kDialogCommand, kProviderInitialize);
    SetItemText(0x4D2, u"Game:2302");
    Send(kDialogCommand, 0xFF06);
    ASSERT_EQ(ScreenCode(), 0xFF06u);
  }
  // The other peer joins the address and, once connected, opens its room and says hello.
  void JoinOther() {
    ASSERT_TRUE(other.Start(1, 0));
    ASSERT_EQ(SelectServiceProvider(0, other), platform::kPeerOk);
    // Set before the join begins, so the callback is in place for the first chat line that
    // arrives.
    other.callbacks.chat = &HearChat;
    other.callbacks.chatContext = &other;
    {
      // The braces end this hold before Step starts driving the same session.
      CNetSessionLockHold hold(other);
      ASSERT_TRUE(SetJoinAddress(u"127.0.0.1", kPort, u"Bob", u"", 0, other));
      ASSERT_TRUE(StartHostEnumeration(other));
    }
    // Being connected is not enough: the host's id must be known and its player present in the
    // table (a slot of 0 or more) before the room opens and says hello.
    ASSERT_TRUE(Step([&] {
      return other.HasFlags(NET_CONNECTED) && other.netHostPlayerId != 0 &&
             PresentSlotOfPlayer(other, other.netHostPlayerId) >= 0;
    })) << std::hex << other.netSessionFlags.load() << " host " << other.netHostPlayerId;
    CNetSessionLockHold hold(other);
    ASSERT_EQ(OpenRoom(otherRoom, other), 1u);
    SendHello(otherRoom, other);
  }
  // Each round runs the other peer's network step, then the screen's timer, and only then tests
  // the condition, so the condition sees the results of both. Tests also call it before JoinOther,
  // when the other session has not been started.
  template <class Condition>
  bool Step(Condition done) {
    return StepUntil(
        [&] {
          NetworkFrameStep(other);
          Send(kDialogTimer, 0);
          return done();
        },
        8000);
  }
  static std::u16string SlotText(u32 slot) {
    CControl* row = Item<CControl>(i32(kRoomPlayerChoice + slot));
    return row != nullptr ? std::u16string(row->GetTextChars().Text()) : u"<none>";
  }
  static std::vector<std::u16string> ChatRows() {
    std::vector<std::u16string> rows;
    CListBox* list = Item<CListBox>(kRoomChatList);
    for (i32 i = 0; list != nullptr && i < list->GetCount(); ++i) rows.push_back(RowText(list, i));
    return rows;
  }
  static void TypeChat(const char16_t* text) {
    SetItemText(kRoomChatInput, text);
    Send(kEditNotification, kRoomChatInput, 1);
  }

  CNetSession other;
  CGameRoom otherRoom;
};

TEST_F(RoomScreensTest, TheHostSitsInSlotZeroAndTheJoinersHelloPutsItInSlotOne) {
  HostOnScreen();
  ASSERT_TRUE(Step([] { return SetupRoom().slots.roomSlots[0].state == SLOT_HUMAN; }));
  EXPECT_EQ(GetSetupStep(), u32(kSetupHostRoom));
  EXPECT_EQ(SlotText(0), u"Ann");
  JoinOther();
  // Each peer keeps its own slot table, so the wait covers both; one may show Bob before the other
  // does.
  ASSERT_TRUE(Step([&] {
    return SetupRoom().slots.roomSlots[1].state == SLOT_HUMAN && otherRoom.slots.roomSlots[1].state == SLOT_HUMAN;
  }));
  EXPECT_EQ(SlotText(1), u"Bob");
  EXPECT_EQ(SlotText(2), u"Open");
  EXPECT_EQ(otherRoom.slots.roomSlots[0].state, u32(SLOT_HUMAN)) << "the joiner's table has the host too";
}

TEST_F(RoomScreensTest, ChatGoesEachWayLiterallyAndTheHostCleansItsMarkup) {
  HostOnScreen();
  JoinOther();
  // The icon tag vanishes alone, while "<p x>" to "<p/>" goes together with the word between them:
  // "hello there!" remains.
  TypeChat(u"hello <ico 3>there<p x>styled<p/>!");
  ASSERT_TRUE(Step([] { return !HeardChat().empty(); }));
  EXPECT_EQ(HeardChat()[0], u"Ann : hello there!");
  CEdit* input = Item<CEdit>(kRoomChatInput);
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(input->GetTextChars().IsEmpty());
  {
    CNetSessionLockHold hold(other);
    // The percent signs would be altered if the text were ever used as a format string, so the row
    // must show them unchanged.
    ASSERT_TRUE(SendChatText(-1, u"50%d %s", other));
  }
  ASSERT_TRUE(Step([] {
    // Looks through all rows, so the test does not depend on where Bob's line lands among the
    // others.
    for (const std::u16string& row : ChatRows())
      if (row == u"Bob : 50%d %s") return true;
    return false;
  }));
}

TEST_F(RoomScreensTest, StartStaysOffWithOneHumanAndAReadinessMarkClickChangesNothing) {
  HostOnScreen();
  ASSERT_TRUE(Step([] { return SetupRoom().slots.roomSlots[0].state == SLOT_HUMAN; }));
  CControl* start = Item<CControl>(kRoomStart);
  ASSERT_NE(start, nullptr);
  EXPECT_NE(start->controlState & kControlDisabled, 0u);
  // The mask is compared with its value before the click, so the test does not rely on what a new
  // room starts with.
  const u32 ready = SetupRoom().slots.readyMask;
  EXPECT_EQ(Send(kDialogCommand, kRoomReadyMark + 1), 0);
  EXPECT_EQ(ScreenCode(), 0xFF06u);
  EXPECT_EQ(SetupRoom().slots.readyMask, ready);
  CButton* mark = Item<CButton>(kRoomReadyMark + 1);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->GetCheck(), 0);
}

TEST_F(RoomScreensTest, TheHostsBackClosesTheSessionForTheProviderPage) {
  HostOnScreen();
  Send(kDialogCommand, kRoomBack);
  EXPECT_EQ(ScreenCode(), 0xFF04u);
  EXPECT_EQ(GetSetupStep(), u32(kSetupProviderPage));
  EXPECT_FALSE(NetSession().HasFlags(NET_HOSTING));
  // The session must not keep pointing at the room it has left.
  EXPECT_EQ(NetSession().room, nullptr);
}

// The sounds the room plays, by name.
struct HeardSounds final : IInterfaceSounds {
  void PlayInterfaceSound(i32, const CNarrowString& name) override { names.emplace_back(name.Text()); }
  std::vector<std::string> names;
};

// The frames drawn, each with the chat's rows at that moment.
struct DrawnFrames final : IRenderEngine {
  // Counts the rows during the call, which shows whether a line was already in the chat when the
  // frame was drawn. The rows function must be set before a frame comes, as calling an empty
  // std::function throws.
  bool RenderFrame(i32) override {
    chatRows.push_back(i32(rows().size()));
    return true;
  }
  std::function<std::vector<std::u16string>()> rows;
  std::vector<i32> chatRows;
};

TEST_F(RoomScreensTest, TheHostsCountdownStepsShowInTheChatEachWithTheCountdownSound) {
  HostOnScreen();
  ASSERT_TRUE(Step([] { return SetupRoom().slots.roomSlots[0].state == SLOT_HUMAN; }));
  HeardSounds heard;
  IInterfaceSounds* before = interfaceSounds.Install(&heard);
  DrawnFrames frames;
  frames.rows = &ChatRows;
  IRenderEngine* engine = renderEngine.Install(&frames);
  CNetSession& net = NetSession();
  const u32 host = u32(SlotOfPlayer(net.netHostPlayerId, net));
  for (u32 step = 1; step <= kCountdownSteps; ++step) {
    // The message is handed straight to the room instead of travelling through the network. Byte 4
    // carries the step: 1 shows "5", 5 shows "1" and 6 shows the start line.
    const u8 bytes[kCountdownMessageSize] = {0x10, 0, u8(kRoomCountdown), 0, u8(step), 0, 0, 0};
    EXPECT_EQ(TakeCountdownStep(SetupRoom(), net, host, bytes, sizeof bytes), CNetResult::kOk) << step;
  }
  interfaceSounds.Install(before);
  renderEngine.Install(engine);
  EXPECT_EQ(ChatRows(), (std::vector<std::u16string>{u"5", u"4", u"3", u"2", u"1", u"The game starts"}));
  // A single entry means that steps 1 to 5 drew no frame themselves; its value 6 means that all
  // six lines were there.
  EXPECT_EQ(frames.chatRows, std::vector<i32>{6}) << "the last step draws its line at once, before the start";
  EXPECT_EQ(heard.names, std::vector<std::string>(6, "Countdown"));
  EXPECT_NE(SetupState & kSetupCountdown, 0u);
  // While it runs the chat input sends nothing.
  TypeChat(u"too late");
  EXPECT_EQ(ChatRows().size(), 6u);
}

}  // namespace
}  // namespace setup_pages_test
