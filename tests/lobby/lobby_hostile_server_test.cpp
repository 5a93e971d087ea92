// A server that breaks the protocol: each case gets a clear event, no hang (a watchdog ends
// the run), bounded buffers, and the client logs in to a good server afterwards.
#include <gtest/gtest.h>

#include "lobby_fixture.h"
#include "data_writers/le_bytes.h"
#include "support/lobby_block_bytes.h"
#include "support/raw_tcp_server.h"

namespace {

using lobby_test::ConnectTo;
using lobby_test::CRecordingClient;
using lobby_test::LobbyFiles;
using lobby_test::PumpUntil;
using testing_support::RawTcpStep;

// Plays scripted servers over raw TCP against a recording client. Small builders make the bytes
// and steps, a table joins them into one script per case, and a loop runs each script, waits for
// its event, checks the receive buffers and then logs the same client object in to a well-behaved
// server. That second login shows that a broken connection leaves nothing behind that spoils the
// next one.
std::vector<u8> Prefix(u32 total) {
  std::vector<u8> bytes;
  testing_support::PutU32(bytes, total);
  return bytes;
}

// Up to the login answer, as a good server goes.
std::vector<RawTcpStep> Handshake() {
  // The two reads keep the script in step with the client, which sends its information first and
  // the login block only after an accepting answer. Whatever step follows is therefore taken as
  // the login answer.
  return {testing_support::ReadFrameStep(),
          testing_support::SendStep(testing_support::LobbyFrame(
              testing_support::ClientInfoAnswerBytes(0, ""))),
          testing_support::ReadFrameStep()};
}

std::vector<RawTcpStep> Then(std::vector<RawTcpStep> steps, std::vector<RawTcpStep> more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// Short complete lines, "line 0", "line 1", ..., filling size bytes.
std::vector<u8> Lines(size_t size) {
  std::vector<u8> bytes;
  for (u32 i = 0; bytes.size() < size; ++i) {
    const std::string line = "line " + std::to_string(i);
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back(0);
  }
  return bytes;
}

std::vector<u8> Answer(const testing_support::LobbyLoginAnswerFields& fields, size_t keep = 0) {
  std::vector<u8> body = testing_support::LobbyDeflate(testing_support::AcceptedLoginAnswerPlain(fields));
  // The cut comes before framing, so the frame is built around the shortened body and only the
  // compressed data inside it breaks off. A keep of 0 leaves the body whole.
  if (keep != 0) body.resize(keep);
  return testing_support::LobbyFrame(body);
}

TEST(LobbyHostileServer, BrokenFramesLinesAndAnswersGiveClearEvents) {
  testing_support::LobbyLoginAnswerFields good;
  testing_support::LobbyLoginAnswerFields unended;
  unended.lists[0] = {{0, "a"}};
  unended.endLists = false;
  testing_support::LobbyLoginAnswerFields huge;
  huge.banners[0].sent = true;
  huge.banners[0].claimedSize = 100u << 20;
  struct Case {
    const char* what;
    std::vector<RawTcpStep> script;
    std::string event;
  };
  // The expected events tell the failures apart: 20001 for a bad length prefix, 20002 for a line
  // that never ends, 0 when the server closes, even with 10 of 100 announced bytes sent. A bad
  // login body gives login result -1 instead.
  const Case cases[] = {
      {"length prefix 0", {testing_support::ReadFrameStep(), testing_support::SendStep(Prefix(0))},
       "OnConnectionClosed(20001)"},
      {"length prefix 3", {testing_support::ReadFrameStep(), testing_support::SendStep(Prefix(3))},
       "OnConnectionClosed(20001)"},
      {"length prefix 0xFFFFFFFF",
       {testing_support::ReadFrameStep(), testing_support::SendStep(Prefix(0xFFFFFFFFu))},
       "OnConnectionClosed(20001)"},
      {"1 MB line without its zero byte",
       Then(Handshake(), {testing_support::SendStep(Answer(good)),
                          testing_support::SendStep(std::vector<u8>(1u << 20, 'x'))}),
       "OnConnectionClosed(20002)"},
      {"cut zlib body", Then(Handshake(), {testing_support::SendStep(Answer(good, 12))}),
       "OnLoginResult(-1, )"},
      {"unterminated name list", Then(Handshake(), {testing_support::SendStep(Answer(unended))}),
       "OnLoginResult(-1, )"},
      {"banner claiming 100 MB", Then(Handshake(), {testing_support::SendStep(Answer(huge))}),
       "OnLoginResult(-1, )"},
      {"2 MB of lines without a pause",
       Then(Handshake(), {testing_support::SendStep(Answer(good)),
                          testing_support::SendStep(Lines(2u << 20)), testing_support::CloseStep()}),
       "OnConnectionClosed(0)"},
      {"close in mid-block",
       {testing_support::ReadFrameStep(), testing_support::SendStep(Prefix(100)),
        testing_support::SendStep(std::vector<u8>(10, 0x78)), testing_support::CloseStep()},
       "OnConnectionClosed(0)"},
  };
  LobbyFiles files;
  files.Start();
  lobby_server::Options options;
  options.accounts = {"Ann"};
  lobby_test::ServerThread goodServer(options);
  // Guards only: a sanitized client on two loaded cores takes seconds over 2 MB of lines.
  for (const Case& test : cases) {
    // Declared first and so destroyed last, the watchdog also covers the destructors of the client
    // and the scripted server.
    lobby_test::Watchdog watchdog(120000);
    testing_support::RawTcpServer hostile(test.script);
    CRecordingClient client;
    ConnectTo(client, hostile.Port(), u"Ann", u"");
    EXPECT_TRUE(PumpUntil([&] { return client.Has(test.event); }, 50000))
        << test.what << ": " << ::testing::PrintToString(client.events);
    // The limit is 524288, so a client that stored the whole 1 MB line or all 2 MB of lines would
    // fail here.
    EXPECT_LE(client.textIn.Capacity(), 512u << 10) << test.what;
    EXPECT_LE(client.binaryIn.size, 64u << 10) << test.what;

    // Events of the first round stay in the list. Asking for more than this count makes the wait
    // depend on a new event, and also keeps back() off an empty list.
    const size_t before = client.events.size();
    ConnectTo(client, goodServer.Port(), u"Ann", u"");
    const auto loggedIn = [&] {
      return client.events.size() > before && client.events.back().rfind("OnLoginResult(0,", 0) == 0;
    };
    EXPECT_TRUE(PumpUntil(loggedIn, 50000))
        << test.what << ": " << ::testing::PrintToString(client.events);
    EXPECT_EQ(client.loginState, 0u) << test.what;
    EXPECT_GT(client.events.size(), before);
  }
}

}  // namespace
