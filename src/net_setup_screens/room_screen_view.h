// The room view of the setup screens: each slot's row on the room page shown now (the host's
// player choice or the joiner's name field, the race list, the readiness mark), as the slot
// table's state says, greyed when the map does not offer it; the choices with the chosen map's
// details and the game type's option slots.
#pragma once

#include "core/base_objects.h"
#include "net_setup/room_view.h"
#include "net_setup/room_messages.h"
#include "ui/control.h"

class CGameRoom;

class CRoomScreenView final : public IRoomView {
 public:
  explicit CRoomScreenView(CGameRoom& room) : room_(room) {}
  void ShowSlot(u32 index) override;
  void DisableSlot(u32 index) override;
  void BindSlotControls() override;
  void EndSetupPage(u32 code) override;
  void ShowChoices() override;
  bool DownloadsMissingFiles() const override;
  void ShowCountdownStep(u32 step) override;
  // The game type's option slots: each of its functions 4 to 7 with a list fills the next
  // slot (title, choices, the current one), which is called with it; the rest are emptied and
  // disabled. False without a game-type instance (the slots are left as they are).
  bool ShowOptions();
  // The race rows (random, each selectable race, each race excluded) in the eight race lists;
  // the number of rows.
  u32 FillRaceLists();
  // The slot's ping field: the player's round trip in milliseconds, with a tooltip in the
  // latency's colour; a number that has not changed keeps its tooltip. show false disables it.
  void ShowSlotPing(i32 player, u32 index, bool show);
  // The host's game-type rows and map rows, in the lists' order.
  void FillChoiceLists();
  // The four control references of every slot go.
  void ReleaseSlotControls();
  // The host's player choices: open, closed, the local player, then one row per computer player.
  void FillHostChoiceRows();

 private:
  struct CSlotControls {
    CRefPtr<CControl> choice;  // the host's player choice or the joiner's name field
    CRefPtr<CControl> race;
    CRefPtr<CControl> ready;
    CRefPtr<CControl> ping;
  };
  CGameRoom& room_;
  CSlotControls slots_[kRoomSlotTotal];
};

// The setup room's view.
CRoomScreenView& SetupRoomView();
