// What the session asks of the game, answered by the local interface and the game's players:
// a departed player's order 168 through the order path, the players' facts that the wait
// texts and the player-left handling read, and the network status line they set.
#include "hud/network_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "hud/interface_fixture.h"
#include "hud/order_packets.h"
#include "hud/status_text.h"
#include "natives/script_interface.h"
#include "net/host_change.h"
#include "net/net_game_commands.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net/tick_sync.h"
#include "players/computer_player.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;

// What the interface queues for the session, as the host's outgoing ring takes it.
struct TQueuedOrders : IOrderSession {
  bool IsSessionControlled() override { return controlled; }
  bool QueueLocalCommand(const u8* data, u32 length) override {
    queued.emplace_back(data, data + length);
    return true;
  }
  i32 HostSlot() override { return 1; }
  bool IsSlotConnected(i32 slot) override { return slot == 1; }
  bool controlled = true;
  std::vector<std::vector<u8>> queued;
};

struct TPassClock : ILockStepClock {
  u32 LogicClock() override { return passes; }
  u32 passes = 0;
};

std::string Narrow(const CWideString& text) {
  std::string out;
  for (const char16_t* c = text.Text(); *c; ++c) out += char(*c);
  return out;
}

// Slot 1 plays locally and hosts; slot 2 ("Bob", side colour 3) is the other player of a
// game of two, slot 3 a computer player. The session reaches the game through the slot hud
// serves, as in the game.
class GameMessagesTest : public InterfaceTest {
 protected:
  GameMessagesTest() {
    bob = &AddPlayer(2);
    bob->globalPlayer->SetName(u"Bob");
    bob->globalPlayer->position = 3;
    computer = &AddPlayer(3, kPlayerComputer);
    shown = gameInterface.get();
    previousMessages = gameMessages.Install(nullptr);
    previousScripts = scriptInterface.Install(nullptr);
    RegisterGameInterfaceServices(shown);

    net.logicClock = &clock;
    net.SetFlags(NET_HOSTING | NET_GAME_RUNNING);
    net.netLocalPlayerId = 0x100;
    const u32 ids[] = {0x100, 0x200, 0x300};
    for (u32 slot = 0; slot < 3; ++slot) {
      net.netPlayerTable[slot] = {ids[slot], kNetPlayerPresent, {}};
      net.netPlayerSlotMap.SetAt(ids[slot], slot);
      net.netGamePlayerMap.SetAt(ids[slot], slot + 1);
      net.netPlayerActive[slot] = 1;
    }
  }
  ~GameMessagesTest() override {
    net.netSessionFlags = 0;
    net.logicClock = nullptr;
    gameMessages.Install(previousMessages);
    scriptInterface.Install(previousScripts);
    SetLocalInterfaceSlot(nullptr);
    SetNetworkStatusText(CWideString());
    ClearTranslationTable();
  }
  // The peer of the slot leaves the session.
  void Leaves(u32 slot) { net.netPlayerTable[slot].state &= ~kNetPlayerPresent; }

  CPlayer* bob = nullptr;
  CPlayer* computer = nullptr;
  CGameInterface* shown = nullptr;
  IGameMessages* previousMessages = nullptr;
  IScriptInterface* previousScripts = nullptr;
  u64 nowMs = 0;
  TPassClock clock;
  CNetSession net{nullptr, [this] { return nowMs; }};
  TQueuedOrders orders;
  ScopedService<IOrderSession> ordersSlot{orderSession, orders};
};

TEST_F(GameMessagesTest, ADepartedPlayersOrderLeavesOnceThroughTheOrderPath) {
  ReleaseDepartedPlayers(net);
  EXPECT_TRUE(orders.queued.empty());  // everyone is still there

  Leaves(1);
  ReleaseDepartedPlayers(net);
  ReleaseDepartedPlayers(net);
  ASSERT_EQ(orders.queued.size(), 1u);
  const std::vector<u8>& packet = orders.queued[0];
  ASSERT_GE(packet.size(), kOrderPacketHead);
  EXPECT_EQ(packet[0], kPacketKindOrder);
  EXPECT_EQ(packet[8], 1);                // sent by the local slot
  EXPECT_EQ(packet[12] | packet[13] << 8, 168);  // the player-left order
  EXPECT_EQ(packet[14], 2);               // for Bob

  // Every peer runs it when the step delivers it: Bob's player info is no longer awaited, and
  // with every other player's info in, the exchange is complete.
  for (i32 slot = 0; slot < 16; ++slot) shown->bannerExchange[slot].Reset(slot == 1 || slot == 2);
  shown->bannerExchange[1].received = 1;
  shown->bannerExchangeComplete = 0;
  shown->ReceiveGameMessage(packet.data(), u32(packet.size()), 1);
  EXPECT_EQ(shown->lastReceiveResult, COrderPacketResult::kOk);
  EXPECT_EQ(shown->bannerExchange[2].expected, 0u);
  EXPECT_EQ(shown->bannerExchangeComplete, 1u);

  // Outside a session no one is told and the player's own queue gets nothing.
  orders.queued.clear();
  orders.controlled = false;
  shown->AnnouncePlayerLeft(2);
  EXPECT_TRUE(orders.queued.empty());
}

TEST_F(GameMessagesTest, AComputerPlayerOutOfTheGameStaysOutOfThePlayerLeftHandling) {
  Leaves(2);
  computer->GetAIPlayer()->featureWord &= ~kAIInGameBit;
  ReleaseDepartedPlayers(net);
  EXPECT_TRUE(orders.queued.empty());
  computer->GetAIPlayer()->featureWord |= kAIInGameBit;
  net.hostChange.announcedMask = 0;
  ReleaseDepartedPlayers(net);
  ASSERT_EQ(orders.queued.size(), 1u);
  EXPECT_EQ(orders.queued[0][14], 3);
}

TEST_F(GameMessagesTest, TheFactsOfTheGamesPlayersComeFromTheLocalInterfaceAndTheSlots) {
  IGameMessages& game = *gameMessages;
  EXPECT_EQ(game.LocalGamePlayer(), 1);
  const struct {
    i32 gamePlayer;
    bool exists;
    const char* name;
    u32 colour;
  } cases[] = {
      {1, true, nullptr, 0xFF0B10D9},    {2, true, "Bob", 0xFFD9110A},
      {0, false, "", 0xFFFFFFFF},        {-1, false, "", 0xFFFFFFFF},
      {16, false, "", 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(game.HasGamePlayer(c.gamePlayer), c.exists) << c.gamePlayer;
    if (c.name) {
      EXPECT_EQ(Narrow(game.GamePlayerName(c.gamePlayer)), c.name) << c.gamePlayer;
    }
    EXPECT_EQ(game.GamePlayerColour(c.gamePlayer), c.colour) << c.gamePlayer;
    EXPECT_FALSE(game.KeepsOutOfPlayerLeft(c.gamePlayer)) << c.gamePlayer;
  }
  bob->GetAIPlayer()->featureWord &= ~kAIInGameBit;
  EXPECT_TRUE(game.KeepsOutOfPlayerLeft(2));

  // Outside a game there is no local player, and nothing to keep out.
  SetLocalInterfaceSlot(nullptr);
  EXPECT_EQ(game.LocalGamePlayer(), -1);
  EXPECT_FALSE(game.KeepsOutOfPlayerLeft(2));
}

TEST_F(GameMessagesTest, TheWaitAndPauseTextsAreShownOnTheStatusLineAndCleared) {
  OwnedBuffer buffer(LanguageFile({
      {"translatePauseMode", u"Paused"},
      {"translateWaitingForPlayer_s_i", u"Waiting for <0x%08X>%s<*>: %i s"},
  }));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  CLockStepState& ls = net.lockStep;
  ls.stepLength = 5;
  ls.maxStepsAhead = 3;
  ls.deliveredSteps = 4;
  net.netMinAckedPlayer = 1;  // the host waits for Bob's commands
  SetStatusLinePresent(true);
  ResetStatusText();
  const auto shown = [] {
    ApplyPendingStatusText();
    return Narrow(GetShownStatusText());
  };

  clock.passes = 6;  // the step ran out
  nowMs = 10'000;
  UpdateWaitDisplay(net);
  EXPECT_EQ(Narrow(NetworkStatusText()), "Waiting for <0xFFD9110A>Bob<*>: 20 s");
  EXPECT_EQ(shown(), "Waiting for <0xFFD9110A>Bob<*>: 20 s");
  ls.paused = 1;
  UpdateWaitDisplay(net);
  EXPECT_EQ(Narrow(NetworkStatusText()), "Paused");
  EXPECT_EQ(shown(), "Paused");
  ls.paused = 0;
  ls.stepStart = 5;  // the next step runs
  UpdateWaitDisplay(net);
  EXPECT_TRUE(NetworkStatusText().IsEmpty());
  EXPECT_EQ(shown(), "") << "an empty text clears the line";

  // The line tells whether a text changed it.
  EXPECT_TRUE(SetNetworkStatusText(u"Paused"));
  EXPECT_FALSE(SetNetworkStatusText(u"Paused"));
  EXPECT_TRUE(SetNetworkStatusText(CWideString()));
  EXPECT_FALSE(SetNetworkStatusText(CWideString()));
  SetStatusLinePresent(false);
  ResetStatusText();
}

}  // namespace
