// Passives on the map: their stream form, placement with cell-hashed variation, line
// placements, cell marks, crossings, bridge links and connecting pieces.
#include "buildings/passives/passive.h"

#include <gtest/gtest.h>

#include "buildings/building.h"
#include "buildings/passives/passive_queries.h"
#include "gamedata/cell_word.h"
#include "objects/cell_occupancy.h"
#include "buildings/effect_fixture.h"
#include "support/passive_form_writer.h"

namespace {

using namespace testing_support;

// Places passives on a small stretch of map around one cell and reads back what they leave in the
// shared cell maps: kinds, floors, flags, occupancy and open steps. Records are loaded in groups,
// pieces are made through the fixture and put down by one of the placement calls, and step
// blocking is a separate call after that. Scenes inside one test lie some cells apart so that they
// don't link, while looping tests clear the grid before each case. The last tests remove pieces
// and check what happens to units, neighbours and remains.
constexpr i32 kX = 20, kY = 20;

// Owns the pieces that New and Bridge hand out. The mesh height and the file number are shared by
// the helpers, so a test sets the height before it places anything that depends on it.
class PassiveTest : public EffectTest {
 protected:
  PassiveTest() {
    RegisterBuildingServices();
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.heightLayer, 0, sizeof cellMaps.heightLayer);
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    // The hook reads the member on each call, so a test can change the height at any time. It
    // stays 0 unless set.
    MeshHooks().height = [this](const FakeMesh&) { return meshHeight; };
  }
  // Tests may already have removed a piece, so only active ones are taken off the map. The
  // reference from Make is given up either way, which is why a test must not release a piece it
  // got from New.
  ~PassiveTest() override {
    for (CPassive* piece : placed) {
      if (piece->IsActive()) piece->Remove(0, nullptr);
      piece->Release();
    }
  }

  static ParRecord PassiveRecord(const std::string& name, u32 passiveFlags, u32 placement = 0) {
    ParRecord record = MeshRecord(name, kClassPassive, {"Small"});
    // Added words read as 0, so flags a test does not name count as unset.
    record.fields.resize(45, Num(0));
    record.fields[kValuePassiveFlags] = Num(passiveFlags);
    record.fields[kValuePassiveAttachedEffect] = Num(0xFFFFFFFF);
    record.fields[kValuePlacementFlags] = Num(placement);
    return record;
  }
  // Groups of records, one group each; a piece's variant is its index in its group.
  void LoadGroups(std::vector<std::vector<ParRecord>> groups) {
    // Each call adds a file under a fresh number and loads just that one, so a loop can load the
    // same names again. A failed ASSERT here leaves only this helper; the test itself would go on.
    ParFile file;
    for (auto& records : groups) file.groups.push_back(ParGroup{0, 1, std::move(records)});
    ++fileNumber;
    AddFile(fileNumber, file);
    ASSERT_EQ(Load({fileNumber}), 1);
  }
  // The number in the name equals the index in the group, so "Wide2" is variant 2 of its group.
  static std::vector<ParRecord> Variants(const std::string& prefix, i32 count, u32 flags) {
    std::vector<ParRecord> records;
    for (i32 i = 0; i < count; ++i) records.push_back(PassiveRecord(prefix + std::to_string(i), flags));
    return records;
  }
  CPassive* New(const std::string& record) {
    CPassive* piece = Make<CPassive>(record.c_str());
    placed.push_back(piece);
    return piece;
  }
  // The side names where land lies: 0 above, 1 below, -1 none. The edge pieces further down count
  // differently, with 1 for right and 3 for left.
  CPassive* Bridge(const std::string& record, i32 x, i32 y, u8 direction, u16 z, i8 side) {
    CPassive* piece = New(record);
    piece->PlaceBridge(x, y, direction, z, side);
    return piece;
  }
  static bool Open(i32 x, i32 y, u32 step, i32 layer = 0) {
    return IsCellStepOpen(cellMaps.cellWords[CellIndex(x, y)], layer, step);
  }
  // Sets bits 4 to 11 of each cell word in the rectangle, corners included. A step found closed
  // later was then closed by a piece and not merely never opened.
  static void OpenAll(i32 x0, i32 y0, i32 x1, i32 y1) {
    for (i32 y = y0; y <= y1; ++y)
      for (i32 x = x0; x <= x1; ++x) cellMaps.cellWords[CellIndex(x, y)] |= 0xFF0;
  }
  // The shift turns the direction byte into quarter turns: 0, 64, 128 and 192 become 0, 1, 2 and
  // 3.
  static std::pair<i32, i32> Look(const CPassive& piece) {
    return {piece.GetVariant(), piece.angles.values[0] >> 6};
  }

  u16 meshHeight = 0;
  std::vector<CPassive*> placed;
};

TEST_F(PassiveTest, StreamFormIsTheMapObjectThenSideAndLastDamageTick) {
  LoadGroups({{PassiveRecord("Rock", 0)}});
  classes.Add<CPassive>(kClassPassive);
  // Made without New because it never stands on the map, so the test releases it and its loaded
  // copy itself.
  CPassive* rock = Make<CPassive>("Rock");
  rock->side = 2;
  // Four different bytes, so a wrong byte order or a shifted field would show in the comparison.
  rock->lastDamageTick = 0x01020304;
  PassiveForm form;
  form.mapObject = MapFormOf(*rock, "Rock");
  form.side = 2;
  form.lastDamageTick = 0x01020304;
  const std::vector<u8> bytes = SaveObject(rock);
  EXPECT_EQ(bytes, FirstReference(1, kClassPassive, BuildPassiveData(form)));
  CPassive* loaded = LoadObject<CPassive>(bytes, kClassPassive);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->side, 2);
  EXPECT_EQ(loaded->lastDamageTick, 0x01020304u);
  loaded->Release();
  rock->Release();
}

TEST_F(PassiveTest, VariationHashesTheCellSoTheSamePlaceLooksTheSame) {
  meshHeight = 300;
  const u32 placement = kPlacementRandomDirection | 0x300 | 0x30;
  LoadGroups({{PassiveRecord("Tree", 0, placement)}});
  // The ground is level at 1000 for the whole width and the rows around, so any difference in z
  // comes from the sinking and not from where the jitter moved the piece.
  for (i32 y = kY - 1; y <= kY + 2; ++y)
    for (i32 x = 0; x < kMapSize; ++x) cellMaps.altitude[CellIndex(x, y)] = 1000;
  for (i32 x : {3, 40, 77}) {
    CPassive* first = New("Tree");
    first->PlaceAtCell(x, kY, 0, 0, 0);
    RandomDraw(kRandomVariants);  // a running generator must not matter
    CPassive* second = New("Tree");
    second->PlaceAtCell(x, kY, 0, 0, 0);
    EXPECT_EQ(first->angles.values[0], second->angles.values[0]) << x;
    EXPECT_EQ(first->position.x, second->position.x) << x;
    EXPECT_EQ(first->position.y, second->position.y) << x;
    EXPECT_EQ(first->position.z, second->position.z) << x;
    // The cell's centre is x * 256 + 128: for x = 3 that is 896, so the piece must stand between
    // 832 and 960.
    EXPECT_LE(std::abs(i32(first->position.x) - (x * 256 + 128)), 64) << "jitter stays within 64";
    EXPECT_LE(first->position.z, 1000);
    // Half of the mesh height 300 is 150, so z may lie between 850 and 1000.
    EXPECT_GE(first->position.z, 1000 - 150) << "sinking by at most half the mesh height";
  }
  CPassive* upper = New("Tree");
  upper->PlaceAtCell(5, kY, 1, 0, 0);
  // The layer is z >> 13, so layer 1 starts at 8192. Sinking must not push the piece below that.
  EXPECT_EQ(upper->position.z >> 13, 1) << "sinking keeps the layer";
}

TEST_F(PassiveTest, CornerAndEdgePiecesFromGenericLinesTakeTheirSideFromTheDirection) {
  LoadGroups({{PassiveRecord("Corner", kPassiveCorner), PassiveRecord("Edge", kPassiveEdge)}});
  CPassive* corner = New("Corner");
  // Direction 200 lies in the last quarter, 192 to 255, which gives side 3. The corner then drops
  // the direction and stands at angle 0, while the edge below keeps its 200.
  corner->PlaceAtCell(kX, kY, 0, 200, 1);
  EXPECT_EQ(corner->side, 3);
  EXPECT_EQ(corner->angles.values[0], 0);
  // The low byte of a position is the place within the cell, so 0 and 0xFF are its left and bottom
  // borders.
  EXPECT_EQ(corner->position.x & 0xFF, 0);
  EXPECT_EQ(corner->position.y & 0xFF, 0xFF) << "on the bottom-left corner";
  CPassive* edge = New("Edge");
  edge->PlaceAtCell(kX, kY + 4, 0, 200, 1);
  EXPECT_EQ(edge->side, 3);
  EXPECT_EQ(edge->angles.values[0], 200);
  EXPECT_EQ(cellMaps.cellFlags[CellIndex(kX, kY + 4)] & 0x10, 0x10);
  // Side 3 is the left edge. The cell on its other side gets the same mark, so the barrier is
  // known from both sides.
  EXPECT_EQ(cellMaps.cellFlags[CellIndex(kX - 1, kY + 4)] & 0x10, 0x10) << "and across the edge";
}

TEST_F(PassiveTest, NarrowBridgeDecksStandTheMeshHeightOverTheirZ) {
  meshHeight = 300;
  LoadGroups({Variants("Narrow", kBridgeVariants, kPassiveNarrowBridge),
              Variants("Wide", kBridgeVariants, kPassiveWideBridge)});
  // Both pieces get the same z. Only the narrow one adds the mesh height, 2000 + 300, and that
  // raised value is also what goes into the floor map.
  CPassive* narrow = Bridge("Narrow0", kX, kY, 0, 2000, -1);
  CPassive* wide = Bridge("Wide0", kX + 3, kY, 0, 2000, -1);
  EXPECT_EQ(narrow->GetDrawZ(), 2300);
  EXPECT_EQ(wide->GetDrawZ(), 2000);
  EXPECT_EQ(cellMaps.floor[0][CellIndex(kX, kY)], 2300);
  EXPECT_EQ(GetCellKind(kX, kY, 0), kCellKindBridge);
  narrow->Remove(0, nullptr);
  EXPECT_EQ(GetCellKind(kX, kY, 0), 0u) << "land again";
  // Must be set before the removal, which picks the new kind from the heights it finds. The
  // altitude here is 0, below this 100, so the cell turns to water; the narrow piece's cell had no
  // water and became land.
  cellMaps.heightLayer[CellIndex(kX + 3, kY)] = 100;
  wide->Remove(0, nullptr);
  EXPECT_EQ(GetCellKind(kX + 3, kY, 0), 8u) << "water where the altitude lies under the water";
}

TEST_F(PassiveTest, MiniMapCodesFollowTheKindBits) {
  // The code is the kind bits with a low byte added. A single known bit selects its own low byte,
  // such as 0x800 with 0x40. No bit, or two at once as in 0xC00, falls back to 0x50.
  const std::pair<u32, u32> cases[] = {{0x400, 0x4FF},  {0x800, 0x840},   {0x1000, 0x1050},
                                       {0x2000, 0x2060}, {0x4000, 0x4070}, {0x8000, 0x8080},
                                       {0, 0x50},        {0xC00, 0xC50}};
  std::vector<ParRecord> records;
  for (const auto& [kind, code] : cases) records.push_back(PassiveRecord("K" + std::to_string(kind), kind));
  LoadGroups({records});
  for (const auto& [kind, code] : cases) {
    CPassive* piece = New("K" + std::to_string(kind));
    EXPECT_EQ(piece->GetCellMarkCode(), code) << std::hex << kind;
  }
}

TEST_F(PassiveTest, EdgePiecesCloseTheDiagonalsOnlyAlongTheirAxis) {
  LoadGroups({{PassiveRecord("Edge", kPassiveEdge)}});
  struct Case {
    u8 direction = 0;
    bool diagonals = false;
  };
  // Side 0 is the upper edge. Directions 0 and 128 lie along the piece's axis and close the
  // diagonals; 64 is across it and closes only the straight step up.
  for (const Case& c : {Case{64, false}, Case{0, true}, Case{128, true}}) {
    // The steps are opened after the clearing and before the placement, so each case starts from
    // open ground.
    ClearGrid();
    OpenAll(kX - 2, kY - 2, kX + 2, kY + 2);
    CPassive* edge = New("Edge");
    // The side is preset and holds through this placement: with direction 64 the upper step still
    // closes.
    edge->side = 0;
    edge->PlaceAtCell(kX, kY, 0, c.direction, 0);
    edge->BlockCells();
    EXPECT_FALSE(Open(kX, kY, kStepUp));
    EXPECT_TRUE(Open(kX, kY, kStepLeft));
    EXPECT_EQ(!Open(kX, kY, kStepUpLeft), c.diagonals) << int(c.direction);
    EXPECT_EQ(!Open(kX, kY, kStepUpRight), c.diagonals);
    // A diagonal step from a neighbour cuts across the end of the same edge, so it has to close
    // together with the cell's own diagonals.
    EXPECT_EQ(!Open(kX + 1, kY, kStepUpLeft), c.diagonals) << "right neighbour NW";
    EXPECT_EQ(!Open(kX - 1, kY, kStepUpRight), c.diagonals) << "left neighbour NE";
    edge->Remove(0, nullptr);
  }
}

TEST_F(PassiveTest, DecksOpenOntoNearGroundButNeverOntoBridgeGround) {
  LoadGroups({{PassiveRecord("Deck", kPassiveDeck)}});
  struct Case {
    u16 altitude = 0;
    u32 neighbourKind = 0;
    bool open = false;
  };
  // The deck stands at 1000. Ground 19 away on either side, 1019 or 981, is near enough, and 20 is
  // not. A bridge kind next to it refuses even at equal height.
  for (const Case& c : {Case{1019, 0, true}, Case{1020, 0, false}, Case{981, 0, true},
                        Case{1000, kCellKindBridge, false}}) {
    ClearGrid();
    for (i32 y = kY - 2; y <= kY + 3; ++y)
      for (i32 x = kX - 2; x <= kX + 3; ++x) cellMaps.altitude[CellIndex(x, y)] = c.altitude;
    cellMaps.cellWords[CellIndex(kX, kY - 1)] = c.neighbourKind;
    CPassive* deck = New("Deck");
    // The position is written directly instead of placing the piece, so the cell words stay as the
    // case set them. 20 << 8 | 128 is the centre of cell 20.
    deck->position = CMapPos{u16(kX << 8 | 128), u16(kY << 8 | 128), 1000};
    deck->angles.values[0] = 0;
    EXPECT_EQ(deck->CanDeckCross(0, kX, kY, 0) == 1, c.open) << c.altitude << " " << c.neighbourKind;
    // At angle 0 the deck runs along axis 0, so the other axis is refused whatever the ground is
    // like.
    EXPECT_EQ(deck->CanDeckCross(1, kX, kY, 0), 0) << "across its axis never";
  }
}

TEST_F(PassiveTest, RampsOpenOntoLandWithinTheirThreshold) {
  meshHeight = 100;
  LoadGroups({Variants("Wide", kBridgeVariants, kPassiveWideBridge),
              Variants("Narrow", kBridgeVariants, kPassiveNarrowBridge)});
  struct Case {
    const char* record = "";
    i32 below = 0;
    bool open = false;
  };
  // A wide piece reaches land less than 40 below its deck, a narrow one less than 256. Each limit
  // is tried on its last open and its first closed value.
  const Case cases[] = {{"Wide0", 39, true}, {"Wide0", 40, false}, {"Narrow0", 255, true},
                        {"Narrow0", 256, false}};
  for (const Case& c : cases) {
    ClearGrid();
    const bool narrow = c.record[0] == 'N';
    // A narrow deck stands the mesh height of 100 above its z, and the drop is measured from
    // there: "Narrow0" with 255 gives ground at 2100 - 255 = 1845.
    const i32 deck = 2000 + (narrow ? 100 : 0);
    cellMaps.altitude[CellIndex(kX, kY)] = u16(deck - c.below);
    cellMaps.altitude[CellIndex(kX + 1, kY)] = u16(deck - c.below);
    CPassive* piece = Bridge(c.record, kX, kY, 0, 2000, 0);
    piece->BlockCells();
    EXPECT_EQ(Open(kX, kY, kStepUp), c.open) << c.record << " " << c.below;
    piece->Remove(0, nullptr);
  }
}

TEST_F(PassiveTest, BridgePiecesLinkToMatchingNeighboursAndChooseTheirLook) {
  LoadGroups({Variants("Wide", kBridgeVariants, kPassiveWideBridge),
              Variants("Narrow", kBridgeVariants, kPassiveNarrowBridge),
              Variants("Other", kBridgeVariants, kPassiveWideBridge)});
  // Above and below: a straight middle piece, or an end piece with a land side below.
  Bridge("Wide0", kX, kY - 1, 0, 2000, -1);
  Bridge("Wide0", kX, kY + 1, 0, 2000, -1);
  // The neighbours stand first, so the last piece finds both links when it is placed and becomes
  // variant 1, the straight one.
  EXPECT_EQ(Look(*Bridge("Wide0", kX, kY, 0, 2000, -1)), std::make_pair(1, 0));
  Bridge("Wide0", kX + 5, kY - 1, 0, 2000, -1);
  Bridge("Wide0", kX + 5, kY + 1, 0, 2000, -1);
  // The land side below takes the place of the link to the piece there: the result is an end,
  // variant 0, turned by 128.
  EXPECT_EQ(Look(*Bridge("Wide0", kX + 5, kY, 0, 2000, 1)), std::make_pair(0, 2));
  // An end linked above that gains a right neighbour becomes a corner.
  CPassive* end = Bridge("Wide0", kX + 10, kY, 128, 2000, -1);
  // Direction 128 stands for the link above, though no piece is there. Adding link 3, the right,
  // keeps it and yields the corner, variant 2.
  end->AddBridgeLink(3);
  EXPECT_EQ(Look(*end), std::make_pair(2, 2));
  // Another z, another group, or a narrow piece across its axis: no link.
  Bridge("Wide0", kX + 15, kY - 1, 0, 2001, -1);
  // One unit of z is enough to keep two pieces apart.
  EXPECT_EQ(Look(*Bridge("Wide0", kX + 15, kY, 0, 2000, -1)), std::make_pair(0, 0));
  Bridge("Other0", kX + 20, kY - 1, 0, 2000, -1);
  EXPECT_EQ(Look(*Bridge("Wide0", kX + 20, kY, 0, 2000, -1)), std::make_pair(0, 0));
  Bridge("Narrow0", kX + 26, kY, 0, 2000, -1);
  CPassive* narrow = Bridge("Narrow0", kX + 25, kY, 0, 2000, -1);
  EXPECT_EQ(Look(*narrow), std::make_pair(0, 0));
  OpenAll(kX + 24, kY - 1, kX + 27, kY + 1);
  // The steps were all opened before, so the closed one comes from this call: the narrow piece
  // also shuts the step that leads into it from its right neighbour.
  narrow->BlockCells();
  EXPECT_FALSE(Open(kX + 26, kY, kStepLeft)) << "axis 0 never opens sideways";
  // A land side that no table knows links nothing.
  Bridge("Wide0", kX + 30, kY - 1, 0, 2000, -1);
  CPassive* unknown = Bridge("Wide0", kX + 30, kY, 0, 2000, 9);
  EXPECT_EQ(Look(*unknown), std::make_pair(0, 0));
  EXPECT_EQ(unknown->side, 9) << "kept for the level line";
}

TEST_F(PassiveTest, SpansPlannedByTheRobotKeepTheirPiecesWhenPlaced) {
  LoadGroups({Variants("Wide", kBridgeVariants, kPassiveWideBridge)});
  // Four cells in a column followed by a row of zeros. The sides put land above the first cell and
  // below the last.
  const u16 span[5][3] = {{kX, kY, 1}, {kX, kY + 1, 1}, {kX, kY + 2, 1}, {kX, kY + 3, 1}, {0, 0, 0}};
  const i32 sides[4] = {0, -1, -1, 1};
  const i32 wide = GetRecordIdByName("Wide0");
  std::vector<std::pair<i32, u8>> planned;
  for (i32 i = 0; i < 4; ++i) {
    i32 variant = -1;
    u8 direction = 0;
    CheckBridgePlacement(span, 5, i, sides[i], 2000, wide, &variant, &direction);
    planned.emplace_back(variant, direction);
  }
  for (i32 i = 0; i < 4; ++i) {
    // Each piece is placed before the ones below it exist. It must keep the planned variant and
    // direction although it can't see those neighbours yet, or the finished span would differ from
    // the plan.
    CPassive* piece = Bridge("Wide" + std::to_string(planned[i].first), span[i][0], span[i][1],
                             planned[i].second, 2000, i8(sides[i]));
    EXPECT_EQ(piece->GetVariant(), planned[i].first) << i;
    EXPECT_EQ(piece->angles.values[0], planned[i].second) << i;
  }
  EXPECT_EQ(IsBridgeRecord(wide), 0);
  EXPECT_EQ(IsBridgeRecord(-1), 0);
}

TEST_F(PassiveTest, ConnectingPiecesGrowTheirLinksAndSpreadThem) {
  LoadGroups({Variants("Fence", kConnectingVariants, kPassiveConnecting),
              Variants("Hedge", kConnectingVariants, kPassiveConnecting)});
  CPassive* end = New("Fence1");
  end->PlaceAtCell(kX, kY, 0, 128, 1);  // an end pointing up
  CPassive* alone = New("Fence0");
  alone->PlaceAtCell(kX + 8, kY, 0, 0, 1);
  EXPECT_EQ(Look(*alone), std::make_pair(0, 0));
  CPassive* below = New("Fence0");
  below->PlaceAtCell(kX, kY + 1, 0, 0, 1);
  // Links the new piece and passes the link on to its neighbours, which is how the older end above
  // changes.
  below->UpdateConnectedPiece();
  // The end keeps its link upwards, although nothing stands there, and gains one downwards. Links
  // up and down together make the straight variant 2.
  EXPECT_EQ(Look(*end), std::make_pair(2, 0)) << "the old end is now straight";
  EXPECT_EQ(Look(*below), std::make_pair(1, 2)) << "the new piece ends pointing up";
  below->Remove(0, nullptr);
  EXPECT_EQ(Look(*end), std::make_pair(2, 0)) << "removal shrinks nothing";
  CPassive* other = New("Hedge0");
  other->PlaceAtCell(kX + 9, kY, 0, 0, 1);
  other->UpdateConnectedPiece();
  EXPECT_EQ(Look(*alone), std::make_pair(0, 0)) << "other groups never link";
  i32 variant = -1;
  u8 direction = 0;
  // Plans a piece without placing it. The fence at (kX + 8, kY) is the link above, and the
  // previous point at kY + 2 counts as the link below although no piece stands there.
  ChooseConnectedPiece(GetRecordIdByName("Fence0"), kX + 8, kY + 1, 0, kX + 8, kY + 2, &variant, &direction);
  EXPECT_EQ(variant, 2) << "above and the previous point below";
  EXPECT_EQ(direction, 0);
}

TEST_F(PassiveTest, CornerPiecesAreCoveredOnlyWhenAllFourCellsAre) {
  LoadGroups({{PassiveRecord("Corner", kPassiveCorner), MeshRecord("Bunker", kClassMapObject, {"Big"})}});
  CPassive* corner = New("Corner");
  corner->side = 0;
  corner->PlaceAtCell(kX, kY, 0, 0, 1);
  // The bunker is never placed; the question is whether it would cover the corner if it stood at
  // the given cell. It is not in the fixture's list, so the test releases it.
  TCrate* bunker = Make("Bunker");
  // The 2 x 2 footprint anchored at its lower-right cell covers (x-1..x, y-1..y).
  EXPECT_EQ(corner->IsCornerCoveredBy(*bunker, kX, kY, 0, 0, 0), 1);
  EXPECT_EQ(corner->IsCornerCoveredBy(*bunker, kX + 1, kY, 0, 0, 0), 0) << "3 of 4 is not all";
  // The same position that was refused is accepted once the last argument is set: partial cover is
  // then enough.
  EXPECT_EQ(corner->IsCornerCoveredBy(*bunker, kX + 1, kY, 0, 0, 1), 1);
  EXPECT_EQ(corner->IsCornerCoveredBy(*bunker, kX, kY, 1, 0, 0), 0) << "another layer";
  bunker->Release();
}

}  // namespace

namespace {

TEST_F(PassiveTest, RegisteringAfterALoadRestoresEveryMark) {
  LoadGroups({Variants("Wide", kBridgeVariants, kPassiveWideBridge),
              {PassiveRecord("Edge", kPassiveEdge), PassiveRecord("Rail", kPassiveTrack)}});
  Bridge("Wide0", kX, kY, 0, 2000, -1);
  CPassive* edge = New("Edge");
  edge->side = 1;
  edge->PlaceAtCell(kX + 4, kY, 0, 64, 1);
  CPassive* rail = New("Rail");
  // 0x2123 is 8192 + 0x123, so the rail lies on layer 1. That is why its occupancy is looked up on
  // that layer below.
  rail->PlaceRailroad(kX + 8, kY, 0, 0x2123, 64, 5, 6);
  EXPECT_EQ(rail->position.z, 0x2123);
  EXPECT_EQ(rail->angles.values[1], 5);
  // The cell maps are not saved.
  std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
  std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
  // The marks are rebuilt from what each piece itself holds, its position, side and angles, since
  // the maps were just wiped.
  for (CPassive* piece : placed) piece->RegisterSlot();
  EXPECT_EQ(GetCellKind(kX, kY, 0), kCellKindBridge);
  EXPECT_EQ(cellMaps.cellFlags[CellIndex(kX + 4, kY)] & kCellFlagSideBlocking, kCellFlagSideBlocking);
  // Side 1 is the right edge, so the cell to the right must get its mark back as well.
  EXPECT_EQ(cellMaps.cellFlags[CellIndex(kX + 5, kY)] & kCellFlagSideBlocking, kCellFlagSideBlocking);
  EXPECT_EQ(cellMaps.cellFlags[CellIndex(kX + 8, kY)] & 0x08, 0x08) << "the track bit";
  EXPECT_EQ(GetOccupancyKind(kX + 8, kY, 1), kOccupancyStructure);
}

}  // namespace

namespace {

// Stands in for a unit. Damage is only summed up and does not destroy it, so the test can read the
// amount afterwards and still remove the object. The front cell of -1, -1 matches no cell on the
// map until a test sets one.
class TTank : public CMapObject {
 public:
  u32 GetClassId() const override { return kClassUnit; }
  i32 TakeDamage(const CMapPos&, const CByte3&, i32, i32 damage, i32, i32, i32, i32) override {
    taken += damage;
    return 0;
  }
  i32 IsCellInFront(i32 x, i32 y, i32) override { return x == frontX && y == frontY; }
  i32 taken = 0;
  i32 frontX = -1, frontY = -1;
};

TEST_F(PassiveTest, ARemovedBridgeCrushesWhatStandsOnItOrDrivesOntoIt) {
  struct Case {
    const char* what = "";
    i32 dx = 0;
    bool inFront = false;
    u32 movement = 0;
    bool water = false;
    bool crushed = false;
  };
  const Case cases[] = {{"a tank on it", 0, false, 0, false, true},
                        {"a unit about to drive on", 1, true, 0, false, true},
                        {"a unit beside it", 1, false, 0, false, false},
                        {"a swimmer over water", 0, false, 8, true, false},
                        {"a swimmer over land", 0, false, 8, false, true}};
  // The removal hits with 32767, and the exact comparison also fails if a unit is hit twice. A
  // unit beside the bridge is hit only if the bridge's cell is in front of it. Movement 8 saves a
  // unit only where water is left behind.
  for (const Case& c : cases) {
    ParRecord tank = MeshRecord("Tank", kClassUnit, {"Small"});
    tank.fields.resize(100, Num(0));
    tank.fields[kValueMovementWord] = Num(c.movement);
    LoadGroups({Variants("Wide", kBridgeVariants, kPassiveWideBridge), {tank}});
    ClearGrid();
    // Set before the removal: with the altitude at 0, a height of 100 leaves water under the
    // bridge and 0 leaves land.
    cellMaps.heightLayer[CellIndex(kX, kY)] = c.water ? 100 : 0;
    CPassive* bridge = Bridge("Wide0", kX, kY, 0, 2000, -1);
    TTank* unit = Make<TTank>("Tank");
    unit->PlaceAtCell(kX + c.dx, kY, 0, 0, 1);
    SetOccupancyKind(kX + c.dx, kY, 0, 1);
    if (c.inFront) unit->frontX = kX, unit->frontY = kY;
    bridge->Remove(0, nullptr);
    EXPECT_EQ(unit->taken == 32767, c.crushed) << c.what;
    unit->CMapObject::Remove(0, nullptr);
    unit->Release();
  }
}

// A squad of a player; what it faces is set by the test.
class TFacingSquad : public TTank {
 public:
  u32 GetClassId() const override { return kClassHumanSquad; }
  CObjectOwner* GetPlayer() override { return owner; }
  CObjectOwner* owner = nullptr;
};

// The squad stands one cell below the bridge and faces it in each case. A unit found on the cell,
// or about to drive onto it, spares the squad; only with no such unit is the squad itself hit.
TEST_F(PassiveTest, SquadsFacingARemovedBridgeGoDownOnlyWhenNoUnitWasFoundForTheCell) {
  struct Case {
    const char* what = "";
    bool tankOnIt = false;
    bool tankDrivingOn = false;
    bool squadCrushed = false;
  };
  const Case cases[] = {{"nothing on the cell", false, false, true},
                        {"a tank on it", true, false, false},
                        {"a tank about to drive on", false, true, false}};
  CObjectOwner squadPlayer;
  squadPlayer.iffNumber = 2;
  for (const Case& c : cases) {
    ParRecord tank = MeshRecord("Tank", kClassUnit, {"Small"});
    tank.fields.resize(100, Num(0));
    LoadGroups({Variants("Wide", kBridgeVariants, kPassiveWideBridge), {tank}});
    ClearGrid();
    // Marks of the previous case's squad would otherwise still be found.
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
    std::memset(cellMaps.blockPlayerMask, 0, sizeof cellMaps.blockPlayerMask);
    CPassive* bridge = Bridge("Wide0", kX, kY, 0, 2000, -1);
    TTank* unit = nullptr;
    if (c.tankOnIt || c.tankDrivingOn) {
      unit = Make<TTank>("Tank");
      unit->PlaceAtCell(c.tankOnIt ? kX : kX - 1, kY, 0, 0, 1);
      SetOccupancyKind(unit->GetCellX(), kY, 0, 1);
      if (c.tankDrivingOn) unit->frontX = kX, unit->frontY = kY;
    }
    TFacingSquad* squad = Make<TFacingSquad>("Tank");
    squad->owner = &squadPlayer;
    squad->PlaceAtCell(kX, kY + 1, 0, 0, 1);
    squad->frontX = kX, squad->frontY = kY;
    // The removal finds squads through these maps, so the test fills them by hand: the presence on
    // the squad's own cell, and its player's bit, 1 << 2 for number 2, on the block that holds
    // that cell.
    cellMaps.squadPresence[0][CellIndex(kX, kY + 1)] = 1 << 8;
    cellMaps.blockPlayerMask[BlockIndex(kX >> 2, (kY + 1) >> 2)] |= 1u << 2;
    bridge->Remove(0, nullptr);
    EXPECT_EQ(squad->taken == 32767, c.squadCrushed) << c.what;
    squad->CMapObject::Remove(0, nullptr);
    squad->Release();
    if (unit) {
      unit->CMapObject::Remove(0, nullptr);
      unit->Release();
    }
  }
}

}  // namespace

namespace {

TEST_F(PassiveTest, ARemovedPassiveLeavesTheMarksOfThoseStillStandingOnItsCells) {
  LoadGroups({{PassiveRecord("Edge", kPassiveEdge), PassiveRecord("Rock", 0),
               PassiveRecord("Rail", kPassiveTrack)}});
  const auto edgeBit = [](i32 x, i32 y) { return (cellMaps.cellFlags[CellIndex(x, y)] & 0x10) != 0; };
  CPassive* top = New("Edge");
  top->PlaceCornerOrEdge(kX, kY, 0, 0, 0);
  CPassive* right = New("Edge");
  right->PlaceCornerOrEdge(kX, kY, 0, 64, 1);
  // The two edges share the cell (kX, kY). The top one also marked the cell above and the right
  // one the cell to the right, so only the mark above may go.
  top->Remove(0, nullptr);
  EXPECT_TRUE(edgeBit(kX, kY)) << "the right edge piece still stands on the cell";
  EXPECT_TRUE(edgeBit(kX + 1, kY));
  EXPECT_FALSE(edgeBit(kX, kY - 1)) << "nothing stands across the removed edge";
  // Two like pieces on one cell leave the same marks. Removing the first must change nothing, and
  // only the second removal frees the cell. The rail also carries the track bit 0x08, which the
  // rock does not set.
  for (const char* record : {"Rock", "Rail"}) {
    CPassive* first = New(record);
    first->PlaceAtCell(kX + 6, kY, 0, 0, 1);
    CPassive* second = New(record);
    second->PlaceAtCell(kX + 6, kY, 0, 0, 1);
    first->Remove(0, nullptr);
    EXPECT_EQ(GetOccupancyKind(kX + 6, kY, 0), kOccupancyStructure) << record;
    EXPECT_EQ(cellMaps.cellFlags[CellIndex(kX + 6, kY)] & 0x08, std::string(record) == "Rail" ? 0x08 : 0);
    second->Remove(0, nullptr);
    EXPECT_EQ(GetOccupancyKind(kX + 6, kY, 0), 0u) << record;
  }
}

TEST_F(PassiveTest, TargetPointsBesideBlockedCellsServeOnlyWithoutFreeOnes) {
  CBuildingEntranceCache::Clear();
  // Slot 34 lies towards the left neighbour, slot 35 towards the right one.
  MeshHooks().point = [](const FakeMesh&, i32 point, u8) {
    if (point == 34) return CMeshPoint{-200, 0, 0};
    if (point == 35) return CMeshPoint{200, 0, 150};
    return CMeshPoint{};
  };
  LoadGroups({{PassiveRecord("Hut", 0)}});
  struct Case {
    const char* what = "";
    u32 leftMarker = 0;
    u32 rightMarker = 0;
    u16 rightFloor = 0;
    i32 expected = 0;
  };
  // The expected index 0 is slot 34 on the left, 1 is slot 35 on the right. Marker 4 rules a side
  // out as long as the other is free. Marker 1 does so only with the floor at 100, not at 50.
  const Case cases[] = {{"both free: the nearer", 0, 0, 0, 1},
                        {"the nearer held by a structure", 0, 4, 0, 0},
                        {"both held: the last one", 4, 4, 0, 1},
                        {"something standing higher than the point", 0, 1, 100, 0},
                        {"something standing lower than the point", 0, 1, 50, 1}};
  for (const Case& c : cases) {
    ClearGrid();
    std::memset(cellMaps.floor, 0, sizeof cellMaps.floor);
    CPassive* hut = New("Hut");
    hut->PlaceAtCell(kX, kY, 0, 0, 0);
    SetOccupancyKind(kX - 1, kY, 0, c.leftMarker);
    SetOccupancyKind(kX + 1, kY, 0, c.rightMarker);
    cellMaps.floor[0][CellIndex(kX + 1, kY)] = c.rightFloor;
    CMapPos at;
    // Three cells to the right of the hut, which makes the right point the nearer one.
    const CMapPos from{u16((kX + 3) << 8), u16(kY << 8), 0};
    EXPECT_EQ(hut->GetNearestTargetPoint(from, &at), c.expected) << c.what;
    EXPECT_EQ(at.x, hut->position.x + (c.expected ? 200 : -200)) << c.what;
  }
  // The hook outlives this test's fixture, so it is taken off for the tests that follow.
  MeshHooks().point = nullptr;
}

TEST_F(PassiveTest, ABridgesFlyingRemainsAreLaunchedFromItsPlace) {
  std::vector<ParRecord> pieces = Variants("Wide", kBridgeVariants, kPassiveWideBridge);
  LoadGroups({pieces, {EffectRecord("Debris", kClassFlyingEffect, {{52, 100}, {53, 10}})}});
  for (u32 fragment : {14u, 41u, 44u, 47u, 50u}) Link("Debris", fragment, "");
  // Ties the debris to the variant that is placed below, so SpawnRemains can find it through the
  // bridge's own record.
  Link("Wide0", kValueRemains, "Debris");
  CPassive* bridge = Bridge("Wide0", kX, kY, 64, 2000, -1);
  CGeneric* remains = bridge->SpawnRemains(0);
  ASSERT_NE(remains, nullptr);
  const std::vector<CFlyingEffect*> flying = OnMap<CFlyingEffect>(kClassFlyingEffect);
  // Looked up on the map and not just through the returned pointer: exactly one effect must be
  // there, and it must be the same object.
  ASSERT_EQ(flying.size(), 1u) << "in flight on the map";
  EXPECT_EQ(flying[0], remains);
  // Compared by cell, since only the low byte of the position, the place within the cell, may
  // differ.
  EXPECT_EQ(remains->position.x >> 8, kX);
  EXPECT_EQ(remains->position.y >> 8, kY);
  EXPECT_NE(flying[0]->flagByte & 1, 0) << "launched, not merely set down";
}

}  // namespace
