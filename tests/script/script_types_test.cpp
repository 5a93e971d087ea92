// The type registry after registration (order, bases, class indices, array types) and what
// the teardown leaves.
#include "script/script_types.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "registered_natives.h"
#include "script/native_descriptor.h"
#include "script/native_registration.h"
#include "script/native_table.h"

namespace {

using natives_testing::ClassNamed;
using natives_testing::Label;

// The shared table is built before each test if need be, so these tests can run alone or in any
// order. The teardown test stays outside this fixture and builds the table itself.
class ScriptTypesTest : public testing::Test {
 protected:
  void SetUp() override { natives_testing::EnsureBuilt(); }
};

TEST_F(ScriptTypesTest, RegistryHoldsTheTwentyFiveTypesInOrder) {
  // Comparing whole lists checks names, order and count at once: a type registered twice, left out
  // or moved makes the vectors differ.
  const std::vector<std::string> expected = {
      "IntArray",           "CommandableArray",  "UnitHandleArray",    "UnitCommandArray",
      "PlatoonArray",       "HumanHandleArray",  "CommandableScript",  "UnitHandle",
      "PlatoonScript",      "CampaignScript",    "MissionScript",      "PlayerScript",
      "MinelayerScript",    "UnitD00101Script",  "PlainUnitScript",    "UnitScript",
      "Unit4500101Script",  "Unit1500101Script", "UnitCommandScript",  "Unit8500101Script",
      "Unit10500101Script", "HumanSquadScript",  "Unit40500101Script", "CampaignScript2",
      "HumanHandle",
  };
  std::vector<std::string> names;
  for (i32 i = 0; i < ScriptTypeRegistry.GetSize(); ++i) {
    names.push_back(ScriptTypeRegistry[i]->GetName().Text());
  }
  EXPECT_EQ(names, expected);
}

// Each chain is the type's own label followed by its bases, joined by spaces, as GetBase leads
// upwards until it gives null. The last type seen before null must be the root.
TEST_F(ScriptTypesTest, EveryBaseChainEndsAtTheRoot) {
  std::map<std::string, std::string> chains;
  for (i32 i = 0; i < ScriptTypeRegistry.GetSize(); ++i) {
    std::string chain;
    const CScriptType* last = nullptr;
    for (const CScriptType* t = ScriptTypeRegistry[i].Get(); t; t = t->GetBase()) {
      chain += (chain.empty() ? "" : " ") + Label(t);
      last = t;
    }
    EXPECT_EQ(Label(last), "object") << chain;
    EXPECT_EQ(last->GetKind(), u32(kScriptKindClass));
    chains[ScriptTypeRegistry[i]->GetName().Text()] = chain;
  }
  // These nine unit kinds differ only in the first label, so one expected tail serves them all.
  const char* kinds[] = {"PlainUnitScript",    "MinelayerScript",   "Unit4500101Script",
                         "UnitD00101Script",   "Unit1500101Script", "Unit8500101Script",
                         "Unit10500101Script", "HumanSquadScript",  "Unit40500101Script"};
  for (const char* kind : kinds) {
    EXPECT_EQ(chains[kind],
              std::string(kind) + " UnitScript CommandableScript ObjectScriptBase object");
  }
  EXPECT_EQ(chains["PlatoonScript"], "PlatoonScript ObjectScriptBase object");
  EXPECT_EQ(chains["CampaignScript2"], "CampaignScript2 CampaignScript GameScriptBase object");
  EXPECT_EQ(chains["MissionScript"], "MissionScript GameScriptBase object");
  EXPECT_EQ(chains["UnitHandle"], "UnitHandle CommandableScript ObjectScriptBase object");
  EXPECT_EQ(chains["PlayerScript"], "PlayerScript object");
  EXPECT_EQ(chains["HumanHandleArray"], "HumanHandleArray object");
}

// Collects the indices of all classes, the bases outside the registry included, and lets the map
// find duplicates: emplace reports false in second when an index is already taken.
TEST_F(ScriptTypesTest, ClassIndicesAreEachUsedOnce) {
  std::map<i32, std::string> byIndex;
  for (CScriptType* t : natives_testing::AllClasses()) {
    // A negative index marks a class without one. Such classes share -1, so they would collide in
    // the map if they were not passed over.
    if (t->GetClassIndex() < 0) continue;
    EXPECT_TRUE(byIndex.emplace(t->GetClassIndex(), t->GetName().Text()).second);
  }
  // The 18 entries run from 0 to 17 without a gap, and map equality also refuses an index too
  // many. Renumbering a class has to be matched here.
  const std::map<i32, std::string> expected = {
      {0, "UnitHandle"},         {1, "CommandableScript"},  {2, "UnitScript"},
      {3, "MinelayerScript"},    {4, "Unit4500101Script"},  {5, "UnitD00101Script"},
      {6, "Unit1500101Script"},  {7, "PlainUnitScript"},    {8, "Unit8500101Script"},
      {9, "Unit10500101Script"}, {10, "HumanSquadScript"},  {11, "Unit40500101Script"},
      {12, "PlatoonScript"},     {13, "CampaignScript"},    {14, "PlayerScript"},
      {15, "MissionScript"},     {16, "UnitCommandScript"}, {17, "CampaignScript2"},
  };
  EXPECT_EQ(byIndex, expected);
  // Being registered does not bring an index: HumanHandle and the array types are in the registry
  // and still have -1.
  for (const char* name : {"object", "ObjectScriptBase", "GameScriptBase", "HumanHandle",
                           "IntArray", "PlatoonArray"}) {
    EXPECT_EQ(ClassNamed(name)->GetClassIndex(), -1) << name;
  }
}

// The registry must not list these three names, yet a lookup by name still finds the two shared
// bases, since registered types refer to them as bases.
TEST_F(ScriptTypesTest, RootAndSharedBasesAreReachableOnlyAsBases) {
  for (i32 i = 0; i < ScriptTypeRegistry.GetSize(); ++i) {
    const std::string name = ScriptTypeRegistry[i]->GetName().Text();
    EXPECT_TRUE(name != "object" && name != "ObjectScriptBase" && name != "GameScriptBase");
  }
  EXPECT_NE(ClassNamed("ObjectScriptBase"), nullptr);
  EXPECT_NE(ClassNamed("GameScriptBase"), nullptr);
}

// An array's value is 4 bytes whatever its elements are, and every array type has the same number
// of natives, 18.
TEST_F(ScriptTypesTest, ArrayTypesCarryTheirElementTypes) {
  const std::pair<const char*, const char*> cases[] = {
      {"IntArray", "int"},
      {"CommandableArray", "CommandableScript"},
      {"UnitHandleArray", "UnitHandle"},
      {"UnitCommandArray", "UnitCommandScript"},
      {"PlatoonArray", "PlatoonScript"},
      {"HumanHandleArray", "HumanHandle"},
  };
  for (const auto& [array, element] : cases) {
    const CScriptType* type = ClassNamed(array);
    ASSERT_NE(type, nullptr) << array;
    EXPECT_EQ(type->GetKind(), u32(kScriptKindArray));
    EXPECT_EQ(type->GetValueSize(), 4u);
    EXPECT_EQ(Label(type->GetElementType()), element);
    EXPECT_EQ(type->GetNatives()->GetSize(), 18);
  }
  // Compares pointers and not labels: the elements must be the global int type itself, not a
  // second type of the same name.
  EXPECT_EQ(ClassNamed("IntArray")->GetElementType(), ScriptIntType.Get());
}

// A class with nothing of its own has null lists, not empty ones, so code walking them has to test
// the pointer first.
TEST_F(ScriptTypesTest, ClassesWithoutNativesOfTheirOwnKeepTheirListsEmpty) {
  const CScriptType* campaign2 = ClassNamed("CampaignScript2");
  EXPECT_EQ(campaign2->GetNatives(), nullptr);
  EXPECT_EQ(campaign2->GetEventPrototypes(), nullptr);
  EXPECT_EQ(campaign2->GetFunctionPrototypes(), nullptr);
  for (const char* name : {"PlainUnitScript", "Unit10500101Script"}) {
    const CScriptType* type = ClassNamed(name);
    ASSERT_EQ(type->GetNatives()->GetSize(), 3) << name;
    EXPECT_EQ(type->GetEventPrototypes(), nullptr);
    EXPECT_EQ(type->GetFunctionPrototypes(), nullptr);
    const char* expected[] = {"ReleaseReference", "AddReference", "SerializeReference"};
    for (i32 p = 0; p < 3; ++p) {
      // The list holds function objects, and the name is found through the native index, which
      // picks the row in NativeRows().
      const i32 index = type->GetNatives()->GetAt(p)->GetNativeIndex();
      EXPECT_STREQ(NativeRows()[std::size_t(index)].name, expected[p]);
      // The first argument is the class itself. The three functions therefore have to be separate
      // objects for each class, even though their names are the same.
      EXPECT_EQ(type->GetNatives()->GetAt(p)->GetArgumentType(0), type);
    }
  }
}

// A second build must report success without adding types or replacing them. The pointer of the
// first type shows that the registry was not emptied and refilled, which equal sizes alone would
// not tell.
TEST_F(ScriptTypesTest, BuildingTwiceChangesNothing) {
  const CScriptType* first = ScriptTypeRegistry[0].Get();
  EXPECT_TRUE(BuildNativeTable());
  EXPECT_EQ(NativeTable.GetSize(), kNativeCount);
  EXPECT_EQ(ScriptTypeRegistry.GetSize(), 25);
  EXPECT_EQ(ScriptTypeRegistry[0].Get(), first);
}

// Works on the process-wide table, so it first makes sure one exists, tears it down, and ends with
// a table built again.
TEST(ScriptTypesTeardownTest, OnlyTheBasicTypesOfTheGlobalsRemain) {
  ASSERT_TRUE(BuildNativeTable());
  // Shows that function objects are alive before the release, so the zero afterwards means they
  // were really freed.
  ASSERT_GT(CNativeFunction::LiveCount(), u32(kNativeCount));
  ReleaseNativeTable();
  EXPECT_EQ(ScriptTypeRegistry.GetSize(), 0);
  EXPECT_EQ(CNativeFunction::LiveCount(), 0u);
  // The two left are the int and string types. A count of 1 each means only the globals still hold
  // them, with no reference left over from a freed array or function.
  EXPECT_EQ(CScriptType::LiveCount(), 2u);
  ASSERT_TRUE(ScriptIntType && ScriptStringType);
  EXPECT_EQ(ScriptIntType->GetRefCount(), 1u);
  EXPECT_EQ(ScriptStringType->GetRefCount(), 1u);
  // The native table keeps its full size after the release, although no function object is alive
  // any more.
  EXPECT_EQ(NativeTable.GetSize(), kNativeCount);

  // A new start builds the same table again and the old basic types go.
  ASSERT_TRUE(BuildNativeTable());
  EXPECT_EQ(NativeTable.GetSize(), kNativeCount);
  EXPECT_EQ(ScriptTypeRegistry.GetSize(), 25);
  // The 25 registered types, the three bases, int and string make up 30 of these. If the two old
  // basic types had survived the new build, the count would be two higher.
  EXPECT_EQ(CScriptType::LiveCount(), 31u);
}

}  // namespace
