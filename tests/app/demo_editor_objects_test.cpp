// The editor's objects on the demo level, placed in-process through its commands as the
// objects page chooses them: objects that come back the same from the mission file the editor
// saves.
// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "demo_editor_fixture.h"
#include "editor/editor_object_walk.h"
#include "editor/editor_shell.h"
#include "gamedata/level_console.h"
#include "mesh/camera.h"
#include "natives/native_bodies.h"
#include "script/builtin_natives.h"
#include "script/player_values.h"
#include "script/script_class_fixture.h"
#include "script/script_stream.h"
#include "aircraft/player_structure.h"
#include "buildings/passives/passive.h"
#include "gamedata/cell_word.h"
#include "gamedata/terrain_queries.h"
#include "objects/cell_occupancy.h"
#include "objects/object_creation.h"
#include "objects/object_owner.h"

namespace {

// The demo palette's North (0) and South (1), their groups and entries.
constexpr i32 kNorth = 0, kSouth = 1;
constexpr i32 kUnitsGroup = 0, kBuildingsGroup = 1, kSceneryGroup = 2;
constexpr i32 kTankEntry = 1, kDepotEntry = 0, kHouseEntry = 0;
class DemoEditorObjectsTest : public demo_editor_test::DemoEditorTest {
 protected:
  void SetUp() override {
    DemoEditorTest::SetUp();
    if (HasFatalFailure()) return;
    // Units are made with their scripts, which link against the natives.
    script_testing::EnsureScriptRuntime();
    ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
    RegisterNativeBodies();
    ASSERT_TRUE(InstallNativeBodies());
    ASSERT_TRUE(BindScriptNatives());
    editor = StartedEditor();
    ASSERT_NE(editor, nullptr);
    editor->OpenLevel("Levels\\DemoLand");
    ASSERT_NE(currentWorld, nullptr);
    CurrentCamera.layer = 0;
  }
  void TearDown() override {
    DemoEditorTest::TearDown();
    scriptPlayerValues.Install(nullptr);
    UninstallNativeBodies();
    UninstallBuiltinNatives();
    BindScriptNatives();
  }
  // Race, group and entry chosen as the objects page does.
  void Choose(i32 race, i32 group, i32 entry) {
    Run(350, u32(race));
    Run(351, u32(group));
    Run(kEditorCmdShape, u32(entry));
  }
  // The chosen entry placed for slot p at the cell under the pointer, as a click places it.
  void Place(i32 p, i32 x, i32 y) {
    editor->editorCursor.MoveTo(x, y, editor->toolMode);
    CTerrainX::SetCursorCell({x, y, 0});
    editor->PlacePaletteObject(p, x, y, 0);
  }
  // What the level holds, object by object: record, cell, facing, owner's number (-1 none)
  // and hit points.
  using CObjectSummary = std::tuple<std::string, i32, i32, i32, i32, i32>;
  static std::multiset<CObjectSummary> LevelObjects() {
    std::multiset<CObjectSummary> found;
    std::set<CGeneric*> seen;
    ForEachObjectInBlocks(currentWorld->rect, [&](CGeneric& object) {
      if (!seen.insert(&object).second || !object.GetRecordEntry()) return false;
      const CObjectOwner* owner = object.GetPlayer();
      found.insert({object.GetRecordEntry()->GetName(), object.GetCellX(), object.GetCellY(), object.angles.values[0],
                    owner ? owner->GetIffNumber() : -1, i32(object.GetHitPoints())});
      return false;
    });
    return found;
  }
  CEditorInterface* editor = nullptr;
};

// The editor writes each object as the mission's line that makes it: saved and opened again,
// the level holds the same objects, with their owners, facings and hit points.
TEST_F(DemoEditorObjectsTest, ObjectsPlacedSavedAndOpenedAgainAreTheSame) {
  Choose(kNorth, kUnitsGroup, kTankEntry);
  Run(kEditorCmdRange, 50);  // the objects' hit points
  Place(0, 60, 32);
  Run(kEditorCmdRange, 100);
  editor->editorCursor.objectFacing = 1;
  Place(0, 63, 32);
  Choose(kSouth, kBuildingsGroup, kDepotEntry);
  Place(1, 70, 33);
  Choose(kNorth, kSceneryGroup, kHouseEntry);
  Place(0, 60, 36);
  const std::multiset<CObjectSummary> placed = LevelObjects();
  std::map<std::string, i32> counts;
  for (const CObjectSummary& o : placed) ++counts[std::get<0>(o)];
  // The South's slot came with the depot, its start point at the depot's cell.
  EXPECT_EQ(counts, (std::map<std::string, i32>{{"DEPOT", 1}, {"EDSTART", 2}, {"HOUSE", 1}, {"TANK", 2}}));
  saveLevelsToDataFolder = 1;
  ASSERT_GT(editorShell->SaveEditorLevel("Placed"), 0);
  saveLevelsToDataFolder = 0;
  editor->OpenLevel("Levels\\Placed");
  ASSERT_NE(currentWorld, nullptr);
  EXPECT_EQ(LevelObjects(), placed);
}

// A structure standing on a bridge's cell is seated on the bridge's deck when the ground under
// it changes, not on the river bed; one beside the river on the ground.
TEST_F(DemoEditorObjectsTest, AStructureOnABridgeCellSitsOnTheDeckAfterAHeightEdit) {
  // The river's water over cells 44..46 of this row.
  constexpr i32 kRow = 34, kWater = 45, kBank = 41;
  constexpr u16 kDeck = 2100;
  CRefPtr<CGeneric> made;
  made.Attach(CreateObjectFromRecord(GetRecordIdByName("BRIDGE"), nullptr, 1));
  CPassive* bridge = AsPassive(made.Get());
  ASSERT_NE(bridge, nullptr);
  bridge->PlaceBridge(kWater, kRow, 64, kDeck, -1);
  ASSERT_EQ(GetCellKind(kWater, kRow, 0), kCellKindBridge);
  editor->PlaceMarkPoint(2, kWater, kRow, 0);
  editor->PlaceMarkPoint(3, kBank, kRow, 0);
  CObjectRef<CMapObject> onDeck, onBank;
  FindPlayerStructureAt(kWater, kRow, 0, onDeck);
  FindPlayerStructureAt(kBank, kRow, 0, onBank);
  ASSERT_TRUE(onDeck.Get() && onBank.Get());
  CMapPos centre{u16(kWater << 8 | 128), u16(kRow << 8 | 128), 0};
  const i32 bed = ComputeGroundHeight(centre);
  ASSERT_LT(bed, kDeck);
  CCellRect r{kBank, kRow, kWater + 1, kRow + 1};
  editor->ReseatObjects(r);
  EXPECT_EQ(onDeck->position.Height(), bridge->GetDrawZ() & kHeightMask);
  EXPECT_EQ(onDeck->position.Height(), kDeck);
  CMapPos bank{u16(kBank << 8 | 128), u16(kRow << 8 | 128), 0};
  EXPECT_EQ(onBank->position.Height(), ComputeGroundHeight(bank));
}

}  // namespace
