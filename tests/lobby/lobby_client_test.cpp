// The lobby client as a whole and its login answer: GUID texts, the client information, the
// banner list that the login block announces, and what an answer keeps or refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <thread>

#include "core/virtual_file.h"
#include "lobby/login_answer.h"
#include "lobby_fixture.h"
#include "render/texture_cache.h"
#include "support/lobby_block_bytes.h"

namespace {

using lobby_test::CRecordingClient;
using lobby_test::LobbyFiles;
using testing_support::AcceptedLoginAnswerPlain;
using testing_support::BannerFileBytes;
using testing_support::LobbyDeflate;
using testing_support::LobbyGuidBytes;
using testing_support::LobbyLoginAnswerFields;

// Runs a recording client over a folder of test files and checks its login handling, along with
// GUID texts, client information and thread checks. Banner files have to be written and LobbyFiles
// started before the client is made, because the client has already counted its banners once it is
// constructed. Most login tests fill in answer fields, pack them and hand them to
// ParseBinaryBlock, then compare the recorded events, the client's fields and the files on disk.
// An answer takes effect as a whole or not at all.
constexpr LobbyGuidBytes kGuidA = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                   0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
constexpr LobbyGuidBytes kGuidB = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

LobbyGuid ToGuid(const LobbyGuidBytes& bytes) {
  LobbyGuid guid;
  std::memcpy(guid.bytes, bytes.data(), 16);
  return guid;
}

void PutBannerFile(LobbyFiles& files, const std::string& name, const LobbyGuidBytes& guid) {
  fixture::WriteHostFile(files.folder.HostOf(name), BannerFileBytes(guid),
                         fixture::FileTimeFromUnix(1700000000));
}

// An empty slot reads as "none", so a missing banner shows up as a plain mismatch instead of a
// null pointer being followed.
std::string BannerName(const PVClient& client, int slot) {
  return client.bannerTextures[slot] ? client.bannerTextures[slot]->GetName().Text() : "none";
}

// Builds an accepted answer, compresses it and parses it. The result is no sign of success:
// ParseBinaryBlock returns 1 for refused and unreadable answers too, so tests must look at the
// events or fields.
i32 Answer(PVClient& client, const LobbyLoginAnswerFields& fields) {
  const std::vector<u8> body = LobbyDeflate(AcceptedLoginAnswerPlain(fields));
  return client.ParseBinaryBlock(body.data(), u32(body.size()));
}

TEST(LobbyGuidText, WritesTheWindowsLayoutAndReadsItBack) {
  // The first three fields are stored with the low byte first, so the bytes 67 45 23 01 read as
  // 01234567; the last eight bytes are written in their stored order.
  const LobbyGuid guid = ToGuid(kGuidA);
  EXPECT_STREQ(GuidToText(guid).Text(), "01234567-89ab-cdef-0123-456789abcdef");
  EXPECT_EQ(TextToGuid("01234567-89ab-cdef-0123-456789abcdef"), guid);
  EXPECT_EQ(IsGuidDifferent(guid, TextToGuid(GuidToText(guid).Text())), 0);
  EXPECT_EQ(IsGuidDifferent(guid, LobbyGuid{}), 1);
  // Text that is too short gives the null GUID and not a half-filled one. The first sample lacks
  // just its last two digits.
  for (const char* shortText : {"01234567-89ab-cdef-0123-456789abcd", "01234567-89ab", "", "x"}) {
    EXPECT_TRUE(TextToGuid(shortText).IsNull()) << shortText;
  }
}

TEST(LobbyClient, StartsOutOfGameAndReleasesItsClientInformationOnce) {
  LobbyFiles files;
  files.Start();
  CRecordingClient client;
  EXPECT_EQ(client.IsOutOfGame(), 1);
  EXPECT_EQ(client.socket, platform::kInvalidSocket);
  EXPECT_EQ(client.textIn.Capacity(), 4096u);
  // Nothing has been stored yet, so there is nothing to release.
  EXPECT_EQ(client.ReleaseClientInfo(), 0);
  const u8 info[] = {9, 8, 7};
  ASSERT_EQ(client.CreateSocketWindow(info, sizeof info, 0), 1);
  u32 size = 0;
  const u8* stored = client.GetClientInfo(&size);
  ASSERT_EQ(size, 7u);
  // The stored copy starts with its total size in four bytes, low byte first, and that size counts
  // itself: 4 + 3 = 7.
  EXPECT_EQ(std::vector<u8>(stored, stored + size), (std::vector<u8>{7, 0, 0, 0, 9, 8, 7}));
  EXPECT_EQ(client.ReleaseClientInfo(), 1);
  // The second release finds nothing and returns 0, so releasing twice does no harm.
  EXPECT_EQ(client.ReleaseClientInfo(), 0);
  EXPECT_EQ(client.clientInfoSize, 0u);
}

// The trace sink's lambda captures nothing, so it can reach the lines it collects only through a
// variable at namespace scope.
std::vector<std::string> offThreadTrace;

TEST(LobbyClient, CallsFromAnotherThreadAreRefusedWithATraceLine) {
  LobbyFiles files;
  files.Start();
  CRecordingClient client;
  client.CreateSocketWindow(nullptr, 0, 0);
  offThreadTrace.clear();
  SetLobbyTraceSink([](const char* text) { offThreadTrace.push_back(text); });
  // Neither call returns -1 here, so the 0 found below shows that both ran and were refused.
  i32 login = -1;
  i32 connect = -1;
  // The thread is joined before the results and the trace are read, so they need no lock.
  std::thread([&] {
    login = client.Login(u"Ann", u"pw");
    connect = client.Connect(u"127.0.0.1", 17171, u"Ann", u"pw", 0);
  }).join();
  // Takes the sink out again, so later traces no longer land in the vector.
  SetLobbyTraceSink(nullptr);
  EXPECT_EQ(login, 0);
  EXPECT_EQ(connect, 0);
  // A refusal comes before any work: no state change, no password kept and no host lookup begun.
  EXPECT_EQ(client.loginState, 0u);
  EXPECT_TRUE(client.password.IsEmpty());
  EXPECT_EQ(client.hostLookup, 0u);
  EXPECT_EQ(offThreadTrace, (std::vector<std::string>{
                                "PVClient : Login refused off the main thread\n",
                                "PVClient : Connect refused off the main thread\n"}));
}

TEST(LobbyClient, LoginBlockAnnouncesTheBannerFilesItFinds) {
  struct Case {
    std::vector<LobbyGuidBytes> files;
  } cases[] = {{{}}, {{kGuidA, kGuidB}}};
  for (const Case& test : cases) {
    LobbyFiles files;
    for (size_t i = 0; i < test.files.size(); ++i) {
      PutBannerFile(files, "Banners\\0000000" + std::to_string(i) + ".tex", test.files[i]);
    }
    files.Start();
    CRecordingClient client;
    // Already known before any login block is built.
    EXPECT_EQ(client.bannerCount, test.files.size());
    client.userName = u"Ann";
    std::vector<u8> block;
    client.BuildLoginBlock(block);
    std::vector<LobbyGuidBytes> announced;
    for (const LobbyGuid& guid : client.bannerGuids) {
      LobbyGuidBytes bytes;
      std::memcpy(bytes.data(), guid.bytes, 16);
      announced.push_back(bytes);
    }
    // In the file system's order, which need not be the order of the names.
    std::sort(announced.begin(), announced.end());
    std::vector<LobbyGuidBytes> expected = test.files;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(announced, expected);
    EXPECT_EQ(block, testing_support::HandshakeLoginBytes("Ann", "", announced));
  }
}

TEST(LobbyLoginAnswer, RefusalRaisesItsCodeAndTextAndChangesNothingElse) {
  LobbyFiles files;
  files.Start();
  CRecordingClient client;
  client.welcomeText = u"before";
  // Any value but 0 would do: success sets the state to 0, so an unchanged 7 shows that the
  // refusal left it alone.
  client.loginState = 7;
  const std::vector<u8> body = testing_support::RefusedLoginAnswerBytes(5, "x");
  EXPECT_EQ(client.ParseBinaryBlock(body.data(), u32(body.size())), 1);
  EXPECT_EQ(client.events, (std::vector<std::string>{"OnLoginResult(5, x)"}));
  EXPECT_EQ(client.loginState, 7u);
  EXPECT_EQ(lobby_test::Narrow(client.welcomeText.Text()), "before");
}

TEST(LobbyLoginAnswer, AcceptedAnswerKeepsItsFieldsAndIsLoggedInBeforeTheEvent) {
  LobbyFiles files;
  files.Start();
  CRecordingClient client;
  client.loginState = 7;
  // Two entries prepared so that the empty list in the answer has something to leave in place.
  client.nameListA.SetSize(2);
  client.nameListA[0] = u"kept";
  LobbyLoginAnswerFields fields;
  // Carriage returns are dropped, both in the text given to the event and in the one kept.
  fields.welcome = "Hello\r\nthere\r\n";
  fields.lists[0] = {};
  fields.lists[2] = {{3, "Weekly"}};
  fields.userClass = 6;
  fields.channel = "#Lobby";
  EXPECT_EQ(Answer(client, fields), 1);
  EXPECT_EQ(client.events, (std::vector<std::string>{"OnLoginResult(0, Hello\nthere\n)"}));
  // The state at the moment of the event. A handler that goes on to host a game needs the 0 to be
  // there already.
  EXPECT_EQ(client.statesAtEvents, (std::vector<u32>{0}));
  EXPECT_EQ(lobby_test::Narrow(client.welcomeText.Text()), "Hello\nthere\n");
  // Counters 2, 3, 4, 5 and 8 of the block, in the order of the status line.
  EXPECT_EQ(client.statusPlayers2, 12u);
  EXPECT_EQ(client.statusPlayers1, 11u);
  EXPECT_EQ(client.statusChannels, 3u);
  EXPECT_EQ(client.statusGames2, 5u);
  EXPECT_EQ(client.statusGames1, 4u);
  EXPECT_EQ(client.userClass, 6u);
  EXPECT_EQ(lobby_test::Narrow(client.channelName.Text()), "#Lobby");
  // A list of one 0xFF keeps the array; index 3 into an empty one gives four entries.
  ASSERT_EQ(client.nameListA.GetSize(), 2);
  EXPECT_EQ(lobby_test::Narrow(client.nameListA[0].Text()), "kept");
  ASSERT_EQ(client.ladderNames.GetSize(), 4);
  EXPECT_TRUE(client.ladderNames[0].IsEmpty() && client.ladderNames[2].IsEmpty());
  EXPECT_EQ(lobby_test::Narrow(client.ladderNames[3].Text()), "Weekly");
}

TEST(LobbyLoginAnswer, SentBannerTakesTheNextFreeNumberAndAKnownOneComesByGuid) {
  // With no files the banner becomes number 0; with 0 to 7 taken it becomes 8.
  for (int present : {0, 8}) {
    LobbyFiles files;
    for (int i = 0; i < present; ++i) {
      LobbyGuidBytes guid = kGuidB;
      // Gives each file a GUID of its own, none of them equal to kGuidA.
      guid[15] = u8(i);
      PutBannerFile(files, "Banners\\0000000" + std::to_string(i) + ".tex", guid);
    }
    files.Start();
    CRecordingClient client;
    LobbyLoginAnswerFields fields;
    fields.banners[0].sent = true;
    // The GUID is part of the file itself, which is how the later answer finds it again.
    fields.banners[0].bytes = BannerFileBytes(kGuidA);
    EXPECT_EQ(Answer(client, fields), 1);
    const std::string name = present == 0 ? "Banners\\00000000.tex" : "Banners\\00000008.tex";
    EXPECT_EQ(BannerName(client, 0), name);
    EXPECT_EQ(BannerName(client, 1), "none");
    struct stat info {};
    // Shows that the banner was written to disk and not just loaded as a texture.
    EXPECT_EQ(stat(files.folder.HostOf(name).c_str(), &info), 0) << name;

    // The next answer names the stored file by its GUID, then clears it with the null GUID.
    fields.banners[0] = {};
    // This time no bytes are sent; the GUID alone has to lead to the file.
    fields.banners[0].guid = kGuidA;
    EXPECT_EQ(Answer(client, fields), 1);
    EXPECT_EQ(BannerName(client, 0), name);
    fields.banners[0].guid = {};
    EXPECT_EQ(Answer(client, fields), 1);
    EXPECT_EQ(BannerName(client, 0), "none");
  }
}

TEST(LobbyLoginAnswer, UnreadableAnswersAreRefusedWholeAndWriteNothing) {
  struct Case {
    const char* what;
    std::vector<u8> body;
  };
  LobbyLoginAnswerFields good;
  good.welcome = "new";
  good.banners[0].sent = true;
  good.banners[0].bytes = BannerFileBytes(kGuidA);
  const std::vector<u8> plain = AcceptedLoginAnswerPlain(good);
  std::vector<u8> cutZlib = LobbyDeflate(plain);
  // Half a compressed stream starts well but never reaches its end.
  cutZlib.resize(cutZlib.size() / 2);
  LobbyLoginAnswerFields unended = good;
  unended.lists[0] = {{0, "a"}};
  // Without the end mark, reading the list runs on into the fields that follow it.
  unended.endLists = false;
  LobbyLoginAnswerFields huge = good;
  // The size field claims 104857600 bytes, while the body holds one small file. The claim has to
  // be checked against what is there.
  huge.banners[0].claimedSize = 100u << 20;
  LobbyLoginAnswerFields notTexture = good;
  // Size and bytes agree here, so the answer can be read to its end; the content alone makes it
  // fail.
  notTexture.banners[0].bytes = std::vector<u8>(64, 0xAB);
  std::vector<u8> cutField(plain.begin(), plain.begin() + 20);
  const Case cases[] = {
      {"cut zlib body", cutZlib},
      {"name list without its end", LobbyDeflate(AcceptedLoginAnswerPlain(unended))},
      {"banner claiming 100 MB", LobbyDeflate(AcceptedLoginAnswerPlain(huge))},
      {"banner that is no texture", LobbyDeflate(AcceptedLoginAnswerPlain(notTexture))},
      {"body ending inside a field", LobbyDeflate(cutField)},
      {"no zlib at all", std::vector<u8>{1, 2, 3}},
  };
  for (const Case& test : cases) {
    LobbyFiles files;
    files.Start();
    CRecordingClient client;
    client.welcomeText = u"old";
    client.loginState = 7;
    EXPECT_EQ(client.ParseBinaryBlock(test.body.data(), u32(test.body.size())), 1) << test.what;
    // An unreadable answer is reported as -1 with an empty text, apart from the server's own codes
    // such as 5.
    EXPECT_EQ(client.events, (std::vector<std::string>{"OnLoginResult(-1, )"})) << test.what;
    EXPECT_EQ(client.loginState, 7u) << test.what;
    // The answers with a bad banner carry a perfectly readable welcome text, "new". It must not be
    // kept, so nothing may be stored before the whole answer has been read and checked.
    EXPECT_EQ(lobby_test::Narrow(client.welcomeText.Text()), "old") << test.what;
    struct stat info {};
    // Not even the folder may have been created.
    EXPECT_NE(stat(files.folder.HostOf("Banners").c_str(), &info), 0) << test.what;
  }
}

TEST(LobbyLoginAnswer, LongTextsAreCutAt1023Bytes) {
  LobbyFiles files;
  files.Start();
  CRecordingClient client;
  LobbyLoginAnswerFields fields;
  // Both texts are well over the limit. They are shortened to 1023 characters, and the answer is
  // still accepted.
  fields.welcome = std::string(5000, 'w');
  fields.channel = std::string(2000, 'c');
  EXPECT_EQ(Answer(client, fields), 1);
  EXPECT_EQ(client.welcomeText.Length(), 1023);
  EXPECT_EQ(client.channelName.Length(), 1023);
}

}  // namespace
