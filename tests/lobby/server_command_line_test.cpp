// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby server's command line: numbers read strictly (no wrapped port, no text read as 0),
// the options' values, and what the program prints for --help, --version and a refusal; the
// program as a service runs it: a hang-up does not end it, its log lines carry their time and
// the client's address, and it needs none of the display, GL, sound or font libraries.
#include "lobby_server/server_options.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lobby/lobby_server_log.h"
#include "support/child_process.h"
#include "support/source_tree.h"

namespace {

using Action = lobby_server::CommandLine::Action;

// Hands ReadCommandLine the array main would get: program name first, null pointer last, and a
// count that takes in the name but not the null. The name goes in before any pointer is taken,
// because inserting moves the strings. The vector is a copy of its own, so the reader may
// overwrite the arguments in place.
lobby_server::CommandLine Read(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "lobby_server");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  return lobby_server::ReadCommandLine(int(arguments.size()), argv.data());
}

// The refusal is the whole text, compared exactly, so a change of wording in the reader has to be
// made here too.
struct RefusalCase {
  std::vector<std::string> arguments;
  std::string refusal;
};

TEST(LobbyServerCommandLine, NumbersOutOfRangeOrNotNumbersAreRefused) {
  // The numbers sit where a lax reader would slip: 65536 cut to 16 bits is 0 and 70000 is 4464,
  // 4294967296 cut to 32 bits is 0, and the long login time-out passes even 64 bits. The value is
  // quoted as it was given, hence the two blanks before 80. "--refuse x KEY" has both its values
  // and so gets as far as the number check, while "--refuse 5" stops at the count.
  const RefusalCase cases[] = {
      {{"--port", "abc"}, "--port abc: not a number from 0 to 65535"},
      {{"--port", "70000"}, "--port 70000: not a number from 0 to 65535"},
      {{"--port", "65536"}, "--port 65536: not a number from 0 to 65535"},
      {{"--port", "-1"}, "--port -1: not a number from 0 to 65535"},
      {{"--port", "12a"}, "--port 12a: not a number from 0 to 65535"},
      {{"--port", " 80"}, "--port  80: not a number from 0 to 65535"},
      {{"--port", ""}, "--port : not a number from 0 to 65535"},
      {{"--max-clients", "4294967296"}, "--max-clients 4294967296: not a number from 0 to 4294967295"},
      {{"--login-timeout", "99999999999999999999999"},
       "--login-timeout 99999999999999999999999: not a number from 0 to 4294967295"},
      {{"--refuse", "x", "KEY"}, "--refuse x: not a number from 0 to 4294967295"},
      {{"--port"}, "--port needs a value"},
      {{"--refuse", "5"}, "--refuse needs two values"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--bogus", "1"}, "unknown option --bogus"},
      {{"stray"}, "unexpected argument stray"},
  };
  for (const RefusalCase& c : cases) {
    const lobby_server::CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.action, Action::Refuse) << c.refusal;
    EXPECT_EQ(line.refusal, c.refusal);
  }
}

// Takes the ends of the ranges as well: 65535, 4294967295 and 0 are accepted. A repeated --account
// adds to the list in order, and 007 reads as 7.
TEST(LobbyServerCommandLine, EveryOptionReachesItsField) {
  const lobby_server::CommandLine line =
      Read({"--bind", "0.0.0.0", "--port", "65535", "--account", "Ann:secret", "--account", "Bo",
            "--accounts", "a.txt", "--refuse", "4294967295", "K", "--banners", "b", "--welcome",
            "-hi-", "--channel", "#Two", "--ladders", "l.txt", "--whois", "w.txt", "--max-clients",
            "0", "--max-per-address", "3", "--login-timeout", "007"});
  // Ends the test here on a refusal and prints its reason, since the fields below mean something
  // only for a line that was accepted.
  ASSERT_EQ(line.action, Action::Serve) << line.refusal;
  const lobby_server::Options& o = line.options;
  EXPECT_EQ(o.bind, "0.0.0.0");
  EXPECT_EQ(o.port, 65535);
  EXPECT_EQ(o.accounts, (std::vector<std::string>{"Ann:secret", "Bo"}));
  EXPECT_EQ(o.accountsFile, "a.txt");
  EXPECT_EQ(o.refuseCode, 4294967295u);
  EXPECT_EQ(o.refuseKey, "K");
  EXPECT_EQ(o.bannersFolder, "b");
  EXPECT_EQ(o.welcome, "-hi-");
  EXPECT_EQ(o.channel, "#Two");
  EXPECT_EQ(o.laddersFile, "l.txt");
  EXPECT_EQ(o.whoisFile, "w.txt");
  EXPECT_EQ(o.maxConnections, 0u);
  EXPECT_EQ(o.maxConnectionsPerAddress, 3u);
  EXPECT_EQ(o.loginTimeoutMs, 7u);
}

// Builds argv by hand instead of through Read, whose array is gone once it returns; here the
// caller's own memory has to be looked at afterwards. Process listings show that memory, so the
// password must be wiped there after it is copied to the options.
TEST(LobbyServerCommandLine, APasswordLeavesTheArgumentList) {
  std::string program = "lobby_server", option = "--account", account = "Ann:secret";
  char* argv[] = {program.data(), option.data(), account.data(), nullptr};
  const lobby_server::CommandLine line = lobby_server::ReadCommandLine(3, argv);
  EXPECT_EQ(line.options.accounts, (std::vector<std::string>{"Ann:secret"}));
  // Read as a C string, up to the first zero byte; account itself still has its size of 10.
  EXPECT_EQ(std::string(argv[2]), "");
}

struct ProgramCase {
  std::vector<std::string> arguments;
  int exitCode;
  std::string firstLine;  // of the standard output; refusals print on standard error only
};

// Each run has to end by itself within ten seconds. A valid option before --version does not keep
// the version from being printed.
TEST(LobbyServerCommandLine, TheProgramPrintsHelpAndVersionAndRefusesBeforeListening) {
  const ProgramCase cases[] = {
      {{"--help"}, 0, "Usage: lobby_server [OPTION]..."},
      {{"--port", "1", "--version"}, 0, "lobby_server " ORVANTA_TEST_VERSION},
      {{"--port", "abc"}, 2, ""},
      {{"--port", "70000"}, 2, ""},
      {{"--bogus"}, 2, ""},
  };
  for (const ProgramCase& c : cases) {
    testing_support::ChildProcess server;
    ASSERT_TRUE(server.Start(testing_support::BuildTreePath(ORVANTA_LOBBY_SERVER), c.arguments));
    server.CloseInput();
    EXPECT_EQ(server.Wait(10000), c.exitCode) << c.arguments[0] << " " << c.arguments.back();
    const std::vector<std::string> lines = server.Lines();
    // An empty firstLine asks for no standard output at all, not for an empty first line.
    if (c.firstLine.empty()) {
      EXPECT_TRUE(lines.empty()) << lines[0];
    } else {
      ASSERT_FALSE(lines.empty()) << c.arguments.back();
      EXPECT_EQ(lines[0], c.firstLine);
    }
  }
}

// The shared libraries the program names in its dynamic section, as the loader reads them.
std::vector<std::string> NeededLibraries(const std::string& program) {
  std::vector<std::string> needed;
  // The single quotes keep a path with blanks in one piece for the shell.
  FILE* dump = popen(("readelf -d '" + program + "'").c_str(), "r");
  if (dump == nullptr) return needed;
  char line[512];
  while (std::fgets(line, sizeof line, dump)) {
    const std::string text = line;
    const size_t open = text.find("Shared library: [");
    if (open == std::string::npos) continue;
    // 17 is the length of "Shared library: [", so "Shared library: [libc.so.6]" gives libc.so.6.
    const size_t start = open + 17;
    needed.push_back(text.substr(start, text.find(']', start) - start));
  }
  pclose(dump);
  return needed;
}

TEST(LobbyServerCommandLine, AsAServiceItOutlivesAHangUpStampsItsLinesAndNeedsNoDisplayLibraries) {
  const std::string program = testing_support::BuildTreePath(ORVANTA_LOBBY_SERVER);
  const std::vector<std::string> needed = NeededLibraries(program);
  // Without readelf the list comes back empty, and the loop below would pass having checked
  // nothing.
  ASSERT_FALSE(needed.empty());
  for (const std::string& library : needed) {
    // Matched as case-sensitive parts of the name, so "GL" also finds libGLX. Only libraries the
    // program names itself are seen, not those they load in turn.
    for (const char* unwanted : {"SDL", "GL", "EGL", "X11", "freetype", "fontconfig", "gsm", "jpeg", "asound"})
      EXPECT_EQ(library.find(unwanted), std::string::npos) << library;
  }

  testing_support::ChildProcess server;
  // Port 0 lets the system pick a free one, so runs side by side do not collide.
  ASSERT_TRUE(server.Start(program, {"--port", "0"}));
  const std::string port = lobby_test::ListeningPort(server);
  ASSERT_FALSE(port.empty());
  // Sent only once the port is known, so the signal meets a server already up. Left to its default
  // action, SIGHUP would end the process.
  ASSERT_EQ(kill(server.Pid(), SIGHUP), 0);
  // Still serving after the hang-up: a client's arrival is logged with its address.
  testing_support::ChildProcess client;
  // /dev/tcp is a redirection of bash itself, not a device, so a plain sh may not do. A failed
  // connection makes the exit code non-zero.
  ASSERT_TRUE(client.Start("/bin/bash", {"-c", "exec 3<>/dev/tcp/127.0.0.1/" + port}));
  EXPECT_EQ(client.Wait(10000), 0);
  // The system can complete a connection before the program accepts it, so the log line is what
  // shows the server at work.
  ASSERT_TRUE(lobby_test::WaitForUnstampedLine(server, "client 1 connected from 127.0.0.1:", 10000));
  for (const std::string& line : server.Lines()) EXPECT_FALSE(lobby_test::Unstamped(line).empty()) << line;
  // SIGTERM must lead to an orderly exit with code 0.
  ASSERT_EQ(kill(server.Pid(), SIGTERM), 0);
  EXPECT_EQ(server.Wait(10000), 0);
}

}  // namespace
