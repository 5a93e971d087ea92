// A group's orders against one object: who attacks, who escorts the armed anchor, who goes in
// as crew and who only moves near, by the target's class and crew, the group's mode, the enemy
// defences near the target and each member's rating.
#include "ai/ai_group.h"

#include "ai/ai_cells.h"
#include "ai/ai_orders.h"
#include "ai/ai_player.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "units/unit.h"

namespace {

// Turns one Attack call into separate orders by taking the first case that fits: a building being
// captured, a site that is not the target, the target building itself, then whatever is left.
// Members qualify through their type record, with rating bits deciding for buildings and the shot
// estimate for units. Orders can run scripts that change the group, so the walks that give them
// hold what they use and read the size again at each step.
constexpr i32 kAnyoneFightsPlayer = 14;
constexpr i32 kAnchorCategory = 9;
constexpr i32 kDefenceSurveyRadius = 16;
constexpr i32 kCaptureStandOff = 3;
constexpr u32 kSecondSwitchesOffControl = 1u << 15;
constexpr u32 kSiteFlags = 0x0F00;
constexpr u32 kBuildingFlags = 0x00F0;

// An unrated type counts as rating 0, so it fails the mask tests below and gets no attack order
// against a building.
u32 RatingOf(const CAITypeInfo* info) { return info ? u32(info->words[16]) : 0; }

// The order to every member that wants it; each member is held while its order runs.
template <class Wants>
void GiveMembers(CAIGroup& group, u16 command, CGeneric* payload, Wants&& wants) {
  for (i32 i = 0; i < group.GetMemberCount(); ++i) {
    CGeneric* member = group.GetMember(i);
    if (!member || !wants(i)) continue;
    CObjectRef<> held(member);
    BeginAIOrder(member, command, {.payload = payload});
  }
}

}  // namespace

const CAITypeInfo* CAIGroup::MemberType(i32 index) const {
  return ai->FindTypeInfo(RecordOf(members[index].unit.Get()));
}

// Units go by the shot estimate, buildings by rating bits. A rating of 0x0020 is enough for an
// ordinary building but not for a site, which needs a bit in 0x0F00.
bool CAIGroup::CanMemberAttack(CGeneric* object, i32 index) {
  if (!object || index >= members.GetSize()) return false;
  CGeneric* member = GetMember(index);
  if (IsOfClassPath(object, kClassUnit)) {
    auto* owner = dynamic_cast<CPlayer*>(object->GetPlayer());
    if (owner && owner->playerNumber == kAnyoneFightsPlayer) return true;
    return ai->GetShotsToDestroy(member, object) > 0;
  }
  const CAITypeInfo* info = MemberType(index);
  if (!info || !IsOfClassPath(object, kClassBuilding)) return false;
  const u32 rating = RatingOf(info);
  return IsSiteBuilding(object) ? (rating & kSiteFlags) != 0
                                : (rating & (kSiteFlags | kBuildingFlags)) != 0;
}

// Attack uses this to leave a member on its present weapon target while it can hurt it; a fight it
// cannot affect does not count.
bool CAIGroup::FightsWhatItCan(i32 index) {
  auto* unit = dynamic_cast<CUnit*>(GetMember(index));
  CGeneric* fought = unit ? unit->GetWeaponTarget() : nullptr;
  return fought && CanMemberAttack(fought, index);
}

void CAIGroup::EnterSite(CGeneric* building) {
  SetBlockOffsets();
  bool sentIn = false;
  for (i32 i = 0; i < members.GetSize(); ++i) {
    CGeneric* member = GetMember(i);
    CObjectRef<> held(member);
    if (!sentIn && IsOfClassPath(member, kClassHumanSquad)) {
      // Set even when the squad already has the crew order, so a repeated call does not send a
      // second squad in.
      sentIn = true;
      if (CurrentCommandOf(member) != kCommandEnterCrew)
        BeginAIOrder(member, kCommandEnterCrew, {.payload = building});
      continue;
    }
    // Member 5 has offset (1, 1), so at a building on (40, 60) it waits at (44, 64).
    MoveMember(i, building->GetCellX() + members[i].offset[0] + kCaptureStandOff,
               building->GetCellY() + members[i].offset[1] + kCaptureStandOff, false);
  }
}

void CAIGroup::Attack(CGeneric* object) {
  if (!object || IsAllied(object) || !ai) return;
  CObjectRef<> self(this);
  CObjectRef<> held(object);
  if (ai->featureWord2 & kSecondSwitchesOffControl)
    for (i32 i = 0; i < members.GetSize(); ++i)
      if (CGeneric* member = GetMember(i)) member->SetScriptControlFlag(0);
  const bool isTarget = object == target.Get();
  const bool isBuilding = IsOfClassPath(object, kClassBuilding);
  const bool manned = HasCrewAboard(object);
  // Busy members are not spared here, unlike in the test below: a manned site takes everyone whose
  // rating has a site bit.
  auto siteFlags = [&](i32 i) { return (RatingOf(MemberType(i)) & kSiteFlags) != 0; };
  auto attacks = [&](i32 i) { return CanMemberAttack(object, i) && !FightsWhatItCan(i); };
  if (isTarget && mode == kGroupCaptureForce && isBuilding) {
    for (i32 i = 0; i < members.GetSize(); ++i)
      if (IsBoardingSquad(GetMember(i))) return;
    if (!IsSiteBuilding(object)) return;
    if (!manned)
      EnterSite(object);
    else
      GiveMembers(*this, kCommandAttack, object, siteFlags);
    return;
  }
  if (!isTarget && IsSiteBuilding(object)) {
    if (manned) GiveMembers(*this, kCommandAttack, object, siteFlags);
    return;
  }
  if (isTarget && isBuilding) {
    if (!manned) return;
    i32 s11 = 0, s12 = 0, s13 = 0;
    ai->CountEnemyDefencesNear(object->GetCellX(), object->GetCellY(), kDefenceSurveyRadius, s11,
                               s12, s13);
    CGeneric* anchor = nullptr;
    for (i32 i = 0; i < members.GetSize() && !anchor; ++i) {
      const CAITypeInfo* info = MemberType(i);
      if (info && info->words[1] == kAnchorCategory && GetMember(i) && GetMember(i)->GetAmmo() != 0)
        anchor = GetMember(i);
    }
    // The last two counts must add up to at least 2: with 1 and 1 the group forms round the
    // anchor, while a lone 1 leads to the plain attack.
    if (anchor && s12 + s13 > 1) {
      CObjectRef<> heldAnchor(anchor);
      // Each member by its category: the anchor's kind attacks, the rest escort it.
      for (i32 i = 0; i < members.GetSize(); ++i) {
        const CAITypeInfo* info = MemberType(i);
        if (!info) continue;
        const bool isAnchorKind = info->words[1] == kAnchorCategory;
        // Anchor kinds are redirected even in a fight, and without the ammunition asked of the
        // anchor itself.
        if (!isAnchorKind && FightsWhatItCan(i)) continue;
        CObjectRef<> member(GetMember(i));
        BeginAIOrder(GetMember(i), isAnchorKind ? kCommandAttack : kCommandEscort,
                     {.payload = isAnchorKind ? object : anchor});
      }
    } else {
      GiveMembers(*this, kCommandAttack, object, [&](i32 i) {
        return (RatingOf(MemberType(i)) & (kSiteFlags | kBuildingFlags)) && !FightsWhatItCan(i);
      });
    }
    return;
  }
  GiveMembers(*this, kCommandAttack, object, attacks);
}
