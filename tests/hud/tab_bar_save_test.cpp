// The tab bar in a saved game: the interface writes its pages' scroll positions and its tab
// into the tab memory first, the player and its interface are written as their field tables
// lay them out, a load saves the same bytes again, and a bar made on the loaded interface shows
// what the saved one did and goes on from there.
#include <gtest/gtest.h>

#include <memory>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "gamedata/class_ids.h"
#include "hud/game_interface.h"
#include "hud/tab_bar_fixture.h"
#include "hud/game_interface_view_mouse.h"
#include "players/player_classes.h"
#include "support/interface_record_bytes.h"
#include "support/object_form_writer.h"
#include "support/player_container_bytes.h"
#include "support/player_form_writer.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;

class TabBarSaveTest : public TabBarTest {
 protected:
  TabBarSaveTest() {
    // An object is written only when its class is registered: without these the archive
    // refuses the interface's player, and the player's save its interface.
    RegisterPlayerClasses();
    RegisterClassOf<CGameInterface>(interfaceClass, kClassGameInterface);
    host.ticked = 1;
    madeAt = ClickFeedbackClock();
    std::vector<std::pair<const char*, u32>> list{{"Tank", 1}, {"Squad", 1}, {"Truck", 0}};
    for (const char* gun : {"Gun0", "Gun1", "Gun2", "Gun3", "Gun4", "Gun5"}) list.emplace_back(gun, 1);
    Produce(list);
  }
  ~TabBarSaveTest() override {
    UnregisterClass(interfaceClass);
    UnregisterPlayerClasses();
  }

  // Three purchases of two groups (a running tank, a waiting one, a running squad), the armed
  // page scrolled, the tank's new units bound to group 2 and the bar brought up to date.
  void PlayAFewMoves() {
    MakeBar();
    Pending("Tank", {5, -1});
    Pending("Squad", {3});
    local->purchaseCounter = serial;
    CAnimButton* button = Units(0).slots.buttons[0].Get();
    PointAt((button->rect.left + button->rect.right) / 2, (button->rect.top + button->rect.bottom) / 2);
    ASSERT_TRUE(gameInterface->AssignTypeToGroup(1));
    bar->Tick();
    Units(0).ScrollForward(0);
    ASSERT_GT(Units(0).firstVisibleItem, 0);
    // The tab memory is written at the save, not at the scroll or the switch.
    ASSERT_EQ(bar->DialogProc(bar.Get(), kTabAskSwitch, 0, 1), 1);
    bar->tabControl->SetCurSel(1);
    ASSERT_EQ(gameInterface->GetTabValue(0, 0), 0u);
    ASSERT_EQ(gameInterface->GetCurrentTab(), 0u);
  }

  // The player as the save writes it, its world and slot left out: they would bring the whole
  // game along, and the tab bar's part is the player's queues and its interface.
  std::vector<u8> SavedPlayer(CPlayer& player) {
    CLevel* world = player.world;
    CGlobalPlayer* slot = player.globalPlayer;
    player.world = nullptr;
    player.globalPlayer = nullptr;
    OwnedBuffer buffer;
    {
      CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
      EXPECT_TRUE(out.WriteObjectRef(&player));
      EXPECT_TRUE(out.IsGood()) << out.GetState();
      out.Close();
    }
    player.world = world;
    player.globalPlayer = slot;
    return buffer.Bytes();
  }

  CClassRecord interfaceClass{};
  u32 madeAt = 0;  // the interface clock when the fixture's interface was made
};

TEST_F(TabBarSaveTest, TheSavedPlayerAndInterfaceHoldThePurchasesTheScrolledTabAndTheGroupAsTheirTablesSay) {
  PlayAFewMoves();
  const i32 first = Units(0).firstVisibleItem;
  const std::vector<u8> saved = SavedPlayer(*local);

  InterfaceRecord record;
  const CTargetCommandTable defaults;
  for (i32 i = 0; i < kTargetKinds; ++i) record.cursorKinds[size_t(i)] = defaults.commandCodes[i];
  record.clickFeedbackTime = madeAt - 10000;  // no click seen yet
  record.playerToken = 1;
  record.playerNumber = 1;
  // A cursor attached to a player in a world starts at the world's middle, with its entry of
  // planned buildings.
  CursorForm cursor;
  cursor.position = {u16((level.rect.x0 + level.rect.x1) / 2), u16((level.rect.y0 + level.rect.y1) / 2), 0};
  cursor.entries.emplace_back();
  record.placementCursor = cursor;
  record.newUnitGroups = {{0, {{"Tank", 1}}}};
  // World 0: the armed page where it was scrolled, the others at their first item; the civil
  // page selected.
  record.tabValues[0] = u32(first);
  record.currentTab = 1;

  PlayerForm form;
  form.slot = form.world = NullReference();
  // Every world player has a computer player; without the computer players' library it is
  // the stand-in, which has no fields.
  form.aiPlayer = FirstReference(3, kClassAIPlayer, {});
  form.worldIndex = 0;
  form.interface = FirstReference(2, kClassGameInterface, InterfaceRecordBytes(record));
  form.playerBit = local->playerBit;
  form.playerNumber = u32(local->playerNumber);
  form.friendMask = local->friendMask;
  for (u32 command = 264; command <= 279; ++command) form.disabledCommands.push_back(command);  // the spy commands
  form.moneyBlock[1] = 1000;
  form.moneyBlock[2] = 100000;
  form.moneyBlock[3] = 1000;  // the money lies in the bank
  form.activeProductionPoint = 0;
  form.purchaseCounter = serial;
  PurchaseOrderForm running, waiting, squad;
  running.record = waiting.record = "Tank";
  squad.record = "Squad";
  running.serial = 0, running.progress = 5;
  waiting.serial = 1;
  squad.serial = 2, squad.progress = 3;
  form.productionQueues = ContainerBytes(0, {ProductionQueueBytes({"Tank", 0, 0, 0, 0, {running, waiting}}),
                                              ProductionQueueBytes({"Squad", 0, 0, 0, 0, {squad}})});
  EXPECT_EQ(saved, FirstReference(1, kClassPlayer, BuildPlayerData(form)));
}

TEST_F(TabBarSaveTest, ALoadedGameSavesTheSameBytesAndItsBarGoesOnFromWhatTheSavedOneShowed) {
  PlayAFewMoves();
  const CUnitsTab& before = Units(0);
  const i32 first = before.firstVisibleItem;
  const std::vector<std::u16string> rights = {std::u16string(before.items.rightTexts[0].Text()),
                                              std::u16string(before.items.rightTexts[1].Text())};
  const auto tankMarkers = before.items.markers[0].values, squadMarkers = before.items.markers[1].values;
  ASSERT_EQ(rights, (std::vector<std::u16string>{u"2", u"1"}));
  ASSERT_EQ(tankMarkers, (std::vector<i32>{5})) << "the waiting tank has none";
  ASSERT_EQ(squadMarkers, (std::vector<i32>{3}));
  const std::vector<u8> saved = SavedPlayer(*local);

  OwnedBuffer buffer(saved);
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  std::unique_ptr<CPlayer> player(ReadObjectAs<CPlayer>(in, kClassPlayer));
  ASSERT_TRUE(in.IsGood());
  ASSERT_TRUE(player);
  std::unique_ptr<CGameInterface> loaded(dynamic_cast<CGameInterface*>(player->gameInterface));
  ASSERT_TRUE(loaded);
  // Saved again as the local interface, with no bar yet: what the load took in is written back.
  MainPanelWindow.Release();
  bar->EndDialog(-1);
  bar.Release();
  localSlot = loaded.get();
  EXPECT_EQ(SavedPlayer(*player), saved);

  // The loaded game goes on: its player stands in the saved one's world and slot, and a bar
  // made on the loaded interface shows the saved tab and the armed page where it was scrolled.
  player->world = local->world;
  player->globalPlayer = local->globalPlayer;
  MakeBar();
  EXPECT_EQ(Current(), 1);
  CUnitsTab& after = Units(0);
  EXPECT_EQ(after.firstVisibleItem, first);
  EXPECT_EQ(std::u16string(after.items.rightTexts[0].Text()), rights[0]);
  EXPECT_EQ(std::u16string(after.items.rightTexts[1].Text()), rights[1]);
  EXPECT_EQ(after.items.markers[0].values, tankMarkers);
  EXPECT_EQ(after.items.markers[1].values, squadMarkers);
  EXPECT_EQ(Text(after.items.captions[0]), "G2");
  EXPECT_EQ(SavedPlayer(*player), saved) << "and saved with its bar, the same bytes";
  // The loaded purchases go on: the running tank advances, the waiting one starts.
  CProductionQueue& tanks = player->productionQueues[player->productionQueues.Find(TypeKeyOf(Id("Tank")))];
  tanks.orders[0].progress = 9;
  tanks.orders[1].progress = 0;
  bar->Tick();
  EXPECT_EQ(after.items.markers[0].values, (std::vector<i32>{9, 0}));
  EXPECT_EQ(Text(after.items.rightTexts[0]), "2");
  localSlot = gameInterface.get();
  MainPanelWindow.Release();
  bar->EndDialog(-1);
  bar.Release();
  player->world = nullptr;
  player->globalPlayer = nullptr;
  loaded.reset();
}

}  // namespace
