// A squad saved while it boards a jeep loads back into a copy that boards on alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "core/random.h"
#include "squad_boarding_fixture.h"
#include "support/saved_bytes.h"

namespace {

using namespace testing_support;


// What a tick leaves of the boarding: the squad's state and every member's walk.
std::vector<i32> Snapshot(CHumanSquad* squad, COwnedObject* jeep) {
  // The state comes first because the test reads it back as element 0 of the last snapshot to see
  // that the boarding ended.
  std::vector<i32> v = {squad->GetState(), squad->boardRemaining, squad->memberActivity,
                        squad->crewCount, jeep->GetCrewCount(), squad->absorbedAt.z};
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CHuman* member = squad->GetMember(s);
    // An empty seat still pushes three values, -1, 0 and 0, so each seat keeps its place in the
    // list and a member who moved to another seat shows as a difference.
    v.push_back(member ? member->GetPhase() : -1);
    v.push_back(member ? i16(member->mountOffset.x) : 0);
    v.push_back(member ? i16(member->mountOffset.y) : 0);
  }
  return v;
}

class SquadRoundTripTest : public SquadBoardingTest {
 protected:
  static std::vector<std::vector<i32>> Play(CHumanSquad* squad, COwnedObject* jeep, i32 ticks) {
    std::vector<std::vector<i32>> trace;
    for (i32 t = 0; t < ticks; ++t) {
      Tick(squad);
      trace.push_back(Snapshot(squad, jeep));
    }
    return trace;
  }
};

TEST_F(SquadRoundTripTest, ASquadSavedMidBoardingBoardsOnLikeTheOneNeverSaved) {
  CHumanSquad* squad = MakeSquad("Trio", nullptr, 20, 20);
  COwnedObject* jeep = Create("Jeep", nullptr, 21, 20);
  Board(squad, jeep);
  Tick(squad);
  ASSERT_EQ(squad->GetState(), kSquadStateBoarding);
  ASSERT_GT(CountInPhase(squad, kPhaseToPoint), 0) << "saved with members under way";

  // Saved as a game holds them: the world's block grid is no holder the stream carries.
  for (COwnedObject* object : made) level.RemoveFromBlockGrid(object, object->position.BlockX(), object->position.BlockY());
  std::vector<u8> save = SavedBytes([&](CArchiveStream& archive) {
    archive.WriteObjectRef(squad);
    archive.WriteObjectRef(jeep);
  });
  // The bank is copied after the save and before the first run draws from it. Putting it back
  // ahead of the second run gives both runs the same random numbers; without that the traces could
  // part for reasons unrelated to the save.
  u32 bank[kRandomStateCount];
  std::copy(std::begin(randomBank), std::end(randomBank), bank);
  const std::vector<std::vector<i32>> unsaved = Play(squad, jeep, 100);
  ASSERT_EQ(unsaved.back()[0], kStateIdle) << "the boarding ended within the run";
  ASSERT_EQ(jeep->GetCrewCount(), 2);

  // The originals leave the world before the copies are read, so the second run does not meet them
  // on the same cells.
  for (COwnedObject* object : made) object->Remove(0, nullptr);
  u8* buffer = save.data();
  u32 size = u32(save.size());
  CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
  CHumanSquad* copy = ReadObjectAs<CHumanSquad>(archive, kClassHumanSquad);
  ASSERT_NE(copy, nullptr);
  COwnedObject* jeepCopy = ReadObjectAs<COwnedObject>(archive, kClassOwnedObject);
  ASSERT_NE(jeepCopy, nullptr);
  ASSERT_TRUE(archive.IsGood());
  // Objects read from the stream are added to the fixture's list by hand, next to those the
  // fixture created itself.
  made.push_back(copy);
  made.push_back(jeepCopy);
  EXPECT_EQ(copy->boardTarget.Get(), jeepCopy);
  copy->Register();
  std::copy(std::begin(bank), std::end(bank), randomBank);
  // This compares all 100 ticks, not just the outcome, so a copy that reaches the same end by
  // another walk fails too.
  EXPECT_EQ(Play(copy, jeepCopy, 100), unsaved);
}

}  // namespace
