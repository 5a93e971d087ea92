// Loading parameter sets: ids, name maps, descriptors, research, reload rule, versions.
#include "gamedata/parameter_database.h"

#include <gtest/gtest.h>

#include "gamedata/field_descriptors.h"
#include "gamedata/race_table.h"
#include "parameter_fixture.h"
#include "support/scoped_service.h"

namespace {

using namespace testing_support;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ParameterDatabaseTest : public ParameterTest {};

TEST_F(ParameterDatabaseTest, VltFixtureGivesIdsByGroupAndIndexAndFirstNameWins) {
  AddFile(1, VltFixture());
  ASSERT_EQ(Load({1}), 1);
  ASSERT_EQ(GetRecordGroups().GetSize(), 6);
  EXPECT_EQ(GetRecordIdByName("SoundsTank"), Id(0, 0));
  EXPECT_EQ(GetRecordIdByName("veteran"), Id(0, 1));  // case ignored
  EXPECT_EQ(GetRecordIdByName("Robot"), Id(1, 1));
  EXPECT_EQ(GetRecordIdByName("Tank"), Id(1, 0));  // not the passive of group 2
  // Looks the record up by id alone, and its first value shows that group 2, index 1 leads to the
  // right record.
  EXPECT_EQ(GetRecordEntry(Id(2, 1))->GetValue(0), 0x201u);
  EXPECT_EQ(GetRecordIdByName("Absent"), kNoRecord);
  EXPECT_EQ(GetRecordEntry(kNoRecord), nullptr);
  // One past the end of group 1, which has indices 0 and 1. The next line asks for a group beyond
  // the six loaded; both give null and not a neighbouring record.
  EXPECT_EQ(GetRecordEntry(Id(1, 2)), nullptr);
  EXPECT_EQ(GetRecordEntry(Id(9, 0)), nullptr);
  ASSERT_EQ(GetLoadedParameterFiles().GetSize(), 1);
  EXPECT_EQ(GetLoadedParameterFiles()[0], TestGuid(1));
}

TEST_F(ParameterDatabaseTest, NamesInsideRecordsResolveThroughTheClassChain) {
  AddFile(1, VltFixture());
  ASSERT_EQ(Load({1}), 1);
  EXPECT_EQ(Value("Tank", 40), u32(Id(0, 0)));   // CGeneric sound pack
  EXPECT_EQ(Value("Tank", 56), u32(Id(2, 0)));   // CGeneric destruction effect
  EXPECT_EQ(Value("Tank", 48), u32(kNoRecord));  // empty name
  EXPECT_EQ(Value("Robot", 444), u32(Id(1, 0)));
  EXPECT_EQ(Value("Robot", 584), u32(kNoRecord));  // names no record
  EXPECT_EQ(Value("Robot", 392), u32(kNoRecord));  // CUnit's reference, empty
  // The name is kept at 580 and its resolved id goes into the next word, at 584. A failed lookup
  // leaves the text readable, so the missing record can still be named.
  EXPECT_STREQ(GetRecordEntry(Id(1, 1))->GetStringAt(580), "NoSuchRecord");
  EXPECT_EQ(Value("RaceNorth", 32), u32(Id(1, 0)));
  // "NoSuchRecord" is a failed resolution; the sizes all fit.
  EXPECT_EQ(ApplyRecordDescriptors(), 0);
  EXPECT_EQ(GetRecordGroups()[1].GetUnitCategory(Id(1, 0)), 5);
  EXPECT_EQ(GetRecordGroups()[2].GetUnitCategory(Id(2, 0)), 0);
}

TEST_F(ParameterDatabaseTest, SpecialUpdateLinksFollowTheFirstRecord) {
  AddFile(1, VltFixture());
  ASSERT_EQ(Load({1}), 1);
  EXPECT_EQ(GetSpecialUpdatesId(), Id(5, 0));
  EXPECT_EQ(GetSpecialUpdateLink(0), Id(0, 1));
  EXPECT_EQ(GetSpecialUpdateLink(1), Id(1, 1));
  EXPECT_EQ(GetSpecialUpdateLink(2), kNoRecord);
  ParFile plain = VltFixture();
  // Removes group 5, which holds the special updates record. Loading this set must drop the links
  // of the set before it and not keep them.
  plain.groups.pop_back();
  AddFile(2, plain);
  ASSERT_EQ(Load({2}), 1);
  EXPECT_EQ(GetSpecialUpdateLink(0), kNoRecord);
}

TEST_F(ParameterDatabaseTest, ResearchNamesBecomeIndicesAndASecondFileAppends) {
  AddFile(1, VltFixture());
  ParFile more;
  ParResearch lasers;
  lasers.name = "Lasers";
  // One prerequisite that lives in the other file and one empty name, which has to become -1.
  lasers.prerequisites = {"Armour", ""};
  more.research = {lasers};
  AddFile(2, more);

  ASSERT_EQ(Load({1}), 1);
  const CResearchItem* armour = GetResearchItem(0);
  ASSERT_NE(armour, nullptr);
  EXPECT_EQ(armour->GetPrerequisiteIndex(0), 1);
  // This prerequisite is Lasers, which is in the file not loaded yet. It stays at -1 here and
  // becomes 2 further down, once both files are in the set.
  EXPECT_EQ(armour->GetPrerequisiteIndex(1), -1);
  EXPECT_EQ(armour->GetPrerequisiteName(0), nullptr);  // released once resolved
  const CRecordEntry* tank = GetRecordEntry(GetRecordIdByName("Tank"));
  EXPECT_EQ(tank->GetResearchIndex(0), 0);
  EXPECT_EQ(tank->GetResearchIndex(1), 1);
  EXPECT_EQ(tank->GetResearchName(0), nullptr);

  // A different set, so file 1 is read again. That matters because the names needed to resolve the
  // indices were released after the first load.
  ASSERT_EQ(Load({1, 2}), 1);
  ASSERT_EQ(GetResearchTable().GetSize(), 3);
  EXPECT_EQ(GetResearchIndexByName("Lasers"), 2);
  // The item from file 1 points forward into file 2, and item 2 points back to item 0. Both work
  // because names are resolved across the complete table and not file by file.
  EXPECT_EQ(GetResearchItem(0)->GetPrerequisiteIndex(1), 2);
  EXPECT_EQ(GetResearchItem(2)->GetPrerequisiteIndex(0), 0);
  EXPECT_EQ(GetResearchItem(2)->GetPrerequisiteIndex(1), -1);
  EXPECT_STREQ(GetResearchItem(1)->videoName, "EnginesVideo");
}

// Counts the notifications, which tells a real load apart from a call that found the set already
// in place.
struct CCountedLoads : IParameterSetListener {
  void OnParameterSetLoaded() override { ++loads; }
  i32 loads = 0;
};

TEST_F(ParameterDatabaseTest, SameGuidsInAnyOrderAreNoReload) {
  AddFile(1, VltFixture());
  AddFile(2, ParFile{});
  CCountedLoads counted;
  ScopedService<IParameterSetListener> listener(parameterSetListener, counted);
  const i32& loadsSeen = counted.loads;
  ASSERT_EQ(Load({1, 2}), 1);
  EXPECT_EQ(source.reads, 2);
  EXPECT_EQ(Load({2, 1}), 1);
  EXPECT_EQ(Load({1, 2}), 1);
  EXPECT_EQ(source.reads, 2);
  EXPECT_EQ(Load({1}), 1);
  // A part of the loaded set is a different set, so file 1 is read once more: two reads before,
  // three now.
  EXPECT_EQ(source.reads, 3);
  // Five calls but two loads, the first one and the change to file 1 alone.
  EXPECT_EQ(loadsSeen, 2);
  EXPECT_EQ(GetRecordIdByName("Robot"), Id(1, 1));
}

TEST_F(ParameterDatabaseTest, VersionAndMagicDecideWhetherAFileCounts) {
  // The second case passes although its upper half is 0xFFFF, so the low 16 bits of the version
  // decide. One step off in either the version or the magic rejects the file.
  struct Case {
    u32 magic;
    u32 version;
    i32 result;
  } cases[] = {
      {0x00524150, 0x0300, 1},
      {0x00524150, 0xFFFF0300, 1},
      {0x00524150, 0x0301, 0},
      {0x00524151, 0x0300, 0},
  };
  u32 n = 10;
  for (const Case& c : cases) {
    ParFile file = VltFixture();
    file.magic = c.magic;
    file.version = c.version;
    // Each case gets a new number. Under the same one, a set that had loaded would count as
    // present and the next file would not be read.
    AddFile(++n, file);
    EXPECT_EQ(Load({n}), c.result) << std::hex << c.magic << " " << c.version;
    // A rejected file leaves no groups behind and does not appear among the loaded files.
    EXPECT_EQ(GetRecordGroups().GetSize(), c.result ? 6 : 0);
    EXPECT_EQ(GetLoadedParameterFiles().GetSize(), c.result);
  }
}

TEST_F(ParameterDatabaseTest, AnUnknownFileClearsAndReloadsEveryTime) {
  AddFile(1, VltFixture());
  ASSERT_EQ(Load({1}), 1);
  // The old set is cleared even though nothing replaces it, so the lookups below find no trace of
  // the earlier records.
  EXPECT_EQ(Load({77}), 0);
  EXPECT_TRUE(GetRecordGroups().IsEmpty());
  EXPECT_EQ(GetRecordIdByName("Tank"), kNoRecord);
  EXPECT_EQ(GetSpecialUpdatesId(), kNoRecord);
  EXPECT_EQ(Load({77}), 0);
  // The failed set was not remembered as loaded, so the same call succeeds as soon as the source
  // has the file.
  AddFile(77, VltFixture());
  EXPECT_EQ(Load({77}), 1);
  // A rejected file is skipped, the rest of the list still read.
  ParFile bad;
  bad.version = 0x0301;
  AddFile(3, bad);
  // The result is 1 as long as one file of the list was read, and the list of loaded files then
  // names that file alone.
  EXPECT_EQ(Load({3, 1}), 1);
  ASSERT_EQ(GetLoadedParameterFiles().GetSize(), 1);
  EXPECT_EQ(GetLoadedParameterFiles()[0], TestGuid(1));
}

TEST_F(ParameterDatabaseTest, TheFirstFileOfADuplicateNameWins) {
  ParFile first;
  first.groups.push_back(ParGroup{0, 8, {DataRecord("Shared", 1)}});
  ParFile second;
  second.groups.push_back(ParGroup{0, 8, {DataRecord("Other", 1), DataRecord("Shared", 1)}});
  AddFile(1, first);
  AddFile(2, second);
  ASSERT_EQ(Load({2, 1}), 1);
  // File 2 was read first here, so its groups come first and its "Shared", at index 1 of group 0,
  // is the one found.
  EXPECT_EQ(GetRecordIdByName("Shared"), Id(0, 1));
  ASSERT_EQ(Load({1, 2}), 1);  // the same set: nothing reloaded
  EXPECT_EQ(GetRecordIdByName("Shared"), Id(0, 1));
  // Without this the other order would count as the same set and the ids would stay as they were.
  ClearParameterDatabase();
  ASSERT_EQ(Load({1, 2}), 1);
  EXPECT_EQ(GetRecordIdByName("Shared"), Id(0, 0));
  // The groups of the second file follow those of the first, so its group 0 becomes group 1.
  EXPECT_EQ(GetRecordIdByName("Other"), Id(1, 0));
}

TEST_F(ParameterDatabaseTest, SizesAreCheckedAgainstEveryAncestor) {
  // Class id, number of values and expected result. A class with a known size must match it
  // exactly, so 146 and 148 both fail against 147. A class derived from it may not be shorter.
  struct Case {
    u32 classId;
    u32 values;
    i32 expected;
  } cases[] = {
      {0x1500101, 147, 1},  // CBuildRobot exactly
      {0x1500101, 146, 0},
      {0x1500101, 148, 0},
      {0x3500101, 147, 1},  // derived from CBuildRobot: at least 147
      {0x3500101, 146, 0},
      {0x500101, 110, 1},   // CUnit exactly
      {0x500101, 111, 0},
      {0x101, 86, 1},
      {0x101, 85, 0},
      {0x8, 17, 1},  // a class with no ancestor but the root: only CGeneric's at least 17
      {0x8, 16, 0},
      {0x8, 3, 0},   // shorter than CGeneric's references: skipped, no access past it
  };
  u32 n = 100;
  for (const Case& c : cases) {
    ParFile file;
    file.groups.push_back(ParGroup{0, 0, {ObjectRecord("Thing", c.classId, c.values)}});
    // A short record in a group of another kind, present in each case. It must not affect the
    // result, since the expected 1 would otherwise turn into 0.
    file.groups.push_back(ParGroup{0, 8, {DataRecord("AnySize", 3)}});
    AddFile(++n, file);
    ASSERT_EQ(Load({n}), 1);
    EXPECT_EQ(ApplyRecordDescriptors(), c.expected) << std::hex << c.classId << " " << std::dec
                                                    << c.values;
  }
}

TEST_F(ParameterDatabaseTest, RaceRecordsMustHaveExactly39Values) {
  for (u32 values : {38u, 39u, 40u}) {
    ParFile file;
    file.groups.push_back(ParGroup{0, 10, {DataRecord("Race", values)}});
    // The number is made from the size (238, 239, 240), so each pass loads a set of its own.
    AddFile(200 + values, file);
    ASSERT_EQ(Load({200 + values}), 1);
    EXPECT_EQ(ApplyRecordDescriptors(), values == 39 ? 1 : 0) << values;
  }
}

TEST_F(ParameterDatabaseTest, LoadParametersAndLoadByNameAskTheSourceForGuids) {
  AddFile(1, VltFixture());
  // The source maps names to file numbers. "Missing.par" is left out on purpose, so that one of
  // the names below has no file.
  source.names["Parameters\\VLT.par"] = 1;
  source.names["Extra.par"] = 2;
  AddFile(2, ParFile{});
  const char* names[] = {"Extra.par", "Missing.par"};
  // The unknown name is skipped and the call still succeeds with the other file, which is the
  // single one listed afterwards.
  EXPECT_EQ(LoadParameterFilesByName(names, 2), 1);
  EXPECT_EQ(GetLoadedParameterFiles().GetSize(), 1);
  EXPECT_EQ(GetMainParameterFileGuid(), TestGuid(1));
  // Loads the main file in place of the set loaded by name, so the fixture's records can be found
  // from here on.
  EXPECT_EQ(parameterLoader->LoadParameters(), 1);
  EXPECT_EQ(GetRecordIdByName("Robot"), Id(1, 1));
}

}  // namespace
