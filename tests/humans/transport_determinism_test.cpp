// A drop that sends two squads aside beside an unload of three groups gives one pinned hash of
// every tick's positions, and the same when the carrier is saved and loaded mid-drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "core/random.h"
#include "gamedata/path_regions.h"
#include "gamedata/worlds.h"
#include "support/path_maps.h"
#include "support/saved_bytes.h"
#include "transport_drop_fixture.h"

namespace {

using namespace testing_support;

constexpr i32 kSceneTicks = 240;
constexpr i32 kSceneY = 20;
// Each run plays 80 cells east of the last, on the same alignment to sectors and blocks.
constexpr i32 kRunSpacing = 80;
constexpr u32 kWideFootprint = 0xC000;
// Every tick's positions of the scene, folded into one value.
constexpr u64 kPinnedHash = 0xe3e809018919f5bfull;

class TWalkingOwner : public TOwner {
 public:
  using TOwner::TOwner;
  i32 GetWorldIndex() const override { return 0; }
};

class TransportDeterminismTest : public TransportDropTest {
 protected:
  TransportDeterminismTest() {
    owners.players[6] = &walkers;
    // The wide hut covers its cell and the one east of it.
    AddMesh("Wide");
    MeshHooks().footprint = [](const FakeMesh& mesh, i32 quadrant) {
      return mesh.name == "Wide" ? kWideFootprint : CObjectMesh().GetFootprintCode(quadrant);
    };
    ParRecord wide = HutRecord("WideHut");
    SetNameField(wide, 4, "Wide");
    std::vector<ParRecord> records = DropRecords();
    records.push_back(wide);
    LoadHumans(records);
    worlds[0] = &level;
    OpenSteps({0, 0, kMapSize, kMapSize}, true);
    UpdatePathSectors(level, {0, 0, kMapSize, kMapSize}, 0);
    movementBudgets->ResetForGame();
    movementBudgets->InitUnitBudgets();
  }
  ~TransportDeterminismTest() override {
    ClearPathSectors();
    worlds[0] = nullptr;
  }

  struct Scene {
    i32 siteX = 0;
    CTransport* crane = nullptr;
    CTransport* bus = nullptr;
    std::vector<CHumanSquad*> squads;
  };
  // The crane west of the site with a wide hut for it and a bus six rows down with groups of
  // three, two and four aboard.
  Scene Build(i32 siteX) {
    Scene scene;
    scene.siteX = siteX;
    const i32 kSiteX = siteX;
    scene.crane = Create<CTransport>("Crane", nullptr, kSiteX - 1, kSceneY);
    EXPECT_TRUE(scene.crane->SetUpBuildingDelivery(GetRecordIdByName("WideHut"), kSiteX, kSceneY, 0, 64));
    scene.bus = Create<CTransport>("Carrier", nullptr, kSiteX, kSceneY + 6);
    i32 x = kSiteX - 4;
    for (auto [record, count] : {std::pair{"Trio", 3}, {"Five", 2}, {"Nine", 4}}) {
      CHumanSquad* riders = MakeSquad(record, nullptr, x++, kSceneY + 8);
      for (i32 s = 0; s < count; ++s) EXPECT_TRUE(scene.bus->Load(riders, riders->GetMember(s), 0));
    }
    return scene;
  }
  static void Mix(u64& hash, u64 value) { hash = (hash ^ value) * 0x100000001B3ull; }
  static u64 TickHash(const Scene& scene) {
    u64 hash = 0xCBF29CE484222325ull;
    for (CTransport* transport : {scene.crane, scene.bus}) {
      for (u32 v : {u32(transport->position.x - scene.siteX * 256), u32(transport->position.y), u32(transport->angles.values[0]),
                    u32(transport->GetState()), u32(transport->passengerCount), u32(transport->cargo.GetSize())})
        Mix(hash, v);
      if (CGeneric* hooked = transport->GetCarriedBuilding()) Mix(hash, hooked->angles.values[0]);
    }
    for (CHumanSquad* squad : scene.squads)
      for (u32 v : {u32(squad->position.x - scene.siteX * 256), u32(squad->position.y), u32(squad->angles.values[0])})
        Mix(hash, v);
    return hash;
  }
  static void Tick(Scene& scene) {
    movementBudgets->AdvanceMovementBudgets();
    scene.crane->Behave();
    scene.bus->Behave();
    for (CHumanSquad* squad : scene.squads) squad->Tick(0);
  }
  // The hash of every tick; with reloadAt >= 0 the crane is saved at that tick and played on
  // from its loaded copy.
  std::vector<u64> Play(i32 run, i32 reloadAt, std::vector<i32>* craneStates = nullptr) {
    const i32 kSiteX = 30 + run * kRunSpacing;
    // Both runs draw the same numbers from the game's bank.
    SeedRandomBank(1234);
    Scene scene = Build(kSiteX);
    scene.crane->DropBuilding(kSiteX, kSceneY, 0, 64);
    scene.bus->UnloadPassengers(0);
    std::vector<u64> hashes;
    CRefPtr<CTransport> loaded;
    for (i32 t = 0; t < kSceneTicks; ++t) {
      // Two squads of the walkers step onto the site as the crane starts to check it.
      if (scene.squads.empty() && scene.crane->GetState() == 50)
        for (i32 n = 0; n < 2; ++n) scene.squads.push_back(MakeSquad("Pair", &walkers, kSiteX + n, kSceneY));
      if (t == reloadAt) {
        std::vector<u8> saved = SavedBytes([&](CArchiveStream& archive) { archive.WriteObjectRef(scene.crane); });
        scene.crane->Remove(0, nullptr);
        u8* buffer = saved.data();
        u32 size = u32(saved.size());
        CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
        loaded.Attach(ReadObjectAs<CTransport>(archive, kClassTransport));
        EXPECT_NE(loaded.Get(), nullptr);
        if (!loaded) return hashes;
        loaded->RegisterSlot();
        EXPECT_EQ(GetOccupancyKind(kSiteX, kSceneY, 0), kOccupancyTrain) << "the loaded carrier holds its site";
        scene.crane = loaded.Get();
      }
      Tick(scene);
      hashes.push_back(TickHash(scene));
      if (craneStates) craneStates->push_back(scene.crane->GetState());
    }
    EXPECT_EQ(scene.crane->GetState(), kStateIdle) << "the drop ended";
    EXPECT_EQ(scene.crane->GetCarriedBuilding(), nullptr);
    EXPECT_EQ(scene.bus->passengerCount, 0) << "the unload ended";
    EXPECT_EQ(scene.squads.size(), 2u);
    for (CHumanSquad* squad : scene.squads) {
      EXPECT_GE(squad->GetCellX(), kSiteX + 2) << "sent off the site";
      EXPECT_FALSE(static_cast<TSidestepSquad*>(squad)->orders.empty());
    }
    if (loaded) {
      loaded->Remove(0, nullptr);
      loaded->Uninitialize();
    }
    return hashes;
  }
  static u64 Fold(const std::vector<u64>& hashes) {
    u64 folded = 0xCBF29CE484222325ull;
    for (u64 h : hashes) Mix(folded, h);
    return folded;
  }

  TWalkingOwner walkers{6, 0};
};

TEST_F(TransportDeterminismTest, ADropBesideAnUnloadHashesAlikeWhenPlayedAgainOrLoadedMidDrop) {
  std::vector<i32> states;
  const std::vector<u64> straight = Play(0, -1, &states);
  ASSERT_EQ(straight.size(), size_t(kSceneTicks));
  // Loaded while the building turns on the hook, its site reserved.
  const i32 turning = i32(std::find(states.begin(), states.end(), 52) - states.begin()) + 1;
  ASSERT_LT(turning, kSceneTicks);
  std::printf("pinned drop and unload hash: 0x%016llx\n", static_cast<unsigned long long>(Fold(straight)));
  EXPECT_EQ(Fold(straight), kPinnedHash);
  const std::vector<u64> reloaded = Play(1, turning);
  EXPECT_EQ(reloaded, straight);
}

}  // namespace
