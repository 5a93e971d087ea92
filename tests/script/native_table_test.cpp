// The registered native table: every index in place with its class, signature and flags, the
// totals of the whole table, the reverse list order and the words each call pops.
#include "script/native_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "registered_natives.h"
#include "script/native_descriptor.h"
#include "script/script_types.h"

namespace {

using natives_testing::NativesByIndex;
using natives_testing::Signature;

// Checks the native table from two sources that must agree: the descriptors each class keeps in
// its own list, and the rows that hold a native's name and the words it pops. The fixture builds
// the table, then gathers the descriptors by index with their owning class. The tests look at
// single natives, at totals for the whole table, and at how blocks of indices are laid out.
// Compiled script code calls natives by number, so an index that moves shows up here as a changed
// signature, name or count.
class NativeTableTest : public testing::Test {
 protected:
  void SetUp() override {
    natives_testing::EnsureBuilt();
    natives = NativesByIndex();
  }

  // Keyed by native index and therefore sorted. A later descriptor with the same index replaces
  // the earlier entry, so the size counts distinct indices, not registrations.
  std::map<i32, natives_testing::Registered> natives;
};

TEST_F(NativeTableTest, EveryIndexHasOneDescriptorAndAnEntry) {
  ASSERT_EQ(NativeTable.GetSize(), kNativeCount);
  ASSERT_EQ(natives.size(), std::size_t(kNativeCount));
  // Distinct keys, as many as kNativeCount, with the lowest 0 and the highest kNativeCount - 1,
  // leave no room for a gap.
  EXPECT_EQ(natives.begin()->first, 0);
  EXPECT_EQ(natives.rbegin()->first, kNativeCount - 1);
  for (i32 i = 0; i < kNativeCount; ++i) EXPECT_NE(NativeTable[i], nullptr) << i;
}

// What one native must look like. Its pops count the argument words taken from the stack,
// including the object a method is called on, so they can exceed the declared arguments by one.
struct SpotCheck {
  i32 index;
  const char* owner;
  const char* name;
  const char* signature;
  u32 staticFlag;
  u32 pops;
};

TEST_F(NativeTableTest, SpotChecks) {
  // The pops column follows the flags: MoveTo at 115 declares three ints and pops 4 because its
  // object comes on top, while the static ShowMissionScreen at 2318 declares 17 arguments and pops
  // 17. SerializeReference at 170 isn't static, yet pops 1, since the object is its declared
  // argument.
  const SpotCheck cases[] = {
      {0, "object", "Sqrt", "int(int)", 1, 1},
      {7, "object", "Rand", "int(int)", 1, 1},
      {8, "object", "SerializeInt", "void(int)", 0, 1},
      {115, "CommandableScript", "MoveTo", "void(int, int, int)", 0, 4},
      {122, "CommandableScript", "QueryUnit4", "int(int)", 1, 1},
      {170, "CommandableScript", "SerializeReference", "void(CommandableScript)", 0, 1},
      {550, "PlayerScript", "SetToolbarTooltip2",
       "void(int, string, string, string, string, string, string, string)", 0, 9},
      {675, "PlayerScript", "SetToolbarTooltip2", "void(int, string, int)", 0, 4},
      {676, "PlayerScript", "SetToolbarText2",
       "void(int, int, string, string, string, string, string, string, string)", 0, 10},
      {1358, "PlayerScript", "DoNothing1", "void(PlayerScript)", 0, 1},
      {2241, "MissionScript", "GetUnitHandle", "UnitHandle(CommandableScript)", 1, 1},
      {2269, "MissionScript", "AddBriefing", "void(string, string)", 0, 3},
      {2270, "MissionScript", "RegisterGoal", "void(int, string)", 0, 3},
      {2315, "MissionScript", "SendCampaignEvent", "void(int, int)", 1, 2},
      {2318, "CampaignScript", "ShowMissionScreen",
       "void(string, int, string, int, string, string, string, int, int, int, int, int, int, "
       "int, int, int, int)",
       1, 17},
      {2495, "CampaignScript", "DoNothing1", "void(CampaignScript)", 0, 1},
      {2606, "UnitHandle", "CommandMove", "void(int, int, int)", 0, 4},
      {2687, "UnitCommandScript", "CommandUserObject9", "void(CommandableScript)", 0, 2},
      {2770, "IntArray", "SortWithKeys", "void(IntArray, int, int)", 0, 4},
      {2783, "IntArray", "Create", "void(int)", 0, 2},
      {2877, "HumanHandleArray", "GetAt", "HumanHandle(HumanHandleArray, int)", 1, 2},
  };
  const std::span<const NativeRow> rows = NativeRows();
  for (const SpotCheck& c : cases) {
    SCOPED_TRACE(c.index);
    const natives_testing::Registered& r = natives.at(c.index);
    EXPECT_STREQ(r.owner->GetName().Text(), c.owner);
    EXPECT_STREQ(rows[std::size_t(c.index)].name, c.name);
    EXPECT_EQ(Signature(*r.descriptor), c.signature);
    EXPECT_EQ(r.descriptor->GetStaticFlag(), c.staticFlag);
    EXPECT_EQ(rows[std::size_t(c.index)].pops, c.pops);
  }
}

TEST_F(NativeTableTest, OnlyTheArrayVariableNativesCarryTheVariableFlag) {
  for (const auto& [index, r] : natives) {
    const bool variable = r.descriptor->GetVariableFlag() != 0;
    const std::string name = NativeRows()[std::size_t(index)].name;
    // The name alone does not decide it; the owner must be an array class as well.
    const bool arrayVariable =
        r.owner->GetKind() == kScriptKindArray && (name == "Create" || name == "Delete");
    EXPECT_EQ(variable, arrayVariable) << index;
  }
}

TEST_F(NativeTableTest, StaticNativesPerClass) {
  std::map<std::string, i32> staticCount;
  std::map<std::string, std::vector<i32>> staticIndices;
  for (const auto& [index, r] : natives) {
    if (!r.descriptor->GetStaticFlag()) continue;
    ++staticCount[r.owner->GetName().Text()];
    staticIndices[r.owner->GetName().Text()].push_back(index);
  }
  // Classes without static natives get no key, so comparing whole maps also proves that a class
  // not listed here, such as PlayerScript, has none.
  const std::map<std::string, i32> expected = {
      {"object", 13},          {"GameScriptBase", 30},   {"CampaignScript", 177},
      {"MissionScript", 2},    {"CommandableScript", 1}, {"IntArray", 4},
      {"CommandableArray", 4}, {"UnitHandleArray", 4},   {"UnitCommandArray", 4},
      {"PlatoonArray", 4},     {"HumanHandleArray", 4},
  };
  EXPECT_EQ(staticCount, expected);
  EXPECT_EQ(staticIndices["MissionScript"], (std::vector<i32>{2241, 2315}));
}

TEST_F(NativeTableTest, TotalsComputedFromTheDescriptors) {
  i32 withoutArguments = 0;
  i32 largest = 0;
  std::map<std::string, i32> byResult;
  for (const auto& [index, r] : natives) {
    const i32 count = r.descriptor->GetArgumentCount();
    if (count == 0) ++withoutArguments;
    if (count > largest) largest = count;
    ++byResult[natives_testing::Label(r.descriptor->GetReturnType())];
  }
  EXPECT_EQ(withoutArguments, 418);
  EXPECT_EQ(largest, 17);
  // Each native adds to exactly one key, so the values sum to the table's size: 2435 + 401 + 2 +
  // 19 + 11 + 4 + 2 + 2 + 2 = 2878.
  const std::map<std::string, i32> expected = {
      {"void", 2435},           {"int", 401},         {"string", 2},      {"CommandableScript", 19},
      {"UnitHandle", 11},       {"PlatoonScript", 4}, {"HumanHandle", 2}, {"PlayerScript", 2},
      {"UnitCommandScript", 2},
  };
  EXPECT_EQ(byResult, expected);
}

// The overloads a name has across the table, by class.
TEST_F(NativeTableTest, RegistrationsOfOverloadedNames) {
  struct Case {
    const char* owner;
    const char* name;
    i32 registrations;
  };
  // 126 is 64 + 32 + 16 + 8 + 4 + 2, the number of ways to choose string or int for six down to
  // one format values. 127 is one more than that, and 252 is twice 126.
  const Case cases[] = {
      {"MissionScript", "AddBriefing", 127},
      {"MissionScript", "RegisterGoal", 127},
      {"MissionScript", "SetToolbarText2", 252},
      {"PlayerScript", "SetConsoleText2", 126},
      {"CampaignScript", "ShowMissionScreen", 131},
      {"PlayerScript", "DoNothing2", 9},
      {"PlayerScript", "DoNothing4", 2},
  };
  for (const Case& c : cases) {
    i32 count = 0;
    for (const auto& [index, r] : natives) {
      if (c.name == std::string(NativeRows()[std::size_t(index)].name) &&
          c.owner == std::string(r.owner->GetName().Text())) {
        ++count;
      }
    }
    EXPECT_EQ(count, c.registrations) << c.owner << "::" << c.name;
  }
}

TEST_F(NativeTableTest, FormatFamiliesRunFromAllStringsDownToAllInts) {
  // Mission SetConsoleText2: fixed (int, string), then 6 format values down to 1.
  const std::pair<i32, const char*> cases[] = {
      {1863, "void(int, string, string, string, string, string, string, string)"},
      {1864, "void(int, string, string, string, string, string, string, int)"},
      {1925, "void(int, string, int, int, int, int, int, string)"},
      {1926, "void(int, string, int, int, int, int, int, int)"},
      {1927, "void(int, string, string, string, string, string, string)"},
      {1983, "void(int, string, string, string)"},
      {1984, "void(int, string, string, int)"},
      {1985, "void(int, string, int, string)"},
      {1986, "void(int, string, int, int)"},
      {1987, "void(int, string, string)"},
      {1988, "void(int, string, int)"},
  };
  for (const auto& [index, signature] : cases) {
    EXPECT_EQ(Signature(*natives.at(index).descriptor), signature) << index;
  }
}

TEST_F(NativeTableTest, ClassListsHoldTheirNativesInReverseConstructionOrder) {
  for (CScriptType* type : natives_testing::AllClasses()) {
    const CScriptDescriptorList* list = type->GetNatives();
    if (!list) continue;
    SCOPED_TRACE(type->GetName().Text());
    const i32 last = list->GetAt(0)->GetNativeIndex();
    // Position 0 holds the highest index and each step goes down by exactly one, so a class's
    // natives must also form one unbroken block.
    for (i32 p = 0; p < list->GetSize(); ++p) EXPECT_EQ(list->GetAt(p)->GetNativeIndex(), last - p);
  }
}

// A method's object is one word more, except the reference natives at the ends of the class
// blocks, which take the variable or object as their one declared argument.
TEST_F(NativeTableTest, PoppedWordsFollowFromTheSignature) {
  const i32 referenceNatives[] = {8,    15,   16,   17,   170,  171,  172,  198,  199,  200, 201,
                                  202,  203,  225,  226,  227,  238,  239,  240,  264,  265, 266,
                                  287,  288,  289,  294,  295,  296,  297,  298,  299,  326, 327,
                                  328,  348,  349,  350,  510,  511,  512,  547,  548,  549, 1356,
                                  1357, 1358, 2317, 2495, 2637, 2638, 2639, 2767, 2768, 2769};
  std::map<i32, bool> reference;
  for (i32 i : referenceNatives) reference[i] = true;
  for (const auto& [index, r] : natives) {
    const NativeRow& row = NativeRows()[std::size_t(index)];
    const i32 declared = r.descriptor->GetArgumentCount();
    ASSERT_EQ(row.ArgumentCount(), declared) << index;
    // The condition covers both tests, since || binds tighter than the conditional operator.
    // CommandUserObject9 at 2687 is a plain method with one argument, so it pops 2.
    const i32 expected =
        reference.count(index) || r.descriptor->GetStaticFlag() ? declared : declared + 1;
    EXPECT_EQ(row.pops, expected) << index << " " << row.name;
  }
}

TEST_F(NativeTableTest, SharedFunctionsKeepTheirRelativeOrderInEveryClass) {
  // The k-th command native sits at 2608 - k, 2752 - k and 463 - k.
  for (i32 k = 0; k < 113; ++k) {
    const char* name = NativeRows()[std::size_t(2608 - k)].name;
    EXPECT_STREQ(NativeRows()[std::size_t(2752 - k)].name, name) << k;
    EXPECT_STREQ(NativeRows()[std::size_t(463 - k)].name, name) << k;
  }
  EXPECT_STREQ(NativeRows()[2606].name, "CommandMove");
  // Object arguments are unit handles on UnitHandle and platoons, commandables on the other.
  EXPECT_EQ(Signature(*natives.at(2603).descriptor), "void(UnitHandle)");
  EXPECT_EQ(Signature(*natives.at(458).descriptor), "void(UnitHandle)");
  EXPECT_EQ(Signature(*natives.at(2747).descriptor), "void(CommandableScript)");
}

TEST_F(NativeTableTest, PlatoonAndPlayerRegistrarsMarkAllButTheirLastThree) {
  for (const auto& [index, r] : natives) {
    // Both ranges are inclusive. The three indices after each, 510 to 512 and 1356 to 1358, are
    // the unmarked ones, and they are also among the reference natives listed above.
    const bool marked = (index >= 351 && index <= 509) || (index >= 550 && index <= 1355);
    EXPECT_EQ(r.descriptor->GetMarkFlag() != 0, marked) << index;
  }
}

}  // namespace
