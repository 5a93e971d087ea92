// The markers in the game's own frame on the GL device (software rendering), with the demo's
// atlases: a selected tank with its bars, pips, group digit and icon, a squad hit ten ticks ago,
// an enemy's frame and an own unit's badge over the fixture level, beside a 4 x 4 patch of cells
// with passage codes 0-15 and a row of marker values 1-5; and the demo tank in a 128 x 128 preview
// rectangle over a grey quad, as given and turned by a quarter. Against goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo_data/demo_atlases.h"
#include "gamedata/block_grid.h"
#include "gamedata/terrain_queries.h"
#include "hud/cursor/placement_cursor.h"
#include "level_view/level_view_scene.h"
#include "marker_scene.h"
#include "mesh/mesh_object.h"
#include "mesh/node_batch.h"
#include "platform/gfx_device.h"
#include "render/render_driver.h"
#include "render/render_state_slots.h"
#include "render/texture_file.h"
#include "render_world/engine_switches.h"
#include "render_world/mesh_preview.h"
#include "support/fixture_meshes.h"
#include "support/golden_image.h"
#include "data_writers/png_image.h"
#include "support/source_tree.h"
#include "terrain/terrain_core.h"

namespace {

using marker_scene::THuman;
using marker_scene::TUnit;

// The tests draw through the level scene that the fixture's SetUp starts, capture the picture and
// compare it with a stored one; two of them also count pixels, so that a wrong picture fails for a
// reason that can be read. The marker test gets its players, records and units from TFrameParts,
// whose scope ends before the fixture's tank and scene go. Cell words, cell flags and display
// switches are globals shared with the scene, so a test that edits them puts them back before its
// checks.
std::string Golden(const char* name) { return testing_support::SourceTreePath("tests/render_world/goldens/") + name; }

// The demo's atlases by name, as the renderer reads texture files.
std::vector<CRefPtr<CTexture>> DemoAtlases() {
  std::ifstream in(testing_support::SourceTreePath("data/demo/atlases.txt"));
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<demo_data::DemoTexture> files;
  std::string error;
  EXPECT_TRUE(demo_data::BuildDemoAtlases(text.str(), files, error)) << error;
  std::vector<CRefPtr<CTexture>> textures;
  for (const demo_data::DemoTexture& file : files) {
    CRefPtr<CTexture> texture;
    // The 1 x 1 size is only a start: the dimensions come from the counts that the reader fills in
    // below.
    texture.Attach(CTexture::Create(1, 1, 1, 0, ("Textures\\" + file.name + ".tex").c_str(), 0));
    // The bytes are a view into the built file, not a copy, so the list of files has to outlive
    // the read.
    TextureBytes bytes{file.file.data(), file.file.size()};
    TextureCounts counts;
    EXPECT_TRUE(ReadTextureFileBytes(texture->images, bytes, counts)) << file.name;
    // Dimensions and flags come after the read, because the counts and the images they depend on
    // are empty until then.
    texture->SetDimensions(counts.a, counts.b, counts.c, counts.d);
    texture->UpdateFlagsFromImage();
    textures.push_back(texture);
  }
  return textures;
}

class MarkerGoldenTest : public ::testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body but still run TearDown. The
  // scene starts first, because the textures and the tank's batch are made for the running
  // renderer.
  void SetUp() override {
    ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << platform::gfx::GlUnavailableReason();
    scene.SetTick(0x1800);
    scene.MoveCamera(30, 30);
    scene.Smooth(1.0f);
    const std::vector<CRefPtr<CTexture>> atlases = DemoAtlases();
    ASSERT_EQ(atlases.size(), 5u);  // the last, the shadow blobs, is not drawn here
    // The atlases are taken by position. The size check notices one added or dropped, but a
    // changed order would put the wrong picture in a slot. The slots keep references of their own,
    // so the textures survive the local list.
    SelectionTexture = atlases[0];
    UnitTypeTexture = atlases[1];
    CTerrainX::Textures().symbol = atlases[2];
    CTerrainX::Textures().arrows = atlases[3];
    tank.Attach(new CMeshObject);
    testing_support::BuildFixtureTank(*tank);
    BuildNodeBatch(*tank, 0);
  }
  // The texture slots are globals and outlive the test. They are emptied here, while the scene
  // still exists, since members are destroyed only after TearDown.
  void TearDown() override {
    SelectionTexture.Release();
    UnitTypeTexture.Release();
    CTerrainX::Textures().symbol.Release();
    CTerrainX::Textures().arrows.Release();
  }

  // Declared before the tank, so the mesh is destroyed first and the scene after it.
  level_view::CLevelViewScene scene;
  CRefPtr<CMeshObject> tank;
};

// The constructor installs the players, the records and the interface fake, and the destructor
// takes them out, so a pair of braces decides how long the markers have something to show. Only
// one should exist at a time, because it replaces global tables.
class TFrameParts {
 public:
  // The source is filled before the load that reads it, and the load comes before Unit or Human
  // can be called, since both look their records up by name.
  TFrameParts() {
    ClearParameterDatabase();
    SetParameterFileSource(&source);
    using namespace testing_support;
    ParRecord tankRecord = VehicleRecord("Tank", kClassOwnedObject, {Seat(1), Seat(4), Seat(20)});
    tankRecord.fields[kValueRecordFlags] = Num(marker_scene::kTankFlags);
    ParRecord squad = VehicleRecord("Squad", kClassHumanSquad, std::vector<u32>(9, Seat(2)));
    squad.fields[kValueRecordFlags] = Num(0x7F00);
    ParFile file;
    file.groups.push_back(ParGroup{1, kClassOwnedObject, {tankRecord, squad}});
    file.groups.push_back(ParGroup{1, kClassHuman, {HumanRecord("Soldier", 1, "", marker_scene::kSoldierHealth)}});
    source.files[1] = WriteParFile(file);
    CInt4Array guids;
    guids.Add(TestGuid(1));
    EXPECT_EQ(LoadParameterSet(guids), 1);
    // The whole table is kept, not just the two entries replaced below, so the destructor can put
    // it back without knowing which changed.
    for (i32 p = 0; p < kPlayerSlotCount; ++p) saved[p] = globalPlayers[p];
    // Either player has only its own bit in the friend mask, 0x100 for player 8 and 0x200 for
    // player 9, which makes them enemies of one another.
    Slot(0, kLocal, 2, 1, 1u << kLocal);
    Slot(1, kEnemy, 6, 2, 1u << kEnemy);
    frame.local = &players[0];
    frame.edgeGrid = true;
  }
  // The objects were flagged as initialised by hand, so the flag is taken back before their last
  // references go.
  ~TFrameParts() {
    for (auto& unit : units) unit->flags &= ~kFlagInitialized;
    for (auto& human : humans) human->flags &= ~kFlagInitialized;
    // The grid lists the units, so it is emptied while they still exist.
    ClearBlockGrid();
    units.clear();
    humans.clear();
    // Slots and players point at each other; the links are cut in both directions before either
    // array is destroyed.
    for (i32 i = 0; i < 2; ++i) slots[i].worldPlayers[0] = nullptr, players[i].globalPlayer = nullptr;
    for (i32 p = 0; p < kPlayerSlotCount; ++p) globalPlayers[p] = saved[p];
    // The source is a member of this object, so the database must let go of it before it dies.
    SetParameterFileSource(nullptr);
    ClearParameterDatabase();
  }
  // The index i picks the storage and number the place in the global table. Slot(1, kEnemy, ...)
  // fills slots[1], gives it the bit 1 << 9 = 0x200 and enters it at globalPlayers[9]. World index
  // 0 has to match the worldPlayers entry set here.
  void Slot(i32 i, i32 number, i32 colour, i32 race, u16 friends) {
    slots[i].playerBit = u16(1u << number), slots[i].playerNumber = number, slots[i].friendMask = friends;
    slots[i].position = colour, slots[i].race = race, slots[i].worldPlayers[0] = &players[i];
    players[i].globalPlayer = &slots[i], players[i].iffNumber = u32(number), players[i].playerBit = u16(1u << number);
    players[i].friendMask = friends, players[i].worldIndex = 0;
    globalPlayers[number] = &slots[i];
  }
  // The record must already be loaded, because its entry is used without a check. The returned
  // pointer is borrowed: the units list holds the reference, and the object stays put when that
  // list grows.
  TUnit* Unit(const char* record, CPlayer* owner, CMesh* mesh, float x, float y) {
    units.push_back(CRefPtr<TUnit>());
    units.back().Attach(new TUnit);
    TUnit* unit = units.back().Get();
    unit->flags |= kFlagInitialized;
    unit->recordId = GetRecordIdByName(record);
    unit->record = GetRecordEntry(unit->recordId)->GetValues();
    unit->player = owner;
    // Positions count 256 to a cell, so x = 29.0 becomes 7424; a coordinate must stay below 256
    // cells to fit 16 bits. The ground height is worked out once x and y are in place.
    unit->position = {u16(x * 256.0f), u16(y * 256.0f), 0};
    ComputeGroundHeight(unit->position);
    unit->visibleMask = 0xFFFF;
    for (i32 variant = 0; variant < 3; ++variant) unit->SetMesh(variant, mesh);
    unit->hitPoints = 70, unit->maxHitPoints = 100;
    unit->crewCapacity = 3;
    // A block is 4 x 4 cells: a unit at (29, 30) goes into block (7, 7). The frame finds its
    // objects through this grid, so the position must not move to another block afterwards.
    AddToObjectList(blockGrid[BlockIndex(i32(x) / 4, i32(y) / 4)], unit);
    return unit;
  }
  // A human gets no position and no place in the grid; it appears only through the seat a test
  // puts it in. The humans list keeps it alive, as the seats are plain pointers.
  THuman* Human(u16 health = marker_scene::kSoldierHealth) {
    humans.push_back(CRefPtr<THuman>());
    humans.back().Attach(new THuman);
    THuman* human = humans.back().Get();
    human->flags |= kFlagInitialized;
    human->recordId = GetRecordIdByName("Soldier");
    human->record = GetRecordEntry(human->recordId)->GetValues();
    human->health = health;
    return human;
  }

  static constexpr i32 kLocal = 8, kEnemy = 9;
  testing_support::MemoryParameterSource source;
  CGlobalPlayer slots[2];
  CPlayer players[2];
  CGlobalPlayer* saved[kPlayerSlotCount] = {};
  marker_scene::TInterface frame;
  // Declared after the fake it hands out, so it is destroyed first and the service never refers to
  // a dead object.
  testing_support::ScopedService<IFrameInterface> frameService{frameInterface, frame};
  std::vector<CRefPtr<TUnit>> units;
  std::vector<CRefPtr<THuman>> humans;
};

// The same view is drawn twice, bare and then marked, so the count at the end measures only what
// units and markers add.
TEST_F(MarkerGoldenTest, TheGameFrameShowsFramesBadgesAndCellMarkers) {
  CCamera::SetViewPosition(31.0f, 30.0f, 22.0f, -1.0f, -1.0f, 0, 1);
  scene.Smooth(1.0f);
  // The fixture's cells are open on every edge: only the patch keeps passages, so that its
  // sixteen arrow codes stand alone.
  std::vector<u32> words(std::begin(cellMaps.cellWords), std::end(cellMaps.cellWords));
  for (u32& word : cellMaps.cellWords) word &= ~0xF0u;
  scene.DrawGameFrame();
  const testing_support::RgbImage ground = scene.Capture();
  {
    TFrameParts parts;
    TUnit* selected = parts.Unit("Tank", &parts.players[0], tank.Get(), 29.0f, 30.0f);
    selected->flags |= kFlagSelected;
    selected->groupNumber = 3;
    selected->ammo = 7, selected->maxAmmo = 10;
    selected->experienceLevel = 2;
    selected->seats[0] = parts.Human();
    // The second of the tank's three seats holds a human at 25 of 50 hit points and the third
    // stays empty, so full, half and vacant crew places show together.
    selected->seats[1] = parts.Human(marker_scene::kSoldierHealth / 2);
    TUnit* squad = parts.Unit("Squad", &parts.players[0], tank.Get(), 32.0f, 31.0f);
    squad->classId = kClassHumanSquad;
    squad->crewCapacity = 9;
    // Five of nine seats are taken, and seat 2 has 20 hit points instead of 50, so one pip must
    // differ from its neighbours.
    for (i32 seat = 0; seat < 5; ++seat) squad->seats[seat] = parts.Human(seat == 2 ? 20 : 50);
    // Counted back from the scene's tick, so the hit stays ten ticks old whatever tick SetUp
    // chooses.
    squad->attackedTick = scene.Tick() - 10;
    TUnit* enemy = parts.Unit("Tank", &parts.players[1], tank.Get(), 30.0f, 34.0f);
    enemy->maxAmmo = 10;
    TUnit* own = parts.Unit("Tank", &parts.players[0], tank.Get(), 27.0f, 33.0f);
    own->crewCount = 2;
    (void)own;
    ShowEnemySelection = 1;
    for (u32 n = 0; n < 5; ++n) CTerrainX::SetOverlayFrame(n, n + 1);
    // Passage codes 0-15 over the patch, marker values 1-5 along its side.
    for (i32 i = 0; i < 16; ++i) cellMaps.cellWords[CellIndex(33 + i % 4, 27 + i / 4)] |= u32(i) << 4;
    // The marker value starts at bit 20: the last cell gets 5 << 20 = 0x500000. It is merged with
    // OR, so it reads as intended only where those bits were clear.
    for (i32 i = 0; i < 5; ++i) cellMaps.cellWords[CellIndex(37, 27 + i)] |= u32(i + 1) << 20;
    scene.DrawGameFrame();
    ShowEnemySelection = 0;
    for (u32 n = 0; n < 5; ++n) CTerrainX::SetOverlayFrame(n, 0);
  }
  // This undoes both the cleared passages and the patch. The capture below reads the frame already
  // drawn, so it still shows the markers.
  std::copy(words.begin(), words.end(), cellMaps.cellWords);
  const testing_support::RgbImage marked = scene.Capture();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("game_frame_markers.png"), marked));
  i32 changed = 0;
  for (u32 y = 0; y < level_view::kViewHeight; ++y)
    for (u32 x = 0; x < level_view::kViewWidth; ++x)
      changed += ground.At(x, y)[0] != marked.At(x, y)[0] || ground.At(x, y)[1] != marked.At(x, y)[1];
  EXPECT_GT(changed, 3000);
}

// The placement cursor's marks through its own marker table: a wall line whose cells the rules
// judge one by one, a mine area beside it and a selection frame of the second kind.
TEST_F(MarkerGoldenTest, TheGameFrameShowsThePlacementCursorsMarks) {
  CCamera::SetViewPosition(31.0f, 30.0f, 22.0f, -1.0f, -1.0f, 0, 1);
  scene.Smooth(1.0f);
  // The test itself writes only the flags; the words are kept too, so that whatever the cursors
  // leave in them is undone.
  const std::vector<u32> words(std::begin(cellMaps.cellWords), std::end(cellMaps.cellWords));
  const std::vector<u8> cellFlags(std::begin(cellMaps.cellFlags), std::end(cellMaps.cellFlags));
  // Cells a wall may not take: the line shows them refused.
  for (i32 y = 27; y <= 29; ++y)
    for (i32 x = 30; x <= 31; ++x) cellMaps.cellFlags[CellIndex(x, y)] |= 0x10;
  {
    // The three cursors stay in scope until the frame is drawn. For the line and the area the mode
    // comes first, then the starting cell, then the evaluation at the other end.
    CPlacementCursor line;
    line.SetModeLine(3, 31);
    line.HandleCellAction(26, 27, 0);
    // From (26, 27) to (34, 29) the line must cross columns 30 and 31, which are refused in rows
    // 27 to 29, so it holds both accepted and refused cells whichever row it takes.
    line.Evaluate(34, 29, 0, 0, 1, -1);
    CPlacementCursor area;
    area.SetModeMineArea(3, 35);
    area.HandleCellAction(29, 31, 0);
    area.Evaluate(32, 33, 0, 0, 1, -1);
    CPlacementCursor frame;
    frame.MarkSelectionFrame(1, CMapPos{25, 31, 0}, CMapPos{27, 34, 0}, 0, 1);
    scene.DrawGameFrame();
  }
  std::copy(words.begin(), words.end(), cellMaps.cellWords);
  std::copy(cellFlags.begin(), cellFlags.end(), cellMaps.cellFlags);
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("game_frame_placement_marks.png"), scene.Capture()));
}

TEST_F(MarkerGoldenTest, TheDemoTankTurnsInsideAPreviewRectangle) {
  // Left, top, right and bottom, the last two exclusive: 384 - 256 and 304 - 176 give the 128 x
  // 128 square.
  const i32 rect[4] = {256, 176, 384, 304};
  scene.DrawGameFrame(false);  // the device states a frame leaves for the interface
  for (const auto& [golden, yaw] : {std::pair{"preview_tank.png", 0.0f}, std::pair{"preview_tank_quarter.png", 1.5707964f}}) {
    SCOPED_TRACE(golden);
    const CColor black;
    ASSERT_EQ(RenderDriver.RenderBeginFrame(&black, 1), 1u);
    RenderSetCullMode(platform::gfx::kCullNone);  // as the world passes leave it for the interface
    // With no texture bound the quad keeps its flat grey, on which the pixel count below relies.
    RenderDriver.RenderUnbindTexture(nullptr);
    // The quad wants left, right, top, bottom, hence the index order 0, 2, 1, 3. Its depth of
    // 0.999 leaves it behind the model.
    RenderDriver.RenderDrawQuad(float(rect[0]), float(rect[2]), float(rect[1]), float(rect[3]), 0, 0, 0, 0,
                                0xFF808080, 0.999f);
    ASSERT_TRUE(BeginMeshPreview());
    SetPreviewLighting(0x00C0C0C0, 0x00FFFFFF, 0.707f, 0.707f, 1.7f);
    CPreviewMeshSet set;
    set.main = tank.Get();
    CPreviewPose pose;
    pose.distance = 12.0f;
    pose.cameraPitch = 1.0f;
    pose.yaw = yaw;
    DrawMeshPreview(set, rect, pose, 2, 0, 0xFFFFFFFF);
    EndMeshPreview();
    std::vector<u32> pixels(size_t(level_view::kViewWidth) * level_view::kViewHeight);
    // The last column and row are inclusive here, so the size less one fills the buffer exactly.
    // The back buffer is read before the frame is ended.
    RenderDriver.RenderCaptureBackBuffer(0, 0, i32(level_view::kViewWidth) - 1, i32(level_view::kViewHeight) - 1,
                                         pixels.data());
    RenderDriver.RenderEndFrame(0);
    const testing_support::RgbImage image =
        testing_support::ImageOfPixels(pixels, level_view::kViewWidth, level_view::kViewHeight);
    EXPECT_TRUE(testing_support::MatchesGolden(Golden(golden), image));
    // The model stays inside its rectangle: outside it the frame is the clear colour.
    i32 outside = 0, tankPixels = 0;
    for (u32 y = 0; y < level_view::kViewHeight; ++y)
      for (u32 x = 0; x < level_view::kViewWidth; ++x) {
        const bool inside = i32(x) >= rect[0] && i32(x) < rect[2] && i32(y) >= rect[1] && i32(y) < rect[3];
        const u8* p = image.At(x, y);
        if (!inside && (p[0] | p[1] | p[2])) ++outside;
        // The quad's grey has three equal channels, so a pixel with unequal ones belongs to the
        // tank. Grey parts of the tank are missed, which makes the count a lower bound.
        if (inside && !(p[0] == p[1] && p[1] == p[2])) ++tankPixels;
      }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(tankPixels, 200);
  }
}

}  // namespace
