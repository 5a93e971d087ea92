// Strikes: bomber formations with their starts and aim points, projectiles scheduled around
// the target and fired from the start their flight type gives, payment, refusals, the squad
// drop, callable strikes with their charges, and the warning of the players near a target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random.h"
#include "economy_fixture.h"
#include "gamedata/worlds.h"
#include "players/bomber_runs.h"
#include "players/hidden_blocks.h"
#include "players/slot_lookup.h"
#include "players/statistics_values.h"
#include "players/strike_projectiles.h"

namespace {

using namespace testing_support;

// Coordinates are printed in map units, 256 to a cell, so the middle of cell 100 reads 25728 (100
// * 256 + 128).
std::string PosText(const CMapPos& p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

// The deliveries by air go to the economy log as the fixture logs them.
struct LoggedRuns : LoggedAircraft {
  // A whole run becomes one string, so a test compares start, aim, bomb share and formation offset
  // together, and the order of the strings is the order in which the aircraft were sent.
  void StartBomberRun(CGeneric&, const CMapPos& start, const CMapPos& aim, i32 bombRecord, i32 bombs,
                      i32 width, i32 passOn, i32 backOffset) override {
    runs.push_back(PosText(start) + " to " + PosText(aim) + " " + RecordNameOf(bombRecord) + " x" +
                   std::to_string(bombs) + " w" + std::to_string(width) + " b" +
                   std::to_string(passOn) + " back " + std::to_string(backOffset));
  }
  std::vector<std::string> runs;
};

struct LoggedProjectiles : IStrikeProjectiles {
  // The side mask is logged as a number: the launcher sits in slot 2, so its shots read "side 4"
  // (1 << 2). The owner passed in is not logged.
  void FireProjectile(i32 recordId, i32 flightType, const CMapPos& start, const CMapPos& target,
                      CObjectOwner&, u16 sideMask) override {
    fired.push_back(RecordNameOf(recordId) + " f" + std::to_string(flightType) + " " +
                    PosText(start) + " to " + PosText(target) + " side " + std::to_string(sideMask));
  }
  std::vector<std::string> fired;
};

ParRecord StrikeProjectile(const char* name, i32 flightType, i32 price) {
  ParRecord record = EconomyRecord(name, kClassProjectile, price, 0);
  // The flight type in this field decides where a shot starts once its countdown has run out; it
  // has no part in scheduling.
  record.fields[39] = Num(u32(flightType));
  return record;
}

ParRecord Carrier(const char* name, i32 bombs) {
  ParRecord record = EconomyRecord(name, kClassBomber, 0, 0);
  // The bomb room decides how many aircraft a strike needs. With room 2, five bombs take three
  // aircraft; with room 0 the strike is refused.
  record.fields[88] = Num(u32(bombs));
  record.fields[89] = Num(10);
  record.fields[90] = Num(2);
  return record;
}

// Shows a player, so that the talk events it hears are recorded.
class THeard : public CPlayerInterface {};

// The launcher is the player of slot 2 in world 0. Both services are replaced by logging fakes, so
// a test reads what was sent from runs and projectiles, and what is still pending from
// player.strikes.
class StrikeTest : public EconomyTest {
 protected:
  StrikeTest() {
    ParFile file;
    for (ParRecord record :
         {StrikeProjectile("Shell", kStrikeFlightSteep, 100), StrikeProjectile("Rocket", kStrikeFlightLow, 0),
          StrikeProjectile("Drop", 1, 0), StrikeProjectile("Bomb", 9, 10), Carrier("Bomber", 2),
          Carrier("Glider", 0), EconomyRecord("Paras", kClassHumanSquad, 80, 0, 0x100),
          EconomyRecord("Walkers", kClassHumanSquad, 80, 0, 0)})
      file.groups.push_back(ParGroup{0, 1, {record}});
    // The new records go into the next numbered file, and the load names the preceding file as
    // well as the new one.
    AddFile(++fileNumber, file);
    EXPECT_EQ(Load({fileNumber - 1, fileNumber}), 1);
    SetRaceValue(kValueRaceDeliveryAircraft, "Plane");
    worlds[0] = &level;
    player.SetWorld(&level, 0);
    player.playerNumber = 2;
    SetSlot(2, &slot);
    // A set bit in this map hides a block from the player with that slot number. Cleared, it hides
    // nothing, so a missing warning must have another cause.
    std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
    // A fixed seed makes the scatter the same on every run.
    randomBank[kRandomGame] = 12345;
  }
  ~StrikeTest() override {
    // The members are destroyed after this body, heard before neighbourSlot, which would leave the
    // ally pointing at a dead interface. The slot and world tables are global and would otherwise
    // keep pointers into the finished fixture.
    if (ally) ally->SetInterface(nullptr);
    SetSlot(2, nullptr);
    SetSlot(3, nullptr);
    worlds[0] = nullptr;
  }

  // Slot 3 in the same world, with objects in the target's block; allied on request.
  CPlayer& Neighbour(i32 bx, i32 by) {
    // The mask bit and the slot number must agree: the block masks and the hidden-block map both
    // know this player by bit 3.
    neighbourSlot.Init(u16(1u << 3), 3, 0, kPlayerHuman, 0, u"");
    SetSlot(3, &neighbourSlot);
    neighbourSlot.AddWorldPlayer(&level, 0);
    // A new world player starts with the world hidden from it.
    std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
    ally = neighbourSlot.GetWorldPlayer(0);
    // A warning is recorded for a player that has an interface; without one the timers read by
    // Warned would stay at their start value.
    ally->SetInterface(&heard);
    // This bit alone stands for objects in the block. No object is created, because the warning
    // looks at the block masks.
    cellMaps.blockPlayerMask[BlockIndex(bx, by)] |= u16(1u << 3);
    return *ally;
  }
  // A talk event that is let through stamps its timer with the current tick, so a timer that has
  // left its start value means a warning. The event must be a valid index, as nothing is checked
  // here.
  bool Warned(i32 event) const { return ally->talkEvents.eventTimers[event] != kTalkTimerStart; }

  LoggedRuns runs;
  LoggedProjectiles projectiles;
  // Each service is declared after the fake it installs, so it is destroyed before that fake.
  ScopedService<IBomberRuns> runSlot{bomberRuns, runs};
  ScopedService<IStrikeProjectiles> projectileSlot{strikeProjectiles, projectiles};
  CGlobalPlayer neighbourSlot;
  CPlayer* ally = nullptr;
  THeard heard;
};

// Start and target share a row ten cells apart, so the approach runs straight along +x. That is
// heading 64 on the scale of 256 steps where 0 is -y and 128 is +y.
const CMapPos kWest{u16(90 * 256 + 128), u16(100 * 256 + 128), 0};
const CMapPos kTarget{u16(100 * 256 + 128), u16(100 * 256 + 128), 0};

// The number of aircraft is the bombs divided by the bomb room, rounded up, and the last one takes
// the remainder: 5 bombs at 2 give loads of 2, 2 and 1. The first flies the straight line; the
// next two are moved 384 to either side and 384 back. With width 8 and two aircraft the step is 8
// * 256 / 3 = 682, so the second starts at 23168 - 682 = 22486.
TEST_F(StrikeTest, BombersFlyInFormationCarryingTheirShareOfTheBombs) {
  struct Case {
    const char* name;
    const char* carrier;
    i32 count, width;
    i32 result;
    std::vector<std::string> runs;
  } cases[] = {
      {"5 bombs at 2 an aircraft",
       "Bomber",
       5,
       0,
       1,
       {"23168,25728,512 to 25728,25728,0 Bomb x2 w0 b7 back 0",
        "22784,26112,512 to 25344,26112,0 Bomb x2 w0 b7 back 384",
        "22784,25344,512 to 25344,25344,0 Bomb x1 w0 b7 back 384"}},
      {"a wide formation spreads by width / (n + 1)",
       "Bomber",
       4,
       8,
       1,
       {"23168,25728,512 to 25728,25728,0 Bomb x2 w8 b7 back 0",
        "22486,26410,512 to 25046,26410,0 Bomb x2 w8 b7 back 682"}},
      {"no bombs still sends one aircraft", "Bomber", 0, 0, 1,
       {"23168,25728,512 to 25728,25728,0 Bomb x0 w0 b7 back 0"}},
      {"a carrier without bomb room is refused", "Glider", 3, 0, 0, {}},
  };
  for (const Case& c : cases) {
    // The fake adds to its list, so runs left from the previous case would be compared again.
    runs.runs.clear();
    // With a carrier, the two values after the count are the formation width and the number logged
    // as "b". The last three arguments are the parameter, whether to pay, and the warning event,
    // where -1 asks for none.
    EXPECT_EQ(player.LaunchStrikeFrom(kWest, kTarget, Id(c.carrier), Id("Bomb"), c.count, c.width, 7,
                                      0, 0, -1),
              c.result)
        << c.name;
    EXPECT_EQ(runs.runs, c.runs) << c.name;
  }
}

// A strike without carrier works in two stages: the launch puts entries with a countdown, a
// heading and a target into the list, and Tick later turns the due ones into projectiles and
// removes them.
TEST_F(StrikeTest, ProjectilesFallWithinTheDelayAroundTheTargetAndFireFromTheirFlightStart) {
  EXPECT_EQ(player.LaunchStrikeFrom(kWest, kTarget, -1, Id("Drop"), 3, 0, 0, 0, 0, -1), 1);
  ASSERT_EQ(player.strikes.GetSize(), 3);
  for (i32 n = 0; n < 3; ++n) {
    EXPECT_EQ(player.strikes[n].countdown, 0);
    EXPECT_EQ(player.strikes[n].target, kTarget) << "a = 0 falls on the target cell";
    // The heading is stored at launch because the start point is not kept in the entry; the flight
    // start is worked out from it when the shot is fired.
    EXPECT_EQ(player.strikes[n].byteParameter, 64);
  }
  EXPECT_TRUE(projectiles.fired.empty()) << "nothing is made at scheduling";
  // A countdown of 0 is due on the very next tick. Flight type 1 then starts 4096 straight above
  // the target, so its x and y equal the target's.
  player.Tick(0);
  EXPECT_EQ(player.strikes.GetSize(), 0);
  EXPECT_EQ(projectiles.fired,
            std::vector<std::string>(3, "Drop f1 25728,25728,4096 to 25728,25728,0 side 4"));

  projectiles.fired.clear();
  // Entries added by hand bypass the launch and its random draws. The values are countdown,
  // heading, target, record and parameter.
  player.strikes.Add(CActiveStrike{0, 64, kTarget, Id("Shell"), 0});
  player.strikes.Add(CActiveStrike{0, 64, kTarget, Id("Rocket"), 0});
  // For the low flight the parameter sets how many cells back the shot starts: 6 gives 25728 - 6 *
  // 256 = 24192. The 0 of the entry above falls under the minimum of 3 cells and gives 24960.
  player.strikes.Add(CActiveStrike{2, 64, kTarget, Id("Rocket"), 6});
  player.Tick(0);
  // Steep: 4096 / tan(44 steps) = 4096 / 1.870868 -> 2189 back along the approach; low: at
  // least 3 cells back, 1536 above the higher ground.
  EXPECT_EQ(projectiles.fired, (std::vector<std::string>{
                                   "Shell f4 23539,25728,4096 to 25728,25728,0 side 4",
                                   "Rocket f5 24960,25728,1536 to 25728,25728,0 side 4",
                               }));
  // The countdown is tested before it is lowered: the tick above took it from 2 to 1, this one
  // takes it to 0, and the next finds 0 and fires.
  player.Tick(0);
  player.Tick(0);
  ASSERT_EQ(projectiles.fired.size(), 3u) << "countdown 2 falls on the third tick";
  EXPECT_EQ(projectiles.fired[2], "Rocket f5 24192,25728,1536 to 25728,25728,0 side 4");
}

// The test repeats the generator's steps on its own copy of the seed, so it fixes the order of the
// draws as well as their ranges. A draw added, dropped or swapped in the scheduling code shifts
// every later value.
TEST_F(StrikeTest, ScatteredProjectilesDrawThreeTimesEachAndStayInsideTheBorder) {
  randomBank[kRandomGame] = 99;
  u32 bank = 99;
  EXPECT_EQ(player.ScheduleProjectileStrike(kWest, kTarget, Id("Drop"), 4, 3, 20, 5, 0), 1);
  ASSERT_EQ(player.strikes.GetSize(), 4);
  for (i32 n = 0; n < 4; ++n) {
    // The declarators are evaluated from left to right, so the delay is drawn before the radius.
    // Both limits are inclusive: a delay of 20 is taken modulo 21 and a radius of 3 modulo 4.
    const u32 delay = StepRandom(bank) % 21, radius = StepRandom(bank) % 4;
    const u8 angle = u8(StepRandom(bank) % 256);
    const CActiveStrike& s = player.strikes[n];
    EXPECT_EQ(u32(s.countdown), delay);
    // The offset is cut to whole cells before it is multiplied by 256, so a scattered target stays
    // in the middle of a cell: an offset of 2.7 cells becomes 2, that is 512 units.
    EXPECT_EQ(s.target.x, kTarget.x + i32(float(radius) * Sine(angle)) * 256);
    EXPECT_EQ(s.target.y, kTarget.y - i32(float(radius) * Cosine(angle)) * 256);
    EXPECT_EQ(s.parameter, 5u);
  }
  // Equal banks show that four projectiles took exactly twelve draws from the game's generator.
  // Other users of this bank would see different numbers if a strike drew more or fewer.
  EXPECT_EQ(randomBank[kRandomGame], bank);
  // Scheduling appends to the list, so the first four entries would otherwise be checked against
  // the border as well.
  player.strikes.RemoveAll();
  // A radius reaching past the border is clamped onto its edge.
  const CMapPos nearEdge{u16(17 * 256 + 128), u16(100 * 256 + 128), 0};
  // From cell 17 a radius of 30 can reach cell -13, which a u16 coordinate cannot hold; the clamp
  // keeps each target within cells 16 to 240.
  EXPECT_EQ(player.ScheduleProjectileStrike(kWest, nearEdge, Id("Drop"), 50, 30, 0, 0, 0), 1);
  for (i32 n = 0; n < player.strikes.GetSize(); ++n) {
    EXPECT_GE(player.strikes[n].target.CellX(), 16);
    EXPECT_LE(player.strikes[n].target.CellX(), 240);
  }
}

// A paid strike the player cannot fully afford is made smaller, and it is refused when not even
// one projectile can be bought.
TEST_F(StrikeTest, PaymentShrinksTheCountToWhatTheMoneyBuys) {
  Fund(450);
  EXPECT_EQ(player.ScheduleProjectileStrike(kWest, kTarget, Id("Shell"), 10, 0, 0, 0, 1), 1);
  // 450 buys four shells at 100, so 400 is taken and 50 remains. The same 400 is entered in both
  // statistics below.
  EXPECT_EQ(player.strikes.GetSize(), 4);
  EXPECT_EQ(player.money, 50);
  EXPECT_EQ(GetStatisticValue(player.statistics, 11, 0), 400u);
  EXPECT_EQ(GetStatisticValue(player.statistics, kStatisticMoneySpent, 0), 400u);
  EXPECT_EQ(player.ScheduleProjectileStrike(kWest, kTarget, Id("Shell"), 1, 0, 0, 0, 1), 0)
      << "nothing affordable";
  EXPECT_EQ(player.money, 50);

  Fund(25);
  // 25 buys two of the five bombs at 10. The aircraft are counted from the bombs bought, so one
  // with room for two is enough.
  EXPECT_EQ(player.LaunchStrikeFrom(kWest, kTarget, Id("Bomber"), Id("Bomb"), 5, 0, 0, 0, 1, -1), 1);
  EXPECT_EQ(player.money, 5);
  EXPECT_EQ(runs.runs.size(), 1u) << "two bombs bought, one aircraft";
  Fund(500);
  // The carrier's bomb room has to be checked before the payment; in the other order the refusal
  // would have cost 30.
  EXPECT_EQ(player.LaunchStrikeFrom(kWest, kTarget, Id("Glider"), Id("Bomb"), 3, 0, 0, 0, 1, -1), 0);
  EXPECT_EQ(player.money, 500) << "a carrier without bomb room costs nothing";
}

TEST_F(StrikeTest, LaunchRefusesBadTargetsAndValuesAndCapsTheCount) {
  struct Case {
    const char* name;
    // x and y are cells here, not map units. For a strike without carrier a is the scatter radius
    // and b the longest delay. Cell 300 must be refused before conversion, since 300 * 256 wraps
    // in a u16 to 11264, which is cell 44.
    i32 x, y, count, a, b;
  } cases[] = {
      {"in the border strip", 10, 100, 1, 0, 0},
      {"beyond the world", 300, 100, 1, 0, 0},
      {"negative count", 100, 100, -1, 0, 0},
      {"no projectiles", 100, 100, 0, 0, 0},
      {"negative radius", 100, 100, 1, -1, 0},
      {"negative delay", 100, 100, 1, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(player.LaunchStrikeWithoutCarrier(c.x, c.y, Id("Drop"), c.count, c.a, c.b, 0, 0, -1), 0)
        << c.name;
  EXPECT_EQ(player.LaunchStrikeWithoutCarrier(100, 100, -1, 1, 0, 0, 0, 0, -1), 0);
  // Walkers are a squad like Paras but lack the 0x100 in their last value, and with it the right
  // to be dropped.
  EXPECT_EQ(player.LaunchStrikeWithoutCarrier(100, 100, Id("Walkers"), 1, 0, 0, 0, 0, -1), 0);
  // Every refusal above must come before anything is scheduled.
  EXPECT_EQ(player.strikes.GetSize(), 0);
  // A huge count is cut to the limit instead of refused. Radius and delay at INT32_MAX are
  // accepted too, although the "plus one" of an inclusive range no longer fits an i32 there.
  EXPECT_EQ(player.LaunchStrikeWithoutCarrier(100, 100, Id("Drop"), 1000000000, INT32_MAX,
                                              INT32_MAX, 0, 0, -1),
            1);
  EXPECT_EQ(player.strikes.GetSize(), kMostStrikeProjectiles);
  EXPECT_EQ(player.LaunchStrikeFrom(kWest, kTarget, Id("Bomber"), Id("Bomb"), 1000000000, INT32_MAX,
                                    0, 0, 0, -1),
            1);
  // The limit applies to the bombs before they are shared out, and the division rounds up as in
  // the formation test.
  EXPECT_EQ(runs.runs.size(), size_t(kMostStrikeProjectiles + 1) / 2) << "bombs capped, 2 an aircraft";
}

// The source matters here because the heading is derived from it. For row 50 it is placed at a
// higher y, giving heading 0; for row 200 at a lower y, giving 128.
TEST_F(StrikeTest, WithoutStartBuildingOrUnitTheSourceIsOneCellTowardTheMiddleRow) {
  EXPECT_EQ(player.LaunchStrikeWithoutCarrier(100, 50, Id("Drop"), 1, 0, 0, 0, 0, -1), 1);
  EXPECT_EQ(player.strikes[0].byteParameter, 0) << "from below: heading towards -y";
  EXPECT_EQ(player.LaunchStrikeWithoutCarrier(100, 200, Id("Drop"), 1, 0, 0, 0, 0, -1), 1);
  EXPECT_EQ(player.strikes[1].byteParameter, 128);
  // The start point counts once this flag is set, whatever the coordinates hold.
  level.info.players[2].flags |= kEntryStartSet;
  level.info.players[2].startX = 100;
  level.info.players[2].startY = 20;
  EXPECT_EQ(player.LaunchStrikeWithoutCarrier(100, 200, Id("Drop"), 1, 0, 0, 0, 0, -1), 1);
  EXPECT_EQ(player.strikes[2].byteParameter, 128) << "from the start point, far north";
  level.info.players[2] = {};
}

TEST_F(StrikeTest, ASquadStrikeIsPaidAndDeliveredByAir) {
  Fund(100);
  // A squad is delivered once whatever the count, so the 0 that refuses a projectile strike is
  // accepted. With -1 as carrier the race's delivery aircraft, "Plane", flies it.
  EXPECT_EQ(player.LaunchStrikeFrom(kWest, kTarget, -1, Id("Paras"), 0, 0, 0, 0, 1, -1), 1);
  EXPECT_EQ(player.money, 20);
  EXPECT_EQ(GetStatisticValue(player.statistics, kStatisticUnitsCost, 0), 80u);
  EXPECT_EQ(GetStatisticValue(player.statistics, kStatisticMoneySpent, 0), 80u);
  ASSERT_FALSE(EconomyLog().empty());
  // A position of 0 means that the entry begins with this text.
  EXPECT_EQ(EconomyLog().back().find("Plane launch"), 0u) << EconomyLog().back();
  EXPECT_NE(EconomyLog().back().find("to 25728,25728,0 Paras drop 0"), std::string::npos)
      << EconomyLog().back();
  EconomyLog().clear();
  EXPECT_EQ(player.LaunchStrikeFrom(kWest, kTarget, -1, Id("Paras"), 0, 0, 0, 0, 1, -1), 0);
  EXPECT_TRUE(EconomyLog().empty()) << "20 does not buy a squad of 80";
}

// The warning looks at the target's block and the blocks touching it. A block is four cells wide,
// so cell 100 lies in block 25, cell 97 in block 24 and cell 108 in block 27, two away from the
// neighbour's objects.
TEST_F(StrikeTest, PlayersWithObjectsTheyCanSeeNearTheTargetAreWarned) {
  Neighbour(25, 25);
  FakeTick() = 40;
  EXPECT_EQ(player.ScheduleProjectileStrike(kWest, kTarget, Id("Shell"), 1, 0, 0, 0, 1), 0);
  EXPECT_FALSE(Warned(5)) << "no warning asked";
  // The launcher has no money, so the strike fails, yet the warning has already gone out. The call
  // above fails in the same way without naming an event.
  EXPECT_EQ(player.LaunchStrikeFrom(kWest, kTarget, -1, Id("Shell"), 1, 0, 0, 0, 1, 5), 0);
  EXPECT_TRUE(Warned(5)) << "warned before the refusal for money";

  struct Case {
    const char* name;
    // A timer that has been stamped stays stamped, so each case needs an event of its own.
    i32 event, x, y, layer;
    bool hidden;
    bool warned;
  } cases[] = {
      {"objects in a neighbouring block", 6, 103, 97, 0, false, true},
      {"two blocks away", 7, 108, 100, 0, false, false},
      {"the block hidden from him", 8, 100, 100, 0, true, false},
      {"event out of range", 19, 100, 100, 0, false, false},
      {"negative event", -5, 100, 100, 0, false, false},
      {"layer out of range", 9, 100, 100, 3, false, false},
  };
  for (const Case& c : cases) {
    hiddenBlockMap[0][25][25] = c.hidden ? u16(1u << 3) : 0;
    player.WarnPlayersNearStrike(c.event, c.x, c.y, c.layer);
    // Events outside the range have no timer to read; for those the case shows that the call
    // returns without touching the table.
    if (c.event >= 0 && c.event < kTalkEvents) {
      EXPECT_EQ(Warned(c.event), c.warned) << c.name;
    }
  }
  // The launcher gets all that earned the neighbour a warning, objects in the block and an
  // interface, so that being the launcher is the one reason left to skip him.
  cellMaps.blockPlayerMask[BlockIndex(25, 25)] |= u16(1u << 2);
  player.SetInterface(&heard);
  player.WarnPlayersNearStrike(10, 100, 100, 0);
  EXPECT_EQ(player.talkEvents.eventTimers[10], kTalkTimerStart) << "the launcher is never warned";
  // heard belongs to the derived fixture and is destroyed before the player, so it must be
  // detached first.
  player.SetInterface(nullptr);
}

TEST_F(StrikeTest, AtTheWorldsEdgeOnlyBlocksInsideCount) {
  // The world now begins at cell 64, the first cell of block 16. The target at (64, 65) lies in
  // block (16, 16), whose left neighbour, block 15, is outside.
  level.SetRectangle(64, 64, 128, 128);
  Neighbour(15, 16);
  player.WarnPlayersNearStrike(4, 64, 65, 0);
  EXPECT_FALSE(Warned(4)) << "block 15 lies outside the world";
  cellMaps.blockPlayerMask[BlockIndex(17, 16)] |= u16(1u << 3);
  player.WarnPlayersNearStrike(4, 64, 65, 0);
  EXPECT_TRUE(Warned(4));
}

// An id comes from a counter that grows with each accepted strike, so the id of a removed entry is
// not given out again and a stale id cannot reach a newer strike.
TEST_F(StrikeTest, CallableStrikesKeepTheirIdsAndUseChargesOnlyOnSuccess) {
  EXPECT_EQ(player.AddStrike(Id("Drop"), -1, 1, 0, 0, 0, 0, nullptr, -1, 2), 0);
  EXPECT_EQ(player.AddStrike(Id("Drop"), -1, 1, 0, 0, 0, 0, nullptr, -1, 2), 1);
  player.RemoveStrike(0);
  EXPECT_EQ(player.AddStrike(Id("Drop"), -1, 1, 0, 0, 0, 0, nullptr, -1, 2), 2);
  // The 1 asks for removal when used up. With no charges such an entry would be finished from the
  // start, so it is refused, while line for line the same strike without removal is accepted
  // below.
  EXPECT_EQ(player.AddStrike(Id("Drop"), -1, 1, 0, 0, 0, 1, nullptr, -1, 0), -1);
  EXPECT_EQ(player.AddStrike(-1, -1, 1, 0, 0, 0, 0, nullptr, -1, 1), -1);
  EXPECT_EQ(player.strikeSupplyCounter, 3) << "refusals take no id";

  const i32 empty = player.AddStrike(Id("Drop"), -1, 1, 0, 0, 0, 0, nullptr, -1, 0);
  EXPECT_EQ(empty, 3);
  player.CallStrike(empty, 100, 100, 0);
  EXPECT_EQ(player.strikes.GetSize(), 0) << "no charges, no call";
  player.AddStrikeCharges(empty, 1);
  player.CallStrike(empty, 100, 100, 1);
  EXPECT_EQ(player.strikes.GetSize(), 0) << "layer 1 uses nothing";
  EXPECT_EQ(player.GetStrikeCharges(empty), 1);

  const i32 once = player.AddStrike(Id("Shell"), -1, 1, 0, 0, 0, 1, nullptr, -1, 1);
  Fund(0);
  // Cell 10 lies in the border strip, so the launch fails. A charge is taken after a successful
  // launch, and this entry, which is removed at zero charges, must still be there for the order.
  player.CallStrike(once, 10, 100, 0);
  EXPECT_EQ(player.GetStrikeCharges(once), 1) << "a failed call keeps its charge";
  COrder order(kOrderCallStrike);
  // The order names the strike by its id, not by its place in the list, and its first point holds
  // cells.
  order.parameter = u32(once);
  order.firstPoint[0] = 100, order.firstPoint[1] = 100;
  player.ExecuteOrder(&order);
  // The player has nothing and a shell costs 100: a callable strike is limited by its charges, not
  // by money.
  EXPECT_EQ(player.strikes.GetSize(), 1) << "a called strike costs nothing";
  EXPECT_EQ(player.FindStrike(once), -1) << "used up and removed";
  // An id that is no longer in the list reports 0 charges, so callers cannot tell a removed strike
  // from an empty one by this value.
  EXPECT_EQ(player.GetStrikeCharges(once), 0);
  // FindStrike returns a place in the list. Ids 1, 2 and 3 are left, so id 3 is found at place 2.
  EXPECT_EQ(player.FindStrike(empty), 2);

  const i32 kept = player.AddStrike(Id("Shell"), -1, 1, 0, 0, 0, 0, nullptr, -1, 1);
  order.parameter = u32(kept);
  player.ExecuteOrder(&order);
  EXPECT_EQ(player.strikes.GetSize(), 2);
  EXPECT_NE(player.FindStrike(kept), -1) << "an entry not removed when used up stays";
  EXPECT_EQ(player.GetStrikeCharges(kept), 0);
}

}  // namespace
