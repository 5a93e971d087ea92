// The editor started on a parameter set of its own and a palette file: the four marker
// records, a unit with and one without crew, a building, passives (a tree, a trigger), the
// races North (1) and South (3), and a palette naming them in groups.
#pragma once

#include <string>
#include <vector>

#include "aircraft/player_structure.h"
#include "buildings/passives/passive.h"
#include "editor/editor_palette.h"
#include "support/ai_world.h"
#include "support/scoped_service.h"
#include "support/session_parameters.h"
#include "support/unit_records.h"
#include "terrain/terrain_core.h"
#include "units/construction_placement.h"
#include "editor_fixture.h"

namespace editor_test {

using namespace testing_support;

inline ParRecord MarkerRecord(const char* name, u32 kind) {
  ParRecord record = ObjectRecord(name, kClassPlayerStructure, 87);
  for (u32 value : {10u, 12u, 14u, 16u}) record.fields[value] = Num(0xFFFFFFFF);
  record.fields[kMarkerValueKind] = Num(kind);
  SetNameField(record, 4, "Crate");
  return record;
}

inline ParRecord PassiveRecord(const char* name, u32 classId, u32 flags) {
  ParRecord record = ObjectRecord(name, classId, 50);
  for (u32 value : {10u, 12u, 14u, 16u}) record.fields[value] = Num(0xFFFFFFFF);
  record.fields[kValuePassiveFlags] = Num(flags);
  SetNameField(record, 4, "Crate");
  return record;
}

inline ParFile EditorObjectParameters() {
  ParFile file;
  file.groups.push_back(ParGroup{0, kClassPlayerStructure,
                                 {MarkerRecord("EDSTART", 0), MarkerRecord("EDMARK", 1),
                                  MarkerRecord("EDPRODUCTION", 2), MarkerRecord("EDLEVELPOINT", 3)}});
  ParRecord crewed = UnitRecordOf("CREWTANK", kGroundMovement);
  crewed.fields[53] = Num(Seat(1));
  Link(crewed, 63, "GUNNER");
  file.groups.push_back(ParGroup{1, kClassUnit, {UnitRecordOf("TANK", kGroundMovement), crewed}});
  file.groups.push_back(ParGroup{0, 0x10102, {HumanRecord("GUNNER", 1)}});
  // A building that stands on the ground, as the base cursor's test of a building asks.
  file.groups.push_back(ParGroup{3, kClassBuilding, {PlaceableBuildingRecord("DEPOT", 0)}});
  file.groups.push_back(ParGroup{0, kClassPassive,
                                 {PassiveRecord("TREE", kClassPassive, 0), PassiveRecord("PINE", kClassPassive, 0),
                                  PassiveRecord("BUSH", kClassPassive, 0),
                                  PassiveRecord("TRIGGER", kClassTriggerPassive, 0)}});
  // A bridge of seven piece variants, its group its own: the pieces a plan lays are its lines.
  ParGroup bridges{0, kClassPassive, {}};
  for (i32 v = 0; v < kBridgeVariants; ++v) {
    ParRecord piece = PassiveRecord(("BRIDGE" + std::to_string(v)).c_str(), kClassPassive, kPassiveWideBridge | kPassiveDeck);
    piece.fields[kValueBridgeDepthAllowance] = Num(300);
    bridges.records.push_back(piece);
  }
  file.groups.push_back(bridges);
  // The session fixture's one mesh serves every record.
  for (ParGroup& group : file.groups)
    for (ParRecord& record : group.records) SetNameField(record, 4, "Crate");
  for (u32 race : {1u, 3u}) {
    ParRecord info = DataRecord(race == 1 ? "RaceNorth" : "RaceSouth", 39);
    SetNameField(info, 0, race == 1 ? "North" : "South");
    file.groups.push_back(ParGroup{race, 10, {info}});
  }
  return file;
}

inline constexpr const char* kEditorObjectPalette =
    "race translateRaceNorth\n{\n"
    "group Units\n{\nTANK\nCREWTANK\n}\n"
    "group Scenery\n{\nTREE\nsubgroup Forest\n{\nTREE\nPINE\nBUSH\n}\nsubgroup Trees\n{\nTREE\n}\n}\n"
    "group Starts\n{\nEDSTART\n}\ngroup Productions\n{\nEDPRODUCTION\n}\n"
    "group Marks\n{\nEDMARK\n}\ngroup Points\n{\nEDLEVELPOINT\n}\n"
    "group Bridges\n{\nBRIDGE0\n}\n"
    "}\n"
    "race translateRaceSouth\n{\ngroup Buildings\n{\nDEPOT\n}\ngroup Starts\n{\nEDSTART\n}\n}\n";

// Palette groups of race 0 (North).
inline constexpr i32 kUnitsGroup = 0, kSceneryGroup = 1, kBridgesGroup = 6;

class EditorObjectsTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    u8 guid[16];
    ASSERT_TRUE(WriteParameterFile("VLT", EditorObjectParameters(), guid));
    const std::string palette = kEditorObjectPalette;
    session_test::WriteRaw("Parameters\\editorDef.txt", std::vector<u8>(palette.begin(), palette.end()));
    CTerrainX::ResetCursorCell();
    editor = StartedEditor();
    ASSERT_NE(editor, nullptr);
    level = worlds[0]->rect;
    cx = (level.x0 + level.x1) / 2;
    cy = (level.y0 + level.y1) / 2;
    // A new map's cells have their passage edges once the editor recomputes them.
    editor->RecomputeCells(level, kRecomputeEdges);
  }
  void TearDown() override {
    CTerrainX::ResetCursorCell();
    EditorTest::TearDown();
  }
  // Cell (x, y) under water.
  static void Flood(i32 x, i32 y) { cellMaps.heightLayer[CellIndex(x, y)] = u16(cellMaps.altitude[CellIndex(x, y)] + 100); }
  static void SetKind(i32 x, i32 y, u32 kind) {
    u32& word = cellMaps.cellWords[CellIndex(x, y)];
    word = (word & ~0xFu) | kind;
  }
  static CGeneric* MarkerAt(i32 x, i32 y, i32 layer = 0) {
    CObjectRef<CMapObject> found;
    FindPlayerStructureAt(x, y, layer, found);
    return found.Get();
  }
  std::string Keys(i32 kind) const {
    std::string keys;
    for (i32 r = -1; editor->palette.NextRace(r);)
      for (i32 g = -1; editor->palette.NextGroup(r, g);)
        if (editor->palette.GetGroupKind(r, g) == kind) {
          for (const CPaletteItem& item : editor->palette.GetGroup(r, g).items) keys += std::to_string(item.count) + " ";
          return keys;
        }
    return keys;
  }
  const CLevelPlayerEntry& Entry(i32 p) const { return worlds[0]->info.players[p]; }

  session_fixture::CPlainMeshes meshes;
  ScopedService<IMeshSource> meshService{meshSource, meshes};
  CEditorInterface* editor = nullptr;
  CCellRect level{};
  i32 cx = 0, cy = 0;
};

}  // namespace editor_test
