// The selection, cursor and mouse tests' world: slot 1 is the local player, slot 2 its
// enemy, both in world 0 of a 128 x 128 level; objects stand on the block grid where a test
// puts them, seen by everyone, with a tank that proposes what an armed unit proposes (the
// ground to move to, enemies to attack). The views are laid out and the cursor cell and the
// picked object are set by hand, as the frame's picking would.
#pragma once

#include <cstring>

#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/session_state.h"
#include "hud/game_views.h"
#include "hud/interface_fixture.h"
#include "hud/interface_manager.h"
#include "hud/shortcuts.h"
#include "mesh/camera.h"
#include "objects/object_services.h"
#include "objects/target_command_table.h"
#include "players/hidden_blocks.h"
#include "support/scoped_service.h"
#include "terrain/terrain_core.h"
#include "terrain/visibility_map.h"
#include "ui/input_system.h"

namespace testing_support {

// An armed unit's proposals: ground cells are moved to, attackable enemies attacked.
class TTank : public TObject {
 public:
  using TObject::TObject;
  void FillCursorKinds(CTargetCommandTable& table) override {
    for (i32 category : {0, 2, 5, 39}) table.commandCodes[category] = 4;
    for (i32 category : {14, 15, 22, 23, 30, 35}) table.commandCodes[category] = 8;
  }
};

// A squad with the crew places a test gives it, which splits when the test says so.
class TSquad : public TTank {
 public:
  using TTank::TTank;
  bool CanBeDivided() override { return divisible; }
  bool divisible = false;
};

// An object whose visibility a test sets.
class THideable : public TObject {
 public:
  using TObject::TObject;
  i32 IsVisibleTo(u16 mask) override { return seenBy & mask; }
  u16 seenBy = 0xFFFF;
};

// Passives that carry every passive flag asked of them: production points in both modes.
struct TFlaggedPassives : IPassiveQueries {
  bool HasPassiveFlags(CGeneric&, u32) override { return true; }
};

class SelectionTest : public InterfaceTest {
 protected:
  SelectionTest() {
    ClearWorld();
    enemy = &AddPlayer(2);
    local->globalPlayer->enemyMask = u16(1u << 2);
    local->globalPlayer->neutralMask = 0;
    BuildDefaultCommandTable();
    BuildMathTables();
    CCamera::InitCameras();
    CurrentCamera.layer = 0;
    SetLocalInterfaceSlot(&slot);
    slot = gameInterface.get();
    for (i32 y = 0; y < 128; ++y)
      for (i32 x = 0; x < 128; ++x) VisibilityMap.Set(x, y, 3);
    CTerrainX::SetVABRect({0, 0, 127, 127});
  }
  ~SelectionTest() override {
    gameInterface.reset();
    SetLocalInterfaceSlot(nullptr);
    PickedObject.Reset(nullptr);
    CTerrainX::ResetCursorCell();
    ClearWorld();
  }
  static void ClearWorld() {
    ClearBlockGrid();
    std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
    std::memset(KeyStateTable, 0, sizeof KeyStateTable);
    InputKeyState = 0;
    VisibilityMap.Clear();
  }

  // An object of the class standing on cell (x, y) of the surface, listed in its block.
  template <class T = TObject>
  T* Place(u32 classId, CPlayer* owner, i32 x, i32 y) {
    auto* object = new T(classId, owner);
    made.emplace_back();
    made.back().Attach(object);
    object->position = CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), 0};
    object->AddVisibleTo(0xFFFF);
    AddToObjectList(blockGrid[BlockIndex(x >> 2, y >> 2)], object);
    return object;
  }
  TTank* Tank(CPlayer* owner, i32 x, i32 y) { return Place<TTank>(kClassBasicUnit, owner, x, y); }

  CGameInterface& Ui() { return *gameInterface; }
  CObjectRefArray* Selection() { return Ui().GetCurrentSelection(); }
  std::vector<CGeneric*> Selected() {
    std::vector<CGeneric*> out;
    CObjectRefArray* s = Selection();
    for (i32 i = 0; s && i < s->GetSize(); ++i) out.push_back(AsGeneric((*s)[i].Get()));
    return out;
  }
  void SelectOnly(std::initializer_list<CGeneric*> objects) {
    Ui().SelectSingle(nullptr);
    for (CGeneric* object : objects) Ui().AddToSelection(object, 0);
    Ui().OnSelectionChanged(1, 0, 0);
  }
  // The frame's picking: the cell under the cursor and the object drawn there.
  static void Hover(i32 x, i32 y, CGeneric* picked = nullptr) {
    CTerrainX::SetCursorCell({x, y, 0});
    PickedObject.Reset(picked);
  }
  static void Hold(u8 key, bool down) { KeyStateTable[key] = down ? 0x80 : 0; }
  // The orders queued for the player since the queue was last emptied.
  const CQueuedOrder* LastOrder() const {
    const CQueuedOrderArray& queue = local->orderQueue;
    return queue.GetSize() ? &queue[queue.GetSize() - 1] : nullptr;
  }

  CPlayer* enemy = nullptr;
  CGameInterface* slot = nullptr;
};

}  // namespace testing_support
