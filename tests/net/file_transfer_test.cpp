// Files between two peers, each with its own file system: the names they take under
// Download\, the temporary file, empty files and GUIDs, what a hostile sender cannot make the
// receiver write, two files queued to one player, and whole files over the loop back end's
// lossy and reordering datagrams.
#include "net/file_transfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "net/net_addresses.h"
#include "net_setup/file_offer_list.h"
#include "net_setup/game_room.h"
#include "net_setup/room_map.h"
#include "support/net_hub_game.h"
#include "support/transfer_files.h"
#include "support/transfer_link.h"
#include "support/transfer_message_bytes.h"

namespace {

using namespace testing_support;

// One call of the arrival callback: the sender's slot as the receiver knows it, and the file's
// 16-byte GUID.
struct Arrival {
  i32 slot = -1;
  std::vector<u8> guid;
};

// The context is the test's own list. The GUID comes as a bare pointer, so its 16 bytes are copied
// at once.
void RecordArrival(i32 slot, const u8* guid, void* context) {
  static_cast<std::vector<Arrival>*>(context)->push_back({slot, std::vector<u8>(guid, guid + 16)});
}

const std::vector<u8> kGuid = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01};
const std::vector<u8> kZeroGuid(16, 0);

// Side a sends and side b receives, each with a file system of its own, so a file found on the
// receiver can only have come over the link.
struct FileTransferTest : ::testing::Test {
  FileTransferTest() {
    link.a.net.transfers.fileSystem = files.sender.files.get();
    link.b.net.transfers.fileSystem = files.receiver.files.get();
    link.b.net.callbacks.fileArrived = &RecordArrival;
    link.b.net.callbacks.fileArrivedContext = &arrivals;
  }
  // Answers 1 when the transfer starts at once. 0 stands both for a file that is queued behind
  // another and for one that cannot be sent.
  u32 Send(const std::string& name) { return SendFileToPeer(link.a.net, TransferLink::kReceiverId, name.c_str()); }
  // The count is the total since the test began, not the number of new files, so callers pass a
  // running sum.
  bool Arrive(size_t count) {
    return link.StepUntil([&] { return arrivals.size() >= count; });
  }
  // A running count for one reason; it goes down only where a test resets it.
  u32 Refused(CFileRefusal reason) const { return link.b.net.transfers.fileRefusals[u32(reason)]; }
  // The receiver's file request, as the host's room takes it.
  CNetResult Request(const std::vector<u8>& guid) {
    std::vector<u8> message = U32Bytes({0x00070010});
    PutBytes(message, guid);
    return DispatchGameMessage(TransferLink::kReceiverId, message.data(), u32(message.size()), link.a.net);
  }
  // A file the receiver asked for: a stream header with a GUID made of the seed, then the body.
  std::vector<u8> Asked(u8 seed, const std::vector<u8>& body) {
    const std::vector<u8> guid(16, seed);
    ExpectFile(link.b.net, guid.data());
    return GuidFileBytes(guid, body);
  }
  // Payloads written by hand into the file channel, one after the other.
  void Push(const std::vector<u8>& payload) {
    CNetTransferFile* channel = SendStream(link, payload);
    ASSERT_TRUE(link.StepUntil([&] { return !channel->HasFeed(); }));
    for (int i = 0; i < 30; ++i) link.Step();
  }

  // Declared before the link, so that the file systems outlive the sessions that hold plain
  // pointers to them.
  TransferFiles files;
  TransferLink link;
  std::vector<Arrival> arrivals;
};

TEST(ReceivedFileNames, AreMappedIntoDownloadAndConfined) {
  struct Case {
    std::string name;
    const char* mapped;  // null: refused
  };
  // A leading Editor or Download folder is replaced in any case, other folders are kept, and two
  // levels are the most. Device names are refused with an extension or a blank behind them, but
  // COMA and Console only look like one. High bytes pass unchanged except 0x81. Some literals are
  // split because a hex escape would swallow the letter b as a further digit.
  const Case cases[] = {
      {"Editor\\MyMap.mis", "Download\\MyMap.mis"},
      {"Download\\MyMap.mis", "Download\\MyMap.mis"},
      {"Levels\\Map01.mis", "Download\\Levels\\Map01.mis"},
      {"EDITOR\\MyMap.mis", "Download\\MyMap.mis"},
      {"download\\a\\b.lev", "Download\\a\\b.lev"},
      {"..\\..\\autoexec.con", nullptr},
      {"Editor\\..\\..\\x", nullptr},
      {"C:\\x", nullptr},
      {"\\x", nullptr},
      {"a\\\\b", nullptr},
      {"a\\.\\b", nullptr},
      {"a/b", nullptr},
      {std::string("a\x01""b"), nullptr},
      {"", nullptr},
      {std::string(251, 'x'), nullptr},  // 260 bytes once under Download\.
      {std::string(260, 'x'), nullptr},
      {"a\\b\\c.mis", "Download\\a\\b\\c.mis"},
      {"sub\\deep\\er\\x.mis", nullptr},
      {"CON", nullptr},
      {"Editor\\con.mis", nullptr},
      {"aux .txt", nullptr},
      {"Levels\\LPT1", nullptr},
      {"COM9.lev", nullptr},
      {"COMA.lev", "Download\\COMA.lev"},
      {"Console.mis", "Download\\Console.mis"},
      {"map.", nullptr},
      {"map ", nullptr},
      {"a<b", nullptr},
      {"a|b", nullptr},
      {"a\"b", nullptr},
      {"a?b", nullptr},
      {"a*b", nullptr},
      {std::string("a\x7F""b"), nullptr},
      {std::string("\xC0\xAE\xC0\xAE\\x"), "Download\\\xC0\xAE\xC0\xAE\\x"},
      {std::string("a\x81""b"), nullptr},
      {std::string("Carte \xE9t\xE9.mis"), "Download\\Carte \xE9t\xE9.mis"},
  };
  for (const Case& c : cases) {
    std::string mapped;
    const bool kept = MapReceivedFileName(c.name.c_str(), u32(c.name.size()), &mapped);
    EXPECT_EQ(kept, c.mapped != nullptr) << c.name;
    // The mapped name is compared only when it was both wanted and given, so a wrong verdict is
    // reported once.
    if (c.mapped && kept) {
      EXPECT_EQ(mapped, c.mapped) << c.name;
    }
  }
  // The longest names that still fit.
  std::string mapped;
  EXPECT_TRUE(MapReceivedFileName(std::string(250, 'x').c_str(), 250, &mapped));
  EXPECT_EQ(mapped, "Download\\" + std::string(250, 'x'));
  EXPECT_TRUE(MapReceivedFileName(("Editor\\" + std::string(250, 'x')).c_str(), 257, &mapped));
  EXPECT_EQ(mapped.size(), 259u);
}

TEST_F(FileTransferTest, AnEditorMapTakesTheFirstFreeNameUnderDownload) {
  // Three different files whose names all come to Download\MyMap.mis.
  const char* sameName[] = {"Editor\\MyMap.mis", "Download\\MyMap.mis", "MyMap.mis"};
  std::vector<std::vector<u8>> bodies;
  for (u8 i = 0; i < 3; ++i) {
    // Each body gets its own GUID. With one GUID for all, the second file would be refused as
    // already held and never reach the choice of a name.
    bodies.push_back(Asked(u8(0x41 + i), {1, 2, i}));
    files.sender.Put(sameName[i], bodies.back());
  }
  const std::vector<u8> level = Asked(0x51, {4, 5});
  const std::vector<u8> other = Asked(0x52, {6});
  files.sender.Put("Levels\\Map01.mis", level);
  files.sender.Put("Download\\Other.mis", other);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Send(sameName[i]), 1u);
    // Waiting for each file before the next is sent fixes the order in which the names are given
    // out.
    ASSERT_TRUE(Arrive(size_t(i + 1)));
  }
  EXPECT_EQ(Send("Levels\\Map01.mis"), 1u);
  ASSERT_TRUE(Arrive(4));
  EXPECT_EQ(Send("Download\\Other.mis"), 1u);
  ASSERT_TRUE(Arrive(5));
  // The first file keeps the plain name, and numbering starts at 0 with the second.
  const char* numbered[] = {"Download\\MyMap.mis", "Download\\MyMap_0.mis", "Download\\MyMap_1.mis"};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(files.receiver.Out(numbered[i]), bodies[i]) << numbered[i];
  EXPECT_EQ(files.receiver.Out("Download\\Levels\\Map01.mis"), level);
  EXPECT_EQ(files.receiver.Out("Download\\Other.mis"), other);
  // Registered, and announced from the sender's slot with its GUID.
  EXPECT_NE(files.receiver.files->Lookup("Download\\MyMap_1.mis"), nullptr);
  EXPECT_EQ(arrivals[0].slot, 1);
  EXPECT_EQ(arrivals[0].guid, std::vector<u8>(16, 0x41));
  // The temporary files are gone.
  for (const std::string& f : files.receiver.OutFiles()) EXPECT_EQ(f.rfind("Download/", 0), 0u) << f;
}

TEST_F(FileTransferTest, ATemporaryFileOfThatNameIsLeftAloneAndAFileWithoutBodyArrives) {
  // Takes the usual temporary name beforehand, so the transfer has to move on to the one numbered
  // 0.
  fixture::WriteHostFile(files.receiver.out.HostOf("InternetTemp/InternetDownload.tmp"), {9, 9}, 0);
  const std::vector<u8> headerOnly = Asked(0x61, {});
  files.sender.Put("Editor\\Empty.mis", headerOnly);
  // Large enough that the transfer is still under way after the single step below, when the
  // temporary file is looked for.
  files.sender.Put("Editor\\Big.mis", Asked(0x62, RandomBytes(200000, 4)));
  EXPECT_EQ(Send("Editor\\Big.mis"), 1u);
  link.Step();
  // The header came in the first block, and the file is being written beside the old one.
  EXPECT_TRUE(files.receiver.OutHas("InternetTemp\\InternetDownload_0.tmp"));
  ASSERT_TRUE(Arrive(1));
  EXPECT_EQ(Send("Editor\\Empty.mis"), 1u);
  ASSERT_TRUE(Arrive(2));
  EXPECT_TRUE(files.receiver.OutHas("Download\\Empty.mis"));
  EXPECT_EQ(files.receiver.Out("Download\\Empty.mis"), headerOnly);
  EXPECT_NE(files.receiver.files->Lookup("Download\\Empty.mis"), nullptr);
  EXPECT_EQ(files.receiver.Out("InternetTemp\\InternetDownload.tmp"), (std::vector<u8>{9, 9}));
  EXPECT_FALSE(files.receiver.OutHas("InternetTemp\\InternetDownload_0.tmp"));
}

TEST_F(FileTransferTest, AFileWithAGuidIsKeptOnlyWhenAskedForAndNotHeldAlready) {
  files.sender.Put("Editor\\Guid.mis", GuidFileBytes(kGuid, {7, 7, 7}));
  // The sender does not know what the receiver wants, so the send starts and answers 1; the
  // refusal takes place on the other side.
  EXPECT_EQ(Send("Editor\\Guid.mis"), 1u);
  // Nothing will arrive that could be waited for, so the link runs for a fixed number of steps.
  for (int i = 0; i < 100; ++i) link.Step();
  EXPECT_TRUE(arrivals.empty());
  EXPECT_EQ(Refused(CFileRefusal::kNotExpected), 1u);
  ExpectFile(link.b.net, kGuid.data());
  EXPECT_EQ(Send("Editor\\Guid.mis"), 1u);
  ASSERT_TRUE(Arrive(1));
  EXPECT_EQ(arrivals[0].guid, kGuid);
  // Now the file system holds a file under it: a second copy is not kept.
  EXPECT_EQ(Send("Editor\\Guid.mis"), 1u);
  for (int i = 0; i < 100; ++i) link.Step();
  EXPECT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(Refused(CFileRefusal::kAlreadyHeld), 1u);
  EXPECT_FALSE(files.receiver.OutHas("Download\\Guid_0.mis"));
}

TEST_F(FileTransferTest, AHostileSenderWritesNothingOutsideDownloadAndReplacesNothing) {
  // The GUID is asked for on purpose, so that the file already in the data path is refused for
  // being held and not for being unexpected.
  ExpectFile(link.b.net, kGuid.data());
  files.receiver.files->AddFile((files.receiver.data.Game() + "\\").c_str(), "Installed.mis");
  fixture::WriteHostFile(files.receiver.data.HostOf("Installed.mis"), GuidFileBytes(kGuid, {1}), 0);
  // The file was listed and written behind the old file system, so a new one is built to find it.
  // The assignment destroys the old one, and the session's plain pointer has to be set again.
  files.receiver.files = std::make_unique<CFileSystem>("", "", "", 0, "ReceiverFiles", "DataPath", "OutputDir");
  link.b.net.transfers.fileSystem = files.receiver.files.get();
  ASSERT_NE(files.receiver.files->Lookup("Installed.mis"), nullptr);
  const std::vector<u8> body = {0xBA, 0xD0};
  struct Case {
    const char* name;
    std::vector<u8> payload;
    CFileRefusal reason;
  };
  const Case cases[] = {
      {"parent folders", TransferPayloadBytes("..\\..\\autoexec.con", body), CFileRefusal::kNameNotConfined},
      {"drive", TransferPayloadBytes("C:\\x", body), CFileRefusal::kNameNotConfined},
      {"root", TransferPayloadBytes("\\x", body), CFileRefusal::kNameNotConfined},
      {"a device", TransferPayloadBytes("CON", body), CFileRefusal::kNameNotConfined},
      {"deep folders", TransferPayloadBytes("sub\\deep\\er\\x.mis", body), CFileRefusal::kNameNotConfined},
      {"no GUID", TransferPayloadBytes("Editor\\Plain.mis", body), CFileRefusal::kNotExpected},
      {"a GUID nobody asked for", TransferPayloadBytes("Editor\\Other.mis", GuidFileBytes(std::vector<u8>(16, 0x5A), body)),
       CFileRefusal::kNotExpected},
      {"a GUID the data path holds", TransferPayloadBytes("Editor\\Installed.mis", GuidFileBytes(kGuid, body)),
       CFileRefusal::kAlreadyHeld},
  };
  // One counter for each reason. The cases add up to five names refused, two files not expected
  // and one already held, and each case must raise its own counter by exactly one.
  u32 expected[kFileRefusalCount] = {};
  for (const Case& c : cases) {
    Push(c.payload);
    EXPECT_EQ(Refused(c.reason), ++expected[u32(c.reason)]) << c.name;
  }
  // The stream stayed framed: a good file after them arrives.
  const std::vector<u8> good = Asked(0x71, {5});
  Push(TransferPayloadBytes("Editor\\Good.mis", good));
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(files.receiver.Out("Download\\Good.mis"), good);
  // A name longer than the header holds, and a size past the cap, end what the channel reads.
  Push(TransferPayloadBytes(std::string(300, 'n'), body));
  EXPECT_EQ(Refused(CFileRefusal::kNameTooLong), 1u);
  Push(TransferPayloadBytes("Editor\\After.mis", Asked(0x72, {5})));
  EXPECT_EQ(arrivals.size(), 1u);
  for (const std::string& f : files.receiver.OutFiles()) EXPECT_EQ(f, "Download/Good.mis");
  // The installed file still has its one-byte body, so the copy with the same GUID did not replace
  // it.
  EXPECT_EQ(fixture::ReadHostFile(files.receiver.data.HostOf("Installed.mis")), GuidFileBytes(kGuid, {1}));
}

TEST_F(FileTransferTest, AFloodOfUnaskedFilesWritesNothingAndEndsWhatThePlayerMayWrite) {
  // Two ways to use up what one player may send in vain: by the number of files, or by the size
  // that a single header claims.
  struct Case {
    const char* name;
    u32 files;
    const char* fileName;
    u32 claimedSize;  // 0: the body's own
  } cases[] = {
      {"many small files", 200, "Editor\\Flood.mis", 0},
      {"a refused name that claims a large file", 1, "CON", 40u << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case comes from a player who has just joined.
    CloseTransferReceivers(TransferLink::kSenderId, link.b.net);
    // Both ends are closed together, so that the block numbers begin anew on each side. The
    // counters are then reset, since they belong to the session and not to the player.
    CloseTransferSenders(TransferLink::kReceiverId, link.a.net);
    for (u32& count : link.b.net.transfers.fileRefusals) count = 0;
    for (u32 i = 0; i < c.files; ++i) {
      // The GUIDs repeat after sixteen files, and none of them was ever asked for.
      const std::vector<u8> body = GuidFileBytes(std::vector<u8>(16, u8(0xA0 + i % 16)), {0x5A, u8(i)});
      Push(c.claimedSize ? TransferPayloadBytes(c.fileName, body, 1, c.claimedSize) : TransferPayloadBytes(c.fileName, body));
    }
    for (int i = 0; i < 100; ++i) link.Step();
    EXPECT_TRUE(arrivals.empty());
    // Refusals are counted one by one only up to the cap. Then the spent quota is noted a single
    // time, however many of the 200 files still follow.
    EXPECT_LE(Refused(CFileRefusal::kNotExpected), kMaxRefusedFilesPerPeer);
    EXPECT_EQ(Refused(CFileRefusal::kPeerQuotaSpent), 1u);
    for (const std::string& f : files.receiver.OutFiles()) ADD_FAILURE() << "written: " << f;
  }
}

TEST_F(FileTransferTest, ASizePastTheCapEndsTheChannelButTheSessionGoesOn) {
  Push(TransferPayloadBytes("Editor\\Huge.mis", {1, 2, 3}, 1, 0xFFFFFFFFu));
  EXPECT_EQ(Refused(CFileRefusal::kTooLarge), 1u);
  // This payload has a size within bounds but comes after the one that ended the channel, so it is
  // not taken up.
  Push(TransferPayloadBytes("Editor\\Typed.mis", {1}, 2));
  EXPECT_TRUE(arrivals.empty());
  // The player's leave closes the channel; the player who comes back with it sends again.
  CloseTransferReceivers(TransferLink::kSenderId, link.b.net);
  CloseTransferSenders(TransferLink::kReceiverId, link.a.net);
  // A file that arrives after both ends were closed shows that the end of the channel did not
  // touch the rest of the session.
  const std::vector<u8> next = Asked(0x73, {8});
  files.sender.Put("Editor\\Next.mis", next);
  EXPECT_EQ(Send("Editor\\Next.mis"), 1u);
  ASSERT_TRUE(Arrive(1));
  EXPECT_EQ(files.receiver.Out("Download\\Next.mis"), next);
}

TEST_F(FileTransferTest, ASecondFileWaitsAndFollowsInTheSameNumbering) {
  files.sender.Put("Editor\\One.mis", Asked(0x74, RandomBytes(4980, 7)));
  const std::vector<u8> two = Asked(0x75, {2, 2});
  files.sender.Put("Editor\\Two.mis", two);
  std::vector<std::vector<u8>> blocks;
  // The filter only copies the blocks that go to the receiver; its answer of false lets each
  // message pass.
  link.filter = [&](const std::vector<u8>& m, bool toReceiver) {
    if (toReceiver && (m[0] == 1 || m[0] == 2)) blocks.push_back(m);
    return false;
  };
  EXPECT_EQ(Send("Editor\\One.mis"), 1u);
  // Queued behind the first file, hence 0. The missing file below gives 0 as well, and only the
  // arrivals tell the two apart.
  EXPECT_EQ(Send("Editor\\Two.mis"), 0u);
  EXPECT_EQ(Send("Editor\\Missing.mis"), 0u);
  ASSERT_TRUE(Arrive(2));
  EXPECT_EQ(files.receiver.Out("Download\\Two.mis"), two);
  // One's payload is 5030 bytes, five blocks of random data; Two's begins with block 5.
  std::vector<u8> first;
  // The first file fills blocks 0 to 4. Block 5 opens the second one, so numbering runs on across
  // files and no block holds parts of both. Its data is deflated and has to be inflated first.
  for (const std::vector<u8>& m : blocks)
    if (m[0] == 1 && m[8] == 5) first = InflatedBytes(TransferBlockData(m));
  ASSERT_GE(first.size(), 16u);
  // The second file's header as four numbers: the 1, the file's size, a 0, and 14 for the length
  // of Editor\Two.mis. Only the first 16 bytes are compared, because the name and body follow.
  EXPECT_EQ(std::vector<u8>(first.begin(), first.begin() + 16), U32Bytes({1, u32(two.size()), 0, 14}));
}

TEST_F(FileTransferTest, TheHostAnswersARequestForItsGameTypeOrOfferedFileAndNothingElse) {
  CGameRoom room;
  ASSERT_EQ(OpenRoom(room, link.a.net), 1u);
  const std::vector<u8> offeredGuid(16, 0x0F);
  files.sender.Put("Scripts\\Conquest.ubx", GuidFileBytes(kGuid, {3, 1, 4}));
  files.sender.Put("Editor\\Shared.mis", GuidFileBytes(offeredGuid, {2, 7}));
  // The chosen game type is a GUID, and the host looks for a file of its own under it. That file
  // need not be in the list of offers.
  room.choices.selectedGameType = CInt4::FromBytes(kGuid.data());
  CFileId offered;
  std::memcpy(offered.bytes, offeredGuid.data(), 16);
  // Offered by the receiver only: the host does not hold it and does not answer for it.
  room.fileOffers.AddHolder(offered, 1, link.a.net);
  link.a.peer->sent.clear();
  EXPECT_EQ(Request(offeredGuid), CNetResult::kNotExpected);
  EXPECT_EQ(Request(std::vector<u8>(16, 0x42)), CNetResult::kNotExpected);
  // The refused requests must not cause a single message, not even an answer that says no.
  EXPECT_TRUE(link.a.peer->sent.empty());
  // The request goes directly to the host here, so the receiver has to note by hand that it
  // expects the file.
  ExpectFile(link.b.net, kGuid.data());
  EXPECT_EQ(Request(kGuid), CNetResult::kOk);
  ASSERT_TRUE(Arrive(1));
  EXPECT_EQ(arrivals[0].guid, kGuid);
  EXPECT_EQ(files.receiver.Out("Download\\Scripts\\Conquest.ubx"), GuidFileBytes(kGuid, {3, 1, 4}));
  // Once the host holds the offered file too, it answers for it.
  room.fileOffers.AddHolder(offered, 0, link.a.net);
  EXPECT_EQ(Request(offeredGuid), CNetResult::kOk);
  CloseRoom(link.a.net);
}

TEST_F(FileTransferTest, ARequestIsTwentyBytesToTheHolderAndTheFileItNamesIsKept) {
  const i32 holder = SlotOfPlayer(TransferLink::kSenderId, link.b.net);
  ASSERT_GE(holder, 0);
  CFileId id;
  std::memcpy(id.bytes, kGuid.data(), 16);
  link.b.peer->sent.clear();
  // Four bytes of message type and 16 of GUID make the twenty. The list of sent messages was
  // cleared before, so this is the only one in it.
  ASSERT_TRUE(SendFileRequest(id, u32(holder), link.b.net));
  ASSERT_EQ(link.b.peer->sent.size(), 1u);
  std::vector<u8> expected = U32Bytes({0x00070010});
  PutBytes(expected, kGuid);
  EXPECT_EQ(link.b.peer->sent[0].bytes, expected);
  EXPECT_EQ(link.b.peer->sent[0].target, TransferLink::kSenderId);
  // Slots run from 0 to kNetMaxPlayers - 1, so this is the first number past the table.
  EXPECT_FALSE(SendFileRequest(id, kNetMaxPlayers, link.b.net));
  files.sender.Put("Editor\\Asked.mis", GuidFileBytes(kGuid, {4}));
  // No call of ExpectFile stands in this test: the request itself notes the GUID as expected, and
  // this file is kept because of it.
  EXPECT_EQ(Send("Editor\\Asked.mis"), 1u);
  ASSERT_TRUE(Arrive(1));
  EXPECT_EQ(arrivals[0].guid, kGuid);
}

TEST_F(FileTransferTest, NoMoreNamesWaitForOnePlayerThanTheQueueHolds) {
  // No step of the link runs in this test, so the first file never finishes and each later name
  // has to queue.
  files.sender.Put("Editor\\One.mis", RandomBytes(5000, 7));
  files.sender.Put("Editor\\Two.mis", {2});
  EXPECT_EQ(Send("Editor\\One.mis"), 1u);
  for (u32 i = 0; i < kMaxPendingFileNames; ++i) ASSERT_EQ(Send("Editor\\Two.mis"), 0u) << i;
  const CNetTransferFile* channel = link.a.net.transfers.senders.Find(TransferLink::kReceiverId, kFileTransferChannel);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->pendingNames.size(), size_t(kMaxPendingFileNames));
  // The answer 0 is the same for a queued and a dropped name, so only the length of the queue
  // shows that this one was turned away.
  EXPECT_EQ(Send("Editor\\Two.mis"), 0u);
  EXPECT_EQ(channel->pendingNames.size(), size_t(kMaxPendingFileNames)) << "the name past the cap is not queued";
}

// The fixture's missions: first byte 0x60, their level's id the same with the last byte
// inverted.
i32 LevelAfterMission(const u8 missionId[16], CLevelListEntry& entry, u32) {
  if (missionId[0] != 0x60) return 0;
  entry = CLevelListEntry();
  std::memcpy(entry.record.levelId, missionId, 16);
  entry.record.levelId[15] ^= 0xFF;
  return 1;
}

TEST_F(FileTransferTest, TheHostsChosenMapGoesWithItsLevelAlsoWhenTheHostOffersIt) {
  CGameRoom room;
  ASSERT_EQ(OpenRoom(room, link.a.net), 1u);
  // The reader is shared by all rooms, so the one in place is remembered and put back at the end
  // for the tests that follow.
  const RoomLevelReader previous = GetRoomLevelReader();
  SetRoomLevelReader(&LevelAfterMission);
  struct Case {
    const char* name;
    u8 seed;
    bool offeredByHost;
  };
  const Case cases[] = {{"chosen", 1, false}, {"chosen and offered by the host", 2, true}};
  // Arrive() wants the total, so this goes up by two in each case, for the mission and its level.
  size_t arrived = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<u8> mission(16, c.seed);
    mission[0] = 0x60;
    std::vector<u8> level = mission;
    level[15] ^= 0xFF;
    const std::string stem = "Editor\\Map" + std::to_string(c.seed);
    files.sender.Put(stem + ".mis", GuidFileBytes(mission, {9}));
    files.sender.Put(stem + ".lev", GuidFileBytes(level, {8, c.seed}));
    room.choices.selectedMap = CInt4::FromBytes(mission.data());
    // The same map is now known to the host twice, as its choice and as its offer. The level has
    // to go along in this case too.
    if (c.offeredByHost) {
      CFileId id;
      std::memcpy(id.bytes, mission.data(), 16);
      room.fileOffers.AddHolder(id, 0, link.a.net);
    }
    ExpectFile(link.b.net, mission.data());
    ExpectFile(link.b.net, level.data());
    // Only the mission is requested. The level beside it is the host's own addition, though the
    // receiver must expect both GUIDs in order to keep them.
    EXPECT_EQ(Request(mission), CNetResult::kOk);
    arrived += 2;
    ASSERT_TRUE(Arrive(arrived));
    EXPECT_EQ(files.receiver.Out("Download\\Map" + std::to_string(c.seed) + ".lev"), GuidFileBytes(level, {8, c.seed}));
  }
  // Null selects the default reader, so it is passed when ReadLevelInfo was the one in place.
  SetRoomLevelReader(previous == &ReadLevelInfo ? nullptr : previous);
  CloseRoom(link.a.net);
}

TEST_F(FileTransferTest, AFileTheFileSystemDoesNotHoldIsNotSent) {
  EXPECT_EQ(Send("Nowhere.mis"), 0u);
  EXPECT_TRUE(link.a.peer->sent.empty());
}

// Whole sessions on the loop back end, the data channel's datagrams lost and reordered.
TEST(FileTransferOverTheHub, FilesArriveWholeAtLossAndReorder) {
  TransferFiles files;
  NetHubGame game(17);
  CNetSession& host = game.Add();
  CNetSession& joiner = game.Add();
  ASSERT_TRUE(game.Host(host, u"Ann"));
  ASSERT_TRUE(game.Join(joiner, u"Bob"));
  // The faults are switched on only after the joiner has its connection, so they strike the
  // transfer and not the joining.
  ASSERT_TRUE(game.StepUntil([&] { return game.Log(joiner).Has("connect 0x0"); }));
  platform::PeerFaults faults;
  faults.loss = 0.1;
  faults.reorder = 0.1;
  faults.seed = 5;
  game.hub.SetFaults(faults);
  host.transfers.fileSystem = files.sender.files.get();
  joiner.transfers.fileSystem = files.receiver.files.get();
  std::vector<Arrival> arrivals;
  joiner.callbacks.fileArrived = &RecordArrival;
  joiner.callbacks.fileArrivedContext = &arrivals;
  // One mebibyte that hardly shrinks and two that compress well, so both kinds of block go through
  // the losses.
  const std::vector<u8> random = GuidFileBytes(std::vector<u8>(16, 0x81), RandomBytes(1 << 20, 8));
  const std::vector<u8> text = GuidFileBytes(std::vector<u8>(16, 0x82), CompressibleBytes(2 << 20, 9));
  ExpectFile(joiner, std::vector<u8>(16, 0x81).data());
  ExpectFile(joiner, std::vector<u8>(16, 0x82).data());
  files.sender.Put("Editor\\Random.mis", random);
  files.sender.Put("Editor\\Text.lev", text);
  const i32 bob = SlotOfPlayer(joiner.netLocalPlayerId, host);
  ASSERT_GE(bob, 0);
  // The first file starts at once and the second waits in the queue, so its whole transfer depends
  // on the first one ending properly.
  EXPECT_EQ(SendFileToPlayer(bob, "Editor\\Random.mis", host), 1u);
  EXPECT_EQ(SendFileToPlayer(bob, "Editor\\Text.lev", host), 0u);
  ASSERT_TRUE(game.StepUntil([&] { return arrivals.size() == 2; }, 600000));
  EXPECT_EQ(files.receiver.Out("Download\\Random.mis"), random);
  EXPECT_EQ(files.receiver.Out("Download\\Text.lev"), text);
  // Makes sure that datagrams were really lost; otherwise the test could pass over a perfect link.
  EXPECT_GT(game.hub.Counts().unsequencedLost, 0u);
}

}  // namespace

namespace {

using namespace testing_support;

// The same over ENet on 127.0.0.1, every datagram through the fault relay, in real time.
TEST(FileTransferOverEnet, FilesArriveWholeThroughTheFaultRelay) {
  // The settings go into the environment before the sessions are made and started. The variable
  // for a fault file is removed, so that one from outside cannot interfere.
  setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
  setenv("ORVANTA_NET_FAULTS", "loss=0.1,reorder=0.1,seed=3", 1);
  unsetenv("ORVANTA_NET_FAULTS_FILE");
  TransferFiles files;
  CNetSession host(platform::CreateEnetPeerSession);
  CNetSession joiner(platform::CreateEnetPeerSession);
  ASSERT_TRUE(host.Start(1, 0));
  ASSERT_TRUE(joiner.Start(1, 0));
  SelectServiceProvider(0, host);
  SelectServiceProvider(0, joiner);
  host.netApplicationGuid = joiner.netApplicationGuid = RandomApplicationGuid();
  // The process id spreads parallel runs over the ports 20000 to 49999: id 4 gives 31676, the
  // remainder 1676 and thus port 21676.
  u32 port = 20000 + u32(getpid() * 7919) % 30000;
  // HostSession is tried in the condition and the port moves on only after a failure, so port ends
  // as the one in use. After 50 tries the loop gives up.
  for (int tries = 0; tries < 50 && !HostSession(u"Ann", u"Ann", u"", port, host); ++tries) ++port;
  {
    // The joiner's lock is held just for this block, while the address is set and the search
    // started, and is free again before the frame steps begin.
    CNetSessionLockHold hold(joiner);
    SetJoinAddress(u"127.0.0.1", port, u"Bob", u"", 1, joiner);
    ASSERT_TRUE(StartHostEnumeration(joiner));
  }
  host.transfers.fileSystem = files.sender.files.get();
  joiner.transfers.fileSystem = files.receiver.files.get();
  std::vector<Arrival> arrivals;
  joiner.callbacks.fileArrived = &RecordArrival;
  joiner.callbacks.fileArrivedContext = &arrivals;
  // A single thread steps both sessions in turn, with a short sleep because real sockets need real
  // time. The condition is asked once more at the end, so success on the last step still counts.
  auto stepUntil = [&](const std::function<bool()>& done, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done() && std::chrono::steady_clock::now() < end) {
      NetworkFrameStep(host);
      NetworkFrameStep(joiner);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };
  i32 bob = -1;
  // The slot is stored as a side effect of the condition. While it is -1 the && stops there, and
  // the player table is not read with a negative index.
  ASSERT_TRUE(stepUntil([&] { return (bob = SlotOfPlayer(joiner.netLocalPlayerId, host)) >= 0 &&
                                     (host.netPlayerTable[bob].state & kNetPlayerPresent); }, 20000));
  const std::vector<u8> random = GuidFileBytes(std::vector<u8>(16, 0x81), RandomBytes(1 << 20, 8));
  const std::vector<u8> text = GuidFileBytes(std::vector<u8>(16, 0x82), CompressibleBytes(2 << 20, 9));
  ExpectFile(joiner, std::vector<u8>(16, 0x81).data());
  ExpectFile(joiner, std::vector<u8>(16, 0x82).data());
  files.sender.Put("Editor\\Random.mis", random);
  files.sender.Put("Editor\\Text.lev", text);
  EXPECT_EQ(SendFileToPlayer(bob, "Editor\\Random.mis", host), 1u);
  EXPECT_EQ(SendFileToPlayer(bob, "Editor\\Text.lev", host), 0u);
  // An EXPECT and not an ASSERT, so that both sessions are closed and the fault setting is removed
  // even when the time runs out.
  EXPECT_TRUE(stepUntil([&] { return arrivals.size() == 2; }, 120000));
  EXPECT_EQ(files.receiver.Out("Download\\Random.mis"), random);
  EXPECT_EQ(files.receiver.Out("Download\\Text.lev"), text);
  joiner.Close();
  host.Close();
  unsetenv("ORVANTA_NET_FAULTS");
}

}  // namespace
