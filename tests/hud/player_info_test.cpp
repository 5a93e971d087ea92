// The player info exchange: the packet the local player sends from its profile's banner files,
// what a received packet takes over (the banner known here, the statistics banner's GUID as the
// display values, nothing for an unknown file), when the exchange completes, and the packets
// refused whole.
#include "hud/player_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/player_profiles.h"
#include "net/net_voice.h"
#include "players/player_slots.h"
#include "hud/interface_fixture.h"
#include "support/player_info_bytes.h"
#include "support/scoped_service.h"
#include "support/wd_archive_writer.h"

namespace {

using namespace testing_support;

struct TInfoSession : IOrderSession {
  bool IsSessionControlled() override { return controlled; }
  bool controlled = true;
  bool QueueLocalCommand(const u8* data, u32 length) override {
    // The bytes are copied, so the tests can compare a packet after the sender's buffer is gone.
    queued.emplace_back(data, data + length);
    return true;
  }
  std::vector<std::vector<u8>> queued;
};

const InfoGuid kBanner = fixture::MakeGuid(11), kStatistics = fixture::MakeGuid(12), kOther = fixture::MakeGuid(13);
const InfoGuid kNone{};

class PlayerInfoTest : public InterfaceTest {
 protected:
  // The file system and the profiles outlive a single test, so both are reset here and again in
  // the destructor. Slot 2 becomes a human and slot 3 a computer player, which the completion test
  // relies on.
  PlayerInfoTest() {
    ResetVirtualFileSystem();
    ResetPlayerProfiles();
    AddPlayer(2);
    AddPlayer(3, kPlayerComputer);
  }
  ~PlayerInfoTest() override {
    ResetPlayerProfiles();
    ResetVirtualFileSystem();
  }
  // Two steps are needed: the file is written to the host folder with the GUID in its header, then
  // registered under its game name so that the virtual file system can find it.
  void PutFile(const std::string& name, const InfoGuid& guid) {
    fixture::HeaderParts header;
    header.name = name;
    header.guid = guid;
    fixture::WriteHostFile(folder.HostOf(name), fixture::LooseFile(header, {1, 2, 3}),
                           fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddFile(folder.Game().c_str(), name.c_str());
  }
  // Slots 1 and 2 are expected, as a session's game menus set them.
  void ExpectHumans() {
    // Reset takes whether the slot is waited for, so every slot but 1 and 2 is set as not
    // expected. The completion flag is separate and has to be cleared on its own.
    for (i32 slot = 0; slot < 16; ++slot) gameInterface->bannerExchange[slot].Reset(slot == 1 || slot == 2);
    gameInterface->bannerExchangeComplete = 0;
  }
  void Receive(const std::vector<u8>& packet, i32 sender) {
    gameInterface->ReceiveGameMessage(packet.data(), u32(packet.size()), sender);
  }
  static InfoGuid DisplayValues(i32 slot) {
    InfoGuid out{};
    globalPlayers[slot]->GetDisplayValues(out.data());
    return out;
  }

  fixture::TempFolder folder;
  TInfoSession session;
  // Must stay below session: members are destroyed in reverse order, so the service slot is
  // released before the object it refers to.
  ScopedService<IOrderSession> sessionSlot{orderSession, session};
};

TEST_F(PlayerInfoTest, TheLocalPlayerSendsItsProfilesBannersAndVoice) {
  PutFile("Profiles\\Ann\\BannerUser.tex", kBanner);
  PutFile("Profiles\\Ann\\BannerUserStat.tex", kStatistics);
  // The folder has no closing backslash here but has one for Bob below; the banner files must be
  // found from this form too.
  PlayerProfile().currentProfileFolder = "Profiles\\Ann";
  // The voice setting is a global that shows up as the packet's second value: 1 in this packet, 0
  // in the next.
  UseNetVoice = 1;
  ASSERT_TRUE(gameInterface->SendPlayerInfo());
  UseNetVoice = 0;
  ASSERT_EQ(session.queued.size(), 1u);
  EXPECT_EQ(session.queued[0], PlayerInfoBytes(1, 1, kBanner, kStatistics, {}));

  // A profile without banner files sends two null GUIDs.
  PlayerProfile().currentProfileFolder = "Profiles\\Bob\\";
  // Starts with text so that the check can tell a path that was emptied from one that was left
  // alone.
  CNarrowString path = "kept";
  EXPECT_FALSE(FindBannerUserFile(path));
  EXPECT_EQ(path.Length(), 0) << "the path is emptied";
  gameInterface->SendPlayerInfo();
  // If the second call queued nothing, back() would still be Ann's packet with its two GUIDs, and
  // this comparison would fail.
  EXPECT_EQ(session.queued.back(), PlayerInfoBytes(1, 0, kNone, kNone, {}));
}

// A loaded game has no first tick left: the loader has the interface take the profile's
// banners, unless a session trades them.
TEST_F(PlayerInfoTest, AppliedBannersAfterALoadComeFromTheProfileOutsideASession) {
  PutFile("Profiles\\Ann\\BannerUserStat.tex", kStatistics);
  PlayerProfile().currentProfileFolder = "Profiles\\Ann";
  const i32 own = gameInterface->playerNumber;
  ASSERT_NE(globalPlayers[own], nullptr);
  for (const bool controlled : {true, false}) {
    SCOPED_TRACE(controlled);
    session.controlled = controlled;
    // Cleared in each round, so what is read afterwards comes from that round's ApplyBanners:
    // still null in a controlled session, the statistics GUID outside one.
    globalPlayers[own]->SetDisplayValues(kNone.data());
    gameInterface->ApplyBanners();
    EXPECT_EQ(DisplayValues(own), controlled ? kNone : kStatistics);
  }
}

TEST_F(PlayerInfoTest, AKnownBannerIsTakenOverAndTheStatisticsBannerGivesTheDisplayValues) {
  PutFile("Banners\\Hugo.tex", kBanner);
  PutFile("Banners\\HugoStat.tex", kStatistics);
  struct Case {
    const char* what;
    InfoGuid banner, statistics, displayed;
  };
  // A null statistics GUID lets the banner's own GUID be displayed, but a statistics GUID that no
  // file here carries does not fall back to the banner: the display values stay null. An unknown
  // banner is no error either, as each case expects kOk.
  const Case cases[] = {
      {"banner alone", kBanner, kNone, kBanner},
      {"both known", kBanner, kStatistics, kStatistics},
      {"statistics unknown", kBanner, kOther, kNone},
      {"banner unknown", kOther, kNone, kNone},
  };
  for (const Case& c : cases) {
    globalPlayers[2]->SetDisplayValues(kNone.data());
    // The packet's first value is 9 while the sender is 2, and the results are looked up in slot
    // 2: the sender argument picks the player. The one script GUID is sent in every round and the
    // list still holds 1, so a new packet replaces the list and does not add to it.
    Receive(PlayerInfoBytes(9, 0, c.banner, c.statistics, {kOther}), 2);
    EXPECT_EQ(gameInterface->lastReceiveResult, COrderPacketResult::kOk) << c.what;
    EXPECT_EQ(DisplayValues(2), c.displayed) << c.what;
    EXPECT_EQ(gameInterface->bannerExchange[2].scriptGuids.GetSize(), 1) << c.what;
  }
}

TEST_F(PlayerInfoTest, TheExchangeCompletesWhenEveryHumanAnswered) {
  ExpectHumans();
  Receive(PlayerInfoBytes(1, 0, kNone, kNone, {}), 1);
  EXPECT_EQ(gameInterface->bannerExchangeComplete, 0u) << "slot 2 has not answered";
  Receive(PlayerInfoBytes(2, 0, kNone, kNone, {}), 2);
  EXPECT_EQ(gameInterface->bannerExchangeComplete, 1u) << "the computer player is never waited for";

  // One human among computer players completes on its own packet.
  for (i32 slot = 0; slot < 16; ++slot) gameInterface->bannerExchange[slot].Reset(slot == 1);
  // The first half left this at 1 and resetting the slots does not touch it; without this line the
  // last check would pass even if the packet did nothing.
  gameInterface->bannerExchangeComplete = 0;
  Receive(PlayerInfoBytes(1, 0, kNone, kNone, {}), 1);
  EXPECT_EQ(gameInterface->bannerExchangeComplete, 1u);
}

TEST_F(PlayerInfoTest, ShortPacketsCountsOverTheCapAndUnknownSendersAreDropped) {
  ExpectHumans();
  std::vector<u8> cut = PlayerInfoBytes(2, 0, kNone, kNone, {kOther, kOther});
  // One byte less cuts into the second GUID, while the count still says two.
  cut.resize(cut.size() - 1);
  std::vector<u8> head = PlayerInfoBytes(2, 0, kNone, kNone, {});
  head.resize(51);
  struct Case {
    const char* what;
    std::vector<u8> packet;
    i32 sender;
    COrderPacketResult result;
  };
  // The last argument of PlayerInfoBytes overrides the count. 4097 with no GUIDs behind it gives
  // kTooManyIds and not kShort, so the cap is tested before the length; 3 is under the cap and
  // fails on length. Sender 16 is one past the last slot, 15.
  const std::vector<Case> cases = {
      {"head cut", head, 2, COrderPacketResult::kShort},
      {"a GUID cut", cut, 2, COrderPacketResult::kShort},
      {"n over the cap", PlayerInfoBytes(2, 0, kNone, kNone, {}, 4097), 2, COrderPacketResult::kTooManyIds},
      {"n claims more than is sent", PlayerInfoBytes(2, 0, kNone, kNone, {}, 3), 2, COrderPacketResult::kShort},
      {"no slot", PlayerInfoBytes(2, 0, kNone, kNone, {}), 16, COrderPacketResult::kBadSender},
  };
  for (const Case& c : cases) {
    Receive(c.packet, c.sender);
    EXPECT_EQ(gameInterface->lastReceiveResult, c.result) << c.what;
    // Slot 2 is not reset between cases, so a packet wrongly accepted would also fail the cases
    // after it.
    EXPECT_EQ(gameInterface->bannerExchange[2].received, 0u) << c.what;
  }
  EXPECT_EQ(gameInterface->bannerExchangeComplete, 0u);
}

}  // namespace
