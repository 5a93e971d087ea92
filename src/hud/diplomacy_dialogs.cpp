// The alliance, alliance message and give dialogs: their rows, buttons and procedures.
#include "hud/diplomacy_dialogs.h"

#include "core/translation.h"
#include "gamedata/race_table.h"
#include "hud/dialog_placement.h"
#include "hud/game_interface.h"
#include "hud/side_colours.h"
#include "players/computer_player.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "ui/button.h"
#include "ui/list_box.h"

namespace {

constexpr i32 kUnlistedSlot = 14;
constexpr u32 kDiplomacyEscape = 0x1B;
constexpr u32 kListScrolled = 277;
constexpr i32 kDiplomacyPlayers = 1302, kDiplomacyRaces = 1307, kDiplomacyStatuses = 1129;
constexpr i32 kFirstAllianceButton = 1303;
// The ids must stay consecutive from kFirstAllianceButton: the procedure subtracts it to get the
// index into actions.
constexpr i32 kAllianceButtonIds[4] = {1303, 1304, 1305, 1306};
// These ids belong to the offer's template and repeat two of the alliance dialog's button ids, so
// an id means something only within its own dialog.
constexpr i32 kAgreeOffer = 1305, kOfferLine = 1306;
constexpr i32 kGiveToAlly = 1, kCloseGift = 8, kGiftAmount = 1308, kGiftTitle = 1309;
constexpr i32 kGiveAmounts[4] = {500, 1000, 2000, 5000};
// Indexed by AllianceStatus, so the order must match that enum.
constexpr const char* kStatusKeys[4] = {"translateAllianceStatusWaiting", "translateAllianceStatusAlly",
                                        "translateAllianceStatusNeutral", "translateAllianceStatusEnemy"};

// Index into kGiveAmounts. It lives outside the dialog, so the chosen amount outlasts it until
// ResetGiveAmount.
i32 giftAmountIndex = 0;

u16 DiplomacyBit(i32 slot) { return u16(1u << slot); }

CGlobalPlayer* DiplomacySlot(i32 slot) { return slot >= 0 && slot < kPlayerSlotCount ? globalPlayers[slot] : nullptr; }

const CGlobalPlayer* DiplomacyOwnSlot(const CGameInterface& ui) { return DiplomacySlot(ui.playerNumber); }

CWideString DiplomacyDisplayName(const CGlobalPlayer& slot) {
  CWideString name;
  slot.CopyName(name);
  GetPlayerDisplayName(name, slot.race);
  return name;
}

CWideString AllianceStatusText(i32 status) {
  // A status outside 0 to 3 is shown as enemy.
  return Translate(kStatusKeys[status >= 0 && status < 4 ? status : kAllianceEnemy]);
}

// The list's row variant: the side colour + 1 (0 is the plain row).
u32 DiplomacyRowVariant(const CGlobalPlayer& slot) { return u32((slot.position & 15) + 1); }

bool IsSingleSelectionList(const CListBox* list) { return list->Mode() == kListSingle; }

// The other lists follow the source list's selection (message 17) or its top row (277).
void FollowDiplomacyList(CListBox* source, CListBox* const* others, i32 count, u32 message) {
  if (message == kListMessageChosen) {
    const i32 row = IsSingleSelectionList(source) ? source->GetCurSel() : -1;
    for (i32 i = 0; i < count; ++i)
      if (others[i] != source) others[i]->SetCurSel(row);
    return;
  }
  const i32 top = source->GetTopIndex();
  if (top == -1) return;
  for (i32 i = 0; i < count; ++i)
    if (others[i] != source) others[i]->SetTopIndex(top);
}

CListBox* DiplomacyList(CDialog* dialog, i32 id) { return dynamic_cast<CListBox*>(dialog->GetItem(id)); }

// The end of the alliance and give dialogs' procs: Escape ends the dialog, all else is the
// dialog's default.
i32 EndOnEscapeOrDefault(CDialog* dialog, u32 message, u32 id, u32 value) {
  if (message == kDialogKeyUp && value == kDiplomacyEscape) {
    dialog->EndDialog(-1);
    return 1;
  }
  CDialog::DefaultProc(dialog, message, id, value);
  return 1;
}

CWideString GiftAmountText(i32 amount) {
  CWideString text;
  text.Format(u"%d", amount);
  return text;
}

CGameInterface* DiplomacyUi() { return LocalInterface(); }

// The templates' hidden buttons: a button given a use is enabled and shown, one without is
// disabled and hidden.
void ShowButton(CButton* button, bool on) {
  button->Enable(on ? 1 : 0);
  button->Show(on ? 1 : 0);
}

}  // namespace

// The masks are tested in order of precedence: a proposal under way hides the present relation, so
// a neutral player with an open offer shows as waiting. Enemy is what remains, and also the answer
// for a missing own slot or an index out of range.
i32 AllianceStatusOf(const CGameInterface& ui, i32 other) {
  const CGlobalPlayer* own = DiplomacyOwnSlot(ui);
  if (!own || other < 0 || other >= kPlayerSlotCount) return kAllianceEnemy;
  const u16 b = DiplomacyBit(other);
  if (own->proposalsSent & b) return kAllianceWaiting;
  if (own->allyMask & b) return kAllianceAlly;
  if (own->neutralMask & b) return kAllianceNeutral;
  return kAllianceEnemy;
}

u16 AllianceOfferLock(const CGameInterface& ui, i32 other) {
  const CGlobalPlayer* own = DiplomacyOwnSlot(ui);
  // Returns the slot's bit rather than 1, for example 8 for slot 3. Callers test it for zero or
  // compare it with the stored lock.
  return own && other >= 0 && other < kPlayerSlotCount ? u16(own->proposalMarks & DiplomacyBit(other)) : 0;
}

bool IsListedPlayer(const CGameInterface& ui, i32 slot) {
  const CGlobalPlayer* other = DiplomacySlot(slot);
  if (!other || slot == ui.playerNumber || slot == kUnlistedSlot) return false;
  // A negative world index falls back to world 0. A slot without a computer player in that world
  // is listed; one with a computer player needs its in-game bit.
  const i32 world = ui.player ? ui.player->worldIndex : 0;
  const CPlayer* there = other->GetWorldPlayer(world < 0 ? 0 : world);
  const CComputerPlayer* ai = there ? there->GetAIPlayer() : nullptr;
  return !ai || (ai->featureWord & kAIInGameBit);
}

// The mask keeps the index within the four amounts.
i32 CurrentGiveAmount() { return kGiveAmounts[giftAmountIndex & 3]; }

void ResetGiveAmount() { giftAmountIndex = 0; }

// The alliance dialog.

i32 AllianceDialogProc(CDialog* dialog, u32 message, u32 id, u32 value) {
  auto* self = static_cast<CAllianceDialog*>(dialog);
  CListBox* lists[3] = {self->players, self->races, self->statuses};
  if (message == kDialogCreate) {
    self->Fill();
    return 1;
  }
  if (message == kDialogCommand && id >= 1303 && id <= 1306) {
    const i32 row = self->players ? self->players->GetCurSel() : -1;
    CGameInterface* ui = DiplomacyUi();
    const i32 action = self->actions[id - kFirstAllianceButton];
    if (action == 4) {
      // Closing needs no chosen row, so it is tested before the row is checked.
      dialog->EndDialog(-1);
    } else if (action != 0 && row >= 0 && row < self->rowSlots.GetSize() && ui) {
      const i32 other = i32(self->rowSlots[row]);
      // The order is sent and the dialog stays open. The row is not changed here; Refresh shows
      // the new relation once the masks have changed.
      if (action == 1) ui->OfferAlliance(other);
      if (action == 2) ui->DeclareNeutral(other);
      if (action == 3) ui->DeclareEnemy(other);
    }
    return 1;
  }
  if ((message == kListMessageChosen || message == kListScrolled) &&
      (id == kDiplomacyPlayers || id == kDiplomacyRaces || id == kDiplomacyStatuses) && self->players && self->races && self->statuses) {
    CListBox* source = DiplomacyList(dialog, i32(id));
    if (!source) return 1;
    // The lists are brought in step first, then the buttons are set for the new row. Scrolling
    // leaves the buttons alone.
    FollowDiplomacyList(source, lists, 3, message);
    const i32 row = source->GetCurSel();
    if (message == kListMessageChosen && row >= 0 && row < self->rowStatuses.GetSize())
      self->SetUpButtons(i32(self->rowStatuses[row]), i32(self->rowLocks[row]));
    return 1;
  }
  return EndOnEscapeOrDefault(dialog, message, id, value);
}

i32 CAllianceDialog::Run() {
  // A template that fails to load returns 0 before anything is run or shown.
  if (LoadFromResource("#150", nullptr) == 0) return 0;
  CDialog::Run(&AllianceDialogProc, 0, 1, 0);
  CenterInDialogArea(*this);
  Show(5);
  return 1;
}

// Row n means the same player in the four arrays and the three lists, so each listed player is
// added to all of them together. Nothing is cleared first: this is meant to run once, at creation.
void CAllianceDialog::Fill() {
  players = DiplomacyList(this, kDiplomacyPlayers);
  races = DiplomacyList(this, kDiplomacyRaces);
  statuses = DiplomacyList(this, kDiplomacyStatuses);
  // The cast gives null for an item that is missing or of another type, which is why buttons and
  // lists are tested before use.
  for (i32 i = 0; i < 4; ++i) buttons[i] = dynamic_cast<CButton*>(GetItem(kAllianceButtonIds[i]));
  CGameInterface* ui = DiplomacyUi();
  for (i32 slot = 0; ui && slot < kPlayerSlotCount; ++slot) {
    if (!IsListedPlayer(*ui, slot)) continue;
    const CGlobalPlayer& other = *globalPlayers[slot];
    const i32 status = AllianceStatusOf(*ui, slot);
    rowSlots.Add(u32(slot));
    rowColours.Add(u32(other.position));
    rowStatuses.Add(u32(status));
    rowLocks.Add(AllianceOfferLock(*ui, slot));
    if (players) players->AddString(DiplomacyDisplayName(other), DiplomacyRowVariant(other));
    if (races) races->AddString(GetRaceDisplayName(other.race), DiplomacyRowVariant(other));
    if (statuses) statuses->AddString(AllianceStatusText(status), DiplomacyRowVariant(other));
  }
  // No row is chosen yet, so just the close button appears.
  SetUpButtons(-1, 0);
}

// Takes the first existing button whose action is still 0, so the buttons in use fill up from the
// front. The action must not be 0, or the button would count as free again; with none free the
// call does nothing.
void CAllianceDialog::AddButton(const char* key, i32 action) {
  for (i32 i = 0; i < 4; ++i) {
    if (actions[i] != 0 || !buttons[i]) continue;
    buttons[i]->SetText(Translate(key));
    actions[i] = action;
    ShowButton(buttons[i], true);
    return;
  }
}

void CAllianceDialog::SetUpButtons(i32 status, i32 lock) {
  // All actions go back to 0 first, since AddButton looks for that. A neutral row without a lock
  // then gets alliance, enemy and close on the first three buttons; with a lock, enemy and close
  // move up to the first two.
  for (i32 i = 0; i < 4; ++i) {
    actions[i] = 0;
    if (buttons[i]) ShowButton(buttons[i], false);
  }
  switch (status) {
    // A waiting row gets the same choices as an ally: neutral or enemy, but no second offer.
    case kAllianceWaiting:
    case kAllianceAlly:
      AddButton("translateDialogAllianceNeutral", 2);
      AddButton("translateDialogAllianceEnemy", 3);
      break;
    case kAllianceNeutral:
      if (!lock) AddButton("translateDialogAllianceAlly", 1);
      AddButton("translateDialogAllianceEnemy", 3);
      break;
    case kAllianceEnemy:
      if (!lock) AddButton("translateDialogAllianceAlly", 1);
      AddButton("translateDialogAllianceNeutral", 2);
      break;
    default:
      break;
  }
  AddButton("translateDialogButtonClose", 4);
}

void CAllianceDialog::Refresh() {
  CGameInterface* ui = DiplomacyUi();
  if (!ui || !statuses) return;
  // Compares each row with the state it was last shown in and rewrites the ones that differ. The
  // set of rows stays as Fill made it; players are neither added nor removed.
  for (i32 row = 0; row < rowSlots.GetSize(); ++row) {
    const i32 slot = i32(rowSlots[row]);
    const i32 status = AllianceStatusOf(*ui, slot);
    const u16 lock = AllianceOfferLock(*ui, slot);
    if (status == i32(rowStatuses[row]) && lock == rowLocks[row]) continue;
    rowStatuses[row] = u32(status);
    rowLocks[row] = lock;
    // Read before the row is deleted, so that the selection can be put back on the new text.
    const bool selected = IsSingleSelectionList(statuses) && statuses->GetCurSel() == row;
    statuses->DeleteItem(row);
    // Works out the same variant as DiplomacyRowVariant, but from the side colour saved when the
    // list was filled.
    statuses->InsertItem(row, AllianceStatusText(status), u32((rowColours[row] & 15) + 1));
    if (selected) {
      statuses->SetCurSel(row);
      // The chosen row's relation has changed, so the old buttons could offer a step that no
      // longer applies.
      SetUpButtons(status, lock);
    }
    // Replacing a row can shift the list, so the top row is taken from the players list and the
    // columns line up again.
    const i32 top = players ? players->GetTopIndex() : -1;
    if (top != -1) {
      if (races) races->SetTopIndex(top);
      statuses->SetTopIndex(top);
    }
  }
}

// The alliance message dialog.

namespace {

i32 AllianceMessageDialogProc(CDialog* dialog, u32 message, u32 id, u32 value) {
  auto* self = static_cast<CAllianceMessageDialog*>(dialog);
  if (message == kDialogCreate) {
    // With no player in the offering slot the line keeps the template's text.
    if (const CGlobalPlayer* offering = DiplomacySlot(self->offerer)) {
      CWideString name = DiplomacyDisplayName(*offering);
      ColorizePlayerName(name, offering->position);
      CWideString line = Translate("translateAllianceMessageFromPlayer");
      line.Append(name);
      if (CUIElement* item = dialog->GetItem(kOfferLine)) static_cast<CControl*>(item)->SetText(line);
    }
    return 1;
  }
  const bool agree = message == kDialogCommand && id == u32(kAgreeOffer);
  // Escape counts as a rejection here. Each of these ways out sends an answer before the dialog
  // ends, so the offer is not left open.
  const bool reject = (message == kDialogCommand && id == 2) || (message == kDialogKeyUp && value == kDiplomacyEscape);
  if (agree || reject) {
    if (CGameInterface* ui = DiplomacyUi()) ui->AnswerAllianceOffer(self->offerer, agree ? 1 : 0);
    dialog->EndDialog(-1);
    return 1;
  }
  return CDialog::DefaultProc(dialog, message, id, value);
}

}  // namespace

i32 CAllianceMessageDialog::Run(i32 offeringSlot) {
  // Set before the dialog runs, because the create message reads it to name the player.
  offerer = offeringSlot;
  if (LoadFromResource("#151", nullptr) == 0) return 0;
  CDialog::Run(&AllianceMessageDialogProc, 0, 1, 0);
  CenterInDialogArea(*this);
  Show(5);
  return 1;
}

// The give dialog.

i32 GiveDialogProc(CDialog* dialog, u32 message, u32 id, u32 value) {
  auto* self = static_cast<CGiveDialog*>(dialog);
  CGameInterface* ui = DiplomacyUi();
  if (message == kDialogCreate) {
    self->allies = DiplomacyList(dialog, kDiplomacyPlayers);
    self->races = DiplomacyList(dialog, kDiplomacyRaces);
    self->amountButton = dynamic_cast<CButton*>(dialog->GetItem(kGiftAmount));
    auto* title = dynamic_cast<CControl*>(dialog->GetItem(kGiftTitle));
    if (title) title->SetText(Translate(self->mode ? "translateDialogGiveMoneyToAlly" : "translateDialogGiveUnitsToAlly"));
    // The amount button belongs to money gifts and stays hidden when units are given.
    if (self->amountButton) ShowButton(self->amountButton, self->mode != 0);
    if (self->mode) self->ShowAmount();
    self->Fill();
    return 1;
  }
  if (message == kDialogCommand && id == u32(kGiveToAlly)) {
    // -1 stands for no chosen ally, and then nothing is sent.
    const i32 row = self->allies && IsSingleSelectionList(self->allies) ? self->allies->GetCurSel() : -1;
    if (row >= 0 && row < self->rowSlots.GetSize() && ui) {
      if (self->mode) ui->GiveMoney(i32(self->rowSlots[row]), CurrentGiveAmount());
      else ui->GiveUnits(i32(self->rowSlots[row]));
    }
    // A unit gift ends the dialog, even with no ally chosen. A money gift leaves it open, so the
    // button can be pressed again.
    if (!self->mode) dialog->EndDialog(-1);
    return 1;
  }
  if (message == kDialogCommand && id == u32(kCloseGift)) {
    dialog->EndDialog(-1);
    return 1;
  }
  if (message == kDialogCommand && id == u32(kGiftAmount)) {
    const i32 money = ui && ui->player ? ui->player->GetMoney() : 0;
    // Steps to the next amount if the player has that much, otherwise back to 500. From 1000, a
    // player with 2500 goes to 2000, while one with 1500 returns to 500. The 500 itself is not
    // checked against the money.
    if (giftAmountIndex < 3 && money >= kGiveAmounts[giftAmountIndex + 1]) ++giftAmountIndex;
    else giftAmountIndex = 0;
    self->ShowAmount();
    return 1;
  }
  if ((message == kListMessageChosen || message == kListScrolled) && (id == kDiplomacyPlayers || id == kDiplomacyRaces) &&
      self->allies && self->races) {
    CListBox* lists[2] = {self->allies, self->races};
    FollowDiplomacyList(id == kDiplomacyPlayers ? self->allies : self->races, lists, 2, message);
    return 1;
  }
  return EndOnEscapeOrDefault(dialog, message, id, value);
}

i32 CGiveDialog::Run(i32 giveMoney) {
  // Set before the dialog runs, since the create message picks the title and the amount button by
  // it.
  mode = giveMoney ? 1 : 0;
  if (LoadFromResource("#152", nullptr) == 0) return 0;
  CDialog::Run(&GiveDialogProc, 0, 1, 0);
  CenterInDialogArea(*this);
  Show(5);
  return 1;
}

void CGiveDialog::ShowAmount() {
  if (amountButton) amountButton->SetText(GiftAmountText(CurrentGiveAmount()));
}

// Runs at creation and again from Refresh, so rows and lists are emptied first. Without an
// interface or an own slot they stay empty.
void CGiveDialog::Fill() {
  CGameInterface* ui = DiplomacyUi();
  const CGlobalPlayer* own = ui ? DiplomacyOwnSlot(*ui) : nullptr;
  rowSlots.RemoveAll();
  if (allies) allies->ResetContent();
  if (races) races->ResetContent();
  // Remembered as the state the rows were built from; Refresh compares against it.
  alliesAtFill = own ? own->allyMask : 0;
  for (i32 slot = 0; ui && slot < kPlayerSlotCount; ++slot) {
    if (!(alliesAtFill & DiplomacyBit(slot)) || !IsListedPlayer(*ui, slot)) continue;
    const CGlobalPlayer& other = *globalPlayers[slot];
    rowSlots.Add(u32(slot));
    if (allies) allies->AddString(DiplomacyDisplayName(other), DiplomacyRowVariant(other));
    if (races) races->AddString(GetRaceDisplayName(other.race), DiplomacyRowVariant(other));
  }
  // A single ally is chosen at once, so the give button works without a click in the list.
  if (rowSlots.GetSize() == 1) {
    if (allies) allies->SetCurSel(0);
    if (races) races->SetCurSel(0);
  }
}

void CGiveDialog::Refresh() {
  CGameInterface* ui = DiplomacyUi();
  const CGlobalPlayer* own = ui ? DiplomacyOwnSlot(*ui) : nullptr;
  // Filling again loses the selection and the scroll position, so it is done only when the ally
  // mask has changed.
  if (own && own->allyMask != alliesAtFill) Fill();
}
