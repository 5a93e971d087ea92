// The player's object jobs: a drop followed while it falls, the landed objects finding the
// first of them, and the job ending once the drop has settled.
#include <gtest/gtest.h>

#include <vector>

#include "objects/owned_object.h"
#include "players_fixture.h"

namespace {

using players_testing::PlayersTest;

// A dropped object: in play while it falls; once it landed it names what came out of it.
class TDropped : public COwnedObject {
 public:
  TDropped() { Initialize(), flags |= kFlagActive; }
  CGeneric* FindEmergedObject() override { return emerged.Get(); }
  // Landing takes both steps: the object that came out is named and the dropped one leaves play.
  // The job notices at the next TickObjectJobs, so the tests tick before they look.
  void LandAs(CGeneric* squad) {
    emerged.Reset(squad);
    flags &= ~kFlagActive;
  }
  CRefPtr<CGeneric> emerged;
};

class TLanded : public CGeneric {
 public:
  TLanded() { Initialize(), flags |= kFlagActive; }
};

class ObjectJobsTest : public PlayersTest {
 protected:
  void SetUp() override {
    PlayersTest::SetUp();
    AddWorld(0, 0, 0, 64, 64);
    player = AddSlot(0)->GetWorldPlayer(0);
    for (i32 n = 0; n < 3; ++n) {
      dropped[n].Attach(new TDropped);
      landed[n].Attach(new TLanded);
    }
  }
  void TearDown() override {
    // Drops the hold on the landed objects before the base fixture is torn down; the references in
    // the arrays last until the fixture itself is destroyed.
    for (i32 n = 0; n < 3; ++n) dropped[n]->emerged.Release();
    PlayersTest::TearDown();
  }
  // Borrowed from the slot, so TearDown does not delete it.
  CPlayer* player = nullptr;
  CRefPtr<TDropped> dropped[3];
  CRefPtr<TLanded> landed[3];
};

// No job has the id 7, so the first call makes one, and its returned id lets the other two join:
// the counter stays at 1. Parameter 1 lets the job settle with the first landing, while the job
// itself lives until the last.
TEST_F(ObjectJobsTest, TheJobFollowsItsDropUntilEveryObjectLanded) {
  const i32 id = player->AddJobObject(nullptr, dropped[0].Get(), 7, 1);
  EXPECT_EQ(player->AddJobObject(nullptr, dropped[1].Get(), id, 0), id);
  EXPECT_EQ(player->AddJobObject(nullptr, dropped[2].Get(), id, 0), id);
  EXPECT_EQ(player->objectJobCounter, 1);
  EXPECT_TRUE(player->HasJob(id));
  EXPECT_FALSE(player->HasJob(-1));
  EXPECT_FALSE(player->IsJobSettled(id));

  dropped[0]->LandAs(landed[0].Get());
  player->TickObjectJobs();
  EXPECT_TRUE(player->IsJobSettled(id));
  EXPECT_EQ(player->GetJobSuccessor(landed[0].Get(), id), nullptr) << "itself";
  // landed[1] has not come out of its drop yet, but the first landed object is already the answer
  // for it.
  EXPECT_EQ(player->GetJobSuccessor(landed[1].Get(), id), landed[0].Get());

  dropped[1]->LandAs(landed[1].Get());
  player->TickObjectJobs();
  EXPECT_TRUE(player->HasJob(id)) << "one still falls";
  dropped[2]->LandAs(landed[2].Get());
  player->TickObjectJobs();
  EXPECT_FALSE(player->HasJob(id)) << "all landed and none is busy";
  EXPECT_EQ(player->GetJobSuccessor(landed[1].Get(), id), nullptr);
}

// The successor is looked for in the order of adding: dropped[0] still falls, so landed[1] gets no
// one to join, although it is the first to land.
TEST_F(ObjectJobsTest, ALandedObjectWaitsWhileAnEarlierOneStillFalls) {
  const i32 id = player->AddJobObject(nullptr, dropped[0].Get(), -1, 0);
  player->AddJobObject(nullptr, dropped[1].Get(), id, 0);
  dropped[1]->LandAs(landed[1].Get());
  player->TickObjectJobs();
  EXPECT_EQ(player->GetJobSuccessor(landed[1].Get(), id), nullptr);
  EXPECT_FALSE(player->IsJobSettled(id)) << "a job of parameter 0 never settles";
}

TEST_F(ObjectJobsTest, AJobOutlivesItsAircraftAndItsIdIsNeverUsedAgain) {
  CRefPtr<TLanded> aircraft;
  aircraft.Attach(new TLanded);
  const i32 first = player->AddJobObject(aircraft.Get(), dropped[0].Get(), -1, 1);
  player->AddJobObject(aircraft.Get(), dropped[1].Get(), first, 1);
  // The test still holds a reference, so it is the cleared flag, not the object's deletion, that
  // makes the job let go of its owner.
  aircraft->flags &= ~kFlagActive;
  player->TickObjectJobs();
  ASSERT_NE(player->FindObjectJob(first), nullptr);
  EXPECT_EQ(player->FindObjectJob(first)->owner.Get(), nullptr) << "the destroyed aircraft is let go";
  dropped[0]->LandAs(landed[0].Get());
  dropped[1]->LandAs(landed[1].Get());
  player->TickObjectJobs();
  EXPECT_FALSE(player->HasJob(first)) << "the drop went on and settled";
  // Passing the ended id does not revive the job; the counter moves on, so an old id kept
  // elsewhere cannot meet a new job.
  EXPECT_EQ(player->AddJobObject(nullptr, dropped[2].Get(), first, 0), first + 1)
      << "an ended job's id makes a new job with the next id";
}

}  // namespace
