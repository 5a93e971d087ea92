// Net voice on three sessions of the peer hub with the headless voice back end: the targets,
// the codec choice, the connect, voice heard only by its targets, the close, and a spoken
// phrase as a person would hear it.
#include <gtest/gtest.h>
#include <gsm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/net_game_messages.h"
#include "net/net_session.h"
#include "net/net_voice.h"
#include "platform/audio_headless.h"
#include "platform/registry.h"
#include "platform/threads.h"
#include "platform/voice.h"
#include "platform/voice_headless.h"
#include "support/lock_step_game.h"
#include "support/net_hub_game.h"
#include "support/temp_folder.h"

using namespace platform::voice;
using testing_support::NetHubGame;

namespace {

constexpr u32 kRate = 8000;

}  // namespace

// The running game's local player, as the in-game interface tells the session.
class LocalGame final : public IGameMessages {
 public:
  explicit LocalGame(i32 local) : local_(local) {}
  i32 LocalGamePlayer() override { return local_; }
  i32 local_;
};

// Three peers: A hosts (game player 0), B and C join (1 and 2). The hub and the voice threads
// both run on the real clock, so voice frames cross the hub as they would cross the network.
class NetVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ORVANTA_AUDIO", "headless", 1);
    platform::audio::headless::Reset();
    headless::Reset();
  }
  void TearDown() override { headless::Reset(); }

  CNetSession& A() { return *game_.sessions[0]; }
  CNetSession& B() { return *game_.sessions[1]; }
  CNetSession& C() { return *game_.sessions[2]; }
  NetHubGame& Game() { return game_; }

  // Steps the hub and the frame steps in real time.
  void Run(u32 milliseconds) {
    for (u32 t = 0; t < milliseconds; t += 5) {
      game_.Step(5);
      platform::Sleep(5);
    }
  }
  bool RunUntil(const std::function<bool()>& done, u32 limitMs = 5000) {
    for (u32 t = 0; t < limitMs; t += 5) {
      if (done()) return true;
      Run(5);
    }
    return done();
  }

  void HostAndJoin(u32 peers) {
    CNetSession& host = game_.Add();
    host.game = &locals_[0];
    ASSERT_TRUE(game_.Host(host, u"Ann"));
    const char16_t* names[] = {u"Bob", u"Cid"};
    for (u32 i = 1; i < peers; ++i) {
      CNetSession& joiner = game_.Add();
      joiner.game = &locals_[i];
      ASSERT_TRUE(game_.Join(joiner, names[i - 1]));
      ASSERT_TRUE(RunUntil([&] { return game_.Log(joiner).Has("connect 0x0"); }));
    }
    // Every table lists every player as present before the game's map is filled.
    ASSERT_TRUE(RunUntil([&] {
      for (auto& net : game_.sessions)
        if (NetHubGame::States(*net).size() < peers) return false;
      return true;
    }));
    for (auto& net : game_.sessions)
      for (u32 i = 0; i < peers; ++i) net->netGamePlayerMap.SetAt(game_.sessions[i]->netLocalPlayerId, i);
  }

  bool AllConnected() {
    for (auto& net : game_.sessions)
      if (!net->netVoice || net->netVoice->State() != kNetVoiceConnected) return false;
    return true;
  }

  void Targets(CNetSession& net, u16 mask) {
    CNetSessionLockHold hold(net);
    ASSERT_TRUE(net.netVoice->SetTargets(mask));
  }

  LocalGame locals_[3] = {LocalGame(0), LocalGame(1), LocalGame(2)};
  testing_support::TempFolder folder_;
  NetHubGame game_;
};

namespace {

double Rms(const std::vector<i16>& s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count && i < s.size(); ++i) sum += double(s[i]) * s[i];
  return count ? std::sqrt(sum / double(count)) : 0;
}

// The 440 Hz tone the headless capture plays, coded and decoded by libgsm itself.
std::vector<i16> GsmReferenceTone(size_t samples) {
  std::vector<i16> tone(samples);
  double phase = 0;
  for (i16& s : tone) {
    s = i16(std::lround(8000 * std::sin(phase)));
    phase += 2 * M_PI * 440 / kRate;
    if (phase > 2 * M_PI) phase -= 2 * M_PI;
  }
  gsm enc = gsm_create(), dec = gsm_create();
  std::vector<i16> out(samples);
  for (size_t f = 0; f + 160 <= samples; f += 160) {
    gsm_byte coded[33];
    gsm_encode(enc, tone.data() + f, coded);
    gsm_decode(dec, coded, out.data() + f);
  }
  gsm_destroy(enc);
  gsm_destroy(dec);
  return out;
}

// The best normalised correlation of 100 ms from the middle of what was heard with any stretch
// of the reference.
double BestCorrelation(const std::vector<i16>& heard, const std::vector<i16>& reference) {
  size_t first = 0;
  while (first < heard.size() && heard[first] == 0) ++first;
  const size_t window = 800;
  if (heard.size() < first + 3 * window) return 0;
  const size_t at = first + (heard.size() - first) / 2 - window / 2;
  double best = 0;
  for (size_t shift = 800; shift + window < reference.size(); ++shift) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < window; ++i) {
      const double x = heard[at + i], y = reference[shift + i];
      xy += x * y;
      xx += x * x;
      yy += y * y;
    }
    if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
  }
  return best;
}

}  // namespace

TEST(NetVoiceTargets, AddIgnoresTheSixtyFifthAndRepeatsRemoveMovesTheRestDown) {
  CNetVoiceTargets targets;
  for (u32 id = 1; id <= 65; ++id) targets.Add(id);
  EXPECT_EQ(targets.Count(), 64u);
  EXPECT_FALSE(targets.Contains(65));
  targets.Add(3);
  EXPECT_EQ(targets.Count(), 64u);
  targets.Remove(2);
  EXPECT_EQ(targets.Count(), 63u);
  EXPECT_EQ(targets.Ids()[1], 3u);
  targets.Clear();
  EXPECT_EQ(targets.Ids(), nullptr);
}

TEST_F(NetVoiceTest, TheTargetsFollowTheMaskThePresentPlayersAndTheMutes) {
  HostAndJoin(3);
  ASSERT_TRUE(RunUntil([&] { return AllConnected(); }));
  CNetSession& a = A();
  const u32 b = B().netLocalPlayerId, c = C().netLocalPlayerId;
  CNetPlayerEntry* cEntry = nullptr;
  for (CNetPlayerEntry& entry : a.netPlayerTable)
    if (entry.id == c) cEntry = &entry;
  ASSERT_NE(cEntry, nullptr);
  const struct {
    const char* what;
    u16 mask;
    u16 excluded;
    i32 local;
    bool cPresent;
    std::vector<u32> targets;
  } cases[] = {
      {"mask 0: nobody", 0, 0, 0, true, {}},
      {"everyone but the local player", 0x7, 0, 0, true, {b, c}},
      {"the local player never its own target", 0x1, 0, 0, true, {}},
      {"a muted player", 0x6, 0x4, 0, true, {b}},
      {"the local player muted: nobody", 0x6, 0x1, 0, true, {}},
      {"a player no longer present", 0x6, 0, 0, false, {b}},
      {"no in-game interface", 0x6, 0, -1, true, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    CNetSessionLockHold hold(a);
    a.netVoiceExcludedMask = k.excluded;
    locals_[0].local_ = k.local;
    cEntry->state = k.cPresent ? (cEntry->state | kNetPlayerPresent) : (cEntry->state & ~kNetPlayerPresent);
    EXPECT_TRUE(a.netVoice->SetTargets(k.mask));
    EXPECT_EQ(a.netVoice->TargetIds(), k.targets);
    EXPECT_EQ(a.netVoice->GetTargets(), k.mask);
  }
  cEntry->state |= kNetPlayerPresent;
  locals_[0].local_ = 0;
  a.netVoiceExcludedMask = 0;
  CNetVoice unstarted(a);
  EXPECT_FALSE(unstarted.SetTargets(0x6));  // not the session's, and no client
}

TEST_F(NetVoiceTest, TheCodecIsTheOneNamedWhenOfferedElseTheLowestRate) {
  const std::string key = std::string(platform::kProductKey) + "\\Network\\NetVoice";
  const struct {
    const char* what;
    const char* text;  // null: a number instead
    bool noTypes;
    VoiceGuid session;
  } cases[] = {
      {"PCM named", "5f8c2e41-0b7a-4c6d-931e-7a26c4580d31", false, kCodecPcm},
      {"unknown codec", "01234567-89ab-cdef-0123-456789abcdef", false, kCodecGsm},
      {"SC03 is not offered", "7d82a29b-2242-4f82-8f39-5d1153df3e41", false, kCodecGsm},
      {"a number counts as missing", nullptr, false, kCodecGsm},
      {"no types at all: GSM for SC03", "5f8c2e41-0b7a-4c6d-931e-7a26c4580d31", true, kCodecGsm},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    platform::RegistryDeleteValue(platform::RegistryRoot::CurrentUser, key.c_str(), "Codec");
    if (k.text) platform::RegistrySetString(platform::RegistryRoot::CurrentUser, key.c_str(), "Codec", k.text);
    else platform::RegistrySetDword(platform::RegistryRoot::CurrentUser, key.c_str(), "Codec", 1);
    headless::SetOffersNoCodecs(k.noTypes);
    NetHubGame game;
    CNetSession& host = game.Add();
    ASSERT_TRUE(game.Host(host, u"Ann"));
    EXPECT_TRUE(host.netVoice->HasServer());
    EXPECT_EQ(host.netVoice->SessionCodec(), k.session);
  }
}

TEST_F(NetVoiceTest, TheConnectGoesFromThreeThroughPendingToConnectedWithNoTargets) {
  CNetSession& host = Game().Add();
  host.game = &locals_[0];
  EXPECT_EQ(host.netVoice->State(), kNetVoiceNotConnected);
  ASSERT_TRUE(Game().Host(host, u"Ann"));
  EXPECT_EQ(host.netVoice->State(), kNetVoicePendingState);
  {
    std::lock_guard guard(host.netVoicePending.lock);
    EXPECT_EQ(host.netVoicePending.voice, host.netVoice);
  }
  ASSERT_TRUE(RunUntil([&] { return host.netVoice->State() == kNetVoiceConnected; }));
  EXPECT_TRUE(host.netVoice->TargetIds().empty());
  EXPECT_TRUE(host.netVoice->IsStarted());
  EXPECT_EQ(host.netVoice->CaptureFlag(), 0u);
  std::lock_guard guard(host.netVoicePending.lock);
  EXPECT_EQ(host.netVoicePending.voice, nullptr);
}

TEST_F(NetVoiceTest, AConnectNoServerAnswersStaysPendingAndSetsNoTargets) {
  CNetSession& host = Game().Add();
  ASSERT_TRUE(Game().Host(host, u"Ann"));
  {
    CNetSessionLockHold hold(host);
    host.netVoice->Stop();  // the host's voice server is gone
  }
  CNetSession& joiner = Game().Add();
  joiner.game = &locals_[1];
  ASSERT_TRUE(Game().Join(joiner, u"Bob"));
  ASSERT_TRUE(RunUntil([&] { return Game().Log(joiner).Has("connect 0x0"); }));
  EXPECT_EQ(joiner.netVoice->State(), kNetVoicePendingState);
  Run(3500);
  EXPECT_EQ(joiner.netVoice->State(), kNetVoicePendingState);
  CNetSessionLockHold hold(joiner);
  EXPECT_FALSE(joiner.netVoice->SetTargets(0x1));
}

TEST_F(NetVoiceTest, WithoutACaptureDeviceTheSessionGoesOnWithoutVoice) {
  headless::SetCaptureDevicePresent(false);
  auto test = CreateVoiceTest();
  EXPECT_EQ(test->CheckAudioSetup(kDefaultVoicePlayback, kDefaultVoiceCapture, 0, kCheckQueryOnly), kVoiceRunSetup);
  HostAndJoin(2);
  for (CNetSession* net : {&A(), &B()}) {
    EXPECT_FALSE(net->netVoice->HasClient());
    EXPECT_EQ(net->netVoice->State(), kNetVoiceNotConnected);
    EXPECT_FALSE(net->netVoice->IsStarted());
  }
  EXPECT_TRUE(A().HasFlags(NET_HOSTING));
  EXPECT_TRUE(B().HasFlags(NET_CONNECTED));
  {
    CNetSessionLockHold hold(A());
    SendChatToPlayers(u"still here", 0x2, A());
  }
  EXPECT_TRUE(RunUntil([&] { return Game().Log(B()).Has("chat 1 still here"); }))
      << ::testing::PrintToString(Game().Log(B()).lines);
}

namespace {

// Commands of both players through a lock-step game of two: who sent what, in delivery order.
std::vector<std::pair<i32, std::vector<u8>>> LockStepDeliveries(bool captureDevice) {
  headless::SetCaptureDevicePresent(captureDevice);
  testing_support::LockStepGame game;
  EXPECT_TRUE(game.Connect({u"Ann", u"Bob"}));
  game.Start(20);
  for (u8 i = 0; i < 6; ++i) {
    const u8 order[] = {0, 7, i};
    QueueLocalCommand(order, sizeof order, *game.contexts[i % 2]);
    game.Passes(5);
  }
  game.Passes(80);
  EXPECT_EQ(game.contexts[1]->netVoice->HasClient(), captureDevice);
  std::vector<std::pair<i32, std::vector<u8>>> delivered;
  for (const auto& command : game.games[1]->delivered) delivered.emplace_back(command.gamePlayer, command.bytes);
  return delivered;
}

}  // namespace

TEST_F(NetVoiceTest, TheLockStepGoesOnTheSameWithoutACaptureDevice) {
  const auto withVoice = LockStepDeliveries(true);
  const auto withoutVoice = LockStepDeliveries(false);
  EXPECT_EQ(withVoice.size(), 8u);  // the two ready packets and the six orders
  EXPECT_EQ(withoutVoice, withVoice);
}

TEST_F(NetVoiceTest, VoiceReachesOnlyItsTargetsAndNoLongerAMutedOne) {
  HostAndJoin(3);
  ASSERT_TRUE(RunUntil([&] { return AllConnected(); }));
  headless::CaptureTone(A().Peer(), headless::Tone{440.0f, 8000});
  const std::vector<i16> reference = GsmReferenceTone(kRate * 4);
  auto listen = [&](u32 ms) {
    for (auto& net : Game().sessions) headless::TakePlayback(net->Peer());
    Run(ms);
    return std::pair{headless::TakePlayback(B().Peer()), headless::TakePlayback(C().Peer())};
  };
  // The voice threads run on the real clock: one that a loaded machine stalls for longer than
  // the jitter buffer holds (60 ms) leaves a gap in what is heard. A listener that hears the tone
  // whole in any of a few listens was reached (a gap never forges it); one that must not be
  // reached must be silent in every listen.
  struct THeard {
    double toB = 0, toC = 0, rmsB = 0, rmsC = 0;
  };
  auto listenUntilHeard = [&](bool toB, bool toC) {
    THeard heard;
    for (int n = 0; n < 10 && ((toB && heard.toB < 0.9) || (toC && heard.toC < 0.9)); ++n) {
      auto [b, c] = listen(600);
      heard.toB = std::max(heard.toB, BestCorrelation(b, reference));
      heard.toC = std::max(heard.toC, BestCorrelation(c, reference));
      heard.rmsB = std::max(heard.rmsB, Rms(b, 0, b.size()));
      heard.rmsC = std::max(heard.rmsC, Rms(c, 0, c.size()));
    }
    return heard;
  };

  Targets(A(), 0x6);
  Run(150);
  THeard heard = listenUntilHeard(true, true);
  EXPECT_GE(heard.toB, 0.9);
  EXPECT_GE(heard.toC, 0.9);

  // Frames already sent may still be on their way or in the jitter buffer, for longer on a loaded
  // machine than on an idle one: wait until the dropped listener has fallen silent.
  auto fallsSilent = [&](CNetSession& net) {
    for (int n = 0; n < 30; ++n) {
      headless::TakePlayback(net.Peer());
      Run(100);
      const std::vector<i16> heard = headless::TakePlayback(net.Peer());
      if (Rms(heard, 0, heard.size()) == 0.0) return true;
    }
    return false;
  };
  Targets(A(), 0x2);
  ASSERT_TRUE(fallsSilent(C()));
  heard = listenUntilHeard(true, false);
  EXPECT_GE(heard.toB, 0.9);
  EXPECT_EQ(heard.rmsC, 0.0);

  SetPlayerVoiceMuted(1, 0, A());
  EXPECT_EQ(A().netVoiceExcludedMask, 0x2);
  ASSERT_TRUE(fallsSilent(B()));
  const auto [toB, toC] = listen(600);
  EXPECT_EQ(Rms(toB, 0, toB.size()), 0.0);
  SetPlayerVoiceMuted(1, 1, A());
  EXPECT_EQ(A().netVoiceExcludedMask, 0);
}

TEST_F(NetVoiceTest, CloseEndsTheVoiceThreadsAndASecondSessionStartsAfresh) {
  HostAndJoin(2);
  ASSERT_TRUE(RunUntil([&] { return AllConnected(); }));
  EXPECT_EQ(headless::RunningClientThreads(), 2u);
  B().Close();
  EXPECT_EQ(B().netVoice, nullptr);
  EXPECT_EQ(headless::RunningClientThreads(), 1u);
  A().Close();
  EXPECT_EQ(headless::RunningClientThreads(), 0u);
  ASSERT_TRUE(A().Start(1, 0));
  SelectServiceProvider(0, A());
  ASSERT_TRUE(Game().Host(A(), u"Ann"));
  ASSERT_TRUE(RunUntil([&] { return A().netVoice->State() == kNetVoiceConnected; }));
  EXPECT_EQ(headless::RunningClientThreads(), 1u);
}

TEST_F(NetVoiceTest, ASpokenPhraseKeepsItsLoudnessEnvelope) {
  const std::string wav = folder_.Host("phrase.wav");
  const std::string command = "espeak-ng -v en -w '" + wav + "' 'Enemy tanks approaching from the north, hold the bridge'";
  ASSERT_EQ(std::system(command.c_str()), 0) << "espeak-ng must be installed";
  std::vector<i16> sent;
  std::string why;
  ASSERT_TRUE(headless::ReadWavAt8k(wav, &sent, &why)) << why;
  HostAndJoin(2);
  ASSERT_TRUE(RunUntil([&] { return AllConnected(); }));
  Targets(A(), 0x2);
  headless::TakePlayback(B().Peer());
  ASSERT_TRUE(headless::CaptureWavFile(A().Peer(), wav, &why)) << why;
  // B is listened to by its own playback clock, not the wall's: a voice thread that falls behind
  // on a loaded machine skips frames, so a fixed wall time may not hold the phrase and its delay.
  constexpr size_t kLongestDelayEnvelopes = 100;  // 1 s
  const size_t wanted = sent.size() + kLongestDelayEnvelopes * 80;
  std::vector<i16> heard;
  for (u32 waited = 0; heard.size() < wanted && waited < 30000; waited += 100) {
    Run(100);
    const std::vector<i16> more = headless::TakePlayback(B().Peer());
    heard.insert(heard.end(), more.begin(), more.end());
  }
  ASSERT_GE(heard.size(), wanted) << "B played " << heard.size() * 1000 / kRate << " ms in 30 s";

  // The delay: the shift of the 10 ms envelopes that agree best.
  auto envelope = [](const std::vector<i16>& s) {
    std::vector<double> e;
    for (size_t at = 0; at + 80 <= s.size(); at += 80) e.push_back(Rms(s, at, 80));
    return e;
  };
  const std::vector<double> es = envelope(sent), eh = envelope(heard);
  size_t delay = 0;
  double best = -1;
  for (size_t d = 0; d < kLongestDelayEnvelopes && d + es.size() <= eh.size(); ++d) {
    double xy = 0;
    for (size_t i = 0; i < es.size(); ++i) xy += es[i] * eh[i + d];
    if (xy > best) best = xy, delay = d;
  }
  EXPECT_GE(delay * 10, 60u) << "the jitter buffer holds 60 ms back";
  // Each 100 ms of speech within 3 dB of what was sent. The voice threads run on the wall clock:
  // on a loaded machine one may fall behind and skip a frame, which takes some dB off the
  // window it falls in, so one window in ten may be off by up to 9 dB; a codec or mixing fault
  // moves them all.
  u32 compared = 0, offBeat = 0;
  for (size_t at = 0; at + 800 <= sent.size(); at += 800) {
    const double s = Rms(sent, at, 800);
    if (s < 500) continue;  // pauses between words
    const double h = Rms(heard, at + delay * 80, 800);
    ++compared;
    const double db = 20 * std::log10(std::max(h, 1.0) / s);
    if (std::abs(db) > 3.0) ++offBeat;
    EXPECT_NEAR(db, 0.0, 9.0) << "at " << at * 1000 / kRate << " ms";
  }
  EXPECT_GE(compared, 10u);
  EXPECT_LE(offBeat * 10, compared) << offBeat << " of " << compared << " windows more than 3 dB off";
}
