// The interface's immediate commands against recording fakes of the shell and the session:
// the pause, the quick save, the speed keys, order recording, the interface mask, the map,
// panel and switch keys, the formation, the groups with their second press, the camera
// markers, following, the talk events, the special human, panel clicks across worlds and a
// building's order point.
#include "hud/game_interface_command_dispatcher.h"

#include <gtest/gtest.h>

#include <vector>

#include "buildings/building.h"
#include "core/translation.h"
#include "hud/command_dispatcher_fixture.h"
#include "hud/game_interface_command_list.h"
#include "hud/frame_update.h"
#include "hud/game_views.h"
#include "hud/interface_bar.h"
#include "hud/interface_options.h"
#include "hud/interface_settings.h"
#include "hud/interface_windows.h"
#include "hud/order_packets.h"
#include "hud/game_interface_restart_question.h"
#include "hud/game_interface_selection.h"
#include "hud/selection_fixture.h"
#include "objects/object_parts.h"
#include "objects/order.h"
#include "players/global_player.h"
#include "players/player_object_queries.h"
#include "ui/button.h"
#include "ui/message_box.h"
#include "ui/ui_manager.h"

namespace {

using namespace testing_support;

// Each test presses command numbers through Run, or calls the interface's panel methods directly,
// and compares what arrives at the fakes, the local order queue, the selection and the camera. A
// command can end as a change on this machine, as an order in the local player's queue or as a
// packet for the session; several tests press the same key with session control off and on to tell
// these apart. Camera flights are compared by cell after the glide has run. Tests that put
// windows, worlds or services into shared places take them out again at their end.
TEST_F(CommandDispatcherTest, PauseTogglesLocallyAndSendsOnlyTheStepMarkerInASession) {
  // A value other than -1 shows which press touches the countdown: pausing leaves the 7, resuming
  // sets -1.
  Ui().repauseCountdown = 7;
  Run(160);
  EXPECT_TRUE(state.paused);
  EXPECT_EQ(Ui().repauseCountdown, 7);
  Run(160);
  EXPECT_FALSE(state.paused);
  EXPECT_EQ(Ui().repauseCountdown, -1);
  EXPECT_EQ(shell.pauses, (std::vector<bool>{true, false}));
  EXPECT_TRUE(session.queued.empty());

  // Under session control the press queues the single byte 0xFD. The shell is not called, so its
  // list stays at the two local pauses and the state stays unpaused.
  session.controlled = true;
  Run(160);
  ASSERT_EQ(session.queued.size(), 1u);
  EXPECT_EQ(session.queued[0], std::vector<u8>{0xFD});
  EXPECT_EQ(shell.pauses.size(), 2u);
  EXPECT_FALSE(state.paused);
}

// The refusal under session control leaves no message either; the same key pressed locally saves
// once and reports it with one message.
TEST_F(CommandDispatcherTest, QuickSaveIsRefusedSilentlyUnderSessionControl) {
  session.controlled = true;
  Run(148);
  EXPECT_EQ(shell.quickSaves, 0);
  EXPECT_EQ(GetGameMessageCount(), 0);
  session.controlled = false;
  Run(148);
  EXPECT_EQ(shell.quickSaves, 1);
  EXPECT_EQ(GetGameMessageCount(), 1);
}

TEST_F(CommandDispatcherTest, SpeedKeysStepLocallyAndGoToTheSessionOnlyForTheHost) {
  struct Case {
    u32 command;
    u32 from;
    u32 to;
    i32 messages;
  };
  // 161 raises the rate by 5 up to 50, 162 lowers it by 5 down to 5, and 163 returns it to 20.
  // From 45, 161 gives 50 and one message; at 50 nothing changes and no message appears.
  const Case steps[] = {
      {161, 50, 50, 0}, {161, 45, 50, 1}, {162, 5, 5, 0}, {162, 25, 20, 1}, {163, 20, 20, 0}, {163, 35, 20, 1},
  };
  for (const Case& c : steps) {
    ClearGameMessages();
    shell.rate = c.from;
    Run(c.command);
    EXPECT_EQ(shell.rate, c.to) << c.command << " from " << c.from;
    EXPECT_EQ(GetGameMessageCount(), c.messages) << c.command << " from " << c.from;
  }
  // Without the messages the speed still changes.
  SpeedChangeMessages = 0;
  ClearGameMessages();
  // The last case left the rate at 20, so this press gives 25.
  Run(161);
  SpeedChangeMessages = 1;
  EXPECT_EQ(shell.rate, 25u);
  EXPECT_EQ(GetGameMessageCount(), 0);

  // A session without the hosting bit: nothing; with it: the orders, and no local change.
  Tank(local, 5, 5);
  SelectOnly({Tank(local, 6, 6)});
  session.controlled = true;
  // The session is controlled but the flags lack bit 0x4, so the three keys are dropped without a
  // packet.
  session.flags = 0x2;
  for (u32 command : {161u, 162u, 163u}) Run(command);
  EXPECT_TRUE(session.queued.empty());
  session.flags = 0x4;
  for (u32 command : {161u, 162u, 163u}) Run(command);
  // One packet for each key. The rate still reads 25, because the host's press does not change it
  // here directly.
  ASSERT_EQ(session.queued.size(), 3u);
  EXPECT_EQ(shell.rate, 25u);
}

TEST_F(CommandDispatcherTest, RecordingOrdersFollowTheStateAndTheKeysEdge) {
  SelectOnly({Tank(local, 4, 4)});
  // The quick-record key released without a recording sends nothing.
  Run(170, 0);
  EXPECT_TRUE(QueuedCommands().empty());
  // The quick-record key works by its edges: down starts state 2 and queues 253, up returns to
  // state 0 and queues 254.
  Run(170, 1);
  EXPECT_EQ(Ui().recordingState, 2);
  Run(170, 0);
  EXPECT_EQ(Ui().recordingState, 0);
  // The toggle key uses state 1: the first press queues 250, the next one queues 251 and ends the
  // recording.
  Run(169);
  EXPECT_EQ(Ui().recordingState, 1);
  Run(169);
  Run(171);  // nothing recording: no repeat
  Run(169);
  Run(172);  // executes and ends the recording
  EXPECT_EQ(Ui().recordingState, 0);
  Run(172);  // executes without a recording as well
  // The whole trace in order: 253 and 254 from key 170, 250 and 251 from 169, 250 from the
  // restart, then 252 for each press of 172. The early release and key 171 add nothing.
  EXPECT_EQ(QueuedCommands(), (std::vector<u32>{253, 254, 250, 251, 250, 252, 252}));
}

// With one unit selected both turn commands are dropped. With two, the order takes its parameter
// from the formation setting, here 3.
TEST_F(CommandDispatcherTest, GroupTurnsNeedTwoUnitsAndCarryTheFormation) {
  SelectOnly({Tank(local, 4, 4)});
  Run(132);
  Run(133);
  EXPECT_TRUE(QueuedCommands().empty());
  SelectOnly({Tank(local, 4, 4), Tank(local, 5, 4)});
  Ui().formationSetting = 3;
  Run(133);
  ASSERT_EQ(QueuedCommands(), std::vector<u32>{133});
  EXPECT_EQ(local->orderQueue[0].order->parameter, 3u);
}

TEST_F(CommandDispatcherTest, TheMissionMaskRefusesItsCommands) {
  struct Case {
    u32 mask;
    u32 command;
    bool refused;
  };
  // Bit 4 refuses all three commands. Bit 5 refuses 209 but not 210, bit 6 refuses 210 but neither
  // 209 nor 249, and bit 9 refuses 249.
  const Case cases[] = {
      {1u << 4, 209, true},  {1u << 5, 209, true},  {1u << 6, 209, false}, {1u << 4, 210, true},
      {1u << 6, 210, true},  {1u << 5, 210, false}, {1u << 4, 249, true},  {1u << 9, 249, true},
      {1u << 6, 249, false},
  };
  // Plain windows in the side panels' places: they show and hide at once.
  CRefPtr<CDialog> map, panel;
  map.Attach(new CDialog);
  panel.Attach(new CDialog);
  // Without these windows 209 and 210 change nothing even when allowed, so an allowed command
  // would look refused.
  MiniMapWindow = map;
  ObjectPanelWindow = panel;
  for (const Case& c : cases) {
    state.mask = c.mask;
    const u32 stateBefore = InterfaceState;
    const u32 modeBefore = Ui().advancedMode;
    Run(c.command);
    // 209 and 210 show in the interface state and 249 in the advanced mode, so one test of both
    // values serves all three commands. Each case compares with the values just before its press,
    // as earlier cases have already flipped some.
    const bool changed = InterfaceState != stateBefore || Ui().advancedMode != modeBefore;
    EXPECT_EQ(changed, !c.refused) << "mask " << c.mask << " command " << c.command;
  }
  // The window slots are shared by all tests; they must give up these plain dialogs before the
  // next test runs.
  MiniMapWindow.Release();
  ObjectPanelWindow.Release();
}

// The setting runs 2, 3, 1, 2, 3 over the four presses, so it wraps from 3 to 1.
TEST_F(CommandDispatcherTest, FormationCyclesAndRewritesItsEntryWhereThereIsOne) {
  EXPECT_EQ(Ui().formationSetting, 2);
  // No entry 135 in the command list: the setting changes all the same.
  Ui().commands.RemoveAll();
  Run(135);
  EXPECT_EQ(Ui().formationSetting, 3);
  Ui().commands.Update(FormationEntry(3));
  // A set mixed mark lets the test see that the rewrite of the entry clears it.
  Ui().commands.At(0).mixed = 1;
  Run(135);
  EXPECT_EQ(Ui().formationSetting, 1);
  Run(135);
  EXPECT_EQ(Ui().formationSetting, 2);
  Run(135);
  // After the fourth press the setting is 3 again, and the entry in the list shows that value with
  // its skin and text, not the one it was added with.
  const CCommandEntry& entry = Ui().commands[0];
  EXPECT_EQ(entry.parameter, 3);
  EXPECT_EQ(entry.optionSkin, 121);
  EXPECT_EQ(entry.titleSkin, 121);
  EXPECT_EQ(entry.mixed, 0u);
  EXPECT_EQ(entry.sortKey, 0xFF);
  EXPECT_EQ(entry.optionText, Translate("translateCommandFormationLine"));

  // The next move carries the setting.
  SelectOnly({Tank(local, 4, 4), Tank(local, 5, 4)});
  // Empties the queue so that the move is entry 0 below.
  local->orderQueue.RemoveAll();
  CCommandEntry move;
  move.command = 7;
  Ui().commands.Update(move);
  // Positions count 256 to a cell, so 20 * 256 = 5120 is the edge of cell 20.
  Ui().IssueMoveOrder(CMapPos{u16(20 * 256), u16(20 * 256), 0}, 0);
  ASSERT_EQ(QueuedCommands().size(), 1u);
  EXPECT_EQ(local->orderQueue[0].order->parameter, 3u);
}

// Commands 173 to 182 store the selection as a group and 183 onwards recall it; the group number
// on a unit is one more than the group's index.
TEST_F(CommandDispatcherTest, AGroupKeyPressedTwiceSelectsThenFliesToTheFirstMember) {
  TTank* a = Tank(local, 40, 50);
  TTank* b = Tank(local, 42, 50);
  TTank* other = Tank(local, 10, 10);
  SelectOnly({a, b});
  Run(173);  // Ctrl+1
  ASSERT_EQ(Ui().groups.GetSize(), 1);
  EXPECT_EQ(OwnedOrNull(a)->groupNumber, 1);
  SelectOnly({other});
  // Forgets the last recalled group, so the next press counts as the first one whatever storing
  // the group left here.
  Ui().lastRecalledGroup = -1;
  const std::pair<i32, i32> before{i32(Camera().x), i32(Camera().y)};
  Run(183);
  EXPECT_EQ(Selected(), (std::vector<CGeneric*>{a, b}));
  // The first press changes the selection and leaves the view where it was.
  EXPECT_EQ(CameraCellAfterGlide(), before);
  Run(183);
  EXPECT_EQ(Selected(), (std::vector<CGeneric*>{a, b}));
  // The second press flies to a, the first member, at (40, 50); b stands at (42, 50).
  EXPECT_EQ(CameraCellAfterGlide(), (std::pair<i32, i32>{40, 50}));
}

TEST_F(CommandDispatcherTest, GroupsAreMadeOnlyFromOwnSelectionsAndStayExclusive) {
  TTank* foreign = Tank(enemy, 3, 3);
  // The only selected unit belongs to the enemy, so the store command below must not even create a
  // group entry.
  Ui().AddToSelection(foreign, 0);
  Run(173 + 9);
  EXPECT_EQ(Ui().groups.GetSize(), 0);

  TTank* unit = Tank(local, 4, 4);
  SelectOnly({unit});
  Run(173 + 2);
  Run(173 + 9);
  ASSERT_EQ(Ui().groups.GetSize(), 10);
  // Storing at index 9 grows the list to ten entries. The ones in between have world -1, which
  // marks a group that was not stored; indexes 2 and 9 have world 0.
  for (i32 g = 0; g < 10; ++g) EXPECT_EQ(Ui().groups[g].world, g == 2 || g == 9 ? 0 : -1) << g;
  // With exclusive groups the unit left group 3 for group 10.
  EXPECT_TRUE(Ui().groups[2].members.IsEmpty());
  EXPECT_EQ(OwnedOrNull(unit)->groupNumber, 10);
  // 193 + 9 dissolves the group at index 9: its member list empties and the unit loses its group
  // number.
  Run(193 + 9);
  EXPECT_TRUE(Ui().groups[9].members.IsEmpty());
  EXPECT_EQ(OwnedOrNull(unit)->groupNumber, kNoGroup);
}

// 227 + i stores the view at index i and 237 + i restores it.
TEST_F(CommandDispatcherTest, CameraMarkersStoreAndRestoreTheView) {
  // Restoring from an empty list must not grow it.
  Run(237 + 4);  // never stored: nothing
  EXPECT_EQ(Ui().viewMarks.GetSize(), 0);
  CCamera::SetViewPosition(30.7f, 40.2f, 12.0f, 1.0f, 0.5f, -1, 1);
  // Storing at index 9 makes ten entries; the nine before it exist but stay unused.
  Run(227 + 9);
  ASSERT_EQ(Ui().viewMarks.GetSize(), 10);
  for (i32 i = 0; i < 9; ++i) EXPECT_EQ(Ui().viewMarks[i].used, 0u) << i;
  // Read back from the camera, so the comparison below is with what it really held when the marker
  // was stored.
  const float distance = Camera().distance, yaw = Camera().yaw;
  CCamera::SetViewPosition(90.0f, 90.0f, 20.0f, 2.0f, -1.0f, -1, 1);
  // Index 3 is inside the list now, so this checks the used mark and not the list's size.
  Run(237 + 3);  // a free entry: nothing
  EXPECT_EQ(i32(Camera().x), 90);
  Run(237 + 9);
  // The marker was stored at 30.7 and 40.2; the casts compare whole cells, 30 and 40.
  EXPECT_EQ(i32(Camera().x), 30);
  EXPECT_EQ(i32(Camera().y), 40);
  EXPECT_FLOAT_EQ(Camera().distance, distance);
  EXPECT_FLOAT_EQ(Camera().yaw, yaw);
}

// A selected building leaves the camera free. For a unit the key is a toggle: the first press
// attaches the camera and the second lets it go.
TEST_F(CommandDispatcherTest, FollowTakesTheFirstSelectedUnitButNoBuilding) {
  Run(156);  // nothing selected
  EXPECT_FALSE(Camera().followedObject);
  TObject* building = Place(kClassBuilding, local, 8, 8);
  SelectOnly({building});
  Run(156);
  EXPECT_FALSE(Camera().followedObject);
  TTank* unit = Tank(local, 9, 9);
  SelectOnly({unit});
  Run(156);
  EXPECT_EQ(Camera().followedObject.Get(), unit);
  Run(156);
  EXPECT_FALSE(Camera().followedObject);
}

TEST_F(CommandDispatcherTest, TalkEventsCycleBackwardsAndOneEventAlwaysJumpsToItself) {
  CGlobalPlayer& slot = *local->globalPlayer;
  // With no event recorded the press finds nothing to jump to, and the index keeps its starting
  // value of -1.
  Run(155);  // all three empty
  EXPECT_EQ(Ui().lastEventJumpIndex, -1);
  slot.RecordAlertPosition(CMapPos{u16(60 * 256), u16(70 * 256), 0});
  // Two of the three places are still empty; each press passes over them and comes back to the
  // same event.
  for (i32 press = 0; press < 3; ++press) {
    Run(155);
    EXPECT_EQ(CameraCellAfterGlide(), (std::pair<i32, i32>{60, 70})) << press;
  }
  // With two events the newest comes first: (20, 25), then the older (60, 70), then past the empty
  // place back to (20, 25).
  slot.RecordAlertPosition(CMapPos{u16(20 * 256), u16(25 * 256), 0});
  Run(155);
  EXPECT_EQ(CameraCellAfterGlide(), (std::pair<i32, i32>{20, 25}));
  Run(155);
  EXPECT_EQ(CameraCellAfterGlide(), (std::pair<i32, i32>{60, 70}));
  Run(155);
  EXPECT_EQ(CameraCellAfterGlide(), (std::pair<i32, i32>{20, 25}));
}

TEST_F(CommandDispatcherTest, NextUnitWrapsToTheFirstLiveUnit) {
  TTank* first = Tank(local, 21, 22);
  TTank* second = Tank(local, 51, 52);
  for (TTank* unit : {first, second}) {
    // The key walks the player's unit list, so the units are marked active and entered in it by
    // hand.
    unit->flags |= kFlagActive;
    AddToObjectList(*local->GetUnits(), unit);
  }
  // Two units and three presses: the third has no unit after (51, 52) and starts again at (21,
  // 22).
  const std::pair<i32, i32> cells[] = {{21, 22}, {51, 52}, {21, 22}};
  for (const auto& cell : cells) {
    Run(226);
    EXPECT_EQ(CameraCellAfterGlide(), cell);
  }
}

TEST_F(CommandDispatcherTest, AMapSignIsPlacedLocallyOrSentAsAnOrder) {
  CCamera::SetViewPosition(33.0f, 44.0f, -1.0f, -1.0f, -1.0f, -1, 1);
  SelectOnly({Tank(local, 4, 4)});
  Run(247);
  ASSERT_EQ(level.signs.GetSize(), 1);
  const CMapSign& sign = level.signs[0];
  // The sign takes the camera's cell (33, 44) and its layer 0, and starts with kind 0 and time
  // 1200.
  EXPECT_EQ((std::vector<i32>{sign.x, sign.y, sign.layer, sign.kind, sign.time}),
            (std::vector<i32>{33, 44, 0, 0, 1200}));
  // Under session control the sign goes to every peer as an order, and none is placed here.
  session.controlled = true;
  Run(247);
  // The count is still the one sign from the local press; the second press shows up as a packet
  // instead.
  EXPECT_EQ(level.signs.GetSize(), 1);
  ASSERT_EQ(session.queued.size(), 1u);
}

TEST_F(CommandDispatcherTest, AGroupOfAnotherWorldIsNotRecalledWhenTheViewCannotSwitch) {
  TTank* member = Tank(local, 40, 40);
  SelectOnly({member});
  Run(173);
  // The group was stored in world 0. Moving it to world 1 by hand makes the recall need a view
  // switch that cannot succeed, and the selection must then stay as it was.
  Ui().groups[0].world = 1;  // no level loaded there
  TTank* other = Tank(local, 20, 20);
  SelectOnly({other});
  Run(183);
  EXPECT_EQ(Selected(), std::vector<CGeneric*>{other});
}

TEST_F(CommandDispatcherTest, TheAssemblyKeyArmsThenShowsThePointAndCancels) {
  // Without an assembly point the key must not leave a command pending.
  Run(248);  // no assembly point: nothing
  EXPECT_EQ(Ui().pendingCommand, kCommandDefault);
  // The assembly point is given in cells, unlike the order positions with their 256 steps to a
  // cell.
  local->assemblyPoint = CMapPos{60, 62, 0};
  Run(248);
  // The first press arms command 294 and puts the interface into its placing state with a cursor
  // for the point.
  EXPECT_EQ(Ui().pendingCommand, 294u);
  EXPECT_EQ(Ui().interactionState, kPlacingState);
  EXPECT_EQ(Ui().placementCursor.mode, kCursorModeObjectType);
  EXPECT_EQ(Ui().placementCursor.ruleFlags, 0x40) << "the cell rules of the assembly point";
  // The second press withdraws the armed command and flies to the point, so both the pending
  // command and the state are back at their defaults.
  Run(248);
  EXPECT_EQ(Ui().pendingCommand, kCommandDefault);
  EXPECT_EQ(Ui().interactionState, 0);
  EXPECT_EQ(CameraCellAfterGlide(), (std::pair<i32, i32>{60, 62}));
}

TEST_F(CommandDispatcherTest, OnlyYesToTheRestartQuestionRestarts) {
  session.controlled = true;
  const i32 windows = CUIManager::GetWindowCount();
  // Under session control the question is not asked: no box is returned and the window count stays
  // the same.
  EXPECT_EQ(Ui().ConfirmRestart(), nullptr);
  EXPECT_EQ(CUIManager::GetWindowCount(), windows);
  session.controlled = false;
  // Yes comes last, so the restart counter must still be 0 after No and Cancel and becomes 1 at
  // the end.
  for (i32 button : {kBoxNo, kBoxCancel, kBoxYes}) {
    CDialog* box = Ui().ConfirmRestart();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(CUIManager::GetWindowCount(), windows + 1);
    // The box's procedure is called directly with the button's number, as a click would do; it
    // closes the box whatever the answer.
    RestartConfirmProc(box, kDialogCommand, u32(button), 0);
    EXPECT_EQ(CUIManager::GetWindowCount(), windows) << button;
    EXPECT_EQ(shell.restarts, button == kBoxYes ? 1 : 0) << button;
  }
  // The stored answer does not stay at Yes after the restart, so an old Yes cannot be read again
  // later.
  EXPECT_EQ(GetRestartAnswer(), kBoxNo);
}

TEST_F(CommandDispatcherTest, PanelRecordingSpringsBackForABuildingAndListedObjectsStayInRange) {
  TObject* building = Place(kClassBuilding, local, 8, 8);
  SelectOnly({building});
  // A building cannot record: the state falls back to 0 at once and no order is queued.
  Ui().ToggleRecording(1);
  EXPECT_EQ(Ui().recordingState, 0);
  EXPECT_TRUE(QueuedCommands().empty());

  TTank* a = Tank(local, 30, 30);
  TTank* b = Tank(local, 34, 36);
  SelectOnly({a, b});
  // Two objects are listed, so the valid indexes are 0 and 1; index 2 leaves the selection alone.
  Ui().SelectListedObject(2);  // past the live objects
  EXPECT_EQ(Selected(), (std::vector<CGeneric*>{a, b}));
  Ui().LookAtListedObject(1);
  // Index 1 is b, at cell (34, 36).
  EXPECT_EQ(CameraCellAfterGlide(), (std::pair<i32, i32>{34, 36}));
  Ui().SelectListedObject(1);
  EXPECT_EQ(Selected(), std::vector<CGeneric*>{b});
}

TEST_F(CommandDispatcherTest, APanelClickOnTheOnlySelectedObjectKeepsItUnlessItRemoves) {
  TTank* unit = Tank(local, 30, 30);
  SelectOnly({unit});
  // The fourth argument asks for removal and the fifth allows foreign objects. With both 0, a
  // click on the one selected unit keeps it.
  Ui().SelectObjectFromPanel(unit, 0, 0, 0, 0);
  EXPECT_EQ(Selected(), std::vector<CGeneric*>{unit});
  // With removal asked for, the same click empties the selection.
  Ui().SelectObjectFromPanel(unit, 0, 0, 1, 0);
  EXPECT_TRUE(Selected().empty());

  TTank* foreign = Tank(enemy, 31, 31);
  SelectOnly({unit});
  Ui().SelectObjectFromPanel(foreign, 0, 0, 0, 0);  // foreign without allowForeign
  EXPECT_EQ(Selected(), std::vector<CGeneric*>{unit});
  // Once foreign objects are allowed, the click replaces the own unit with the foreign one and
  // does not add to it.
  Ui().SelectObjectFromPanel(foreign, 0, 0, 0, 1);
  EXPECT_EQ(Selected(), std::vector<CGeneric*>{foreign});
}

TEST_F(CommandDispatcherTest, AQueuedAttackOnATargetNoLongerSeenIsNotLookedAt) {
  TTank* unit = Tank(local, 30, 30);
  THideable* target = Place<THideable>(kClassBasicUnit, enemy, 70, 72);
  target->flags |= kFlagActive;
  CObjectRef<COrder> attack;
  attack.Attach(new COrder(10));
  attack->SetTarget(target);
  // The attack goes into the unit's own queue, as its only entry, so 0 is the one valid index.
  OwnedOrNull(unit)->orderQueue.Add(CObjectRef<>(attack.Get()));
  SelectOnly({unit});
  // Taken after the glide steps, so later comparisons start from a camera at rest.
  const std::pair<i32, i32> before = CameraCellAfterGlide();
  // No player sees the target now, so looking at its order must not move the view and give away
  // its place.
  target->seenBy = 0;
  Ui().LookAtQueuedOrder(0);
  EXPECT_EQ(CameraCellAfterGlide(), before);
  // Every bit is set again before the next call, so only the index 1 can be the reason that the
  // camera stays.
  target->seenBy = 0xFFFF;
  Ui().LookAtQueuedOrder(1);  // beyond the queue
  EXPECT_EQ(CameraCellAfterGlide(), before);
  Ui().LookAtQueuedOrder(0);
  EXPECT_EQ(CameraCellAfterGlide(), (std::pair<i32, i32>{70, 72}));
}

TEST_F(CommandDispatcherTest, AChangeOfScriptLaysTheGuidOverTheOrderAndRebuildsThePanels) {
  SelectOnly({Tank(local, 30, 30)});
  u8 guid[16];
  for (i32 i = 0; i < 16; ++i) guid[i] = u8(0x10 + i);
  // Cleared first, so the 1 below comes from this call.
  Ui().panelsDirty = 0;
  Ui().IssueChangeScript(guid);
  EXPECT_EQ(Ui().panelsDirty, 1u);
  ASSERT_EQ(QueuedCommands(), std::vector<u32>{287});
  u32 words[4];
  local->orderQueue[0].order->GetPlayerValues(words);
  // The 16 bytes 0x10 to 0x1F are read as four little-endian words: 0x10, 0x11, 0x12, 0x13 become
  // 0x13121110.
  EXPECT_EQ((std::vector<u32>(words, words + 4)),
            (std::vector<u32>{0x13121110, 0x17161514, 0x1B1A1918, 0x1F1E1D1C}));
}

TEST_F(CommandDispatcherTest, TheVoiceSwitchIsAnnouncedOnlyToASession) {
  SelectOnly({Tank(local, 4, 4)});
  Ui().AnnounceVoiceSwitch(1);
  // Without a session the switch leaves neither a packet nor an order in the local queue.
  EXPECT_TRUE(session.queued.empty());
  EXPECT_TRUE(QueuedCommands().empty());
  session.controlled = true;
  Ui().AnnounceVoiceSwitch(1);
  ASSERT_EQ(session.queued.size(), 1u);
  const std::vector<u8>& packet = session.queued[0];
  // Stops a short packet here, before the bytes up to 17 are read.
  ASSERT_GE(packet.size(), 40u);
  // The command number lies in bytes 12 and 13, low byte first: 167 is 0xA7, then 0. Byte 14 holds
  // the player's number and byte 17 the new state of the voice.
  EXPECT_EQ(packet[12] | packet[13] << 8, 167);
  EXPECT_EQ(packet[14], u8(local->playerNumber));
  EXPECT_EQ(packet[17], 1);
}

// The options' switch (and the console's) asks for the voice order: the others learn that this
// player's voice went on or off after the player info told them its first state.
TEST_F(CommandDispatcherTest, ARequestedVoiceSwitchIsAnnouncedByTheLocalInterface) {
  session.controlled = true;
  for (i32 on : {1, 0}) {
    SCOPED_TRACE(on);
    // Emptied for each state, so the single packet checked below belongs to this request.
    session.queued.clear();
    RequestNetVoice(on);
    ASSERT_EQ(session.queued.size(), 1u);
    const std::vector<u8>& packet = session.queued[0];
    ASSERT_GE(packet.size(), 40u);
    EXPECT_EQ(packet[12] | packet[13] << 8, 167);
    EXPECT_EQ(packet[17], u8(on));
  }
}

// Each press changes both the interface's own mode and the default, so the two must agree after
// every press.
TEST_F(CommandDispatcherTest, TheTooltipModeKeyFlipsTheModeAndItsDefault) {
  Run(159);
  EXPECT_EQ(Ui().cursorTooltipMode, 1u);
  EXPECT_EQ(GetCursorTooltipModeDefault(), 1);
  Run(159);
  EXPECT_EQ(Ui().cursorTooltipMode, 0u);
  EXPECT_EQ(GetCursorTooltipModeDefault(), 0);
}

// A human with the icon mark in the first seat of carrier, which makes it the special human's.
void SeatMarkedHuman(TObject* carrier, CRefPtr<CObjectHuman>& human) {
  // The reference passed in belongs to the caller and keeps the human while the test uses the
  // seat.
  human.Attach(new CObjectHuman);
  human->markerByte = 2;
  carrier->seats[0] = human.Get();
}

TEST_F(CommandDispatcherTest, TheSpecialHumanKeyEndsThePendingCommandAndFollowsTheModifiers) {
  CRefPtr<CObjectHuman> human;
  TTank* other = Tank(local, 12, 12);
  TTank* plain = Tank(local, 13, 13);
  TTank* special = Tank(local, 14, 14);
  SeatMarkedHuman(special, human);
  // Only these two go into the player's unit list, with the unmarked one first, so the key has to
  // look past it to find the special human's unit.
  for (TTank* unit : {plain, special}) AddToObjectList(*local->GetUnits(), unit);
  struct Case {
    u8 key;  // held modifier, 0 for none
    bool specialSelected;
    std::vector<CGeneric*> after;
  };
  // With 0x38 held the unit leaves the selection if it is in it and is not added if it is not.
  // With 0x1D it joins the selection, and without a modifier it replaces the selection.
  const Case cases[] = {
      {0x38, false, {other}},           {0x38, true, {other}},
      {0x1D, false, {other, special}},  {0, false, {special}},
  };
  for (const Case& c : cases) {
    if (c.specialSelected) SelectOnly({other, special});
    else SelectOnly({other});
    // Gives each case a pending command, so that its end can be seen.
    Ui().interactionState = 2;
    Ui().pendingCommand = 10;
    if (c.key) Hold(c.key, true);
    Run(208);
    // The key is let go again, or the next case would still run with it held.
    if (c.key) Hold(c.key, false);
    EXPECT_EQ(Selected(), c.after) << "key " << i32(c.key) << " selected " << c.specialSelected;
    EXPECT_EQ(Ui().pendingCommand, kCommandDefault) << "key " << i32(c.key);
  }

  // Without a marked human among the units the buildings are looked at; without any, nothing.
  special->seats[0] = nullptr;
  TObject* building = Place(kClassBuilding, local, 20, 20);
  CRefPtr<CObjectHuman> guard;
  SeatMarkedHuman(building, guard);
  // The buildings are a list of their own, which the key searches when no unit carries a marked
  // human.
  AddToObjectList(*local->GetBuildings(), building);
  SelectOnly({other});
  Run(208);
  EXPECT_EQ(Selected(), std::vector<CGeneric*>{building});
  building->seats[0] = nullptr;
  SelectOnly({other});
  Ui().interactionState = 2;
  Ui().pendingCommand = 10;
  Run(208);
  EXPECT_EQ(Selected(), std::vector<CGeneric*>{other});
  // When the search fails the press returns before it ends anything, so the pending 10 stays,
  // unlike in the cases above.
  EXPECT_EQ(Ui().pendingCommand, 10u) << "no special human: nothing at all";
}

TEST_F(CommandDispatcherTest, AForeignObjectOfAnotherWorldIsSelectedInItsWorldAfterTheSwitch) {
  CLevel second;
  second.SetRectangle(0, 0, 64, 64);
  // The second level takes world 1, and both players get a part in it; the foreign tank below
  // belongs to the enemy's part there.
  worlds[1] = &second;
  local->globalPlayer->AddWorldPlayer(&second, 1);
  enemy->globalPlayer->AddWorldPlayer(&second, 1);
  TTank* own = Tank(local, 10, 10);
  SelectOnly({own});
  TTank* foreign = Tank(enemy->globalPlayer->GetWorldPlayer(1), 30, 30);

  // The world has no view camera yet: the switch is refused and nothing changes.
  Ui().SelectObjectFromPanel(foreign, 0, 0, 0, 1);
  EXPECT_EQ(Ui().currentWorldIndex, 0);
  EXPECT_EQ(Selected(), std::vector<CGeneric*>{own});

  AddWorldToViews(&second);
  // The removal is dropped before the world is switched, so the view stays in world 0.
  Ui().SelectObjectFromPanel(foreign, 0, 0, 1, 1);  // remove: never for a foreign object
  EXPECT_EQ(Ui().currentWorldIndex, 0);
  Ui().SelectObjectFromPanel(foreign, 0, 0, 0, 1);
  // Now the interface, the camera and the selection all move to world 1.
  EXPECT_EQ(Ui().currentWorldIndex, 1);
  EXPECT_EQ(Camera().world, 1);
  EXPECT_EQ(Selected(), std::vector<CGeneric*>{foreign});
  EXPECT_EQ(Ui().selections[0]->GetSize(), 1) << "world 0 keeps its own selection";

  // The view goes back to world 0 before the second world loses its camera. The interface state,
  // the player parts and the slot in worlds then follow, since the level is a local variable and
  // nothing may refer to it after the test.
  SwitchViewToWorld(&level, -1, 0);
  RemoveWorldFromViews(&second);
  Ui().ResetWorldState(1, 1);
  for (CPlayer* part : {local, enemy}) part->globalPlayer->RemoveWorldPlayer(&second, 0);
  worlds[1] = nullptr;
}

TEST_F(CommandDispatcherTest, TheOrderPointKeyLooksOnlyFromOneOwnOrderingBuilding) {
  FakeObjectQueries queries;
  // The building's kind is read through this service, so the test can set it for each case without
  // any building rules loaded.
  ScopedService<IPlayerObjectQueries> queriesSlot{playerObjectQueries, queries};
  CRefPtr<CBuilding> factory;
  factory.Attach(new CBuilding);
  factory->player = local;
  factory->flags |= kFlagInitialized | kFlagActive | kFlagInBlockGrid;
  // 8 * 256 + 128 = 2176 is the middle of cell 8; the order point on the next line is given in
  // cells.
  factory->position = CMapPos{u16(8 * 256 + 128), u16(8 * 256 + 128), 0};
  factory->orderPoint = CMapPos{70, 75, 0};
  queries.kinds[factory.Get()] = 2;
  const std::pair<i32, i32> start = CameraCellAfterGlide();
  struct Case {
    i32 kind;
    bool withUnit;
    bool looks;
  };
  // A building of kind 2 does not look, nor does one of kind 1 selected together with a tank; kind
  // 1 alone does. The case that moves the camera comes last, so the first two can compare with the
  // start.
  const Case cases[] = {{2, false, false}, {1, true, false}, {1, false, true}};
  for (const Case& c : cases) {
    queries.kinds[factory.Get()] = c.kind;
    if (c.withUnit) SelectOnly({factory.Get(), Tank(local, 9, 9)});
    else SelectOnly({factory.Get()});
    Run(152);
    const std::pair<i32, i32> orderPoint{70, 75};
    EXPECT_EQ(CameraCellAfterGlide(), c.looks ? orderPoint : start)
        << "kind " << c.kind << " with a unit " << c.withUnit;
  }
  // Empties the selection while the building and the query service still exist.
  SelectOnly({});
}

TEST_F(CommandDispatcherTest, TheMapAndPanelKeysMoveTheirWindowsAndTheSwitchKeysTheBarsChecks) {
  const u32 before = InterfaceState;
  // The state must not claim that a window is shown when there is none, so both bits stay as they
  // were.
  Run(209);  // no mini-map window: nothing to show
  Run(210);
  EXPECT_EQ(InterfaceState, before);

  CRefPtr<CDialog> map, panel, bar;
  for (CRefPtr<CDialog>* window : {&map, &panel, &bar}) {
    window->Attach(new CDialog);
    ASSERT_EQ((*window)->Create(0, {0, 0, 100, 20}, nullptr), 1);
  }
  MiniMapWindow = map;
  ObjectPanelWindow = panel;
  InterfaceBarWindow = bar;
  CButton* switches[2] = {new CButton, new CButton};  // the bar holds them
  const i32 ids[2] = {kBarModeSwitch, kBarTooltipSwitch};
  for (i32 i = 0; i < 2; ++i) ASSERT_EQ(switches[i]->Create(nullptr, 0, 0, {i * 20, 0, i * 20 + 16, 16}, bar.Get(), ids[i], nullptr), 1);

  Run(209);
  // Flipping the bit in the earlier state gives the expected value, so the test holds whether the
  // window counted as shown or hidden at first.
  EXPECT_EQ(InterfaceState & kStateMiniMapShown, (before & kStateMiniMapShown) ^ kStateMiniMapShown);
  Run(210);
  EXPECT_EQ(InterfaceState & kStateObjectPanelShown, (before & kStateObjectPanelShown) ^ kStateObjectPanelShown);
  // 249 switches the advanced mode and 159 the tooltip mode; the bar's two buttons must show a
  // check for each.
  Run(249);
  Run(159);
  EXPECT_EQ(Ui().advancedMode, 1u);
  EXPECT_NE(switches[0]->GetCheck(), 0);
  EXPECT_NE(switches[1]->GetCheck(), 0);
  // A second press clears the check again, so the button follows the mode in both directions.
  Run(249);
  EXPECT_EQ(switches[0]->GetCheck(), 0);
  // The shared slots let go of the test's windows, so later tests find them empty again.
  MiniMapWindow.Release();
  ObjectPanelWindow.Release();
  InterfaceBarWindow.Release();
}

}  // namespace
