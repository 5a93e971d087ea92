// The chat entry: the recipient label and the edit line, chat to the players in a multiplayer
// game and console lines with their history elsewhere.
#include "hud/chat_entry.h"

#include "core/console.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "gamedata/session_state.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/message_log.h"
#include "hud/order_packets.h"
#include "hud/side_colours.h"
#include "hud/side_panels.h"
#include "net/net_voice.h"
#include "players/computer_player.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "render/frame_capture.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

constexpr u32 kLabelStyle = 0x9080000C;
constexpr u32 kEditStyle = 0x90000080;
constexpr i32 kChatSkin = 50;
constexpr u32 kKeyEscape = 0x1B, kKeyUp = 0x26, kKeyDown = 0x28;
// Indices 0 to 2 are the groups, and a single player's index is the slot plus 3, so slot 5 is
// index 8.
constexpr i32 kSingleRecipients = 3;
// The three groups and slots 0 to 15: indices taken modulo 19 run from 0 to 18.
constexpr i32 kRecipientKinds = 19;

// -1 until Up fetches a first entry; set back to -1 whenever the dialog is created.
i32 historyIndex = -1;

const CPlayer* LocalPlayer() {
  const CGameInterface* local = LocalInterface();
  return local != nullptr ? local->player : nullptr;
}

i32 LocalSlot() {
  const CGameInterface* local = LocalInterface();
  return local != nullptr ? local->playerNumber : -1;
}

// A player slot that can be spoken to: another slot that exists and whose world-0 player is in
// the game.
bool IsCandidate(i32 slot) {
  // Without a local view LocalSlot gives -1, which equals no slot, so no slot is left out as one's
  // own.
  if (slot == LocalSlot() || globalPlayers[slot] == nullptr) return false;
  const CPlayer* inWorld = globalPlayers[slot]->GetWorldPlayer(0);
  const CComputerPlayer* computer = inWorld != nullptr ? inWorld->GetAIPlayer() : nullptr;
  return computer != nullptr && (computer->featureWord & kAIInGameBit) != 0;
}

u16 Candidates() {
  u16 mask = 0;
  for (i32 slot = 0; slot < kPlayerSlotCount; ++slot) {
    if (IsCandidate(slot)) mask = u16(mask | (1u << slot));
  }
  return mask;
}

// The labels say when the recipients also hear the local voice.
bool VoiceOn() { return UseNetVoice != 0; }
bool VoiceHeard() { return VoiceOn() && orderSession->IsVoiceConnected(); }

// True when r names a valid recipient; fills the mask and the label.
bool TryRecipient(i32 r, CChatRecipient& out) {
  // Bit n stands for slot n. On failure the mask may already be overwritten, so callers pass a
  // scratch recipient.
  const u16 candidates = Candidates();
  const CPlayer* local = LocalPlayer();
  const bool voice = VoiceHeard();
  if (r == 0) {
    if (candidates == 0) return false;
    // The candidates only decide whether this choice is offered; the mask itself names all sixteen
    // slots.
    out.mask = 0xFFFF;
    out.label = Translate(voice ? "translateChatAndNetVoiceToAll" : "translateChatToAll");
  } else if (r == 1 || r == 2) {
    // Without a local player nothing is wanted, so both groups fail. With allies 0x0006, neutrals
    // 0x0010 and candidates 0x0014, index 1 gives 0x0004 and index 2 gives 0x0014.
    u16 wanted = local != nullptr ? local->GetAllyMask() : 0;
    if (r == 2 && local != nullptr) wanted = u16(wanted | local->GetNeutralMask());
    out.mask = u16(candidates & wanted);
    if (out.mask == 0) return false;
    if (r == 1) out.label = Translate(voice ? "translateChatAndNetVoiceToAllies" : "translateChatToAllies");
    else out.label = Translate(voice ? "translateChatAndNetVoiceToNeutral" : "translateChatToNeutral");
  } else {
    const i32 slot = r - kSingleRecipients;
    if (!IsCandidate(slot)) return false;
    out.mask = u16(1u << slot);
    CWideString name;
    globalPlayers[slot]->CopyName(name);
    GetPlayerDisplayName(name, globalPlayers[slot]->race);
    // The pieces join into one format string: the colour fills the first placeholder, so the
    // translated text has to hold the name's placeholder after it.
    CWideString format(u"<0x%08x>");
    format.Append(Translate(voice ? "translateChatAndNetVoiceToUser" : "translateChatToUser"));
    format.Append(u"<*>");
    out.label.Format(format.Text(), SideColour(globalPlayers[slot]->position), name.Text());
  }
  out.index = r;
  return true;
}

CUIFont* ChatFont() {
  CSkin* skin = GetSkin(kChatSkin);
  return skin != nullptr ? skin->GetPartFont(0) : nullptr;
}

// The label (when there is a recipient) and the edit line beside it, which takes the keyboard.
void BuildControls(CDialog* dialog) {
  UIRect client{};
  dialog->GetClientRect(&client);
  // The edit takes the full width unless a label is really created; a failed label is released and
  // leaves this value as it was.
  i32 editLeft = client.left;
  const CChatRecipient& recipient = CurrentChatRecipient();
  if (sessionState->GameMode() == kGameModeMultiplayer && recipient.mask != 0) {
    // Measured with the font of the skin the label is created with, so the edit starts where the
    // label's text ends.
    const i32 width = MeasureRichText(recipient.label, 0x40, ChatFont(), -1, nullptr).width;
    CStatic* label = new CStatic;
    if (label->CreateAligned(recipient.label, kLabelStyle, UIRect{client.left, client.top, client.left + width, client.bottom},
                             dialog, kChatLabelId, GetSkin(kChatSkin)))
      editLeft = client.left + width;
    else
      label->Release();
  }
  CEdit* edit = new CEdit;
  if (!edit->Create(kEditStyle, UIRect{editLeft, client.top, client.right, client.bottom}, dialog, kChatEditId,
                    GetSkin(kChatSkin))) {
    ReleaseFailedControl(edit);
    // The dialog then has no edit, which is why OnKey and OnEnter test the item for null.
    return;
  }
  edit->SetFocus(0);
  dialog->Repaint();
}

void CloseControls(CDialog* dialog) {
  for (i32 id : {kChatLabelId, kChatEditId}) {
    // Outside multiplayer, or without a recipient, there is no label to close.
    if (auto* control = static_cast<CControl*>(dialog->GetItem(id))) control->Close();
  }
}

// Up and Down over the console's history; true when the edit shows another entry.
bool BrowseHistory(u32 key) {
  const i32 count = Console().GetHistoryCount();
  if (key == kKeyUp) {
    // With four entries the first Up gives 3, the newest, then 2, 1 and 0; a further Up changes
    // nothing. An empty history is refused before the index is set.
    if (historyIndex == -1) {
      if (count - 1 < 0) return false;
      historyIndex = count - 1;
    } else if (historyIndex >= 1) {
      --historyIndex;
    } else {
      return false;
    }
    return true;
  }
  // Down stops at the newest entry and does not lead back to an empty line. While the index is -1
  // it does nothing.
  if (key == kKeyDown && historyIndex >= 0 && historyIndex < count - 1) {
    ++historyIndex;
    return true;
  }
  return false;
}

// -1 means the key is not handled here and goes on to the dialog's default procedure; 0 or more is
// the final answer.
i32 OnKey(CDialog* dialog, u32 key) {
  if (key == kKeyEscape) {
    dialog->EndDialog(-1);
    return 0;
  }
  if (key != kKeyUp && key != kKeyDown) return -1;
  if (sessionState->GameMode() == kGameModeMultiplayer) {
    CChatRecipient& recipient = CurrentChatRecipient();
    // The recipient is a reference to the shared state that the next call changes in place, so the
    // old index has to be copied first.
    const i32 before = recipient.index;
    FillChatRecipients(recipient, key == kKeyUp ? 1 : 0);
    // With a single valid recipient the search comes round to it again; the index is unchanged and
    // the typed text stays.
    if (recipient.mask != 0 && recipient.index != before) {
      // A new recipient starts a new line: what was typed goes with the old one.
      CloseControls(dialog);
      // Both controls are built anew because the edit's left side depends on the width of the new
      // label.
      BuildControls(dialog);
      if (VoiceOn()) orderSession->SetVoiceTargets(recipient.mask);
    }
    return 1;
  }
  if (BrowseHistory(key)) {
    if (auto* edit = static_cast<CEdit*>(dialog->GetItem(kChatEditId))) {
      const char* line = Console().GetHistoryLine(historyIndex);
      edit->SetText(CNarrowString(line != nullptr ? line : "").ToWide());
      // The caret goes to the end of the recalled line before the scroll is updated from it.
      edit->caret = edit->text.Length();
      edit->UpdateScroll(0);
    }
  }
  return 1;
}

void OnEnter(CDialog* dialog) {
  auto* edit = static_cast<CEdit*>(dialog->GetItem(kChatEditId));
  // Copied before the dialog ends, since the edit belongs to it and is not touched afterwards.
  const CWideString text = edit != nullptr ? edit->text : CWideString();
  dialog->EndDialog(-1);
  if (GetInterfaceMode() == kGameModeMultiplayer) {
    const i32 own = LocalSlot();
    // The range test keeps the shift valid when there is no local slot, for which LocalSlot gives
    // -1.
    const u16 ownBit = own >= 0 && own < kPlayerSlotCount ? u16(1u << own) : 0;
    const u16 mask = CurrentChatRecipient().mask;
    if (VoiceOn() && orderSession->VoiceTargets() != mask) orderSession->SetVoiceTargets(mask);
    // The sender's own bit is added to the chat only, not to the voice targets: slot 2 writing to
    // 0x0008 sends to 0x000C. With an empty recipient mask the line goes to the sender alone.
    orderSession->SendChatToPlayers(text, u16(mask | ownBit));
    WriteTraceLog("Chat line sent to players 0x%X, voice to 0x%X\n", u32(mask), u32(orderSession->VoiceTargets()));
    return;
  }
  ConsoleExecuteLine(text.ToNarrow().Text(), true);
  // A captured film shows the game, not the typed commands.
  if (frameCaptureState.capturing) ClearMessageLogLines();
}

}  // namespace

CChatRecipient& CurrentChatRecipient() {
  static CChatRecipient recipient;
  return recipient;
}

void ResetChatRecipient() {
  CChatRecipient& recipient = CurrentChatRecipient();
  recipient.index = 0;
  recipient.mask = 0;
  recipient.label.Clear();
}

void FillChatRecipients(CChatRecipient& recipient, i32 forward) {
  CChatRecipient found;
  if (forward) {
    // The bound of two rounds lets the search wrap and end on the starting index itself: from 5 it
    // tries 6 to 18, then 0 to 5 and beyond.
    for (i32 index = recipient.index + 1; index < 2 * kRecipientKinds; ++index) {
      if (TryRecipient(index % kRecipientKinds, found)) {
        recipient = found;
        return;
      }
    }
  } else {
    // Adding 18 is one step back modulo 19: from 2 it starts at 20, which is index 1, then tries
    // 0, 18, 17 and on down.
    for (i32 index = recipient.index + kRecipientKinds - 1; index >= 0; --index) {
      if (TryRecipient(index % kRecipientKinds, found)) {
        recipient = found;
        return;
      }
    }
  }
  ResetChatRecipient();
}

i32 ChatDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (dialog == nullptr) return 0;
  if (message == kDialogCreate) {
    if (sessionState->GameMode() == kGameModeMultiplayer) {
      // From the one before, so the current recipient is kept when it is still valid.
      CChatRecipient& recipient = CurrentChatRecipient();
      // Index 0 becomes -1 only for the moment: the search then starts at 0 again and writes a
      // valid index, or resets it.
      recipient.index = recipient.index - 1;
      FillChatRecipients(recipient, 1);
    }
    // Comes after the recipient is settled, because the label is built from it.
    BuildControls(dialog);
    historyIndex = -1;
  } else if (message == kEditAskKey && i32(wParam) == kChatEditId) {
    // Only the low byte of lParam is the key code.
    const i32 handled = OnKey(dialog, lParam & 0xFF);
    if (handled >= 0) return handled;
  } else if (message == kEditEnter && i32(wParam) == kChatEditId && lParam == 1) {
    OnEnter(dialog);
    return 1;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}
