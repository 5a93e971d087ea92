// The three diplomacy windows of a game: the alliance dialog (the other players with race and
// relation, and the changes the relation allows), the alliance message dialog (another
// player's offer, agreed or rejected) and the give dialog (allies, for money in fixed amounts
// or for the selected units). None changes the game itself: every choice leaves as a player
// order (280 to 286) through the local interface, so every peer applies it on one tick.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"
#include "ui/dialog.h"

class CButton;
class CGameInterface;
class CListBox;

inline constexpr i32 kAllianceDialogKind = 7;
inline constexpr i32 kAllianceMessageDialogKind = 8;
inline constexpr i32 kGiveDialogKind = 9;

// A row's relation as the dialogs show it.
enum AllianceStatus : i32 {
  kAllianceWaiting = 0,
  kAllianceAlly = 1,
  kAllianceNeutral = 2,
  kAllianceEnemy = 3,
};

// The relation of slot other seen by the interface's player, and the lock that forbids a new
// offer to it (its bit, or 0).
i32 AllianceStatusOf(const CGameInterface& ui, i32 other);
u16 AllianceOfferLock(const CGameInterface& ui, i32 other);
// Whether the alliance and give dialogs list slot: an existing other player, not slot 14 and
// not a computer player switched off.
bool IsListedPlayer(const CGameInterface& ui, i32 slot);

class CAllianceDialog : public CDialog {
 public:
  // Loads template 150, runs it centred in the free screen area and shows it; 1.
  i32 Run();
  // The interface tick: rows whose status or lock changed are shown anew.
  void Refresh();
  i32 GetWindowKind() override { return kAllianceDialogKind; }

  // The rows' slots, side colours, statuses and offer locks.
  CIntArray rowSlots{}, rowColours{}, rowStatuses{}, rowLocks{};
  CListBox* players = nullptr;
  CListBox* races = nullptr;
  CListBox* statuses = nullptr;
  CButton* buttons[4] = {};
  i32 actions[4] = {};  // 0 none, 1 offer alliance, 2 neutral, 3 enemy, 4 close

 private:
  friend i32 AllianceDialogProc(CDialog* dialog, u32 message, u32 id, u32 value);
  void Fill();
  void SetUpButtons(i32 status, i32 lock);
  void AddButton(const char* key, i32 action);
};

class CAllianceMessageDialog : public CDialog {
 public:
  // The offer of player (a slot); template 151, centred and shown; 1.
  i32 Run(i32 offerer);
  i32 GetWindowKind() override { return kAllianceMessageDialogKind; }
  i32 offerer = -1;
};

class CGiveDialog : public CDialog {
 public:
  // Money (1) or the selected units (0); template 152, centred and shown; 1.
  i32 Run(i32 giveMoney);
  // The interface tick: the lists are filled again when the allies changed.
  void Refresh();
  i32 GetWindowKind() override { return kGiveDialogKind; }

  i32 mode = 0;  // 0 units, 1 money
  CIntArray rowSlots{};
  u16 alliesAtFill = 0;
  CListBox* allies = nullptr;
  CListBox* races = nullptr;
  CButton* amountButton = nullptr;

 private:
  friend i32 GiveDialogProc(CDialog* dialog, u32 message, u32 id, u32 value);
  void Fill();
  void ShowAmount();
};

// The money a gift gives: 500, 1000, 2000 or 5000, kept from one give dialog to the next.
i32 CurrentGiveAmount();
// Back to 500 (a new game, a world removed).
void ResetGiveAmount();
