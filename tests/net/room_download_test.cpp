// A joiner's download of the host's files it lacks: the host's snapshot listing them as
// downloading and asking for each (and nothing asked when every file is here), a settings
// change asking only while the join room's box is ticked, a file the offers record as held here
// listed at once with its star, and a map that arrives with its level file turning into an
// entry with the blue star of a downloaded file.
#include "net_setup/room_download.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/file_system.h"
#include "core/translation.h"
#include "net/file_transfer.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net_setup/file_offer_list.h"
#include "net_setup/game_room.h"
#include "net_setup/room_snapshot.h"
#include "net_setup/settings_change.h"
#include "support/three_room_peers.h"
#include "support/transfer_files.h"
#include "support/wd_archive_writer.h"

namespace {

using testing_support::GuidFileBytes;

std::vector<u8> GuidOf(u8 first) {
  std::vector<u8> out;
  for (u8 k = 0; k < 16; ++k) out.push_back(u8(first + k));
  return out;
}

CInt4 Int4Of(const std::vector<u8>& guid) { return CInt4::FromBytes(guid.data()); }

CFileId IdOf(const std::vector<u8>& guid) {
  CFileId id;
  for (u32 k = 0; k < 16; ++k) id.bytes[k] = guid[k];
  return id;
}

const std::vector<u8> kMission = GuidOf(0x30);
const std::vector<u8> kLevel = GuidOf(0x50);

// The joiner's level information: readable once its file system holds the mission and the
// level file, as the game's reader needs both.
CFileSystem* readableFiles = nullptr;
i32 FixtureLevelInfo(const u8 missionId[16], CLevelListEntry& entry, u32) {
  if (!readableFiles || std::memcmp(missionId, kMission.data(), 16) != 0) return 0;
  CNarrowString name;
  if (!readableFiles->LookupGuid(kMission.data(), &name) || !readableFiles->LookupGuid(kLevel.data(), &name)) return 0;
  entry = CLevelListEntry();
  entry.record.name = "Duel";
  return 1;
}

class JoinView final : public IRoomView {
 public:
  bool DownloadsMissingFiles() const override { return ticked; }
  bool ticked = true;
};

struct RoomDownload : ::testing::Test, testing_support::ThreeRoomPeers {
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Connect(1));
    ann.transfers.fileSystem = files.sender.files.get();
    bob.transfers.fileSystem = files.receiver.files.get();
    cid.transfers.fileSystem = files.receiver.files.get();
    rooms[1].view = &view;
    bob.callbacks.fileArrived = &RoomFileArrived;
    bob.callbacks.fileArrivedContext = &rooms[1];
    previousReader = GetRoomLevelReader();
    SetRoomLevelReader(&FixtureLevelInfo);
    readableFiles = files.receiver.files.get();
  }
  void TearDown() override {
    CloseRooms();
    SetRoomLevelReader(previousReader);
    readableFiles = nullptr;
  }
  u32 AtHost(const CNetSession& peer) { return u32(SlotOfPlayer(peer.netLocalPlayerId, ann)); }
  // File requests the host could not answer: it holds none of the files asked for here.
  u32 UnansweredRequestsFrom(const CNetSession& peer) { return ann.RefusalCount(AtHost(peer), CNetResult::kNotExpected); }
  const CRoomChoiceEntry* Entry(const CRoomChoiceList& list, const std::vector<u8>& guid) {
    const i32 at = FindRoomChoice(list, Int4Of(guid));
    return at >= 0 ? &list[size_t(at)] : nullptr;
  }

  testing_support::TransferFiles files;
  JoinView view;
  RoomLevelReader previousReader = nullptr;
};

TEST_F(RoomDownload, TheHostsSnapshotListsFilesThisPeerLacksAsDownloadingAndAsksForEach) {
  const std::vector<u8> gameType = GuidOf(0x10);
  rooms[0].choices.selectedGameType = Int4Of(gameType);
  rooms[0].choices.selectedMap = Int4Of(kMission);
  // Cid lists both files already.
  rooms[2].choices.gameTypes.push_back({Int4Of(gameType), CWideString(u"Duel game"), CWideString(u"Duel"), 0});
  rooms[2].choices.maps.push_back({Int4Of(kMission), CWideString(u"Duel"), CWideString(), 0});
  ASSERT_TRUE(SendRoomSnapshot(rooms[0], AtHost(bob), ann));
  ASSERT_TRUE(SendRoomSnapshot(rooms[0], AtHost(cid), ann));
  Deliver();
  const CRoomChoices& choices = rooms[1].choices;
  for (const CRoomChoiceEntry* entry : {Entry(choices.gameTypes, gameType), Entry(choices.maps, kMission)}) {
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->missing, 1);
    EXPECT_EQ(entry->display, Translate("translateDownloadingFile"));
    EXPECT_TRUE(entry->fileName.IsEmpty());
  }
  EXPECT_TRUE(choices.selectedGameType == Int4Of(gameType));
  EXPECT_TRUE(choices.selectedMap == Int4Of(kMission));
  EXPECT_EQ(choices.gameTypeInstance, nullptr) << "a file this peer lacks is never run";
  EXPECT_EQ(UnansweredRequestsFrom(bob), 2u);
  EXPECT_EQ(UnansweredRequestsFrom(cid), 0u) << "a peer holding every file asks for none";
  EXPECT_EQ(rooms[2].choices.gameTypes.size(), 1u);
}

TEST_F(RoomDownload, ASettingsChangeNamingAMissingGameTypeAsksOnlyWhileTheBoxIsTicked) {
  struct Case {
    bool ticked;
    u8 seed;
    u32 requests;  // in all, after the case
  };
  const Case cases[] = {{false, 0x10, 0}, {true, 0x20, 1}, {false, 0x40, 1}};
  for (const Case& c : cases) {
    view.ticked = c.ticked;
    CSettingsChange change;
    change.bits = kChangeGameType;
    change.gameType = Int4Of(GuidOf(c.seed));
    ASSERT_TRUE(SendSettingsChange(change, ann));
    Deliver();
    const CRoomChoiceEntry* entry = Entry(rooms[1].choices.gameTypes, GuidOf(c.seed));
    ASSERT_NE(entry, nullptr) << int(c.seed);
    EXPECT_EQ(entry->missing, 1) << int(c.seed);
    EXPECT_TRUE(rooms[1].choices.selectedGameType == change.gameType) << int(c.seed);
    EXPECT_EQ(rooms[1].choices.gameTypeInstance, nullptr) << int(c.seed);
    EXPECT_EQ(UnansweredRequestsFrom(bob), c.requests) << int(c.seed);
  }
}

TEST_F(RoomDownload, AFileTheOffersRecordAsHeldHereIsListedAtOnceWithItsStar) {
  const std::vector<u8> got = GuidOf(0x70);
  files.receiver.Put("Download\\Levels\\Got.mis", GuidFileBytes(got, {1, 2}));
  rooms[1].fileOffers.AddHolder(IdOf(got), u32(SlotOfPlayer(bob.netLocalPlayerId, bob)), bob);
  CSettingsChange change;
  change.bits = kChangeMap;
  change.map = Int4Of(got);
  ASSERT_TRUE(SendSettingsChange(change, ann));
  Deliver();
  const CRoomChoiceEntry* entry = Entry(rooms[1].choices.maps, got);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->missing, 0);
  EXPECT_EQ(entry->display, CWideString(u"<0xFF0000FF>*<*> Got"));
  EXPECT_EQ(UnansweredRequestsFrom(bob), 0u);
}

TEST_F(RoomDownload, TheHostsMapArrivesWithItsLevelAndTakesTheBlueStar) {
  files.sender.Put("Editor\\Duel.mis", GuidFileBytes(kMission, {9, 8, 7}));
  files.sender.Put("Editor\\Duel.lev", GuidFileBytes(kLevel, {6, 5}));
  rooms[0].choices.selectedMap = Int4Of(kMission);
  ASSERT_TRUE(SendRoomSnapshot(rooms[0], AtHost(bob), ann));
  ASSERT_TRUE(game.StepUntil([&] { return files.receiver.OutHas("Download\\Duel.mis"); }));
  Deliver();
  EXPECT_EQ(UnansweredRequestsFrom(bob), 0u) << "the host answers for its chosen map";
  EXPECT_EQ(files.receiver.Out("Download\\Duel.mis"), GuidFileBytes(kMission, {9, 8, 7}));
  const CRoomChoiceEntry* entry = Entry(rooms[1].choices.maps, kMission);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->missing, 1) << "the level file has not come yet";
  EXPECT_EQ(entry->display, Translate("translateDownloadingFile"));
  // The host sends the level right behind the mission; this peer expects it from the mission's
  // header (read through the game's own file system, which this test's peers do not share).
  ExpectFile(bob, kLevel.data());
  ASSERT_EQ(SendFileToPlayer(i32(AtHost(bob)), "Editor\\Duel.lev", ann), 1u);
  ASSERT_TRUE(game.StepUntil([&] { return Entry(rooms[1].choices.maps, kMission)->missing == 0; }));
  entry = Entry(rooms[1].choices.maps, kMission);
  EXPECT_EQ(entry->display, CWideString(u"<0xFF0000FF>*<*> Duel"));
  EXPECT_EQ(files.receiver.Out("Download\\Duel.lev"), GuidFileBytes(kLevel, {6, 5}));
}

// A game type that arrives is listed by its stored name, translated, without a star and not
// in the user's format; one whose file stores no name stays missing.
TEST_F(RoomDownload, AGameTypeThatArrivesIsListedByItsStoredNameOrStaysMissingWithoutOne) {
  struct Case {
    const char* name;
    u8 seed;
    std::string storedName;
  };
  const Case cases[] = {{"stored name", 0x90, "Duel game"}, {"no stored name", 0xA0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<u8> guid = GuidOf(c.seed);
    fixture::HeaderParts header;
    header.name = c.storedName;
    header.tag = 15;
    fixture::Guid id{};
    std::copy(guid.begin(), guid.end(), id.begin());
    header.guid = id;
    const std::string file = std::string("Scripts\\GameTypes\\") + (c.storedName.empty() ? "Plain" : "Duel") + ".ubx";
    files.sender.Put(file, fixture::LooseFile(header, {1, 2, 3}));
    rooms[0].choices.selectedGameType = Int4Of(guid);
    ASSERT_TRUE(SendRoomSnapshot(rooms[0], AtHost(bob), ann));
    ASSERT_TRUE(game.StepUntil([&] { return files.receiver.OutHas("Download\\" + file); }));
    Deliver();
    const CRoomChoiceEntry* entry = Entry(rooms[1].choices.gameTypes, guid);
    ASSERT_NE(entry, nullptr);
    if (c.storedName.empty()) {
      EXPECT_EQ(entry->missing, 1);
      EXPECT_EQ(entry->display, Translate("translateDownloadingFile"));
    } else {
      EXPECT_EQ(entry->missing, 0);
      EXPECT_EQ(entry->display, Translate(c.storedName.c_str()));
      EXPECT_EQ(entry->display.Text()[0], u'D') << "no star, no user format";
    }
  }
}

}  // namespace
