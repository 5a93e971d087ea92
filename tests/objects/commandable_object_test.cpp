/*
 * Runs orders, commands, waiting and saving of a commandable unit against a small assembled
 * script. An order given to the unit calls a script function, which copies its arguments into
 * words of the script instance, and the tests read those words back. The value the function
 * returns comes from another word: 0 refuses the order and moves the queue on, while 1 keeps it
 * current. Tests that need an accepted order must therefore write that word before they begin it.
 * The saving tests compare whole byte sequences with independently built ones or with a second
 * save.
 */
#include "objects/commandable_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commandable_fixture.h"
#include "core/memory_stream.h"
#include "core/archive_stream.h"
#include "support/commandable_bytes.h"
#include "support/saved_bytes.h"
#include "support/saved_unit_bytes.h"

namespace {

using namespace testing_support;

// Function 1 keeps word 2 through a save; the order functions store what they receive.
std::string OrderScript() {
  // Instance offsets are in bytes, so 44 is word 11, which counts the steps of state 0, and 48 is
  // word 12, which counts the calls of function 4. The size of 56 bytes gives words 0 to 13,
  // enough for the six arguments of function 29 in words 2 to 7 and for the counters behind them.
  std::string text = R"(
  .set instance_size, 56
  .text
  nop
state_0:
  movl 4(%esp), %ecx
  incl 44(%ecx)
  xorl %eax, %eax
  ret $4
function_4:
  movl 4(%esp), %ecx
  incl 48(%ecx)
  xorl %eax, %eax
  ret $4
function_1:
  movl 4(%esp), %ecx
  leal 8(%ecx), %eax
  pushl %eax
  call native_8
  xorl %eax, %eax
  ret $4
)";
  // The second number must match the count of arguments the unit pushes for that function, because
  // the function removes them from the stack itself. A wrong count would leave the stack pointer
  // off after the call.
  text += StoringFunction(5, 0) + StoringFunction(7, 3) + StoringFunction(8, 1) +
          StoringFunction(10, 1) + StoringFunction(16, 1) + StoringFunction(28, 5) +
          StoringFunction(29, 6);
  return text;
}

// Starts at 0, so a function refuses its order until a test writes 1 here.
constexpr u32 kAnswerWord = 9;
constexpr u32 kCallsWord = 10;

class UnitOrderTest : public CommandableTest {
 protected:
  std::string ScriptText() const override { return OrderScript(); }
};

// The answer word is left at 0, which makes the script refuse. BeginOrder still returns 1; the
// refusal shows in the advance with completed 0 and in the missing current order.
TEST_F(UnitOrderTest, AMoveOrderReachesFunctionSevenAndARefusalMovesTheQueueOn) {
  RecordingUnit* unit = MakeUnit();
  COrder* move = MakeOrder(kCommandMove, {10, 20, 1});
  EXPECT_EQ(unit->BeginOrder(move), 1);
  EXPECT_EQ(Word(*unit, 2), 10u);
  EXPECT_EQ(Word(*unit, 3), 20u);
  EXPECT_EQ(Word(*unit, 4), 1u);
  EXPECT_EQ(Word(*unit, kCallsWord), 1u);
  ASSERT_EQ(unit->advances.size(), 1u);
  EXPECT_EQ(unit->advances[0].order, move);
  EXPECT_EQ(unit->advances[0].completed, 0);
  EXPECT_EQ(unit->GetCurrentOrder(), nullptr);
  move->Release();
  unit->Release();
}

// A player that a local interface shows: it hears the voices of its objects.
class ListeningOwner : public CObjectOwner {
 public:
  bool HasInterface() const override { return true; }
  // Keeps just the kind of the voice, in the order of the calls.
  void PlayObjectVoice(CGeneric*, CRefCounted*, i32 kind, i32) override { kinds.push_back(kind); }
  std::vector<i32> kinds;
};

TEST_F(UnitOrderTest, AReceivedMoveIsAcknowledgedAndRunsTheScript) {
  RecordingUnit* unit = MakeUnit();
  ListeningOwner owner;
  owner.iffNumber = 0;
  unit->player = &owner;
  CRefCounted* voices = new FakeResource("voices");
  unit->talkPack.Reset(voices);
  // The unit's talk pack holds its own reference after Reset, so the local one can go.
  voices->Release();
  COrder* move = MakeOrder(kCommandMove, {10, 20, 1});
  unit->ReceiveOrder(move, 0);
  // One voice of kind 1 is expected. A second one, or one for the refusal that follows, would make
  // the list longer.
  EXPECT_EQ(owner.kinds, std::vector<i32>{1});
  EXPECT_EQ(Word(*unit, 2), 10u);
  EXPECT_EQ(Word(*unit, 3), 20u);
  EXPECT_EQ(Word(*unit, 4), 1u);
  ASSERT_EQ(unit->advances.size(), 1u);
  EXPECT_EQ(unit->advances[0].order, move);
  EXPECT_EQ(unit->advances[0].completed, 0);
  // The owner lives on the stack and is not counted, so the unit is detached from it before it is
  // released.
  unit->player = nullptr;
  move->Release();
  unit->Release();
}

TEST_F(UnitOrderTest, AnAcceptedOrderStaysCurrentAndIgnoredIdsLeaveItAlone) {
  RecordingUnit* unit = MakeUnit();
  // Makes function 7 answer 1, so the move is accepted and stays current.
  unit->GetScriptInstance()->WriteDataWord(kAnswerWord, 1);
  COrder* move = MakeOrder(kCommandMove, {3, 4, 0});
  unit->BeginOrder(move);
  EXPECT_EQ(unit->GetCurrentOrder(), move);
  // These ids are answered with 1 but neither reach the script nor replace the move. The call
  // count of 1 checked below covers the whole loop and the null order.
  for (u16 ignored : {u16(4), u16(136), u16(58), u16(59), u16(0)}) {
    COrder* order = MakeOrder(ignored, {1, 1, 1});
    EXPECT_EQ(unit->BeginOrder(order), 1);
    EXPECT_EQ(unit->GetCurrentOrder(), move) << ignored;
    order->Release();
  }
  unit->BeginOrder(nullptr);
  EXPECT_EQ(Word(*unit, kCallsWord), 1u);
  EXPECT_TRUE(unit->advances.empty());
  // Ending the command hands the current order to the queue with completed 1 and clears it, in
  // contrast to the refusal, which reports 0.
  unit->EndCommand(1);
  ASSERT_EQ(unit->advances.size(), 1u);
  EXPECT_EQ(unit->advances[0].order, move);
  EXPECT_EQ(unit->advances[0].completed, 1);
  EXPECT_EQ(unit->GetCurrentOrder(), nullptr);
  move->Release();
  unit->Release();
}

// The same six bytes go to each command, so the differences come from the argument kind. Byte 0xF0
// arrives as 0xFFFFFFF0 for command 16, where it is sign-extended, but as 0xF0 for command 8.
// Command 28 passes four bytes and then the order's 32-bit parameter, and command 29 passes all
// six bytes.
TEST_F(UnitOrderTest, EachArgumentKindPassesItsParameters) {
  struct Case {
    u16 command;
    std::vector<u32> expected;
    bool setsFlag7;
  };
  const Case cases[] = {
      {5, {}, false},
      {16, {0xFFFFFFF0u}, true},
      {8, {0xF0u}, true},
      {7, {0xF0u, 2, 3}, false},
      {28, {0xF0u, 2, 3, 4, 0xABCDEF01u}, false},
      {29, {0xF0u, 2, 3, 4, 5, 6}, false},
  };
  for (const Case& c : cases) {
    RecordingUnit* unit = MakeUnit();
    COrder* order = MakeOrder(c.command, {0xF0, 2, 3, 4, 5, 6}, 0xABCDEF01u);
    unit->BeginOrder(order);
    EXPECT_EQ(Word(*unit, kCallsWord), 1u) << c.command;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(Word(*unit, u32(2 + i)), c.expected[i]) << c.command << " argument " << i;
    }
    // The flag is still set after the call has returned, so it can be read here.
    EXPECT_EQ((unit->flags & kFlagScriptArgument) != 0, c.setsFlag7) << c.command;
    order->Release();
    unit->Release();
  }
}

TEST_F(UnitOrderTest, AnOrderOnAnObjectPassesItsHandle) {
  RecordingUnit* unit = MakeUnit();
  RecordingUnit* target = MakeUnit();
  COrder* attack = MakeOrder(10, {});
  attack->SetTarget(target);
  unit->BeginOrder(attack);
  // The script receives a number and not a pointer. Resolving that number has to lead back to the
  // same target object.
  EXPECT_EQ(ResolveUnitHandle(ScriptMachine(), Word(*unit, 2), 116), target);
  attack->Release();
  target->Release();
  unit->Release();
}

TEST_F(UnitOrderTest, BlockedOrdersAndMissingScriptsAreHandledSafely) {
  RecordingUnit* unit = MakeUnit();
  unit->statusFlags = 0x100;  // blocked in the previous period
  COrder* move = MakeOrder(kCommandMove, {1, 2, 0});
  // A blocked unit answers 1 without running the script, and the order does not count as refused
  // either, so the queue stays where it is.
  EXPECT_EQ(unit->BeginOrder(move), 1);
  EXPECT_EQ(Word(*unit, kCallsWord), 0u);
  EXPECT_TRUE(unit->advances.empty());
  unit->Release();

  // Built without MakeUnit, so it has neither a script nor the driver flag.
  RecordingUnit* bare = Make<RecordingUnit>("Tank");
  bare->BeginOrder(move);
  ASSERT_EQ(bare->advances.size(), 1u) << "no script answers as an empty function table";
  EXPECT_EQ(bare->advances[0].completed, 0);
  // The result is 1 here too, but the count of advances must remain at the one from BeginOrder.
  EXPECT_EQ(bare->BeginImmediateOrder(move), 1);
  EXPECT_EQ(bare->advances.size(), 1u) << "an immediate order never moves the queue";
  EXPECT_EQ(bare->IsCommandAvailable(7), 0);
  bare->Release();
  move->Release();
}

// A wait of 2 keeps the waiting state through two ticks, and the third tick returns the unit to
// idle and clears the flag.
TEST_F(UnitOrderTest, TheWaitCommandHoldsForItsTicks) {
  RecordingUnit* unit = MakeUnit();
  unit->Wait(2);
  EXPECT_EQ(unit->GetState(), kStateWaiting);
  EXPECT_TRUE(unit->IsWaiting());
  EXPECT_TRUE(unit->IsIdle()) << "the wait is taken out of the command at once";
  EXPECT_NE(unit->flags & kFlagWaiting, 0u);
  for (int tick = 0; tick < 2; ++tick) {
    EXPECT_EQ(unit->TickWithDriver(), 1);
    EXPECT_EQ(unit->GetState(), kStateWaiting) << tick;
  }
  EXPECT_EQ(unit->TickWithDriver(), 1);
  EXPECT_EQ(unit->GetState(), kStateIdle);
  EXPECT_EQ(unit->flags & kFlagWaiting, 0u);

  unit->crewFlags &= ~kCrewCanDrive;
  unit->SetCommandAtCell(9, 1, 2, 0);
  EXPECT_FALSE(unit->HasCommand()) << "without a driver a command does not start";
  // Letting the crew out is accepted without a driver, unlike the command for a cell just above.
  unit->SetCommand(kCommandLetCrewOut);
  EXPECT_TRUE(unit->HasCommand());
  unit->Release();
}

TEST_F(UnitOrderTest, SaveAndLoadKeepScriptCommandOrderAndText) {
  ScopedClasses classes;
  // Loading creates objects by class id. The order class is needed as well because the unit's
  // current order is saved with it.
  classes.Add<CCommandableObject>(kClassCommandableObject);
  classes.Add<COrder>(kClassOrder, &CreatePooledOrder);
  CCommandableObject* unit = MakeUnit<CCommandableObject>();
  unit->GetScriptInstance()->WriteDataWord(2, 0x5151);
  // The order has to be accepted, or there would be no current order to save.
  unit->GetScriptInstance()->WriteDataWord(kAnswerWord, 1);
  COrder* move = MakeOrder(kCommandMove, {7, 8, 0});
  unit->BeginOrder(move);
  unit->SetCommandAtCellWithArg(12, 30, 40, 1, 99);
  unit->SetScriptText("guard the bridge");
  unit->Wait(5);
  // Beginning the move ran function 7, which stored the order's first byte, 7, in word 2. The
  // value is written again so that the save holds 0x5151.
  unit->GetScriptInstance()->WriteDataWord(2, 0x5151);

  const std::vector<u8> bytes = SaveObject(unit);
  // A start value that the load has to overwrite with the stream's state.
  u32 state = 99;
  CCommandableObject* loaded =
      LoadObject<CCommandableObject>(bytes, kClassCommandableObject, &state);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(state, kStreamGood);
  ASSERT_NE(loaded->GetScriptInstance(), nullptr);
  EXPECT_EQ(loaded->GetScriptId(), IdOf(1));
  EXPECT_EQ(loaded->GetScriptInstance()->ReadDataWord(2), 0x5151u);
  EXPECT_EQ(loaded->GetState(), kStateWaiting);
  EXPECT_EQ(loaded->GetWaitCounter(), 5);
  ASSERT_NE(loaded->GetCurrentOrder(), nullptr);
  EXPECT_EQ(loaded->GetCurrentOrder()->firstPoint[0], 7);
  EXPECT_EQ(std::u16string(loaded->GetScriptText()), u"guard the bridge");
  // Saving the loaded unit again must give the same bytes, which also covers saved fields that are
  // not compared one by one.
  EXPECT_EQ(SaveObject(loaded), bytes);
  loaded->Release();
  move->Release();
  unit->Release();
}

TEST_F(UnitOrderTest, TheScriptStepsOnlyWhileSomeoneDrivesOrMansAWeapon) {
  RecordingUnit* unit = MakeUnit();
  // Word 11 counts the steps of the script's state 0. The checks are relative to its present
  // value, so steps taken earlier do not matter.
  const u32 before = Word(*unit, 11);
  EXPECT_EQ(unit->Tick(0), 1);
  EXPECT_EQ(Word(*unit, 11), before + 1);
  unit->crewFlags &= ~kCrewCanDrive;
  EXPECT_EQ(unit->Tick(0), 1);
  EXPECT_EQ(Word(*unit, 11), before + 1);
  // A manned weapon is enough: the counter moves again although there is still no driver.
  unit->crewFlags |= kCrewFirstWeaponManned;
  EXPECT_EQ(unit->Tick(0), 1);
  EXPECT_EQ(Word(*unit, 11), before + 2);
  unit->SetState(7);
  EXPECT_EQ(unit->Tick(0), 0) << "a state of the unit classes without their tick";
  unit->Release();
}

TEST_F(UnitOrderTest, ReleasingLinksDropsTheCommandAndTellsTheScript) {
  RecordingUnit* unit = MakeUnit();
  RecordingUnit* target = MakeUnit();
  // An accepted order and a command with a target are both in place, so the release has two
  // separate links to drop.
  unit->GetScriptInstance()->WriteDataWord(kAnswerWord, 1);
  COrder* move = MakeOrder(kCommandMove, {1, 1, 0});
  unit->BeginOrder(move);
  unit->SetCommandOnObject(10, target);
  ASSERT_EQ(unit->GetCommandTarget(), target);
  unit->ReleaseLinks(1);
  EXPECT_EQ(unit->GetCurrentOrder(), nullptr);
  EXPECT_EQ(unit->GetCommandTarget(), nullptr);
  EXPECT_FALSE(unit->HasCommand());
  // Function 4 of the script raises word 12, so a 1 proves that it was called exactly once.
  EXPECT_EQ(Word(*unit, 12), 1u);
  move->Release();
  target->Release();
  unit->Release();
}

TEST_F(UnitOrderTest, ASavedUnitCarriesItsHitPoints) {
  RecordingUnit* unit = MakeUnit();
  unit->SetHitPoints(0);
  SavedUnitRecord record;
  unit->FillSavedUnit(record);
  EXPECT_EQ(record.recordId, unit->recordId);
  // The record never carries a maximum of 0; a unit without hit points is written with 1.
  EXPECT_EQ(record.maxHitPoints, unit->GetMaxHitPoints() ? unit->GetMaxHitPoints() : 1u);
  for (const SavedCrewEntry& seat : record.crew) EXPECT_EQ(seat.recordId, -1);
  // Applying the record limits the hit points to the unit's own maximum instead of taking 70000
  // over.
  record.hitPoints = 70000;  // beyond any maximum
  unit->ApplySavedUnit(record);
  EXPECT_EQ(unit->GetHitPoints(), unit->GetMaxHitPoints());
  unit->Release();
}

TEST_F(UnitOrderTest, TheStreamFormAppendsTheCommandFieldsToTheOwnedPart) {
  CCommandableObject* unit = Make<CCommandableObject>("Tank");
  unit->crewFlags |= kCrewCanDrive;
  // The two bytes of each coordinate and of the argument differ, so a wrong byte order or field
  // width shows in the comparison.
  unit->SetCommandAtCellWithArg(12, 0x1234, 0x0056, 1, 0x0789);
  unit->SetState(3);
  unit->SetScriptText("Hi");
  // The qualified call writes just the base class part. Whatever Save adds must then equal the
  // separately built tail, with the base part unchanged in front.
  const std::vector<u8> owned = SavedBytes([&](CStream& s) { unit->COwnedObject::Save(s); });
  const std::vector<u8> whole = SavedBytes([&](CStream& s) { unit->Save(s); });
  CommandableFields fields;
  fields.state = 3;
  fields.command = 12;
  fields.targetX = 0x1234;
  fields.targetY = 0x0056;
  fields.targetLevel = 1;
  fields.argument = 0x0789;
  // The text is set as narrow characters but is stored and saved as 16-bit ones.
  fields.scriptText = u"Hi";
  std::vector<u8> expected = owned;
  const std::vector<u8> tail = CommandableTailBytes(fields);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(whole, expected);
  unit->Release();
}

TEST(SavedUnitRecord, StreamFormFollowsTheFieldTable) {
  // The record and the builder's fields get the same values; the crew entries differ per seat.
  const auto fill = [](auto& unit) {
    unit.recordId = 0x00070003;
    unit.hitPoints = 250;
    unit.maxHitPoints = 400;
    unit.experienceLevel = 3;
    unit.mineCount = 12;
    unit.ammo[0] = 40;
    unit.ammo[3] = 7;
    // The first and the last of the nine seats are filled, and those between keep their defaults.
    // Seat 8 gets record id 0x00090009, experience 1508, 52 hit points, level 4 and 38 rounds, so
    // a seat written at the wrong place is noticed.
    for (int seat : {0, 8}) {
      unit.crew[seat].recordId = 0x00090001 + seat;
      unit.crew[seat].experience = 1500u + u32(seat);
      unit.crew[seat].hitPoints = 60u - u32(seat);
      unit.crew[seat].experienceLevel = u32(seat) / 2;
      unit.crew[seat].ammo = 30u + u32(seat);
    }
  };
  SavedUnitRecord record;
  fill(record);
  SavedUnitFields fields;
  fill(fields);
  const std::vector<u8> expected = SavedUnitBytes(fields);

  // The write stream allocates the buffer and stores its address and size here; the test frees it
  // with delete[] after reading it back.
  u8* buffer = nullptr;
  u32 size = 0;
  {
    CMemoryStream out(&buffer, &size, kModeWrite);
    ASSERT_TRUE(record.Save(out));
    out.Close();
  }
  ASSERT_EQ(std::vector<u8>(buffer, buffer + size), expected);
  SavedUnitRecord loaded;
  {
    CMemoryStream in(&buffer, &size, kModeRead);
    ASSERT_TRUE(loaded.Load(in));
  }
  EXPECT_TRUE(loaded == record);
  delete[] buffer;

  // Leaves out the last four bytes, so the load fails at the very end, after nearly the whole
  // record has been read.
  std::vector<u8> shorter(expected.begin(), expected.end() - 4);
  // Points into the vector, which keeps ownership of the bytes, so nothing is deleted for this
  // stream.
  u8* part = shorter.data();
  u32 partSize = u32(shorter.size());
  CMemoryStream cut(&part, &partSize, kModeRead);
  SavedUnitRecord untouched;
  EXPECT_FALSE(untouched.Load(cut));
  EXPECT_EQ(untouched.recordId, -1) << "a short record changes nothing";
}

}  // namespace
