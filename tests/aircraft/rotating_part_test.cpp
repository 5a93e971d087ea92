// The rotating part: its turn, the blocks its act reaches and passes over, the carrier-only
// radius, and its stream form; the tool's abilities, its turn home and its stream form.
#include "aircraft_fixture.h"

#include "gamedata/circle_spans.h"
#include "players/hidden_blocks.h"
#include "support/aircraft_form_writer.h"

namespace testing_support {
namespace {

ParRecord PartRecord(const std::string& name, u32 classId, u32 area, i32 radius, u32 step) {
  ParRecord record = CrewRecord(name, classId, 30, {});
  record.fields[kRotatingValueAreaFlags] = Num(area);
  // Record fields are unsigned here, so a radius of -1 goes in as 0xFFFFFFFF and has to come back
  // as -1 when the part reads it.
  record.fields[kRotatingValueRadius] = Num(u32(radius));
  record.fields[kRotatingValueTurnStep] = Num(step);
  record.fields[kRotatingValueExperience] = Num(5);
  record.fields[kRotatingValueRegeneration] = Num(0x23);
  return record;
}

class RotatingPartTest : public AircraftTest {
 protected:
  RotatingPartTest() {
    // The span table must exist before a part acts, as it gives the blocks within a radius. The
    // hidden block map is global, so it is cleared here and again in the destructor, or a covered
    // block would carry over into another test.
    BuildCircleSpanTable();
    std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
    std::vector<ParRecord> records = {VehicleRecord("Post", kClassOwnedObject)};
    // The number in the name is the radius plus one: Dish0 has radius -1, Dish1 has 0 and Dish3
    // has 2.
    for (i32 radius = -1; radius <= 2; ++radius)
      records.push_back(PartRecord("Dish" + std::to_string(radius + 1), kClassRotatingSubObject,
                                   kAreaExperienceToFriends | kAreaRevealOthers, radius, 3));
    // The radius of 99 is far too large on purpose; the part must cut it down to
    // kRotatingMaxRadius.
    records.push_back(PartRecord("Wide", kClassRotatingSubObject, kAreaExperienceToFriends, 99, 3));
    ParRecord tool = CrewRecord("Wrench", kClassTool, 30, {});
    tool.fields[18] = Num(8);
    records.push_back(tool);
    // Tool0 to Tool3 carry each combination of the two ability bits.
    for (u32 bits = 0; bits < 4; ++bits) {
      ParRecord abilities = CrewRecord("Tool" + std::to_string(bits), kClassTool, 30, {});
      abilities.fields[kToolValueAbilities] = Num(bits);
      records.push_back(abilities);
    }
    LoadFleet(std::move(records));
  }
  ~RotatingPartTest() override { std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap); }

  // The part is created without an owner or a carrier and handed to the fixture's list. A test
  // that needs a carrier sets ownerObject itself.
  template <class T>
  T* Part(const std::string& record) {
    CGeneric* part = CreateObjectFromRecord(GetRecordIdByName(record.c_str()), nullptr, 1);
    EXPECT_NE(part, nullptr) << record;
    flying.push_back(part);
    return static_cast<T*>(part);
  }
  // One post of red's in each block of the 7 x 7 blocks around block (8, 8), the carrier in
  // the middle one.
  COwnedObject* FillBlocks(CObjectOwner* owner = nullptr) {
    COwnedObject* carrier = nullptr;
    for (i32 by = 5; by <= 11; ++by)
      for (i32 bx = 5; bx <= 11; ++bx) {
        // A block is 4 cells wide, so block 8 gives cell 8 * 4 + 1 = 33. Posts are stored row by
        // row, which puts the middle one at index 3 * 7 + 3 = 24.
        COwnedObject* post = Create("Post", owner ? owner : &red, bx * 4 + 1, by * 4 + 1);
        posts.push_back(post);
        if (bx == 8 && by == 8) carrier = post;
      }
    return carrier;
  }
  // Only the posts made by FillBlocks are counted. Objects a test creates besides them do not
  // change the number.
  i32 CountGranted() const {
    i32 n = 0;
    for (COwnedObject* post : posts) n += (post->statusFlags & kStatusExperienceBonus) != 0;
    return n;
  }
  std::vector<COwnedObject*> posts;
};

TEST_F(RotatingPartTest, TurnsEveryTickAndActsEvery21stOnlyWithACarrier) {
  COwnedObject* carrier = Create("Post", &red, 20, 20);
  CRotatingSubObject* part = Part<CRotatingSubObject>("Dish1");
  part->ownerObject = carrier;
  EXPECT_EQ(part->actCountdown, 21);
  for (i32 n = 1; n <= 100; ++n) {
    part->Tick(0);
    // The direction is a byte and wraps: tick 86 gives 258, which reads as 2.
    ASSERT_EQ(part->GetLocalDirection(), u8(3 * n)) << n;
  }
  // With a countdown of 21, 100 ticks hold four full rounds and 16 ticks more, so 5 remain.
  EXPECT_EQ(part->actCountdown, 21 - 100 % 21);
  EXPECT_NE(carrier->statusFlags & kStatusExperienceBonus, 0);

  // Without a carrier a tick changes nothing: the part neither turns nor counts down.
  CRotatingSubObject* loose = Part<CRotatingSubObject>("Dish1");
  for (i32 n = 0; n < 30; ++n) loose->Tick(0);
  EXPECT_EQ(loose->GetLocalDirection(), 0);
  EXPECT_EQ(loose->actCountdown, 21);
}

TEST_F(RotatingPartTest, TheRadiusSetsTheBlocksReached) {
  struct Case {
    const char* record;
    i32 blocks;
  };
  // Radius 1 reaches as many blocks as a 3 x 3 square, but radius 2 only 13 of the 25 in its
  // square, so the reach follows the circle spans and not a plain square.
  for (const Case& c : {Case{"Dish1", 1}, Case{"Dish2", 9}, Case{"Dish3", 13}}) {
    // The same posts serve all three radii, so the bonus from the last round is wiped first;
    // otherwise the counts would add up.
    for (COwnedObject* post : posts) post->statusFlags = 0;
    if (posts.empty()) FillBlocks();
    CRotatingSubObject* part = Part<CRotatingSubObject>(c.record);
    part->Act(posts[24]->position, posts[24], &red);
    EXPECT_EQ(CountGranted(), c.blocks) << c.record;
  }
  EXPECT_EQ(Part<CRotatingSubObject>("Wide")->GetRadius(), kRotatingMaxRadius);
}

TEST_F(RotatingPartTest, ShroudedBlocksAndPlayer15ArePassedOver) {
  TOwner lastSlot{15, 0};
  owners.players[15] = &lastSlot;
  COwnedObject* carrier = FillBlocks();
  // The map is indexed by level, then row, then column, so this covers block (9, 8) for red. Of
  // the 9 blocks in reach, 8 are left.
  hiddenBlockMap[0][8][9] |= red.GetPlayerBit();
  // Both extra posts stand in block (7, 8), which is in reach and not covered. The owner is thus
  // what separates the one revealed from the one passed over.
  COwnedObject* outsider = Create("Post", &lastSlot, 7 * 4 + 2, 8 * 4 + 2);
  COwnedObject* stranger = Create("Post", &blue, 7 * 4 + 3, 8 * 4 + 3);
  Part<CRotatingSubObject>("Dish2")->Act(carrier->position, carrier, &red);
  EXPECT_EQ(CountGranted(), 8) << "the block east of the carrier is still covered for red";
  EXPECT_EQ(stranger->visibleMask & red.friendMask, red.friendMask) << "revealed to red's side";
  EXPECT_EQ(outsider->visibleMask & red.friendMask, 0);
}

TEST_F(RotatingPartTest, RadiusMinusOneGrantsTheCarrierAlone) {
  TOwner loner{3, 0};
  loner.friendMask = 0;
  // All 49 posts belong to the loner, so a count of one shows that sharing the carrier's owner
  // does not earn the bonus. The empty friend mask shows that the carrier gets it without any
  // friends.
  COwnedObject* carrier = FillBlocks(&loner);
  Part<CRotatingSubObject>("Dish0")->Act(carrier->position, carrier, &loner);
  EXPECT_EQ(CountGranted(), 1);
  EXPECT_NE(carrier->statusFlags & kStatusExperienceBonus, 0);
  // The low byte of statusValues holds the experience amount, the 5 written by PartRecord.
  EXPECT_EQ(carrier->statusValues & 0xFF, 5);
}

TEST_F(RotatingPartTest, StreamFormsKeepTheCountdownAndTheToolsAnimation) {
  CRotatingSubObject* part = Part<CRotatingSubObject>("Dish2");
  // The value differs from the starting 21, so a loaded part that merely started afresh would
  // fail.
  part->actCountdown = 9;
  CRotatingSubObject* loadedPart = ExpectOwnFields(
      part, kClassRotatingSubObject,
      BuildRotatingPartFields({9, kAreaExperienceToFriends | kAreaRevealOthers, 3}));
  ASSERT_NE(loadedPart, nullptr);
  EXPECT_EQ(loadedPart->actCountdown, 9);

  CTool* tool = Part<CTool>("Wrench");
  tool->framesLeft = 5;
  // The step is negative but stored as one byte, 0xFF. Loading must restore the sign, or the step
  // would come back as 255.
  tool->frameStep = -1;
  tool->toolFlags = kToolTurningHome;
  CTool* loadedTool = ExpectOwnFields(tool, kClassTool, BuildToolFields({5, 0xFF, 1}));
  ASSERT_NE(loadedTool, nullptr);
  EXPECT_EQ(loadedTool->frameStep, -1);
  EXPECT_EQ(loadedTool->toolFlags, kToolTurningHome);
}

TEST_F(RotatingPartTest, AToolAnswersItsAbilitiesAndTurnsHome) {
  for (u32 bits = 0; bits < 4; ++bits) {
    CGeneric* tool = Part<CTool>("Tool" + std::to_string(bits));
    EXPECT_EQ(tool->HasAbility1() != 0, (bits & 1) != 0) << bits;
    EXPECT_EQ(tool->HasAbility2() != 0, (bits & 2) != 0) << bits;
  }
  COwnedObject* carrier = Create("Post", &red, 20, 20);
  EXPECT_EQ(carrier->HasAbility1() | carrier->HasAbility2(), 0u) << "other objects have none";
  CTool* tool = Part<CTool>("Wrench");
  tool->ownerObject = carrier;
  // The tool already points to direction 0, so one tick only clears the flag.
  tool->toolFlags = kToolTurningHome;
  tool->Tick(0);
  EXPECT_EQ(tool->toolFlags, 0) << "sent home while at home";

  // The Wrench turns 8 a tick, so from 40 it passes 32, 24, 16 and 8 before it reaches 0.
  tool->SetLocalDirection(40);
  tool->toolFlags = kToolTurningHome;
  std::vector<u8> directions;
  // The limit of 20 ends the loop even if the flag is never cleared, so a tool that misses its
  // home direction fails the check below instead of hanging the test.
  while (tool->toolFlags && directions.size() < 20) {
    tool->Tick(0);
    directions.push_back(tool->GetLocalDirection());
  }
  EXPECT_EQ(tool->GetLocalDirection(), 0);
  EXPECT_EQ(directions.front(), 32) << "one turn step a tick";
}

}  // namespace
}  // namespace testing_support
