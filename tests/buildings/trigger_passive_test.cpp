// Trigger passives: when they look, what they find on their cell and their stream form.
#include <gtest/gtest.h>

#include "buildings/passives/trigger_passive.h"
#include "mission_fixture.h"
#include "support/mission_form_writer.h"

namespace {

using namespace testing_support;

// Checks when a trigger looks at its cell and which objects there set it off. The timing tests put
// a trigger on a cell, add an object or mark the occupancy grid by hand, and tick the trigger
// until it leaves the map, where a result of 0 means that it was still standing at the limit. The
// trigger's countdown carries over between such runs, so a second run in one test goes on where
// the first ended.
class TriggerTest : public MissionTest {
 protected:
  TriggerTest() {
    LoadRecords(0, {MissionPassiveRecord("Trigger", kClassSimpleTriggerPassive, 0),
                    MissionPassiveRecord("Bridge", kClassPassive, kPassiveWideBridge),
                    MissionPassiveRecord("Ghost", kClassPassive, kPassiveNotSolid),
                    MissionPassiveRecord("Rock", kClassPassive, 0), VictimRecord("Tank", 100, 1),
                    VictimRecord("Big", 100, 1)});
  }
  CSimpleTriggerPassive* Trigger(i32 x, i32 y) {
    auto* trigger = Make<CSimpleTriggerPassive>("Trigger");
    trigger->PlaceAtCell(x, y, 0, 0, 1);
    return Keep(trigger);
  }
  CPassive* Passive(const char* record, i32 x, i32 y) {
    auto* passive = Make<CPassive>(record);
    passive->PlaceAtCell(x, y, 0, 0, 1);
    return Keep(passive);
  }
};

TEST_F(TriggerTest, AUnitOnTheCellIsFoundOnTheNinthTick) {
  CSimpleTriggerPassive* trigger = Trigger(5, 5);
  Put("Tank", &blue, 5, 5);
  EXPECT_EQ(TicksUntilOffMap(*trigger, 20), 9);
}

TEST_F(TriggerTest, AMarkedCellWithoutATakerIsLookedAtFiveTicksLater) {
  CSimpleTriggerPassive* trigger = Trigger(5, 5);
  SetOccupancyKind(5, 5, 0, 1);
  EXPECT_EQ(TicksUntilOffMap(*trigger, 9), 0);
  Put("Tank", &blue, 5, 5);
  // The look on the ninth tick found the mark but no taker, so the next one comes 5 ticks on, at
  // tick 14 in all, and not after another full nine.
  EXPECT_EQ(TicksUntilOffMap(*trigger, 20), 5);
}

TEST_F(TriggerTest, ASquadOnAnUnmarkedCellIsFoundThroughTheOccupancyGrid) {
  CSimpleTriggerPassive* trigger = Trigger(6, 6);
  Put("Tank", &blue, 6, 6, kClassHumanSquad);
  SetOccupancyKind(6, 6, 0, kOccupancyFree);
  EXPECT_EQ(TicksUntilOffMap(*trigger, 9), 0) << "nothing counted on the cell";
  cellMaps.squadPresence[0][CellIndex(6, 6)] = 1;
  // After a look that finds nothing counted the full wait starts again, so the answer is 9 and not
  // the 5 of a marked cell.
  EXPECT_EQ(TicksUntilOffMap(*trigger, 9), 9);
}

TEST_F(TriggerTest, AOneCellObjectSetsItOffWithin192FineUnits) {
  for (i32 away : {192, 193}) {
    CSimpleTriggerPassive* trigger = Trigger(5, 6);
    TVictim* tank = Put("Tank", &blue, 5, 5);
    // Cells are 256 units wide: 192 less than the centre at 1664 gives 1472, which is still in row
    // 5, so only the distance differs between the two cases.
    tank->position.y = u16(trigger->position.y - away);
    SetOccupancyKind(5, 6, 0, 1);
    EXPECT_EQ(TicksUntilOffMap(*trigger, 9) == 9, away == 192) << away;
    tank->Remove(1, nullptr);
    if (trigger->IsInBlockGrid()) trigger->Remove(1, nullptr);
  }
}

TEST_F(TriggerTest, BridgesAircraftAloftAndObjectsThatAreNotSolidNeverSetItOff) {
  struct Case {
    const char* what;
    const char* passive;
    i32 aircraft, landed;
    bool setsOff;
  };
  const Case cases[] = {
      {"a bridge piece", "Bridge", 0, 0, false},
      {"a passive that is not solid", "Ghost", 0, 0, false},
      {"a solid passive", "Rock", 0, 0, true},
      {"an aircraft aloft", nullptr, 1, 0, false},
      {"a landed aircraft", nullptr, 1, 1, true},
  };
  for (const Case& c : cases) {
    CMapObject* object = nullptr;
    if (c.passive) {
      object = Passive(c.passive, 7, 7);
    } else {
      TVictim* plane = Put("Tank", &blue, 7, 7);
      plane->aircraft = c.aircraft;
      // With aircraft set, 0 in this field makes the trigger pass the object over and 1 lets it go
      // off.
      plane->flying = c.landed;
      object = plane;
    }
    CSimpleTriggerPassive* trigger = Trigger(7, 7);
    SetOccupancyKind(7, 7, 0, 1);
    EXPECT_EQ(TicksUntilOffMap(*trigger, 9) == 9, c.setsOff) << c.what;
    object->Remove(1, nullptr);
    if (trigger->IsInBlockGrid()) trigger->Remove(1, nullptr);
  }
}

TEST_F(TriggerTest, TheStreamFormAddsTheCountdownToThePassive) {
  CSimpleTriggerPassive* trigger = Trigger(9, 9);
  trigger->Tick(0);
  trigger->Tick(0);
  trigger->lastDamageTick = 77;
  TriggerForm form;
  form.lastDamageTick = 77;
  // Two ticks leave 6; the seventh tick from here is the ninth in all, the one on which a trigger
  // looks.
  form.checkCountdown = 6;
  EXPECT_EQ(BytesAfterMapObject(*trigger), BuildTriggerData(form));
}

}  // namespace
