// A hostile fourth player in a running lock-step game: forged senders, bad counts and lengths,
// entries past their payload, a deflate bomb, a resend request for everything and step commands
// from a player who is not the host are each refused or bounded with their reason counted, while
// the honest players' deliveries stay equal and complete.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <thread>

#include "net/command_message.h"
#include "net/tick_sync.h"
#include "support/command_message_bytes.h"
#include "support/lock_step_game.h"

namespace {

using testing_support::CommandMessageBytes;
using testing_support::DeliveredCommand;
using testing_support::LockStepGame;
using testing_support::RawCommandMessageBytes;
using testing_support::ResendRequestBytes;

#if defined(__SANITIZE_ADDRESS__)
#define ORVANTA_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTA_TEST_ADDRESS_SANITIZER 1
#endif
#endif

// Inflating the bomb in full twenty times would need 600 MB. The address sanitizer keeps up to
// 256 MB of freed blocks in quarantine, so its bound only separates bounded from unbounded.
#if defined(ORVANTA_TEST_ADDRESS_SANITIZER)
constexpr long kPeakGrowthLimitKb = 192 * 1024;
#else
constexpr long kPeakGrowthLimitKb = 16 * 1024;
#endif

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::vector<u8> Deflated(const std::vector<u8>& plain) {
  uLongf size = compressBound(uLong(plain.size()));
  std::vector<u8> out(size);
  compress2(out.data(), &size, plain.data(), uLong(plain.size()), 9);
  out.resize(size);
  return out;
}

// Built in pieces so that the test itself never holds what the bomb would inflate to, and a
// receiver that did inflate it all would show in the peak.
std::vector<u8> DeflatedZeros(u32 total) {
  z_stream stream{};
  deflateInit(&stream, 9);
  std::vector<u8> zeros(64 * 1024, 0);
  std::vector<u8> out(64 * 1024);
  std::vector<u8> result;
  for (u32 left = total;;) {
    const u32 piece = left < zeros.size() ? left : u32(zeros.size());
    left -= piece;
    stream.next_in = zeros.data();
    stream.avail_in = piece;
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      stream.next_out = out.data();
      stream.avail_out = u32(out.size());
      status = deflate(&stream, flush);
      result.insert(result.end(), out.data(), out.data() + (out.size() - stream.avail_out));
    } while (stream.avail_out == 0);
    if (status == Z_STREAM_END || left == 0) break;
  }
  deflateEnd(&stream);
  return result;
}

std::vector<u8> PlainEntry(u32 sender, u32 size, u32 claimed) {
  std::vector<u8> plain;
  testing_support::PutU32(plain, sender);
  testing_support::PutU32(plain, claimed);
  plain.resize(8 + size, 0x33);
  return plain;
}

TEST(LockStepHostile, EveryBadFormIsRefusedWithItsReasonAndTheHonestPlayersGoOn) {
  LockStepGame game(5);
  ASSERT_TRUE(game.Connect({u"Ann", u"Bob", u"Cid", u"Eve"}));
  game.Start(20);
  CNetSession& ann = *game.contexts[0];
  CNetSession& bob = *game.contexts[1];
  CNetSession& eve = *game.contexts[3];
  const u32 eveAtAnn = u32(SlotOfPlayer(eve.netLocalPlayerId, ann));
  const u32 eveAtBob = u32(SlotOfPlayer(eve.netLocalPlayerId, bob));
  const u32 annId = ann.netLocalPlayerId;
  const u32 bobId = bob.netLocalPlayerId;
  const u32 eveId = eve.netLocalPlayerId;

  const std::vector<u8> bomb = DeflatedZeros(30u << 20);
  ASSERT_LT(bomb.size(), 32768u);
  const std::vector<u8> cutEntry = Deflated(PlainEntry(eveId, 10, 500));
  struct Form {
    const char* name;
    std::vector<u8> bytes;
    u32 to;
    CNetResult reason;
  } forms[] = {
      {"forged sender", CommandMessageBytes(11, 50, 0, {{bobId, {0, 9, 9}}}, 0x6000), annId, CNetResult::kForgedSender},
      {"no entries", RawCommandMessageBytes(11, 50, 0, 0, {}), annId, CNetResult::kBadCount},
      {"four entries", RawCommandMessageBytes(11, 50, 0, 4, {}), annId, CNetResult::kBadCount},
      {"length past the end", RawCommandMessageBytes(11, 50, 200, 1, {1, 2, 3}), annId, CNetResult::kBadSize},
      {"entry past its payload", RawCommandMessageBytes(11, 50, u32(cutEntry.size()), 1, cutEntry), annId,
       CNetResult::kBadStream},
      {"deflate bomb", RawCommandMessageBytes(11, 50, u32(bomb.size()), 1, bomb), annId, CNetResult::kStreamTooLong},
      {"not a stream", RawCommandMessageBytes(11, 50, 5, 1, {9, 9, 9, 9, 9}), annId, CNetResult::kBadStream},
      {"backward range", ResendRequestBytes(9, 3), annId, CNetResult::kBadRange},
      {"step commands from a player", CommandMessageBytes(12, 1, 0, {{eveId, {0, 1, 2}}}, 0x6000), bobId,
       CNetResult::kNotFromHost},
  };
  const long peakBefore = PeakKilobytes();
  const std::vector<u8> everything = ResendRequestBytes(0, 0xFFFFFFFF);
  u32 pass = 0;
  u32 expectedAtAnn[kNetResultCount] = {};
  for (const Form& form : forms) {
    for (int n = 0; n < 20; ++n) {
      ASSERT_EQ(eve.Peer()->SendTo(form.to, form.bytes.data(), u32(form.bytes.size()), 0, nullptr, nullptr, 0x8A),
                platform::kPeerOk);
      eve.Peer()->SendTo(annId, everything.data(), u32(everything.size()), 0, nullptr, nullptr, 0x8A);
      for (size_t i = 0; i < 3; ++i) {
        const u8 command[4] = {0, u8(i), u8(pass), u8(pass >> 8)};
        QueueLocalCommand(command, sizeof command, *game.contexts[i]);
      }
      game.Pass();
      ++pass;
    }
    game.Passes(5);
    if (form.to == annId) {
      expectedAtAnn[u32(form.reason)] += 20;
      EXPECT_EQ(ann.RefusalCount(eveAtAnn, form.reason), expectedAtAnn[u32(form.reason)]) << form.name;
    } else {
      EXPECT_EQ(bob.RefusalCount(eveAtBob, form.reason), 20u) << form.name;
    }
  }
  EXPECT_LT(PeakKilobytes() - peakBefore, kPeakGrowthLimitKb);
  // A request for everything costs the host no more than its budget per frame step.
  EXPECT_LT(ann.broadcastChannel->messagesSent, 64u * (pass + 100) + 2000);
  // Some send completions come in on the session's own worker thread, so on a loaded machine the
  // last steps may need more passes than an idle one: pass until every game holds every honest
  // command, with a short wait for that thread between passes.
  const auto deliveries = [&](size_t game_index, size_t player, u32 p) {
    const std::vector<u8> bytes = {0, u8(player), u8(p), u8(p >> 8)};
    u32 count = 0;
    for (const DeliveredCommand& c : game.games[game_index]->delivered) count += c.bytes == bytes ? 1 : 0;
    return count;
  };
  const auto everyCommandArrived = [&] {
    for (size_t g = 0; g < game.games.size(); ++g)
      for (size_t i = 0; i < 3; ++i)
        for (u32 p = 0; p < pass; ++p)
          if (deliveries(g, i, p) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false;
          }
    return true;
  };
  game.Passes(100);
  EXPECT_TRUE(game.PassUntil(everyCommandArrived, 5000));
  const std::vector<DeliveredCommand>& delivered = game.games[0]->delivered;
  for (size_t i = 1; i < game.games.size(); ++i) EXPECT_EQ(game.games[i]->delivered, delivered) << i;
  for (size_t i = 0; i < 3; ++i)
    for (u32 p = 0; p < pass; ++p) EXPECT_EQ(deliveries(0, i, p), 1u) << i << " " << p;
  for (u32 reason = 1; reason < kNetResultCount; ++reason)
    EXPECT_EQ(ann.RefusalCount(u32(SlotOfPlayer(bobId, ann)), CNetResult(reason)), 0u) << reason;
}

}  // namespace

namespace {

bool IsPresentAt(const CNetSession& net, u32 playerId) {
  for (const CNetPlayerEntry& entry : net.netPlayerTable)
    if (entry.id == playerId && (entry.state & kNetPlayerPresent)) return true;
  return false;
}

// Ann hosts, Bob and Eve join, and the game has run its first steps.
struct ThreePlayerGame {
  ThreePlayerGame() {
    connected = game.Connect({u"Ann", u"Bob", u"Eve"});
    game.Start(20);
    game.Passes(60);
  }
  CNetSession& Ann() { return *game.contexts[0]; }
  CNetSession& Bob() { return *game.contexts[1]; }
  CNetSession& Eve() { return *game.contexts[2]; }
  LockStepGame game;
  bool connected = false;
};

TEST(LockStepHostile, AStepCountNoHostIssuedRemovesItsSenderAndTheGameGoesOn) {
  struct Case {
    const char* name;
    u32 aheadOfIssued;  // added to what the host has issued; 0 sends the forged word itself
    u32 word;
  } cases[] = {
      {"the largest positive count", 0, 0x7FFFFFF0},
      {"a count just past the host's", 0, 0},
      {"fifty steps ahead", 50, 0},
  };
  for (const Case& c : cases) {
    ThreePlayerGame three;
    ASSERT_TRUE(three.connected) << c.name;
    CNetSession& ann = three.Ann();
    CNetSession& eve = three.Eve();
    ASSERT_GT(ann.lockStep.deliveredSteps, 2u) << c.name;
    const u32 eveId = eve.netLocalPlayerId;
    const u32 eveSlot = u32(SlotOfPlayer(eveId, ann));
    const u32 count = c.word ? c.word : ann.lockStep.issuedSteps + ann.lockStep.stepsBeforeStart + c.aheadOfIssued + 1;
    const std::vector<u8> forged = CommandMessageBytes(11, 1000, count, {{eveId, {0, 7, 7}}}, 0x6000);
    ASSERT_EQ(eve.Peer()->SendTo(ann.netLocalPlayerId, forged.data(), u32(forged.size()), 0, nullptr, nullptr, 0x8A),
              platform::kPeerOk);
    ASSERT_TRUE(three.game.PassUntil([&] { return !IsPresentAt(ann, eveId); }, 400)) << c.name;
    EXPECT_GE(ann.RefusalCount(eveSlot, CNetResult::kImpossibleStepCount), 1u) << c.name;
    const u32 before = three.Bob().lockStep.deliveredSteps;
    EXPECT_TRUE(three.game.PassUntil([&] { return three.Bob().lockStep.deliveredSteps >= before + 20; }, 2000))
        << c.name;
  }
}

TEST(LockStepHostile, ALogPositionOutsideAHandOverIsRefusedAndTheGameGoesOn) {
  ThreePlayerGame three;
  ASSERT_TRUE(three.connected);
  CNetSession& ann = three.Ann();
  CNetSession& eve = three.Eve();
  for (u32 position : {0u, 5u, 0xFFFFFFFFu}) {
    const u8 message[8] = {14, 0, 0, 0, u8(position), u8(position >> 8), u8(position >> 16), u8(position >> 24)};
    eve.Peer()->SendTo(ann.netLocalPlayerId, message, sizeof message, 0, nullptr, nullptr, 0x8A);
    three.game.Passes(5);
  }
  EXPECT_EQ(ann.RefusalCount(u32(SlotOfPlayer(eve.netLocalPlayerId, ann)), CNetResult::kNotExpected), 3u);
  const u32 before = three.Bob().lockStep.deliveredSteps;
  EXPECT_TRUE(three.game.PassUntil([&] { return three.Bob().lockStep.deliveredSteps >= before + 20; }, 2000));
}

TEST(LockStepHostile, AnHonestCountIsTakenAndNobodyIsRemoved) {
  ThreePlayerGame three;
  ASSERT_TRUE(three.connected);
  CNetSession& ann = three.Ann();
  CNetSession& eve = three.Eve();
  const u32 eveId = eve.netLocalPlayerId;
  // Behind the host and exactly at what it issued: both are counts an honest player sends.
  for (u32 count : {0u, ann.lockStep.issuedSteps + ann.lockStep.stepsBeforeStart}) {
    const std::vector<u8> message = CommandMessageBytes(11, 1000, count, {{eveId, {0, 7, 7}}}, 0x6000);
    eve.Peer()->SendTo(ann.netLocalPlayerId, message.data(), u32(message.size()), 0, nullptr, nullptr, 0x8A);
    three.game.Passes(20);
  }
  const u32 before = ann.lockStep.deliveredSteps;
  EXPECT_TRUE(three.game.PassUntil([&] { return ann.lockStep.deliveredSteps >= before + 20; }, 2000));
  EXPECT_TRUE(IsPresentAt(ann, eveId));
  EXPECT_EQ(ann.RefusalCount(u32(SlotOfPlayer(eveId, ann)), CNetResult::kImpossibleStepCount), 0u);
}

TEST(LockStepHostile, APlayerWhoStopsTheGamePastTheWaitIsRemovedAsSilent) {
  ThreePlayerGame three;
  ASSERT_TRUE(three.connected);
  CNetSession& ann = three.Ann();
  const u32 eveId = three.Eve().netLocalPlayerId;
  ann.playerWaitLimitSeconds = kPlayerWaitSeconds;
  three.game.stopped = {false, false, true};
  u32 passes = 0;
  ASSERT_TRUE(three.game.PassUntil(
      [&] {
        ++passes;
        return !IsPresentAt(ann, eveId);
      },
      4000));
  // Not before the wait the status line counts down has run out.
  EXPECT_GE(u64(passes) * three.game.tickMs, u64(kPlayerWaitSeconds) * 1000);
  EXPECT_TRUE(IsPresentAt(ann, three.Bob().netLocalPlayerId));
  const u32 before = three.Bob().lockStep.deliveredSteps;
  EXPECT_TRUE(three.game.PassUntil([&] { return three.Bob().lockStep.deliveredSteps >= before + 20; }, 2000));
}

}  // namespace
