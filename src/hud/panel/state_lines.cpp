// The state-line page of the command panel: the shown object's hit points and, for an own
// object, its armour, damage, ammunition or mines and range; and the text below the commands
// of an own building, its pending supply requests or the money a construction frame still needs.
#include <algorithm>

#include "buildings/building.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "hud/panel/command_panel.h"
#include "hud/panel/kept_text.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

// Turns the shown object into a set of numbers and writes those that apply into the panel's lines
// from the top down. For all of them but armour, -1 means the figure does not apply, and the lines
// after it move up instead of leaving a gap. The text below the commands runs separately:
// UpdateBuildingText remembers the last number in shownBuildingNumber and makes a new control only
// when the number changes or the building is leaving.
constexpr i32 kBuildingTextSkin = 2;
constexpr u32 kBuildingTextStyle = 0x90000000;
// A building being dismantled or packed up shows no text.
constexpr u8 kBuildingLeaving = kRemovalDismantled | kRemovalPacking;

bool UnlimitedAmmoFor(COwnedObject& object) {
  // If any link to the global player is missing, the ammunition counts as limited.
  const CPlayer* player = dynamic_cast<const CPlayer*>(object.player);
  return player != nullptr && player->globalPlayer != nullptr && player->globalPlayer->unlimitedAmmo != 0;
}

void SetLine(CRefPtr<CStatic>& line, const CWideString& text) {
  if (line) line->SetText(text);
}

CWideString Formatted(CKeptTranslation& format, i32 a) {
  CWideString out;
  FormatString(out, format.Get().Text(), a);
  return out;
}

CWideString Formatted(CKeptTranslation& format, i32 a, i32 b) {
  CWideString out;
  FormatString(out, format.Get().Text(), a, b);
  return out;
}

}  // namespace

CObjectStateValues GetObjectStateValues(CGeneric* object) {
  CObjectStateValues values;
  COwnedObject* owned = dynamic_cast<COwnedObject*>(object);
  // A null object ends here too, since the cast of null gives null, and the default values are
  // returned.
  if (owned == nullptr) return values;
  // The maximum decides whether the figure applies, not the current value, so an object with 0 of
  // 100 left still reports 0. Only the low 16 bits of either are used.
  if ((owned->GetMaxHitPoints() & 0xFFFF) > 0) values.hitPoints = owned->GetHitPoints() & 0xFFFF;
  values.armour = GetAverageArmour(GetRecord(owned->recordId));
  values.damageA = owned->GetDamageA();
  values.damageB = owned->GetDamageB();
  values.range = owned->GetMaxRange();
  // Unlimited ammunition leaves the value unset, which also drops its line.
  if ((owned->GetMaxAmmo() & 0xFFFF) > 0 && !UnlimitedAmmoFor(*owned)) values.ammo = owned->GetAmmo() & 0xFFFF;
  if (IsOfClass(owned->GetClassId(), kClassMiner)) values.mines = i32(owned->GetMineCount());
  return values;
}

void CCommandPanel::UpdateStateLines(CGeneric* object) {
  shownState = GetObjectStateValues(object);
  ShowStateLines(shownState);
}

void CCommandPanel::ShowStateLines(const CObjectStateValues& v) {
  if (!HasInfoArea()) return;
  static CKeptTranslation hitPointsFormat("translateUnitsHPFormat");
  static CKeptTranslation armourFormat("translateUnitsArmourFormat");
  static CKeptTranslation damageFormat("translateUnitsDamageFormat");
  static CKeptTranslation minerFormat("translateUnitsAmmoMinerFormat");
  static CKeptTranslation ammoFormat("translateUnitsAmmoFormat");
  static CKeptTranslation rangeFormat("translateUnitsRangeFormat");
  // Lines have no fixed meaning, so all are emptied first; otherwise a shorter list would leave
  // old texts below it.
  for (CRefPtr<CStatic>& line : stateLines) SetLine(line, CWideString());
  i32 i = 0;
  if (v.hitPoints != -1) SetLine(stateLines[i++], Formatted(hitPointsFormat, v.hitPoints));
  // For an object that is not own, the hit points are the only line.
  if (!own) return;
  SetLine(stateLines[i++], Formatted(armourFormat, v.armour));
  const bool armed = v.damageA != -1 || v.damageB != -1;
  // One damage value is enough to show the line, and the absent one prints as 0: 30 and -1 give 30
  // and 0.
  if (armed) SetLine(stateLines[i++], Formatted(damageFormat, std::max(v.damageA, 0), std::max(v.damageB, 0)));
  if (v.ammo != -1 && v.mines != -1) SetLine(stateLines[i++], Formatted(minerFormat, v.ammo, v.mines));
  else if (v.ammo != -1 || v.mines != -1) SetLine(stateLines[i++], Formatted(ammoFormat, v.ammo != -1 ? v.ammo : v.mines));
  // Hit points, armour, damage and ammunition can come before this, so i is at most 4 and
  // stateLines must hold five.
  if (armed && v.range != -1) SetLine(stateLines[i], Formatted(rangeFormat, v.range));
}

void CCommandPanel::UpdateBuildingText() {
  CBuilding* building = dynamic_cast<CBuilding*>(ShownObjectSlot().Get());
  if (!HasLowerArea() || building == nullptr || owner == nullptr) return;
  bool changed = false;
  if (building->kind == kBuildingSupplyDepot || building->kind == kBuildingFrame) {
    // A frame costing 1000 with 350 paid gives 650.
    const i32 number = building->kind == kBuildingSupplyDepot ? building->primaryRequests.GetSize()
                                                              : building->totalCost - building->paid;
    if (number != shownBuildingNumber) {
      shownBuildingNumber = number;
      changed = true;
    }
  }
  const bool leaving = (building->removalMode & kBuildingLeaving) != 0;
  // A leaving building passes on every call and gets an empty text; kinds without a number stop
  // here unless they are leaving.
  if (!leaving && !changed) return;
  static CKeptTranslation requestsFormat("translateBuildingSupplyCentersRequests");
  static CKeptTranslation moneyFormat("translateBuildingCopulaMoney");
  CWideString text;
  if (!leaving && building->kind == kBuildingSupplyDepot) text = Formatted(requestsFormat, shownBuildingNumber);
  else if (!leaving && building->kind == kBuildingFrame && building->totalCost > 0)
    text = Formatted(moneyFormat, shownBuildingNumber);
  UIRect origin;
  (areaWindow != nullptr ? static_cast<CUIElement*>(areaWindow) : owner)->GetInnerRect(&origin);
  const i32 d = i32(2 * UIScaleX);
  UIRect r;
  r.left = origin.left + lowerOffsetX + d;
  r.top = origin.top + lowerOffsetY + d;
  // r.left already includes d, so taking d off once puts the limits on the area's own right and
  // bottom edges: with the area at 10, d 2 and width 100, left is 12 and the limit 110.
  const i32 rightLimit = r.left + lowerArea.Width() - d, bottomLimit = r.top + lowerArea.Height() - d;
  CSkin* skin = PanelSkin(kBuildingTextSkin);
  const RichTextSize size = MeasureRichText(text, 0, skin != nullptr ? skin->GetPartFont(0) : nullptr, 0, nullptr);
  // A text too wide for the area takes all of it; a narrower one gets a control no larger than
  // itself.
  if (r.left + size.width > rightLimit) {
    r.right = rightLimit, r.bottom = bottomLimit;
  } else {
    r.right = r.left + size.width;
    r.bottom = std::min(r.top + size.height, bottomLimit);
  }
  // The old control is closed before the new one takes the same id, under which the next call
  // looks it up.
  if (CControl* old = dynamic_cast<CControl*>(owner->GetItem(kPanelEconomy))) old->Close();
  CStatic* made = new CStatic;
  // Only a failed creation is released here; after success the control is reached through owner by
  // its id.
  if (!made->CreateAligned(text, kBuildingTextStyle, r, owner, kPanelEconomy, skin)) made->Release();
}
