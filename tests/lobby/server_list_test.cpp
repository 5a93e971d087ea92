// The lobby servers' settings value: reading, writing and the escapes on the way.
#include <gtest/gtest.h>

#include <string>

#include "lobby/server_list.h"
#include "platform/registry.h"
#include "support/wd_archive_writer.h"

namespace server_list_test {

// Checks how the lobby server list passes between its one-string registry form and an array of
// entries. Parsing is tested on plain strings, while loading and saving run against a temporary
// configuration whose first list holds the machine's values and whose second holds the user's.
// Names and addresses are compared as narrow text through this helper.
std::string Narrow(const CWideString& text) { return text.ToNarrow().Text(); }

// The tests plant and query the value under this one key, which has to match the key that loading
// and saving use.
const std::string kKey = std::string(platform::kProductKey) + "\\Network\\Palivex";

TEST(LobbyServerList, TheValueGivesNamesAndAddressesInOrder) {
  // Tokens alternate between name and address. Quoted ones may touch, unquoted ones are split at
  // the blank, and %22 and %25 decode to a quote and a percent sign.
  const struct {
    const char* value;
    std::vector<std::pair<std::string, std::string>> servers;
  } cases[] = {
      {"\"Alpha\"\"host-a\"\"Beta\"\"10.0.0.2\"", {{"Alpha", "host-a"}, {"Beta", "10.0.0.2"}}},
      {"Alpha host-a", {{"Alpha", "host-a"}}},
      {"\"Q%22uote %25\"\"h\"", {{"Q\"uote %", "h"}}},
      // Reading stops at an empty name.
      {"\"A\"\"a\"\"\"\"b\"\"C\"\"c\"", {{"A", "a"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    CLobbyServerArray servers;
    ParseLobbyServerList(c.value, servers);
    // A wrong count must stop the test here, since the loop indexes the expected servers by the
    // parsed size.
    ASSERT_EQ(servers.GetSize(), i32(c.servers.size())) << c.value;
    for (i32 i = 0; i < servers.GetSize(); ++i) {
      EXPECT_EQ(Narrow(servers[i].name), c.servers[i].first) << c.value;
      EXPECT_EQ(Narrow(servers[i].address), c.servers[i].second) << c.value;
    }
  }
}

TEST(LobbyServerList, SavedListsReadBackAndUnquotedOnesAreSavedQuoted) {
  fixture::TempConfig config({}, {{kKey, "AddressIP", "Alpha host-a"}});
  CLobbyServerArray servers;
  ASSERT_TRUE(LoadLobbyServerList(servers));
  ASSERT_EQ(servers.GetSize(), 1);
  // The row text is built from the entry: two tab stops, the name, a step to the next tab, then
  // the address.
  EXPECT_EQ(Narrow(servers[0].rowText), "<t1=0l><t2=50%l>Alpha<t+>host-a");
  servers.Add(MakeLobbyServerEntry(u"Say \"hi\" 100%", u"10.0.0.2"));
  ASSERT_TRUE(SaveLobbyServerList(servers));
  std::string stored;
  ASSERT_TRUE(platform::RegistryQueryString(platform::RegistryRoot::CurrentUser, kKey.c_str(),
                                            "AddressIP", &stored));
  // Saving quotes every token, also those that were loaded unquoted. The percent sign is escaped
  // along with the quotes, so 100% is stored as 100%25 and reads back unchanged.
  EXPECT_EQ(stored, "\"Alpha\"\"host-a\"\"Say %22hi%22 100%25\"\"10.0.0.2\"");
  CLobbyServerArray back;
  ASSERT_TRUE(LoadLobbyServerList(back));
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(Narrow(back[1].name), "Say \"hi\" 100%");
  servers.RemoveAt(1);
  servers.RemoveAt(0);
  ASSERT_TRUE(SaveLobbyServerList(servers));
  // An empty list that was saved loads as a failure, and the array, which still held two servers,
  // is emptied.
  EXPECT_FALSE(LoadLobbyServerList(back));
  EXPECT_EQ(back.GetSize(), 0);
}

TEST(LobbyServerList, NoValueOrANumberGivesNoServers) {
  {
    fixture::TempConfig config({}, {});
    CLobbyServerArray servers;
    // The old entry shows that a failed load clears the array instead of leaving its former
    // contents.
    servers.Add(MakeLobbyServerEntry(u"Old", u"old"));
    EXPECT_FALSE(LoadLobbyServerList(servers));
    EXPECT_EQ(servers.GetSize(), 0);
  }
  {
    fixture::TempConfig config({}, {});
    // The value exists here but as a number, and loading must report failure for it just as for an
    // absent one.
    ASSERT_TRUE(platform::RegistrySetDword(platform::RegistryRoot::CurrentUser, kKey.c_str(),
                                           "AddressIP", 5));
    CLobbyServerArray servers;
    EXPECT_FALSE(LoadLobbyServerList(servers));
  }
  // The machine's list stands in for a user without one.
  fixture::TempConfig config({{kKey, "AddressIP", "\"M\"\"m\""}}, {});
  CLobbyServerArray servers;
  ASSERT_TRUE(LoadLobbyServerList(servers));
  EXPECT_EQ(Narrow(servers[0].name), "M");
}

TEST(LobbyServerList, OnlyNamedServersWithoutControlCharactersAreStorable) {
  EXPECT_TRUE(IsStorableLobbyServer(u"Home", u"127.0.0.1"));
  EXPECT_FALSE(IsStorableLobbyServer(u"", u"127.0.0.1"));
  // A control character is refused in either field: a line feed in the name here, a tab in the
  // address below.
  EXPECT_FALSE(IsStorableLobbyServer(u"Ho\nme", u"127.0.0.1"));
  EXPECT_FALSE(IsStorableLobbyServer(u"Home", u"127.0.0.1\t"));
}

}  // namespace server_list_test
