// Artefacts: creation, what taking one does, coming back, the owner slot's sight and the stream
// form.
#include <gtest/gtest.h>

#include <algorithm>

#include "buildings/passives/artefact.h"
#include "gamedata/artefact_respawn.h"
#include "gamedata/block_grid.h"
#include "gamedata/level_lists.h"
#include "mission_fixture.h"
#include "objects/level_objects.h"
#include "objects/top_objects.h"
#include "players/global_player.h"
#include "players/hidden_blocks.h"
#include "players/player.h"
#include "players/statistics_values.h"
#include "support/mission_form_writer.h"

namespace {

using namespace testing_support;

constexpr u32 kNoRespawn = kArtefactNeverBack;

// The class can be replaced so that a record with the artefact fields but another class can be
// made; "Stone" uses this to test the refusal.
ParRecord ArtefactRecord(const char* name, u32 artefactFlags, u32 amount, u32 respawnTicks,
                         u32 classId = kClassArtefact) {
  ParRecord record = MissionPassiveRecord(name, classId, 0, 48);
  record.fields[kValueArtefactFlags] = Num(artefactFlags);
  record.fields[kValueArtefactAmount] = Num(amount);
  record.fields[kValueArtefactRespawnTicks] = Num(respawnTicks);
  return record;
}

// Stores money up to its room and sees with the sight it is given.
class Treasury : public FakeOwner {
 public:
  explicit Treasury(u32 number) : FakeOwner(number) {}
  // Returns what was stored, not what was offered: with room for 120, an offer of 500 returns 120
  // and leaves room 0. The artefact's statistics are checked against this return value.
  i32 AddMoney(i32 amount, i32) override {
    const i32 stored = std::min(amount, room);
    room -= stored;
    return stored;
  }
  u16 GetVisionMask() const override { return vision; }
  i32 room = 1000;
  u16 vision = 0;
};

class ArtefactTest : public MissionTest {
 protected:
  // The class must be registered and the records loaded before a test creates anything. Green sits
  // in slot 3 so that artefacts given that owner slot take their sight from its vision mask.
  ArtefactTest() : green(3) {
    classes.Add<CArtefact>(kClassArtefact);
    fakeOwners.owners[3] = &green;
    LoadRecords(0, {ArtefactRecord("Repair", kArtefactRestoresHitPoints, 0, kNoRespawn),
                    ArtefactRecord("Money", kArtefactGivesMoney, 500, kNoRespawn),
                    ArtefactRecord("Quiet", kArtefactGivesMoney | kArtefactSilent, 5, kNoRespawn),
                    ArtefactRecord("Back", kArtefactGivesMoney, 5, 400),
                    ArtefactRecord("Lasting", kArtefactGivesMoney, 5, 0),
                    ArtefactRecord("Mission", kArtefactForMission, 0, kNoRespawn),
                    ArtefactRecord("Stone", 0, 0, 0, kClassPassive),
                    ArtefactRecord("Map", kArtefactUncovers, 1, kNoRespawn),
                    VictimRecord("Tank", 100, 1)});
  }
  // The respawn divisor is global and some tests change it, so it is put back to 4. Artefacts
  // still on the map are removed here because the block grid outlives the test as well.
  ~ArtefactTest() override {
    artefactRespawnDivisor = 4;
    for (CObjectRef<CArtefact>& artefact : artefacts)
      if (artefact->IsInBlockGrid()) artefact->Remove(1, nullptr);
  }
  // Creation may be refused, so only a real artefact is added to the list. The reference kept
  // there lets a test go on reading an artefact after it was taken and has left the map.
  CArtefact* Artefact(const char* record, i32 x, i32 y, i32 slot = -1, u32 value = 9) {
    CArtefact* artefact = CreateArtefact(GetRecordIdByName(record), x, y, 0, value, slot);
    if (artefact) artefacts.emplace_back(artefact);
    return artefact;
  }
  TVictim* Taker(CObjectOwner* owner, i32 x, i32 y) { return Put("Tank", owner, x, y); }

  Treasury green;
  std::vector<CObjectRef<CArtefact>> artefacts;
};

TEST_F(ArtefactTest, CreationRefusesWhatIsNoArtefactAndCellsOrLayersOffTheMap) {
  const i32 artefact = GetRecordIdByName("Money");
  // The refusals in order: a record of another class, a column below 0, a row one past the last,
  // and a layer other than 0 or 1. A bad owner slot, by contrast, does not stop creation; it is
  // stored as -1.
  EXPECT_EQ(CreateArtefact(GetRecordIdByName("Stone"), 4, 4, 0, 0, -1), nullptr);
  EXPECT_EQ(CreateArtefact(artefact, -1, 4, 0, 0, -1), nullptr);
  EXPECT_EQ(CreateArtefact(artefact, 4, kMapSize, 0, 0, -1), nullptr);
  EXPECT_EQ(CreateArtefact(artefact, 4, 4, 2, 0, -1), nullptr);
  CArtefact* placed = Artefact("Money", 4, 4, 20, 3);
  ASSERT_NE(placed, nullptr);
  EXPECT_TRUE(placed->IsInBlockGrid());
  EXPECT_EQ(placed->ownerSlot, -1) << "a slot outside 0..15 is no owner";
  EXPECT_EQ(placed->value, 3u);
}

TEST_F(ArtefactTest, ARepairAtFullHealthStaysAndADamagedTakerIsMended) {
  CArtefact* artefact = Artefact("Repair", 5, 5);
  TVictim* tank = Taker(&blue, 5, 5);
  // OnObjectEntered returns 1 when the artefact stays on the map and 0 when it was taken. At full
  // health there is nothing to restore, so it stays, raises no event and can still be used by the
  // same tank once damaged.
  EXPECT_EQ(artefact->OnObjectEntered(tank), 1);
  EXPECT_TRUE(artefact->IsInBlockGrid());
  EXPECT_TRUE(blue.Take().empty());
  tank->SetHitPoints(40);
  EXPECT_EQ(artefact->OnObjectEntered(tank), 0);
  EXPECT_EQ(tank->hitPoints, 100);
  EXPECT_FALSE(artefact->IsInBlockGrid());
  EXPECT_EQ(blue.Take(), (std::vector<std::string>{"talk at 8"}));
}

TEST_F(ArtefactTest, MoneyIntoNearlyFullStoragePaysWhatIsStoredAndGoes) {
  CArtefact* artefact = Artefact("Money", 5, 5);
  // Of the 500 on offer only 120 fit. The artefact is used up all the same, so the other 380 are
  // lost, and both statistics count the 120 that was stored.
  green.room = 120;
  EXPECT_EQ(artefact->OnObjectEntered(Taker(&green, 5, 5)), 0);
  EXPECT_EQ(green.room, 0);
  EXPECT_EQ(GetStatisticValue(green.statistics, 0, 0), 120u);
  EXPECT_EQ(GetStatisticValue(green.statistics, 1, 0), 120u);
  EXPECT_FALSE(artefact->IsInBlockGrid());
}

TEST_F(ArtefactTest, TheRespawnDivisorDecidesWhenATakenArtefactComesBack) {
  struct Case {
    const char* record;
    i32 divisor;
    bool stays;
    i32 countdown;  // -1: never scheduled
  };
  // The record's 400 ticks are divided by the divisor: 400 / 4 = 100. A divisor of 0 leaves the
  // 400 as it is, and -1 schedules nothing. "Lasting" has 0 respawn ticks and stays where it is;
  // "Money" is marked as not coming back.
  const Case cases[] = {
      {"Back", 4, false, 100}, {"Back", 0, false, 400}, {"Back", -1, false, -1},
      {"Lasting", 4, true, -1}, {"Money", 4, false, -1},
  };
  for (const Case& c : cases) {
    artefactRespawnDivisor = c.divisor;
    // An entry left by the previous case would upset the count checked below.
    level.deferredCreations.RemoveAll();
    CArtefact* artefact = Artefact(c.record, 6, 6, -1, 77);
    TVictim* tank = Taker(&blue, 6, 6);
    EXPECT_EQ(artefact->OnObjectEntered(tank), c.stays ? 1 : 0) << c.record << " " << c.divisor;
    EXPECT_EQ(artefact->IsInBlockGrid(), c.stays) << c.record << " " << c.divisor;
    ASSERT_EQ(level.deferredCreations.GetSize(), c.countdown < 0 ? 0 : 1) << c.record;
    if (c.countdown >= 0) {
      const CDeferredCreation& due = level.deferredCreations[0];
      EXPECT_EQ(due.countdown, c.countdown) << c.divisor;
      EXPECT_EQ(due.recordId, GetRecordIdByName("Back"));
      EXPECT_EQ(due.x, 6);
      EXPECT_EQ(due.y, 6);
      // The artefact's value travels in the queue as ownerValue and its owner slot as
      // playerNumber, here -1 because it had none.
      EXPECT_EQ(due.ownerValue, 77u);
      EXPECT_EQ(due.playerNumber, -1);
    }
    // Tank and artefact are cleared away because the next case uses the same cell.
    tank->Remove(1, nullptr);
    if (artefact->IsInBlockGrid()) artefact->Remove(1, nullptr);
  }
}

// The level's own deferred creations bring the artefact back as it was taken.
TEST_F(ArtefactTest, ARespawnedArtefactKeepsItsValueAndOwnerSlot) {
  // The test above only reads the queue. This one lets the queue create the object, which goes
  // through the registered services.
  RegisterObjectServices();
  RegisterArtefactServices();
  struct Case {
    i32 divisor;
    i32 backOnTick;  // 0: never within 500 ticks
  };
  // The artefact appears on the tick after its countdown is used up: 100 + 1 with divisor 4, and
  // 400 + 1 with divisor 0. The limit of 500 ticks leaves room for both and ends the wait where
  // nothing comes back.
  for (const Case c : {Case{4, 101}, Case{0, 401}, Case{-1, 0}}) {
    artefactRespawnDivisor = c.divisor;
    level.deferredCreations.RemoveAll();
    Artefact("Back", 6, 6, 3, 77);
    TVictim* tank = Taker(&blue, 6, 6);
    ASSERT_EQ(artefacts.back()->OnObjectEntered(tank), 0);
    tank->Remove(1, nullptr);
    i32 backOn = 0;
    CArtefact* back = nullptr;
    for (i32 tick = 1; tick <= 500 && !back; ++tick) {
      TickLevelLists(level);
      // The taken artefact has left the map, so an artefact found in this block is the new one.
      // The class is tested before the cast because other objects may stand in the block.
      WalkTopObjects(BlockIndex(1, 1), [&](CMapObject& object) {
        if (object.GetClassId() != kClassArtefact) return false;
        back = static_cast<CArtefact*>(&object);
        backOn = tick;
        return true;
      });
    }
    EXPECT_EQ(backOn, c.backOnTick) << c.divisor;
    if (!back) continue;
    // The queue created this object, not the Artefact helper, so it has to be added here for the
    // fixture to hold a reference to it.
    artefacts.emplace_back(back);
    EXPECT_EQ(back->value, 77u);
    EXPECT_EQ(back->ownerSlot, 3);
    back->Remove(1, nullptr);
  }
}

TEST_F(ArtefactTest, ASilentRecordRaisesNoTalkEvents) {
  for (const char* record : {"Money", "Quiet"}) {
    CArtefact* artefact = Artefact(record, 7, 7);
    // Becoming visible raises "talk at 7" and being taken raises "talk at 8". Both are provoked so
    // that the silent flag is seen to suppress the two of them.
    artefact->ShowTo(u16(1u << 2));
    EXPECT_EQ(artefact->OnObjectEntered(Taker(&blue, 7, 7)), 0);
    const bool silent = record[0] == 'Q';
    const std::vector<std::string> heard =
        silent ? std::vector<std::string>{} : std::vector<std::string>{"talk at 7", "talk at 8"};
    EXPECT_EQ(blue.Take(), heard) << record;
  }
}

TEST_F(ArtefactTest, AMissionArtefactWithoutAScriptStays) {
  CArtefact* artefact = Artefact("Mission", 8, 8);
  // With no script to accept it, a mission artefact answers 1, and the taker changes nothing.
  EXPECT_EQ(artefact->OnObjectEntered(Taker(&blue, 8, 8)), 1);
  EXPECT_TRUE(artefact->IsInBlockGrid());
}

TEST_F(ArtefactTest, AViewerTheOwnerSlotLostSeesItUntilTheNextRefresh) {
  const u16 lost = u16(1u << 5);
  green.vision = u16(green.GetPlayerBit() | lost);
  CArtefact* artefact = Artefact("Money", 9, 9, 3);
  ASSERT_EQ(artefact->ownerSlot, 3);
  EXPECT_TRUE(artefact->IsVisibleTo(lost));
  green.vision = green.GetPlayerBit();
  // Losing sight takes two rounds of 31 updates: at 31 the lost viewer still sees the artefact,
  // and at 62 it no longer does. The test reads only those two points, so a change in the refresh
  // period has to be carried over here.
  for (i32 update = 1; update <= 62; ++update) {
    artefact->UpdateVisibility(0);
    if (update == 31 || update == 62) {
      EXPECT_EQ(artefact->IsVisibleTo(lost) != 0, update == 31) << update;
    }
  }
  EXPECT_TRUE(artefact->IsVisibleTo(green.GetPlayerBit()));
}

// A player of slot 3 whose ally 5 and spy 6 share its sight.
TEST_F(ArtefactTest, APlayersArtefactsPayItUncoverItsLevelAndFollowItsSight) {
  CGlobalPlayer slot;
  slot.Init(u16(1u << 3), 3, 0, kPlayerHuman, 1, u"");
  // Bits 3 and 5 make 0x28 and the spy's bit 6 adds 0x40, which gives the vision mask of 0x68
  // checked below.
  slot.friendMask = u16(1u << 3 | 1u << 5);
  slot.spiedByMask = u16(1u << 6);
  CPlayer player;
  player.Init(&slot);
  level.rect = {0, 0, 64, 64};
  player.SetWorld(&level, 0);
  // The player takes green's place in slot 3, so artefacts owned by that slot now ask a real
  // player for its sight.
  fakeOwners.owners[3] = &player;
  EXPECT_EQ(player.GetVisionMask(), 0x68);

  player.bankCapacity = 0x7FFFFFFF;
  // Only 15 more fit below 0x7FFFFFFF. The 500 offered must be cut to 15 before it is added, or
  // the signed sum would overflow.
  player.money = player.bankStored = 0x7FFFFFF0;
  EXPECT_EQ(Artefact("Money", 5, 5)->OnObjectEntered(Taker(&player, 5, 5)), 0);
  EXPECT_EQ(player.money, 0x7FFFFFFF);
  EXPECT_EQ(GetStatisticValue(player.statistics, 0, 0), 15u) << "what was stored";

  // Both layers start with the block hidden from all 16 bits. The "Map" record's amount of 1 names
  // the layer to uncover, so only layer 1 loses the team's bits: 0xFFFF without 0x68 is 0xFF97.
  for (i32 layer : {0, 1}) hiddenBlockMap[layer][8][8] = 0xFFFF;
  EXPECT_EQ(Artefact("Map", 6, 6)->OnObjectEntered(Taker(&player, 6, 6)), 0);
  EXPECT_EQ(hiddenBlockMap[1][8][8], u16(~0x68)) << "the team's bits, on the layer named";
  EXPECT_EQ(hiddenBlockMap[0][8][8], 0xFFFF);
  // The hidden block map is global, so the block is cleared again for later tests.
  hiddenBlockMap[1][8][8] = hiddenBlockMap[0][8][8] = 0;

  CArtefact* owned = Artefact("Money", 7, 7, 3);
  EXPECT_TRUE(owned->IsVisibleTo(u16(1u << 6)));
  player.spiedByMask = 0;
  // Two rounds of 31 updates are run because a lost viewer keeps its sight through the first.
  for (i32 update = 1; update <= 62; ++update) owned->UpdateVisibility(0);
  EXPECT_FALSE(owned->IsVisibleTo(u16(1u << 6))) << "a spy no more";
  EXPECT_TRUE(owned->IsVisibleTo(u16(1u << 5)));
  // The player is a local object, so the slot is given back to green and the player's units and
  // links are let go before it is destroyed; the fixture is torn down after that.
  fakeOwners.owners[3] = &green;
  Disown(&player);
  player.ReleaseLinks();
}

TEST_F(ArtefactTest, TheStreamFormAddsValueOwnerSightAndCountdownToTheTrigger) {
  green.vision = 0x30;
  CArtefact* artefact = Artefact("Money", 10, 10, 3, 0x1234);
  // The argument 1 forces a refresh at once, which records 0x30 and restarts the countdown. The
  // plain update after it takes one off, leaving the 29 expected in the form.
  artefact->UpdateVisibility(1);
  artefact->UpdateVisibility(0);
  ArtefactForm form;
  form.value = 0x1234;
  form.ownerSlot = 3;
  form.previousVisibleMask = 0x30;
  form.refreshCountdown = 29;
  EXPECT_EQ(BytesAfterMapObject(*artefact), BuildArtefactData(form));
}

}  // namespace
