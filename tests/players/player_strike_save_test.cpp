// Strikes through a save: projectiles under way, callable strikes with a caption, a deferred
// talk event, moved talk timers and a filled statistics record are written as their field
// tables give them, read back to the same bytes, and the loaded player fires the same
// projectiles on the same ticks as the one that was never saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/random.h"
#include "economy_fixture.h"
#include "gamedata/worlds.h"
#include "players/statistics_values.h"
#include "players/strike_projectiles.h"
#include "players_fixture.h"
#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"
#include "support/player_container_bytes.h"
#include "support/player_form_writer.h"

namespace {

using namespace testing_support;
using players_testing::ArchiveBytes;

// Writes each projectile down as a line of text with its tick, record, flight type, start and
// target. Comparing two logs therefore compares timing and order as well as places.
struct FiredLog : IStrikeProjectiles {
  void FireProjectile(i32 recordId, i32 flightType, const CMapPos& start, const CMapPos& target,
                      CObjectOwner&, u16) override {
    fired.push_back("tick " + std::to_string(tick) + " " + RecordNameOf(recordId) + " f" +
                    std::to_string(flightType) + " " + std::to_string(start.x) + "," +
                    std::to_string(start.y) + " to " + std::to_string(target.x) + "," +
                    std::to_string(target.y) + "," + std::to_string(target.z));
  }
  std::vector<std::string> fired;
  i32 tick = 0;
};

class StrikeSaveTest : public EconomyTest {
 protected:
  StrikeSaveTest() {
    RegisterPlayerClasses();
    ParRecord shell = EconomyRecord("Shell", kClassProjectile, 0, 0);
    shell.fields[39] = Num(u32(kStrikeFlightSteep));
    ParFile file;
    file.groups.push_back(ParGroup{0, 1, {shell}});
    AddFile(++fileNumber, file);
    // Loads the fixture's earlier file together with the new one, so that the records of both,
    // Shell included, can be found by name.
    EXPECT_EQ(Load({fileNumber - 1, fileNumber}), 1);
    worlds[0] = &level;
  }
  // The world table is global and the level belongs to the fixture, so the pointer is taken out
  // before the level goes.
  ~StrikeSaveTest() override {
    worlds[0] = nullptr;
    UnregisterPlayerClasses();
  }
  // A player without slot or world when saved, as the form builder lays one out.
  void Furnish(CPlayer& p) {
    p.Init(nullptr);
    p.world = &level;
    // A fixed seed makes the scheduled strikes the same from run to run.
    randomBank[kRandomGame] = 4242;
    const CMapPos source{u16(20 * 256 + 128), u16(100 * 256 + 128), 0};
    const CMapPos target{u16(100 * 256 + 128), u16(100 * 256 + 128), 0};
    EXPECT_EQ(p.ScheduleProjectileStrike(source, target, Id("Shell"), 3, 4, 12, 0, 0), 1);
    // The world was needed only for scheduling. It is taken away again so that the player is saved
    // with a null reference, as the form expects.
    p.world = nullptr;
    EXPECT_EQ(p.AddStrike(Id("Shell"), -1, 5, 1, 2, 3, 1, "translateStrikeCaption", 10, 2), 0);
    // The opposite of the first strike: it has a plane but no caption, and its -1 is written as
    // 0xFFFFFFFF.
    EXPECT_EQ(p.AddStrike(Id("Shell"), Id("Plane"), 1, 0, 0, 0, 0, nullptr, -1, 0), 1);
    CQueuedTalkEvent& queued = p.queuedTalkEvents.AddNew();
    queued.eventIndex = 2;
    queued.position = CMapPos{0x1234, 0x5678, 0x2000};
    queued.delay = 17;
    p.talkEvents.eventTimers[2] = 900;
    p.talkEvents.unitVoiceTimers[1] = 850;
    p.talkEvents.descriptions[2] = CWideString(u"Done");
    p.lastTalkTick = 880;
    p.statistics.counters[kStatisticMoneySpent] = 400;
    p.statistics.unitsDestroyed[3] = 2;
    // Works out the score and the sums now, so that they are part of the saved bytes.
    p.FillStatistics();
  }
  static std::vector<u8> Saved(CPlayer& p) {
    return ArchiveBytes([&](CArchiveStream& out) { out.WriteObjectRef(&p); });
  }
  // The projectiles fired over ticks of the player in the world.
  std::vector<std::string> Fire(CPlayer& p, i32 ticks) {
    FiredLog log;
    ScopedService<IStrikeProjectiles> slotted{strikeProjectiles, log};
    p.world = &level;
    p.globalPlayer = &slot;
    // The log's own tick is the loop counter, so each line carries the tick on which it was fired.
    for (log.tick = 0; log.tick < ticks; ++log.tick) p.Tick(0);
    p.globalPlayer = nullptr;
    p.world = nullptr;
    return log.fired;
  }
};

TEST_F(StrikeSaveTest, AStrikeSavedMidRunFiresLikeTheUnsavedOne) {
  CPlayer original;
  Furnish(original);

  PlayerForm form;
  form.slot = form.world = form.interface = form.aiPlayer = NullReference();
  for (u32 command = 264; command <= 279; ++command) form.disabledCommands.push_back(command);
  form.moneyBlock[0] = 2;
  // The timers lie in one list: 6 for unit voices, 6 for building voices, then the events, so
  // event 2 is at 12 + 2 = 14 and unit voice 1 at 1.
  form.talkTimers[12 + 2] = 900;
  form.talkTimers[1] = 850;
  form.talkTexts[2] = u"Done";
  form.lastTalkTick = 880;
  form.queuedTalkEvents = ContainerBytes(0, {QueuedTalkEventBytes({2, {0x1234, 0x5678, 0x2000}, 17})});
  std::vector<std::vector<u8>> strikes;
  ASSERT_EQ(original.strikes.GetSize(), 3);
  // Countdown, parameter and target are copied from the live strikes, so this part checks how they
  // are laid out, not which values scheduling chose.
  for (const CActiveStrike& s : original.strikes)
    strikes.push_back(ActiveStrikeBytes(
        {u32(s.countdown), s.byteParameter, {s.target.x, s.target.y, s.target.z}, "Shell", 0}));
  form.strikes = ContainerBytes(0, strikes);
  form.strikeSupplies = ContainerBytes(
      0, {StrikeSupplyBytes({0, 2, "Shell", "", {5, 1, 2, 3}, 1, u"translateStrikeCaption", 10}),
          StrikeSupplyBytes({1, 0, "Shell", "Plane", {1, 0, 0, 0}, 0, u"", 0xFFFFFFFF})});
  form.statistics.assign(86, 0);
  form.statistics[kStatisticMoneySpent] = 400;
  // The first 25 values are single counters, followed by tables of 16 victims each. Units are the
  // second table, so player 3 is at 25 + 16 + 3 = 44.
  form.statistics[25 + 16 + 3] = 2;   // units of player 3
  form.statistics[25 + 48 + 9 + 2] = 2;  // their sum
  // Two destroyed units of another player score 2 * 2 + 4 * 2 = 12; the money spent adds nothing.
  form.statistics[25 + 48 + 9] = 2 * 2 + 4 * 2;  // the score
  form.statisticsIdentity[5] = 0xFFFFFFFF;  // no slot: no colour
  const std::vector<u8> expected = FirstReference(1, kClassPlayer, BuildPlayerData(form));
  const std::vector<u8> saved = Saved(original);
  EXPECT_EQ(saved, expected);

  CPlayer* loaded = players_testing::ReadPlayerBack(saved);
  ASSERT_NE(loaded, nullptr);
  // Compared before the runs below, since ticking the player changes its strikes.
  EXPECT_EQ(Saved(*loaded), expected) << "a second save is the same";

  const std::vector<std::string> unsaved = Fire(original, 20);
  const std::vector<std::string> reloaded = Fire(*loaded, 20);
  // Without this count, two empty logs would also pass as equal.
  EXPECT_EQ(unsaved.size(), 3u);
  EXPECT_EQ(reloaded, unsaved);
  loaded->ReleaseLinks();
  delete loaded;
  original.ReleaseLinks();
}

}  // namespace
