// A player's train with armed and unarmed wagons: the attack-mode order over the chain and
// the panel entries each kind of wagon offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/translation.h"
#include "objects/command_entries.h"
#include "objects/object_parts.h"
#include "objects/order.h"
#include "objects/target_command_table.h"
#include "objects/unit_commands.h"
#include "train_fixture.h"

namespace {

using namespace testing_support;

// The bit in a wagon's flags that a fire mode order must set. SetHoldFire clears it, so finding it
// set later proves that the order reached the wagon.
constexpr u32 kFireChangedFlag = 0x80;

// A three-wagon train on one row, with no weapons until a test calls Arm. Tests set the starting
// modes directly with SetHoldFire, send the change as an order with OrderMode, and read the result
// with HoldsFire.
class TrainFireModeTest : public TrainTest {
 protected:
  TrainFireModeTest() {
    LoadTrainRecords({WagonRecord("Wagon", kClassTrain, false, 0)});
    LayRails(2, 20, 50, 20, 64);
    // Engine at 10 facing east, two player's wagons behind it.
    rear = PlaceWagon<CTrain>("Wagon", 8, 20, 64);
    middle = PlaceWagon<CTrain>("Wagon", 9, 20, 64);
    head = PlaceWagon<CTrain>("Engine", 10, 20, 64);
    for (CTrain* w : {head, middle, rear}) w->crewFlags |= kCrewCanDrive;
  }
  // Runs before the base fixture's destructor, which releases the wagons; after that these
  // pointers could no longer be used to empty the weapon slots.
  ~TrainFireModeTest() override {
    for (CTrain* w : {head, middle, rear})
      for (i32 slot = 0; slot < kWeaponSlots; ++slot) w->weapons[slot].Reset(nullptr);
  }
  // The weapon starts with the creator's reference. Once the wagon has taken it into slot 0 that
  // reference is given up, which leaves the weapon to the wagon.
  static void Arm(CTrain* wagon) {
    CObjectWeapon* gun = new CObjectWeapon;
    ASSERT_EQ(wagon->SetWeapon(gun, 0, 0), 1);
    gun->Release();
  }
  static void SetHoldFire(CTrain* wagon, bool hold) {
    if (hold)
      wagon->crewFlags |= kCrewHoldFire;
    else
      wagon->crewFlags &= ~kCrewHoldFire;
    wagon->flags &= ~kFireChangedFlag;
  }
  static bool HoldsFire(CTrain* wagon) { return (wagon->crewFlags & kCrewHoldFire) != 0; }
  // The mode travels in one byte, so -1 arrives as 255. In these tests -1 toggles, 0 means fire at
  // will, and 1 or 7 means hold fire.
  static void OrderMode(CTrain* wagon, i32 mode) {
    COrder order;
    order.commandId = 55;
    order.firstPoint[0] = u8(mode);
    ASSERT_EQ(wagon->BeginOrder(&order), 1);
  }
  CTrain* head = nullptr;
  CTrain* middle = nullptr;
  CTrain* rear = nullptr;
};

// Only armed wagons count when the train is judged. Middle holds and rear does not, so the first
// toggle makes both hold. They then agree, and the second toggle sets both to fire at will.
TEST_F(TrainFireModeTest, ToggleOverMixedWagonsHoldsFireForAllAndOverAgreeingOnesToggles) {
  ASSERT_TRUE(head->IsHeadLocomotive());
  Arm(middle);
  Arm(rear);
  SetHoldFire(head, false);
  SetHoldFire(middle, true);
  SetHoldFire(rear, false);
  OrderMode(head, -1);
  EXPECT_TRUE(HoldsFire(middle));
  EXPECT_TRUE(HoldsFire(rear));
  EXPECT_FALSE(HoldsFire(head));  // not armed: left alone
  // The unarmed head gets the changed flag too, although its own mode was left alone.
  for (CTrain* w : {head, middle, rear}) EXPECT_NE(w->flags & kFireChangedFlag, 0u);

  OrderMode(head, -1);
  EXPECT_FALSE(HoldsFire(middle));
  EXPECT_FALSE(HoldsFire(rear));
  // Both wagons already fire at will, so mode 0 must leave them so; a toggle would have turned
  // them to hold fire. Mode 7 then shows that a nonzero mode other than 1 also means hold.
  OrderMode(head, 0);
  EXPECT_FALSE(HoldsFire(middle));
  OrderMode(head, 7);
  EXPECT_TRUE(HoldsFire(middle));
  EXPECT_TRUE(HoldsFire(rear));

  // A wagon that is not the head changes only itself.
  SetHoldFire(rear, true);
  OrderMode(middle, 0);
  EXPECT_FALSE(HoldsFire(middle));
  EXPECT_TRUE(HoldsFire(rear));
}

// The head receives the order and is also a member of its own chain. Toggled once for each role,
// it would end where it began: in the case where both fire at will, it would still fire at will
// instead of holding.
TEST_F(TrainFireModeTest, AnArmedHeadTogglesWithItsTrainOnce) {
  Arm(head);
  Arm(middle);
  struct Case { bool head, middle, after; } cases[] = {
      {true, false, true}, {false, true, true},  // mixed: all hold fire
      {false, false, true}, {true, true, false},  // agreeing: each toggles
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.head << k.middle);
    SetHoldFire(head, k.head);
    SetHoldFire(middle, k.middle);
    OrderMode(head, -1);
    EXPECT_EQ(HoldsFire(head), k.after);
    EXPECT_EQ(HoldsFire(middle), k.after);
  }
}

// An armed head is judged with its train before any wagon changes: changed first, a head
// told to fire at will would make a train that holds fire look mixed and hold fire again.
TEST_F(TrainFireModeTest, AnArmedHeadIsJudgedWithItsTrainBeforeAnExplicitMode) {
  Arm(head);
  Arm(middle);
  // A mixed train overrides the mode asked for: with the head holding and the middle not, mode 0
  // still ends with both holding fire.
  struct Case { bool head, middle; i32 mode; bool after; } cases[] = {
      {true, true, 0, false},  // agreeing: every armed wagon takes the mode
      {false, false, 1, true},
      {true, false, 0, true},  // mixed: all hold fire
      {false, true, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.head << k.middle << k.mode);
    SetHoldFire(head, k.head);
    SetHoldFire(middle, k.middle);
    OrderMode(head, k.mode);
    EXPECT_EQ(HoldsFire(head), k.after);
    EXPECT_EQ(HoldsFire(middle), k.after);
    // The flag is set even when the head's mode ends as it began, as in the case where it already
    // held fire and the mixed train is told to hold.
    EXPECT_NE(head->flags & kFireChangedFlag, 0u);
  }
}

// One expected panel entry. ExpectPanel maps the fields: word1 is checked against hasOptions,
// word5 against hidden, word6 against available, word10 against sortKey, and word13 and word14
// against the option and title skins. The two strings are translation keys.
struct PanelRow {
  u32 command;
  const char* name;
  const char* description;
  u32 word1, word5, word6, word10;
  i32 word13, word14;
};

const PanelRow kMoveRow{7, "translateCommandMove", "translateCommandMoveDescription", 0, 1, 1, 21, 102, -1};
const PanelRow kStopRow{5, "translateCommandStop", "translateCommandStopDescription", 0, 0, 1, 30, 123, -1};
const PanelRow kAttackRow{10, "translateCommandAttack", "translateCommandAttackDescription", 0, 0, 1, 22, 124, -1};
// This row and the next two share command 55, and a panel shows one of them. The entry names what
// a click would bring: a wagon firing at will offers to hold fire, one holding fire offers to fire
// at will, and a mixed train gets the neutral fire mode entry.
const PanelRow kHoldFireRow{55, "translateCommandStateHoldFire", "translateCommandStateHoldFireDescription", 1, 0, 1, 1, 106, 152};
const PanelRow kFireAtWillRow{55, "translateCommandStateFireAtWill", "translateCommandStateFireAtWillDescription", 1, 0, 1, 1, 104, 152};
const PanelRow kFireModeRow{55, "translateCommandStateFireMode", "translateCommandStateFireModeDescription", 1, 0, 1, 1, 152, 152};
const PanelRow kSupplyRow{22, "translateCommandSendSupplyRequest", "translateCommandSendSupplyRequestDescription", 0, 0, 1, 35, 127, -1};
const PanelRow kExitRow{26, "translateCommandExitCrew", "translateCommandExitCrew", 0, 0, 1, 24, 118, -1};
const PanelRow kExitOneRow{27, "translateCommandExitCrew", "translateCommandExitCrew", 0, 1, 1, 255, 118, -1};

// Checks the panel as a set: the sizes must match and each row must be found by its command, in
// whatever order. As the commands in a list of rows are distinct, equal sizes also rule out
// duplicates and extra entries.
void ExpectPanel(CTrain* wagon, const std::vector<PanelRow>& rows) {
  CCommandEntryList list;
  wagon->CollectCommands(&list);
  ASSERT_EQ(list.GetSize(), i32(rows.size()));
  for (const PanelRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(wagon->IsCommandAvailable(i32(row.command)), 1);
    i32 at = -1;
    for (i32 i = 0; i < list.GetSize(); ++i)
      if (list[i].command == row.command) at = i;
    // Stops before the list is indexed with -1 when the command was not found.
    ASSERT_GE(at, 0);
    const CCommandEntry& e = list[at];
    EXPECT_EQ(e.hasOptions, row.word1);
    EXPECT_EQ(e.reserved, 0u);
    EXPECT_EQ(e.advancedOnly, 0u);
    EXPECT_EQ(e.hidden, row.word5);
    EXPECT_EQ(e.available, row.word6);
    EXPECT_EQ(e.parameter, 0);
    EXPECT_EQ(e.sortKey, i32(row.word10));
    EXPECT_EQ(e.optionSkin, row.word13);
    EXPECT_EQ(e.titleSkin, row.word14);
    EXPECT_TRUE(e.optionText == Translate(row.name));
    EXPECT_TRUE(e.optionDescription == Translate(row.description));
    EXPECT_EQ(e.title.Length(), 0);
    EXPECT_EQ(e.titleDescription.Length(), 0);
  }
}

// The steps build on each other: wagons are armed one after another and stay armed, so each panel
// depends on the modes set in the blocks before it.
TEST_F(TrainFireModeTest, EachWagonOffersTheEntriesOfItsKind) {
  Arm(middle);
  SetHoldFire(middle, true);
  SetHoldFire(rear, false);
  {
    SCOPED_TRACE("unarmed head, one armed wagon holding fire");
    ExpectPanel(head, {kMoveRow, kStopRow, kAttackRow, kFireAtWillRow, kSupplyRow});
  }
  {
    SCOPED_TRACE("armed wagon holding fire");
    ExpectPanel(middle, {kAttackRow, kFireAtWillRow, kStopRow, kSupplyRow});
  }
  {
    SCOPED_TRACE("unarmed wagon");
    // A wagon with no weapon that is not the head offers nothing, and asking for the stop command
    // directly is refused too.
    ExpectPanel(rear, {});
    EXPECT_EQ(rear->IsCommandAvailable(5), 0);
  }
  SetHoldFire(middle, false);
  {
    SCOPED_TRACE("unarmed head, one armed wagon firing at will");
    ExpectPanel(head, {kMoveRow, kStopRow, kAttackRow, kHoldFireRow, kSupplyRow});
  }
  Arm(rear);
  // Rear now holds fire while middle fires at will, which makes the train mixed for its unarmed
  // head.
  SetHoldFire(rear, true);
  {
    SCOPED_TRACE("unarmed head, armed wagons of both modes");
    ExpectPanel(head, {kMoveRow, kStopRow, kAttackRow, kFireModeRow, kSupplyRow});
  }
  Arm(head);
  // Middle and rear still disagree here, yet the panel expects the hold fire entry: once armed,
  // the head shows its own mode instead of that of the wagons behind it.
  SetHoldFire(head, false);
  // These crew bits are what bring in the two exit entries, commands 26 and 27, missing from the
  // head's earlier panels.
  head->crewFlags |= kCrewSeatsDefined | kCrewPresent;
  {
    SCOPED_TRACE("armed and manned head firing at will");
    ExpectPanel(head, {kMoveRow, kStopRow, kAttackRow, kHoldFireRow, kSupplyRow, kExitRow, kExitOneRow});
  }
  // The sort key of an entry must agree with the slot index of its command: 24 for command 26 and
  // 255 for command 27.
  EXPECT_EQ(CommandSlotIndex(26), kExitRow.word10);
  EXPECT_EQ(CommandSlotIndex(27), kExitOneRow.word10);
}

}  // namespace

namespace {

// The cursor codes a click on each kind of target gives: move from the head locomotive,
// attack from an armed wagon or from a head whose train carries one.
TEST_F(TrainFireModeTest, TargetCursorsMoveFromTheHeadAndAttackWhereAWagonIsArmed) {
  constexpr i32 kMoveKinds[] = {0, 2, 5, 39};
  constexpr i32 kAttackKinds[] = {14, 15, 22, 23, 30, 35};
  // Builds the wanted table from a new one, changing only the kinds that apply: code 4 for a move,
  // code 8 for an attack.
  auto expected = [&](bool move, bool attack) {
    CTargetCommandTable table;
    for (i32 k : kMoveKinds)
      if (move) table.commandCodes[k] = 4;
    for (i32 k : kAttackKinds)
      if (attack) table.commandCodes[k] = 8;
    return std::vector<u32>(std::begin(table.commandCodes), std::end(table.commandCodes));
  };
  auto cursors = [](CTrain* wagon) {
    CTargetCommandTable table;
    // Filled with a stray value first, so an entry that FillTargetCursors fails to write stays at
    // 77 and breaks the comparison.
    table.Fill(77);
    wagon->FillTargetCursors(table);
    return std::vector<u32>(std::begin(table.commandCodes), std::end(table.commandCodes));
  };
  EXPECT_EQ(cursors(head), expected(true, false));
  EXPECT_EQ(cursors(middle), expected(false, false));
  Arm(rear);
  EXPECT_EQ(cursors(head), expected(true, true)) << "the train carries an armed wagon";
  // Arming the rear wagon changes the head's cursors but not those of the unarmed middle wagon:
  // only the head speaks for the whole train.
  EXPECT_EQ(cursors(middle), expected(false, false));
  EXPECT_EQ(cursors(rear), expected(false, true));
}

}  // namespace
