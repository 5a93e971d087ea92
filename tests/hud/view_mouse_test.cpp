// The mouse over the game view, scripted into the input dispatch: a click selects, a click on
// the ground moves the selection in formation, one on an enemy attacks it, on a bridge what
// stands there is the target, a Shift click empties one selected object, a click on an own
// production point moves the assembly point, a drag draws a frame that keeps the mode it began
// with, a right click cancels, and the mini-map's move falls back to a pending strike's cell
// click; the quick-record key held over a record placement places the same record again.
#include "hud/game_interface_view_mouse.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "hud/game_interface_command_start.h"
#include "hud/frame_update.h"
#include "hud/selection_fixture.h"
#include "ui/ui_game.h"

namespace {

using namespace testing_support;

class TViewGame : public IUiGame {
 public:
  bool HasGameInterface() override { return true; }
  u32 GameMode() override { return 1; }
};

class TViewSession : public ISessionState {
 public:
  i32 GameMode() override { return 1; }
};

constexpr i32 kViewWidth = 640, kViewHeight = 480;

// Adds a built game view to the selection fixture, so messages go through the input dispatch to
// the interface. The current view is 0 with its camera on layer 0, which is why the move order
// expects 0 as its third coordinate.
class ViewMouseTest : public SelectionTest {
 protected:
  ViewMouseTest() {
    IInterfaceManager().SetDisplayModeSize(kViewWidth, kViewHeight);
    InterfaceState = kDefaultInterfaceState;
    IInterfaceManager().CreateGameViews(1, 0);
    CCamera::OnGameModeChange(1);
    CCamera::SelectView(0);
    CurrentCamera.layer = 0;
  }
  // Mode 4 puts the views back in the front end while the display size is still set. The size is
  // cleared last, the reverse of the constructor, which sets it before it builds the views.
  ~ViewMouseTest() override {
    IInterfaceManager().CreateGameViews(4, 0);
    CCamera::InitCameras();
    InterfaceState = kDefaultInterfaceState;
    IInterfaceManager().SetDisplayModeSize(0, 0);
  }
  // One input message at the middle of the view, with the cell and object under the cursor.
  static void Send(u32 message, i32 x, i32 y, CGeneric* picked = nullptr) {
    // The x and y are map cells and go in through Hover alone. The event carries the middle of the
    // view, 320, 240, whatever the cell, so a test names its target without any projection from
    // screen to map.
    Hover(x, y, picked);
    CInputEvent event;
    event.mouse.x = kViewWidth / 2;
    event.mouse.y = kViewHeight / 2;
    DispatchInputMessage(message, event, 0);
  }
  static void Click(i32 x, i32 y, CGeneric* picked = nullptr) {
    Send(kInputLButtonDown, x, y, picked);
    Send(kInputLButtonUp, x, y, picked);
  }

  TViewGame game;
  TViewSession session;
  ScopedService<IUiGame> gameSlot{uiGame, game};
  ScopedService<ISessionState> sessionSlot{sessionState, session};
};

TEST_F(ViewMouseTest, AClickSelectsTheGroundMovesAndAnEnemyIsAttacked) {
  TObject* tank = Tank(local, 10, 10);
  TObject* foe = Tank(enemy, 30, 30);
  Click(10, 10, tank);
  EXPECT_EQ(Selected(), (std::vector<CGeneric*>{tank}));
  EXPECT_EQ(Ui().clickFeedbackKind, kFeedbackSelect);

  // Emptied so that LastOrder can return nothing older than the next click's order.
  local->orderQueue.RemoveAll();
  Click(41, 46);
  const CQueuedOrder* move = LastOrder();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->order->commandId, 7);
  EXPECT_EQ(move->order->firstPoint[0], 41);
  EXPECT_EQ(move->order->firstPoint[1], 46);
  EXPECT_EQ(move->order->firstPoint[2], 0);
  EXPECT_EQ(move->order->parameter, 2u) << "the square formation";
  ASSERT_EQ(move->objects.GetSize(), 1);
  EXPECT_EQ(move->objects[0].Get(), tank);
  EXPECT_EQ(Ui().clickFeedbackKind, kFeedbackMove);

  // The queue still holds the move order here, so the command number tells the two apart: 7 for
  // the move before, 10 for the attack.
  Click(30, 30, foe);
  const CQueuedOrder* attack = LastOrder();
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->order->commandId, 10);
  EXPECT_EQ(attack->order->GetTarget(), foe);
  EXPECT_EQ(Ui().clickFeedbackKind, kFeedbackAttack);
  EXPECT_EQ(Selected(), (std::vector<CGeneric*>{tank})) << "an order leaves the selection";
}

// Each object is set up to give one cursor kind: both crew flags for 22, an occupied seat for 23,
// a divisible squad for 24. The order expected is the one CommandPairOf gives for that kind.
TEST_F(ViewMouseTest, ShiftClickingASelectedObjectEmptiesItAlone) {
  TObject* manned = Tank(local, 10, 10);
  manned->crewFlags = kCrewSeatsDefined | kCrewPresent;
  TObject* carrier = Place(kClassTransport, local, 12, 10);
  TObject* passenger = Place(kClassBasicUnit, local, 12, 10);
  carrier->seats[0] = passenger;
  TSquad* squad = Place<TSquad>(kClassHumanSquad, local, 16, 10);
  squad->divisible = true;
  TObject* other = Tank(local, 14, 10);
  Hold(0x2A, true);
  // The crew gets out (22), the passengers get out (23), the squad splits (24).
  for (TObject* clicked : std::initializer_list<TObject*>{manned, carrier, squad}) {
    // All four are selected anew for each click, so an order holding one object shows that the
    // click picked it out of the group. The tank named other is never clicked and must not turn up
    // in an order.
    SelectOnly({manned, carrier, squad, other});
    const u32 kind = Ui().GetObjectCursor(clicked);
    ASSERT_EQ(kind, clicked == manned ? 22u : clicked == carrier ? 23u : 24u);
    local->orderQueue.RemoveAll();
    Click(clicked->GetCellX(), clicked->GetCellY(), clicked);
    const CQueuedOrder* order = LastOrder();
    ASSERT_NE(order, nullptr) << kind;
    EXPECT_EQ(u32(order->order->commandId), CommandPairOf(kind, true)) << kind;
    ASSERT_EQ(order->objects.GetSize(), 1) << kind;
    EXPECT_EQ(order->objects[0].Get(), clicked) << kind;
    EXPECT_EQ(Selected().size(), 4u) << "the selection stays";
  }
  // The seat is emptied by hand so that the carrier no longer refers to the passenger when the
  // fixture takes the objects down.
  carrier->seats[0] = nullptr;
}

TEST_F(ViewMouseTest, AClickOnAnOwnProductionPointMovesTheAssemblyPoint) {
  TFlaggedPassives flagged;
  ScopedService<IPassiveQueries> passives{passiveQueries, flagged};
  Place(kClassProductionPoint, local, 30, 30);
  // The point starts away from the click, so the 30, 30 in the order can only come from the
  // clicked cell. No object is passed as picked and none is selected: the cell alone has to lead
  // to the production point.
  local->assemblyPoint = CMapPos{50, 50, 0};
  local->orderQueue.RemoveAll();
  Click(30, 30);
  const CQueuedOrder* order = LastOrder();
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->order->commandId, 293);
  EXPECT_EQ(order->order->firstPoint[0], 30);
  EXPECT_EQ(order->order->firstPoint[1], 30);
  EXPECT_EQ(Ui().clickFeedbackKind, kFeedbackOrder);
}

// Every passive is a bridge.
struct TBridgePassives : IPassiveQueries {
  bool IsBridgePassive(CGeneric&) override { return true; }
};

TEST_F(ViewMouseTest, OnABridgeWhatStandsThereIsTheTargetElseTheCellUnderTheCursor) {
  TBridgePassives bridges;
  ScopedService<IPassiveQueries> passives{passiveQueries, bridges};
  TObject* tank = Tank(local, 10, 10);
  TObject* bridge = Place(kClassPassive, nullptr, 30, 30);
  // The cell's kind sits in the low four bits of its word, so they are replaced and the other bits
  // kept. The reference points into the map itself, which is why the last line of the test clears
  // the kind again.
  u32& word = cellMaps.cellWords[CellIndex(30, 30)];
  word = (word & ~15u) | kCellKindBridge;
  SelectOnly({tank});
  local->orderQueue.RemoveAll();
  Click(30, 30, bridge);
  const CQueuedOrder* move = LastOrder();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->order->commandId, 7) << "entering a bridge is walking onto its cell";
  EXPECT_EQ(move->order->firstPoint[0], 30);
  EXPECT_EQ(move->order->firstPoint[1], 30);
  EXPECT_EQ(move->order->GetTarget(), nullptr);

  // The depot shares the bridge's cell, and the click still reports the bridge as picked. The
  // attack on the depot therefore shows that the target is looked up on the cell and not taken
  // from the picked object.
  TObject* depot = Place(kClassBuilding, enemy, 30, 30);
  Click(30, 30, bridge);
  const CQueuedOrder* attack = LastOrder();
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->order->commandId, 10) << "the building on the bridge is attacked";
  EXPECT_EQ(attack->order->GetTarget(), depot);
  word &= ~15u;
}

TEST_F(ViewMouseTest, AForeignSelectionGivesNoOrders) {
  TObject* foe = Tank(enemy, 30, 30);
  // With nothing selected, a click on a foreign object selects it instead of attacking it. That
  // gives the foreign selection which the ground click below must leave without an order.
  Click(30, 30, foe);
  ASSERT_EQ(Selected(), (std::vector<CGeneric*>{foe}));
  local->orderQueue.RemoveAll();
  Click(41, 46);
  EXPECT_EQ(LastOrder(), nullptr);
}

TEST_F(ViewMouseTest, ARightClickCancelsAndAnOwnBuildingNeedsShiftForItsPanel) {
  TObject* tank = Tank(local, 10, 10);
  TObject* depot = Place(kClassBuilding, local, 20, 20);
  SelectOnly({tank});
  Send(kInputRButtonDown, 20, 20, depot);
  Send(kInputRClick, 20, 20, depot);
  EXPECT_TRUE(Selected().empty()) << "without Shift the click cancels: the selection goes";
  // The press before was used up by the first click, so this release has none of its own and must
  // not clear the new selection.
  SelectOnly({tank});
  Send(kInputRClick, 20, 20, depot);
  EXPECT_EQ(Selected().size(), 1u) << "a click without its press does nothing";
  Hold(0x36, true);
  Send(kInputRButtonDown, 20, 20, depot);
  Send(kInputRClick, 20, 20, depot);
  EXPECT_EQ(Selected().size(), 1u) << "with Shift the panel's click cancels nothing";
}

TEST_F(ViewMouseTest, ADragPressedOffTheTerrainStartsAtTheFirstCellAndKeepsItsMode) {
  TObject* inside = Tank(local, 12, 12);
  TObject* outside = Tank(local, 30, 30);
  SelectOnly({outside});
  // The press comes with no cell under the cursor, so the frame has no corner yet. The first drag
  // over a cell supplies both the start cell, 10, and the select mode, here from Ctrl.
  Hover(-1, -1);
  Ui().OnLButtonDown(CMapPos{0, 0, kMapPosNoCell}, 0);
  Hold(0x1D, true);  // Ctrl: the frame adds
  Hover(10, 10);
  // Positions count 256 units to a cell, so 10 * 256 is the edge of cell 10, while the frame's
  // corners are kept in whole cells.
  Ui().OnMouseDrag(CMapPos{0, 0, kMapPosNoCell}, CMapPos{10 * 256, 10 * 256, 0}, 0);
  EXPECT_EQ(Ui().frameStartCell[0], 10);
  EXPECT_EQ(Ui().frameCornerA.x, 10);
  EXPECT_EQ(Ui().frameSelectMode, 1);
  Hold(0x1D, false);
  Hold(0x38, true);  // Alt now changes nothing
  Hover(14, 14);
  Ui().OnMouseDrag(CMapPos{10 * 256, 10 * 256, 0}, CMapPos{14 * 256, 14 * 256, 0}, 0);
  EXPECT_EQ(Ui().frameSelectMode, 1);
  EXPECT_EQ(Ui().frameCornerB.x, 14);
  Ui().OnLButtonUp(CMapPos{14 * 256, 14 * 256, 0}, 0);
  EXPECT_EQ(Ui().interactionState, 0);
  std::vector<CGeneric*> got = Selected();
  // The tank at 12, 12 lies within the frame from 10 to 14. The one at 30, 30 does not, and counts
  // as the second because the mode taken at the start adds to the selection.
  EXPECT_EQ(got.size(), 2u);
  EXPECT_NE(std::find(got.begin(), got.end(), inside), got.end());
}

TEST_F(ViewMouseTest, HoldingTheQuickRecordKeyPlacesTheSameRecordAgain) {
  const CKeyBinding* quickRecord = FindKeyBinding(kCommandQuickRecord);
  ASSERT_NE(quickRecord, nullptr);
  // The key comes from the binding and not from a fixed code; an unbound command would leave the
  // held pass with nothing to hold.
  ASSERT_NE(quickRecord->key, 0u);
  SelectOnly({Tank(local, 10, 10)});
  Hover(40, 40);
  for (const bool held : {false, true}) {
    Ui().BeginRecordPlacement(0x30007);
    // The cursor accepted the cell; a repeat starts over, waiting for its next verdict.
    Ui().placementEvaluation = 1;
    Ui().RefreshCursorKinds();
    Hold(u8(quickRecord->key), held);
    Ui().HandleViewClick();
    EXPECT_EQ(Ui().clickFeedbackKind, kFeedbackOrder) << held;
    EXPECT_EQ(Ui().interactionState, 4) << held;
    // The interaction state is 4 with or without the key, so the evaluation is what tells them
    // apart: a repeat resets it to 0, and a single placement leaves the 1 set above.
    EXPECT_EQ(Ui().placementEvaluation, held ? 0u : 1u) << held;
    EXPECT_EQ(Ui().placementKind, kPlacementRecord);
    EXPECT_EQ(Ui().pendingCommand, 291u);
    EXPECT_EQ(Ui().placementCursor.recordId, 0x30007);
  }
  // Another placement kind has no record to repeat.
  Ui().BeginRecordPlacement(0x30007);
  // The key is still held from the loop's last pass, so the kind alone prevents the repeat, and
  // the evaluation keeps its 1.
  Ui().placementKind = 2;
  Ui().placementEvaluation = 1;
  Ui().RefreshCursorKinds();
  Ui().HandleViewClick();
  EXPECT_EQ(Ui().placementEvaluation, 1u);
  EXPECT_EQ(Ui().placementKind, 2);
}

TEST_F(ViewMouseTest, TheMiniMapMoveBecomesAStrikeClickWithoutAMoveCommand) {
  TObject* tank = Tank(local, 10, 10);
  SelectOnly({tank});
  Ui().BeginStrike(77);
  EXPECT_EQ(Ui().pendingCommand, 296u) << "an unknown strike";
  EXPECT_EQ(Ui().commandCursor, 11u);
  local->orderQueue.RemoveAll();
  // The return value is 0 although a strike order is queued, so a caller cannot take 0 to mean
  // that nothing happened. The click also ends the strike: the state returns to 0 and the pending
  // command to 2.
  EXPECT_EQ(Ui().IssueMoveOrder(CMapPos{50 * 256, 60 * 256, 0}, 0), 0);
  const CQueuedOrder* strike = LastOrder();
  ASSERT_NE(strike, nullptr);
  EXPECT_EQ(strike->order->commandId, 296);
  EXPECT_EQ(strike->order->parameter, 77u);
  EXPECT_EQ(Ui().interactionState, 0);
  EXPECT_EQ(Ui().pendingCommand, 2u);
}

}  // namespace
