// Three peers in lock-step on the hub: every peer delivers the same commands at the same steps,
// the issuer's own included, at each game speed and through loss, duplication and reordering.
#include "net/lock_step.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/peer_faults.h"
#include "support/lock_step_game.h"

namespace {

using testing_support::DeliveredCommand;
using testing_support::LockStepGame;

// Each peer issues commands at random passes; every command carries its issuer and number.
u32 RunGame(LockStepGame& game, u32 passes, u32 commandsPerPeer, u64 seed, u32 oneIn = 4) {
  // A fixed seed gives the same draws on every run, so a failing mix of commands and passes can be
  // repeated.
  std::mt19937_64 dice(seed);
  std::vector<u32> issued(game.contexts.size(), 0);
  u32 total = 0;
  for (u32 pass = 0; pass < passes; ++pass) {
    for (size_t i = 0; i < game.contexts.size(); ++i) {
      // A peer that has reached its quota draws no die, which shifts the draws of the peers after
      // it but keeps the run repeatable.
      if (issued[i] >= commandsPerPeer || dice() % oneIn != 0) continue;
      // Byte 1 is the issuer, bytes 2 and 3 its running number and bytes 4 and 5 the pass, low
      // byte first: number 3333 (0x0D05) is stored as 05 0D. ExpectSameDeliveries reads bytes 1 to
      // 3 back, so the two must change together.
      const u8 command[6] = {0, u8(i), u8(issued[i]), u8(issued[i] >> 8), u8(pass), u8(pass >> 8)};
      // The number advances only when the command was queued. A refused one is tried again under
      // the same number at a later draw, so the numbers of one issuer have no gaps.
      if (QueueLocalCommand(command, sizeof command, *game.contexts[i])) {
        ++issued[i];
        ++total;
      }
    }
    game.Pass();
  }
  return total;
}

// Peer 0's list is the reference: the others must equal it, and then only that list is checked for
// numbering. Agreement alone would not do, since all peers could miss the same command.
void ExpectSameDeliveries(const LockStepGame& game, u32 commandsPerPeer) {
  const std::vector<DeliveredCommand>& first = game.games[0]->delivered;
  for (size_t i = 1; i < game.games.size(); ++i) EXPECT_EQ(game.games[i]->delivered, first) << "peer " << i;
  // Each command once, in its issuer's order.
  std::vector<u32> next(game.contexts.size(), 0);
  for (const DeliveredCommand& c : first) {
    // RunGame's commands are six bytes long, so an entry of another length carries no number to
    // check.
    if (c.bytes.size() != 6) continue;
    // The player is used as an index below, so these two checks must stop the function instead of
    // only noting a failure. The second ties it to byte 1, which RunGame keeps below the number of
    // contexts.
    ASSERT_GE(c.gamePlayer, 0);
    ASSERT_EQ(u32(c.gamePlayer), c.bytes[1]);
    EXPECT_EQ(u32(c.bytes[2] | c.bytes[3] << 8), next[c.gamePlayer]) << "player " << c.gamePlayer;
    // The count goes on from the number received, so one gap gives one failure: 0, 1, 3, 4 fails
    // at 3 and then expects 4.
    next[c.gamePlayer] = u32(c.bytes[2] | c.bytes[3] << 8) + 1;
  }
  // A lost tail leaves no gap in the loop above and shows only here: with 200 commands the last
  // number is 199, which leaves next at 200.
  for (size_t i = 0; i < next.size(); ++i) EXPECT_EQ(next[i], commandsPerPeer) << "player " << i;
}

// Builds one line per peer for a failed wait. It is streamed into an assertion, so it runs only
// when that assertion fails.
std::string Dump(LockStepGame& game) {
  std::string out;
  for (size_t i = 0; i < game.contexts.size(); ++i) {
    CNetSession& n = *game.contexts[i];
    char line[400];
    // snprintf cuts a section that outgrows the buffer, and each section is appended to out before
    // the buffer is used again.
    std::snprintf(line, sizeof line, "peer %zu: delivered %zu steps %u issued %u flags %x client ack %d hist %d ring %u ovf %u",
                  i, game.games[i]->delivered.size(), n.lockStep.deliveredSteps, n.lockStep.issuedSteps, n.netSessionFlags.load(),
                  n.clientChannel->lastAcknowledged, n.clientChannel->history.GetSize(), n.clientChannel->ring.Count(),
                  n.clientChannel->OverflowCount());
    out += line;
    // A peer may have no broadcast channel, and the same goes for the relay log below, so each
    // section is printed only where its object exists.
    if (n.broadcastChannel) {
      std::snprintf(line, sizeof line, " | bc ack %d hist %d ring %u flags %x minAcked %u acked %d,%d,%d steps %d,%d,%d",
                    n.broadcastChannel->lastAcknowledged, n.broadcastChannel->history.GetSize(), n.broadcastChannel->ring.Count(),
                    n.broadcastChannel->flags, n.netMinAckedPlayer, n.netPlayerAckedStep[0], n.netPlayerAckedStep[1], n.netPlayerAckedStep[2],
                    n.netPlayerStepCount[0], n.netPlayerStepCount[1], n.netPlayerStepCount[2]);
      out += line;
    }
    std::snprintf(line, sizeof line, " | client flags %x mark %u sent %u | dl last %d,%d,%d ring %u hist %d", n.clientChannel->flags,
                  n.clientChannel->lastSendMark, n.clientChannel->messagesSent, n.deliveryLog->lastAccepted[0],
                  n.deliveryLog->lastAccepted[1], n.deliveryLog->lastAccepted[2], n.deliveryLog->ring.Count(),
                  n.deliveryLog->history.GetSize());
    out += line;
    if (n.relayLog) {
      std::snprintf(line, sizeof line, " | relay last %d,%d,%d ring %u ooo %zu,%zu,%zu", n.relayLog->lastAccepted[0],
                    n.relayLog->lastAccepted[1], n.relayLog->lastAccepted[2], n.relayLog->ring.Count(),
                    n.relayLog->outOfOrder[0].size(), n.relayLog->outOfOrder[1].size(), n.relayLog->outOfOrder[2].size());
      out += line;
    }
    std::snprintf(line, sizeof line, " | clock %u stepStart %u refused", game.clocks[i]->passes, n.lockStep.stepStart.load());
    out += line;
    // The bound is inclusive, so refusals counted under kNoSlot itself are listed as well.
    for (u32 slot = 0; slot <= kNoSlot; ++slot)
      for (u32 reason = 0; reason < kNetResultCount; ++reason)
        if (const u32 count = n.refusals.Count(slot, CNetResult(reason))) {
          std::snprintf(line, sizeof line, " %u:%s=%u", slot, NetResultName(CNetResult(reason)), count);
          out += line;
        }
    out += "\n";
  }
  return out;
}

// A rate handed to Start and the step length in passes that must follow from it.
struct RateCase {
  u32 rate;
  u32 stepLength;
};

class LockStepRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(LockStepRates, ThreePeersDeliverTheSameCommandsAtTheSameSteps) {
  LockStepGame game;
  ASSERT_TRUE(game.Connect({u"Ann", u"Bob", u"Cid"}));
  game.Start(GetParam().rate);
  EXPECT_EQ(game.contexts[0]->lockStep.stepLength.load(), GetParam().stepLength);
  const u32 commands = 200;
  // The rate also serves as the seed. At the default chance of one in four, 3,000 passes give each
  // peer about 750 tries for its 200 commands.
  RunGame(game, 3000, commands, GetParam().rate);
  // Time for the last commands to come through, measured in steps so that it grows with the step
  // length: 40 passes at rate 5, 480 at rate 50.
  game.Passes(40 * GetParam().stepLength);
  ExpectSameDeliveries(game, commands);
  // At least half the steps that fit into the 3,000 passes must have been delivered: more than 300
  // at rate 20, more than 125 at rate 50.
  EXPECT_GT(game.contexts[0]->lockStep.deliveredSteps, 3000 / GetParam().stepLength / 2);
}

INSTANTIATE_TEST_SUITE_P(Speeds, LockStepRates,
                         ::testing::Values(RateCase{5, 1}, RateCase{10, 2}, RateCase{15, 3}, RateCase{20, 5},
                                           RateCase{25, 6}, RateCase{30, 7}, RateCase{50, 12}),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return std::to_string(info.param.rate); });

TEST(LockStep, TenThousandCommandsThroughLossDuplicationAndReorderingArriveOnceInOrderEverywhere) {
  LockStepGame game(11);
  ASSERT_TRUE(game.Connect({u"Ann", u"Bob", u"Cid"}));
  platform::PeerFaults faults;
  faults.loss = 0.2;
  faults.dup = 0.05;
  faults.reorder = 0.1;
  faults.seed = 5;
  // The faults start only after all three have connected, so they act on the game and not on the
  // joining.
  game.hub.hub.SetFaults(faults);
  game.Start(20);
  const u32 commandsPerPeer = 3334;
  // One chance in two over 7,000 passes gives about 3,500 tries for 3,334 commands. Refused
  // commands eat into that narrow margin, and too few issued fails here.
  EXPECT_EQ(RunGame(game, 7000, commandsPerPeer, 3, 2), 3 * commandsPerPeer);
  ASSERT_TRUE(game.PassUntil([&] {
    for (auto& g : game.games)
      if (g->delivered.size() < 3 * commandsPerPeer + 3) return false;
    return true;
  }, 20000)) << Dump(game);
  // Further passes after the full count let a late duplicate show up as an extra delivery.
  game.Passes(100);
  ExpectSameDeliveries(game, commandsPerPeer);
  // Shows that the faults really acted; without losses the test would pass and prove little.
  EXPECT_GT(game.hub.hub.Counts().unsequencedLost, 1000u);
}

}  // namespace
