// The demo data set: every file the tool writes reads back through the game's own readers
// without a message, and the game plays the two-sided mission from it, in a child process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "app/installation_fixture.h"
#include "app/splash_screen.h"
#include "app/startup.h"
#include "audio/mpeg_audio_stream.h"
#include "audio/music_tracks.h"
#include "core/file_system.h"
#include "core/memory_stream.h"
#include "core/virtual_file.h"
#include "demo_data/demo_folder.h"
#include "demo_data/demo_interface.h"
#include "support/demo_data_install.h"
#include "core/runtime_libraries.h"
#include "core/translation.h"
#include "demo_data/demo_terrain.h"
#include "demo_data/demo_textures.h"
#include "effects/attached_effect.h"
#include "gamedata/class_ids.h"
#include "hud/panel/portrait_meshes.h"
#include "hud/shortcuts.h"
#include "gamedata/field_descriptors.h"
#include "gamedata/mission_file.h"
#include "gamedata/parameter_database.h"
#include "gamedata/race_table.h"
#include "gamedata/terrain_set.h"
#include "gamedata/tile_transitions.h"
#include "gamedata/record_values.h"
#include "mesh/mesh.h"
#include "mesh/mesh_cache.h"
#include "mesh/camera_settings.h"
#include "mesh/mesh_console.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_texture_folders.h"
#include "mesh/special_effect.h"
#include "platform/jpeg_module.h"
#include "render/texture_file.h"
#include "objects/owned_object.h"
#include "platform/diagnostics.h"
#include "platform/gfx_device.h"
#include "players/global_player.h"
#include "render/render_device.h"
#include "render/shader_effects.h"
#include "render/texture_cache.h"
#include "render_world/level_environment.h"
#include "players/player_technology.h"
#include "render/texture_file.h"
#include "render/texture_image.h"
#include "net_setup/room_game_type.h"
#include "frontend_screens/setup_lists.h"
#include "script/ubx_image.h"
#include "terrain/tile_orientation.h"
#include "terrain_analysis/surface_painting.h"
#include "ui/skin_set.h"
#include "units/unit_record.h"
#include "support/gl_device_fixture.h"
#include "support/golden_image.h"
#include "support/interface_fonts.h"
#include "support/source_tree.h"
#include "support/stream_buffers.h"
#include "support/wd_archive_writer.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CapturedDemoFrame;

constexpr const char* kFileSystemKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";

std::vector<std::string>& Problems() {
  static std::vector<std::string> lines;
  return lines;
}

// The host files of a folder below the data folder, by name.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class DemoDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Problems().clear();
    std::string error;
    ASSERT_TRUE(testing_support::InstallDemoData(data.Host(), error, /*introVideo=*/true)) << error;
    config.emplace(std::vector<fixture::RegValue>{{kFileSystemKey, "DataPath", data.Game() + "/>"},
                                                  {kFileSystemKey, "OutputDir", data.Game()}},
                   std::vector<fixture::RegValue>{});
    StartVirtualFileSystem(kModuleName, kProductTitle, kApplicationGuidText, kProgramTag);
    platform::SetProblemReporter([](const char* line) { Problems().push_back(line); });
    platform::RegisterJpegModule();  // as the start-up does, for the JPEG-coded textures
    ASSERT_TRUE(LoadJpegLibrary(kJpegLibraryName));
  }
  void TearDown() override {
    UnloadJpegLibrary();
    platform::SetProblemReporter(nullptr);
    ClearParameterDatabase();
    ResetVirtualFileSystem();
    config.reset();
  }

  fs::path Folder(const char* name) const { return fs::path(data.Host()) / name; }

  fixture::TempFolder data;
  std::optional<fixture::TempConfig> config;
};

// Each writing into one folder, the first into an empty one and the next over what the one
// before left, gives the bytes of a fresh writing elsewhere: a launch that writes the set again
// finds the ids the lists name where they were.
TEST_F(DemoDataTest, EveryWritingGivesTheSameFolder) {
  const auto filesIn = [](const std::string& root) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
  };
  const std::vector<std::string> files = filesIn(data.Host());
  ASSERT_GE(files.size(), 30u);
  for (const char* terrain : {"Terrains/Teren1.dat", "Terrains/Teren1.tex"})
    EXPECT_NE(std::find(files.begin(), files.end(), terrain), files.end()) << terrain;
  fixture::TempFolder again;
  for (int writing = 1; writing <= 2; ++writing) {
    SCOPED_TRACE("writing " + std::to_string(writing) + " into one folder");
    std::string error;
    ASSERT_TRUE(demo_data::WriteDemoFolder({testing_support::SourceTreePath("data/demo"), again.Host(), "", ""}, error))
        << error;
    EXPECT_EQ(filesIn(again.Host()), files);
    for (const std::string& file : files)
      EXPECT_EQ(fixture::ReadHostFile(again.Host() + "/" + file), fixture::ReadHostFile(data.Host() + "/" + file))
          << file;
  }
}

TEST_F(DemoDataTest, TheSplashPictureIsABitmapTheSplashShows) {
  CSplashScreen splash;
  ASSERT_TRUE(LoadSplashBitmap(splash, (data.Game() + "/wdfiles/spg.wd1").c_str()));
  EXPECT_EQ(splash.width, 320);
  EXPECT_EQ(splash.height, 200);
}

TEST_F(DemoDataTest, EveryRecordLoadsAndResolvesItsReferences) {
  ASSERT_EQ(parameterLoader->LoadParameters(), 1);
  EXPECT_EQ(ApplyRecordDescriptors(), 1) << "a size or a reference does not fit";
  for (const char* name : {"TANK", "ARMOUREDCAR", "ARTILLERY", "ENEMYTANK", "SQUAD", "RIFLEMAN",
                           "GUNNER", "BARRACKS", "DEPOT", "HOUSE", "WALL", "GATE", "BRIDGE",
                           "TREE", "MINE", "EDMINE", "CRATE", "NPOINT", "SPOINT", "TANKGUN", "SHELL", "BUILDROBOT"}) {
    const i32 id = GetRecordIdByName(name);
    ASSERT_NE(id, ::kNoRecord) << name;
    const CRecordEntry* record = GetRecordEntry(id);
    EXPECT_NE(record->GetString(kValueFirstMesh), nullptr) << name << " names no mesh";
  }
  const CRecordEntry* tank = GetRecordEntry(GetRecordIdByName("TANK"));
  EXPECT_EQ(i32(tank->GetValue(kValueFirstWeapon)), GetRecordIdByName("TANKGUN"));
  EXPECT_EQ(i32(tank->GetValue(kValueFirstWeapon + 2)), GetRecordIdByName("MACHINEGUN"));
  EXPECT_EQ(i32(GetRecordEntry(GetRecordIdByName("SQUAD"))->GetValue(kValueFirstCrew)),
            GetRecordIdByName("RIFLEMAN"));
  // The construction unit lays WALL's pieces and BRIDGE's.
  const CRecordEntry* robot = GetRecordEntry(GetRecordIdByName("BUILDROBOT"));
  EXPECT_EQ(robot->GetValue(kValueClassId), kClassBuildRobot);
  EXPECT_EQ(i32(robot->GetValue(kBuildRobotValueWallPiece)), GetRecordIdByName("WALL"));
  EXPECT_EQ(i32(robot->GetValue(kBuildRobotValueBridgePiece)), GetRecordIdByName("BRIDGE"));
  ASSERT_NE(GetRaceRecord(1), nullptr);
  ASSERT_NE(GetRaceRecord(2), nullptr);
  EXPECT_EQ(i32(GetRaceRecord(1)->GetValue(kValueRaceProductionPoint)), GetRecordIdByName("NPOINT"));
  // A vehicle's effects: smoke once badly damaged, the burning wreck, the tyre marks.
  const CRecordEntry* car = GetRecordEntry(GetRecordIdByName("ARMOUREDCAR"));
  EXPECT_EQ(i32(car->GetValue(kValueDamageEffect)), GetRecordIdByName("DAMAGESMOKE"));
  EXPECT_EQ(i32(car->GetValue(kValueDestructionEffect)), GetRecordIdByName("WRECKFIRE"));
  const CRecordEntry* smoke = GetRecordEntry(GetRecordIdByName("DAMAGESMOKE"));
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->GetValue(kValueClassId), kClassAttachedEffect);
  EXPECT_STREQ(smoke->GetString(kTrailValueMeshNames + 2), "Smoke");
  EXPECT_EQ(smoke->GetValue(kTrailValueFading), 40u);
  EXPECT_EQ(i32(smoke->GetValue(kTrailValueEndEffect)), ::kNoRecord);
  EXPECT_TRUE(Problems().empty()) << Problems().front();
}

// The tank, the car and the barracks show their own interface meshes in the portrait and on the
// production buttons, each in the view record its index picks out of the group that special-
// update link 1 (portrait) or 2 (buttons) names; a record without an index gets the group's
// default first record.
TEST_F(DemoDataTest, TheInterfaceMeshesAndTheirViewsFollowTheSpecialUpdateLinks) {
  ASSERT_EQ(parameterLoader->LoadParameters(), 1);
  ASSERT_EQ(ApplyRecordDescriptors(), 1);
  auto values = [](const char* name) {
    const CRecordEntry* entry = GetRecordEntry(GetRecordIdByName(name));
    return entry != nullptr ? entry->GetValues() : nullptr;
  };
  const struct {
    const char* record;
    const char* mesh;
    const char* portraitView;
    const char* buttonView;
  } cases[] = {{"TANK", "TankPortrait", "TANKPORTRAITVIEW", "TANKBUTTONVIEW"},
               {"ARMOUREDCAR", "CarPortrait", "CARPORTRAITVIEW", "CARBUTTONVIEW"},
               {"BARRACKS", "BarracksPortrait", "BARRACKSPORTRAITVIEW", "BARRACKSBUTTONVIEW"},
               {"DEPOT", nullptr, "PORTRAITVIEW", "BUTTONVIEW"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const i32 id = GetRecordIdByName(c.record);
    ASSERT_NE(id, ::kNoRecord);
    const char* mesh = GetRecordEntry(id)->GetString(kValueInterfaceMesh);
    if (c.mesh != nullptr) EXPECT_STREQ(mesh, c.mesh);
    else EXPECT_TRUE(mesh == nullptr || *mesh == 0);
    ASSERT_NE(values(c.portraitView), nullptr);
    EXPECT_EQ(GetButtonDataRecord(id, 1), values(c.portraitView));
    EXPECT_EQ(GetButtonDataRecord(id, 0), values(c.buttonView));
  }
  // The view's distance, its third float, keeps the model whole in the portrait.
  float distance = 0.0f;
  std::memcpy(&distance, values("TANKPORTRAITVIEW") + 2, sizeof distance);
  EXPECT_GT(distance, 2.0f);
}

// North's construction-unit entries on the constructions page take their look from the race:
// the wall's mesh and the bridge's in the production buttons' views 4 and 5. South has no
// construction unit and no look, and there is no third entry.
TEST_F(DemoDataTest, TheConstructionUnitsEntriesTakeTheirLookFromTheRace) {
  // The meshes the entries load stay in the mesh cache: with their textures, as the game has them.
  SetMainMeshTextureFolder("Textures");
  ASSERT_EQ(parameterLoader->LoadParameters(), 1);
  ASSERT_EQ(ApplyRecordDescriptors(), 1);
  ASSERT_GT(GetRaceRecord(1)->GetFieldCount(), kValueRaceRobotEntryLook);
  const CRecordEntry* look = GetRecordEntry(i32(GetRaceRecord(1)->GetValue(kValueRaceRobotEntryLook)));
  ASSERT_NE(look, nullptr) << std::hex << GetRaceRecord(1)->GetValue(kValueRaceRobotEntryLook) << " "
                           << GetRecordIdByName("NORTHROBOTENTRIES");
  EXPECT_STREQ(look->GetString(kValueRobotEntryMesh), "Wall");
  EXPECT_STREQ(look->GetString(kValueRobotEntryMesh + 1), "Bridge");
  const struct {
    i32 race, entry;
    const char* view;  // null: none
  } cases[] = {{1, 0, "WALLBUTTONVIEW"}, {1, 1, "BRIDGEBUTTONVIEW"}, {1, 2, nullptr}, {2, 0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "race " << c.race << ", entry " << c.entry);
    CPortraitMeshes set;
    const CRecordEntry* view = c.view != nullptr ? GetRecordEntry(GetRecordIdByName(c.view)) : nullptr;
    EXPECT_EQ(GetRobotEntryMeshes(c.entry, c.race, set, 0), view != nullptr ? view->GetValues() : nullptr);
    for (i32 slot = 1; slot < kPortraitMeshSlots; ++slot) EXPECT_FALSE(set.slots[slot]) << slot;
  }
}

// Each race's music pack finds the demo's tracks, which open as 44.1 kHz Layer II streams and
// decode to their end.
TEST_F(DemoDataTest, EachRacesMusicPackFindsTracksThatDecode) {
  ASSERT_EQ(parameterLoader->LoadParameters(), 1);
  ASSERT_EQ(ApplyRecordDescriptors(), 1);
  struct Field {
    i32 index;
    i32 tracks;
  };
  // Menu, race menu, won, lost; day, night and battle patterns.
  const Field fields[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {12, 1}, {20, 1}};
  for (const i32 race : {1, 2}) {
    SCOPED_TRACE(race);
    const CRecordEntry* pack = MusicPackOf(race);
    ASSERT_NE(pack, nullptr);
    for (const Field& field : fields) {
      CNarrowStringArray matches;
      AddMusicMatches(matches, pack->GetString(field.index));
      EXPECT_EQ(matches.GetSize(), field.tracks) << field.index;
    }
  }
  const std::vector<std::string> files = FilesIn(Folder("Music"));
  EXPECT_EQ(files.size(), 7u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    CMpegAudioStream* track = CMpegAudioStream::CreateFromFile(("Music\\" + file).c_str());
    ASSERT_EQ(track->Load(1, 0), 1);
    EXPECT_EQ(track->GetSampleRate(), 44100u);
    u32 frames = 1, start = 0;
    while (track->NextBlock(start)) {
      EXPECT_EQ(track->GetSampleCount(), 1152u);
      ++frames;
    }
    EXPECT_GE(frames, 100u) << "at least 2.6 s";
    track->Release();
  }
}

// Each record is the only version of its type: a group of its own whose kind lets the players
// of both races take their weapons' ammunition (without it no gun is ever loaded). A wall's
// group holds, beside its first piece, a variant for each way its links run.
TEST_F(DemoDataTest, EachRecordIsAGroupOfItsOwnKind) {
  ASSERT_EQ(parameterLoader->LoadParameters(), 1);
  const struct {
    const char* record;
    u32 kind;
    i32 records = 1;
  } cases[] = {{"TANK", 1},       {"SQUAD", 1},  {"TANKGUN", 2},   {"MACHINEGUN", 2}, {"SHELL", 3},
               {"BULLET", 3},     {"DEPOT", 4},  {"WALL", 0, 6},   {"GATE", 0},       {"BRIDGE", 0},
               {"BUILDROBOT", 1}};
  for (const auto& c : cases) {
    const i32 id = GetRecordIdByName(c.record);
    ASSERT_NE(id, ::kNoRecord) << c.record;
    const CRecordGroup& group = GetRecordGroups()[id >> 16];
    EXPECT_EQ(id & 0xFFFF, 0) << c.record;
    EXPECT_EQ(group.records.GetSize(), c.records) << c.record;
    EXPECT_EQ(group.kind, c.kind) << c.record;
  }
  for (i32 variant = 1; variant < 6; ++variant)
    EXPECT_EQ(GetRecordIdByName(("WALL" + std::to_string(variant)).c_str()), GetRecordIdByName("WALL") + variant);
  for (const i32 race : {1, 2}) {
    CPlayerTechnology technology;
    technology.Init(nullptr, race);
    for (const char* shot : {"SHELL", "BULLET", "HOWITZERSHELL"})
      EXPECT_EQ(technology.GetUpdatedRecord(GetRecordIdByName(shot)), GetRecordIdByName(shot))
          << shot << " for race " << race;
  }
}

// The effect definitions of effects.txt, which the mesh cache also serves.
bool IsEffect(const std::string& name) {
  for (const char* effect : {"Explosion", "Blast", "Smoke", "Wreck", "Track", "Blood", "Muzzle", "Laser", "Lighting",
                             "Cannon"})
    if (name == effect) return true;
  return false;
}

TEST_F(DemoDataTest, EveryMeshLoadsWithItsNodesAndTexture) {
  SetMainMeshTextureFolder("Textures");
  const std::vector<std::string> meshes = FilesIn(Folder("Meshes"));
  ASSERT_GE(meshes.size(), 18u);
  for (const std::string& file : meshes) {
    const std::string name = file.substr(0, file.size() - 4);
    if (IsEffect(name)) continue;
    CMesh* mesh = CMesh::GetByName(name.c_str(), -1);
    auto* model = dynamic_cast<CMeshObject*>(mesh);
    ASSERT_NE(model, nullptr) << name;
    EXPECT_STREQ(model->rootNode.name.Text(), name.c_str());
    // The barracks' dome and the world map's globe have a material of their own.
    ASSERT_EQ(model->materials.GetSize(), name == "Barracks" || name == "NEXEARTH1" ? 2 : 1) << name;
    for (const CTexture* texture : model->materials) EXPECT_NE(texture, nullptr) << name << ": a texture is missing";
    if (name == "Soldier") {
      // One body of seven boxes on seven bones, and a helmet of four flat patches at level 0.
      EXPECT_TRUE(model->IsSkinned());
      EXPECT_EQ(model->rootNode.triangles.GetSize(), 7 * 12 + 4);
      EXPECT_EQ(model->GetNodeCount(), 8);
      EXPECT_EQ(model->GetPoseCount(), 181);
      EXPECT_NE(model->nodeBatch.Get(), nullptr);
    } else {
      EXPECT_EQ(model->rootNode.triangles.GetSize(), 12) << name;
    }
    if (name == "Tank") {
      ASSERT_NE(model->rootNode.next, nullptr);
      EXPECT_STREQ(model->rootNode.next->name.Text(), "Turret");
      EXPECT_EQ(model->FindSeatNode(0), &model->rootNode);  // MI1
    }
    mesh->Release();
  }
  preloadedMeshes->ReleaseMeshList();
  SetMainMeshTextureFolder("");
  EXPECT_TRUE(Problems().empty()) << Problems().front();
}

// The barracks' record names its detail meshes, near to far, as its mesh file at patch levels 3,
// 1 and 0: the dome rounder the nearer, its normals pointing out; the soldier's helmet likewise.
// Their binary forms save again byte for byte.
TEST_F(DemoDataTest, OneFileOfPatchesGivesEveryDetailMesh) {
  SetMainMeshTextureFolder("Textures");
  const struct {
    const char* name;
    const char* node;
    i32 triangles;  // of the node
  } cases[] = {{"Barracks3", "Dome", 8 * 2 * 16 + 4 * 16}, {"Barracks1", "Dome", 8 * 2 * 4 + 4 * 4},
               {"Barracks0", "Dome", 8 * 2 + 4},           {"Soldier3", "Soldier", 7 * 12 + 4 * 16},
               {"Soldier1", "Soldier", 7 * 12 + 4 * 4},    {"Soldier0", "Soldier", 7 * 12 + 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRefPtr<CMesh> mesh;
    mesh.Attach(CMesh::GetByName(c.name, -1));
    auto* model = dynamic_cast<CMeshObject*>(mesh.Get());
    ASSERT_NE(model, nullptr);
    const CMeshNode* node = &model->rootNode;
    while (node && std::string(node->name.Text()) != c.node) node = node->next;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->triangles.GetSize(), c.triangles);
    if (std::string(c.node) == "Dome") {
      // The dome stands on the roof about (0, 0, 2.4).
      for (const CMeshVertex& v : *node) {
        const float dx = v.position.x, dy = v.position.y, dz = v.position.z - 2.4f;
        EXPECT_GT(v.normal.x * dx + v.normal.y * dy + v.normal.z * dz, 0.0f);
      }
    }
    u8* first = nullptr;
    u32 firstSize = 0;
    {
      CMemoryStream out(&first, &firstSize, kModeWrite);
      ASSERT_TRUE(model->SaveBinary(out));
    }
    CMeshObject back;
    u8* second = nullptr;
    u32 secondSize = 0;
    {
      CMemoryStream in(&first, &firstSize, kModeRead);
      ASSERT_TRUE(back.LoadBinary(in));
      CMemoryStream out(&second, &secondSize, kModeWrite);
      ASSERT_TRUE(back.SaveBinary(out));
    }
    EXPECT_EQ(firstSize, secondSize);
    EXPECT_TRUE(firstSize == secondSize && std::memcmp(first, second, firstSize) == 0);
    delete[] first;
    delete[] second;
  }
  preloadedMeshes->ReleaseMeshList();
  SetMainMeshTextureFolder("");
  EXPECT_TRUE(Problems().empty()) << Problems().front();
}

// The world map draws its meshes at patch level 0, every patch flat: the globe is a ball of 128
// patches (sixteen sectors of six bands and two polar caps) whose corners all lie on its sphere
// of 0.45, below its centre as well as above, its normals pointing out. The space behind it
// stands its root box below the globe, where anything the size of a pixel is a stray dot.
TEST_F(DemoDataTest, TheWorldMapsGlobeIsRoundAndItsSpaceLeavesNoDotBelowIt) {
  SetMainMeshTextureFolder("Textures");
  {
    CRefPtr<CMesh> mesh;
    mesh.Attach(CMesh::GetByName("NEXEARTH1", -1));
    auto* model = dynamic_cast<CMeshObject*>(mesh.Get());
    ASSERT_NE(model, nullptr);
    const CMeshNode* node = &model->rootNode;
    while (node && std::string(node->name.Text()) != "North") node = node->next;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->triangles.GetSize(), 16 * (6 * 2 + 2));
    float lowest = 1, highest = -1;
    for (const CMeshVertex& v : *node) {
      const float r = std::sqrt(v.position.x * v.position.x + v.position.y * v.position.y + v.position.z * v.position.z);
      EXPECT_NEAR(r, 0.45f, 1e-3f);
      EXPECT_GT(v.normal.x * v.position.x + v.normal.y * v.position.y + v.normal.z * v.position.z, 0.0f);
      lowest = std::min(lowest, v.position.z), highest = std::max(highest, v.position.z);
    }
    EXPECT_NEAR(lowest, -0.45f, 1e-3f);
    EXPECT_NEAR(highest, 0.45f, 1e-3f);
  }
  for (const char* name : {"NEXSPACE1", "NEXSPACE2"}) {
    CRefPtr<CMesh> mesh;
    mesh.Attach(CMesh::GetByName(name, -1));
    auto* model = dynamic_cast<CMeshObject*>(mesh.Get());
    ASSERT_NE(model, nullptr) << name;
    for (const CMeshVertex& v : model->rootNode) {
      EXPECT_LT(std::abs(v.position.x), 0.002f) << name;
      EXPECT_LT(std::abs(v.position.y), 0.002f) << name;
      EXPECT_LT(v.position.z, 0.002f) << name;
    }
  }
  preloadedMeshes->ReleaseMeshList();
  SetMainMeshTextureFolder("");
  EXPECT_TRUE(Problems().empty()) << Problems().front();
}

// The atlases of the markers and the cell marker frames, which atlases.txt describes, and the
// effects' textures, which the tool paints.
bool IsAtlas(const std::string& file) {
  for (const char* atlas : {"Selection.tex", "UnitType.tex", "Symbolic.tex", "Arrows.tex", "Explosion.tex",
                            "Smoke.tex", "Scorch.tex", "Track.tex", "Blood.tex", "Muzzle.tex", "TreeShadows.tex"})
    if (file == atlas) return true;
  return false;
}

// Every effect of effects.txt loads as an effect with its texture, of the type its records
// expect, and without a problem reported.
TEST_F(DemoDataTest, EveryEffectLoadsWithItsTypeAndTexture) {
  SetMainMeshTextureFolder("Textures");
  const struct {
    const char* name;
    u32 type;
    i32 layer;
    i32 images;  // of the texture's first dimension
  } effects[] = {{"Explosion", kEffectExplosion, 10, 1}, {"Blast", kEffectMappedExplosion, 6, 1},
                 {"Smoke", kEffectSmoke, 10, 1},         {"Wreck", kEffectNone, 10, 0},
                 {"Track", kEffectTrack, 2, 1},          {"Blood", kEffectBlood, 10, 3},
                 {"Muzzle", kEffectFlatExplosion, 10, 1}, {"Laser", kEffectLaser, 10, 1},
                 {"Lighting", kEffectLighting, 10, 1},   {"Cannon", kEffectElectricalCannon, 10, 1}};
  for (const auto& e : effects) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(IsEffect(e.name));
    CMesh* mesh = CMesh::GetByName(e.name, -1);
    auto* effect = dynamic_cast<CSpecialEffect*>(mesh);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->effectType, e.type);
    EXPECT_EQ(effect->layer, e.layer);
    if (e.images > 0) {
      ASSERT_NE(effect->texture, nullptr);
      EXPECT_NE(effect->texture->GetName().Text(), std::string(kDefaultTextureName));
      EXPECT_EQ(i32(effect->texture->countA), e.images);
      EXPECT_EQ(effect->texture->images.GetSize(), e.images);
    }
    mesh->Release();
  }
  CSpecialEffect* explosion = dynamic_cast<CSpecialEffect*>(CMesh::GetByName("Explosion", -1));
  ASSERT_NE(explosion, nullptr);
  ASSERT_EQ(explosion->children.GetSize(), 1);
  EXPECT_EQ(explosion->children[0]->effectType, kEffectSmoke);
  EXPECT_EQ(explosion->texture->images[0]->width, 128u);
  explosion->Release();
  preloadedMeshes->ReleaseMeshList();
  SetMainMeshTextureFolder("");
  EXPECT_TRUE(Problems().empty()) << Problems().front();
}

// The header and body are checked by their field table.
TEST_F(DemoDataTest, TexturesHoldOneImageRawOrJpegCoded) {
  std::vector<std::string> formats;
  for (const std::string& file : FilesIn(Folder("Textures"))) {
    if (IsAtlas(file)) continue;
    CVirtualFile texture(("Textures\\" + file).c_str(), kModeRead);
    ASSERT_TRUE(texture.IsOpen()) << file;
    const std::vector<u8> bytes = testing_support::ReadRest(texture);
    ASSERT_GE(bytes.size(), 24u) << file;
    auto word = [&](size_t at) {
      return u32(bytes[at]) | u32(bytes[at + 1]) << 8 | u32(bytes[at + 2]) << 16 | u32(bytes[at + 3]) << 24;
    };
    EXPECT_EQ(word(0), demo_data::kTextureMagic) << file;
    EXPECT_EQ(word(8), 0x03000002u) << file;  // data, width and height present
    EXPECT_EQ(word(16), 32u);
    EXPECT_EQ(word(20), 32u);
    if (word(12) == demo_data::kTextureFormatRaw) {
      EXPECT_EQ(bytes.size(), 24u + 32 * 32 * 4) << file;
      formats.push_back("raw");
    } else {
      ASSERT_EQ(word(12), demo_data::kTextureFormatJpeg) << file;
      EXPECT_EQ(bytes.size(), 28u + word(24)) << file;
      EXPECT_EQ(bytes[28], 0xFF);  // the JPEG start-of-image marker
      EXPECT_EQ(bytes[29], 0xD8);
      formats.push_back("jpeg");
    }
  }
  EXPECT_NE(std::find(formats.begin(), formats.end(), "raw"), formats.end());
  EXPECT_NE(std::find(formats.begin(), formats.end(), "jpeg"), formats.end());
}

// A JPEG-coded texture reads back as the colour it is described with, red in the pixel's low
// byte like the raw ones, within the coding's error.
TEST_F(DemoDataTest, JpegCodedTexturesReadAsTheirDescribedColours) {
  const struct {
    const char* file;
    u32 rgb;
  } cases[] = {{"Textures\\Brick.tex", 0x8B3A2A}, {"Textures\\Sand.tex", 0xC2B280}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CTextureImageArray images;
    TextureCounts counts;
    ASSERT_TRUE(ReadTextureFile(images, c.file, counts));
    ASSERT_GT(images.GetSize(), 0);
    ASSERT_NE(images[0], nullptr);
    const u32 pixel = images[0]->Pixels32()[0];
    const u32 expected = demo_data::TextureFilePixel(0xFF000000u | c.rgb);
    for (int shift : {0, 8, 16}) {
      const int got = int(pixel >> shift & 0xFF), want = int(expected >> shift & 0xFF);
      EXPECT_NEAR(got, want, 6) << "byte " << shift / 8;
    }
  }
}

// Every effect slot, the terrain renderer's included, compiles from the demo's own effect files
// with a technique the GL device accepts: a slot without one draws nothing.
TEST_F(DemoDataTest, EveryEffectSlotLoadsWithAValidTechnique) {
  testing_support::GlFixture gl(64, 64);
  REQUIRE_GL(gl);
  platform::gfx::IGfxDevice* const savedDevice = renderDevice;
  const u32 savedVersion = deviceCaps.vertexShaderVersion;
  renderDevice = gl.device;
  deviceCaps.vertexShaderVersion = platform::gfx::VertexShaderVersion(1, 1);
  LoadAllShaderEffects();
  for (u32 slot = 0; slot < kShaderEffectSlots; ++slot) {
    ASSERT_TRUE(ShaderEffects[slot]) << slot;
    EXPECT_TRUE(ShaderEffects[slot]->Drawable()) << "shaders\\" << ShaderEffectFileName(slot);
  }
  for (CRefPtr<CShaderEffect>& slot : ShaderEffects) slot.Release();
  CurrentShaderEffect.Release();
  CurrentShaderEffectIndex = kNoShaderEffect;
  renderDevice = savedDevice;
  deviceCaps.vertexShaderVersion = savedVersion;
}

// The renderer's files read back through the game's own readers: the environment's day, the
// camera settings, the ground tiles, the cursor with its hot spot for every cursor code, and
// the water's cube map.
TEST_F(DemoDataTest, TheRenderersFilesReadThroughTheGamesReaders) {
  ReadLevelEnvironment("Terrains\\Teren1.tex");
  EXPECT_EQ(environmentLists.ambients.GetSize(), 5);
  EXPECT_EQ(environmentLists.diffuses.GetSize(), 5);
  float noonFog[3] = {}, nightFog[3] = {};
  EXPECT_TRUE(EvaluateKeyedList(environmentLists.fogColors, 128.0f, noonFog));
  EXPECT_TRUE(EvaluateKeyedList(environmentLists.fogColors, 0.0f, nightFog));
  EXPECT_GT(noonFog[2], 0.5f);
  EXPECT_LT(nightFog[2], noonFog[2]);
  ResetLevelEnvironment();
  EXPECT_EQ(LoadCameraSettings("Interface\\Camera.dat"), 1);
  EXPECT_EQ(CameraSettingsTable.GetSize(), 2);
  ResetCameraVariables();
  CRefPtr<CTexture> tiles;
  tiles.Attach(CTexture::GetByName("Terrains\\Teren1.tex", 0));
  ASSERT_TRUE(tiles);
  demo_data::DemoTerrain terrain;
  std::string error;
  ASSERT_TRUE(demo_data::ReadDemoTerrain(testing_support::SourceTreePath("data/demo"), terrain, error)) << error;
  EXPECT_EQ(tiles->images.GetSize(), i32(terrain.tileKeys.size())) << "one frame per tile";
  CRefPtr<CTexture> cursor;
  cursor.Attach(CTexture::GetByName("Interface\\CursorsMM.tex", 0));
  ASSERT_TRUE(cursor);
  for (const u32 code : {0u, 28u, 40u, 63u}) {
    const u32 index = cursor->ImageIndex(code);
    ASSERT_LT(index, u32(cursor->images.GetSize())) << code;
    const CTextureImage* image = cursor->images[i32(index)];
    ASSERT_NE(image, nullptr) << code;
    EXPECT_EQ(image->width, 64u);
    EXPECT_EQ(image->values[1], 32u) << "the hot spot is the top left corner";
    EXPECT_EQ(image->values[3], 8u);
  }
  // A right-drag's rotation cursor has a picture of its own, held at its centre.
  const u32 rotation = cursor->ImageIndex(3);
  ASSERT_LT(rotation, u32(cursor->images.GetSize()));
  ASSERT_NE(cursor->images[i32(rotation)], nullptr);
  EXPECT_NE(rotation, cursor->ImageIndex(0));
  EXPECT_EQ(cursor->images[i32(rotation)]->values[0], 16u);
  EXPECT_EQ(cursor->images[i32(rotation)]->values[1], 16u);
  const std::vector<u8> cube = fixture::ReadHostFile(Folder("WaterResources/CubeTexture.dds").string());
  ASSERT_GE(cube.size(), 128u);
  EXPECT_EQ(std::string(cube.begin(), cube.begin() + 4), "DDS ");
  EXPECT_TRUE(Problems().empty()) << Problems().front();
}

// The skin set holds the skins the interface bar, the status line, the message log, the side
// panels and the statistics screen's close button read, so that none of them is drawn with the stand-in read in place of a missing one.
TEST_F(DemoDataTest, TheSkinSetHoldsTheBarsAndThePanelsSkins) {
  testing_support::PinInstalledFonts();
  SetUIScreenSize(640, 480);
  ASSERT_EQ(LoadSkinSet(demo_data::kDemoSkinSet), SkinSetResult::Ok);
  for (const i32 skin :
       {2, 8, 21, 23, 24, 26, 27, 28, 35, 44, 50, 57, 86, 100, 164, 165, 166, 167, 168, 176, 177, 178, 200})
    EXPECT_NE(GetSkin(skin), nullptr) << skin;
  FreeSkinSet();
  EXPECT_TRUE(Problems().empty()) << Problems().front();
}

// The terrain set's tiles as the game loads them: every corner pattern that mixes at most one
// kind with soil 1 (3) has tiles, a uniform one two and its trash variant, two others none; and
// each tile, turned as its variant word says, shows at every cell corner the colour of that
// corner's kind, so that painted kinds show where they were painted.
TEST_F(DemoDataTest, EveryTileShowsItsCornersKindsWhereTheCellDrawsThem) {
  demo_data::DemoTerrain terrain;
  std::string error;
  ASSERT_TRUE(demo_data::ReadDemoTerrain(testing_support::SourceTreePath("data/demo"), terrain, error)) << error;
  CFileEntry entry;
  ASSERT_TRUE(FileSystem().Lookup("Terrains\\Teren1.dat", &entry));
  ASSERT_TRUE(entry.hasGuid);
  ClearTerrainSetId();
  ASSERT_EQ(LoadTerrainSet(entry.guid), 1);
  CTextureImageArray images;
  TextureCounts counts;
  ASSERT_TRUE(ReadTextureFile(images, "Terrains\\Teren1.tex", counts));
  ASSERT_EQ(images.GetSize(), i32(terrain.tileKeys.size()));
  // A frame's pixel at (u, v) shows kind's colour: lightened by the grain (up to 20, alike in
  // the three channels) and moved a little by the blend towards the other corners, since the
  // tile's corners lie half a pixel inside it.
  auto shows = [&](u32 frame, float u, float v, u32 kind) {
    CTextureImage* image = images[i32(frame)];
    const u32 x = u32(u * float(image->width)), y = u32(v * float(image->height));
    const u32 pixel = image->Pixels32()[y * image->width + x];
    const u32 want = demo_data::TextureFilePixel(0xFF000000u | terrain.kindColours[kind]);
    i32 low = 255, high = -255;
    for (u32 shift : {0u, 8u, 16u}) {
      const i32 d = i32(pixel >> shift & 0xFF) - i32(want >> shift & 0xFF);
      low = std::min(low, d), high = std::max(high, d);
    }
    return low >= -6 && high <= 26 && high - low <= 12;
  };
  // The renderer's corners (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1) are pattern corners
  // 0, 1, 3 and 2.
  constexpr u32 kPatternCorner[4] = {0, 1, 3, 2};
  i32 patternsWithTiles = 0;
  for (u32 p = 0; p < 4096; ++p) {
    const u8 k[4] = {u8(p & 7), u8(p >> 3 & 7), u8(p >> 6 & 7), u8(p >> 9 & 7)};
    u32 others = 0;
    for (const u8 kind : k)
      if (kind != 3) others |= 1u << kind;
    const bool uniform = k[0] == k[1] && k[1] == k[2] && k[2] == k[3];
    for (const i32 trash : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "corners " << u32(k[0]) << u32(k[1]) << u32(k[2]) << u32(k[3])
                                      << " trash " << trash);
      u16 variants[kMaxTileVariants];
      const i32 n = GetTerrainTileVariants(k, trash, variants, kMaxTileVariants, 0);
      const bool oneOther = (others & (others - 1)) == 0;
      EXPECT_EQ(n, trash ? (uniform ? 1 : 0) : (uniform ? 2 : oneOther ? 1 : 0));
      for (i32 i = 0; i < n; ++i) {
        const u32 frame = variants[i] & 0x1FF;
        ASSERT_LT(frame, u32(images.GetSize()));
        const float* uv = TileOrientationTable[TileOrientationOf(variants[i])];
        for (u32 c = 0; c < 4; ++c) EXPECT_TRUE(shows(frame, uv[2 * c], uv[2 * c + 1], k[kPatternCorner[c]])) << c;
      }
      if (n > 0 && !trash) ++patternsWithTiles;
    }
  }
  EXPECT_EQ(patternsWithTiles, 1 + 7 * 15);
  ResetTileTransitions();
  ClearTerrainSetId();
}

// What the game shows today comes from the language table, never as its raw key: the window
// title, the messages (the session's notices among them), the save names, and the races' and
// default players' names.
TEST_F(DemoDataTest, EveryTextTheGameShowsHasItsTranslation) {
  ASSERT_EQ(parameterLoader->LoadParameters(), 1);
  ASSERT_TRUE(LoadLanguageFiles());
  std::vector<CWideString> shown;
  for (const char* key : {"translateMainWndTitle", "translateMMXProcessorRequired", "translateUnknownCommand",
                          "translateVictoryMessage", "translateDefeatMessage", "translateEliminatedMessage",
                          "translateAutosaveName", "translateAutosaveMessage", "translateQuickSaveNamePrefix",
                          "translateEndMissionNamePrefix", "translateSaveLoadMinSecFormat",
                          "translateSaveLoadHourMinSecFormat", "translateCommandMove", "translateCommandAttack",
                          "translateCommandStop", "translateCommandExitCrew", "translatePauseMode",
                          "translateWaitingForInitialisation_i", "translateWaitingForPlayer_s_i",
                          "translateWaitingForCommands", "translateNetMessagePauseOn",
                          "translateNetMessageSpeedUp", "translateNetMessageSpeedDown",
                          "translateNetMessageSpeedDefault", "translateNetworkPlayerXHasLeft",
                          "translateCommandAttackOnPoint", "translateCommandFormationSquare",
                          "translateCommandFormationLine", "translateCommandFormationNone",
                          "translateCommandFormationKeepFormation", "translateCommandRotateFormation",
                          "translateCommandRotateFormationOrBuilding", "translateCommandGiveUnits",
                          "translateCursorObjectTooltipNameFormat", "translateCursorObjectTooltipEnemyPrefix",
                          "translateMoneyDisplayFormat", "translateTANK", "translateDescriptionTANK",
                          "translateENEMYTANK", "translateDescriptionENEMYTANK", "translateSQUAD",
                          "translateDescriptionSQUAD", "translateGameTypeSkirmish", "translateSaveLoadSave",
                          "translateSaveLoadLoad", "translateSaveLoadCancel", "translateConsoleSaveMessage",
                          "translateSaveLoadErrorSaveMessage", "translateSaveLoadOverwriteMessage",
                          "translateSaveLoadDeleteMessage", "translateSaveLoadWarningLandChanged",
                          "translateSaveLoadErrorVersionMessage", "translateSaveLoadErrorMissingFileMessage",
                          "translatePlayerMenuDeletePlayer", "translateMenuSave", "translateMenuLoad",
                          "translateMenuEndMissionQuestion"})
    shown.push_back(Translate(key));
  // The statistics screen's tabs and columns.
  for (const char* key :
       {"translateStatisticsTabSummary", "translateStatisticsTabMoney", "translateStatisticsTabUnitsStat",
        "translateStatisticsTabUnits", "translateStatisticsTabHumans", "translateStatisticsTabBuildings",
        "translateStatisticsHarvestedMoney", "translateStatisticsBuildings", "translateStatisticsUnits",
        "translateStatisticsTotalScore", "translateStatisticsMoneySpent", "translateStatisticsBuildingsCost",
        "translateStatisticsUnitsCost", "translateStatisticsAmmoCost", "translateStatisticsMoneyGiven",
        "translateStatisticsUnitsBuild", "translateStatisticsUnitsDestroyed", "translateStatisticsUnitsLost",
        "translateStatisticsExperience", "translateStatisticsDestroyedTotal"})
    shown.push_back(Translate(key));
  // The computer players' kit, which the skirmish also gives a Northern human.
  for (const char* record : {"LIGHTTANK", "HEAVYTANK", "SCOUTCAR", "GUNCARRIAGE", "CARRIER", "HEADQUARTERS",
                             "WORKSHOP", "VAULT", "LAUNCHER", "STOREHOUSE", "TOWER", "POINT"})
    for (const char* prefix : {"translate", "translateDescription"})
      shown.push_back(Translate((std::string(prefix) + record).c_str()));
  for (const i32 race : {1, 2}) {
    shown.push_back(GetRaceDisplayName(race));
    shown.push_back(GetRaceFullName(race));
    CWideString name;
    GetPlayerDisplayName(name, race);
    shown.push_back(name);
  }
  EXPECT_TRUE(Translate("translateMainWndTitle") == CWideString(u"Orvanta"));
  // The terrain set's own name, which a room page shows for the chosen map.
  EXPECT_TRUE(HasTranslation("Teren1"));
  for (const CWideString& text : shown) {
    const std::string narrow = text.ToNarrow().Text();
    EXPECT_FALSE(narrow.empty());
    EXPECT_NE(narrow.rfind("translate", 0), 0u) << narrow;
  }
  ClearTranslationTable();
}

// The command keys' texts: every shortcut's name and every key's name for the keyboard tab
// and the tooltips, the binding prefix, and the messages of the speed keys, the quick save and
// the restart question.
TEST_F(DemoDataTest, EveryShortcutKeyAndCommandMessageHasItsTranslation) {
  ASSERT_TRUE(LoadLanguageFiles());
  std::vector<std::string> keys = {"translateShortcutKeyPrefix",     "translateKeyNone",
                                   "translateMessageSpeedUp",        "translateMessageSpeedDown",
                                   "translateMessageSpeedDefault",   "translateConsoleQuickSaveMessage",
                                   "translateRestartGameSingleMessage", "translateRestartBaseMessage",
                                   "translateRestartMissionMessage"};
  for (const CShortcutRow& row : ShortcutTable) keys.push_back(row.nameKey);
  for (u32 key = 1; key < 256; ++key)
    if (const char* name = GetKeyName(key)) keys.push_back(name);
  EXPECT_EQ(keys.size(), 9u + 156u + 144u);
  for (const std::string& key : keys) {
    const std::string narrow = Translate(key.c_str()).ToNarrow().Text();
    EXPECT_FALSE(narrow.empty()) << key;
    EXPECT_NE(narrow.rfind("translate", 0), 0u) << key;
  }
  ClearTranslationTable();
}

// Through the game's own texture reader: the two atlases as one image each, the symbol and
// arrow textures one image a frame; the painted parts opaque, the rest transparent.
TEST_F(DemoDataTest, TheMarkerAtlasesReadAsTheRenderersTextures) {
  const struct {
    const char* name;
    i32 images;
    u32 width, height;
    u32 opaqueTexel[2];  // u, v of a painted texel of the image looked at
    u32 otherTexel[2];
    u8 otherAlpha;
  } atlases[] = {{"Textures\\Selection.tex", 1, 256, 256, {103, 93}, {255, 255}, 0},
                 {"Textures\\UnitType.tex", 1, 128, 96, {0, 0}, {127, 95}, 0xFF},
                 {"Textures\\Symbolic.tex", 64, 16, 16, {0, 0}, {8, 8}, 0x80},  // a square's inside
                 {"Textures\\Arrows.tex", 16, 16, 16, {8, 8}, {15, 15}, 0}};
  for (const auto& atlas : atlases) {
    SCOPED_TRACE(atlas.name);
    CTextureImageArray images;
    TextureCounts counts;
    ASSERT_TRUE(ReadTextureFile(images, atlas.name, counts));
    ASSERT_EQ(images.GetSize(), atlas.images);
    EXPECT_EQ(counts.a, u32(atlas.images));
    const CTextureImage& first = *images[atlas.images == 64 ? 1 : atlas.images == 16 ? 15 : 0];
    EXPECT_EQ(first.width, atlas.width);
    EXPECT_EQ(first.height, atlas.height);
    const size_t at = (size_t(atlas.opaqueTexel[1]) * first.width + atlas.opaqueTexel[0]) * 4;
    ASSERT_LT(at + 3, first.pixels.size());
    EXPECT_EQ(first.pixels[at + 3], 0xFF) << "painted";
    const size_t other = (size_t(atlas.otherTexel[1]) * first.width + atlas.otherTexel[0]) * 4;
    EXPECT_EQ(first.pixels[other + 3], atlas.otherAlpha);
  }
  // The shadow blobs: four frames by sixteen damage rows, a soft black disc each, frame
  // codes (kind - 2) + damage x 0x1000000.
  CTextureImageArray blobs;
  TextureCounts counts;
  ASSERT_TRUE(ReadTextureFile(blobs, "Textures\\TreeShadows.tex", counts));
  ASSERT_EQ(blobs.GetSize(), 64);
  EXPECT_EQ(counts.a, 4u);
  EXPECT_EQ(counts.c, 16u);
  const CTextureImage& blob = *blobs[2 * 16 + 15];
  EXPECT_EQ(blob.pixels[(16 * 32 + 16) * 4 + 3], 0xB0);
  EXPECT_EQ(blob.pixels[3], 0);
  EXPECT_EQ(blob.pixels[(16 * 32 + 16) * 4], 0);  // black
  CTexture* texture = CTexture::GetByName("Textures\\TreeShadows.tex", 0);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->ImageIndex(2 + 15 * 0x1000000), 47u);
  texture->Release();
  EXPECT_TRUE(Problems().empty());
}

TEST_F(DemoDataTest, MissionsNameTheLevelAndOpenTheirPlayers) {
  struct Expected {
    const char* mission;
    std::vector<i32> players;
  };
  const Expected missions[] = {{"Levels\\DemoDuel.mis", {0, 1}},
                               {"Levels\\DemoSkirmish.mis", {0, 1, 2, 3, 4, 5}}};
  for (const Expected& expected : missions) {
    CFileEntry entry;
    ASSERT_TRUE(FileSystem().Lookup(expected.mission, &entry) && entry.hasGuid) << expected.mission;
    u8 id[16];
    entry.guid.ToBytes(id);
    CLevelListEntry info;
    ASSERT_EQ(ReadLevelInfo(id, info, 0), 1) << expected.mission;
    EXPECT_EQ(info.record.width, 96);
    EXPECT_EQ(info.record.height, 96);
    EXPECT_STREQ(info.levelName.Text(), "DemoLand");
    std::vector<i32> open;
    for (i32 n = 0; n < kLevelPlayerEntries; ++n)
      if (info.record.players[n].flags & kEntryStartSet) open.push_back(n);
    EXPECT_EQ(open, expected.players) << expected.mission;
  }
  // The skirmish's start points for a network game's computer players have production points.
  CFileEntry skirmish;
  ASSERT_TRUE(FileSystem().Lookup("Levels\\DemoSkirmish.mis", &skirmish));
  u8 skirmishId[16];
  skirmish.guid.ToBytes(skirmishId);
  CLevelListEntry info;
  ASSERT_EQ(ReadLevelInfo(skirmishId, info, 0), 1);
  for (i32 n : {4, 5}) {
    const CLevelPlayerEntry& player = info.record.players[n];
    EXPECT_TRUE(player.flags & kEntryProductionSet) << n;
    EXPECT_EQ(player.productionX, n == 4 ? 25 : 72) << n;
    EXPECT_EQ(player.productionY, n == 4 ? 52 : 47) << n;
  }
  EXPECT_TRUE(Problems().empty()) << Problems().front();
}

TEST_F(DemoDataTest, ScriptsReadAsCompiledImages) {
  std::vector<std::string> paths = {demo_data::kDemoScriptFile, demo_data::kDemoComputerPlayerFile,
                                    demo_data::kDemoGameTypeFile, demo_data::kDemoSetupComputerPlayerFile};
  for (const std::string& file : FilesIn(Folder("Scripts/Units"))) paths.push_back("Scripts\\Units\\" + file);
  // The armed units' and squads' script, the carrier's and the construction unit's, each for
  // both kinds of owner.
  ASSERT_EQ(paths.size(), 12u);
  for (const std::string& path : paths) {
    CVirtualFile file(path.c_str(), kModeRead);
    CScriptImage image;
    EXPECT_TRUE(file.IsOpen() && image.ReadFile(file)) << path;
    EXPECT_GT(image.codeImage.GetSize(), 0) << path;
  }
}

// The text at a data offset of a compiled image; empty past its end.
std::string DataText(const CScriptImage& image, u32 offset) {
  std::string text;
  for (u32 i = offset; i < u32(image.dataImage.GetSize()) && image.dataImage[i] != 0; ++i)
    text += char(image.dataImage[i]);
  return text;
}

u32 DataWord(const CScriptImage& image, u32 offset) {
  u32 word = 0;
  for (u32 k = 0; k < 4 && offset + k < u32(image.dataImage.GetSize()); ++k) word |= u32(image.dataImage[offset + k]) << (8 * k);
  return word;
}

// The setup page's game types read as the English table names them: no key, no file name.
TEST_F(DemoDataTest, TheSetupPagesGameTypesShowTheirTranslatedNames) {
  ASSERT_TRUE(LoadLanguageFiles());
  CFileIdArray builtin, ids;
  ReadBuiltinGameTypes(builtin);
  CWideStringArray shown;
  ASSERT_TRUE(ListGameTypes(builtin, shown, ids));
  std::vector<std::string> names;
  for (i32 i = 0; i < shown.GetSize(); ++i) names.push_back(shown[i].ToNarrow().Text());
  EXPECT_EQ(names, (std::vector<std::string>{"Demo battle", "Duel"}));
  ClearTranslationTable();
}

// The skirmish's game type is the list's first game type that comes with the game, of the game
// types' content tag, and has what the room asks of it: the answers of events 8 to 10 and the
// option lists of functions 4 (three choices) and 5 (two), each text in the English table; the
// setup screen's battle answers the same events and has its start money as function 4.
TEST_F(DemoDataTest, TheSkirmishIsTheListedGameTypeWithItsAnswersAndOptions) {
  CFileIdArray listed;
  ReadBuiltinGameTypes(listed);
  // The skirmish first, then the duel's mission script and the setup screen's battle, which
  // the setup screen would otherwise show as user game types.
  const char* const files[] = {demo_data::kDemoGameTypeFile, demo_data::kDemoScriptFile,
                               demo_data::kDemoSetupGameTypeFile};
  ASSERT_EQ(listed.GetSize(), 3);
  for (i32 k = 0; k < 3; ++k) {
    CFileEntry entry;
    ASSERT_TRUE(FileSystem().Lookup(files[k], &entry)) << files[k];
    EXPECT_EQ(entry.tag, 15u) << files[k];
    u8 id[16];
    entry.guid.ToBytes(id);
    EXPECT_EQ(std::vector<u8>(listed[k].bytes, listed[k].bytes + 16), std::vector<u8>(id, id + 16)) << files[k];
  }
  CFileId first;
  ASSERT_TRUE(FirstBuiltinGameType(first));
  EXPECT_TRUE(first == listed[0]);

  ASSERT_TRUE(LoadLanguageFiles());
  const struct {
    const char* file;
    std::vector<std::pair<i32, u32>> options;  // function, choices
    const char* keyPrefix;
  } gameTypes[] = {{demo_data::kDemoGameTypeFile, {{4, 3}, {5, 2}}, "translateSkirmish"},
                   {demo_data::kDemoSetupGameTypeFile, {{4, 3}}, "translateDemoStartMoney"}};
  for (const auto& gameType : gameTypes) {
    SCOPED_TRACE(gameType.file);
    CVirtualFile file(gameType.file, kModeRead);
    CScriptImage image;
    ASSERT_TRUE(file.IsOpen() && image.ReadFile(file));
    for (i32 event : {8, 9, 10}) {
      ASSERT_GT(image.events.GetSize(), event);
      EXPECT_NE(image.events[event], 0) << event;
    }
    for (const auto& [number, choices] : gameType.options) {
      SCOPED_TRACE(number);
      ASSERT_GT(image.functions.GetSize(), number);
      const CScriptFunctionRecord& function = image.functions[number];
      EXPECT_NE(function.code, 0u);
      ASSERT_EQ(DataWord(image, function.descriptor), choices);
      // The choices, then the title: value, text and description words.
      for (u32 k = 0; k <= choices; ++k) {
        const std::string key = DataText(image, DataWord(image, function.descriptor + 16 + 12 * k + 4));
        EXPECT_EQ(key.rfind(gameType.keyPrefix, 0), 0u) << key;
        EXPECT_NE(std::string(Translate(key.c_str()).ToNarrow().Text()).rfind("translate", 0), 0u) << key;
      }
    }
  }
  ClearTranslationTable();
}

// The game binary on the demo data, as a newcomer runs it: the mission with both sides, an
// object created for the second player, and saves that equal each other across two runs.
class DemoGameTest : public ::testing::Test {
 protected:
  testing_support::ChildRun Play(testing_support::Installation& installation, const std::string& script) {
    std::string error;
    EXPECT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
    installation.SkipIntro();
    installation.WriteDataFile("autoexec.con", script);
    return testing_support::RunChild(testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {}, {},
                                     installation.folder.Host("output.txt"));
  }
  // The trace log of a run that must end well.
  std::string TraceOf(testing_support::Installation& installation, const std::string& script) {
    const testing_support::ChildRun run = Play(installation, script);
    EXPECT_TRUE(run.exited && run.exitCode == 0) << run.output;
    return testing_support::TempFolder::ReadText(installation.TracePath());
  }
  static void ExpectLines(const std::string& trace, std::initializer_list<const char*> lines) {
    for (const char* line : lines) EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
  }
  static std::vector<u8> Saved(const testing_support::Installation& installation, const char* name) {
    return fixture::ReadHostFile(installation.folder.Host(std::string("out/Save/") + name));
  }
};

// The editor on a new map ticks its first command; it opens the duel's mission, the level file
// under it, and a name that is neither goes back to the front end. The palette's switches are
// in the data set.
TEST_F(DemoGameTest, TheEditorStartsOnANewMapAndOpensTheDemosLevels) {
  testing_support::Installation installation;
  const std::string trace = TraceOf(installation,
                                    "PauseGame 1\nStartEditor\nRunTicks 2\nStartEditor DemoDuel\nRunTicks 1\n"
                                    "StartEditor DemoLand\nRunTicks 1\nStartEditor Nowhere\nRunTicks 1\nQuit\n");
  ExpectLines(trace, {"Editor started: 1", "Editor opened Levels\\DemoDuel", "Editor opened Levels\\DemoLand",
                      "Editor: no level Levels\\Nowhere", "StartEditor(\"Nowhere\") -> 0", "Game mode 4"});
  EXPECT_EQ(trace.find("translate"), std::string::npos) << trace;
  const std::string palette = testing_support::TempFolder::ReadText(installation.folder.Host("data/Parameters/editorDef.txt"));
  for (const char* name : {"TabTextures", "TabAltitudes", "TabObjects", "TabSpecials", "TabTunnels", "TabGenerator",
                           "TabView", "Lava", "Resources"})
    EXPECT_NE(palette.find(name), std::string::npos) << name;
}

// Paused before the start, so that no pass of the logic thread comes between the commands.
constexpr const char* kDuelScript =
    "FixedSaveStamps 1\nPauseGame 1\nStartGame DemoDuel\nEnableDebugCommands\n"
    "CreateObjectFor 30, 30, 1 TANK\nRunTicks 50\nGameSummary\nSaveGame Save\\first.sav demo\n"
    "LoadGame Save\\first.sav\nRunTicks 50\nSaveGame Save\\later.sav demo\nQuit\n";

TEST_F(DemoGameTest, DuelStartsBothSidesAndTwoRunsSaveEqualFiles) {
  // Each installation points the settings at itself while it plays.
  testing_support::Installation first;
  const std::string trace = TraceOf(first, kDuelScript);
  testing_support::Installation second;
  ASSERT_EQ(Play(second, kDuelScript).exitCode, 0);
  ExpectLines(trace, {"Started Levels\\DemoDuel.mis: 1", "CreateObjectFor(\"30, 30, 1 TANK\") -> 1",
                      "objects TANK player 0: 2,", "objects TANK player 1: 1,",
                      "objects ENEMYTANK player 1: 1,", "objects SQUAD player 0: 2,",
                      "objects DEPOT player 1: 1,", "Loaded Save\\first.sav: 1"});
  const std::vector<u8> saved = Saved(first, "first.sav");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(Saved(second, "first.sav"), saved);
  EXPECT_EQ(Saved(second, "later.sav"), Saved(first, "later.sav"));
}

// The summary's number after a label on the line that starts with the given text; -1 when
// there is no such line.
long long SummaryNumber(const std::string& trace, const std::string& lineStart, const std::string& label) {
  const size_t line = trace.find("\n" + lineStart);
  if (line == std::string::npos) return -1;
  const size_t end = trace.find('\n', line + 1);
  const size_t at = trace.find(label, line);
  if (at == std::string::npos || at > end) return -1;
  return std::stoll(trace.substr(at + label.size()));
}

// Left to the unit scripts and the weapons, the two sides meet at the river and fight; the
// squads count their members' hit points, the mines their layer, all four wall pieces stand,
// joined to their neighbours.
// Saved at once after its load, the game equals the file it came from.
TEST_F(DemoGameTest, TheDuelFightsAndALoadedGameSavesItsFileAgain) {
  testing_support::Installation installation;
  const std::string trace = TraceOf(
      installation,
      "FixedSaveStamps 1\nPauseGame 1\nStartGame DemoDuel\nRunTicks 2000\nGameSummary\n"
      "SaveGame Save\\first.sav demo\nLoadGame Save\\first.sav\nSaveGame Save\\again.sav demo\n"
      "RunTicks 20\nSaveGame Save\\later.sav demo\nLoadGame Save\\later.sav\n"
      "SaveGame Save\\later-again.sav demo\nQuit\n");
  ExpectLines(trace, {"PauseGame(1) -> 1\r\nFront-end screen 0000\r\nFirst frame cleared to 0x000000\r\n"
                      "Started Levels\\DemoDuel.mis: 1\r\n"});
  for (const char* player : {"moved player 0: ", "moved player 1: "})
    EXPECT_GT(SummaryNumber(trace, player, ": "), 0) << player << "\n" << trace;
  EXPECT_GT(SummaryNumber(trace, "tick ", "shots fired "), 0) << trace;
  EXPECT_GT(SummaryNumber(trace, "tick ", "hit points lost "), 0) << trace;
  EXPECT_EQ(SummaryNumber(trace, "objects SQUAD player 0: ", "/"), 2 * (3 * 50 + 60)) << trace;
  EXPECT_EQ(SummaryNumber(trace, "objects MINE player 1: ", ": "), 5) << trace;
  // The yard's four pieces flank the gate in pairs: each is the end of its run, its group's
  // first variant.
  EXPECT_EQ(SummaryNumber(trace, "objects WALL1 neutral: ", ": "), 4) << trace;
  EXPECT_EQ(SummaryNumber(trace, "objects GATE neutral: ", ": "), 1) << trace;
  const std::vector<u8> first = Saved(installation, "first.sav");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(Saved(installation, "again.sav"), first);
  const std::vector<u8> later = Saved(installation, "later.sav");
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(Saved(installation, "later-again.sav"), later);
}

// A game started from the console on the duel runs the duel's game type as its mission script:
// its state counts the ticks and starts the rain over the river at the 400th, not before, and
// the snow in the north at the 1200th.
TEST_F(DemoGameTest, TheConsoleStartRunsTheDuelsMissionScript) {
  testing_support::Installation installation;
  const std::string trace = TraceOf(
      installation,
      "FixedSaveStamps 1\nPauseGame 1\nStartGame DemoDuel\nRunTicks 399\nGameSummary\n"
      "RunTicks 1\nGameSummary\nRunTicks 799\nGameSummary\nRunTicks 1\nGameSummary\n"
      "SaveGame Save\\rain.sav demo\nLoadGame Save\\rain.sav\nGameSummary\nQuit\n");
  const size_t before = trace.find("weather world 0: rain 0, snow 0");
  ASSERT_NE(before, std::string::npos) << trace;
  const size_t after = trace.find("weather world 0: rain 1, snow 0", before);
  ASSERT_NE(after, std::string::npos) << trace;
  const size_t beforeSnow = trace.find("weather world 0: rain 1, snow 0", after + 1);
  ASSERT_NE(beforeSnow, std::string::npos) << "no snow at tick 1199\n" << trace;
  const size_t snowing = trace.find("weather world 0: rain 1, snow 1", beforeSnow);
  ASSERT_NE(snowing, std::string::npos) << trace;
  EXPECT_NE(trace.find("weather world 0: rain 1, snow 1", snowing + 1), std::string::npos)
      << "the loaded game keeps its rain and snow\n" << trace;
}

// The script's tick count is saved with the game: a game saved under the rain and loaded starts
// the snow at the 1,200th tick as the unsaved one does, and the rain does not start again.
TEST_F(DemoGameTest, ALoadedDuelCountsOnFromItsTickToTheSnow) {
  testing_support::Installation installation;
  const std::string trace = TraceOf(
      installation,
      "FixedSaveStamps 1\nPauseGame 1\nStartGame DemoDuel\nRunTicks 450\nSaveGame Save\\rain.sav demo\n"
      "LoadGame Save\\rain.sav\nRunTicks 749\nGameSummary\nRunTicks 1\nGameSummary\nQuit\n");
  const size_t beforeSnow = trace.find("weather world 0: rain 1, snow 0");
  ASSERT_NE(beforeSnow, std::string::npos) << trace;
  EXPECT_NE(trace.find("weather world 0: rain 1, snow 1", beforeSnow), std::string::npos) << trace;
  EXPECT_EQ(trace.find("weather world 0: rain 2"), std::string::npos) << trace;
}

// Every unit of the four players stands on the playing field, none on the level's border;
// starting either mission from the front end's player menu (its level, terrain set, parameters,
// meshes, scripts) writes no message to the trace log before it says it started but the first
// frame's, which the loading screen draws.
TEST_F(DemoGameTest, TheSkirmishPlacesTheUnitsOfAllFourPlayers) {
  testing_support::Installation installation;
  const std::string trace =
      TraceOf(installation, "PauseGame 1\nStartGame DemoSkirmish\nGameSummary\nQuit\n");
  ExpectLines(trace, {"PauseGame(1) -> 1\r\nFront-end screen 0000\r\nFirst frame cleared to 0x000000\r\n"
                      "Started Levels\\DemoSkirmish.mis: 1\r\n",
                      "objects TANK player 0: 1,", "objects SQUAD player 0: 1,",
                      "objects ENEMYTANK player 1: 1,", "objects ARMOUREDCAR player 1: 1,",
                      "objects ENEMYTANK player 2: 1,", "objects ARTILLERY player 2: 1,",
                      "objects TANK player 3: 1,", "objects SQUAD player 3: 1,"});
}

// The duel, the camera put by the console: after 100 ticks over the river, the lit, tiled
// ground, the water, the bridge and both sides' meshes with the owner badges over the local
// player's units; after 600, wider, the battle at the bridge under the rain, where the hit units
// carry their frames and health bars; after 1400 the hills in the north under the snow. Each
// shows the compass at the top right, turned by the view's yaw, the interface bar at the bottom
// (its buttons, the world's name and the money), above it the mini-map and the object panel
// shown from the game's start, the status line at the top with the time of day, the wind and
// the pause, the mission's goal below it and the console's lines. Laid out again from the
// console, the bar moves to the top and the status line to the bottom, the goal and the lines
// above it; there the side panels stay hidden from the start, so that the bar and the status
// line are seen whole. A capture starts the weather from empty cells, so the rain and the
// snow are taken at the capture's 16th frame, when every cell holds its drops. On a device
// without vertex shaders the ground goes through the fixed-function path: lit by the sun
// through the device's lighting, no water drawn over the river bed. Here and in the runs below
// that count on South's units standing where the mission puts them, South plays without its
// computer player's script ("StartGame DemoDuel -").
TEST_F(DemoGameTest, TheDuelsFramesMatchTheirGoldens) {
  const struct {
    const char* ticks;
    const char* camera;
    const char* size;  // width, height
    const char* golden;
    u32 frames = 1;
    std::vector<std::string> environment = {};
    const char* layout = "";
    const char* options = "";
  } cases[] = {{"100", "40,45,30,96,30", "320\nCaptureHeight 240", "tests/app/goldens/demo_duel.png"},
               {"100", "40,45,30,96,30", "320\nCaptureHeight 240", "tests/app/goldens/demo_duel_fixed_path.png", 1,
                {"ORVANTA_GFX_VS=0"}},
               {"584", "48,48,45,96,40", "640\nCaptureHeight 480", "tests/app/goldens/demo_duel_battle.png", 16},
               {"1384", "60,16,40,96,40", "320\nCaptureHeight 240", "tests/app/goldens/demo_duel_snow.png", 16},
               // The compass at the view's top right turns with the view: north up, then a quarter turn.
               {"1", "40,45,30,0,30", "640\nCaptureHeight 480", "tests/app/goldens/demo_compass_yaw0.png"},
               {"1", "40,45,30,64,30", "640\nCaptureHeight 480", "tests/app/goldens/demo_compass_yaw64.png"},
               {"600", "48,48,45,96,40", "640\nCaptureHeight 480", "tests/app/goldens/demo_interface_bar_top.png", 1,
                {}, "RebuildWithLayout 0\n", "ShowMiniMapAtStart 0\nShowObjectPanelAtStart 0\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    std::string trace;
    bool skip = false;
    const testing_support::RgbImage frame =
        CapturedDemoFrame(std::string(c.options) + "PauseGame 1\nStartGame DemoDuel -\nRunTicks " + c.ticks + "\nPressKey 13\nSetCamera " +
                              c.camera + "\n" + c.layout + "CaptureWidth " + c.size + "\nCaptureFrames " +
                              std::to_string(c.frames) + "\nQuitAfterFrames " + std::to_string(c.frames + 3) + "\n",
                          trace, skip, c.frames - 1, c.environment);
    EXPECT_EQ(trace.find("translate"), std::string::npos) << "every text shown is translated:\n" << trace;
    if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
    ASSERT_NE(trace.find("Started Levels\\DemoDuel.mis: 1"), std::string::npos) << trace;
    ASSERT_GT(frame.width, 0u) << trace;
    EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath(c.golden), frame));
  }
}

// The cursor at the middle of the view, drawn by the game over what its picking finds there:
// with nothing selected, North's squad is selected by a click (the select brackets) and the
// ground gives nothing to do (the arrow).
TEST_F(DemoGameTest, TheCursorShowsWhatAClickWouldDo) {
  const struct {
    const char* camera;
    const char* golden;
  } cases[] = {{"35.5,46.1,20,0,40", "tests/app/goldens/demo_cursor_select.png"},
               {"30.5,60.5,20,0,40", "tests/app/goldens/demo_cursor_ground.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    std::string trace;
    bool skip = false;
    const testing_support::RgbImage frame = CapturedDemoFrame(
        std::string("PauseGame 1\nStartGame DemoDuel\nRunTicks 1\nPressKey 13\nSetCamera ") + c.camera +
            "\nCaptureWidth 320\nCaptureHeight 240\nCaptureFrames 1\nQuitAfterFrames 4\n",
        trace, skip);
    if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
    ASSERT_GT(frame.width, 0u) << trace;
    EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath(c.golden), frame));
  }
}

// With both of North's tanks framed, 70 ticks in as they near the river, the cursor at the
// pointer: over the ground the move in a square of their formation, over South's tank the
// attack. Crops round the pointer, whose 1024 x 768 screen position is the 640 x 480 frame's
// scaled by 8/5.
TEST_F(DemoGameTest, WithTheTanksFramedTheCursorShowsTheMoveAndTheAttack) {
  const struct {
    u32 pointerX, pointerY;  // in the captured frame
    const char* golden;
  } cases[] = {{375, 125, "tests/app/goldens/demo_cursor_move_square.png"},
               {410, 190, "tests/app/goldens/demo_cursor_attack.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    std::string trace;
    bool skip = false;
    const testing_support::RgbImage frame = CapturedDemoFrame(
        // The view distance follows the frame rate, which is the machine's: held.
        "ViewDistanceMin 50\nViewDistanceMax 50\n"
        "PauseGame 1\nStartGame DemoDuel\nRunTicks 70\nPressKey 13\nSetCamera 44.5,45.5,40,0,40\n"
        "CaptureWidth 640\nCaptureHeight 480\nCaptureFrames 12\nQuitAfterFrames 15\n"
        "AtFrame 2 PointerMove 325, 285\nAtFrame 4 PointerPress 0\nAtFrame 5 PointerMove 350, 400\n"
        "AtFrame 6 PointerMove 460, 520\nAtFrame 8 PointerRelease 0\nAtFrame 9 PointerMove " +
            std::to_string(c.pointerX * 8 / 5) + ", " + std::to_string(c.pointerY * 8 / 5) + "\n",
        trace, skip, 11);
    if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
    EXPECT_NE(trace.find("Selected 2 objects"), std::string::npos) << trace;
    ASSERT_EQ(frame.width, 640u) << trace;
    const testing_support::RgbImage crop = testing_support::CropImage(frame, c.pointerX - 32, c.pointerY - 32, 64, 64);
    EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath(c.golden), crop));
  }
}

// The editor's new map from above with the pointer moved by the console right of the view's
// middle: the texture brush's square of 2 x 2 cells marked under it on the flat ground, and
// player 0's start-point marker in the middle of the map.
TEST_F(DemoGameTest, TheEditorShowsTheBrushSquareUnderThePointer) {
  std::string trace;
  bool skip = false;
  const testing_support::RgbImage frame = CapturedDemoFrame(
      "StartEditor\nRunTicks 2\nSetCamera 48,48,20,0,40\nCaptureWidth 320\nCaptureHeight 240\nCaptureFrames 4\n"
      "QuitAfterFrames 8\nAtFrame 1 PointerMove 640, 300\n",
      trace, skip, 3);
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_NE(trace.find("Editor started: 1"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("translate"), std::string::npos) << "every text shown is translated:\n" << trace;
  ASSERT_GT(frame.width, 0u) << trace;
  EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath("tests/app/goldens/editor_brush_square.png"), frame));
}

// The editor's objects placed by its commands (the tool panel's in its place) and clicks: the
// South's start marker beside the North's in the middle, two mark points, the North's tank, the
// South's depot and a forest brushed over a square of cells, seen from the editor's view.
TEST_F(DemoGameTest, TheEditorShowsTheMarkersAndObjectsPlacedOnTheDemo) {
  std::string trace;
  bool skip = false;
  const testing_support::RgbImage frame = CapturedDemoFrame(
      "FixedSaveStamps 1\nStartEditor\nRunTicks 2\nSetCamera 48,44,32,0,40\nCaptureWidth 320\nCaptureHeight 240\nCaptureFrames 62\n"
      "QuitAfterFrames 66\n"
      // The North's start points, the next player: the South's start point.
      "EditorCommand 351, 4\nEditorCommand 353, 1\nRunTicks 2\n"
      "AtFrame 1 PointerMove 430, 330\nAtFrame 4 PointerClick 0\n"
      // Mark points 0 and 1.
      "AtFrame 6 EditorCommand 351, 6\nAtFrame 8 PointerMove 600, 470\nAtFrame 11 PointerClick 0\n"
      "AtFrame 13 PointerMove 680, 470\nAtFrame 16 PointerClick 0\n"
      // The North's tank for player 0.
      "AtFrame 18 EditorCommand 351, 0\nAtFrame 19 EditorCommand 309, 1\nAtFrame 20 EditorCommand 353, -1\n"
      "AtFrame 22 PointerMove 560, 390\nAtFrame 25 PointerClick 0\n"
      // The South's depot for player 1.
      "AtFrame 27 EditorCommand 350, 1\nAtFrame 28 EditorCommand 351, 1\nAtFrame 29 EditorCommand 309, 0\n"
      "AtFrame 30 EditorCommand 353, 1\nAtFrame 32 PointerMove 720, 280\nAtFrame 35 PointerClick 0\n"
      // A forest of the South's scenery over 4 x 4 cells, three cells in four.
      "AtFrame 37 EditorCommand 351, 2\nAtFrame 38 EditorCommand 309, 4\nAtFrame 39 EditorCommand 342, 4\n"
      "AtFrame 40 EditorCommand 343, 6\n"
      "AtFrame 41 PointerMove 300, 480\nAtFrame 44 PointerClick 0\nAtFrame 48 PointerMove 1000, 700\nAtFrame 50 GameSummary\n",
      trace, skip, 60);
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_NE(trace.find("Editor started: 1"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("translate"), std::string::npos) << "every text shown is translated:\n" << trace;
  ASSERT_GT(frame.width, 0u) << trace;
  for (const char* line : {"objects EDSTART player 0: 1,", "objects EDSTART player 1: 1,", "objects EDMARK player 0: 2,",
                           "objects TANK player 0: 1,", "objects DEPOT player 1: 1,", "objects TREE neutral: "})
    EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
  // The console's lines leave by the captured frames: they are part of the picture.
  EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath("tests/app/goldens/editor_objects.png"), frame));
}

// The editor opened on a bare level file draws its ground and mini-map as it does opened on a
// mission: the level's loaders report their stages without a loading screen, which must not
// leave the frame drawing the interface alone over a black view.
TEST_F(DemoGameTest, TheEditorShowsTheLevelItOpened) {
  const struct {
    const char* name;
    const char* golden;
  } cases[] = {{"DemoLand", "tests/app/goldens/editor_demo_land.png"},
               {"DemoDuel", "tests/app/goldens/editor_demo_duel.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string trace;
    bool skip = false;
    const testing_support::RgbImage frame = CapturedDemoFrame(
        std::string("StartEditor ") + c.name +
            "\nRunTicks 2\nSetCamera 48,48,20,0,40\nCaptureWidth 320\nCaptureHeight 240\nCaptureFrames 2\n"
            "QuitAfterFrames 8\n",
        trace, skip, 1);
    if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
    ASSERT_NE(trace.find(std::string("Editor opened Levels\\") + c.name), std::string::npos) << trace;
    EXPECT_EQ(trace.find("translate"), std::string::npos) << "every text shown is translated:\n" << trace;
    ASSERT_GT(frame.width, 0u) << trace;
    EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath(c.golden), frame));
  }
}

// The editor's terrain tools on the demo level, worked by the pointer as a person does (the tool
// panel's commands in its place): a hollow sunk by a Shift stroke of the altitudes tool north of
// the start marker, a band of sand painted by a stroke of the textures tool round it, and two
// held clicks of the water tool on a cell at the hollow's lowest corner, which leave a pool
// 100 units deep standing in it.
TEST_F(DemoGameTest, TheEditorShowsAPitASandStrokeAndTheWaterPoured) {
  std::string trace;
  bool skip = false;
  const testing_support::RgbImage frame = CapturedDemoFrame(
      "FixedSaveStamps 1\nStartEditor DemoLand\nRunTicks 2\nSetCamera 48,48,20,0,40\nCaptureWidth 320\n"
      "CaptureHeight 240\nCaptureFrames 90\nQuitAfterFrames 94\n"
      // The altitudes tool's stroke, size 4 and force 20, with Shift held: the ground sinks
      // under the drag.
      "AtFrame 1 EditorCommand 308, 1\nAtFrame 2 EditorCommand 342, 4\nAtFrame 3 EditorCommand 343, 20\n"
      "AtFrame 4 PointerMove 600, 250\nAtFrame 5 KeyPress 16\nAtFrame 6 PointerPress 0\n"
      "AtFrame 12 PointerMove 640, 250\nAtFrame 18 PointerMove 680, 250\nAtFrame 24 PointerMove 720, 250\n"
      "AtFrame 30 PointerMove 760, 250\nAtFrame 36 PointerRelease 0\nAtFrame 37 KeyRelease 16\n"
      // The textures tool's sand 1 in a stroke south of the pit.
      "AtFrame 39 EditorCommand 308, 2\nAtFrame 40 EditorCommand 309, 5\nAtFrame 41 PointerMove 560, 420\n"
      "AtFrame 43 PointerPress 0\nAtFrame 46 PointerMove 640, 420\nAtFrame 49 PointerMove 720, 420\n"
      "AtFrame 52 PointerMove 800, 420\nAtFrame 55 PointerRelease 0\n"
      // Two clicks of the water tool on the cell whose south-west corner is the pit's lowest: the
      // fill, starting at the north-west corner, reaches it by a straight step (a diagonal one
      // may be barred). Each is held for ten frames: the held button pours 5 units a frame.
      "AtFrame 57 EditorCommand 308, 12\nAtFrame 58 PointerMove 700, 262\nAtFrame 61 PointerPress 0\n"
      "AtFrame 71 PointerRelease 0\nAtFrame 73 PointerPress 0\nAtFrame 83 PointerRelease 0\n"
      "AtFrame 85 PointerMove 1000, 700\n",
      trace, skip, 88);
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_NE(trace.find("Editor opened Levels\\DemoLand"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("translate"), std::string::npos) << "every text shown is translated:\n" << trace;
  ASSERT_GT(frame.width, 0u) << trace;
  // The console's lines leave by the captured frames: they are part of the picture.
  EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath("tests/app/goldens/editor_terrain_tools.png"), frame));
}

// With the secondary views on, the duel's screen splits at two thirds of its width: the column
// divider with its two swap buttons, the row divider with its own, and views 1 and 2 in the column
// beside the main view, each with its own camera over the level's centre.
TEST_F(DemoGameTest, TheSecondaryViewsShowBesideTheMainViewBetweenTheViewFrames) {
  std::string trace;
  bool skip = false;
  const testing_support::RgbImage frame = CapturedDemoFrame(
      "ShowSecondaryViews 1\nPauseGame 1\nStartGame DemoDuel\nRunTicks 1\nPressKey 13\nSetCamera 40,45,30,0,30\n"
      "CaptureWidth 640\nCaptureHeight 480\nCaptureFrames 1\nQuitAfterFrames 4\n",
      trace, skip);
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_NE(trace.find("Started Levels\\DemoDuel.mis: 1"), std::string::npos) << trace;
  ASSERT_GT(frame.width, 0u) << trace;
  EXPECT_TRUE(testing_support::MatchesGolden(
      testing_support::SourceTreePath("tests/app/goldens/demo_secondary_views.png"), frame));
}

// The duel's first shell hit on its own (the first two strike together at tick 66), at tick 117:
// five ticks on, the fireball at its largest with the ground around it lit; a hundred ticks
// later its crater, scorched and smoking.
TEST_F(DemoGameTest, TheFirstShellHitFlashesAndLeavesASmokingCrater) {
  const struct {
    const char* ticks;
    const char* golden;
    const char* seen;
  } cases[] = {{"122", "tests/app/goldens/demo_duel_hit.png", "objects SHELLHIT neutral: 1,"},
               {"222", "tests/app/goldens/demo_duel_crater.png", "objects CRATER neutral: "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    std::string trace;
    bool skip = false;
    const testing_support::RgbImage frame = CapturedDemoFrame(
        std::string("PauseGame 1\nStartGame DemoDuel -\nRunTicks ") + c.ticks +
            "\nGameSummary\nPressKey 13\nSetCamera 44,46,40,96,40\nCaptureWidth 320\nCaptureHeight 240\nCaptureFrames 1\n"
            "QuitAfterFrames 4\n",
        trace, skip);
    if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
    EXPECT_NE(trace.find(c.seen), std::string::npos) << trace;
    ASSERT_GT(frame.width, 0u) << trace;
    EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath(c.golden), frame));
  }
}

// Later in the duel the armoured car, under half its hit points and still hit, trails smoke
// that rises and drifts from it.
TEST_F(DemoGameTest, ABadlyDamagedCarTrailsSmoke) {
  std::string trace;
  bool skip = false;
  const testing_support::RgbImage frame = CapturedDemoFrame(
      "PauseGame 1\nStartGame DemoDuel -\nRunTicks 1500\nGameSummary\nPressKey 13\nSetCamera 47.5,49.5,25,96,40\n"
      "CaptureWidth 320\nCaptureHeight 240\nCaptureFrames 1\nQuitAfterFrames 4\n",
      trace, skip);
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  EXPECT_NE(trace.find("objects DAMAGESMOKE neutral: "), std::string::npos) << trace;
  ASSERT_GT(frame.width, 0u) << trace;
  EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath("tests/app/goldens/demo_duel_smoke.png"),
                                             frame));
}

// The barracks and a house by morning and by afternoon: their sun silhouettes fall to the
// other side; the squads and the tank stand on their blobs.
TEST_F(DemoGameTest, BuildingsCastSunShadowsThatTurnWithTheTimeOfDay) {
  const struct {
    const char* time;  // 1/256 of a day
    const char* golden;
  } cases[] = {{"96", "tests/app/goldens/demo_shadows_morning.png"},
               {"160", "tests/app/goldens/demo_shadows_afternoon.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    std::string trace;
    bool skip = false;
    const testing_support::RgbImage frame = CapturedDemoFrame(
        std::string("PauseGame 1\nStartGame DemoDuel\nTimeOfDay ") + c.time +
            "\nRunTicks 2\nPressKey 13\nSetCamera 27,43,22,96,40\nCaptureWidth 320\nCaptureHeight 240\nCaptureFrames 1\n"
            "QuitAfterFrames 4\n",
        trace, skip);
    if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
    ASSERT_GT(frame.width, 0u) << trace;
    EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath(c.golden), frame));
  }
}

// North's two squads on their way east to the river, close up: each soldier one body whose
// legs and arms swing at the pose its walk has reached, lit by the sun like the vehicles.
TEST_F(DemoGameTest, TheSquadsWalkToTheRiver) {
  std::string trace;
  bool skip = false;
  const testing_support::RgbImage frame = CapturedDemoFrame(
      "PauseGame 1\nStartGame DemoDuel\nRunTicks 30\nPressKey 13\nSetCamera 35.4,43.3,3,96,30\nCaptureWidth 640\n"
      "CaptureHeight 480\nCaptureFrames 1\nQuitAfterFrames 4\n",
      trace, skip);
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frame.width, 0u) << trace;
  EXPECT_TRUE(testing_support::MatchesGolden(
      testing_support::SourceTreePath("tests/app/goldens/demo_squads_walking.png"), frame));
}

// The statistics overlay over the duel: its labels at column 30 of rows 5 to 19 of the debug
// text. The crop holds the labels only, left of every figure, which change
// from run to run.
TEST_F(DemoGameTest, TheEngineStatisticsOverlayShowsItsRowsOverTheGame) {
  std::string trace;
  bool skip = false;
  const testing_support::RgbImage frame = CapturedDemoFrame(
      "ShowEngineStatistics 1\nDebugText 1\nPauseGame 1\nStartGame DemoDuel\nRunTicks 1\n"
      "PressKey 13\nSetCamera 40,45,30,96,30\nCaptureWidth 640\nCaptureHeight 480\nCaptureFrames 1\nQuitAfterFrames 4\n",
      trace, skip);
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frame.width, 0u) << trace;
  // The 1024 x 768 screen is captured at 640 x 480: a cell of 8 x 16 becomes 5 x 10.
  constexpr u32 kCell = 5, kRow = 10;
  const testing_support::RgbImage labels = testing_support::CropImage(frame, 30 * kCell, 5 * kRow, 16 * kCell, 15 * kRow);
  EXPECT_TRUE(testing_support::MatchesGolden(
      testing_support::SourceTreePath("tests/app/goldens/demo_engine_statistics_labels.png"), labels));
}

// The duel opens on its briefing, at the last of its three pages with the game paused; Enter
// closes it. The bar's Objectives button shows the goals, the first marked done once a Southern
// unit fell; F5 opens the alliance dialog, where South is listed as an enemy with the buttons
// that relation allows once its row is chosen.
TEST_F(DemoGameTest, TheDuelsBriefingGoalsAndAllianceDialogsMatchTheirGoldens) {
  const struct {
    const char* input;
    const char* golden;
    const char* expected;
  } cases[] = {
      {"", "tests/app/goldens/demo_briefing.png", "Briefing shown: page 3 of 3"},
      {"EnableDebugCommands\nSetCamera 51,44,30,96,30\nKillEnemiesNearCamera\nRunTicks 2\nPressKey 13\n"
       "ClickAt 495,746\n",
       "tests/app/goldens/demo_briefing_goals.png", "Clicked at 495, 746"},
      {"PressKey 13\nPressKey 116\nClickAt 250,278\n", "tests/app/goldens/demo_alliance.png", "Key 0x74 pressed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    std::string trace;
    bool skip = false;
    const testing_support::RgbImage frame = CapturedDemoFrame(
        std::string("PauseGame 1\nStartGame DemoDuel\nRunTicks 1\nSetCamera 40,45,30,96,30\n") + c.input +
            "WaitFrames 2\nCaptureWidth 640\nCaptureHeight 480\nCaptureFrames 8\nQuitAfterFrames 12\n",
        trace, skip, 7);
    EXPECT_EQ(trace.find("translate"), std::string::npos) << "every text shown is translated:\n" << trace;
    if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
    EXPECT_NE(trace.find(c.expected), std::string::npos) << trace;
    ASSERT_GT(frame.width, 0u) << trace;
    EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath(c.golden), frame));
  }
}

// The series' end: the duel with the statistics overlay over it at tick 1445, the battle by the
// bridge five ticks after a shell struck at tick 1440 (the only fireball then: those before it
// burnt out at 1424, and a hit lives 16 ticks): the fireball lighting the ground, the smoke
// rising from the damaged units, the rain and, since snow began
// in the north at 1200, the snowflakes among the streaks (each kind falls over every cell the
// weather covers), the river, the selected unit's brackets, the units' shadows, the walking
// soldiers and the statistics rows. What is measured anew in every run is masked: the overlay's
// figures (from columns 46, 59 and 50 of the debug text) and the frame's rate and triangle count
// (rows 5 and 6 from column 7).
TEST_F(DemoGameTest, TheDuelAtItsShellHitNearTick1400ShowsTheWholeWorldUnderTheStatisticsRows) {
  const char* camera = "49,50,45,96,45";
  std::string trace;
  bool skip = false;
  const testing_support::RgbImage frame = CapturedDemoFrame(
      std::string("ShowEngineStatistics 1\nDebugText 1\nPauseGame 1\nStartGame DemoDuel -\nRunTicks 1445\nGameSummary\n"
                  "PressKey 13\nSetCamera ") +
          camera + "\nCaptureWidth 640\nCaptureHeight 480\nCaptureFrames 16\nQuitAfterFrames 19\n",
      trace, skip, 15);
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frame.width, 0u) << trace;
  EXPECT_NE(trace.find("objects SHELLHIT neutral: 1,"), std::string::npos) << trace;
  EXPECT_NE(trace.find("weather world 0: rain 1, snow 1"), std::string::npos) << trace;
  // A cell of the 1024 x 768 screen's debug text is 5 x 10 pixels of the 640 x 480 capture.
  constexpr u32 kCell = 5, kRow = 10;
  const std::vector<testing_support::PixelRect> figures = {
      {46 * kCell, 5 * kRow, 640 - 46 * kCell, kRow},
      {59 * kCell, 7 * kRow, 640 - 59 * kCell, 9 * kRow},
      {50 * kCell, 18 * kRow, 640 - 50 * kCell, 2 * kRow},
      {7 * kCell, 5 * kRow, 14 * kCell, 2 * kRow}};
  EXPECT_TRUE(testing_support::MatchesGoldenMasked(
      testing_support::SourceTreePath("tests/app/goldens/demo_duel_series_end.png"), frame, figures));
}

// The demo's front end: the player menu over its picture with the two profiles the command line
// made, the last player's row selected; with a profile named on the command line, the main menu
// with the version line at its bottom left and its looping video at the bottom right (whose
// picture depends on the clock, so it is left out of the comparison). Every text comes from the
// language table.
TEST_F(DemoGameTest, TheFrontEndsPlayerMenuAndMainMenuMatchTheirGoldens) {
  testing_support::PinInstalledFonts();
  testing_support::Installation installation;
  std::string error;
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error, /*introVideo=*/true)) << error;
  installation.SkipIntro();
  // The profiles are written to the output folder, which the next run searches as well.
  testing_support::TempFolder::WriteText(
      installation.folder.ConfigHost("user.reg"),
      "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]\n\"DataPath\"=\"" +
          testing_support::RegEscape(installation.folder.Game("data") + "/>;" + installation.folder.Game("out") + "/>") +
          "\"\n");
  const std::vector<std::string> gl = {"ORVANTA_GFX=gl", "LIBGL_ALWAYS_SOFTWARE=1"};
  auto run = [&](const std::vector<std::string>& arguments, const std::string& script) {
    installation.WriteDataFile("autoexec.con", script);
    const testing_support::ChildRun child = testing_support::RunChild(
        testing_support::BuildTreePath(ORVANTA_GAME_BINARY), arguments, gl, installation.folder.Host("output.txt"));
    const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
    EXPECT_TRUE(child.exited && child.exitCode == 0) << child.output << trace;
    return trace;
  };
  for (const char* name : {"Anna", "Bob"}) run({"-player", name}, "QuitAfterFrames 2\n");
  const struct {
    std::vector<std::string> arguments;
    const char* golden;
    const char* video;  // the trace line of the screen's video, or null
  } cases[] = {{{}, "tests/app/goldens/front_end_player_menu.png", nullptr},
               {{"-player", "Anna"}, "tests/app/goldens/front_end_main_menu.png", "Screen video MenuLoop on screen 0001"}};
  // "MainMenuDef.dat" places the main menu's video at (506, 320, 634, 410) of 640 x 480.
  const std::vector<testing_support::PixelRect> menuVideo = {{506, 320, 128, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    const std::string trace = run(c.arguments, "CaptureWidth 640\nCaptureHeight 480\nCaptureFrames 2\nQuitAfterFrames 5\n");
    if (trace.find("Graphics device: gl,") == std::string::npos) {
      if (testing_support::InCi()) ADD_FAILURE() << "no GL device in CI:\n" << trace;
      GTEST_SKIP() << "no GL device:\n" << trace;
    }
    ASSERT_NE(trace.find("Game mode 4"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("translate"), std::string::npos) << "every text shown is translated:\n" << trace;
    const std::string capture = installation.folder.Host("out/AVI_0000_0001.bmp");
    const testing_support::RgbImage frame = ReadCapturedFrame(fixture::ReadHostFile(capture));
    ASSERT_GT(frame.width, 0u) << trace;
    if (c.video != nullptr) {
      EXPECT_NE(trace.find(c.video), std::string::npos) << trace;
    }
    EXPECT_TRUE(testing_support::MatchesGoldenMasked(testing_support::SourceTreePath(c.golden), frame,
                                                     c.video != nullptr ? menuVideo : std::vector<testing_support::PixelRect>{}));
    // The next run's capture takes the first free sequence number: this one's, once it is gone.
    for (const char* name : {"out/AVI_0000_0000.bmp", "out/AVI_0000_0001.bmp"})
      std::filesystem::remove(installation.folder.Host(name));
  }
}


// The demo's skirmish setup page, reached by the main menu's Skirmish button: the demo battle
// with its start-money option, both demo maps (the duel selected), Anna in the first row and
// the demo's computer player in the second, the races the players choose. Every text comes from
// the language table. The second row's computer player and its race, South, are then picked
// from their lists, and Start plays the duel against it: its script runs, it buys at the
// production point the battle gave it, and the battle is still on 2,000 ticks later.
TEST_F(DemoGameTest, TheSkirmishSetupPageMatchesItsGoldenAndStartsTheDuel) {
  testing_support::PinInstalledFonts();
  testing_support::Installation installation;
  std::string error;
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error, /*introVideo=*/true)) << error;
  installation.SkipIntro();
  testing_support::TempFolder::WriteText(
      installation.folder.ConfigHost("user.reg"),
      "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]\n\"DataPath\"=\"" +
          testing_support::RegEscape(installation.folder.Game("data") + "/>;" + installation.folder.Game("out") + "/>") +
          "\"\n");
  // Window points for the page's 640 x 480 golden, scaled by 1.6: the main menu's Skirmish
  // button at (155, 228); the second row's player button at (486, 162), whose list shows
  // "Demo AI" at (410, 201); its race button at (591, 162), whose list shows "South" at
  // (530, 217); Start at (171, 363).
  installation.WriteDataFile("autoexec.con",
                             "CaptureWidth 640\nCaptureHeight 480\nWaitFrames 5\nClickAt 248,365\nWaitFrames 10\n"
                             "AfterInput CaptureFrames 1\nWaitFrames 3\n"
                             "ClickAt 778,259\nWaitFrames 3\nClickAt 656,322\nWaitFrames 3\n"
                             "ClickAt 946,259\nWaitFrames 3\nClickAt 848,347\nWaitFrames 3\n"
                             "ClickAt 274,581\nWaitFrames 10\n"
                             "AfterInput RunTicks 2000\nAfterInput GameSummary\nWaitFrames 3\nAfterInput QuitAfterFrames 1\n");
  const std::vector<std::string> gl = {"ORVANTA_GFX=gl", "LIBGL_ALWAYS_SOFTWARE=1"};
  const testing_support::ChildRun child =
      testing_support::RunChild(testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {"-player", "Anna"}, gl,
                                installation.folder.Host("output.txt"));
  const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
  EXPECT_TRUE(child.exited && child.exitCode == 0) << child.output << trace;
  if (trace.find("Graphics device: gl,") == std::string::npos) {
    if (testing_support::InCi()) ADD_FAILURE() << "no GL device in CI:\n" << trace;
    GTEST_SKIP() << "no GL device:\n" << trace;
  }
  EXPECT_NE(trace.find("Front-end screen 0003"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("translate"), std::string::npos) << "every text shown is translated:\n" << trace;
  const testing_support::RgbImage frame =
      ReadCapturedFrame(fixture::ReadHostFile(installation.folder.Host("out/AVI_0000_0000.bmp")));
  ASSERT_GT(frame.width, 0u) << trace;
  EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath("tests/app/goldens/front_end_skirmish_setup.png"), frame));
  // The computer player's script chose the user as its enemy: the game runs with it.
  EXPECT_NE(trace.find("The South<*> has declared you an enemy."), std::string::npos) << trace;
  EXPECT_NE(trace.find("RunTicks(2000) -> 2000"), std::string::npos) << trace;
  // The battle goes on: the players' objects of the map are not placed when the players choose
  // their races, and a side that has had no unit yet is not beaten.
  EXPECT_EQ(trace.find("no game is running"), std::string::npos) << trace;
  EXPECT_GT(SummaryNumber(trace, "bought player 1: ", "units for "), 0) << "the computer player bought:\n" << trace;
  const std::string user = installation.UserSettings();
  EXPECT_NE(user.find("\"SkirmishConfig\"=hex:"), std::string::npos) << "the last setup is kept:\n" << user;
}

}  // namespace
