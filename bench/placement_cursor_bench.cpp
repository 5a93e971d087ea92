// The placement cursor's work per mouse move and per tick, each beside a plain pass over the
// same cells or objects in the same run:
// - a building site judged and marked at each move (goal 20 us);
// - a 60-cell wall line traced, judged and marked (goal 30 us);
// - the bridge candidates of a 40 x 30 view (goal 2 ms);
// - the overlay tick with 200 selected units and 50 planned buildings, nothing changed
//   (goal 100 us).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "buildings/building.h"
#include "paired_runs.h"
#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "hud/cursor/cell_marks.h"
#include "hud/game_interface.h"
#include "hud/player_interfaces.h"
#include "hud/shortcuts.h"
#include "objects/object_creation.h"
#include "objects/object_mesh.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/hidden_blocks.h"
#include "players/player.h"
#include "players/slot_lookup.h"

namespace {

// Gives the same footprint whatever argument is passed, so the benchmarks need no mesh loaded from
// data.
class CBenchMesh : public CObjectMesh {
 public:
  u32 GetFootprintCode(i32) const override { return 0x50006660; }
};

// A building of a 3 x 2 footprint, as a ghost of the cursor is.
class CBenchBuilding : public CBuilding {
 public:
  explicit CBenchBuilding(CObjectOwner* owner) {
    player = owner;
    flags = kFlagInitialized;
    SetMesh(0, new CBenchMesh);
    GetMesh(0)->Release();
  }
};

// Makes the same kind of building for every record number and stamps it with the number asked for,
// so the record ids below need no loaded game data.
struct CBenchRecords : IRecordObjects {
  CGeneric* Create(i32 recordId, CObjectOwner* player, i32) override {
    CGeneric* made = new CBenchBuilding(player);
    made->recordId = recordId;
    return made;
  }
};

class CBenchUnit : public COwnedObject {
 public:
  explicit CBenchUnit(CObjectOwner* owner) {
    player = owner;
    flags = kFlagInitialized | kFlagActive | 4;
  }
  u32 GetClassId() const override { return kClassBasicUnit; }
};

// Slot 1 on a 128 x 128 level, every block seen, the interface attached to it.
class CPlacementWorld {
 public:
  // The level is sized and published before the player joins it, and the interface is attached
  // last because it needs that player.
  CPlacementWorld() {
    RegisterHudPlayerServices();
    // Install hands back the earlier provider, which the destructor puts back.
    previous = recordObjects.Install(&records);
    level.SetRectangle(0, 0, 128, 128);
    worlds[0] = &level;
    currentWorld = &level;
    auto* global = new CGlobalPlayer;
    global->Init(u16(1u << 1), 1, 0, kPlayerHuman, 0, u"");
    SetSlot(1, global);
    global->AddWorldPlayer(&level, 0);
    own = global->GetWorldPlayer(0);
    std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    BuildDefaultCommandTable();
    ui.AttachPlayerWorld(own, 1);
  }
  // Works from users to used: the selection and the cursor let go first, then the units are
  // released and the players deleted. The record provider is restored before the records member,
  // which it points to, is destroyed.
  ~CPlacementWorld() {
    ui.SelectSingle(nullptr);
    ui.placementCursor.Reset();
    ui.placementCursor.SetPlayer(nullptr);
    for (COwnedObject* unit : units) unit->Release();
    for (i32 number = 0; number < 16; ++number) {
      delete GetSlot(number);
      SetSlot(number, nullptr);
    }
    worlds[0] = nullptr;
    currentWorld = nullptr;
    recordObjects.Install(previous);
  }
  // Globals hold the addresses of the level and records members, so a copy would leave them
  // pointing at the wrong object.
  CPlacementWorld(const CPlacementWorld&) = delete;
  CPlacementWorld& operator=(const CPlacementWorld&) = delete;

  CBenchRecords records;
  IRecordObjects* previous = nullptr;
  CLevel level;
  CPlayer* own = nullptr;
  CGameInterface ui;
  // The destructor releases each unit listed here, so a benchmark must add every unit it creates.
  std::vector<COwnedObject*> units;
};

// The plain pass: each cell's word read and its layer-0 marker written.
u32 PlainPass(i32 x0, i32 y0, i32 x1, i32 y1) {
  // A running sum whose lowest bit goes into each word, so every write depends on the reads before
  // it and the pass cannot be reduced to a fill.
  u32 seen = 0;
  for (i32 y = y0; y <= y1; ++y)
    for (i32 x = x0; x <= x1; ++x) {
      // Both corners are included: 39 to 42 by 39 to 41 is 12 cells.
      u32& word = cellMaps.cellWords[CellIndex(x, y)];
      seen += word & 0xF;
      // Clears bits 20 to 25 and sets bit 20 to the sum's parity, leaving the rest of the word
      // alone. A sum of 3 sets the bit, a sum of 4 leaves it clear.
      word = (word & 0xFC0FFFFFu) | (u32(seen & 1) << 20);
    }
  return seen;
}

void SiteJudgedPerMove(benchmark::State& state) {
  CPlacementWorld world;
  CPlacementCursor& cursor = world.ui.placementCursor;
  cursor.SetModeObjectRecord(0x30001, 3);
  CPaired time;
  u16 x = 40;
  u32 seen = 0;
  // The column alternates 41, 40, 41, so each call is a move to another cell, never a repeat of
  // the last one. The plain side visits its 12 cells twice, 24 visits for each evaluation.
  time.Run(
      state, [&] { benchmark::DoNotOptimize(cursor.Evaluate(x ^= 1, 40, 0, 0, 0, -1)); },
      [&] { benchmark::DoNotOptimize(seen += PlainPass(39, 39, 42, 41) + PlainPass(39, 39, 42, 41)); });
  time.Report(state, "evaluate_us", "plain_us");
}
// Manual time is needed because each iteration holds both the cursor's work and the plain pass,
// which the library's own clock would add together.
BENCHMARK(SiteJudgedPerMove)->UseManualTime();

void WallLineOfSixty(benchmark::State& state) {
  CPlacementWorld world;
  CPlacementCursor& cursor = world.ui.placementCursor;
  cursor.SetModeLine(3, 31);
  // Fixes the line's first end at (30, 40) before timing; the timed calls then move only the other
  // end.
  cursor.HandleCellAction(30, 40, 0);
  CPaired time;
  u16 end = 89;
  u32 seen = 0;
  // The far end alternates between 88 and 89, so the line is 59 or 60 cells long and changes at
  // every call. The plain side covers the full 60 cells twice.
  time.Run(
      state, [&] { benchmark::DoNotOptimize(cursor.Evaluate(end = end == 89 ? 88 : 89, 40, 0, 0, 0, -1)); },
      [&] { benchmark::DoNotOptimize(seen += PlainPass(30, 40, 89, 40) + PlainPass(30, 40, 89, 40)); });
  time.Report(state, "line_us", "plain_us");
}
BENCHMARK(WallLineOfSixty)->UseManualTime();

void BridgeCandidatesOfAView(benchmark::State& state) {
  CPlacementWorld world;
  CPlacementCursor& cursor = world.ui.placementCursor;
  cursor.SetModeNarrowBridge(-1, 3);
  // Set by hand because no view is drawn here. The corners are inclusive, 20 to 59 by 20 to 49,
  // which gives 40 x 30 or 1,200 cells, the same ones the plain pass visits.
  cursor.visibleRect = CCellRect{20, 20, 59, 49};
  CPaired time;
  u32 seen = 0;
  time.Run(
      state, [&] { cursor.MarkBridgeCandidates(true); },
      [&] { benchmark::DoNotOptimize(seen += PlainPass(20, 20, 59, 49)); });
  time.Report(state, "candidates_us", "plain_us");
}
BENCHMARK(BridgeCandidatesOfAView)->UseManualTime();

void UnchangedOverlayTick(benchmark::State& state) {
  CPlacementWorld world;
  for (i32 n = 0; n < 50; ++n) {
    CPurchaseOrder& item = world.own->deliveries.AddNew();
    item.siteFlag = 1;
    item.recordId = 0x30001;
    // Ten sites to a row, four cells apart both ways, so the 3 x 2 footprints never overlap. Order
    // 37 stands at (48, 32).
    item.site = CMapPos{u16(20 + n % 10 * 4), u16(20 + n / 10 * 4), 0};
  }
  world.ui.placementCursor.SetPlayer(world.own);
  for (i32 n = 0; n < 200; ++n) {
    auto* unit = new CBenchUnit(world.own);
    // Listed in the world so that its destructor releases the unit after the selection is dropped.
    world.units.push_back(unit);
    world.ui.AddToSelection(unit, 0);
  }
  // Brings the selection entries up to date before timing starts, so the measured ticks find
  // nothing changed.
  world.ui.placementCursor.SyncSelectionEntries(0);
  CPlacementCursor& cursor = world.ui.placementCursor;
  CPaired time;
  i64 seen = 0;
  time.Run(
      state,
      [&] {
        // Called before every Tick inside the timed part, so its own cost counts towards the
        // figure.
        cursor.ForceTick();
        cursor.Tick();
      },
      [&] {
        // Reads two values from each of the 200 units and 50 orders, the least a tick that looks
        // at all of them could do.
        for (COwnedObject* unit : world.units) seen += unit->queueIndex + unit->orderQueue.GetSize();
        for (const CPurchaseOrder& item : world.own->deliveries) seen += item.site.x + item.recordId;
        benchmark::DoNotOptimize(seen);
      });
  time.Report(state, "tick_us", "plain_us");
}
BENCHMARK(UnchangedOverlayTick)->UseManualTime();

}  // namespace
