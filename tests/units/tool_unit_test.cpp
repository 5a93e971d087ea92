// The tool unit: repairing a friendly target through the work states, refusing targets it may
// not work on, the abilities it offers, and its stream form.
#include "units/tool_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "buildings/building.h"
#include "buildings/building_fixture.h"
#include "core/archive_stream.h"
#include "support/saved_bytes.h"
#include "support/tool_unit_form.h"
#include "tool_records.h"
#include "unit_fixture.h"
#include "units/tool_animation.h"

namespace {

using namespace testing_support;

// Drives a tool unit through its work states and checks which targets it accepts, what it offers
// the player and how it is saved. Fixer places a unit with a chosen tool, StartWorkOn either
// enters kToolApproach or leaves the unit idle, and RunStates calls Behave and records the path
// from there. Fixers start on the same cell of one world, so the tests that loop over tools remove
// their units before the next round. The stream test places nothing and compares saved bytes with
// a form built by hand.
constexpr i32 kFixerX = 10, kFixerY = 10;

class ToolUnitTest : public UnitTest {
 protected:
  ToolUnitTest() {
    classes.Add<CToolUnit>(kClassToolUnit).Add<CTool>(kClassTool).Add<CBuilding>(kClassBuilding);
    // Red's own bit goes into its friend mask, as the targets to be repaired belong to red too.
    red.friendMask |= red.GetPlayerBit();
    ParRecord fixer = UnitRecordOf("Fixer", kGroundMovement);
    fixer.fields[0] = Num(kClassToolUnit);
    ParRecord shed = BuildingRecord("Shed", kBuildingMoneySource);
    ParRecord flyer = UnitRecordOf("FlyingFixer", kFlyingMovement);
    flyer.fields[0] = Num(kClassToolUnit);
    // The tools differ in their ability bits and in whether they aim: Aimer has the ability of
    // Wrench but lacks kToolNeedsNoAim, and Blank has no ability at all.
    LoadUnitRecords({fixer, shed, flyer, ToolRecord("Wrench", kToolAbility1 | kToolNeedsNoAim),
                     ToolRecord("Spanner", kToolAbility2 | kToolNeedsNoAim),
                     ToolRecord("Blank", 0), ToolRecord("Aimer", kToolAbility1)});
  }
  // The unit is left standing in the world, and a caller that reuses the cell has to remove it.
  // The tool goes into weapon slot 1 before FindTool runs, since that is where the unit finds it.
  CToolUnit* Fixer(const char* toolRecord, const char* unitRecord = "Fixer") {
    auto* unit = static_cast<CToolUnit*>(Place(unitRecord, &red, kFixerX, kFixerY));
    auto* tool = new CTool;
    EXPECT_TRUE(tool->InitFromRecord(GetRecordIdByName(toolRecord)));
    tool->turnRate = 0x80;
    tool->fullCircle = 1;
    unit->weapons[1].Reset(tool);
    // Gives back the creating reference; the slot's own keeps the tool alive.
    tool->Release();
    unit->FindTool();
    EXPECT_EQ(unit->tool.Get(), tool);
    unit->crewFlags |= kCrewCanDrive;
    return unit;
  }
  // The states the unit passes through, each once, until it is idle again.
  static std::vector<i32> RunStates(CToolUnit& unit, i32 ticks = 200) {
    // The list opens with the current state and grows when the state differs from the last entry,
    // so a state entered again later is listed again. If the ticks run out first, the list does
    // not end in kStateIdle.
    std::vector<i32> states{unit.GetState()};
    for (i32 tick = 0; tick < ticks && unit.GetState() != kStateIdle; ++tick) {
      unit.Behave();
      if (unit.GetState() != states.back()) states.push_back(unit.GetState());
    }
    return states;
  }
};

TEST_F(ToolUnitTest, ARepairRunsTheWorkStatesAndReleasesTheRepairedTarget) {
  CToolUnit* fixer = Fixer("Wrench");
  CUnit* tank = Place("Tank", &red, kFixerX + 1, kFixerY);
  // One point is missing and a repair adds 10, so the check against the maximum below also shows
  // that the repair does not overshoot.
  tank->SetHitPoints(u16(tank->GetMaxHitPoints() - 1));
  EXPECT_EQ(fixer->CanWorkOn(tank), 1);
  fixer->StartWorkOn(tank);
  ASSERT_EQ(fixer->GetState(), kToolApproach);
  EXPECT_EQ(fixer->workEngaged, 1);
  EXPECT_EQ(fixer->IsWorking(), 1);
  // The fixer has not been faced towards the tank beforehand, so the path includes the turn.
  EXPECT_EQ(RunStates(*fixer), (std::vector<i32>{kToolApproach, kToolTurnThenAim, kToolAim,
                                                 kToolStarting, kToolWorking, kToolReturnThenIdle,
                                                 kStateIdle}));
  EXPECT_EQ(tank->GetHitPoints(), tank->GetMaxHitPoints());
  EXPECT_EQ(fixer->workTarget.Get(), nullptr);
  EXPECT_EQ(fixer->flagByte & kToolWorkingFlag, 0);
  EXPECT_NE(fixer->tool->toolFlags & kToolTurningHome, 0) << "the tool goes home";
}

TEST_F(ToolUnitTest, AMovedTargetIsReAimedOnlyWhenTheToolAims) {
  for (const char* toolRecord : {"Aimer", "Wrench"}) {
    const bool aims = toolRecord[0] == 'A';
    CToolUnit* fixer = Fixer(toolRecord);
    CUnit* tank = Place("Tank", &red, kFixerX + 1, kFixerY);
    // Enough damage that the tank still needs work after it has moved.
    tank->SetHitPoints(1);
    // Already facing the way the aim asks, so the unit need not turn.
    fixer->angles.values[0] = u8(tank->GetDirectionToCell(kFixerX, kFixerY) & 0xE0);
    fixer->StartWorkOn(tank);
    // The limit keeps a unit that gets stuck from hanging the test; the assertion after the loop
    // then reports it.
    for (i32 tick = 0; tick < 200 && fixer->GetState() != kToolWorking; ++tick) fixer->Behave();
    ASSERT_EQ(fixer->GetState(), kToolWorking) << toolRecord;
    // The tank stays next to the fixer but in another direction, so it is the aim and not the
    // reach that is lost.
    tank->position.x = u16(kFixerX << 8 | 128);
    tank->position.y = u16((kFixerY + 1) << 8 | 128);
    // Thirty ticks, not the default 200, because the Wrench is expected to be still working when
    // they end.
    std::vector<i32> states = RunStates(*fixer, 30);
    const bool reaimed = std::find(states.begin(), states.end(), kToolReturnThenApproach) != states.end();
    EXPECT_EQ(reaimed, aims) << toolRecord;
    if (aims) {
      auto at = std::find(states.begin(), states.end(), kToolReturnThenApproach);
      // Makes sure a state follows before the next line reads it.
      ASSERT_NE(at + 1, states.end());
      EXPECT_EQ(*(at + 1), kToolApproach);
    } else {
      EXPECT_EQ(fixer->GetState(), kToolWorking) << "works on while next to it";
      EXPECT_GT(tank->GetHitPoints(), 1);
    }
    // Work is stopped and both units are removed so that the second tool starts on free cells.
    fixer->StopCommand();
    fixer->Remove(0, nullptr);
    tank->Remove(0, nullptr);
  }
}

TEST_F(ToolUnitTest, TargetsItMayNotWorkOnAreRefused) {
  CToolUnit* fixer = Fixer("Wrench");
  CToolUnit* builder = Fixer("Blank");
  CUnit* hostile = Place("Tank", &blue, kFixerX + 1, kFixerY);
  CUnit* whole = Place("Tank", &red, kFixerX - 1, kFixerY);
  CUnit* far = Place("Tank", &red, kFixerX + 5, kFixerY);
  // Both are damaged, so their refusal cannot come from having nothing to repair; the whole tank
  // is left undamaged for that case.
  for (CUnit* target : {hostile, far}) target->SetHitPoints(1);
  struct Case {
    CToolUnit* unit;
    CGeneric* target;
    const char* why;
  };
  const Case cases[] = {
      {fixer, hostile, "hostile"}, {fixer, whole, "undamaged"}, {fixer, fixer, "itself"},
      {fixer, far, "out of reach"}, {builder, whole, "a tool without abilities"},
  };
  for (const Case& c : cases) {
    c.unit->StartWorkOn(c.target);
    // A refusal must leave no trace: no state, no engagement and no target held.
    EXPECT_EQ(c.unit->GetState(), kStateIdle) << c.why;
    EXPECT_EQ(c.unit->workEngaged, 0) << c.why;
    EXPECT_EQ(c.unit->workTarget.Get(), nullptr) << c.why;
  }
  EXPECT_EQ(fixer->CanWorkOn(nullptr), 0);
  EXPECT_EQ(fixer->CanWorkFrom(hostile, -1, 300, 0), 0) << "outside the world";
}

TEST_F(ToolUnitTest, TheAbilitiesGiveTheInterfaceEntriesAndTheCommands) {
  struct Case {
    const char* tool;
    std::vector<i32> entries;
    i32 commands;
  };
  const Case cases[] = {
      {"Wrench", {8, 9, 11}, 1},
      {"Spanner", {18, 19, 26, 27}, 1},
      {"Blank", {}, 0},
  };
  for (const Case& c : cases) {
    CToolUnit* fixer = Fixer(c.tool);
    // Entry n sits at index n + 1, so entry 27 is table[28]. The table starts zeroed, and a 6
    // marks an entry as offered.
    u32 table[41] = {};
    fixer->FillInterfaceTable(table);
    // Goes through the entries of both abilities for each tool, so an entry offered by the wrong
    // tool fails as well.
    for (i32 entry : {8, 9, 11, 18, 19, 26, 27}) {
      const bool offered = std::find(c.entries.begin(), c.entries.end(), entry) != c.entries.end();
      EXPECT_EQ(table[entry + 1] == 6, offered) << c.tool << " " << entry;
    }
    // Either ability makes both commands available: Wrench has the first ability alone and still
    // offers kCommandToolSecond.
    EXPECT_EQ(fixer->IsCommandAvailable(kCommandToolRepair), c.commands) << c.tool;
    EXPECT_EQ(fixer->IsCommandAvailable(kCommandToolSecond), c.commands) << c.tool;
    EXPECT_EQ(fixer->IsCommandAvailable(kCommandLand), 0) << "a ground unit does not land";
    fixer->Remove(0, nullptr);
  }
}

TEST_F(ToolUnitTest, AFlyingToolUnitWorksFromAboveItsTargetAndNeverOnALandedAircraft) {
  CToolUnit* flyer = Fixer("Wrench", "FlyingFixer");
  CToolUnit* walker = Fixer("Wrench");
  CUnit* tank = Place("Tank", &red, 20, 20);
  tank->SetHitPoints(1);
  struct Case {
    // The tank stands at (20, 20): on its cell the flier can work, one cell away the walker can,
    // and two cells away neither can.
    i32 x, y;
    i32 flying, ground;
  } cases[] = {{20, 20, 1, 0}, {21, 20, 0, 1}, {20, 19, 0, 1}, {22, 20, 0, 0}};
  // Writes the position without placing the unit again, which is enough for IsAtWorkTarget here.
  const auto standAt = [](CUnit& unit, i32 x, i32 y) {
    unit.position.x = u16(x << 8 | 128);
    unit.position.y = u16(y << 8 | 128);
  };
  for (const Case& c : cases) {
    standAt(*flyer, c.x, c.y);
    standAt(*walker, c.x, c.y);
    EXPECT_EQ(flyer->IsAtWorkTarget(tank), c.flying) << c.x << "," << c.y;
    EXPECT_EQ(walker->IsAtWorkTarget(tank), c.ground) << c.x << "," << c.y;
  }
  EXPECT_EQ(flyer->IsCommandAvailable(kCommandLand), 1);
  EXPECT_EQ(walker->IsCommandAvailable(kCommandLand), 0);
  // Called for its effect: it works out the shared point, from which the next line reads Y.
  flyer->GetWorkPositionX(tank);
  EXPECT_EQ(flyer->GetWorkPositionY(tank), 20) << "a flier's work point is the target's own cell";

  CUnit* copter = Place("Copter", &red, 30, 30);
  copter->SetHitPoints(1);
  // With no air levels the copter counts as landed. The flier is then put on its cell and the
  // walker beside it, the spots that suited them for the tank, so the refusals come from the
  // landing alone.
  copter->airLevels = 0;
  ASSERT_EQ(copter->IsLanded(), 1);
  standAt(*flyer, 30, 30);
  standAt(*walker, 31, 30);
  EXPECT_EQ(flyer->IsAtWorkTarget(copter), 0) << "landed";
  EXPECT_EQ(walker->IsAtWorkTarget(copter), 0) << "landed";
  copter->airLevels = 1;
  EXPECT_EQ(flyer->IsAtWorkTarget(copter), 1) << "in the air";
}

TEST_F(ToolUnitTest, StopWorkWindsTheStatesDown) {
  CToolUnit* fixer = Fixer("Wrench");
  struct Case {
    i32 from, to;
  };
  // States from before the tool has started go to kToolEnd or finish their turn, while the later
  // ones go through kToolReturnThenIdle. An idle unit stays idle.
  const Case cases[] = {{kToolApproach, kToolEnd},         {kToolAim, kToolEnd},
                        {kToolTurnThenAim, kToolTurnThenIdle}, {kToolStarting, kToolReturnThenIdle},
                        {kToolWorking, kToolReturnThenIdle},  {kToolReturnThenApproach, kToolReturnThenIdle},
                        {kStateIdle, kStateIdle}};
  for (const Case& c : cases) {
    fixer->SetState(c.from);
    // Each case forces the state without engagement, so StopWork has no return to set up. The 5 in
    // framesLeft is a marker that would change if it did.
    fixer->workEngaged = 0;
    fixer->tool->framesLeft = 5;
    fixer->StopWork(0);
    EXPECT_EQ(fixer->GetState(), c.to) << c.from;
    EXPECT_EQ(fixer->tool->framesLeft, 5) << "no return set up without engagement " << c.from;
  }
}

TEST_F(ToolUnitTest, TheStreamFormAddsTheWorkFieldsAndALoadResumesThem) {
  // Made but not placed, so no map or grid is involved. The owner is cleared before saving.
  auto* fixer = static_cast<CToolUnit*>(Make("Fixer", &red));
  fixer->player = nullptr;
  fixer->SetState(kToolWorking);
  fixer->workEngaged = 1;
  // A negative countdown shows that its sign survives the 16-bit form.
  fixer->workCountdown = -2;
  fixer->targetCell = {3, 4, 1};
  fixer->aimDirection = 0x55;
  fixer->reaimNeeded = 7;
  ToolUnitForm form;
  // The qualified call saves just the CUnit part, so the form spells out no more than the fields
  // the tool unit adds. It has to follow SetState, or the two states would differ.
  form.unit = SavedBytes([&](CArchiveStream& s) { fixer->CUnit::Save(s); });
  form.workEngaged = 1;
  form.workCountdown = -2;
  form.targetCell[0] = 3, form.targetCell[1] = 4, form.targetCell[2] = 1;
  form.aimDirection = 0x55;
  form.reaimNeeded = 7;
  const std::vector<u8> bytes = SaveObject(fixer);
  EXPECT_EQ(bytes, FirstReference(1, kClassToolUnit, BuildToolUnitData(form)));

  CToolUnit* loaded = LoadObject<CToolUnit>(bytes, kClassToolUnit);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetState(), kToolWorking);
  EXPECT_EQ(loaded->workCountdown, -2);
  EXPECT_EQ(loaded->targetCell.y, 4);
  EXPECT_EQ(loaded->reaimNeeded, 7);
  // Saving the loaded unit again must give the same bytes, which also covers fields not compared
  // one by one.
  EXPECT_EQ(SaveObject(loaded), bytes);
  loaded->Release();

  // Only the low 16 bits of the countdown are kept; a target of another class reads as null.
  form.workCountdown = 0x12345;
  form.workTarget = FirstReference(2, kClassTool, {});
  u32 state = 0;
  CToolUnit* damaged = LoadObject<CToolUnit>(FirstReference(1, kClassToolUnit, BuildToolUnitData(form)),
                                             kClassToolUnit, &state);
  EXPECT_NE(state, u32(kStreamGood));
  // The load may give a unit or null after the bad reference; if there is a unit, its target must
  // be null.
  if (damaged) {
    EXPECT_EQ(damaged->workTarget.Get(), nullptr);
    damaged->Release();
  }
  // A null target makes the form valid again, leaving the wide countdown as the one thing under
  // test.
  form.workTarget = NullReference();
  CToolUnit* wide = LoadObject<CToolUnit>(FirstReference(1, kClassToolUnit, BuildToolUnitData(form)),
                                          kClassToolUnit);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->workCountdown, 0x2345);
  wide->Release();
}

}  // namespace
