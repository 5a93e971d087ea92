// The players' saved-game forms: the bytes of the field tables, a whole game saved, loaded and
// saved again, an older version, and damaged saves.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "players/diplomacy.h"
#include "players/player_talk_events.h"
#include "players_fixture.h"
#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"
#include "support/player_container_bytes.h"
#include "support/player_form_writer.h"
#include "support/scoped_service.h"

namespace {

using namespace testing_support;
using players_testing::ArchiveBytes;
using players_testing::PlayersTest;

// Reads and writes the part of a saved game that holds the four worlds and the sixteen player
// slots. LoadGame and SaveGame keep the same order, worlds before slots, so the bytes of one can
// be fed to the other.
class PlayerStreamTest : public PlayersTest {
 protected:
  // Reads worlds 0..3 and then the slot table, as a saved game holds them.
  CPlayerSlotsLoad LoadGame(const std::vector<u8>& bytes) {
    OwnedBuffer buffer(bytes);
    CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    // Taken before the worlds are read, because reading them can already create slots.
    // LoadPlayerSlots uses this mark to tell the slots of this load from those that were there
    // before.
    CGlobalPlayer* const newestBefore = CGlobalPlayer::liveSlots;
    for (CLevel*& world : worlds) world = ReadObjectAs<CLevel>(in, kClassLevel);
    return LoadPlayerSlots(in, newestBefore);
  }
  static std::vector<u8> SaveGame() {
    return ArchiveBytes([](CArchiveStream& out) {
      for (CLevel* world : worlds) out.WriteObjectRef(world);
      SavePlayerSlots(out);
    });
  }
};

// Gives the player's fields mostly different values and compares the saved bytes with a form
// filled in by hand, so that a swapped, missing or wrongly sized field shows. Changing the field
// table means changing the form builder as well.
TEST_F(PlayerStreamTest, AWorldPlayerIsWrittenInTheOrderOfItsFieldTable) {
  CPlayer player;
  player.Init(nullptr);
  player.worldIndex = 1;
  player.playerBit = 0x8;
  player.playerNumber = 3;
  player.friendMask = 0x9;
  player.spiedByMask = 0x30;
  player.worldFlag = 1;
  player.lastTalkTick = 77;
  player.ordersPending = 1;
  player.statisticsEnabled = 0;
  player.buildingPickCounter = 5;
  player.buildRadius = 300;
  player.money = 1234;
  player.nextSpendStorage = 2;
  player.militaryUnitsLimit = CPlayerLimit{1, 40, 2};
  player.civilBuildingsLimit = CPlayerLimit{0, 41, 3};
  player.activeProductionPoint = 4;
  player.assemblyPoint = CMapPos{5, 6, 7};
  player.purchaseCounter = 9;
  player.objectJobCounter = 11;
  player.requiresBuildings = 0;
  player.unitsRecyclePercent = 30;
  player.buildingsRecyclePercent = 40;

  PlayerForm form;
  // The player was set up without a slot, world, interface or computer player, so these four are
  // written as null references.
  form.slot = form.world = form.interface = form.aiPlayer = NullReference();
  form.worldIndex = 1;
  form.playerBit = 0x8;
  form.playerNumber = 3;
  form.friendMask = 0x9;
  form.spiedByMask = 0x30;
  form.worldFlag = 1;
  form.lastTalkTick = 77;
  form.ordersPending = 1;
  form.statisticsEnabled = 0;
  form.buildingPickCounter = 5;
  // The test sets no disabled commands: these sixteen, 264 to 279, are what Init leaves switched
  // off.
  for (u32 command = 264; command <= 279; ++command) form.disabledCommands.push_back(command);
  form.buildRadius = 300;
  // The block is addressed by position: 1 is the money, 6 the next storage to spend from, 7 to 9
  // the military limit and 16 to 18 the civil one. The positions left out keep the form's
  // defaults.
  form.moneyBlock[1] = 1234;
  form.moneyBlock[6] = 2;
  form.moneyBlock[7] = 1, form.moneyBlock[8] = 40, form.moneyBlock[9] = 2;
  form.moneyBlock[16] = 0, form.moneyBlock[17] = 41, form.moneyBlock[18] = 3;
  form.activeProductionPoint = 4;
  form.assemblyPoint[0] = 5, form.assemblyPoint[1] = 6, form.assemblyPoint[2] = 7;
  form.purchaseCounter = 9;
  form.objectJobCounter = 11;
  form.requiresBuildings = 0;
  form.recyclePercents[0] = 30, form.recyclePercents[1] = 40;
  // The player is the first object in the archive, so it gets number 1 and its data follows its
  // class id at once.
  const std::vector<u8> expected = FirstReference(1, kClassPlayer, BuildPlayerData(form));

  const std::vector<u8> saved = ArchiveBytes([&](CArchiveStream& out) { out.WriteObjectRef(&player); });
  EXPECT_EQ(saved, expected);

  // Saving the loaded player again finds fields that are written but not read back into their
  // place.
  CPlayer* loaded = players_testing::ReadPlayerBack(saved);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(ArchiveBytes([&](CArchiveStream& out) { out.WriteObjectRef(loaded); }), expected);
  // No slot took the loaded player over, so the test deletes it.
  delete loaded;
}

TEST_F(PlayerStreamTest, ASlotIsWrittenInTheOrderOfItsFieldTable) {
  auto* slot = new CGlobalPlayer;
  slot->Init(0x4, 6, 3, kPlayerHuman, 1, u"Ann");
  // The slot's bit 0x4 is 1 << 2, so it has to stand at index 2 of the table.
  globalPlayers[2] = slot;
  slot->emblemId[0] = 0xAB;
  slot->persistent = 1;
  hiddenBlockMap[0][0][1] = 0;  // block 1 revealed to everybody
  slot->UpdateAllianceRequest(5, 1);
  slot->proposalMarks = 0x20;
  // Setting entry 1 of an empty list also creates entry 0, with value 0; the form therefore
  // expects {0, 7}.
  slot->SetScriptData(1, 7);
  slot->RecordAlertPosition(CMapPos{8, 9, 1});
  slot->spyCountdowns[3] = 12;
  slot->SetTransportPermission(1, 2, 0);
  slot->unlimitedAmmo = 1;
  SavedUnitRecord& crewed = slot->savedUnitBuffers.FindOrAdd(4).units.AddNew().unit;
  crewed.hitPoints = 30;
  crewed.crew[2].hitPoints = 9;
  crewed.cargo.push_back({-1, {{-1, 1, 2, 3, 4}}, 0, 6});
  // A buffer without units is still written, with its key and a count of 0.
  slot->savedUnitBuffers.FindOrAdd(8);

  GlobalPlayerForm form;
  form.name = u"Ann";
  form.emblem[0] = 0xAB;
  form.race = 3;
  form.ownBit = 0x4;
  form.number = 2;
  form.colour = 6;
  // Several masks follow from the slot's bit: 0x4 itself, 0xFFFB with that bit cleared, and 0xBFFB
  // with both 0x4 and 0x4000 cleared.
  const u16 masks[7] = {0, 0, 0xFFFF, 0x4, 0xFFFB, 0x4000, 0xBFFB};
  std::copy(masks, masks + 7, form.masks);
  form.kind = 1, form.persistent = 1, form.speech = 1;
  for (auto& player : form.worldPlayers) player = NullReference();
  // Object 1 is the slot itself, so its technology owner is just a reference back. The catalog is
  // new at this point: it gets number 2 and carries its data, in which the owner is again a
  // reference to object 1.
  form.technologyOwner = LaterReference(1);
  form.catalog = FirstReference(2, kClassPlayerCatalog, BuildCatalogData(LaterReference(1), 1));
  form.proposalMarks = 0x20;
  // The request from player 5 appears twice: as bit 1 << 5 = 0x20 and as an entry in the queue,
  // which keeps the order of arrival.
  form.requestsReceived = 0x20;
  form.requestQueue = {5};
  form.hiddenBits.assign(1024, 0xFF);
  // The hidden blocks are packed eight to a byte from the lowest bit up; block 1 revealed turns
  // 0xFF into 0xFD.
  form.hiddenBits[0] = 0xFD;
  form.alerts[0][0] = 8, form.alerts[0][1] = 9, form.alerts[0][2] = 1;
  // Recording an alert fills entry 0, starts its countdown at 600 and moves the index on to 1.
  form.alertCountdowns[0] = 600;
  form.alertIndex = 1;
  form.scriptData = {0, 7};
  form.spyCountdowns[3] = 12;
  // The permissions form rows of four, so the pair (1, 2) lies at 1 * 4 + 2 = 6.
  form.transport[1 * 4 + 2] = 0;
  form.unlimitedAmmo = 1;
  SavedUnitForm crewedForm;
  crewedForm.hitPoints = 30;
  crewedForm.crew[2].values[0] = 9;
  // The record's 1, 2, 3, 4 appear in the form as 2, 1, 3, 4: the first two values change places.
  crewedForm.cargo = {{"", 0, {{"", {2, 1, 3, 4}}}, 6}};
  form.savedUnitBuffers = SavedUnitBuffersBytes(0, {{4, 0, {crewedForm}}, {8, 0, {}}});
  const std::vector<u8> expected =
      FirstReference(1, kClassGlobalPlayer, BuildGlobalPlayerData(form));
  std::vector<u8> game = U32Bytes({0, 0, 0, 0, 0, 0});  // four worlds, slots 0 and 1
  game.insert(game.end(), expected.begin(), expected.end());
  // Slots 3 to 15 are empty, and each takes one null reference of four bytes.
  for (int n = 3; n < 16; ++n) PutU32(game, 0);
  EXPECT_EQ(SaveGame(), game);
}

TEST(TalkEventsStream, TimersThenTextsInTheOrderOfTheirFieldTable) {
  CPlayerTalkEvents events;
  TalkEventsForm form;
  // The three groups start at 100, -200 and 300, so timers written in the wrong group or order are
  // noticed, as is a lost sign.
  for (i32 i = 0; i < kTalkVoiceKinds; ++i) {
    events.unitVoiceTimers[i] = form.unitVoiceTimers[i] = 100 + i;
    events.buildingVoiceTimers[i] = form.buildingVoiceTimers[i] = -200 - i;
  }
  for (i32 i = 0; i < kTalkEvents; ++i) events.eventTimers[i] = form.eventTimers[i] = 300 + i;
  events.descriptions[2] = u"Base";
  form.descriptions[2] = u"Base";
  events.descriptions[18] = u"Z";
  form.descriptions[18] = u"Z";
  OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    ASSERT_TRUE(events.Save(out));
  }
  EXPECT_EQ(buffer.Bytes(), BuildTalkEventsData(form));

  CPlayerTalkEvents loaded;
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(loaded.Load(in));
  EXPECT_EQ(loaded.buildingVoiceTimers[5], -205);
  EXPECT_EQ(loaded.eventTimers[18], 318);
  EXPECT_TRUE(loaded.descriptions[2] == u"Base");
}

TEST(TalkEventsStream, ATextLongerThanAnEventTextFailsTheLoad) {
  TalkEventsForm form;
  std::vector<u8> bytes = BuildTalkEventsData(form);
  // Before the first text stand 6 unit voice, 6 building voice and 19 event timers of four bytes
  // each, so its length begins at byte 124.
  const size_t firstText = (6 + 6 + 19) * 4;
  const u32 length = 4097;
  for (int i = 0; i < 4; ++i) bytes[firstText + i] = u8(length >> (8 * i));
  bytes.resize(firstText + 4);
  // Supplies the 4097 characters at two bytes each and a zero length for each of the 18 other
  // texts. The stream is thus long enough, and the load can fail only because of the length
  // itself.
  bytes.insert(bytes.end(), 2 * length + 18 * 4, 0);
  OwnedBuffer buffer(bytes);
  CPlayerTalkEvents loaded;
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  EXPECT_FALSE(loaded.Load(in));
  EXPECT_EQ(loaded.descriptions[0].Length(), 0);
}

TEST_F(PlayerStreamTest, AGameWithTwoWorldsAndThreeSlotsSavesTheSameAfterLoading) {
  AddWorld(0, 0, 0, 64, 64);
  AddWorld(1, 64, 0, 128, 64);
  CGlobalPlayer* first = AddSlot(0);
  CGlobalPlayer* second = AddSlot(3, kPlayerComputer);
  AddSlot(kNeutralPlayer, kPlayerComputer);
  for (CGlobalPlayer* slot : {first, second}) slot->AddWorldPlayer(worlds[1], 1);
  MarkWorldBlocks(first->playerBit, worlds[0], 1);
  // The alliance is made from the first slot's side; after loading, slot 3 must hold bit 0x1 in
  // return.
  first->AllyWith(0x8);
  ProposeAlliance(0, 3);
  first->RecordAlertPosition(CMapPos{1, 2, 0});
  first->SetTransportPermission(0, 1, 0);
  second->SetSpying(0, 1, 50);
  CPlayer* part = first->GetWorldPlayer(1);
  part->money = 99;
  // The nodes hang together through their next pointers, so the count after loading shows whether
  // the whole chain was saved, not just its head.
  for (i32 node = 0; node < 3; ++node) {
    CBuildingNumbers* numbers = part->buildingNumbers.Append();
    numbers->numbers.Insert(u32(node));
  }
  part->strikes.Add(CActiveStrike{3, 1, {4, 5, 6}, -1, 7});
  CTypeCountLimit& limit = part->typeCountLimits.FindOrInsert(0xFFFF0000);
  limit.limit = 4, limit.count = 1;
  const std::vector<u8> saved = SaveGame();

  ClearSlots();
  ClearWorlds();
  // The map is global and would keep the state from before the save. With it zeroed, the hidden
  // bit expected at block (0, 0) can come only from the load.
  for (auto& layer : hiddenBlockMap)
    for (auto& row : layer)
      for (u16& mask : row) mask = 0;
  const CPlayerSlotsLoad result = LoadGame(saved);
  ASSERT_TRUE(result.ok) << result.message;
  ASSERT_NE(globalPlayers[0], nullptr);
  CPlayer* back = globalPlayers[0]->GetWorldPlayer(1);
  ASSERT_NE(back, nullptr);
  // The pointers must lead to the newly loaded slot and world, which shows that references between
  // the objects were resolved.
  EXPECT_EQ(back->globalPlayer, globalPlayers[0]);
  EXPECT_EQ(back->world, worlds[1]);
  EXPECT_EQ(back->money, 99);
  i32 nodes = 0;
  for (CBuildingNumbers* node = back->buildingNumbers.GetFirst(); node; node = node->next)
    ++nodes;
  EXPECT_EQ(nodes, 3);
  EXPECT_EQ(globalPlayers[3]->allyMask, 0x1);
  EXPECT_EQ(hiddenBlockMap[0][2][2] & 1, 0);
  EXPECT_EQ(hiddenBlockMap[0][0][0] & 1, 1);
  EXPECT_EQ(SaveGame(), saved);
}

TEST_F(PlayerStreamTest, AnOlderSaveLoadsWithoutProposalMarks) {
  class OldSaves : public IPlayerSession {
   public:
    bool SaveVersionAtLeast(i32 major, i32 minor) override {
      // Answers as a save of version 40.0 would: true for 39.x and 40.0, false from 40.1 on.
      return major < 40 || (major == 40 && minor < 1);
    }
  } oldSaves;
  ScopedService<IPlayerSession> scoped(playerSession, oldSaves);
  GlobalPlayerForm form;
  form.ownBit = 0x2;
  form.number = 1;
  const u16 masks[7] = {0, 0, 0xFFFF, 0x2, 0xFFFD, 0x4000, 0xBFFD};
  std::copy(masks, masks + 7, form.masks);
  for (auto& player : form.worldPlayers) player = NullReference();
  form.technologyOwner = LaterReference(1);
  form.catalog = FirstReference(2, kClassPlayerCatalog, BuildCatalogData(LaterReference(1), 0));
  form.requestsReceived = 0x10;
  form.requestQueue = {4};
  form.unlimitedAmmo = 1;
  // Drops the field from the bytes altogether. Were the load to read it all the same, the fields
  // behind it would shift, which the checks on the requests and the ammunition flag would show.
  form.withProposalMarks = false;
  // Four empty worlds and slot 0; the slot under test follows as number 1.
  std::vector<u8> game = U32Bytes({0, 0, 0, 0, 0});
  const std::vector<u8> slot = FirstReference(1, kClassGlobalPlayer, BuildGlobalPlayerData(form));
  game.insert(game.end(), slot.begin(), slot.end());
  for (int n = 2; n < 16; ++n) PutU32(game, 0);

  const CPlayerSlotsLoad result = LoadGame(game);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(globalPlayers[1]->proposalMarks, 0);
  EXPECT_EQ(globalPlayers[1]->requestsReceived, 0x10);
  EXPECT_EQ(globalPlayers[1]->GetFirstAllianceRequester(), 4);
  EXPECT_EQ(globalPlayers[1]->unlimitedAmmo, 1u);
}

TEST_F(PlayerStreamTest, ADamagedSaveFailsWithAMessageAndLeavesNoSlotBehind) {
  AddWorld(0, 0, 0, 64, 64);
  AddSlot(0);
  AddSlot(2, kPlayerComputer);
  const std::vector<u8> saved = SaveGame();
  ClearSlots();
  ClearWorlds();

  // The first world player's disabled-command count, found by its neighbours in the stream.
  std::vector<u8> pastTheEnd = saved;
  // The count of 16 disabled commands, a 0 and the first command, 264. The count alone could match
  // elsewhere in the stream.
  const std::vector<u8> commands = U32Bytes({16, 0, 264});
  auto at = std::search(pastTheEnd.begin(), pastTheEnd.end(), commands.begin(), commands.end());
  ASSERT_NE(at, pastTheEnd.end());
  // Low byte first, this makes the count 0x00FFFFFF, or 16777215 entries, far more than the stream
  // holds.
  at[0] = 0xFF, at[1] = 0xFF, at[2] = 0xFF, at[3] = 0x00;

  // The first world player's class id turned into the catalog's: not the record expected.
  std::vector<u8> wrongRecord = saved;
  const std::vector<u8> playerClass = U32Bytes({kClassPlayer});
  auto player = std::search(wrongRecord.begin(), wrongRecord.end(), playerClass.begin(),
                            playerClass.end());
  ASSERT_NE(player, wrongRecord.end());
  const std::vector<u8> catalogClass = U32Bytes({kClassPlayerCatalog});
  std::copy(catalogClass.begin(), catalogClass.end(), player);

  struct Case {
    const char* name;
    std::vector<u8> bytes;
  };
  std::vector<Case> cases = {{"count past the end", pastTheEnd},
                             {"record of another class", wrongRecord}};
  // The cuts fall near the start, in the middle, and inside the last slot's four-byte null
  // reference, of which one byte is left.
  for (size_t cut : {size_t(30), saved.size() / 2, saved.size() - 3})
    cases.push_back({"cut stream", std::vector<u8>(saved.begin(), saved.begin() + long(cut))});
  for (const Case& c : cases) {
    const CPlayerSlotsLoad result = LoadGame(c.bytes);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_STRNE(result.message, "") << c.name;
    // A failed load must take back the slots it had already made, both from the table and from the
    // list of live slots.
    for (CGlobalPlayer* slot : globalPlayers) EXPECT_EQ(slot, nullptr) << c.name;
    EXPECT_EQ(CGlobalPlayer::liveSlots, nullptr) << c.name;
    // Worlds read before the failure remain in the table, so they are cleared before the next case
    // reads its own.
    ClearWorlds();
  }
}

// A slot made while the worlds were read (an object's reference brings it along) that the
// table leaves out belongs to no game: the load is refused and the slot goes with the rest.
TEST_F(PlayerStreamTest, ASlotOutsideThePlayerTableIsRefusedAndGoes) {
  AddWorld(0, 0, 0, 64, 64);
  AddSlot(0);
  const std::vector<u8> saved = SaveGame();
  ClearSlots();
  ClearWorlds();
  OwnedBuffer buffer(saved);
  // Repeats the steps of LoadGame by hand, because the extra slot has to be made after the worlds
  // are read and before the slot table is.
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  CGlobalPlayer* const newestBefore = CGlobalPlayer::liveSlots;
  for (CLevel*& world : worlds) world = ReadObjectAs<CLevel>(in, kClassLevel);
  new CGlobalPlayer;  // joins the live slots, as one read along with an object would
  const CPlayerSlotsLoad result = LoadPlayerSlots(in, newestBefore);
  EXPECT_FALSE(result.ok);
  EXPECT_STREQ(result.message, "a player slot lies outside the player table");
  for (CGlobalPlayer* slot : globalPlayers) EXPECT_EQ(slot, nullptr);
  // The list of live slots is back at its mark, so the stray slot is gone together with the one
  // from the table.
  EXPECT_EQ(CGlobalPlayer::liveSlots, newestBefore);
  ClearWorlds();
}

}  // namespace
