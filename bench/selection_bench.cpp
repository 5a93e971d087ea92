// The selection's work a click or a key costs the interface, each beside a bare walk of the same
// block lists or the same selected objects in the same run:
// - a 64 x 64 frame over 1,000 own units (goal 300 us);
// - SelectByKind (all own units in view) over 2,000 (goal 500 us);
// - the cursor kinds refreshed for 200 selected and the cursor value over an enemy (goal 50 us);
// - the command list of 200 selected units offering 30 commands each (goal 1 ms); the units'
//   own lists stand where their scripts will answer, and what collecting them alone costs is
//   printed apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/object_list.h"
#include "paired_runs.h"
#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "hud/game_interface.h"
#include "hud/player_interfaces.h"
#include "hud/shortcuts.h"
#include "mesh/camera.h"
#include "objects/command_entries.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "objects/target_command_table.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/slot_lookup.h"
#include "terrain/terrain_core.h"
#include "terrain/visibility_map.h"

namespace {

// An armed unit: moves to the ground, attacks enemies, and offers a fixed list of commands.
class CBenchUnit : public COwnedObject {
 public:
  explicit CBenchUnit(CObjectOwner* owner) {
    player = owner;
    flags = kFlagInitialized | kFlagActive | 4;
  }
  u32 GetClassId() const override { return kClassBasicUnit; }
  void FillCursorKinds(CTargetCommandTable& table) override {
    for (i32 category : {0, 2, 5, 39}) table.commandCodes[category] = 4;
    for (i32 category : {14, 15, 22, 23, 30, 35}) table.commandCodes[category] = 8;
  }
  void CollectCommands(CCommandEntryList* list) override {
    for (const CCommandEntry& entry : Offered()) list->Update(entry);
  }

  // The same 30 commands for every unit, as a squad of one type offers.
  static const std::vector<CCommandEntry>& Offered() {
    static const std::vector<CCommandEntry> entries = [] {
      std::vector<CCommandEntry> made(30);
      for (u32 n = 0; n < 30; ++n) {
        made[n].command = 1 + n;
        made[n].reserved = 1;
        made[n].optionText = u"command";
        made[n].optionSkin = i32(n);
        made[n].sortKey = i32(n);
      }
      return made;
    }();
    return entries;
  }
};

// Slot 1 (the interface's player) and its enemy slot 2 on a 128 x 128 level, every cell seen,
// with the interface attached to slot 1.
class CSelectionWorld {
 public:
  CSelectionWorld() {
    RegisterHudPlayerServices();
    level.SetRectangle(0, 0, 128, 128);
    worlds[0] = &level;
    currentWorld = &level;
    own = AddPlayer(1);
    enemy = AddPlayer(2);
    own->globalPlayer->enemyMask = u16(1u << 2);
    BuildDefaultCommandTable();
    BuildMathTables();
    CCamera::InitCameras();
    CurrentCamera.layer = 0;
    ClearBlockGrid();
    for (i32 y = 0; y < 128; ++y)
      for (i32 x = 0; x < 128; ++x) VisibilityMap.Set(x, y, 3);
    CTerrainX::SetVABRect({0, 0, 127, 127});
    ui.AttachPlayerWorld(own, 1);
    slot = &ui;
    SetLocalInterfaceSlot(&slot);
  }
  ~CSelectionWorld() {
    ui.SelectSingle(nullptr);
    SetLocalInterfaceSlot(nullptr);
    ClearBlockGrid();
    for (COwnedObject* unit : units) unit->Release();
    VisibilityMap.Clear();
    for (i32 number = 0; number < 16; ++number) {
      delete GetSlot(number);
      SetSlot(number, nullptr);
    }
    worlds[0] = nullptr;
    currentWorld = nullptr;
  }
  CSelectionWorld(const CSelectionWorld&) = delete;
  CSelectionWorld& operator=(const CSelectionWorld&) = delete;

  // count units of the owner spread evenly over the square of side cells from the corner.
  void Spread(CPlayer* owner, i32 count, i32 side) {
    for (i32 n = 0; n < count; ++n) {
      const i32 x = n * 7919 % side, y = n * 104729 / side % side;
      Place(owner, x, y);
    }
  }
  CBenchUnit* Place(CPlayer* owner, i32 x, i32 y) {
    auto* unit = new CBenchUnit(owner);
    units.push_back(unit);
    unit->position = CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), 0};
    unit->AddVisibleTo(0xFFFF);
    AddToObjectList(blockGrid[BlockIndex(x >> 2, y >> 2)], unit);
    return unit;
  }

  // The plain walk: every object of the blocks over the cells, its cell tested against them.
  i32 BareWalk(i32 x1, i32 y1, i32 x2, i32 y2) const {
    i32 inside = 0;
    for (i32 by = y1 >> 2; by <= y2 >> 2; ++by)
      for (i32 bx = x1 >> 2; bx <= x2 >> 2; ++bx)
        WalkBlockList(BlockIndex(bx, by), [&](CObjectBase* object) {
          const CMapPos& at = AsGeneric(object)->position;
          const i32 cx = at.x >> 8, cy = at.y >> 8;
          inside += cx >= x1 && cx <= x2 && cy >= y1 && cy <= y2;
        });
    return inside;
  }

  CGameInterface ui;
  CPlayer* own = nullptr;
  CPlayer* enemy = nullptr;
  std::vector<COwnedObject*> units;

 private:
  CPlayer* AddPlayer(i32 number) {
    auto* global = new CGlobalPlayer;
    global->Init(u16(1u << number), number, 0, kPlayerHuman, 0, u"");
    SetSlot(number, global);
    global->AddWorldPlayer(&level, 0);
    return global->GetWorldPlayer(0);
  }

  CLevel level;
  CGameInterface* slot = nullptr;
};

void FrameOverThousand(benchmark::State& state) {
  CSelectionWorld world;
  world.Spread(world.own, 1000, 64);
  CPaired time;
  i32 selected = 0, walked = 0;
  time.Run(
      state, [&] { world.ui.SelectInFrame(0, 0, 63, 63, 0, 0); },
      [&] { benchmark::DoNotOptimize(walked = world.BareWalk(0, 0, 63, 63)); },
      [&] {
        selected = world.ui.CountSelected();
        // The next frame starts from nothing selected, as a fresh drag does.
        world.ui.SelectSingle(nullptr);
      });
  time.Report(state, "us_frame_goal_300", "us_bare_walk");
  state.counters["selected"] = selected;
  state.counters["walked_inside"] = walked;
}
BENCHMARK(FrameOverThousand)->UseManualTime();

void KindOverTwoThousand(benchmark::State& state) {
  CSelectionWorld world;
  world.Spread(world.own, 2000, 128);
  CPaired time;
  i32 selected = 0;
  time.Run(
      state, [&] { world.ui.SelectByKind(0, 0, nullptr); },
      [&] { benchmark::DoNotOptimize(world.BareWalk(0, 0, 127, 127)); },
      [&] {
        selected = world.ui.CountSelected();
        world.ui.SelectSingle(nullptr);
      });
  time.Report(state, "us_kind_goal_500", "us_bare_walk");
  state.counters["selected"] = selected;
}
BENCHMARK(KindOverTwoThousand)->UseManualTime();

void CursorForTwoHundred(benchmark::State& state) {
  CSelectionWorld world;
  world.Spread(world.own, 200, 32);
  world.Place(world.enemy, 100, 100);
  world.ui.SelectInFrame(0, 0, 31, 31, 0, 0);
  CPaired time;
  u32 value = 0;
  time.Run(
      state,
      [&] {
        world.ui.RefreshCursorKinds();
        benchmark::DoNotOptimize(value = world.ui.CursorValueAtCell(100, 100));
      },
      [&] {
        // The reference reads each selected unit once, as the merge must.
        u32 sum = 0;
        CObjectRefArray*& selection = world.ui.GetCurrentSelection();
        for (i32 i = -1; NextLive(selection, i);) sum += AsOwnedObject(AsGeneric((*selection)[i].Get()))->GetArmedFlags();
        benchmark::DoNotOptimize(sum);
      },
      [] {});
  time.Report(state, "us_cursor_goal_50", "us_bare_selection_walk");
  state.counters["selected"] = world.ui.CountSelected();
  state.counters["cursor_code"] = double(value & 0xFF);
}
BENCHMARK(CursorForTwoHundred)->UseManualTime();

void CommandListForTwoHundred(benchmark::State& state) {
  CSelectionWorld world;
  world.Spread(world.own, 200, 32);
  world.ui.SelectInFrame(0, 0, 31, 31, 0, 0);
  CCommandEntryList list, collected;
  CPaired time;
  time.Run(
      state, [&] { world.ui.BuildCommandList(list, &world.ui.GetCurrentSelection(), 0); },
      [&] {
        // What the units' own lists cost: the same collection with nothing of the interface's.
        collected.RemoveAll();
        CObjectRefArray*& selection = world.ui.GetCurrentSelection();
        for (i32 i = -1; NextLive(selection, i);) AsOwnedObject(AsGeneric((*selection)[i].Get()))->CollectCommands(&collected);
      },
      [] {});
  time.Report(state, "us_list_goal_1000", "us_units_own_lists");
  state.counters["share_of_units_lists"] = time.engine > 0 ? time.reference / time.engine : 0;
  state.counters["entries"] = list.GetSize();
}
BENCHMARK(CommandListForTwoHundred)->UseManualTime();

}  // namespace
