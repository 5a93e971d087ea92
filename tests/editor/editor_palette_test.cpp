// The editor palette: its file read from memory over a small parameter set, the queries and
// the marker lists.
#include "editor/editor_palette.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "aircraft/player_structure.h"
#include "core/memory_stream.h"
#include "core/random.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_fixture.h"
#include "gamedata/record_values.h"
#include "objects/object_mesh.h"
#include "support/crew_records.h"
#include "support/scoped_service.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;

// A mesh that tells only its footprint, the same code in every quarter turn unless given.
class TFootprintMesh : public CObjectMesh {
 public:
  explicit TFootprintMesh(const u32 (&codes)[4]) {
    for (i32 q = 0; q < 4; ++q) this->codes[q] = codes[q];
  }
  u32 GetFootprintCode(i32 quadrant) const override { return codes[quadrant & 3]; }
  u32 codes[4] = {};
};

class TFootprintMeshes : public IMeshSource {
 public:
  CObjectMesh* GetMesh(const char* name) override {
    auto found = footprints.find(name);
    if (found == footprints.end()) return nullptr;
    return new TFootprintMesh(found->second);
  }
  std::map<std::string, u32[4]> footprints;
};

// Row r, column c of a 4 x 4 footprint.
constexpr u32 Cell(i32 column, i32 row) { return 1u << (15 - 4 * row - column); }

ParRecord Marker(const char* name, u32 kind) {
  ParRecord record = ObjectRecord(name, kClassPlayerStructure, 90);
  record.fields[kMarkerValueKind] = Num(kind);
  return record;
}

ParRecord Passive(const char* name, u32 flags, const char* mesh = "") {
  ParRecord record = ObjectRecord(name, kClassPassive, 50);
  record.fields[kValuePassiveFlags] = Num(flags);
  if (*mesh) SetNameField(record, 4, mesh);
  return record;
}

ParRecord WithValues(ParRecord record, u32 count) {
  record.fields.resize(count, Num(0));
  return record;
}

class EditorPaletteTest : public ParameterTest {
 protected:
  void SetUp() override {
    ResetEditorFeatures();
    ParFile file;
    ParRecord building = VehicleRecord("DEPOT", kClassBuilding);
    ParRecord money = WithValues(VehicleRecord("MINE_SHAFT", kClassBuilding), 110);
    money.fields[86] = Num(3);
    money.fields[107] = Num(500);
    ParRecord crewedMoney = WithValues(VehicleRecord("BANK", kClassBuilding, {Seat(1)}, {"PILOT"}), 110);
    crewedMoney.fields[86] = Num(4);
    crewedMoney.fields[107] = Num(20);
    ParRecord locomotive = WithValues(VehicleRecord("ENGINE", kClassTrain, {Seat(1)}, {"PILOT"}), 110);
    locomotive.fields[86] = Num(0x80);
    file.groups.push_back(ParGroup{0, kClassBuilding, {building, money, crewedMoney}});
    file.groups.push_back(ParGroup{0, kClassUnit,
                                   {VehicleRecord("TANK", kClassBasicUnit),
                                    VehicleRecord("JEEP", kClassBasicUnit, {Seat(1)}, {"PILOT"}), locomotive}});
    file.groups.push_back(ParGroup{0, 0x10102, {HumanRecord("PILOT", 1)}});
    file.groups.push_back(ParGroup{0, kClassPlayerStructure,
                                   {Marker("EDSTART", 0), Marker("EDMARK", 1), Marker("EDPRODUCTION", 2),
                                    Marker("EDLEVELPOINT", 3), Marker("EDODD", 7)}});
    file.groups.push_back(ParGroup{0, kClassPassive,
                                   {Passive("TREE", 0, "Tree"), Passive("BIGTREE", 0, "BigTree"),
                                    Passive("BRIDGE", 1), Passive("SINGLEBRIDGE", 5), Passive("WALL", 0x100000),
                                    Passive("WAGON", 0x80), Passive("ROCK", 0, "Rock")}});
    file.groups.push_back(ParGroup{0, 0x801, {ObjectRecord("LANDMINE", 0x801, 50)}});
    for (u32 race : {1u, 3u}) {
      ParRecord info = DataRecord(race == 1 ? "RaceNorth" : "RaceSouth", 39);
      SetNameField(info, 0, race == 1 ? "North" : "South");
      file.groups.push_back(ParGroup{race, 10, {info}});
    }
    AddFile(1, file);
    ASSERT_EQ(Load({1}), 1);
    meshes.footprints["Tree"][0] = meshes.footprints["Tree"][1] = meshes.footprints["Tree"][2] =
        meshes.footprints["Tree"][3] = Cell(0, 0);
    // Three rows tall facing one way, one row the other ways.
    const u32 tall = Cell(1, 0) | Cell(1, 1) | Cell(1, 2);
    const u32 wide = Cell(0, 1) | Cell(1, 1);
    meshes.footprints["BigTree"][0] = wide;
    meshes.footprints["BigTree"][1] = tall;
    meshes.footprints["BigTree"][2] = wide;
    meshes.footprints["BigTree"][3] = wide;
    for (u32& code : meshes.footprints["Rock"]) code = 0;
  }
  void TearDown() override { ResetEditorFeatures(); }

  i32 LoadText(const std::string& text) {
    OwnedBuffer buffer(text);
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    return palette.ReadPaletteFile(stream);
  }
  static std::string Name(const CWideString& text) { return text.ToNarrow().Text(); }
  std::string Keys(i32 kind) const {
    std::string keys;
    for (i32 r = -1; palette.NextRace(r);)
      for (i32 g = -1; palette.NextGroup(r, g);)
        if (palette.GetGroupKind(r, g) == kind) {
          for (const CPaletteItem& item : palette.GetGroup(r, g).items) keys += std::to_string(item.count) + " ";
          keys += "| ";
        }
    return keys;
  }

  TFootprintMeshes meshes;
  ScopedService<IMeshSource> meshService{meshSource, meshes};
  CEditorPalette palette;
};

TEST_F(EditorPaletteTest, RaceKeywordsOpenBlocksInAnyCaseAndALoneKeywordIsIgnored) {
  EXPECT_EQ(LoadText("RACE translateRaceNorth extra\n{\n}\nrace\n{\n}\n"), 1);
  ASSERT_EQ(palette.GetSize(), 1);
  EXPECT_EQ(Name(palette.GetRaceName(0)), "translateRaceNorth");
  EXPECT_EQ(palette.GetRaceId(0), 1);
}

TEST_F(EditorPaletteTest, RacesMatchTheirFullOrShortNameOrGetIdZero) {
  EXPECT_EQ(LoadText("race translateRaceFullSouth\n{\n}\nrace translateRaceNorth\n{\n}\nrace Elves\n{\n}\n"), 1);
  ASSERT_EQ(palette.GetSize(), 3);
  EXPECT_EQ(palette.GetRaceId(0), 3);
  EXPECT_EQ(palette.GetRaceId(1), 1);
  EXPECT_EQ(palette.GetRaceId(2), 0) << "an unmatched name";
}

TEST_F(EditorPaletteTest, TwoBlocksOfOneRaceMergeAtTheFirstBlocksPlace) {
  EXPECT_EQ(LoadText("race translateRaceNorth\n{\ngroup A\n{\nTANK\n}\n}\n"
                     "race translateRaceSouth\n{\n}\n"
                     "race translateRaceNorth\n{\ngroup B\n{\nDEPOT\n}\n}\n"),
            1);
  ASSERT_EQ(palette.GetSize(), 2);
  EXPECT_EQ(Name(palette.GetRaceName(0)), "translateRaceNorth");
  EXPECT_EQ(palette.GetRaceId(0), 1);
  ASSERT_EQ(palette[0].groups.GetSize(), 2);
  EXPECT_EQ(Name(palette.GetGroup(0, 0).name), "A");
  EXPECT_EQ(Name(palette.GetGroup(0, 1).name), "B");
  EXPECT_EQ(Name(palette.GetRaceName(1)), "translateRaceSouth");
}

TEST_F(EditorPaletteTest, SwitchLinesNeedASpaceAndANumber) {
  const struct {
    const char* line;
    bool tunnelsOn;
  } kCases[] = {{"TabTunnels 0", false}, {"TabTunnels=0", true}, {"TabTunnels off", true},
                {"TabTunnels \t0", false}, {"tabtunnels 0", false}, {"TabTunnels", true}};
  for (const auto& c : kCases) {
    ResetEditorFeatures();
    CEditorPalette fresh;
    OwnedBuffer buffer(std::string(c.line) + "\n");
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    EXPECT_EQ(fresh.ReadPaletteFile(stream), 1);
    EXPECT_EQ(IsEditorFeatureEnabled(kFeatureTabTunnels), c.tunnelsOn) << c.line;
    EXPECT_TRUE(IsEditorFeatureEnabled(kFeatureTabTextures)) << c.line;
  }
}

TEST_F(EditorPaletteTest, GroupKindsFollowTheirLines) {
  EXPECT_EQ(LoadText("race translateRaceNorth\n{\n"
                     "group Army\n{\nDEPOT\nTANK 1 2\n}\n"
                     "group Mixed\n{\nDEPOT\nNOSUCHRECORD\n}\n"
                     "group Bridges\n{\nBRIDGE\n}\n"
                     "group Starts\n{\nEDSTART\n}\n"
                     "group Marks\n{\nEDMARK\n}\n"
                     "group Empty\n{\n}\n"
                     "}\n"),
            1);
  ASSERT_EQ(palette[0].groups.GetSize(), 6);
  EXPECT_EQ(palette.GetGroupKind(0, 0), kPaletteObject);
  EXPECT_EQ(palette.GetGroup(0, 0).lineCount, 2);
  EXPECT_EQ(std::string(palette.GetGroup(0, 0).lines.Text()), "DEPOT;TANK 1 2;");
  EXPECT_EQ(palette.GetGroupKind(0, 1), kPaletteMixed) << "an unknown record";
  EXPECT_EQ(palette.GetGroup(0, 1).lineCount, 1) << "the unknown line is not kept";
  EXPECT_EQ(palette.GetGroupKind(0, 2), kPalettePassiveLine);
  EXPECT_EQ(palette.GetGroupKind(0, 3), kPaletteStartPoints);
  EXPECT_EQ(palette.GetGroup(0, 3).lineCount, 0);
  EXPECT_EQ(palette.GetGroupKind(0, 4), kPaletteMarkPoints);
  EXPECT_EQ(palette.GetGroupKind(0, 5), 0);
  EXPECT_EQ(palette.markerRecordIds[0], GetRecordIdByName("EDSTART"));
  EXPECT_EQ(palette.markerRecordIds[2], GetRecordIdByName("EDMARK"));
  EXPECT_EQ(palette.markerRecordIds[1], -1);
  EXPECT_EQ(palette.markerRecordIds[3], -1);
}

TEST_F(EditorPaletteTest, RecordsClassifyByTheirClass) {
  const struct {
    const char* record;
    i32 kind;
  } kCases[] = {{"DEPOT", 7},  {"TANK", 7},      {"ENGINE", 7},       {"LANDMINE", 7}, {"TREE", 7},
                {"BRIDGE", 9}, {"EDSTART", 3},   {"EDPRODUCTION", 4}, {"EDMARK", 5},   {"EDLEVELPOINT", 6},
                {"EDODD", 0},  {"PILOT", 0},     {"NOSUCH", 0}};
  for (const auto& c : kCases) EXPECT_EQ(ClassifyPaletteRecord(GetRecordIdByName(c.record)), c.kind) << c.record;
}

TEST_F(EditorPaletteTest, SubgroupNamesKeepTheirSpacesAndGetBrushSizes) {
  EXPECT_EQ(LoadText("race translateRaceNorth\n{\ngroup Scenery\n{\n"
                     "subgroup Pine Forest, more text\n{\nTREE\nTREE\n}\n"
                     "subgroup\t,Big\n{\nBIGTREE\nTREE\n}\n"
                     "subgroup Texts\n{\nTREE 3\n}\n"
                     "subgroup Stones\n{\nROCK\n}\n"
                     "subgroup Outer\n{\nTREE\nsubgroup Inner\n{\nBIGTREE\n}\n}\n"
                     "}\n}\n"),
            1);
  const CPaletteGroup& group = palette.GetGroup(0, 0);
  ASSERT_EQ(group.items.GetSize(), 5);
  EXPECT_EQ(Name(group.items[0].name), "Pine Forest");
  EXPECT_EQ(group.items[0].count, 2);
  EXPECT_EQ(group.items[0].brushSize, 1);
  EXPECT_EQ(Name(group.items[1].name), "Big");
  EXPECT_EQ(group.items[1].brushSize, 3) << "three rows in one turn";
  EXPECT_EQ(group.items[2].brushSize, 0) << "text after the record name";
  EXPECT_EQ(group.items[3].brushSize, 1) << "an empty footprint counts as one cell";
  EXPECT_EQ(group.items[4].count, 1) << "the nested subgroup's lines are dropped";
  EXPECT_EQ(std::string(group.items[4].lines.Text()), "TREE;");
}

TEST_F(EditorPaletteTest, MalformedBlocksEndTheLoadKeepingTheRacesBefore) {
  const struct {
    const char* text;
    i32 answer;
    i32 races;
    i32 groupsOfFirst;
  } kCases[] = {
      {"race translateRaceNorth\n{\n}\nrace translateRaceSouth\n{\ngroup A\n{\nTANK\n", 0, 1, 0},
      {"race translateRaceNorth\n{\n}\nrace translateRaceSouth\nTANK\n", 0, 1, 0},
      {"race translateRaceNorth\n{\ngroup\n}\n", 0, 0, 0},
      // A malformed group is dropped and the race goes on.
      {"race translateRaceNorth\n{\ngroup A\nTANK\ngroup B\n{\nTANK\n}\n}\n", 1, 1, 1},
      // The read goes on after the nameless subgroup line, whose "}" then ends the race.
      {"race translateRaceNorth\n{\ngroup A\n{\nsubgroup\n{\n}\n}\ngroup B\n{\n}\n}\n", 1, 1, 0},
      // A second block of a race that fails loses the first block's groups too.
      {"race translateRaceNorth\n{\ngroup A\n{\n}\n}\nrace translateRaceNorth\n{\n", 0, 0, 0},
  };
  for (const auto& c : kCases) {
    CEditorPalette fresh;
    OwnedBuffer buffer{std::string(c.text)};
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    EXPECT_EQ(fresh.ReadPaletteFile(stream), c.answer) << c.text;
    ASSERT_EQ(fresh.GetSize(), c.races) << c.text;
    if (c.races > 0) {
      EXPECT_EQ(fresh[0].groups.GetSize(), c.groupsOfFirst) << c.text;
    }
  }
}

TEST_F(EditorPaletteTest, CommentsAndLongLinesAreSkipped) {
  const std::string longLine = "TANK " + std::string(400, 'x') + "\n";
  EXPECT_EQ(LoadText("// race translateRaceSouth\nrace translateRaceNorth\n{\ngroup A\n{\n" + longLine + "// DEPOT\n}\n}\n"), 1);
  ASSERT_EQ(palette.GetSize(), 1);
  EXPECT_EQ(palette.GetGroup(0, 0).lineCount, 1);
  EXPECT_EQ(palette.GetEntryText(0, 0, 0).Length(), 259) << "cut to the buffer";
}

TEST_F(EditorPaletteTest, AMissingFileLeavesEverythingEmpty) {
  palette.markerRecordIds[0] = 5;
  EXPECT_EQ(palette.Load(0x1400 | 0xEE), 1);
  EXPECT_EQ(palette.GetSize(), 0);
  for (i32 id : palette.markerRecordIds) EXPECT_EQ(id, -1);
  EXPECT_TRUE(IsEditorFeatureEnabled(kFeatureResources));
}

TEST_F(EditorPaletteTest, EntriesAreLinesThenSubgroups) {
  ASSERT_EQ(LoadText("race translateRaceNorth\n{\ngroup A\n{\nTANK 5\nDEPOT\nsubgroup Trees\n{\nTREE\nBIGTREE\nROCK\n}\n}\n}\n"), 1);
  std::vector<i32> entries;
  for (i32 e = -1; palette.NextEntry(0, 0, e);) entries.push_back(e);
  EXPECT_EQ(entries, (std::vector<i32>{0, 1, 2}));
  EXPECT_FALSE(palette.IsSubgroupEntry(0, 0, 1));
  EXPECT_TRUE(palette.IsSubgroupEntry(0, 0, 2));
  EXPECT_EQ(std::string(palette.GetEntryText(0, 0, 0).Text()), "TANK 5");
  EXPECT_EQ(std::string(palette.GetEntryText(0, 0, 2).Text()), "Trees");
  EXPECT_EQ(palette.GetEntryRecordId(0, 0, 0, -1), GetRecordIdByName("TANK"));
  EXPECT_EQ(Name(palette.GetEntryDisplayName(0, 0, 0)), "translateTANK");
  EXPECT_EQ(Name(palette.GetEntryDisplayName(0, 0, 2)), "Trees");
  EXPECT_EQ(Name(palette.GetEntryDisplayName(0, 0, 3)), "") << "beyond the last entry";
  EXPECT_EQ(palette.GetItemCount(0, 0, 2), 3);
  EXPECT_EQ(palette.GetItemCount(0, 0, 1), 0);
  EXPECT_EQ(palette.GetEntryRecordId(0, 0, 2, 5), GetRecordIdByName("TREE")) << "a variant beyond the count";
  EXPECT_EQ(palette.GetEntryRecordId(0, 0, 2, 1), GetRecordIdByName("BIGTREE"));
  std::map<i32, i32> drawn;
  CrtSeed(7);
  for (i32 i = 0; i < 60; ++i) ++drawn[palette.GetEntryRecordId(0, 0, 2, -1)];
  EXPECT_EQ(drawn.size(), 3u) << "a random draw reaches every line";
  EXPECT_EQ(palette.GetEntryToolMode(0, 0, 1), kPaletteObject);
}

TEST_F(EditorPaletteTest, ObjectKindsTellWhichParametersAnObjectHas) {
  const struct {
    const char* record;
    i32 kind;
  } kCases[] = {{"SINGLEBRIDGE", 15}, {"BRIDGE", 9}, {"WALL", 13},       {"WAGON", 16}, {"TREE", 14},
                {"ENGINE", 18},       {"TANK", 7},   {"JEEP", 19},       {"DEPOT", 7},  {"MINE_SHAFT", 20},
                {"BANK", 21},         {"LANDMINE", 7}, {"NOSUCH", 0}};
  for (const auto& c : kCases) EXPECT_EQ(GetRecordObjectKind(GetRecordIdByName(c.record)), c.kind) << c.record;
}

TEST_F(EditorPaletteTest, MarkerEntriesStayInKeyOrderInEveryGroupOfTheirKind) {
  ASSERT_EQ(LoadText("race translateRaceNorth\n{\ngroup S\n{\nEDSTART\n}\n}\n"
                     "race translateRaceSouth\n{\ngroup T\n{\nEDSTART\n}\ngroup M\n{\nEDMARK\n}\n}\n"),
            1);
  for (i32 key : {3, 1, 3, 0}) EXPECT_TRUE(palette.InsertMarkerEntry(kPaletteStartPoints, key, CWideString(u"x")));
  EXPECT_EQ(Keys(kPaletteStartPoints), "0 1 3 3 | 0 1 3 3 | ");
  EXPECT_TRUE(palette.RemoveMarkerEntry(kPaletteStartPoints, 3));
  EXPECT_EQ(Keys(kPaletteStartPoints), "0 1 3 | 0 1 3 | ") << "only the first of two";
  EXPECT_FALSE(palette.InsertMarkerEntry(kPaletteLevelProductionPoints, 1, CWideString(u"x")));
  EXPECT_FALSE(palette.RemoveMarkerEntry(kPaletteMarkPoints, 9));
  EXPECT_TRUE(palette.ClearMarkerEntries(kPaletteStartPoints));
  EXPECT_EQ(Keys(kPaletteStartPoints), "| | ");
  EXPECT_FALSE(palette.ClearMarkerEntries(kPaletteLevelProductionPoints));
}

TEST_F(EditorPaletteTest, MarkerPositionsAndKeysConvert) {
  ASSERT_EQ(LoadText("race translateRaceNorth\n{\ngroup S\n{\nEDSTART\n}\n}\n"
                     "race translateRaceSouth\n{\ngroup T\n{\nEDSTART\n}\n}\n"),
            1);
  palette.InsertMarkerEntry(kPaletteStartPoints, 3, CWideString(u"b"));
  palette.InsertMarkerEntry(kPaletteStartPoints, 1, CWideString(u"a"));
  i32 index = 0;
  EXPECT_TRUE(palette.MarkerIndexToKey(kPaletteStartPoints, index));
  EXPECT_EQ(index, 1);
  index = 1;
  EXPECT_TRUE(palette.MarkerIndexToKey(kPaletteStartPoints, index));
  EXPECT_EQ(index, 3);
  index = 2;
  EXPECT_FALSE(palette.MarkerIndexToKey(kPaletteStartPoints, index));
  EXPECT_EQ(index, 2) << "left as it was";
  i32 key = 3;
  EXPECT_TRUE(palette.MarkerKeyToIndex(kPaletteStartPoints, key));
  EXPECT_EQ(key, 1);
  key = 2;
  EXPECT_FALSE(palette.MarkerKeyToIndex(kPaletteStartPoints, key));
  EXPECT_EQ(key, -1);
}

TEST_F(EditorPaletteTest, TrimmingTakesBlanksTabsAndLineFeedsButNotCarriageReturns) {
  char text[] = " \t\nabc \r\t\n ";
  TrimTextRight(text);
  TrimTextLeft(text);
  EXPECT_EQ(std::string(text), "abc \r");
}

}  // namespace
