// The interface's diplomacy: the player orders its dialogs give, the commands and menu items
// that open the dialogs, and the tick that brings an offer's dialog up and keeps the open one
// current.
#include "core/base_objects.h"
#include "hud/game_interface_command_dispatcher.h"
#include "hud/diplomacy_dialogs.h"
#include "hud/game_interface.h"
#include "objects/order.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_orders.h"
#include "players/player_slots.h"

namespace {

// Carries the player's diplomacy choices out as orders and looks after the dialogs they come from.
// Each order method packs its slots and values into one COrder through IssueDiplomacyOrder and
// hands it to IssueOrder; none of them changes a relation directly. The dialogs share the single
// openDialog reference, which is released before another dialog takes its place.
// TickDiplomacyDialogs does the rest: it opens offers, closes stale ones, lets go of closed
// dialogs and refreshes the open one.
constexpr u32 kGameMenuCommand = 0x111;
// Counted in calls of TickDiplomacyDialogs: after an answer five calls only count down, and the
// sixth may open an offer again.
constexpr i32 kOfferAnswerHold = 5;

// An order of the player's own; a full order pool sends nothing.
void IssueDiplomacyOrder(CGameInterface& ui, u16 id, u8 first, u8 second, u8 answer, u32 parameter) {
  CObjectRef<COrder> order;
  order.Attach(new COrder(id));
  if (!order) return;
  order->firstPoint[0] = first;
  order->firstPoint[1] = second;
  order->secondPoint[0] = answer;
  order->parameter = parameter;
  ui.IssueOrder(order.Get(), nullptr);
}

}  // namespace

void CGameInterface::DeclareEnemy(i32 other) {
  IssueDiplomacyOrder(*this, kOrderDeclareEnemy, u8(playerNumber), u8(other), 0, 0);
}

void CGameInterface::DeclareNeutral(i32 other) {
  IssueDiplomacyOrder(*this, kOrderDeclareNeutral, u8(playerNumber), u8(other), 0, 0);
}

void CGameInterface::OfferAlliance(i32 other) {
  IssueDiplomacyOrder(*this, kOrderAlly, u8(playerNumber), u8(other), 0, 0);
}

void CGameInterface::AnswerAllianceOffer(i32 offerer, i32 accept) {
  // The offerer goes first and the local player second, the reverse of the three orders above,
  // where the player's own number leads.
  IssueDiplomacyOrder(*this, kOrderAnswerAlliance, u8(offerer), u8(playerNumber), u8(accept), 0);
  // While the offerer's bit is still set in requestsReceived, the tick would bring the same offer
  // up again as soon as the dialog is closed; the hold gives the answer time to take effect.
  allianceOfferDelay = kOfferAnswerHold;
}

void CGameInterface::GiveUnits(i32 receiver) {
  IssueDiplomacyOrder(*this, kOrderGiveUnits, u8(receiver), 0, 0, 0);
}

void CGameInterface::GiveMoney(i32 receiver, i32 amount) {
  IssueDiplomacyOrder(*this, kOrderGiveMoney, u8(receiver), 0, 0, u32(amount));
}

void CGameInterface::OpenAllianceDialog() {
  if (CurrentInterfaceMask() & kMaskNoAlliancesCommand) return;
  if (IsDialogOpen()) return;
  // No dialog is open here, but openDialog may still hold one that has closed. It has to be let go
  // before the pointer is overwritten.
  ReleaseOpenDialog();
  auto* dialog = new CAllianceDialog;
  // A dialog that does not run is released at once and never reaches openDialog, which the release
  // above left null.
  if (!dialog->Run()) {
    dialog->Release();
    return;
  }
  openDialog = dialog;
}

void CGameInterface::OpenGiveDialog(i32 giveMoney) {
  // giveMoney chooses which condition applies; any value but zero means money.
  if (!(giveMoney ? CanOpenGiveMoneyDialog() : CanOpenGiveUnitsDialog())) return;
  ReleaseOpenDialog();
  auto* dialog = new CGiveDialog;
  if (!dialog->Run(giveMoney)) {
    dialog->Release();
    return;
  }
  openDialog = dialog;
}

i32 CGameInterface::HandleGameMenuCommand(CDialog*, u32 message, u32 id, u32) {
  // The result is 1 on every path, whether or not the message or the id was known.
  if (message != kGameMenuCommand) return 1;
  switch (id) {
    case 0x2001:
    case 0x2002:
      OpenSaveLoadDialog(id == 0x2001 ? 1 : 0);
      break;
    case 0x2004:
      ConfirmRestart();
      break;
    case 0x2007:
      OpenAllianceDialog();
      break;
    default:
      break;
  }
  return 1;
}

void CGameInterface::TickDiplomacyDialogs() {
  const CGlobalPlayer* own = playerNumber >= 0 && playerNumber < kPlayerSlotCount ? globalPlayers[playerNumber] : nullptr;
  // The hold only stops new offers from opening. The checks further down still run on each of
  // these ticks.
  if (allianceOfferDelay > 0) {
    --allianceOfferDelay;
  } else if (own && own->requestsReceived && !IsDialogOpen()) {
    ReleaseOpenDialog();
    auto* dialog = new CAllianceMessageDialog;
    if (dialog->Run(own->GetFirstAllianceRequester())) openDialog = dialog;
    else dialog->Release();
  }
  // IsDialogOpen is asked again because the branch above may just have opened an offer. The cast
  // gives null for any other kind of dialog.
  auto* offer = IsDialogOpen() ? dynamic_cast<CAllianceMessageDialog*>(openDialog) : nullptr;
  if (offer) {
    const i32 offerer = offer->offerer;
    // The offer stands only while its bit is set: offerer 3 is tested with 1 << 3 = 8. The range
    // check comes first, so the shift never gets a negative or too large count.
    if (!own || offerer < 0 || offerer >= kPlayerSlotCount || !(own->requestsReceived & (1u << offerer))) {
      openDialog->EndDialog(-1);
      openDialog->Release();
      openDialog = nullptr;
    }
  }
  if (!openDialog) return;
  // A dialog that closed by itself is still referenced here; this is where the tick gives it up,
  // so that only an open one is refreshed.
  if (!openDialog->IsOpen()) {
    openDialog->Release();
    openDialog = nullptr;
    return;
  }
  // A dialog of the kind is one of these classes only when they made it.
  if (auto* alliance = dynamic_cast<CAllianceDialog*>(openDialog)) alliance->Refresh();
  else if (auto* give = dynamic_cast<CGiveDialog*>(openDialog)) give->Refresh();
}
