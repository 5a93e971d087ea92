// The marker passes' CPU work: the frames of 200 selected squads of nine on a back end that
// only counts its sprites, against the bare walk of the same VisibleObjects; and the cell
// marker overlay over 3,000 visible cells, half of them marked: its squares built for a visitor
// that counts them, and drawn on the null device (whose every call checks the calling thread
// with system calls), against the bare walk of the same cell words.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_records.h"
#include "bench_view.h"
#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "mesh/camera_settings.h"
#include "mesh/mesh_object.h"
#include "objects/object_parts.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render_world/frame_interface.h"
#include "render_world/selection_markers.h"
#include "render_world/visible_objects.h"
#include "support/crew_records.h"
#include "support/null_render_device.h"
#include "terrain/cell_markers.h"
#include "terrain/terrain_core.h"

namespace {

constexpr int kSquads = 200;
constexpr int kMembers = 9;
constexpr i32 kPatchWidth = 60, kPatchHeight = 50;  // 3,000 cells

using Clock = std::chrono::steady_clock;
// Returns seconds, so the counters below multiply by 1000 to report milliseconds.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Holds its crew as plain pointers that it never releases; MarkerScene keeps the same humans in a
// list of its own and releases them there. A seat outside 0 to 8 gives null instead of reading
// past the array.
class BenchSquad : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassHumanSquad; }
  CGeneric* GetCrewMember(i32 seat) override { return seat >= 0 && seat < kMembers ? members[seat] : nullptr; }
  using CGeneric::SetMesh;
  CGeneric* members[kMembers] = {};
};

// The fixed answer gives each crew member the same hit points, whatever its record holds.
class BenchHuman : public CObjectHuman {
 public:
  u16 GetCrewHitPoints() override { return 40; }
};

class BenchInterface : public IFrameInterface {
 public:
  CPlayer* GetLocalPlayer() override { return local; }
  CPlayer* local = nullptr;
};

// At namespace scope because the sprite hook is a lambda without captures and has nowhere else to
// keep its count.
u32 spritesDrawn = 0;

// Points several globals at its own members for as long as it lives, so two scenes must not
// overlap, and the destructor has to undo this before the members go away.
struct MarkerScene {
  MarkerScene() {
    OpenBenchView(world);
    deviceScreen.width = 1024;
    deviceScreen.height = 768;
    using namespace testing_support;
    ParRecord squad = VehicleRecord("Squad", kClassHumanSquad, std::vector<u32>(kMembers, Seat(2)));
    squad.fields[kValueRecordFlags] = Num(0x7F00);
    ParFile file;
    file.groups.push_back(ParGroup{1, kClassOwnedObject, {squad}});
    file.groups.push_back(ParGroup{1, kClassHuman, {HumanRecord("Soldier", 1, "", 50)}});
    // Must come before the GetRecordIdByName calls below, which look up the two records loaded
    // here.
    LoadBenchRecords(source, file);
    slot.playerBit = 1, slot.friendMask = 1, slot.race = 1, slot.worldPlayers[0] = &player;
    player.globalPlayer = &slot, player.iffNumber = 0, player.playerBit = 1, player.friendMask = 1;
    player.worldIndex = 0;
    savedSlot = globalPlayers[0];
    globalPlayers[0] = &slot;
    frame.local = &player;
    frameInterface.Install(&frame);
    mesh.Attach(new CMeshObject);
    // The whole driver is copied before two of its entries are replaced, so the destructor can put
    // them back with one assignment.
    savedDriver = RenderDriver;
    RenderDriver.RenderDrawSprite = [](float, float, float, float, float, float, float, float, u32, float) {
      ++spritesDrawn;
    };
    RenderDriver.RenderSetFiltering = nullptr;
    const i32 squadId = GetRecordIdByName("Squad"), humanId = GetRecordIdByName("Soldier");
    for (int i = 0; i < kSquads; ++i) {
      auto* object = new BenchSquad;
      object->flags |= kFlagInitialized | kFlagSelected;
      object->recordId = squadId;
      object->record = GetRecordEntry(squadId)->GetValues();
      object->player = &player;
      // Lays the squads out in rows of 20, 256 units apart: squad 0 stands at cell (54, 54), squad
      // 45 at (59, 56) and squad 199 at (73, 63). The largest coordinate, 73 * 256 = 18688, still
      // fits in a u16.
      object->position = {u16((54 + i % 20) * 256), u16((54 + i / 20) * 256), 0};
      object->SetMesh(0, mesh.Get());
      object->hitPoints = object->maxHitPoints = 100;
      object->crewCapacity = kMembers;
      for (int m = 0; m < kMembers; ++m) {
        auto* human = new BenchHuman;
        human->flags |= kFlagInitialized;
        human->recordId = humanId;
        human->record = GetRecordEntry(humanId)->GetValues();
        object->members[m] = human;
        humans.push_back(human);
      }
      squads.push_back(object);
    }
    SizeVisibleObjectLists();
    for (BenchSquad* object : squads) VisibleObjects.Add(object);
  }
  ~MarkerScene() {
    // The visible lists go first, while the squads added to them still exist.
    EmptyVisibleObjectLists();
    for (CGeneric* object : humans) object->flags &= ~kFlagInitialized, object->Release();
    for (BenchSquad* object : squads) object->flags &= ~kFlagInitialized, object->Release();
    RenderDriver = savedDriver;
    frameInterface.Install(nullptr);
    // The slot is a member of this scene, so the global table must stop pointing at it before the
    // scene is gone.
    globalPlayers[0] = savedSlot;
    slot.worldPlayers[0] = nullptr;
    player.globalPlayer = nullptr;
    UnloadBenchRecords();
    // Cleared here because the level is a member too, and neither global may outlive it.
    worlds[0] = nullptr;
    currentWorld = nullptr;
  }

  CLevel world;
  COneFileSource source;
  CGlobalPlayer slot;
  CPlayer player;
  CGlobalPlayer* savedSlot = nullptr;
  BenchInterface frame;
  CRefPtr<CMeshObject> mesh;
  CRenderDriver savedDriver;
  std::vector<BenchSquad*> squads;
  std::vector<CGeneric*> humans;
};

void BM_SelectionMarkersOfSquads(benchmark::State& state) {
  MarkerScene scene;
  double markers = 0, walk = 0;
  u64 sink = 0;
  // The library may call this function several times with growing iteration counts, and the
  // counter is global; without the reset, sprites from an earlier call would inflate the average.
  spritesDrawn = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    DrawSelectionMarkers(nullptr);
    markers += Since(start);
    start = Clock::now();
    // The sum gives the loop a result, and DoNotOptimize below keeps the compiler from dropping
    // the walk.
    for (i32 i = 0; i < VisibleObjects.GetSize(); ++i) sink += VisibleObjects[i]->position.x;
    benchmark::DoNotOptimize(sink);
    walk += Since(start);
  }
  const double n = double(state.iterations());
  state.counters["sprites_per_frame"] = double(spritesDrawn) / n;
  state.counters["markers_ms"] = 1000.0 * markers / n;
  state.counters["bare_walk_ms"] = 1000.0 * walk / n;
  state.counters["ratio"] = markers / walk;
}
BENCHMARK(BM_SelectionMarkersOfSquads)->Unit(benchmark::kMillisecond);

void BM_CellMarkersOverThreeThousandCells(benchmark::State& state) {
  testing_support::NullRenderDevice device;
  device.fixture.log = nullptr;
  if (device.Create() != 1) {
    state.SkipWithError("no null device");
    return;
  }
  BuildMathTables();
  CTerrainX::cellLights.SetSize(kMapCells);
  // The right and bottom edges are exclusive, as in the loops below: x runs from 10 to 69 and y
  // from 10 to 59, which makes 60 * 50 = 3,000 cells.
  CTerrainX::SetVABRect({10, 10, 10 + kPatchWidth, 10 + kPatchHeight});
  // Marks a checkerboard: (10, 10) has an even sum and gets 0, (11, 10) an odd one and gets bit
  // 20. Each row of 60 has 30 marked cells, 1,500 in all.
  for (i32 y = 10; y < 10 + kPatchHeight; ++y)
    for (i32 x = 10; x < 10 + kPatchWidth; ++x)
      cellMaps.cellWords[CellIndex(x, y)] = ((x + y) & 1) ? 1u << 20 : 0;
  double drawing = 0, squares = 0, walk = 0;
  u64 sink = 0;
  u32 counted = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    // The visitor captures nothing and reaches its counter through the void pointer. The count
    // runs on over the iterations and is divided by their number at the end.
    WalkCellMarkers(false, [](void* count, const CCellMarkerSquare&) { ++*static_cast<u32*>(count); }, &counted);
    squares += Since(start);
    start = Clock::now();
    CTerrainX::DrawCellMarkers(false);
    drawing += Since(start);
    start = Clock::now();
    // Reads the six bits from bit 20 up in each cell of the patch, marked or not, so the baseline
    // covers the same 3,000 words without building anything.
    for (i32 y = 10; y < 10 + kPatchHeight; ++y)
      for (i32 x = 10; x < 10 + kPatchWidth; ++x) sink += cellMaps.cellWords[CellIndex(x, y)] >> 20 & 0x3F;
    benchmark::DoNotOptimize(sink);
    walk += Since(start);
  }
  // The cell words and the rectangle are shared state, so both are blanked for whatever runs next
  // in this process.
  for (u32& word : cellMaps.cellWords) word = 0;
  CTerrainX::SetVABRect({});
  const double n = double(state.iterations());
  state.counters["cells"] = double(kPatchWidth * kPatchHeight);
  state.counters["squares_per_frame"] = double(counted) / n;
  state.counters["squares_ms"] = 1000.0 * squares / n;
  state.counters["null_device_draw_ms"] = 1000.0 * drawing / n;
  state.counters["bare_walk_ms"] = 1000.0 * walk / n;
  // Compares only the building of the squares with the bare walk; the null device's drawing time
  // stays out of the ratio and has its own counter.
  state.counters["ratio"] = squares / walk;
}
BENCHMARK(BM_CellMarkersOverThreeThousandCells)->Unit(benchmark::kMillisecond);

}  // namespace
