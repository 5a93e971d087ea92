// The network game as a whole, on this machine: four copies of the game on ENet at 127.0.0.1,
// each behind a relay that loses, duplicates, delays and reorders datagrams, play the demo
// skirmish with two computer players while robots give orders; every tick's hash is compared
// across peers, and a desync is reported with the first differing tick, the step records and
// the state dumps. The full soak (scripts/run-net-soak.sh) adds a schedule: a peer killed, a
// link out for 3 s, a late joiner the host removes and a host that leaves.
//
// Settings from the environment: ORVANTA_SOAK_TICKS (2000; 1200 under the sanitizers),
// ORVANTA_SOAK_SCHEDULE (1: the events, at ticks scaled from a 20,000-tick game),
// ORVANTA_SOAK_DESYNC ("tick player": DesyncAtTick on the third peer), ORVANTA_SOAK_LOGS (the
// folder kept for reading), ORVANTA_SOAK_GAME (another build of the game),
// ORVANTA_SOAK_REFERENCE (1: also time the same ticks single-player).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/desync_report.h"
#include "support/process_trace_lines.h"
#include "support/sanitized_runs.h"
#include "support/soak_peers.h"
#include "support/source_tree.h"

namespace {

using testing_support::DesyncFinding;
using testing_support::FileLines;
using testing_support::ReadWholeFile;
using testing_support::RecordedStep;
using testing_support::SoakPeer;
using testing_support::SoakPeerLogs;
using testing_support::SoakRun;

using Clock = std::chrono::steady_clock;

constexpr const char* kFaults = "loss=0.05,dup=0.01,reorder=0.05,delay=5-25";
constexpr unsigned kRobotPeriod = 40;
constexpr unsigned kDumpPeriod = 500;
// The schedule's ticks in a game of this many.
constexpr unsigned kScheduleTicks = 20000;
// The suite's game; the whole schedule runs in the soak step of its own. Under the address and
// undefined-behaviour sanitizers each peer runs several times slower, and the suite runs its
// tests side by side: a shorter game with more time per tick still carries every message kind,
// fault, order and check of the plain one.
constexpr const char* kSuiteTicks = testing_support::kSanitizedRun ? "1200" : "2000";
// Wall seconds a tick takes at most on an idle machine, past a minute for the start and the end;
// four sanitized peers share two cores with the suite's other entries at about a tick a second.
double SecondsPerTick(bool schedule) {
  if (testing_support::kSanitizedRun) return 1.0;
  return schedule ? 0.03 : 0.05;
}

std::string Env(const char* name, const std::string& otherwise = "") {
  const char* value = std::getenv(name);
  return value && *value ? value : otherwise;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

struct SoakSettings {
  unsigned ticks = 0;
  bool schedule = false;
  std::string desync;  // "tick player" for the third peer
  std::string logs;
  std::string game;
  bool reference = false;
  unsigned Scaled(unsigned tick) const { return unsigned((unsigned long long)tick * ticks / kScheduleTicks); }
};

SoakSettings SettingsFromEnvironment(const std::string& defaultLogs) {
  SoakSettings s;
  s.ticks = unsigned(std::strtoul(Env("ORVANTA_SOAK_TICKS", kSuiteTicks).c_str(), nullptr, 10));
  if (s.ticks < 200) s.ticks = 200;
  s.schedule = Env("ORVANTA_SOAK_SCHEDULE") == "1";
  s.desync = Env("ORVANTA_SOAK_DESYNC");
  s.logs = Env("ORVANTA_SOAK_LOGS", defaultLogs);
  s.game = Env("ORVANTA_SOAK_GAME", testing_support::BuildTreePath(ORVANTA_GAME_BINARY));
  s.reference = Env("ORVANTA_SOAK_REFERENCE") == "1";
  return s;
}

// What a peer did, as the test saw it.
struct PeerWatch {
  unsigned lastTick = 0;
  Clock::time_point firstTickAt{}, lastTickAt{};
  bool started = false;
};

// The last "network relay: ..." line of the trace: datagrams, lost, duplicated, reordered.
std::vector<unsigned long> RelayCounts(const std::string& trace) {
  const size_t at = trace.rfind("network relay: ");
  if (at == std::string::npos) return {};
  unsigned long n[4] = {};
  if (std::sscanf(trace.c_str() + at, "network relay: %lu datagrams, %lu lost, %lu duplicated, %lu reordered", &n[0],
                  &n[1], &n[2], &n[3]) != 4)
    return {};
  return {n[0], n[1], n[2], n[3]};
}

std::string LastFigures(const std::string& stepLog) {
  const size_t at = stepLog.rfind("\nfigures ");
  if (at == std::string::npos) return "no figures";
  const size_t end = stepLog.find('\n', at + 1);
  return stepLog.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The order packets (kind 0) of a step record with the command and the first point's x byte:
// per match the step it was delivered in.
std::vector<unsigned> StepsOfOrder(const std::vector<RecordedStep>& steps, unsigned command, unsigned firstX) {
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, "%02x%02x%02x", command & 0xFF, command >> 8, firstX);
  std::vector<unsigned> found;
  for (const RecordedStep& s : steps)
    for (const std::string& line : s.lines) {
      const size_t head = line.find(" head ");
      if (head == std::string::npos || line.compare(head + 6, 2, "00") != 0) continue;
      if (line.size() >= head + 6 + 30 && line.compare(head + 6 + 24, 6, wanted) == 0) found.push_back(s.step);
    }
  return found;
}

class SoakTest : public testing::Test {
 protected:
  // The common part of every playing peer's script.
  static std::string CommonScript(unsigned quitTick, unsigned dumpPeriod) {
    return "FixedSaveStamps 1\nLogicClockScale 10\nHashLog hash.txt\nNetStepLog steps.txt\nStateDump " +
           std::to_string(dumpPeriod) + " dump.txt\nQuitAtTick " + std::to_string(quitTick) + "\n";
  }

  // Host A first, then each joiner once the one before it is in the room, so the slots follow
  // the letters; false when a joiner never arrives (the port may be another program's).
  static bool StartGame(SoakRun& run, std::vector<SoakPeer*>& peers, unsigned quitTick, unsigned dumpPeriod,
                        const std::string& extraForThird, const std::string& game, unsigned port) {
    for (size_t i = 0; i < peers.size(); ++i) {
      std::string script = CommonScript(quitTick, dumpPeriod);
      if (i == 0)
        script += "NetStartWhenReady " + std::to_string(peers.size()) + "\nNetHost Soak:" + std::to_string(port) +
                  " DemoSkirmish 4,5\n";
      else
        script += "NetJoin 127.0.0.1:" + std::to_string(port) + "\n";
      script += "NetReady 1\nNetRobot " + std::to_string(1000 + i) + " " + std::to_string(kRobotPeriod) + "\n";
      if (i == 2) script += extraForThird;
      run.WriteScript(*peers[i], script);
      run.WriteFaults(*peers[i], std::string(kFaults) + ",seed=" + std::to_string(11 + i) + "\n");
      if (!run.Start(*peers[i], game)) return false;
      if (i == 0) continue;
      // A guard only: a sanitized peer on two loaded cores takes tens of seconds to start; a
      // joiner that ended has given up.
      bool arrived = false;
      for (int waited = 0; waited < 120000 && !arrived; waited += 100) {
        arrived = Contains(peers[i]->Trace(), "Joined the room of");
        if (!arrived && run.Reap(*peers[i])) break;
        if (!arrived) usleep(100000);
      }
      if (!arrived) return false;
    }
    return true;
  }

  // The peers' logs as the report reads them.
  static std::vector<SoakPeerLogs> LogsOf(const std::vector<SoakPeer*>& peers) {
    std::vector<SoakPeerLogs> logs;
    for (const SoakPeer* peer : peers)
      logs.push_back(SoakPeerLogs{peer->name, ReadWholeFile(peer->OutPath("hash.txt")),
                                  ReadWholeFile(peer->OutPath("steps.txt")), ReadWholeFile(peer->OutPath("dump.txt"))});
    return logs;
  }
};

TEST_F(SoakTest, FourPeersPlayInStepUnderLossDelayAndReordering) {
  const SoakSettings settings = SettingsFromEnvironment(testing_support::BuildTreePath("soak-logs"));
  SoakRun run(settings.logs, testing_support::BuildTreePath("soak-data"),
              testing_support::BuildTreePath(ORVANTA_MAKE_DEMO_DATA));
  ASSERT_TRUE(run.DataWritten()) << ReadWholeFile(run.Folder() + "/data-tool.txt");
  const char* letters[] = {"A", "B", "C", "D"};
  const char* names[] = {"Ann", "Bob", "Cid", "Dan"};
  std::vector<SoakPeer*> players;
  for (int i = 0; i < 4; ++i) players.push_back(&run.AddPeer(letters[i], names[i]));
  SoakPeer& a = *players[0];
  SoakPeer& b = *players[1];
  SoakPeer& c = *players[2];
  SoakPeer& d = *players[3];
  SoakPeer& e = run.AddPeer("E", "Eve");
  const std::string desync = settings.desync.empty() ? "" : "DesyncAtTick " + settings.desync + "\n";

  const Clock::time_point begun = Clock::now();
  const unsigned firstPort = 24000 + unsigned(getpid() * 13 + 5) % 20000;
  unsigned port = firstPort;
  bool started = false;
  for (int tries = 0; tries < 4 && !started; ++tries) {
    port = firstPort + 7 * unsigned(tries);
    started = StartGame(run, players, settings.ticks, kDumpPeriod, desync, settings.game, port);
    if (!started) run.KillAll();
  }
  ASSERT_TRUE(started) << a.Trace() << "\n" << b.Trace();

  // The schedule, by the ticks the peers' hash logs reached.
  const unsigned killDAt = settings.Scaled(8000), outageAt = settings.Scaled(11000);
  const unsigned lateJoinAt = settings.Scaled(12000), killAAt = settings.Scaled(14000);
  enum Event { kKillD, kOutage, kOutageEnd, kLateJoin, kLateJoinEnd, kKillA, kEventCount };
  bool done[kEventCount] = {};
  unsigned eventTick[kEventCount] = {};
  Clock::time_point eventAt[kEventCount] = {};
  std::map<std::string, double> dropSeen;  // peer name: seconds from D's kill to its DESTROY_PLAYER
  double lateJoinRemovedAfter = -1;
  std::map<SoakPeer*, PeerWatch> watch;
  // A hung game is one whose peers stop reaching new ticks: the soak ends when none has for a
  // minute. How long the whole game takes follows the machine's load (the sanitized peers run on
  // a machine shared with the rest of the suite), so its time only caps a game that crawls on.
  const double limitSeconds = 3 * (60 + settings.ticks * SecondsPerTick(settings.schedule));
  constexpr double kStallSeconds = 60;
  Clock::time_point progressAt = begun;
  bool timedOut = false;
  for (;;) {
    const Clock::time_point now = Clock::now();
    bool running = false;
    for (SoakPeer* peer : players) {
      PeerWatch& w = watch[peer];
      const unsigned tick = peer->LastTick();
      if (tick > w.lastTick) {
        if (!w.started) w.firstTickAt = now;
        w.started = true;
        w.lastTick = tick;
        w.lastTickAt = now;
        progressAt = now;
      }
      running |= !run.Reap(*peer);
    }
    if (!running) break;
    if (Seconds(progressAt, now) > kStallSeconds || Seconds(begun, now) > limitSeconds) {
      timedOut = true;
      break;
    }
    if (settings.schedule) {
      const auto mark = [&](Event event, const SoakPeer& by) {
        done[event] = true;
        eventTick[event] = watch[const_cast<SoakPeer*>(&by)].lastTick;
        eventAt[event] = now;
      };
      if (!done[kKillD] && watch[&d].lastTick >= killDAt) {
        mark(kKillD, d);
        run.Kill(d);
      }
      if (done[kKillD])
        for (SoakPeer* peer : {&a, &b, &c})
          if (!dropSeen.count(peer->name) && Contains(peer->Trace(), "DESTROY_PLAYER Dan"))
            dropSeen[peer->name] = Seconds(eventAt[kKillD], now);
      if (!done[kOutage] && watch[&c].lastTick >= outageAt) {
        mark(kOutage, a);
        run.WriteFaults(c, "loss=1\n");
      }
      if (done[kOutage] && !done[kOutageEnd] && Seconds(eventAt[kOutage], now) >= 3) {
        mark(kOutageEnd, a);
        run.WriteFaults(c, std::string(kFaults) + ",seed=13\n");
      }
      if (!done[kLateJoin] && watch[&a].lastTick >= lateJoinAt) {
        mark(kLateJoin, a);
        run.WriteScript(e, "FixedSaveStamps 1\nLogicClockScale 10\nNetJoin 127.0.0.1:" + std::to_string(port) + "\n");
        run.WriteFaults(e, std::string(kFaults) + ",seed=15\n");
        EXPECT_TRUE(run.Start(e, settings.game));
      }
      if (done[kLateJoin] && !done[kLateJoinEnd]) {
        const std::string trace = e.Trace();
        const bool removed = Contains(trace, "Network: the host refused or removed this player") ||
                             Contains(trace, "DESTROY_PLAYER Eve (this peer): removed by the host");
        if (removed) lateJoinRemovedAfter = Seconds(eventAt[kLateJoin], now);
        if (removed || Seconds(eventAt[kLateJoin], now) > 20) {
          mark(kLateJoinEnd, a);
          run.Kill(e);
        }
      }
      if (!done[kKillA] && watch[&a].lastTick >= killAAt) {
        mark(kKillA, a);
        run.Kill(a);
      }
    }
    usleep(100000);
  }
  const double wallSeconds = Seconds(begun, Clock::now());
  run.KillAll();
  ASSERT_FALSE(timedOut) << "the soak reached no new tick for " << kStallSeconds << " s or outlived "
                         << limitSeconds << " s; logs in " << run.Folder();

  // Every peer that was not ended by the test played to its quit tick and left by itself.
  for (SoakPeer* peer : players) {
    SCOPED_TRACE(peer->name);
    if (peer->killed) continue;
    EXPECT_EQ(peer->exitCode, 0) << ReadWholeFile(peer->folder + "/output.txt");
    EXPECT_GE(watch[peer].lastTick, settings.ticks);
  }

  // The hashes of every pair over the ticks both reached.
  const std::vector<SoakPeerLogs> logs = LogsOf(players);
  const DesyncFinding finding = testing_support::FindDesync(logs, settings.ticks);
  std::string verdict;
  if (finding.found) {
    const std::string path = run.Folder() + "/desync-report.txt";
    std::ofstream(path) << finding.report;
    std::printf("%s", finding.report.c_str());
    verdict = "desync: see " + path;
    ADD_FAILURE() << "the peers parted at tick " << finding.tick << "; the report: " << path;
  } else {
    verdict = "hashes equal on all peers through " + std::to_string(settings.ticks) + " ticks";
    EXPECT_GE(finding.ticksCompared, settings.ticks);
  }

  // Every pair delivered the same steps, numbered on without gap or repeat, up to the step of
  // the quit tick (after it the peers leave one by one, as with the hashes).
  std::vector<std::vector<RecordedStep>> steps;
  for (const SoakPeerLogs& log : logs) steps.push_back(testing_support::ReadRecordedSteps(log.stepLog));
  for (size_t p = 0; p < steps.size(); ++p) {
    SCOPED_TRACE(players[p]->name);
    ASSERT_FALSE(steps[p].empty());
    for (size_t k = 0; k < steps[p].size(); ++k) ASSERT_EQ(steps[p][k].step, k + 1) << "a gap or a repeat";
    unsigned ticks = 0;
    size_t kept = 0;
    while (kept < steps[p].size() && ticks < settings.ticks) ticks += steps[p][kept++].length;
    steps[p].resize(kept);
  }
  for (size_t p = 0; p < steps.size(); ++p) {
    SCOPED_TRACE(players[p]->name);
    for (size_t q = p + 1; q < steps.size(); ++q) {
      const size_t both = std::min(steps[p].size(), steps[q].size());
      for (size_t k = 0; k < both; ++k)
        ASSERT_EQ(steps[p][k].lines, steps[q][k].lines) << "step " << k + 1 << " against " << players[q]->name;
    }
  }

  // Every relay faulted datagrams every way it was asked to.
  for (SoakPeer* peer : players) {
    SCOPED_TRACE(peer->name);
    const std::vector<unsigned long> counts = RelayCounts(peer->Trace());
    ASSERT_EQ(counts.size(), 4u) << "no relay figures";
    EXPECT_GT(counts[1], 0u) << "lost";
    EXPECT_GT(counts[2], 0u) << "duplicated";
    EXPECT_GT(counts[3], 0u) << "reordered";
  }

  // The robots' orders reach units: each human player's own units, which the mission sets at its
  // start, walked on every peer that played to the end.
  for (SoakPeer* peer : players) {
    SCOPED_TRACE(peer->name);
    if (peer->killed) continue;
    for (int human = 0; human < 4; ++human)
      EXPECT_TRUE(Contains(peer->Trace(), "moved player " + std::to_string(human) + ": ")) << "player " << human;
  }

  std::string events;
  if (settings.schedule) {
    // D's drop: seen by the three others within 8 s; order 168 for D's game player (3) in
    // their step records once, at one step.
    for (SoakPeer* peer : {&a, &b, &c}) {
      SCOPED_TRACE(peer->name);
      ASSERT_TRUE(dropSeen.count(peer->name)) << "no DESTROY_PLAYER for Dan";
      EXPECT_LE(dropSeen[peer->name], 8.0);
    }
    const std::vector<unsigned> leftA = StepsOfOrder(steps[0], 168, 3);
    ASSERT_EQ(leftA.size(), 1u) << "order 168 for Dan in Ann's record";
    EXPECT_EQ(StepsOfOrder(steps[1], 168, 3), leftA);
    EXPECT_EQ(StepsOfOrder(steps[2], 168, 3), leftA);
    // C's outage: nobody destroyed C, and A waited for it, counting down from 30 s. C's own leave
    // at the quit tick is seen by whoever quits after it, and says so.
    for (SoakPeer* peer : {&a, &b, &c, &d})
      for (const std::string& line : testing_support::LinesOf(peer->Trace()))
        if (Contains(line, "DESTROY_PLAYER Cid")) {
          EXPECT_TRUE(Contains(line, "DESTROY_PLAYER Cid: left")) << peer->name << ": " << line;
        }
    bool waitedFromThirty = false, waitedLonger = false;
    for (const std::string& line : FileLines(a.OutPath("steps.txt"))) {
      if (line.rfind("status ", 0) != 0 || !Contains(line, "Cid<*>: ")) continue;
      const unsigned step = unsigned(std::strtoul(line.c_str() + 7, nullptr, 10));
      if (step * 5 + 5 < eventTick[kOutage] || step * 5 > eventTick[kOutageEnd] + 500) continue;
      waitedFromThirty |= Contains(line, "Cid<*>: 30 s");
      waitedLonger |= Contains(line, "Cid<*>: 29 s") || Contains(line, "Cid<*>: 28 s");
    }
    EXPECT_TRUE(waitedFromThirty && waitedLonger) << "Ann's record shows no wait for Cid during the outage";
    // E: removed at once; no peer of the game ever names it.
    EXPECT_GE(lateJoinRemovedAfter, 0.0) << e.Trace();
    EXPECT_LE(lateJoinRemovedAfter, 5.0);
    EXPECT_TRUE(Contains(a.Trace(), "a player joined the running game and was removed"));
    for (SoakPeer* peer : {&a, &b, &c}) EXPECT_FALSE(Contains(peer->Trace(), "Eve")) << peer->name;
    // A's departure: B hosts, as the earliest joiner, and says so; C follows it.
    EXPECT_TRUE(Contains(b.Trace(), "HOST_MIGRATE Bob (this peer)"));
    EXPECT_TRUE(Contains(c.Trace(), "HOST_MIGRATE Bob\n") || Contains(c.Trace(), "HOST_MIGRATE Bob\r\n"));
    char text[400];
    std::snprintf(text, sizeof text,
                  "D dropped at %u (seen after %.1f, %.1f, %.1f s); C's link out 3 s at %u; E removed by the host at "
                  "%u (after %.1f s); host A left at %u, B hosts",
                  eventTick[kKillD], dropSeen[a.name], dropSeen[b.name], dropSeen[c.name], eventTick[kOutage],
                  eventTick[kLateJoin], lateJoinRemovedAfter, eventTick[kKillA]);
    events = text;
  }

  // The figures a person reads.
  std::printf("soak: %u ticks, faults %s, logs in %s\n", settings.ticks, kFaults, run.Folder().c_str());
  for (SoakPeer* peer : players) {
    const PeerWatch& w = watch[peer];
    const double span = Seconds(w.firstTickAt, w.lastTickAt);
    const std::vector<unsigned long> counts = RelayCounts(peer->Trace());
    std::printf("  %s (%s): reached tick %u, %.0f ticks/s; %s; relay %lu datagrams, %lu lost, %lu duplicated, %lu "
                "reordered\n",
                peer->name.c_str(), peer->killed ? "killed" : "quit", w.lastTick, span > 0 ? w.lastTick / span : 0.0,
                LastFigures(ReadWholeFile(peer->OutPath("steps.txt"))).c_str(), counts.size() == 4 ? counts[0] : 0ul,
                counts.size() == 4 ? counts[1] : 0ul, counts.size() == 4 ? counts[2] : 0ul,
                counts.size() == 4 ? counts[3] : 0ul);
  }
  if (!events.empty()) std::printf("  events: %s\n", events.c_str());
  double peersCpu = 0;
  for (const SoakPeer* peer : run.Peers()) peersCpu += peer->cpuSeconds;
  std::printf("  wall time %.1f s, the peers' processor time %.1f s\n", wallSeconds, peersCpu);
  if (settings.reference) {
    // The same mission single-player, its ticks run at once by the console.
    SoakPeer& r = run.AddPeer("R", "Ref");
    run.WriteScript(r, "FixedSaveStamps 1\nStartGame DemoSkirmish\nRunTicks " + std::to_string(settings.ticks) +
                           "\nQuitAfterFrames 1\n");
    const Clock::time_point from = Clock::now();
    ASSERT_TRUE(run.Start(r, settings.game));
    while (!run.Reap(r)) usleep(20000);
    const double single = Seconds(from, Clock::now());
    std::printf("  single-player %u ticks with RunTicks: %.1f s; the soak took %.1f times as long\n", settings.ticks,
                single, single > 0 ? wallSeconds / single : 0.0);
    std::printf("  single-player processor time %.1f s; the peers used %.1f times as much\n", r.cpuSeconds,
                r.cpuSeconds > 0 ? peersCpu / r.cpuSeconds : 0.0);
  }
  std::printf("%s\n", verdict.c_str());
}

// A deliberate departure on one peer: the report names its tick, that peer against the others,
// the commands as identical (a simulation fault) and the money line of the changed player.
TEST_F(SoakTest, ADesyncIsReportedWithItsTickItsPeerAndTheDumpLineThatDiffers) {
  SoakRun run(testing_support::BuildTreePath("soak-logs-desync"), testing_support::BuildTreePath("soak-data"),
              testing_support::BuildTreePath(ORVANTA_MAKE_DEMO_DATA));
  ASSERT_TRUE(run.DataWritten());
  std::vector<SoakPeer*> peers = {&run.AddPeer("A", "Ann"), &run.AddPeer("B", "Bob"), &run.AddPeer("C", "Cid")};
  const std::string game = testing_support::BuildTreePath(ORVANTA_GAME_BINARY);
  const unsigned firstPort = 26000 + unsigned(getpid() * 11 + 1) % 20000;
  bool started = false;
  // Departs at 300, a dump's tick.
  for (int tries = 0; tries < 4 && !started; ++tries) {
    started = StartGame(run, peers, 320, 100, "DesyncAtTick 300 4\n", game, firstPort + 7 * unsigned(tries));
    if (!started) run.KillAll();
  }
  ASSERT_TRUE(started);
  // The peers play on past the departure to their quit tick. How fast they get there follows the
  // machine's load, so only a game whose peers reach no new tick for two minutes is given up.
  constexpr double kStallSeconds = 120;
  Clock::time_point progressAt = Clock::now();
  unsigned long ticksSeen = 0;  // the sum of the ticks the peers reached
  for (;;) {
    bool running = false;
    unsigned long ticks = 0;
    for (SoakPeer* peer : peers) {
      running |= !run.Reap(*peer);
      ticks += peer->LastTick();
    }
    if (!running) break;
    if (ticks > ticksSeen) {
      ticksSeen = ticks;
      progressAt = Clock::now();
    }
    if (Seconds(progressAt, Clock::now()) > kStallSeconds) break;
    usleep(100000);
  }
  run.KillAll();
  const DesyncFinding finding = testing_support::FindDesync(LogsOf(peers), 320);
  ASSERT_TRUE(finding.found);
  EXPECT_EQ(finding.tick, 300u);
  const std::string& report = finding.report;
  EXPECT_TRUE(Contains(report, "The hashes first differ at tick 300\n")) << report;
  EXPECT_TRUE(Contains(report, "Cid against Ann and Bob\n")) << report;
  EXPECT_TRUE(Contains(report, "Cid against Ann: commands identical up to step 60, the step of tick 300")) << report;
  EXPECT_TRUE(Contains(report, "the lines that differ in the dump of tick 300:\n")) << report;
  const std::string money = "player 4: money ";
  const size_t ann = report.find("  Ann: " + money), cid = report.find("  Cid: " + money);
  ASSERT_NE(ann, std::string::npos) << report;
  ASSERT_NE(cid, std::string::npos) << report;
  const long annMoney = std::strtol(report.c_str() + ann + 7 + money.size(), nullptr, 10);
  const long cidMoney = std::strtol(report.c_str() + cid + 7 + money.size(), nullptr, 10);
  EXPECT_EQ(cidMoney, annMoney + 1) << report;
}

}  // namespace
