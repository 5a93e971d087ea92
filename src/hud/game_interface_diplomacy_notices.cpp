// The diplomacy messages of the local player: what the message log says when a relation that
// concerns him changes, and the mission screen's end-of-mission question.
#include "core/translation.h"
#include "hud/diplomacy_dialogs.h"
#include "hud/game_interface_diplomacy_notices.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/message_log.h"
#include "hud/minimap.h"
#include "hud/side_colours.h"
#include "players/computer_player.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

namespace {

// Turns a change of relation between two player slots into at most one log line for the local
// player. AnnounceDiplomacyChange refreshes the map view, drops the changes that do not concern
// him, asks DiplomacyNoticeKey for a text key and puts the other player's coloured name into the
// translated text. Choosing the key and inserting the name use no interface state, so both work
// from their arguments alone. The end-of-mission question shares nothing with that path.
enum DiplomacyNoticeKind : i32 { kNoticeAllies = 0, kNoticeNeutral = 1, kNoticeEnemies = 2, kNoticeRequest = 3, kNoticeRejected = 4 };

CGlobalPlayer* NoticeSlot(i32 slot) { return slot >= 0 && slot < kPlayerSlotCount ? globalPlayers[slot] : nullptr; }

// A computer player switched off keeps out of the log.
bool HasSwitchedOffComputer(const CGlobalPlayer& slot) {
  // Only world 0 is asked. A slot with no player there, or a player without an AI, does not count
  // as switched off.
  const CPlayer* there = slot.GetWorldPlayer(0);
  const CComputerPlayer* ai = there ? there->GetAIPlayer() : nullptr;
  return ai && !(ai->featureWord & kAIInGameBit);
}

CWideString ColouredPlayerName(const CGlobalPlayer& slot) {
  CWideString name;
  slot.CopyName(name);
  GetPlayerDisplayName(name, slot.race);
  ColorizePlayerName(name, slot.position);
  return name;
}

}  // namespace

CWideString FormatWithName(const CWideString& format, const CWideString& name) {
  const char16_t* text = format.Text();
  CWideString line;
  for (i32 i = 0; text[i]; ++i) {
    // Looking one character ahead stays inside the text, since the last character is followed by
    // the terminator. For "Ally %s!" the match is at i = 5: five characters are copied, then the
    // name, then the rest from index 7. The name is not scanned again, so a "%s" inside it stays.
    if (text[i] == u'%' && (text[i + 1] == u's' || text[i + 1] == u'S')) {
      line.Append(text, i);
      line.Append(name);
      line.Append(text + i + 2);
      return line;
    }
  }
  // A translation without its argument still says what it says.
  return format;
}

const char* DiplomacyNoticeKey(i32 kind, bool localIsA, bool allianceDialogOpen) {
  // As A he gets no line for kinds 1, 2 and 3; as B it is kind 4 that falls to the default and
  // gives null.
  if (localIsA) {
    if (kind == kNoticeAllies) return allianceDialogOpen ? nullptr : "translateDialogPlayerBecomeAlly";
    if (kind == kNoticeRejected) return "translateDialogAllianceRejected";
    return nullptr;
  }
  switch (kind) {
    case kNoticeAllies: return "translateDialogPlayerBecomeAlly";
    case kNoticeNeutral: return "translateDialogPlayerBecomeNeutral";
    case kNoticeEnemies: return "translateDialogPlayerBecomeEnemy";
    case kNoticeRequest: return "translateDialogAllianceRequest";
    default: return nullptr;
  }
}

void CGameInterface::AnnounceDiplomacyChange(i32 slotA, i32 slotB, i32 kind) {
  const CGlobalPlayer* a = NoticeSlot(slotA);
  const CGlobalPlayer* b = NoticeSlot(slotB);
  if (!a || !b) return;
  // Done before the filters, so the view is refreshed even for a change that logs nothing, such as
  // one between two computer players.
  CMapView::Refresh();
  if (interfaceShell->IsCampaignTag13() || interfaceShell->IsCampaignTag17()) return;
  if (a->IsComputer() && b->IsComputer()) return;
  if (slotA != playerNumber && slotB != playerNumber) return;
  if (HasSwitchedOffComputer(*a) || HasSwitchedOffComputer(*b)) return;
  // One of the two slots is the local player's by now, so false means he is B and the name shown
  // is A's.
  const bool localIsA = slotA == playerNumber;
  const bool allianceDialogOpen = IsDialogOpen() && openDialog->GetWindowKind() == kAllianceDialogKind;
  const char* key = DiplomacyNoticeKey(kind, localIsA, allianceDialogOpen);
  if (!key) return;
  ShowGameMessage(FormatWithName(Translate(key), ColouredPlayerName(localIsA ? *b : *a)).Text());
}

void GetEndMissionQuestion(CWideString& out) {
  // The text is fixed by the first call; a later change of the translations does not reach it.
  static const CWideString question = Translate("translateEndMissionQuestion");
  out = question;
}
