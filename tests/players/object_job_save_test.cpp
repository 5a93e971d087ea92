// A player saved while the objects of a drop fall loads its job back, and the drop then
// settles as it does in the game that was never saved.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "core/transfer.h"
#include "objects/owned_object_fixture.h"
#include "players/player.h"
#include "players/player_classes.h"

namespace {

using namespace testing_support;

constexpr u32 kClassFalling = 0x80000101;

// A dropped object: falls for a number of ticks, then leaves play and names the object that
// came out of it.
class TFalling : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassFalling; }
  bool Save(CStream& stream) override {
    if (!COwnedObject::Save(stream)) return false;
    CWritingTransfer t(stream);
    t.U32(fallTicks).Ref(emerged, kClassOwnedObject);
    return t.IsGood();
  }
  bool Load(CStream& stream) override {
    if (!COwnedObject::Load(stream)) return false;
    CReadingTransfer t(stream);
    t.U32(fallTicks).Ref(emerged, kClassOwnedObject);
    return t.IsGood();
  }
  CGeneric* FindEmergedObject() override { return emerged.Get(); }
  // One tick of the fall; on landing the soldier stands where it fell, in play.
  void Fall(i32 recordId) {
    if (!(flags & kFlagActive) || --fallTicks > 0) return;
    auto* landed = new COwnedObject;
    landed->InitFromRecord(recordId);
    landed->flags |= kFlagActive;
    emerged.Attach(landed);
    flags &= ~kFlagActive;
  }
  u32 fallTicks = 0;
  CRefPtr<COwnedObject> emerged;
};

class ObjectJobSaveTest : public OwnedObjectTest {
 protected:
  ObjectJobSaveTest() {
    LoadRecords(0x101, {OwnedRecord("Soldier", 40)});
    classes.Add<COwnedObject>(kClassOwnedObject).Add<TFalling>(kClassFalling);
    RegisterPlayerClasses();
  }
  ~ObjectJobSaveTest() override { UnregisterPlayerClasses(); }

  // What one tick of the game leaves of the job: whether it lives and settled, which of its
  // drop still fall, which landed, and whom each landed object joins.
  static std::vector<i32> Tick(CPlayer& player, i32 jobId) {
    const i32 soldier = GetRecordIdByName("Soldier");
    std::vector<i32> seen;
    if (CObjectJob* job = player.FindObjectJob(jobId))
      for (i32 k = 0; k < job->watched.GetSize(); ++k)
        if (auto* falling = dynamic_cast<TFalling*>(AsGenericOrNull(job->watched[k].Get())))
          falling->Fall(soldier);
    player.TickObjectJobs();
    seen.push_back(player.HasJob(jobId));
    seen.push_back(player.IsJobSettled(jobId));
    CObjectJob* job = player.FindObjectJob(jobId);
    if (!job) return seen;
    std::vector<CGeneric*> landed;
    for (i32 k = 0; k < job->watched.GetSize(); ++k) {
      auto* falling = static_cast<TFalling*>(AsGenericOrNull(job->watched[k].Get()));
      seen.push_back(falling ? i32(falling->fallTicks) : -1);
      if (CGeneric* successor = AsGenericOrNull(job->successors[k].Get())) landed.push_back(successor);
    }
    for (CGeneric* object : landed) {
      CGeneric* joins = player.GetJobSuccessor(object, jobId);
      seen.push_back(joins == nullptr ? -1 : joins == landed[0] ? 0 : 1);
    }
    seen.push_back(job->owner ? 1 : 0);
    return seen;
  }
  static std::vector<std::vector<i32>> Play(CPlayer& player, i32 jobId, i32 ticks) {
    std::vector<std::vector<i32>> trace;
    for (i32 t = 0; t < ticks; ++t) trace.push_back(Tick(player, jobId));
    return trace;
  }

  ScopedClasses classes;
};

TEST_F(ObjectJobSaveTest, ASaveTakenWhileADropFallsLoadsAndTheDropSettlesAsUnsaved) {
  auto player = std::make_unique<CPlayer>();
  player->Init(nullptr);
  // The aircraft leaves play while its drop still falls.
  auto* aircraft = Make<TFalling>("Soldier");
  aircraft->flags |= kFlagActive;
  aircraft->fallTicks = 5;
  i32 id = -1;
  for (u32 ticks : {2u, 6u, 9u}) {
    auto* falling = Make<TFalling>("Soldier");
    falling->flags |= kFlagActive;
    falling->fallTicks = ticks;
    id = player->AddJobObject(aircraft, falling, id, 1);
    falling->Release();
  }
  aircraft->Release();
  Tick(*player, id);
  const std::vector<i32> saveTick = Tick(*player, id);
  ASSERT_EQ(saveTick[1], 1) << "saved with the first one landed and two falling";

  u8* buffer = nullptr;
  u32 size = 0;
  {
    CArchiveStream out(new CMemoryStream(&buffer, &size, kModeWrite));
    out.WriteObjectRef(player.get());
    ASSERT_TRUE(out.IsGood());
    out.Close();
  }
  std::vector<u8> save(buffer, buffer + size);
  delete[] buffer;

  const std::vector<std::vector<i32>> unsaved = Play(*player, id, 12);
  ASSERT_EQ(unsaved.back()[0], 0) << "the drop settled within the run";

  u8* data = save.data();
  u32 length = u32(save.size());
  CArchiveStream in(new CMemoryStream(&data, &length, kModeRead));
  std::unique_ptr<CPlayer> copy(ReadObjectAs<CPlayer>(in, kClassPlayer));
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(in.IsGood());
  ASSERT_TRUE(copy->HasJob(id));
  EXPECT_EQ(Play(*copy, id, 12), unsaved);
}

}  // namespace
