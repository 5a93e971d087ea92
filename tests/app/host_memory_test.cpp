// SPDX-License-Identifier: GPL-3.0-or-later
// The game binary hosting a room while players come and go, as a public host meets them: a
// joiner that leaves in good order and one that vanishes (killed) each cost the host nothing it
// keeps; its memory after dozens of them is what it was after the first few.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/installation_fixture.h"
#include "app/startup.h"
#include "support/child_process.h"
#include "support/demo_data_install.h"
#include "support/source_tree.h"

namespace {

using testing_support::ChildProcess;
using testing_support::TempFolder;

// The player menu, the network game's provider page (TCP/IP), the session page with the port,
// and the room with the skirmish map chosen: the host waits there for the test's joiners.
std::string HostTheRoom(unsigned port) {
  return "WaitTrace Front-end screen 0000\n"
         "TypeInto Dialog0000 1241 Ann\nPressKey 13\n"
         "WaitTrace Front-end screen 0001\n"
         "ClickControl Dialog0001 0xFF04\n"
         "WaitTrace Front-end screen ff04\n"
         "ChooseItem DialogFF04 0x4AC 0\n"
         "ClickControl DialogFF04 0xFF05\n"
         "WaitTrace Front-end screen ff05\n"
         "TypeInto DialogFF05 0x4D2 Game:" + std::to_string(port) + "\n"
         "ClickControl DialogFF05 0xFF06\n"
         "WaitTrace Front-end screen ff06\n"
         "ChooseItem DialogFF06 0x511 1\n";
}

long ResidentKb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// True once the trace holds the text; the time is only a guard.
bool TraceHolds(const std::string& path, const std::string& text, int guardMs) {
  for (int waited = 0; waited < guardMs; waited += 20) {
    if (TempFolder::ReadText(path).find(text) != std::string::npos) return true;
    usleep(20000);
  }
  return false;
}

// One player joins the room through the game's session and leaves: by the end of its input,
// or killed once connected. False when the host did not see it come and go.
bool ComeAndGo(const std::string& address, const std::string& name, bool vanish, const std::string& trace) {
  ChildProcess joiner;
  if (!joiner.Start(testing_support::BuildTreePath(ORVANTA_NET_PROBE), {"--session", "join", address, name})) {
    return false;
  }
  if (!joiner.WaitForLine("connected", 20000)) return false;
  if (vanish) {
    joiner.Kill();
  } else {
    joiner.CloseInput();
    if (joiner.Wait(10000) != 0) return false;
  }
  return TraceHolds(trace, "DESTROY_PLAYER " + name + ":", 30000);
}

TEST(HostMemory, PlayersWhoComeAndGoLeaveTheHostAsItWas) {
  testing_support::Installation installation;
  installation.SkipIntro();
  std::string error;
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
  const unsigned port = 24000 + unsigned(getpid() * 7) % 20000;
  installation.WriteDataFile("autoexec.con", HostTheRoom(port));
  setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
  setenv("ORVANTA_NET_PROBE_GAME_GUID", kApplicationGuidText, 1);
  unsetenv("ORVANTA_NET_PROBE_APPLICATION");
  // The host plays its sound as a player's game does (SDL2, here into its dummy driver): the
  // headless back end keeps what it plays, up to minutes of it, for the voice tests to hear.
  setenv("ORVANTA_AUDIO", "sdl", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ChildProcess host;
  const bool started = host.Start(testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {});
  unsetenv("ORVANTA_AUDIO");
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_TRUE(started);
  const std::string trace = installation.TracePath();
  ASSERT_TRUE(TraceHolds(trace, "Waited for Front-end screen ff06", 120000)) << TempFolder::ReadText(trace);
  ASSERT_TRUE(TraceHolds(trace, "CREATE_PLAYER Ann", 10000));
  const std::string address = "127.0.0.1:" + std::to_string(port);
  // The first comers warm what every room keeps once (its lists, the voice back end's buffers).
  // Every third one vanishes: the host drops it once the link's silence limit has passed.
  constexpr int kWarmUp = 4;
  constexpr int kMeasured = 12;
  for (int i = 0; i < kWarmUp; ++i) ASSERT_TRUE(ComeAndGo(address, "W" + std::to_string(i), i % 3 == 2, trace)) << i;
  const long before = ResidentKb(host.Pid());
  for (int i = 0; i < kMeasured; ++i) ASSERT_TRUE(ComeAndGo(address, "P" + std::to_string(i), i % 3 == 2, trace)) << i;
  const long after = ResidentKb(host.Pid());
  ASSERT_GT(before, 0);
  RecordProperty("grownKb", int(after - before));
  // What a room may still fill while they come (the voice recording up to its cap, the trace's
  // buffers) stays far below what keeping anything per player would add. The sanitizer's
  // allocator keeps freed memory in quarantine, so there the figure says nothing of the game.
#ifndef ORVANTA_SANITIZED_TESTS
  EXPECT_LT(after - before, 64L * kMeasured) << before << " kB before, " << after << " kB after";
#endif
  kill(host.Pid(), SIGTERM);
  EXPECT_EQ(host.Wait(60000), 0);
  // Ended in the room, the host still lets go of every interface texture: neither the room's
  // rows nor anything its comers left behind holds one.
  const std::string ended = TempFolder::ReadText(trace);
  EXPECT_NE(ended.find("Interface shut down: 0 textures still held"), std::string::npos) << ended.substr(ended.size() > 4000 ? ended.size() - 4000 : 0);
  unsetenv("ORVANTA_NET_BIND");
  unsetenv("ORVANTA_NET_PROBE_GAME_GUID");
}

}  // namespace
