// Platoons and their scripts, from assembled platoon scripts: creation by the player natives,
// orders by argument kind, the platoon natives, the script's life across releases, replacement
// and destruction, and a saved platoon that runs on like the one it was saved from.
#include "humans/platoon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include "core/object_list.h"
#include "gamedata/worlds.h"
#include "humans/platoon_natives.h"
#include "humans/platoon_script_name.h"
#include "objects/commandable_fixture.h"
#include "players/player.h"
#include "players/record_objects.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "sandbox/handle_table.h"

namespace {

using namespace testing_support;

// Instance words: 2.. what an order function received, 9 what it answers, 10 the calls of
// order functions, 11 the state steps, 13 the calls of function 3. The data image's first word counts function 4 over
// all instances of the class.
constexpr u32 kOrderAnswerWord = 9;
constexpr u32 kOrderCallsWord = 10;
// Word n lies at byte 4n of the instance, and the assembly in PlatoonScript writes those offsets
// out: word 11 is 44(%ecx), 13 is 52(%ecx) and 14 is 56(%ecx). A word moved here has to be moved
// there too.
constexpr u32 kStepsWord = 11;
constexpr u32 kCreatedWord = 13;
// State 0 disposes of the platoon once word 14 is set.
constexpr u32 kDisposeWord = 14;

// Arguments beyond the sixth are 0.
std::string NativeCaller(int n, int native, int arguments) {
  std::string text = "function_" + std::to_string(n) + ":\n";
  const int passed = arguments < 6 ? arguments : 6;
  // Arguments are pushed from last to first, so the zeros for those beyond the sixth go first.
  for (int i = passed; i < arguments; ++i) text += "  pushl $0\n";
  // The offset stays the same for all pushes, since each push lowers the stack pointer by 4 and
  // thereby brings the previous argument to it. With seven arguments one zero has been pushed, and
  // 32(%esp) is the sixth argument, which lay at 28(%esp) on entry.
  const int from = 4 + 4 * passed + 4 * (arguments - passed);
  for (int i = 0; i < passed; ++i) text += "  pushl " + std::to_string(from) + "(%esp)\n";
  text += "  call native_" + std::to_string(native) + "\n";
  // The function removes its own arguments, the instance and six words, which makes 28 bytes
  // however many the native took.
  return text + "  ret $" + std::to_string(4 + 4 * 6) + "\n";
}

struct NativeCall {
  int function;
  int native;
  int arguments;  // the handle included
};
// The table is read twice: PlatoonScript assembles one caller function for each row, and Call
// looks the row up by the native's number. A native that a test wants to call therefore needs just
// a row here. The caller functions are numbered from 140, clear of the order functions, which end
// at 52.
constexpr NativeCall kCalls[] = {
    {140, 464, 3}, {141, 465, 1}, {142, 466, 1}, {143, 467, 1}, {144, 476, 6}, {145, 477, 1},
    {146, 478, 2}, {147, 480, 2}, {148, 481, 2}, {149, 482, 3}, {150, 483, 3}, {151, 484, 3},
    {152, 485, 2}, {153, 486, 2}, {154, 487, 2}, {155, 488, 2}, {156, 489, 4}, {157, 490, 2},
    {158, 491, 1}, {159, 492, 1}, {160, 493, 2}, {161, 494, 6}, {162, 495, 2}, {163, 496, 2},
    {164, 1239, 7}, {165, 1240, 2}, {166, 1241, 1}, {167, 509, 2},
};

// Assembles the script the platoons run. State 0 counts its steps and, once asked to, hands the
// word 12 bytes before the instance data to native 492. Function 3 counts in the instance, but
// function 4 counts in the class's data image, because the tests read that count after the
// instance is gone.
std::string PlatoonScript() {
  std::string text = R"(
  .set instance_size, 64
  .data
function_four_calls:
  .long 0
  .text
  nop
state_0:
  movl 4(%esp), %ecx
  incl 44(%ecx)
  cmpl $0, 56(%ecx)
  je keep
  pushl -12(%ecx)
  call native_492
keep:
  xorl %eax, %eax
  ret $4
function_3:
  movl 4(%esp), %ecx
  incl 52(%ecx)
  xorl %eax, %eax
  ret $4
function_4:
  incl function_four_calls
  xorl %eax, %eax
  ret $4
function_1:
  movl 4(%esp), %ecx
  leal 44(%ecx), %eax
  pushl %eax
  call native_8
  xorl %eax, %eax
  ret $4
)";
  // The second number is how many words the order function stores from word 2 on. It has to agree
  // with the arguments the order test expects for the same command: 3 for command 7, 6 for command
  // 29.
  text += StoringFunction(5, 0) + StoringFunction(16, 1) + StoringFunction(8, 1) +
          StoringFunction(10, 1) + StoringFunction(7, 3) +
          StoringFunction(52, 4) + StoringFunction(28, 5) +
          StoringFunction(29, 6);
  for (const NativeCall& call : kCalls) text += NativeCaller(call.function, call.native, call.arguments);
  return text;
}

// The default platoon script of a computer player.
fixture::Guid DefaultComputerPlatoonGuid() {
  // The key is asked of the same selection the game code uses, so a script mounted under it is the
  // one that creation falls back to.
  u8 key[kUnitScriptKeySize] = {};
  SelectUnitScriptKey(kClassPlatoon, 0, key, 0);
  fixture::Guid guid;
  std::memcpy(guid.data(), key, guid.size());
  return guid;
}

class PlatoonScriptUnit : public COwnedObject {
 public:
  // The class id is what makes this plain owned object a unit to the code that asks; the loading
  // test registers the type under the same id.
  u32 GetClassId() const override { return kClassUnit; }
};

// Mounts one script under several ids, installs the platoon natives and keeps two players, of
// which the owner has the platoons. Units made by Unit are released in TearDown. Platoons made by
// Scripted belong to the test that asked for them, which has to release them itself.
class PlatoonScriptTest : public CommandableTest {
 protected:
  std::string ScriptText() const override { return PlatoonScript(); }
  void SetUp() override {
    CommandableTest::SetUp();
    // The natives are installed before they are bound and before the first platoon script is
    // started.
    ASSERT_TRUE(InstallPlatoonNatives());
    ASSERT_TRUE(BindScriptNatives());
    LoadRecords(kClassOwnedObject, {UnitRecord("Tank"), UnitRecord("Plat")});
    // All four scripts share these bytes and differ in name, id and the number after the bytes.
    // Orders has 7 there where the others have 12, and the tests expect it to be refused as a
    // platoon script.
    const std::vector<u8> bytes = Assemble(PlatoonScript());
    archive->Mount({{"Scripts\\Units\\Leader.ubx", bytes, 12, 3},
                    {"Scripts\\Units\\Second.ubx", bytes, 12, 5},
                    {"Scripts\\Units\\Orders.ubx", bytes, 7, 4},
                    {"Scripts\\Units\\Fallback.ubx", bytes, 12, 6, "", DefaultComputerPlatoonGuid()}});
    owner.iffNumber = 1;
    other.iffNumber = 2;
    // Holds the script class for the whole test, so that its data image can still be read after
    // the last instance has been destroyed.
    code = GetScriptCodeById(IdOf(3));
    ASSERT_NE(code, nullptr);
  }
  void TearDown() override {
    // Gives back the reference that Unit kept for each entry, before the owner drops its links and
    // the natives go.
    for (CGeneric* unit : units) unit->Release();
    owner.ReleaseLinks();
    // The loading test gives the class back early and sets this to null.
    if (code) code->Release();
    UninstallPlatoonNatives();
    CommandableTest::TearDown();
  }

  PlatoonScriptUnit* Unit(i32 x, i32 y, CObjectOwner* player = nullptr) {
    auto* unit = Make<PlatoonScriptUnit>("Tank");
    // The cell goes into the high byte and 128 is the middle of it: cell 6 becomes 6 x 256 + 128 =
    // 1664.
    unit->position.x = u16(x << 8 | 128);
    unit->position.y = u16(y << 8 | 128);
    unit->player = player ? player : &owner;
    // Units of the other player are kept out of this list, which belongs to the owner alone.
    if (unit->player == &owner) AddToObjectList(owner.units, unit);
    units.push_back(unit);
    return unit;
  }
  // A platoon of the owner running the script of the id (the test's by default).
  CPlatoon* Scripted(CInt4 id = IdOf(3)) {
    // The reference made here goes to the caller and is not entered in units, so TearDown does not
    // release it.
    auto* platoon = Make<CPlatoon>("Plat");
    platoon->SetPlayer(&owner);
    EXPECT_EQ(platoon->SetScript(id), 1);
    return platoon;
  }
  static u32 Handle(CObjectBase* object) { return ScriptObjectHandle(ScriptMachine(), object); }
  static u32 PlayerHandle(CPlayer* player) {
    // Registered through its CSerializable base, as the handle table is given a pointer to that
    // part of the player.
    return ScriptMachine().Handles().Register(static_cast<CSerializable*>(player));
  }
  bool Ticks(CGeneric* object) const {
    // The list may not exist yet, which counts as not ticking.
    for (i32 i = 0; owner.tickList && i < owner.tickList->GetSize(); ++i)
      if ((*owner.tickList)[i].Get() == object) return true;
    return false;
  }
  static u32 Word(CPlatoon& platoon, u32 i) { return platoon.GetScriptInstance()->ReadDataWord(i); }
  // Of the test's platoon script class.
  u32 FunctionFourCalls() const {
    u32 value = 0;
    // The counter is the first word of the script's data, so it sits right at the data base. Tests
    // compare it with an earlier reading and do not rely on it starting at 0.
    EXPECT_TRUE(ScriptMachine().Memory().HostRead(code->DataBase(), &value, 4));
    return value;
  }
  // Calls native through its caller function of this platoon's script.
  u32 Call(CPlatoon& platoon, int native, std::vector<u32> args = {}) {
    for (const NativeCall& call : kCalls)
      if (call.native == native) {
        // Missing arguments become 0 and a seventh is dropped. Native 1239 is the one row with
        // seven, and its caller function supplies 0 for the last.
        args.resize(6);
        // The platoon lends its script to make the call; which object the native works on is
        // decided by the handle in the first argument.
        return platoon.GetScriptInstance()->CallFunction6(u32(call.function), args[0], args[1],
                                                          args[2], args[3], args[4], args[5]);
      }
    // A native without a row in kCalls fails the test, instead of passing for one that answered 0.
    ADD_FAILURE() << "no caller of " << native;
    return 0;
  }

  CPlayer owner;
  CPlayer other;
  std::vector<CGeneric*> units;
  CScriptCode* code = nullptr;
};

// Scripts call natives by number, so a row that slips to another index would make them call a
// different function. The name alone would not show this for 1239 to 1241, which share one.
TEST_F(PlatoonScriptTest, NativesSitAtTheirNumbers) {
  struct Row {
    i32 index;
    const char* name;
  } rows[] = {
      {464, "GetPlatoonDistanceTo"}, {465, "GetPlatoonLevel"}, {466, "GetPlatoonY"},
      {467, "GetPlatoonX"}, {474, "RotatePlatoonCounterClockwise"}, {475, "RotatePlatoonClockwise"},
      {476, "MovePlatoon"}, {477, "IsPlatoonMoving"}, {478, "RotatePlatoonFormation"},
      {479, "UpdatePlatoonOffsets"}, {480, "GetMemberValue"}, {481, "GetMemberValueAt"},
      {482, "SetMemberValue"}, {483, "SetMemberValueAt"}, {484, "SetPlatoonFlag"},
      {485, "IsPlatoonMember"}, {486, "SetPlatoonLeader"}, {487, "GetMemberOffsetY"},
      {488, "GetMemberOffsetX"}, {489, "SetMemberOffset"}, {490, "GetPlatoonMember"},
      {491, "GetPlatoonSize"}, {492, "DisposePlatoon"}, {493, "SetPlatoonScript"},
      {494, "AddUnitsInAreaToPlatoon"}, {495, "RemoveUnitFromPlatoon"}, {496, "AddUnitToPlatoon"},
      {497, "GetAreaMaxY"}, {498, "GetAreaMaxX"}, {499, "GetAreaMinY"}, {500, "GetUnitValue36"},
      {501, "GetUnitValue37"}, {502, "GetWorldMaxX"}, {503, "GetWorldMinY"}, {504, "GetWorldMinX"},
      {505, "CanSee"}, {506, "QueryUnit15"}, {507, "QueryUnit16"}, {508, "QueryUnit17"},
      {509, "AdvanceOrders"}, {1239, "CreatePlatoon"}, {1240, "CreatePlatoon"},
      {1241, "CreatePlatoon"},
  };
  const std::span<const NativeRow> table = NativeRows();
  for (const Row& row : rows) {
    // Stops the test here, as the next line would read past the end of the table.
    ASSERT_LT(std::size_t(row.index), table.size());
    EXPECT_STREQ(table[std::size_t(row.index)].name, row.name) << row.index;
    EXPECT_TRUE(HasOwnBody(row.index)) << row.index;
  }
}

TEST_F(PlatoonScriptTest, ScriptNamesStayInTheUnitsFolder) {
  // The longest name allowed, tried below with one letter more to pin the limit from both sides.
  const std::string longest(kMaxPlatoonScriptName, 'a');
  struct Case {
    std::string name;
    bool accepted;
  } cases[] = {{"Leader", true}, {longest, true}, {longest + "a", false}, {"", false},
               {"..\\x", false}, {"a/b", false}, {"a\\b", false}, {"C:x", false},
               {"a..b", false}};
  for (const Case& c : cases) EXPECT_EQ(IsPlatoonScriptName(c.name.c_str()), c.accepted) << c.name;
  EXPECT_FALSE(IsPlatoonScriptName(nullptr));
  EXPECT_EQ(PlatoonScriptIdOfName("Leader"), IdOf(3));
  EXPECT_EQ(PlatoonScriptIdOfName("Nope"), CInt4{});
  // Followed as a path this would lead back to the Leader script that does exist, and it is still
  // refused because of its separators and dots.
  EXPECT_EQ(PlatoonScriptIdOfName("..\\Units\\Leader"), CInt4{});
}

TEST_F(PlatoonScriptTest, CreatePlatoonRunsTheNamedScriptOrTheDefault) {
  // This platoon is there to lend its script to the calls; it is not among the ones being checked.
  CPlatoon* caller = Scripted();
  // Stands inside the area used further down, while the next unit at (20, 20) stands outside it.
  PlatoonScriptUnit* inside = Unit(6, 9);
  Unit(20, 20);
  const u32 name = ScriptMachine().NewText("Leader");
  struct Case {
    const char* text;  // null: the form without a name
    CInt4 script;
  } cases[] = {{"Leader", IdOf(3)},   {"Nope", CInt4::FromBytes(DefaultComputerPlatoonGuid().data())},
               {"..\\x", CInt4::FromBytes(DefaultComputerPlatoonGuid().data())},
               {"a/b", CInt4::FromBytes(DefaultComputerPlatoonGuid().data())},
               {"Orders", CInt4::FromBytes(DefaultComputerPlatoonGuid().data())},
               {nullptr, CInt4::FromBytes(DefaultComputerPlatoonGuid().data())}};
  for (const Case& c : cases) {
    // A null text selects native 1241, which takes no name, and there is then nothing to free at
    // the end of the loop.
    const u32 text = c.text ? ScriptMachine().NewText(c.text) : 0;
    const u32 handle = c.text ? Call(*caller, 1240, {PlayerHandle(&owner), text})
                              : Call(*caller, 1241, {PlayerHandle(&owner)});
    auto* made = AsPlatoon(dynamic_cast<CGeneric*>(ResolveScriptObject(ScriptMachine(), handle)));
    ASSERT_NE(made, nullptr) << (c.text ? c.text : "(none)");
    // An unknown name, a refused name, a script of the wrong kind and no name at all end with the
    // same default script, so creation does not fail over the name.
    EXPECT_EQ(made->GetScriptId(), c.script) << (c.text ? c.text : "(none)");
    EXPECT_EQ(Word(*made, kCreatedWord), 1u) << "function 3 ran";
    EXPECT_EQ(made->GetPlatoonFlags(), kPlatoonScripted);
    EXPECT_EQ(made->GetPlayer(), &owner);
    // The test must not release this platoon: the one reference belongs to the player and goes
    // when the owner drops its links in TearDown.
    EXPECT_EQ(made->GetRefCount(), 1u) << "the player's tick list holds it";
    EXPECT_TRUE(Ticks(made));
    EXPECT_EQ(made->GetMemberCount(), 0);
    if (text) ScriptMachine().FreeText(text);
  }
  // The corners of the area are (10, 12) and (5, 8), so the unit at (6, 9) joins and the one at
  // (20, 20) does not.
  const u32 handle = Call(*caller, 1239, {PlayerHandle(&owner), name, 10, 12, 5, 8, 0});
  auto* inArea = AsPlatoon(dynamic_cast<CGeneric*>(ResolveScriptObject(ScriptMachine(), handle)));
  ASSERT_NE(inArea, nullptr);
  EXPECT_EQ(inArea->GetMemberCount(), 1);
  EXPECT_EQ(inArea->GetMember(0), inside);

  // A tick runs a step of the script of a platoon with members.
  const u32 steps = Word(*inArea, kStepsWord);
  EXPECT_EQ(inArea->Tick(0), 1);
  EXPECT_EQ(Word(*inArea, kStepsWord), steps + 1);
  EXPECT_EQ(Call(*caller, 1241, {0}), 0u) << "no player, no platoon";
  ScriptMachine().FreeText(name);
  caller->Release();
}

TEST_F(PlatoonScriptTest, OrdersReachTheFunctionOfTheirCommandWithArgumentsByKind) {
  CPlatoon* platoon = Scripted();
  PlatoonScriptUnit* target = Unit(3, 3);
  struct Case {
    u16 command;
    u8 bytes[6];
    i32 record;
    // What arrives depends on the command. The byte 0xFE is extended with its sign for command 16
    // but not for 8, command 10 gets the handle of its target, and 28 gets four bytes followed by
    // the record id. Bytes beyond a command's arguments are left out, as the fourth byte of
    // command 7 shows.
    std::vector<u32> received;  // words 2..
  } cases[] = {
      {5, {9}, -1, {}},
      {16, {0xFE}, -1, {0xFFFFFFFE}},
      {8, {0xFE}, -1, {0xFE}},
      {10, {}, -1, {Handle(target)}},
      {7, {1, 2, 3, 4}, -1, {1, 2, 3}},
      {52, {1, 2, 3, 4, 5}, -1, {1, 2, 3, 4}},
      {28, {1, 2, 3, 4, 5}, 77, {1, 2, 3, 4, 77}},
      {29, {1, 2, 3, 4, 5, 6}, -1, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    CObjectRef<COrder> order;
    order.Attach(MakeOrder(c.command, {c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3], c.bytes[4],
                                       c.bytes[5]}));
    order->firstRecordId = c.record;
    order->SetTarget(target);
    // Clears words 2 to 7, so that nothing stored for the previous command can pass for an
    // argument of this one.
    for (u32 i = 0; i < 6; ++i) platoon->GetScriptInstance()->WriteDataWord(2 + i, 0);
    // The order function answers with this word, and 1 accepts the order, which then stays the
    // current one.
    platoon->GetScriptInstance()->WriteDataWord(kOrderAnswerWord, 1);
    const u32 calls = Word(*platoon, kOrderCallsWord);
    // Cleared so that the check below sees what this order did. Of the commands tried, 8 and 16
    // set it, the two with a single byte as argument.
    platoon->flags &= ~kFlagScriptArgument;
    EXPECT_EQ(platoon->BeginOrder(order.Get()), 1) << c.command;
    EXPECT_EQ(platoon->GetCurrentOrder(), order.Get()) << c.command;
    EXPECT_EQ(Word(*platoon, kOrderCallsWord), calls + 1) << c.command;
    for (std::size_t i = 0; i < c.received.size(); ++i)
      EXPECT_EQ(Word(*platoon, u32(2 + i)), c.received[i]) << c.command << " word " << 2 + i;
    EXPECT_EQ((platoon->flags & kFlagScriptArgument) != 0, c.command == 16 || c.command == 8)
        << c.command;
  }
  // The script ends the order through the unit-side native.
  Call(*platoon, 509, {Handle(platoon), 1});
  EXPECT_EQ(platoon->GetCurrentOrder(), nullptr);

  // These two commands are turned down before the script is asked: the answer is 0, no order
  // becomes current and the call counter does not move.
  for (u16 refused : {4, 136}) {
    CObjectRef<COrder> order;
    order.Attach(MakeOrder(refused, {}));
    const u32 calls = Word(*platoon, kOrderCallsWord);
    EXPECT_EQ(platoon->BeginOrder(order.Get()), 0);
    EXPECT_EQ(platoon->GetCurrentOrder(), nullptr) << refused;
    EXPECT_EQ(Word(*platoon, kOrderCallsWord), calls) << refused;
  }
  // Takes the script away while the platoon itself lives on.
  platoon->ReleaseLinks(0);
  CObjectRef<COrder> move;
  move.Attach(MakeOrder(7, {1, 2, 0}));
  EXPECT_EQ(platoon->BeginOrder(move.Get()), 0) << "without a script the order ends at once";
  EXPECT_EQ(platoon->GetCurrentOrder(), nullptr);
  platoon->Release();
}

TEST_F(PlatoonScriptTest, MemberNativesReadAndWriteTheEntries) {
  CPlatoon* platoon = Scripted();
  PlatoonScriptUnit* leader = Unit(10, 10);
  // One cell left of the leader and two below it, the offsets read back further down.
  PlatoonScriptUnit* left = Unit(9, 12);
  PlatoonScriptUnit* stranger = Unit(11, 10, &other);
  // The first unit to join gets index 0, the leader's place, and the position natives answer with
  // its cell.
  leader->SetPlatoon(platoon, 1);
  Call(*platoon, 496, {Handle(platoon), Handle(left)});
  Call(*platoon, 496, {Handle(platoon), Handle(stranger)});
  EXPECT_EQ(stranger->GetPlatoon(), nullptr) << "a unit of another player stays out";
  const u32 self = Handle(platoon);
  EXPECT_EQ(Call(*platoon, 491, {self}), 2u);
  EXPECT_EQ(Call(*platoon, 467, {self}), 10u);
  EXPECT_EQ(Call(*platoon, 466, {self}), 10u);
  EXPECT_EQ(Call(*platoon, 465, {self}), 0u);
  EXPECT_EQ(Call(*platoon, 464, {self, 14, 12}), 5u);
  EXPECT_EQ(Call(*platoon, 488, {self, 1}), 65535u) << "one cell left";
  EXPECT_EQ(Call(*platoon, 487, {self, 1}), 2u);
  // Offsets come back as unsigned 16-bit numbers, so -1 was read as 65535 above and -3 will be
  // read as 65533.
  Call(*platoon, 489, {self, 1, u32(-3), 4});
  EXPECT_EQ(Call(*platoon, 488, {self, 1}), 65533u);
  EXPECT_EQ(Call(*platoon, 487, {self, 1}), 4u);
  EXPECT_EQ(Call(*platoon, 490, {self, 1}), Handle(left));
  // With two members the valid indices are 0 and 1, so this tries one below and one above. Reading
  // answers 0, and writing must leave the entries alone.
  for (u32 outside : {u32(-1), 2u}) {
    EXPECT_EQ(Call(*platoon, 490, {self, outside}), 0u);
    EXPECT_EQ(Call(*platoon, 481, {self, outside}), 0u);
    Call(*platoon, 483, {self, outside, 5});
  }
  // Natives 482 and 480 find the entry by the unit's handle, 483 and 481 by its index.
  Call(*platoon, 482, {self, Handle(left), 41});
  Call(*platoon, 483, {self, 0, 42});
  EXPECT_EQ(Call(*platoon, 480, {self, Handle(left)}), 41u);
  EXPECT_EQ(Call(*platoon, 481, {self, 0}), 42u);
  EXPECT_EQ(Call(*platoon, 480, {self, Handle(stranger)}), 0u);
  EXPECT_EQ(Call(*platoon, 485, {self, Handle(left)}), 1u);
  EXPECT_EQ(Call(*platoon, 485, {self, Handle(stranger)}), 0u);

  struct Flag {
    u32 flags, on, after;
  } flagCases[] = {{0xFF, 1, 0x41}, {0, 1, 0x41}, {0xBF, 0, 0x41}, {0x40, 0, 0x01}};
  for (const Flag& f : flagCases) {
    Call(*platoon, 484, {self, f.flags, f.on});
    EXPECT_EQ(platoon->GetPlatoonFlags(), f.after) << std::hex << f.flags << " " << f.on;
  }

  // One member with this flag is enough for the platoon to count as moving.
  left->flags |= kFlagUnitClassBit;
  EXPECT_EQ(Call(*platoon, 477, {self}), 1u);
  left->flags &= ~kFlagUnitClassBit;
  EXPECT_EQ(Call(*platoon, 477, {self}), 0u);
  Call(*platoon, 486, {self, 1});
  EXPECT_EQ(platoon->GetMember(0), left);
  // Removing a unit that is no member must not disturb the others; the count of 1 below comes from
  // the next call.
  Call(*platoon, 495, {self, Handle(stranger)});
  Call(*platoon, 495, {self, Handle(left)});
  EXPECT_EQ(platoon->GetMemberCount(), 1);
  EXPECT_EQ(left->GetPlatoon(), nullptr);
  // The stranger at (11, 10) lies in the area too, but belongs to the other player and is not
  // counted.
  EXPECT_EQ(Call(*platoon, 494, {self, 0, 0, 40, 40, 0}), 2u) << "the owner's units of the area";

  // A null or foreign receiver answers nothing.
  EXPECT_EQ(Call(*platoon, 491, {0}), 0u);
  // The handle is a real one, but of a unit and not of a platoon.
  EXPECT_EQ(Call(*platoon, 491, {Handle(leader)}), 0u);
  EXPECT_EQ(Call(*platoon, 488, {0, 1}), 0u);
  for (i32 i = 0; i < platoon->GetMemberCount(); ++i) platoon->GetMember(i)->SetPlatoon(nullptr, 1);
  platoon->Release();
}

TEST_F(PlatoonScriptTest, TheScriptHearsFunctionFourOnceAndNeverAfterItsRelease) {
  const u32 before = FunctionFourCalls();
  CPlatoon* released = Scripted();
  // Drops the script without running function 4, unlike the destructor of a platoon that still has
  // one.
  released->ReleaseLinks(0);
  EXPECT_EQ(released->GetScriptInstance(), nullptr);
  EXPECT_EQ(FunctionFourCalls(), before) << "a release skips function 4";
  released->Release();
  EXPECT_EQ(FunctionFourCalls(), before) << "nor does the destructor call it on nothing";

  CPlatoon* destroyed = Scripted();
  destroyed->Release();
  EXPECT_EQ(FunctionFourCalls(), before + 1);

  // Another script: the old one hears function 4, the new one function 3; the same script
  // keeps its instance and variables.
  CPlatoon* replaced = Scripted();
  CScriptInstance* first = replaced->GetScriptInstance();
  // A mark in the old instance: if naming the same script started a new one, this 7 would be lost.
  first->WriteDataWord(kStepsWord, 7);
  const u32 self = Handle(replaced);
  const u32 same = ScriptMachine().NewText("Leader");
  Call(*replaced, 493, {self, same});
  EXPECT_EQ(replaced->GetScriptInstance(), first);
  EXPECT_EQ(Word(*replaced, kStepsWord), 7u);
  // An unknown name, a refused name and a script of the wrong kind leave the running script in
  // place, with no fall back to the default as there is at creation.
  for (const char* refused : {"Nope", "a/b", "Orders"}) {
    const u32 text = ScriptMachine().NewText(refused);
    Call(*replaced, 493, {self, text});
    EXPECT_EQ(replaced->GetScriptId(), IdOf(3)) << refused;
    ScriptMachine().FreeText(text);
  }
  EXPECT_EQ(FunctionFourCalls(), before + 1);
  const u32 second = ScriptMachine().NewText("Second");
  Call(*replaced, 493, {self, second});
  EXPECT_EQ(replaced->GetScriptId(), IdOf(5));
  EXPECT_EQ(Word(*replaced, kCreatedWord), 1u);
  // One more than above: the replaced script heard its end, while the repeated name and the
  // refusals added nothing.
  EXPECT_EQ(FunctionFourCalls(), before + 2);
  EXPECT_TRUE(replaced->flags & (1u << 8));
  ScriptMachine().FreeText(same);
  ScriptMachine().FreeText(second);
  replaced->Release();
  // The platoon ends with the Second script, whose function 4 counts in its own data image. The
  // counter read here belongs to Leader and stays as it was.
  EXPECT_EQ(FunctionFourCalls(), before + 2) << "the second class counts its own";
}

TEST_F(PlatoonScriptTest, AScriptThatDisposesOfItsPlatoonEndsItSafely) {
  CPlatoon* platoon = Scripted();
  platoon->flags |= kFlagInitialized | kFlagActive;
  // A tick runs the script of a platoon with members, so without these units the request below
  // would not be noticed.
  Unit(4, 4)->SetPlatoon(platoon, 1);
  Unit(5, 4)->SetPlatoon(platoon, 1);
  // State 0 sees this word during the tick and calls native 492 on its own platoon, which loses
  // script and members while that script is still running. The reference held by the test keeps
  // the object alive for the checks.
  platoon->GetScriptInstance()->WriteDataWord(kDisposeWord, 1);
  EXPECT_EQ(platoon->Tick(0), 0) << "removed: the player drops it";
  EXPECT_FALSE(platoon->IsActive());
  EXPECT_EQ(platoon->GetScriptInstance(), nullptr);
  EXPECT_EQ(platoon->GetMemberCount(), 0);
  platoon->Release();
  for (CGeneric* unit : units) EXPECT_EQ(AsOwnedObject(unit)->GetPlatoon(), nullptr);
}

TEST_F(PlatoonScriptTest, ARemovedWorldTakesTheOrderAimedThereAndTellsTheScript) {
  CLevel elsewhere;
  worlds[0] = &level;
  worlds[1] = &elsewhere;
  // A player's world decides where its units count as being: the owner's are in level, the other
  // player's in elsewhere.
  owner.SetWorld(&level, 0);
  other.SetWorld(&elsewhere, 0);
  CPlatoon* platoon = Scripted();
  PlatoonScriptUnit* stays = Unit(4, 4, &other);
  // Joined directly, because native 496 would turn down a unit of another player. In spite of its
  // name, this is the member that leaves first.
  stays->SetPlatoon(platoon, 1);
  Unit(5, 4)->SetPlatoon(platoon, 1);
  CObjectRef<COrder> order;
  order.Attach(MakeOrder(10, {}));
  // The target belongs to the owner and so lives in level, which is why the order survives the
  // removal of the other world.
  order->SetTarget(Unit(9, 9));
  platoon->GetScriptInstance()->WriteDataWord(kOrderAnswerWord, 1);
  ASSERT_EQ(platoon->BeginOrder(order.Get()), 1);
  const u32 before = FunctionFourCalls();

  platoon->ReleaseLinksToWorld(&elsewhere);
  EXPECT_EQ(platoon->GetCurrentOrder(), order.Get()) << "its target lives elsewhere";
  EXPECT_EQ(platoon->GetMemberCount(), 1);
  EXPECT_EQ(stays->GetPlatoon(), nullptr);
  // Function 4 is called for a removed world as well, while the platoon keeps its script: the
  // second removal below adds one more.
  EXPECT_EQ(FunctionFourCalls(), before + 1);
  platoon->ReleaseLinksToWorld(&level);
  EXPECT_EQ(platoon->GetCurrentOrder(), nullptr);
  EXPECT_EQ(platoon->GetMemberCount(), 0);
  EXPECT_EQ(FunctionFourCalls(), before + 2);
  platoon->Release();
  // These pointers are global, and elsewhere is a local that ends with this test.
  worlds[0] = worlds[1] = nullptr;
}

TEST_F(PlatoonScriptTest, ALoadedPlatoonRunsOnLikeTheOneItWasSavedFrom) {
  ScopedClasses classes;
  // The reader creates objects by class id, so the three classes found in the stream have to be
  // registered before loading.
  classes.Add<PlatoonScriptUnit>(kClassUnit).Add<CPlatoon>(kClassPlatoon).Add<COrder>(
      kClassOrder, &CreatePooledOrder);
  CPlatoon* platoon = Scripted();
  // Each object is held by what the stream holds it with alone, so the loaded copy counts the
  // same holders.
  code->Release();
  // Null keeps TearDown from releasing the class a second time.
  code = nullptr;
  for (i32 i = 0; i < 3; ++i) {
    auto* unit = Make<PlatoonScriptUnit>("Tank");
    unit->position.x = u16((10 + i) << 8 | 128);
    unit->position.y = u16((10 - i) << 8 | 128);
    unit->SetPlatoon(platoon, 1);
    // From here on the platoon alone holds the unit. It is not entered in units either, so
    // TearDown does not touch it.
    unit->Release();
    platoon->GetMemberEntry(i)->value = u32(100 + i);
    platoon->GetMemberEntry(i)->extraValue = u32(7 * i);
  }
  // Swaps the entries 2 and 0: the values 100, 101, 102 become 102, 101, 100, and the loaded
  // platoon is expected to hold 100 in entry 2.
  platoon->MakeLeader(2);
  platoon->SetScriptFlag(true);
  platoon->GetScriptInstance()->WriteDataWord(kStepsWord, 5);
  CObjectRef<COrder> order;
  order.Attach(MakeOrder(7, {4, 5, 0}));
  platoon->GetScriptInstance()->WriteDataWord(kOrderAnswerWord, 1);
  ASSERT_EQ(platoon->BeginOrder(order.Get()), 1);
  // The platoon keeps its own reference, so the order too has a single holder when it is saved.
  order.Release();
  // Detached before saving, so that the player is not drawn into the stream.
  platoon->SetPlayer(nullptr);

  const std::vector<u8> bytes = SaveObject(platoon);
  // The stream reads from a buffer it can change, so it gets a copy and the saved bytes stay as
  // they were for the comparison.
  std::vector<u8> copy = bytes;
  u8* buffer = copy.data();
  u32 size = u32(copy.size());
  CPlatoon* loaded = nullptr;
  {
    CArchiveStream in(new CMemoryStream(&buffer, &size, kModeRead));
    loaded = ReadObjectAs<CPlatoon>(in, kClassPlatoon);
    ASSERT_EQ(in.GetState(), kStreamGood);
  }
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(SaveObject(loaded), bytes);
  ASSERT_EQ(loaded->GetMemberCount(), 3);
  EXPECT_EQ(loaded->GetMemberEntry(2)->value, 100u);
  EXPECT_EQ(loaded->GetMember(0)->GetPlatoon(), loaded);
  ASSERT_NE(loaded->GetCurrentOrder(), nullptr);
  EXPECT_EQ(loaded->GetCurrentOrder()->firstPoint[1], 5);

  for (i32 tick = 0; tick < 100; ++tick) {
    platoon->Tick(0);
    loaded->Tick(0);
  }
  // The count was saved at 5 and grows by one a tick, so 100 ticks bring it to 105. Starting over
  // after the load would give 100.
  EXPECT_EQ(Word(*loaded, kStepsWord), 105u);
  // Compares the whole state after the run, which also catches a difference that the first save
  // did not show.
  EXPECT_EQ(SaveObject(loaded), SaveObject(platoon));
  platoon->Release();
  loaded->Release();
}

}  // namespace
