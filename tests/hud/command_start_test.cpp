// Starting commands from their definitions, the sticky commands a cancel keeps, the selection
// change's reaction, and the command list with the interface's own entries.
#include "hud/game_interface_command_start.h"

#include <gtest/gtest.h>

#include "core/translation.h"
#include "hud/game_interface_command_list.h"
#include "hud/selection_fixture.h"

namespace {

using namespace testing_support;

// A unit whose script offers the given commands, each with a toggle state of its own.
class TCommander : public TTank {
 public:
  using TTank::TTank;
  // Each entry goes into the list through Update, as the selected units fill one list together.
  void CollectCommands(CCommandEntryList* list) override {
    for (u32 id : offered) {
      CCommandEntry entry;
      entry.command = id;
      entry.reserved = 1;
      entry.optionText = u"cmd";
      entry.optionSkin = 1;
      list->Update(entry);
    }
  }
  // The name follows state, so two units in different states report different texts for the same
  // toggle. For a command not offered it returns 0 and leaves the outputs untouched.
  i32 GetCommandTexts(i32 command, CNarrowString* name, CNarrowString* text, i32* value) override {
    for (u32 id : offered)
      if (i32(id) == command) {
        *name = state ? "on" : "off";
        *text = "";
        *value = 1;
        return 1;
      }
    return 0;
  }
  std::vector<u32> offered{7, 10, 24};
  i32 state = 0;
};

CCommandEntry Entry(u32 id, bool mixed = false) {
  CCommandEntry entry;
  entry.command = id;
  if (mixed) entry.mixed = 1;
  return entry;
}

TEST_F(SelectionTest, TargetingKindsArmTheirStateAndCursor) {
  TObject* tank = Tank(local, 10, 10);
  SelectOnly({tank});
  struct Case {
    u32 command;
    u8 state;
    u8 placementKind;  // 9: unchanged
    u32 cursor;
  };
  const Case cases[] = {{12, 2, 9, 3}, {7, 3, 9, 4}, {10, 3, 9, 8}, {256, 4, 0, 32}, {29, 4, 1, 26},
                        {32, 4, 1, 29}, {35, 4, 4, 31}};
  for (const Case& c : cases) {
    Ui().CancelAction();
    SelectOnly({tank});
    // 9 is a value none of the cases sets, so finding it afterwards proves that the command left
    // the placement kind alone.
    Ui().placementKind = 9;
    Ui().BeginCommand(Entry(c.command), 0, nullptr, 0);
    EXPECT_EQ(Ui().interactionState, c.state) << c.command;
    EXPECT_EQ(Ui().pendingCommand, c.command);
    EXPECT_EQ(Ui().commandCursor, c.cursor) << c.command;
    EXPECT_EQ(Ui().placementKind, c.placementKind) << c.command;
    // The whole table has to hold one value: 1 while something is being placed, otherwise the
    // command's own cursor.
    for (u32 kind : Ui().cursorKinds.commandCodes) ASSERT_EQ(kind, c.state == 4 ? 1u : c.cursor) << c.command;
  }
  Ui().CancelAction();
  SelectOnly({tank});
  // The tank builds no bridges, so nothing may be armed and the state stays 0.
  Ui().BeginCommand(Entry(33), 0, nullptr, 0);
  EXPECT_EQ(Ui().interactionState, 0) << "a bridge needs a construction unit that builds one";
}

TEST_F(SelectionTest, ImmediateCommandsCarryTheirVariantAndToggleParameter) {
  TObject* tank = Tank(local, 10, 10);
  SelectOnly({tank});
  struct Case {
    u32 command;
    bool shift, noVariant, mixed;
    u32 sent, parameter;
  };
  // Shift sends the next number, as 26 becomes 27 and 50 becomes 51, unless noVariant forbids it.
  // The toggle 24 carries 0 when the units differ and 0xFF when they agree.
  const Case cases[] = {{26, true, false, false, 27, 0},   {50, true, false, false, 51, 0},
                        {46, true, false, false, 47, 0},   {26, true, true, false, 26, 0},
                        {26, false, false, false, 26, 0},  {24, false, false, true, 24, 0},
                        {24, false, false, false, 24, 0xFF}};
  for (const Case& c : cases) {
    Hold(0x2A, c.shift);
    // The queue is emptied in each pass, so the last order found can only be the one just begun.
    local->orderQueue.RemoveAll();
    Ui().BeginCommand(Entry(c.command, c.mixed), 0, nullptr, c.noVariant);
    const CQueuedOrder* sent = LastOrder();
    ASSERT_NE(sent, nullptr) << c.command;
    EXPECT_EQ(sent->order->commandId, c.sent) << c.command;
    EXPECT_EQ(sent->order->parameter, c.parameter) << c.command;
  }
  // Any value above 0 would do for the start; the toggle must set it to 0 instead of letting it
  // run down.
  Ui().commandTextCountdown = 9;
  Ui().BeginCommand(Entry(24), 0, nullptr, 0);
  EXPECT_EQ(Ui().commandTextCountdown, 0) << "a toggle outside a session refreshes the texts next tick";
}

TEST_F(SelectionTest, StickyCommandsSurviveACancelAndRecordingsLiveWhileTheSelectionDoes) {
  TObject* tank = Tank(local, 10, 10);
  SelectOnly({tank});
  for (u32 sticky : {296u, 297u, 294u, 289u, 291u}) {
    // State and command are set by hand, so the test covers the cancelling alone. An unforced
    // cancel keeps these commands, a forced one replaces them with 2.
    Ui().interactionState = 2;
    Ui().pendingCommand = sticky;
    Ui().CancelInteraction(0);
    EXPECT_EQ(Ui().pendingCommand, sticky);
    Ui().CancelInteraction(1);
    EXPECT_EQ(Ui().pendingCommand, 2u) << "forced";
  }
  // Command 12 is not one of the sticky numbers; it stays because it was begun with an object of
  // its own, passed as the third argument.
  Ui().BeginCommand(Entry(12), 0, tank, 0);
  Ui().CancelInteraction(0);
  EXPECT_EQ(Ui().interactionState, 2) << "a command for its own object stays armed";
  Ui().CancelInteraction(1);

  Ui().recordingState = 1;
  Ui().OnSelectionChanged(0, 0, 1);
  EXPECT_EQ(Ui().recordingState, 1) << "a live object remains";
  // The tank is still selected but no longer counts as live. With no live object left the
  // recording ends, and order 251 is sent for it.
  tank->flags &= ~kFlagInitialized;
  local->orderQueue.RemoveAll();
  Ui().OnSelectionChanged(0, 0, 1);
  EXPECT_EQ(Ui().recordingState, 0);
  ASSERT_NE(LastOrder(), nullptr);
  EXPECT_EQ(LastOrder()->order->commandId, 251);
}

// A second press of 256 looks in the current command list. If 152 is there, the placement ends and
// the state falls from 4 to 0; if not, the placement is simply begun again and stays at 4.
TEST_F(SelectionTest, TheBuildingCommandPressedTwiceGoesOverToItsAlternative) {
  TCommander* builder = Place<TCommander>(kClassBasicUnit, local, 10, 10);
  builder->offered = {7, 152};
  SelectOnly({builder});
  ASSERT_TRUE(Ui().commands.Contains(152));
  Ui().BeginCommand(Entry(256), 0, nullptr, 0);
  ASSERT_EQ(Ui().interactionState, 4);
  Ui().BeginCommand(Entry(256), 0, nullptr, 0);
  EXPECT_EQ(Ui().interactionState, 0) << "the placement is cancelled for command 152";
  builder->offered = {7};
  // Changing what the unit offers has no effect until the list is collected again, which selecting
  // it does.
  SelectOnly({builder});
  Ui().BeginCommand(Entry(256), 0, nullptr, 0);
  Ui().BeginCommand(Entry(256), 0, nullptr, 0);
  EXPECT_EQ(Ui().interactionState, 4) << "without 152 the placement is armed again";
}

TEST_F(SelectionTest, TheCommandListAddsFormationEntriesForGroupsAndDropsDisabledCommands) {
  TCommander* one = Place<TCommander>(kClassBasicUnit, local, 10, 10);
  TCommander* two = Place<TCommander>(kClassBasicUnit, local, 11, 10);
  SelectOnly({one});
  for (u32 id : {135u, 132u, 133u}) EXPECT_FALSE(Ui().commands.Contains(id)) << id;
  EXPECT_TRUE(Ui().commands.Contains(7));
  SelectOnly({one, two});
  for (u32 id : {135u, 132u, 133u}) EXPECT_TRUE(Ui().commands.Contains(id)) << id;
  // Settings 0 and 1 share picture 120, and 2 and 3 do not follow in order: they have 122 and 121.
  for (const auto& [setting, picture] : {std::pair{0, 120}, {1, 120}, {2, 122}, {3, 121}})
    EXPECT_EQ(FormationEntry(u32(setting)).optionSkin, picture) << setting;

  // The units now offer 132 themselves with the text "cmd", and the interface's own wording has to
  // win over it.
  one->offered = two->offered = {7, 132};
  SelectOnly({one, two});
  for (i32 i = 0; i < Ui().commands.GetSize(); ++i) {
    if (Ui().commands[i].command != 132) continue;
    EXPECT_TRUE(Ui().commands[i].optionText == Translate("translateCommandRotateFormationOrBuilding"));
  }

  // The command is switched off for the player, so it must disappear although both units still
  // offer it.
  local->EnableCommand(10, 0);
  one->offered = two->offered = {7, 10};
  SelectOnly({one, two});
  EXPECT_FALSE(Ui().commands.Contains(10)) << "a disabled command is never listed";

  Tank(enemy, 30, 30);
  // The enemy tank is the object made last, so it is taken from the end of the fixture's list.
  SelectOnly({AsGeneric(made.back().Get())});
  EXPECT_EQ(Ui().commands.GetSize(), 0) << "a foreign selection has no commands";
}

TEST_F(SelectionTest, DifferingTogglesShowMixedUntilTheyAgree) {
  TCommander* one = Place<TCommander>(kClassBasicUnit, local, 10, 10);
  TCommander* two = Place<TCommander>(kClassBasicUnit, local, 11, 10);
  SelectOnly({one, two});
  // Finds the toggle's merged entry afresh on each call, because refreshing may rebuild the list.
  // Without such an entry the test fails here instead of passing as not mixed.
  auto mixed = [&] {
    for (i32 i = 0; i < Ui().commands.GetSize(); ++i)
      if (Ui().commands[i].command == 24) return CommandEntryMixed(Ui().commands[i]);
    ADD_FAILURE() << "no toggle entry";
    return false;
  };
  // One unit now reports "on" and the other "off", which makes the entry mixed; once both are at 1
  // the texts agree and the mark has to go.
  two->state = 1;
  one->flags |= 0x80;
  Ui().RefreshCommandList();
  EXPECT_TRUE(mixed());
  one->state = 1;
  one->flags |= 0x80;
  Ui().RefreshCommandList();
  EXPECT_FALSE(mixed());
}

}  // namespace
