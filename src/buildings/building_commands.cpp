// The commands a building offers the command panel, built from its kind, removal state,
// weapons, crew, record and player; and the fire mode of its kind-9 weapons.
#include "buildings/building.h"

#include "objects/command_ids.h"

#include <cstdio>

#include "buildings/building_player_links.h"
#include "core/translation.h"
#include "gamedata/parameter_database.h"
#include "objects/command_definitions.h"
#include "objects/command_entries.h"
#include "objects/commandable_object.h"
#include "objects/object_parts.h"
#include "players/computer_player.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_interface.h"
#include "players/player_slots.h"
#include "gamedata/race_table.h"

namespace {

// Word of the payload's record, not of the building's; BuildCommandList compares it with
// kPayloadKindStrike to pick the strike icon.
constexpr i32 kPayloadValueKind = 39;
constexpr u32 kPayloadKindStrike = 9;
constexpr i32 kWeaponKindSearching = 9;
// A caption key is "translateCommand", the record name and "Description" at most.
constexpr std::size_t kCaptionKeyLength = 128;

// The fixed part of one command's entry: translation keys, icon and flag words. A look written
// without words gets the defaults, so its command is available and carries no other flag.
struct CCommandLook {
  u32 command = 0;
  const char* caption = "";
  const char* description = "";
  i32 icon = -1;
  u32 words[5] = {0, 0, 0, 0, 1};  // flag words 1, 2, 3, 5 and 6
};

// The translated text with its printf-style conversions given the one argument's text: a
// language file is outside input, so no conversion reads anything else.
CWideString FormatTranslated(const CWideString& format, const CWideString& argument) {
  // Flags, width and length letters are skipped, not applied: "%-5d" with "42" gives "42" without
  // padding. The first d, i, u, s or S takes the argument and later ones add nothing, so a text
  // with two conversions shows the number once. An unknown conversion is copied as it stands, so
  // "50% off" stays whole.
  CWideString out;
  const char16_t* chars = format.Text();
  bool used = false;
  for (i32 i = 0; i < format.Length(); ++i) {
    if (chars[i] != u'%') {
      out.AppendChar(chars[i]);
      continue;
    }
    i32 j = i + 1;
    while (j < format.Length() && (chars[j] == u'-' || chars[j] == u'l' || chars[j] == u'h' ||
                                   (chars[j] >= u'0' && chars[j] <= u'9')))
      ++j;
    // The text ended before a conversion letter. The percent sign is kept, and since i has not
    // moved past it, any skipped characters behind it are copied by the next rounds.
    if (j >= format.Length()) {
      out.AppendChar(u'%');
      continue;
    }
    const char16_t c = chars[j];
    if (c == u'%') {
      out.AppendChar(u'%');
    } else if (c == u'd' || c == u'i' || c == u'u' || c == u's' || c == u'S') {
      if (!used) out.Append(argument.Text(), argument.Length());
      used = true;
    } else {
      for (i32 k = i; k <= j; ++k) out.AppendChar(chars[k]);
    }
    // Resumes behind the conversion letter; the loop's own increment steps over it.
    i = j;
  }
  return out;
}

CWideString NumberText(i32 number) {
  // The longest value, -2147483648, takes 11 characters and the terminator, so 16 are enough.
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  return CNarrowString(text).ToWide();
}

// Takes finished texts and ignores the look's own keys, so callers with composed texts can leave
// those keys empty.
void Offer(CCommandEntryList& list, const CCommandLook& look, const CWideString& caption,
           const CWideString& description) {
  CCommandEntry entry;
  entry.command = look.command;
  entry.hasOptions = look.words[0];
  entry.reserved = look.words[1];
  entry.advancedOnly = look.words[2];
  entry.hidden = look.words[3];
  entry.available = look.words[4];
  entry.optionText = caption;
  entry.optionDescription = description;
  // The command's place in the panels' fixed order, the same whatever keys the player bound.
  entry.sortKey = i32(CommandSlotIndex(i32(look.command)));
  entry.optionSkin = look.icon;
  list.Update(entry);
}

void Offer(CCommandEntryList& list, const CCommandLook& look) {
  Offer(list, look, Translate(look.caption), Translate(look.description));
}

void OfferCounting(CCommandEntryList& list, const CCommandLook& look, i32 seconds) {
  const CWideString number = NumberText(seconds);
  Offer(list, look, FormatTranslated(Translate(look.caption), number),
        FormatTranslated(Translate(look.description), number));
}

// The upper 16 bits of a record id number its group: 0x00030045 belongs to group 3. A building
// without a player, a negative id or a group past the table counts as not of the race, which also
// keeps the index below in range.
bool IsOfItsPlayersRace(const CBuilding& building) {
  const CRecordGroupTable& groups = GetRecordGroups();
  const i32 group = building.recordId >> 16;
  if (!building.player || building.recordId < 0 || group >= groups.GetSize()) return false;
  return groups[group].race == u32(building.player->GetRace());
}

// Gives an empty string instead of null, because the callers pass the result straight to a %s
// conversion.
const char* RecordNameOf(i32 recordId) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  return entry && entry->GetName() ? entry->GetName() : "";
}

// Visits the kind-9 weapons of the slots and the parts mounted on them, in slot order.
template <class Visit>
void ForEachSearchingWeapon(COwnedObject& building, Visit visit) {
  // The visitor returns true to stop the walk. A slot weapon of another kind is not visited
  // itself, but the part mounted on it is still looked at; of the mounted parts, just the one at
  // index 0 counts.
  for (i32 slot = 0; slot < kWeaponSlots; ++slot) {
    CObjectWeapon* weapon = AsWeapon(building.GetWeapon(slot));
    if (!weapon) continue;
    if (weapon->GetWeaponKind() == kWeaponKindSearching && visit(*weapon)) return;
    CObjectWeapon* mounted = AsWeapon(weapon->GetWeapon(0));
    if (mounted && mounted->GetWeaponKind() == kWeaponKindSearching && visit(*mounted)) return;
  }
}

}  // namespace

// Frames that build (buildTicks above 0) or pack (-2) pass this test and still get the
// self-destruct command.
bool CBuilding::HasNoCommands() const {
  return kind == kBuildingInFrame ||
         (kind == kBuildingFrame && (buildTicks == kFrameJobUnpack || buildTicks == kFrameJobDismantle)) ||
         (removalMode & (kRemovalDismantled | kRemovalPacking)) != 0;
}

bool CBuilding::IsFiringAtWill() {
  // Stays false when the building has no kind-9 weapon.
  bool atWill = false;
  ForEachSearchingWeapon(*this, [&](CObjectWeapon& weapon) {
    atWill = weapon.GetHoldFire() == 0;
    return true;
  });
  return atWill;
}

void CBuilding::SetAttackMode(i32 mode) {
  // The toggle is settled once, before the walk, so weapons in mixed states end up alike: if the
  // first holds its fire and the second does not, both fire at will afterwards.
  if (mode == -1) mode = IsFiringAtWill() ? 0 : 1;
  ForEachSearchingWeapon(*this, [&](CObjectWeapon& weapon) {
    weapon.SetHoldFire(mode == 0 ? 1 : 0);
    return false;
  });
}

void CBuilding::BuildCommandList(CCommandEntryList* list) {
  if (!list || HasNoCommands()) return;
  const u32 rate = playerSession->TickRate();
  // Whole seconds, rounded down: 95 ticks at a rate of 20 show 4. Self-destruct and sale share
  // this countdown. While neither runs it may hold kNoCountdown, but then the number is not shown.
  // A rate of 0 is taken as 1 to avoid dividing by zero.
  const i32 seconds = i32(countdown / (rate == 0 ? 1 : rate));
  // The same command id is offered in both states, because ordering it again cancels the
  // countdown; just the texts and the icon change.
  if (removalMode & kRemovalSelfDestruct)
    OfferCounting(*list,
                  {kCommandSelfDestruct, "translateBuildingAutodestructionProgress",
                   "translateCommandAutodestructionCancelDescription", 123, {0, 1, 0, 0, 1}},
                  seconds);
  else
    Offer(*list, {kCommandSelfDestruct, "translateCommandAutodestruction",
                  "translateCommandAutodestructionDescription", 144, {0, 1, 0, 0, 1}});
  CPlayer* owner = AsPlayer(player);
  if (owner && GetRecyclePercent() > 0 && kind != kBuildingFrame &&
      !(RecordValue(*this, kValueBuildingFlags) & kBuildingCannotBeSold)) {
    // A running sale is offered for cancelling without asking for an assembly point, so losing
    // that point does not take the cancel command away.
    if (removalMode & kRemovalSelling) {
      OfferCounting(*list,
                    {kCommandSell, "translateCommandSoldBuildingProgress",
                     "translateCommandCancelSellBuildingDescription", 123, {0, 1, 0, 0, 1}},
                    seconds);
    } else {
      // The coordinates are not used; a new sale just needs the player to have an assembly point.
      i32 x = 0, y = 0, layer = 0;
      if (owner->GetAssemblyPoint(x, y, layer))
        Offer(*list, {kCommandSell, "translateCommandSoldBuilding",
                      "translateCommandSoldBuildingDescription", 146, {0, 1, 0, 0, 1}});
    }
  }
  // The commands below belong to finished buildings, so a frame's list ends with self-destruct.
  if (kind == kBuildingFrame) return;
  if (HasArmedWeapon())
    Offer(*list, {kCommandAttack, "translateCommandAttack", "translateCommandAttackDescription", 124});
  if (HasWeaponKind9()) {
    // The caption names the present state, not the one the command would bring. The gate modes
    // below follow the same rule.
    if (IsFiringAtWill())
      Offer(*list, {kCommandFireMode, "translateCommandBuildingStateFireAtWill",
                    "translateCommandBuildingStateFireAtWillDescription", 104, {1, 0, 1, 0, 1}});
    else
      Offer(*list, {kCommandFireMode, "translateCommandBuildingStateHoldFire",
                    "translateCommandBuildingStateHoldFireDescription", 106, {1, 0, 1, 0, 1}});
  }
  if (UsesSupply())
    Offer(*list, {kCommandSupplyRequest, "translateCommandSendSupplyRequest",
                  "translateCommandSendSupplyRequestDescription", 127});
  if (i32(RecordValue(*this, kValueMobileForm)) != -1)
    Offer(*list, {kCommandToMobile, "translateCommandBuildingToMobileMode",
                  "translateCommandBuildingToMobileModeDescription", 163});
  if (kind == kBuildingGate) {
    if (gateMode == kGateHeldOpen)
      Offer(*list, {kCommandGateMode, "translateCommandBuildingGateModeOpen",
                    "translateCommandBuildingGateModeOpenDescription", 190, {1, 0, 0, 0, 1}});
    else if (gateMode == kGateHeldClosed)
      Offer(*list, {kCommandGateMode, "translateCommandBuildingGateModeClosed",
                    "translateCommandBuildingGateModeClosedDescription", 191, {1, 0, 0, 0, 1}});
    else
      Offer(*list, {kCommandGateMode, "translateCommandBuildingGateModeAuto",
                    "translateCommandBuildingGateModeAutoDescription", 192, {1, 0, 0, 0, 1}});
  }
  if (kind == kBuildingSpyCentre && owner) OfferSpying(*list, *owner);
  if (IsManned()) {
    const CWideString text = Translate("translateCommandExitCrew");
    Offer(*list, {kCommandExitCrew, "", "", 118}, text, text);
    Offer(*list, {kCommandExitSingleCrew, "", "", 118, {0, 0, 0, 1, 1}}, text, text);
  }
  // The strike needs a full charge, a crew that can drive and the price in hand. The race test
  // withholds it from a player whose race differs from that of the building's record group, even
  // if the rest is met.
  if (kind == kBuildingStrike && state == u32(kStrikeReady) && (crewFlags & kCrewCanDrive) &&
      owner && GetMoney(owner) >= GetActionCost() && IsOfItsPlayersRace(*this)) {
    char caption[kCaptionKeyLength];
    char description[kCaptionKeyLength];
    // Keys are made from the record's name, cut at 100 characters. The longer one then needs 16 +
    // 100 + 11 characters and the terminator, exactly the 128 of kCaptionKeyLength; raising the
    // cut or lengthening the fixed words means raising that constant too.
    std::snprintf(caption, sizeof caption, "translateCommand%.100s", RecordNameOf(recordId));
    std::snprintf(description, sizeof description, "translateCommand%.100sDescription",
                  RecordNameOf(recordId));
    // A strike count of 0 marks the spy flight, and the payload word is not consulted for it.
    if (RecordValue(*this, kValueStrikeCount) == 0) {
      Offer(*list, {kCommandSpyFlight, caption, description, 189, {0, 0, 0, 1, 1}});
    } else {
      const i32 payload = i32(RecordValue(*this, kValueStrikePayload));
      const bool strike = RecordWord(payload, kPayloadValueKind) == kPayloadKindStrike;
      Offer(*list, {kCommandStrike, caption, description, strike ? 147 : 148, {0, 0, 0, 1, 1}});
    }
  }
}

void CBuilding::OfferSpying(CCommandEntryList& list, CPlayer& owner) {
  for (i32 p = 0; p < kPlayerSlotCount; ++p) {
    CGlobalPlayer* slot = globalPlayers[p];
    if (!slot || slot == owner.globalPlayer) continue;
    // Looks the slot up in the owner's own world; a slot without a player there, or whose player
    // has no enabled computer player, is passed over.
    CPlayer* other = slot->GetWorldPlayer(owner.GetWorldIndex());
    CComputerPlayer* computer = other ? other->GetAIPlayer() : nullptr;
    if (!computer || !computer->IsEnabled()) continue;
    if ((owner.friendMask & slot->playerBit) || (slot->spiedByMask & owner.GetPlayerBit())) continue;
    CWideString name;
    slot->CopyName(name);
    if (name.IsEmpty()) name = GetRaceDisplayName(owner.GetRace());
    // The slot number is part of the command id, so slot 3 gives kFirstSpyCommand + 3 and the
    // order alone tells whom to spy on.
    Offer(list, {kFirstSpyCommand + u32(p), "", "", 181},
          FormatTranslated(Translate("translateCommandSpyPlayer_s"), name),
          FormatTranslated(Translate("translateCommandSpyPlayer_sDescription"), name));
  }
}

// Builds the whole list afresh, so an order is tested against the same conditions as the panel. A
// condition changed in BuildCommandList therefore changes which orders pass here, and each call
// pays for composing the texts.
i32 CBuilding::IsCommandAvailable(i32 command) {
  CCommandEntryList list;
  BuildCommandList(&list);
  return list.Contains(u32(command));
}
