// Animation phases of the construction unit on a mesh with frames: end ranges that run
// backwards, and the work effects that road and terrain work carry until the end animation.
#include <gtest/gtest.h>

#include "buildings/effect_fixture.h"
#include "build_robot_fixture.h"
#include "effects/attached_effect.h"
#include "gamedata/record_entry.h"
#include "units/unit_record.h"

namespace {

using namespace testing_support;

// More than the highest frame number used in the cases below, which is 6.
constexpr i32 kWorkFrames = 8;
constexpr i32 kEffectSlot = 46;  // the first work effect; the second slot stays undefined

// The robot's mesh: frames on the work track, one work-effect point.
class TWorkMesh : public FakeMesh {
 public:
  TWorkMesh() : FakeMesh("Small") {}
  // Only track 2 has several frames; the others report a single one.
  u16 GetTrackFrameCount(i32 track) const override { return track == 2 ? kWorkFrames : 1; }
};

class BuildRobotAnimationTest : public BuildRobotTest {
 protected:
  BuildRobotAnimationTest() {
    // A reference to the map's entry, so the assignment below replaces the mesh that is found by
    // this name. The old mesh is released first, as its pointer is overwritten.
    FakeMesh*& small = FakeMeshes()["Small"];
    if (small) small->Release();
    small = new TWorkMesh;
    MeshHooks().point = [](const FakeMesh&, i32 point, u8) {
      return point == kEffectSlot ? CMeshPoint{40, -20, 16} : CMeshPoint{};
    };
    // The effect's group has to be in the list before LoadGroups, or "Dust" would have no record
    // id to look up.
    extraGroups.push_back(ParGroup{0, kClassEffect, {EffectRecord("Dust", kClassAttachedEffect, {{46, 1000}})}});
    LoadGroups();
  }
  // Changes the loaded record and not one robot, so a value stays for later rounds until it is set
  // again.
  static void SetRobotValue(i32 index, u32 value) {
    GetMutableRecordEntry(GetRecordIdByName("Robot"))->SetValue(index, value);
  }
  // The third animation counter, which the work phases drive.
  static i32 Frame(const CBuildRobot& robot) { return robot.extraValues[1]; }
};

TEST_F(BuildRobotAnimationTest, EndRangesBelowTheirFirstFrameRunBackwardsOneFramePerTick) {
  // The group picks the set of ranges a job uses: building 0, wall 1, road 2, and both terrain
  // jobs 3. The last two rows cover a range of a single frame and one that runs forwards.
  struct Case {
    u16 kind = 0;
    i32 group = 0;
    i32 first = 0, last = 0;
  } cases[] = {{kJobBuilding, 0, 6, 4}, {kJobWall, 1, 4, 2}, {kJobRoad, 2, 3, 2},
               {kJobTrench, 3, 3, 1}, {kJobFlatTerrain, 3, 5, 5}, {kJobTrench, 3, 1, 6}};
  for (const Case& c : cases) {
    // Each group holds three ranges of two values, and the end range is the third. For the road,
    // group 2, the offset is 2 * (3 * 2 + 2) = 16 for the first frame and 17 for the last.
    const i32 range = kBuildRobotValueFrameRanges + 2 * (3 * c.group + 2);
    SetRobotValue(range, u32(c.first));
    SetRobotValue(range + 1, u32(c.last));
    CBuildRobot* robot = Robot(20, 20);
    robot->buildKind = c.kind;
    robot->BeginEndAnimation();
    // Equal ends count as backwards, with a step of -1 and no ticks to run.
    const i32 step = c.last <= c.first ? -1 : 1;
    EXPECT_EQ(robot->animStep, step) << c.first << ".." << c.last;
    EXPECT_EQ(robot->animTicks, std::abs(c.last - c.first)) << c.first << ".." << c.last;
    EXPECT_EQ(Frame(*robot), c.first);
    robot->SetState(kRobotEndThenIdle);
    std::vector<i32> frames;
    // The limit keeps a phase that does not end from hanging the test.
    while (robot->GetState() == kRobotEndThenIdle && frames.size() < 20) {
      robot->Behave();
      frames.push_back(Frame(*robot));
    }
    std::vector<i32> expected;
    // The first frame is already set, so the list starts one step on: 6 to 4 gives 5, 4 and then 4
    // again for the closing tick. A single frame of 5 gives just that closing 5.
    for (i32 f = c.first + step; f != c.last + step && c.first != c.last; f += step) expected.push_back(f);
    expected.push_back(c.last);  // the tick that ends the phase leaves the frame
    EXPECT_EQ(frames, expected) << c.first << ".." << c.last;
    EXPECT_EQ(robot->GetState(), kStateIdle);
    // Clears the cell, since the next round puts its robot on the same one.
    robot->Remove(0, nullptr);
  }
}

TEST_F(BuildRobotAnimationTest, RoadAndTerrainWorkCarryTheWorkEffectsUntilTheEndAnimation) {
  SetRobotValue(kBuildRobotValueWorkEffect, u32(GetRecordIdByName("Dust")));
  // A bridge job shows effects here only with its start ramp pending; the narrow bridge has none
  // pending and shows none.
  struct Case {
    u16 kind = 0;
    bool ramp = false;
    bool effects = false;
  } cases[] = {{kJobRoad, false, true},       {kJobTrench, false, true},        {kJobFlatTerrain, false, true},
               {kJobWideBridge, true, true},  {kJobNarrowBridge, false, false}, {kJobWall, false, false},
               {kJobBuilding, false, false}};
  for (const Case& c : cases) {
    CBuildRobot* robot = Robot(20, 20);
    robot->buildKind = c.kind;
    robot->startRampPending = c.ramp;
    robot->angles.values[0] = 64;
    robot->BeginWorkAnimation();
    EXPECT_FALSE(robot->workEffects[1]) << "no second point on the mesh";
    // A reference of the test's own keeps the effect alive after the robot lets go of it, so that
    // its phase can still be read.
    CRefPtr<CAttachedEffect> effect = robot->workEffects[0];
    ASSERT_EQ(bool(effect), c.effects) << c.kind;
    if (effect) {
      EXPECT_EQ(effect->recordId, GetRecordIdByName("Dust"));
      EXPECT_EQ(effect->attachedTarget.Get(), robot);
      EXPECT_EQ(effect->position, (CMapPos{u16(robot->position.x + 40), u16(robot->position.y - 20),
                                           u16(robot->position.z + 16)}));
      // Turned half a circle from the robot and wrapped into range: 64 - 128 = -64, and 256 more
      // gives 192.
      EXPECT_EQ(effect->angles.values[0], 64 - 128 + 256);
      EXPECT_EQ(effect->GetVisibleMask(), robot->GetVisibleMask());
      EXPECT_NE(effect->emitterPhase, kPhaseFinished);
    }
    // Called a second time without an end in between. Jobs without effects must still have none
    // afterwards.
    robot->BeginWorkAnimation();
    if (effect) {
      EXPECT_EQ(effect->emitterPhase, kPhaseFinished) << "a new cycle replaces the effect";
      EXPECT_NE(robot->workEffects[0].Get(), effect.Get());
      effect = robot->workEffects[0];
    }
    robot->BeginEndAnimation();
    EXPECT_FALSE(robot->workEffects[0]) << c.kind;
    if (effect) {
      EXPECT_EQ(effect->emitterPhase, kPhaseFinished) << c.kind;
    }
    robot->Remove(0, nullptr);
  }
  // Changes the record before a new robot is made; the job is one that would otherwise carry an
  // effect.
  SetRobotValue(kBuildRobotValueWorkEffect, testing_support::kNoRecord);
  CBuildRobot* plain = Robot(20, 20);
  plain->buildKind = kJobRoad;
  plain->BeginWorkAnimation();
  EXPECT_FALSE(plain->workEffects[0]) << "a record without a work effect";
}

}  // namespace
