// SPDX-License-Identifier: GPL-3.0-or-later
// The placement cursor's front cells of a gate: its gate cells, marked with the facing's
// marker, instead of the one cell a footprint mask gives.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "buildings/building.h"
#include "hud/cursor/cell_marks.h"
#include "objects/footprints.h"

namespace {

constexpr i32 kAtX = 30, kAtY = 30;

// One footprint cell; gate slots east of the anchor, south-east of it and north of it.
class TGateFrontMesh : public CObjectMesh {
 public:
  u32 GetFootprintCode(i32) const override { return kOneCellFootprint; }
  CMeshPoint GetPoint(i32 point, u8) const override {
    switch (point) {
      case kFirstGateMeshPoint: return CMeshPoint{256, 0, 0};
      case kFirstGateMeshPoint + 1: return CMeshPoint{256, 256, 0};
      case kFirstGateMeshPoint + 3: return CMeshPoint{0, -256, 0};
      default: return CMeshPoint{};
    }
  }
};

class TGateFrontBuilding : public CBuilding {
 public:
  using CBuilding::SetMesh;
};

class GateFrontCellsTest : public testing::Test {
 protected:
  GateFrontCellsTest() {
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.floor, 0, sizeof cellMaps.floor);
  }
  // A building of the kind on the test mesh, placed nowhere.
  static CRefPtr<CBuilding> Building(u32 kind) {
    auto* made = new TGateFrontBuilding;
    made->kind = kind;
    CRefPtr<CObjectMesh> mesh;
    mesh.Attach(new TGateFrontMesh);
    made->SetMesh(0, mesh.Get());
    CRefPtr<CBuilding> building;
    building.Attach(made);
    return building;
  }
  static u32 Marker(i32 x, i32 y) { return ReadCellMarker(x, y, 0); }

  const CCellRect level{0, 0, kMapSize, kMapSize};
};

TEST_F(GateFrontCellsTest, AGateMarksItsGateCellsAsItsFront) {
  CRefPtr<CBuilding> gate = Building(kBuildingGate);
  CMapPos cells[kMaxGateCells];
  ASSERT_EQ(gate->GetFrontCells(kAtX, kAtY, 0, 0, cells, 1), 3);
  MarkObjectFootprint(level, gate.Get(), CMapPos{kAtX, kAtY, 0}, 0, 1, true);
  EXPECT_EQ(Marker(kAtX + 1, kAtY), 11u);
  EXPECT_EQ(Marker(kAtX + 1, kAtY + 1), 11u);
  EXPECT_EQ(Marker(kAtX, kAtY - 1), 11u) << "the gate cell north of the anchor";
  EXPECT_EQ(Marker(kAtX, kAtY), 7u) << "the footprint keeps its result marker";
  MarkObjectFootprint(level, gate.Get(), CMapPos{kAtX, kAtY, 0}, 0, 1, false);
  for (const auto& [x, y] : {std::pair{kAtX + 1, kAtY}, std::pair{kAtX + 1, kAtY + 1}, std::pair{kAtX, kAtY - 1}})
    EXPECT_EQ(Marker(x, y), 0u) << x << ", " << y;
}

TEST_F(GateFrontCellsTest, OtherBuildingsHaveNoFrontCellsOfTheirOwnAndMarkTheMasksFront) {
  CRefPtr<CBuilding> hut = Building(kBuildingOrdinary);
  CMapPos cells[kMaxGateCells];
  EXPECT_EQ(hut->GetFrontCells(kAtX, kAtY, 0, 0, cells, 1), 0);
  MarkObjectFootprint(level, hut.Get(), CMapPos{kAtX, kAtY, 0}, 0, 1, true);
  EXPECT_EQ(Marker(kAtX, kAtY - 1), 11u) << "the cell above the mask's first row";
  EXPECT_EQ(Marker(kAtX + 1, kAtY), 0u);
  MarkObjectFootprint(level, hut.Get(), CMapPos{kAtX, kAtY, 0}, 0, 1, false);
}

}  // namespace
