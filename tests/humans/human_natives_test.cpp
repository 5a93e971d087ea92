// The human natives called from an assembled script.
#include "humans/human_natives.h"

#include <gtest/gtest.h>

#include <string>

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include "objects/commandable_fixture.h"
#include "script/builtin_natives.h"
#include "humans/human.h"
#include "native_caller_text.h"
#include "support/crew_records.h"

namespace {

using humans_testing::NativeCallerText;

using namespace testing_support;

// Calls the natives 543 to 546 the way a guest script does and checks their effect on a human, a
// unit and a null handle. The assembled functions 5 to 8 each pass their words on to one native,
// and the tests enter them through a unit's script instance. SetUp installs the natives before it
// binds them, and TearDown uninstalls them before the base class cleans up.
class HumanNativesTest : public CommandableTest {
 protected:
  std::string ScriptText() const override {
    // The last number is how many words are passed on. For two, the caller pushes 12(%esp) twice:
    // the first push moves the stack pointer down by 4, so the same offset reads the second word
    // and then the first.
    return "  .text\n  nop\n" + NativeCallerText(5, 543, 2) + NativeCallerText(6, 544, 2) +
           NativeCallerText(7, 545, 1) + NativeCallerText(8, 546, 1);
  }
  void SetUp() override {
    CommandableTest::SetUp();
    ASSERT_TRUE(InstallHumanNatives());
    ASSERT_TRUE(BindScriptNatives());
    LoadRecords(kClassCommandableObject, {UnitRecord("Tank"), HumanRecord("Soldier", 1)});
  }
  void TearDown() override {
    UninstallHumanNatives();
    CommandableTest::TearDown();
  }
  static u32 HandleOf(CObjectBase* object) { return ScriptObjectHandle(ScriptMachine(), object); }
};

TEST_F(HumanNativesTest, NativesAnswerForHumansOnly) {
  RecordingUnit* unit = MakeUnit();
  CScriptInstance& script = *unit->GetScriptInstance();
  CRefPtr<CHuman> human;
  human.Attach(new CHuman);
  ASSERT_TRUE(human->InitFromRecord(GetRecordIdByName("Soldier")));
  const u32 self = HandleOf(human.Get());

  script.CallFunction3(5, self, 1, 0);
  EXPECT_TRUE(human->markerByte & kHumanMarked);
  script.CallFunction3(5, self, 0, 0);
  EXPECT_FALSE(human->markerByte & kHumanMarked);
  const u32 text = ScriptMachine().NewText("Ann");
  script.CallFunction3(6, self, text, 0);
  EXPECT_EQ(human->name, CWideString(u"Ann"));
  script.CallFunction3(6, self, 0, 0);
  EXPECT_EQ(human->name, CWideString(u"Ann")) << "a null name changes nothing";

  EXPECT_EQ(script.CallFunction3(7, self, 0, 0), 0u);
  EXPECT_EQ(script.CallFunction3(8, self, 0, 0), 0u);
  unit->flags |= kFlagActive;
  human->ownerObject = unit;
  EXPECT_EQ(script.CallFunction3(7, self, 0, 0), HandleOf(unit));
  EXPECT_EQ(script.CallFunction3(8, self, 0, 0), 1u);

  // Carried as cargo: no owner object, the transport is its unit while it lives.
  RecordingUnit* transport = MakeUnit();
  human->ownerObject = nullptr;
  human->SetCarrier(transport);
  transport->flags |= kFlagActive;
  EXPECT_EQ(script.CallFunction3(7, self, 0, 0), HandleOf(transport));
  // The human is still carried here, so the flag alone decides: a carrier that is not active no
  // longer counts as its unit.
  transport->flags &= ~kFlagActive;
  EXPECT_EQ(script.CallFunction3(7, self, 0, 0), 0u);
  EXPECT_EQ(script.CallFunction3(8, self, 0, 0), 0u);
  human->SetCarrier(nullptr);

  const u32 notHuman = HandleOf(unit);
  EXPECT_EQ(script.CallFunction3(7, notHuman, 0, 0), 0u);
  EXPECT_EQ(script.CallFunction3(8, notHuman, 0, 0), 0u);
  // There is no answer to compare for this one; the call with a unit that is no human just has to
  // return.
  script.CallFunction3(5, notHuman, 1, 0);
  EXPECT_EQ(script.CallFunction3(8, 0, 0, 0), 0u) << "a null handle";
}

}  // namespace
