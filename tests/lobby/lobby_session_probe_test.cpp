// What a person sees: two lobby_probe sessions against lobby_server on 127.0.0.1. Ann and Bob
// are put in "#Lobby" by their login; Ann joins it again, which tells Bob nothing; they chat
// and whisper; Ann hosts "Game1", Bob sees it listed and joins, and Ann's room receives him;
// Ann prints a ladder table and Bob's record, Bob prints Ann's. Each step waits for what the
// other did, so every line of both outputs has one place.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "lobby/lobby_clock_env.h"
#include "lobby/lobby_server_log.h"
#include "support/child_process.h"
#include "support/source_tree.h"
#include "support/wd_archive_writer.h"

namespace {

using testing_support::ChildProcess;

std::string ProbeProgram(const char* relative) { return testing_support::BuildTreePath(relative); }

TEST(LobbySessionProbe, TwoClientsChatWhisperHostJoinAndReadRecords) {
  lobby_test::UtcClock clock;  // the children inherit TZ=UTC and LC_ALL=C
  fixture::TempFolder files;
  std::ofstream(files.HostOf("ladders.txt")) << "# kind name date won lost left points other\n"
                                                "overall Ann 37257.5 8 3 1 120 0\n"
                                                "overall Bob 37257.75 2 5 0 40 0\n"
                                                "weekly Bob 37257.75 1 0 0 10 0\n";
  std::string bob = "Bob\tbob@example.org\tDelft\t30\t1\tLikes rush maps\t0 37257.5";
  for (int period = 0; period < 5; ++period) {
    bob += " " + std::to_string(period) + " 2 0 3 5 0 9";
  }
  std::ofstream(files.HostOf("whois.txt")) << bob << "\n";
  ChildProcess server;
  ASSERT_TRUE(server.Start(ProbeProgram(ORVANTA_LOBBY_SERVER),
                           {"--port", "0", "--account", "Ann", "--account", "Bob", "--ladders",
                            files.HostOf("ladders.txt"), "--whois", files.HostOf("whois.txt")}));
  const std::string port = lobby_test::ListeningPort(server);
  ASSERT_FALSE(port.empty());

  ChildProcess ann;
  ASSERT_TRUE(ann.Start(ProbeProgram(ORVANTA_LOBBY_PROBE),
                        {"--port", port, "session", "Ann", "x", "join=#Lobby", "wait-user=Bob",
                         "say=Hello Bob", "wait-text=Hi \"Ann\" 100%", "host=Game1", "wait-room=Bob",
                         "ladder=0", "whois=Bob", "whisper=Bob:Bye"}));
  ASSERT_TRUE(ann.WaitForLine("joined #Lobby", 10000));
  ChildProcess bobProbe;
  ASSERT_TRUE(bobProbe.Start(ProbeProgram(ORVANTA_LOBBY_PROBE),
                             // Bob joins nothing: Ann greets him once his login placed him, and a
                             // join of his own could come before or after her line.
                             {"--port", port, "session", "Bob", "x",
                              "wait-text=Hello Bob", "whisper=Ann:Hi \"Ann\" 100%",
                              "wait-game=Game1", "joingame=Game1",
                              "whois=Ann", "wait-text=Bye"}));
  EXPECT_EQ(bobProbe.Wait(20000), 0);
  EXPECT_EQ(ann.Wait(20000), 0);

  EXPECT_EQ(ann.Lines(), (std::vector<std::string>{
                             "logged in: Welcome to the demo lobby",
                             "players 1/1, games 0/0, channels 1",
                             "channel: #Lobby",
                             "banner 0: (none)",
                             "banner 1: (none)",
                             "channel listed #Lobby",
                             "server: players 1/1, games 0/0, channels 1",
                             "joined #Lobby",
                             "user Bob entered from , class 1",
                             "Ann: Hello Bob",
                             "whisper from Bob: Hi \"Ann\" 100%",
                             "hosting confirmed: 0",
                             "game listed Game1 at 127.0.0.1",
                             "room players: Bob",
                             "user Bob entered from #Lobby, class 1",
                             "ladder (overall):",
                             "  1. Ann, 120 points, 12 games (8 won, 3 lost, 1 left), last 01/01/02 12:00",
                             "  2. Bob, 40 points, 7 games (2 won, 5 lost, 0 left), last 01/01/02 18:00",
                             "whois Bob: translateInGame_s",
                             "  e-mail bob@example.org, location Delft, age 30, gender 1",
                             "  Likes rush maps",
                             "  Skirmish, last 01/01/02 12:00: 0/2/0 1/2/0 2/2/0 3/2/0 4/2/0",
                             "whisper to Bob: Bye",
                         }));
  EXPECT_EQ(bobProbe.Lines(), (std::vector<std::string>{
                                  "logged in: Welcome to the demo lobby",
                                  "players 2/2, games 0/0, channels 1",
                                  "channel: #Lobby",
                                  "banner 0: (none)",
                                  "banner 1: (none)",
                                  "channel listed #Lobby",
                                  "server: players 2/2, games 0/0, channels 1",
                                  "user Ann entered from (none), class 1",
                                  "Ann: Hello Bob",
                                  "whisper to Ann: Hi \"Ann\" 100%",
                                  "user Ann left for $Game1",
                                  "game listed Game1 at 127.0.0.1",
                                  "join result: 0",
                                  "user Bob entered from (none), class 1",
                                  "whois Ann: translateInGame_s",
                                  "  e-mail , location , age 255, gender 255",
                                  "whisper from Ann: Bye",
                              }));
  server.Kill();
}

// The server's own words: a new channel listed and, once left empty, removed; the error
// lines of a whisper to nobody and a bad channel name; the user's record as the user updated
// it; the notices its console sends to every client.
TEST(LobbySessionProbe, ServerChannelsErrorsRecordsAndConsoleNotices) {
  lobby_test::UtcClock clock;
  ChildProcess server;
  ASSERT_TRUE(server.Start(ProbeProgram(ORVANTA_LOBBY_SERVER), {"--port", "0", "--account", "Ann"}));
  const std::string port = lobby_test::ListeningPort(server);
  ASSERT_FALSE(port.empty());
  ChildProcess ann;
  ASSERT_TRUE(ann.Start(ProbeProgram(ORVANTA_LOBBY_PROBE),
                        {"--port", port, "session", "Ann", "x", "join=#Lobby", "join=#Fun",
                         "raw=/msg \"Nobody\" \"hi\"", "wait-error=notExist Nobody",
                         "raw=/join \"bad name\"", "wait-error=invalidChannelName bad name",
                         "update=ann@example.org|Here|1|7|Likes \"maps\" 100%", "whois=Ann",
                         "wait-notice=Going down at noon", "wait-notice=Maintenance 50%",
                         "join=#Lobby"}));
  ASSERT_TRUE(ann.WaitForLine("  Likes", 10000));
  server.WriteLine("admin Going down at noon");
  server.WriteLine("info Maintenance 50%");
  EXPECT_EQ(ann.Wait(20000), 0);
  EXPECT_EQ(ann.Lines(), (std::vector<std::string>{
                             "logged in: Welcome to the demo lobby",
                             "players 1/1, games 0/0, channels 1",
                             "channel: #Lobby",
                             "banner 0: (none)",
                             "banner 1: (none)",
                             "channel listed #Lobby",
                             "server: players 1/1, games 0/0, channels 1",
                             "joined #Lobby",
                             "channel listed #Fun",
                             "joined #Fun",
                             "error: notExist Nobody",
                             "error: invalidChannelName bad name",
                             "whois Ann: translateOnChannel_s",
                             "  e-mail ann@example.org, location Here, age 7, gender 1",
                             "  Likes \"maps\" 100%",
                             "admin: Going down at noon",
                             "info: Maintenance 50%",
                             "channel removed #Fun",
                             "joined #Lobby",
                         }));
  server.Kill();
}

}  // namespace
