// A computer player saved while its attack force marches along its sector route, with a strike
// queued: the loaded player saves the same bytes, and its force marches on as if never saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ai/ai_group.h"
#include "ai_field_fixture.h"
#include "core/object_list.h"
#include "core/random.h"
#include "core/stream.h"
#include "support/path_maps.h"

namespace {

using namespace ai_testing;

constexpr i32 kMarcherRecord = 60 << 16;

// A unit that walks a cell a tick toward the cell of its last move order; it saves its record,
// where it stands and where it goes beside the object base.
class TMarcher final : public CCommandableObject {
 public:
  TMarcher() = default;
  TMarcher(i32 x, i32 y) {
    flags |= kFlagInitialized | kAIFlagLive;
    recordId = kMarcherRecord;
    position = CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), 0};
    goal[0] = u16(x);
    goal[1] = u16(y);
  }
  u32 GetClassId() const override { return kClassUnit; }
  u16 GetAmmo() override { return 1; }
  u16 GetMaxAmmo() override { return 1; }
  i32 BeginOrder(COrder* order) override {
    if (order->commandId == kCommandMove) {
      goal[0] = order->firstPoint[0];
      goal[1] = order->firstPoint[1];
    }
    return 1;
  }
  void Step() {
    auto toward = [](u16 at, u16 cell) {
      const i32 goalFine = cell * 256 + 128;
      return u16(at + (goalFine > at ? 256 : goalFine < at ? -256 : 0));
    };
    position.x = toward(position.x, goal[0]);
    position.y = toward(position.y, goal[1]);
  }
  bool Save(CStream& stream) override {
    CObjectBase::Save(stream);
    stream.Write(&recordId, sizeof recordId).Write(&position, sizeof position).Write(goal, sizeof goal);
    return stream.GetState() == kStreamGood;
  }
  bool Load(CStream& stream) override {
    CObjectBase::Load(stream);
    stream.Read(&recordId, sizeof recordId).Read(&position, sizeof position).Read(goal, sizeof goal);
    return stream.GetState() == kStreamGood;
  }
  u16 goal[2] = {};
};

class AIGroupSaveTest : public AIFieldTest {
 protected:
  AIGroupSaveTest() {
    classes.Add<TMarcher>(kClassUnit);
    RegisterAIGroupClass();
    ClearPathMaps();
    paths.Build();
    AddDuelType(kMarcherRecord);
    // As once the think has registered the units the player started with.
    ai->featureWord2 &= ~0x1u;
    SetAIBehaviours(nullptr);
  }
  ~AIGroupSaveTest() override {
    ClearPathMaps();
    for (TMarcher* marcher : marchers) marcher->Release();
    UnregisterAIGroupClass();
  }
  TMarcher* March(CPlayer* owner, i32 x, i32 y) {
    auto* marcher = new TMarcher(x, y);
    marcher->player = owner;
    marchers.push_back(marcher);
    AddToObjectList(*owner->GetUnits(), marcher);
    return marcher;
  }
  // The think, then every marcher of both players a step.
  void Run(u32 ticks) {
    for (u32 t = 0; t < ticks; ++t) {
      own->GetAIPlayer()->Update(0);
      for (CPlayer* owner : {own, enemy}) {
        CObjectList units = *owner->GetUnits();
        for (i32 i = -1; NextLive(units, i);)
          if (auto* marcher = dynamic_cast<TMarcher*>((*units)[i].Get())) marcher->Step();
      }
      ++world->tickCounter;
    }
  }
  // The loaded group's members and target take the places of the objects saved. Their saved
  // counts hold the lists' and the test's references already: the list's second goes back.
  void Adopt(CAIPlayer& loaded) {
    for (TMarcher* marcher : marchers) marcher->flags &= ~kFlagInitialized;
    CAIGroup* group = static_cast<CAIGroup*>(loaded.GroupList(kGroupAttackForce)[0].Get());
    for (i32 i = 0; i < group->GetMemberCount(); ++i) {
      auto* member = static_cast<TMarcher*>(group->GetMember(i));
      member->player = own;
      Take(own, member);
    }
    auto* target = static_cast<TMarcher*>(group->target.Get());
    target->player = enemy;
    Take(enemy, target);
  }
  void Take(CPlayer* owner, TMarcher* copy) {
    AddToObjectList(*owner->GetUnits(), copy);
    copy->Release();
    marchers.push_back(copy);
  }

  ScopedClasses classes;
  testing_support::CPathWorld paths;
  std::vector<TMarcher*> marchers;
};

TEST_F(AIGroupSaveTest, AForceSavedMidAdvanceResavesAlikeAndMarchesOnAsIfNeverSaved) {
  // Past the first think, which plans the player afresh.
  Run(20);
  CAIGroup* group = ai->NewGroup(false);
  group->mode = kGroupAttackForce;
  for (i32 i = 0; i < 4; ++i) group->AddMember(March(own, 20 + i, 20));
  TMarcher* target = March(enemy, 85, 70);
  ai->ListGroup(group);
  group->Release();  // its list holds it, as the think's groups are held
  ai->SendGroup(group, target, target->GetCellX(), target->GetCellY());
  ai->requestQueue.Add(CAIRequest{CMapPos{7, 8, 0}, kFirstStrikeRequest, 0});
  Run(20);
  ASSERT_EQ(ai->GroupList(kGroupAttackForce).GetSize(), 1);
  TMarcher* leader = static_cast<TMarcher*>(group->GetMember(0));
  ASSERT_GT(leader->GetCellX(), 21) << "under way";
  ASSERT_LT(leader->GetCellX(), 80) << "not there yet";

  const std::vector<u8> saved = SaveAlone(*ai);
  u32 bank[kRandomStateCount];
  std::memcpy(bank, randomBank, sizeof bank);
  const u32 tick = world->tickCounter;
  CAIPlayer* loaded = LoadObject<CAIPlayer>(saved, kClassAIPlayer);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->GroupList(kGroupAttackForce).GetSize(), 1);
  loaded->player = own;
  EXPECT_EQ(SaveAlone(*loaded), saved);

  Run(2000);
  const std::vector<u8> unsaved = SaveAlone(*ai);
  Adopt(*loaded);
  own->aiPlayer.Release();
  own->aiPlayer.Attach(loaded);
  ai = loaded;
  std::memcpy(randomBank, bank, sizeof bank);
  world->tickCounter = tick;
  Run(2000);
  EXPECT_EQ(SaveAlone(*loaded), unsaved);
  EXPECT_NE(saved, unsaved);
}

}  // namespace
