// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <gtest/gtest.h>

#include <string>

#include "commandable_fixture.h"
#include "objects/command_entries.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"

namespace {

using namespace testing_support;

// Function 3 counts its runs in word 2; function 4 leaves a text on the unit through the
// script-text native, so the replaced instance is seen to have been told.
const char* const kChangingScript = R"(
  .set instance_size, 16
  .data
replaced:
  .asciz "replaced"
  .text
  nop
function_3:
  movl 4(%esp), %ecx
  incl 8(%ecx)
  xorl %eax, %eax
  ret $4
function_4:
  movl 4(%esp), %ecx
  movl -12(%ecx), %eax
  pushl $replaced
  pushl %eax
  call native_119
  xorl %eax, %eax
  ret $4
function_5:
  movl 4(%esp), %ecx
  movl -12(%ecx), %eax
  pushl %eax
  call native_118
  ret $4
)";

// A unit without weapons: it takes the scripts tagged 7.
class PlainUnit : public RecordingUnit {
 public:
  // The class id decides which script tags fit: this one accepts tag 7 and refuses tag 2, which
  // the change test relies on.
  u32 GetClassId() const override { return kClassUnit; }
};

class UnitScriptTest : public CommandableTest {
 protected:
  std::string ScriptText() const override { return kChangingScript; }
  // Replaces the fixture's archive with three files holding the same assembled bytes. They differ
  // in the number that must suit the unit (7 or 2) and in the last number, the one IdOf turns into
  // a script id: First is 1, Second 2, Armed 3.
  void MountScript() {
    const std::vector<u8> script = Assemble(kChangingScript);
    archive.reset();  // its teardown empties the file system, so it goes first
    // A plain assignment would build the new archive before destroying the old one, and the old
    // teardown would then empty what had just been mounted.
    archive = std::make_unique<ScriptArchive>(std::vector<script_testing::ScriptFile>{
        {"Scripts\\Units\\First.ubx", script, 7, 1, ""},
        {"Scripts\\Units\\Second.ubx", script, 7, 2, ""},
        {"Scripts\\Units\\Armed.ubx", script, 2, 3, ""},
    });
  }
  // Mounting comes after the base set-up, so the three-file archive is in place when a test body
  // makes its unit.
  void SetUp() override {
    CommandableTest::SetUp();
    MountScript();
  }
};

// Follows ChangeScript through its three outcomes: 1 with nothing restarted for the running
// script, 0 with nothing touched for an unsuitable or unknown one, and 1 with a fresh instance
// otherwise.
TEST_F(UnitScriptTest, ChangingTheScriptTellsTheOldOneAndStartsTheNewOne) {
  PlainUnit* unit = MakeUnit<PlainUnit>();
  CScriptInstance* first = unit->GetScriptInstance();
  EXPECT_EQ(unit->ChangeScript(IdOf(1)), 1) << "the running script";
  EXPECT_EQ(unit->GetScriptInstance(), first) << "is not restarted";

  EXPECT_EQ(unit->ChangeScript(IdOf(3)), 0) << "a script for armed units";
  EXPECT_EQ(unit->ChangeScript(CInt4{}), 0);
  EXPECT_EQ(unit->ChangeScript(IdOf(99)), 0) << "a script nobody has";
  EXPECT_EQ(unit->GetScriptInstance(), first);

  // Gives the unit a command first, so that the change below has something to stop.
  unit->SetCommandAtCell(9, 1, 2, 0);
  EXPECT_EQ(unit->ChangeScript(IdOf(2)), 1);
  EXPECT_EQ(unit->GetScriptId(), IdOf(2));
  // Function 3 increments the dword at byte 8 of the instance data, which is word 8 / 4 = 2. The
  // instance has 16 bytes, words 0 to 3, and a fresh one that ran the function once reads 1.
  EXPECT_EQ(unit->GetScriptInstance()->ReadDataWord(2), 1u) << "function 3 ran once";
  EXPECT_EQ(std::u16string(unit->GetScriptText()), u"replaced") << "function 4 of the old one";
  EXPECT_FALSE(unit->HasCommand()) << "the command stops";
  EXPECT_NE(unit->flags & kFlagCommandStopped, 0u);
  EXPECT_EQ(unit->lightsMode, 1);
  unit->Release();
}

// Function 5 passes the unit, found 12 bytes before the instance data, to native 118 and returns
// the result unchanged in eax. So the test sees the address the native handed out.
TEST_F(UnitScriptTest, TheScriptTextTravelsBothWaysAsEightBitText) {
  RecordingUnit* unit = MakeUnit();
  unit->SetScriptText("north gate");
  const u32 text = unit->GetScriptInstance()->CallFunction(5);
  ASSERT_NE(text, 0u);
  char copy[32] = {};
  // The result is an address inside the script machine, so it is read through ReadText and not
  // used as a pointer. The buffer's 32 bytes hold the ten characters and the terminator.
  ASSERT_TRUE(ScriptMachine().ReadText(text, copy, sizeof(copy)));
  EXPECT_STREQ(copy, "north gate");
  const u32 again = unit->GetScriptInstance()->CallFunction(5);
  EXPECT_EQ(again, text) << "the previous copy is taken back first, so the heap does not fill";
  unit->Release();
}

// A mission host whose game rectangle is an open field, so the test can set the edges before
// handing it to the world.
class GameRectHost : public CMissionScriptHost {
 public:
  CGameRect GetGameRect() const override { return rect; }
  CGameRect rect;
};

// World index 0 leads the unit's edge queries to worlds[0], where the test puts its own level.
class WorldOwner : public CObjectOwner {
 public:
  i32 GetWorldIndex() const override { return 0; }
};

// The entry edges lie one cell further in than the border: 16 + 8 + 1 = 25 and 32 + 8 + 1 = 41 on
// the low side, 144 - 8 - 1 = 135 and 160 - 8 - 1 = 151 on the high side.
TEST_F(UnitScriptTest, EdgesComeFromTheOwnersWorldAndTheMissionsRectangle) {
  RecordingUnit* unit = MakeUnit();
  CLevel world;
  world.SetRectangle(16, 32, 144, 160);
  world.borderWidth = 8;
  // The worlds table is global and the level is a local variable, so the old entry must be put
  // back before the test ends, or the table would point at a dead object.
  CLevel* saved = worlds[0];
  worlds[0] = &world;
  WorldOwner owner;
  owner.iffNumber = 2;
  unit->player = &owner;

  EXPECT_EQ(unit->GetEntryMinX(), 25);
  EXPECT_EQ(unit->GetEntryMinY(), 41);
  EXPECT_EQ(unit->GetEntryMaxX(), 135);
  EXPECT_EQ(unit->GetEntryMaxY(), 151);
  EXPECT_EQ(unit->GetAreaMinX(), 25) << "without a game rectangle the area is the entry";
  EXPECT_EQ(unit->GetAreaMaxY(), 151);

  GameRectHost* host = new GameRectHost;
  // Left, top, right and bottom. Left and right are taken as they are, without the border: 40 and
  // 100. The top of 10 has no effect because the bottom is 0.
  host->rect = {40, 10, 100, 0};
  world.SetMissionHost(host);
  // The world holds its own reference, so the host stays alive after this release until
  // SetMissionHost(nullptr) lets it go.
  host->Release();
  EXPECT_EQ(unit->GetAreaMinX(), 40);
  EXPECT_EQ(unit->GetAreaMaxX(), 100);
  EXPECT_EQ(unit->GetAreaMinY(), 41) << "a bottom edge of 0 leaves top and bottom alone";
  EXPECT_EQ(unit->GetAreaMaxY(), 151);

  EXPECT_EQ(unit->IsCellVisible(20, 40, 0), 0) << "no block is marked";
  EXPECT_EQ(unit->IsCellKnown(200, 40, 0), 0) << "outside the world";
  EXPECT_EQ(unit->IsCellVisible(20, 40, 2), 0) << "no such level";

  // The host, the owner and the level are detached before the unit is released and the locals go
  // out of scope, so nothing keeps a pointer to them.
  world.SetMissionHost(nullptr);
  unit->player = nullptr;
  worlds[0] = saved;
  unit->Release();
}

// The distance is the larger offset plus half the smaller one, plus a quarter of the height: 256 +
// 96 + 32 = 384 in three dimensions and 352 flat.
TEST_F(UnitScriptTest, DistancesUseHeightOnlyOnTheSameLevel) {
  RecordingUnit* unit = MakeUnit();
  RecordingUnit* other = MakeUnit();
  unit->position = {0, 0, 0};
  other->position = {4 * 64, 3 * 64, 2 * 64};
  EXPECT_EQ(unit->FineDistance3DToObject(other), 4 * 64 + 3 * 64 / 2 + 2 * 64 / 4);
  EXPECT_EQ(unit->FineDistanceToObject(other), 4 * 64 + 3 * 64 / 2);
  // The level sits in the bits of z from 13 up, above the height. The height is still 128, but
  // with differing levels its quarter is left out and the result falls back to 352.
  other->position.z = u16((1u << 13) | (2 * 64));
  EXPECT_EQ(unit->FineDistance3DToObject(other), 4 * 64 + 3 * 64 / 2) << "another level";
  // Halving is whole-number division: 4 + 3 / 2 = 5.
  EXPECT_EQ(unit->CellDistanceToCell(3, 4), 4 + 3 / 2);
  // The most negative 32-bit number has no positive counterpart, so its magnitude cannot simply be
  // taken. The offset is limited to 1048576 instead.
  EXPECT_EQ(unit->CellDistanceToCell(i32(0x80000000), 0), (1 << 20))
      << "far-out coordinates are clamped, not overflowed";
  // A cell is 256 fine units wide, so the centre of cell (0, 0) is at (128, 128) and the distance
  // from the origin is 128 + 64 = 192.
  EXPECT_EQ(unit->FineDistanceToCell(0, 0), 128 + 128 / 2) << "to the cell's centre";
  EXPECT_EQ(unit->CellDistanceToObject(nullptr), 0);
  other->Release();
  unit->Release();
}

}  // namespace

namespace {

using namespace testing_support;

// Function 7 names itself through its option list (plain: one choice, extra value 55, flags
// 7); function 13 has a list with an empty name, so the panel never offers it.
const char* const kCommandScript = R"(
  .data
move_text:
  .asciz "Move"
move_hint:
  .asciz "Go there"
empty_text:
  .asciz ""
  .balign 4
options_7:
  .long 0, 0, 55, 7
  .long 12, move_text, move_hint
options_13:
  .long 0, 0, 0, 0
  .long 0, empty_text, empty_text
  .text
  nop
function_7:
  xorl %eax, %eax
  ret $16
function_13:
  xorl %eax, %eax
  ret $4
)";

class UnitCommandsTest : public CommandableTest {
 protected:
  std::string ScriptText() const override { return kCommandScript; }
};

// Collecting twice into one list must leave one entry for command 7, matched by its command
// number. Command 13 has a function but no name, so it stays out.
TEST_F(UnitCommandsTest, OnlyNamedCommandsOfTheScriptAreOffered) {
  RecordingUnit* unit = MakeUnit();
  CCommandEntryList list;
  unit->CollectCommands(&list);
  unit->CollectCommands(&list);
  ASSERT_EQ(list.GetSize(), 1) << "a second collection refreshes the entry";
  EXPECT_EQ(list[0].command, 7u);
  EXPECT_FALSE(list[0].optionText.IsEmpty());
  // Each of the three lowest flag bits sets one of these members to 1, so 7 gives a sum of 3.
  EXPECT_EQ(list[0].advancedOnly + list[0].hidden + list[0].available, 3u) << "flags 7";
  EXPECT_EQ(list[0].titleSkin, 55);
  EXPECT_EQ(list[0].hasOptions, 0u) << "no second option";

  struct Case {
    i32 command;
    i32 available;
  };
  // Command 13 is refused for its empty name; 8, 4 and 136 have no function in the script.
  for (const Case& c : {Case{7, 1}, Case{13, 0}, Case{8, 0}, Case{4, 0}, Case{136, 0}}) {
    EXPECT_EQ(unit->IsCommandAvailable(c.command), c.available) << c.command;
  }
  CNarrowString name;
  CNarrowString text;
  i32 value = 0;
  EXPECT_EQ(unit->GetCommandTexts(7, &name, &text, &value), 1);
  EXPECT_FALSE(name.IsEmpty());
  EXPECT_EQ(value, list[0].optionSkin) << "the picture the entry carries";
  EXPECT_EQ(unit->GetCommandTexts(13, &name, &text, &value), 0);
  unit->Release();
}


// Function 7 with two options, each with a picture (230 and 231), its choice in instance word
// 2, flags 7, value 7 and the title's picture 232.
const char* const kOptionScript = R"(
  .set instance_size, 16
  .data
on_text:
  .asciz "On"
off_text:
  .asciz "Off"
lights_text:
  .asciz "Lights"
hint:
  .asciz "Hint"
  .balign 4
picture_on:
  .long 230
picture_off:
  .long 231
sort_value:
  .long 7
options_7:
  .long 2, 8, 232, 7
  .long picture_on, on_text, hint
  .long picture_off, off_text, hint
  .long sort_value, lights_text, hint
  .text
  nop
function_7:
  xorl %eax, %eax
  ret $16
)";

class OptionCommandTest : public CommandableTest {
 protected:
  std::string ScriptText() const override { return kOptionScript; }
};

// The list's head reads: two options, choice at byte 8 of the instance, title picture 232, flags
// 7. The two option rows follow, then a title row in the same three-word form.
TEST_F(OptionCommandTest, TheEntryCarriesTheOptionListsWordsInTheirPlaces) {
  RecordingUnit* unit = MakeUnit();
  CCommandEntryList list;
  unit->CollectCommands(&list);
  ASSERT_EQ(list.GetSize(), 1);
  const CCommandEntry& e = list[0];
  EXPECT_EQ(e.hasOptions, 1u);
  EXPECT_EQ(e.reserved, 0u);
  EXPECT_EQ(e.advancedOnly, 1u);
  EXPECT_EQ(e.mixed, 0u);
  EXPECT_EQ(e.hidden, 1u);
  EXPECT_EQ(e.available, 1u);
  // The choice word has not been written and is 0, so option 0 supplies the text, the parameter 0
  // and picture 230.
  EXPECT_EQ(e.optionText, CWideString(u"On"));
  EXPECT_EQ(e.parameter, 0);
  EXPECT_EQ(e.title, CWideString(u"Lights"));
  // The title row's first word is the address of sort_value, not the value, so the 7 is reached
  // through a pointer just as the pictures are.
  EXPECT_EQ(e.sortKey, 7);
  EXPECT_EQ(e.optionSkin, 230);
  EXPECT_EQ(e.titleSkin, 232);
  unit->Release();
}

}  // namespace
