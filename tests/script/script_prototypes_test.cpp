// The numbering of the functions and events that the engine calls in scripts: each class's
// tables are its base chain's prototype lists, root first.
#include "script/script_prototypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registered_natives.h"
#include "script/native_descriptor.h"
#include "script/native_table.h"

namespace {

using natives_testing::ClassNamed;
using natives_testing::Signature;

// Builds the numbering by walking from the class up to its root, putting each base in front, and
// then joining their lists. A position in the result is the entry number, so adding a prototype to
// a base class shifts the numbers of every entry that follows it in the derived classes. A class
// without a list adds nothing, and a null type gives an empty result.
std::vector<const CNativeFunction*> Entries(const CScriptType* type, PrototypeList list) {
  std::vector<const CScriptType*> chain;
  for (; type; type = type->GetBase()) chain.insert(chain.begin(), type);
  std::vector<const CNativeFunction*> entries;
  for (const CScriptType* t : chain) {
    const CScriptDescriptorList* l =
        list == PrototypeList::kEvents ? t->GetEventPrototypes() : t->GetFunctionPrototypes();
    for (i32 p = 0; l && p < l->GetSize(); ++p) entries.push_back(l->GetAt(p));
  }
  return entries;
}

class ScriptPrototypesTest : public testing::Test {
 protected:
  // The class tables must be built before any lookup by name, and each test asks for that itself,
  // so the tests can run alone or in any order.
  void SetUp() override { natives_testing::EnsureBuilt(); }
};

TEST_F(ScriptPrototypesTest, TableSizesPerClass) {
  struct Case {
    const char* type;
    std::size_t functions;
    std::size_t events;
  };
  // The totals include what a class inherits. PlatoonScript has 136 functions but no events, so
  // the two lists have to be counted separately.
  const Case cases[] = {
      {"object", 2, 0},
      {"UnitScript", 136, 14},
      {"HumanSquadScript", 136, 14},
      {"PlainUnitScript", 136, 14},
      {"UnitHandle", 136, 14},
      {"PlatoonScript", 136, 0},
      {"PlayerScript", 3, 0},
      {"MissionScript", 10, 26},
      {"CampaignScript", 5, 20},
      {"CampaignScript2", 5, 20},
      {"GameScriptBase", 2, 0},
      {"HumanHandle", 2, 0},
      {"IntArray", 2, 0},
  };
  for (const Case& c : cases) {
    const CScriptType* type = ClassNamed(c.type);
    ASSERT_NE(type, nullptr) << c.type;
    EXPECT_EQ(Entries(type, PrototypeList::kFunctions).size(), c.functions) << c.type;
    EXPECT_EQ(Entries(type, PrototypeList::kEvents).size(), c.events) << c.type;
  }
}

TEST_F(ScriptPrototypesTest, EntrySignatures) {
  struct Case {
    const char* type;
    PrototypeList list;
    i32 entry;
    const char* signature;
  };
  constexpr PrototypeList kF = PrototypeList::kFunctions;
  constexpr PrototypeList kE = PrototypeList::kEvents;
  // Several rows pin the last entry of a table, such as function 135 of 136 and event 13 of 14 for
  // UnitScript. An entry inserted or removed earlier in the chain moves these, even where the
  // neighbouring signatures are alike.
  const Case cases[] = {
      {"MinelayerScript", kF, 0, "int()"},
      {"MinelayerScript", kF, 7, "int(int, int, int)"},
      {"MinelayerScript", kF, 10, "int(CommandableScript)"},
      {"PlatoonScript", kF, 28, "int(int, int, int, int, int)"},
      {"PlatoonScript", kF, 29, "int(int, int, int, int, int, int)"},
      {"UnitScript", kF, 52, "int(int, int, int, int)"},
      {"UnitScript", kF, 58, "int(UnitCommandScript)"},
      {"UnitScript", kF, 81, "int(int)"},
      {"UnitScript", kF, 82, "int(CommandableScript)"},
      {"UnitScript", kF, 131, "int(int, int, int, int, int, int)"},
      {"UnitScript", kF, 134, "int()"},
      {"UnitScript", kF, 135, "int(int)"},
      {"UnitScript", kE, 3, "int(CommandableScript)"},
      {"UnitScript", kE, 8, "int(int)"},
      {"UnitScript", kE, 13, "CommandableScript()"},
      {"PlayerScript", kF, 2, "int()"},
      {"MissionScript", kF, 9, "int(int)"},
      {"MissionScript", kE, 7, "void()"},
      {"MissionScript", kE, 11, "int(int, PlayerScript)"},
      {"MissionScript", kE, 15, "void(CommandableScript, PlayerScript)"},
      {"MissionScript", kE, 17, "void()"},
      {"MissionScript", kE, 18, "int(int, int, int, int)"},
      {"CampaignScript2", kF, 4, "int(int)"},
      {"CampaignScript2", kE, 0, "void(int)"},
      {"CampaignScript2", kE, 3, "void(int, int, int)"},
      {"CampaignScript2", kE, 11, "void()"},
      {"CampaignScript2", kE, 12, "int(int, int, int, int)"},
  };
  for (const Case& c : cases) {
    const auto entries = Entries(ClassNamed(c.type), c.list);
    // Guards the indexing below. A class name that gave a null type would also stop here, since
    // its entry list is empty, and a negative entry would turn into a huge unsigned number and
    // fail.
    ASSERT_LT(std::size_t(c.entry), entries.size()) << c.type << " " << c.entry;
    EXPECT_EQ(Signature(*entries[std::size_t(c.entry)]), c.signature)
        << c.type << " " << (c.list == kE ? "event " : "function ") << c.entry;
  }
}

TEST_F(ScriptPrototypesTest, PrototypesTakeNoNativeIndex) {
  for (CScriptType* type : natives_testing::AllClasses()) {
    for (PrototypeList list : {PrototypeList::kFunctions, PrototypeList::kEvents}) {
      // Entries covers the whole base chain, so a base's prototypes are checked again for every
      // class derived from it. A failure in one base can therefore show up many times.
      for (const CNativeFunction* p : Entries(type, list)) {
        // These entries describe calls from the engine into scripts, so they must not take up a
        // number among the natives that scripts call; -1 marks that none was given.
        EXPECT_EQ(p->GetNativeIndex(), -1);
        EXPECT_EQ(p->GetStaticFlag(), 0u);
        // With no name to search for, an entry can be identified just by its position, which is
        // why the tests above fix sizes and signatures by number.
        EXPECT_TRUE(p->GetName().IsEmpty());
      }
    }
  }
}

}  // namespace
