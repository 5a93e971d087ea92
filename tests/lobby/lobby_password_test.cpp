// The password is used for the login block and nowhere else: not in the trace, not in any of
// the client's buffers once the block has gone, not in what the server prints.
#include <gtest/gtest.h>

#include <cstring>

#include "lobby_fixture.h"

namespace {

using lobby_test::ConnectTo;
using lobby_test::CRecordingClient;
using lobby_test::LobbyFiles;
using lobby_test::PumpUntil;

// Global because the sink is handed over as a plain function, which has nowhere of its own to keep
// lines; the test empties it before installing KeepTrace.
std::vector<std::string> traced;

void KeepTrace(const char* text) { traced.push_back(text); }

// Searches for the secret both as plain bytes and with a zero byte after each character, which is
// how ASCII text lies in memory as little-endian UTF-16: "s3" is also sought as 's', 0, '3', 0.
// Null data, or data shorter than the secret, counts as not holding it.
bool Holds(const u8* data, size_t size, const std::string& secret) {
  if (data == nullptr || size < secret.size()) return false;
  const std::string wide = [&] {
    std::string out;
    for (char c : secret) {
      out += c;
      out += '\0';
    }
    return out;
  }();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  return bytes.find(secret) != std::string_view::npos || bytes.find(wide) != std::string_view::npos;
}

TEST(LobbyPassword, LeavesNoTraceInTheLogTheBuffersOrTheServerOutput) {
  const std::string secret = "s3cret";
  LobbyFiles files;
  files.Start();
  lobby_server::Options options;
  options.accounts = {"Ann:" + secret};
  lobby_test::ServerThread server(options);
  traced.clear();
  SetLobbyTraceSink(&KeepTrace);
  CRecordingClient client;
  ConnectTo(client, server.Port(), u"Ann", u"s3cret");
  ASSERT_TRUE(PumpUntil([&] { return !client.events.empty(); }));
  // Uninstalled before the checks below, so that traced stays as it is while the loop reads it.
  SetLobbyTraceSink(nullptr);
  ASSERT_EQ(client.events[0], "OnLoginResult(0, Welcome to the demo lobby)");

  // Without this, an empty trace would pass the loop below without proving anything.
  EXPECT_GT(traced.size(), 5u);
  for (const std::string& line : traced) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  for (const std::string& line : server.Output()) {
    EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
  EXPECT_TRUE(client.password.IsEmpty());
  EXPECT_EQ(client.binaryOut.data, nullptr);
  EXPECT_FALSE(Holds(client.binaryIn.data.get(), client.binaryIn.size, secret));
  EXPECT_FALSE(Holds(client.textOut.Data(), client.textOut.Length(), secret));
  EXPECT_FALSE(Holds(client.textIn.Data(), client.textIn.Length(), secret));
  EXPECT_FALSE(Holds(client.clientInfo.data(), client.clientInfo.size(), secret));
  const u8* object = reinterpret_cast<const u8*>(&client);
  // This covers only what is stored inside the object itself; contents behind its pointers need
  // the separate checks above.
  EXPECT_FALSE(Holds(object, sizeof client, secret));
}

}  // namespace
