// The diplomacy and briefing dialogs' fixture: the game windows' skins with those of the
// dialogs' controls, the program's templates, and player slots beside the local slot 1 (2 a
// human, 3 a computer player, the neutral slot 14). The orders the dialogs give are read back
// from the local player's queue.
#pragma once

#include <vector>

#include "hud/interface_windows_fixture.h"
#include "objects/order.h"
#include "players/computer_player.h"
#include "players/global_player.h"
#include "players/player_slots.h"
#include "ui/tab_page.h"
#include "ui/resource_table.h"
#include "ui/ui_manager.h"

namespace testing_support {

// One order as the dialogs give it: its id and its first position, second position and parameter.
struct TGivenOrder {
  u32 id;
  u8 first[3];
  u8 second[3];
  u32 parameter;
  bool operator==(const TGivenOrder&) const = default;
};

inline data_writers::SkinParts PlainSkin(u16 number, u32 flags, i16 width, i16 height,
                                         std::initializer_list<i16> parts = {0, 1, 4, 8, 12}) {
  data_writers::SkinParts skin;
  skin.number = number;
  skin.flags = flags;
  for (i16 part : parts) skin.parts.push_back(data_writers::FramedPart(part, 0, 0, 0, 0, width, height, {0u, u32(-1)}));
  return skin;
}

class DiplomacyTest : public InterfaceWindowsTest {
 protected:
  DiplomacyTest() {
    RegisterProgramResources();
    // Buttons 3, list boxes and their rows 6, tab controls 8 with their headers 20, tab pages,
    // edits 9; the briefing's row buttons and the goal markers are 16 pixels square.
    data_writers::SkinParts tabs = PlainSkin(8, 0, 24, 24, {0});
    // The tab control names its header skin, 20, in a companion record.
    tabs.parts[0] = data_writers::FramedPart(0, 0, 0, 0, 0, 24, 24, {0u, u32(-1), 0x00020001u, 20u});
    LoadSkins({}, {PlainSkin(3, 0, 24, 24), PlainSkin(6, 0, 24, 24), tabs, PlainSkin(20, 0, 24, 20, {0, 1}),
                   PlainSkin(kDefaultTabPageSkin, 0, 24, 24), PlainSkin(29, 3, 16, 16), PlainSkin(43, 3, 16, 16),
                   PlainSkin(44, 3, 16, 16), PlainSkin(53, 3, 16, 16), PlainSkin(55, 3, 16, 16),
                   PlainSkin(60, 3, 16, 16, {0, 0x100, 0x200})});
    BuildWindows();
    CPlayer& human = AddPlayer(2);
    CPlayer& computer = AddPlayer(3, kPlayerComputer);
    AddPlayer(14, kPlayerComputer);
    human.globalPlayer->SetName(u"Hugo");
    computer.globalPlayer->SetName(u"Cora");
    human.globalPlayer->position = 5;
    local->orderQueue.RemoveAll();
  }
  ~DiplomacyTest() override {
    if (gameInterface->openDialog) {
      if (gameInterface->openDialog->IsOpen()) gameInterface->openDialog->EndDialog(-1);
      gameInterface->openDialog->Release();
      gameInterface->openDialog = nullptr;
    }
  }
  CGlobalPlayer& Own() { return *local->globalPlayer; }
  std::vector<TGivenOrder> Orders() {
    std::vector<TGivenOrder> out;
    for (const CQueuedOrder& entry : local->orderQueue) {
      const COrder& o = *entry.order;
      out.push_back({o.commandId, {o.firstPoint[0], o.firstPoint[1], o.firstPoint[2]},
                     {o.secondPoint[0], o.secondPoint[1], o.secondPoint[2]}, o.parameter});
    }
    local->orderQueue.RemoveAll();
    return out;
  }
  // The interface tick's 16-tick refresh, now.
  void RefreshTick() {
    gameInterface->panelRefreshCountdown = 0;
    gameInterface->Tick(0);
  }
  // An own unit alone in the selection.
  void SelectSingleOwnUnit() {
    CObjectRefArray*& selection = gameInterface->GetCurrentSelection();
    if (!selection) selection = new CObjectRefArray;
    selection->RemoveAll();
    selection->Add(CObjectRef<>(Make(kClassBasicUnit, local)));
  }
  static void Send(CDialog* dialog, u32 message, u32 id, u32 value = 0) { dialog->SendMessage(message, id, value); }
};

}  // namespace testing_support
