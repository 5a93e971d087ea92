// Site capture: the nearest unmanned site for which a crew unit can be sent along a route
// free of enemies and defences gets one.
#include "ai/ai_player.h"

#include "ai/ai_cells.h"
#include "ai/ai_group.h"
#include "players/player.h"

namespace {

// Chooses a site without crew and sends a group to take it. Each candidate gets a trial group,
// which is disbanded again once its size is known; the winner's group is then built afresh and
// sent. Sites that a group already targets, or that lie near a pending or recorded delivery, are
// passed over so that they are not served twice.
constexpr i32 kNearDelivery = 4;
constexpr i32 kDeliveryMode = 23;
constexpr u32 kSurveyingCapturesBit = 1u << 12;

}  // namespace

bool CAIPlayer::IsTargetOfAnyGroup(CObjectBase* object) {
  for (i32 type = 0; type < 4; ++type) {
    CAIGroupList& list = groupLists[type];
    for (i32 i = 0; i < list.GetSize(); ++i)
      if (static_cast<CAIGroup*>(list[i].Get())->GetValidTarget() == object) return true;
  }
  return false;
}

// Prefers the player's assembly point and falls back to home, then shifts to a free cell near it.
void CAIPlayer::CaptureStart(i32& x, i32& y) {
  i32 layer = 0;
  if (!player || !player->GetAssemblyPoint(x, y, layer)) {
    x = homePosition.x;
    y = homePosition.y;
  }
  FindFreeCellNear(x, y, 4);
}

i32 CAIPlayer::TryCapture(CGeneric* site, bool checkRoute, CObjectRef<CAIGroup>& group) {
  i32 sx = 0, sy = 0;
  CaptureStart(sx, sy);
  CAIObjectRefArray enemies;
  i32 c11 = 0, c12 = 0, c13 = 0;
  SurveyRoute(sx, sy, site->GetCellX(), site->GetCellY(), enemies, c11, c12, c13);
  // The group is made and listed even when no unit could be taken, so the caller must disband it
  // on failure.
  group.Attach(NewGroup(checkRoute));
  const i32 taken =
      AssembleCaptureForce(*group, enemies, HasCrewAboard(site) ? 1 : 0, c11, c12, c13);
  ListGroup(group.Get());
  return taken;
}

i32 CAIPlayer::PlanSiteCapture() {
  if (siteList.IsEmpty() || !specialBuildings.IsEmpty() || freeSites == 0) return 0;
  i32 bestDistance = kAIFarAway, bestSize = 1000;
  CGeneric* choice = nullptr;
  for (i32 s = siteList.GetSize() - 1; s >= 0; --s) {
    auto* site = AsGenericOrNull(siteList[s].Get());
    if (!IsLiveObject(site) || !site->GetPlayer() || HasCrewAboard(site)) continue;
    const i32 d = SiteDistanceOf(site);
    if (d < 0 || d >= bestDistance || IsTargetOfAnyGroup(site)) continue;
    const i32 x = site->GetCellX(), y = site->GetCellY();
    if (!requestQueue.IsEmpty() && requestQueue[0].mode == kDeliveryMode &&
        InSquare(requestQueue[0].cell.x, requestQueue[0].cell.y, x, y, kNearDelivery))
      continue;
    if (deliveryX >= 1 && deliveryY >= 1 && InSquare(deliveryX, deliveryY, x, y, kNearDelivery))
      continue;
    // Holds a reference to the site while the trial group is assembled and disbanded.
    CObjectRef<> held(site);
    CObjectRef<CAIGroup> trial;
    const i32 taken = TryCapture(site, false, trial);
    const i32 size = trial->members.GetSize();
    // Must happen before the next candidate, or the trial groups would pile up in the lists. The
    // size is read first for the same reason.
    DisbandGroup(trial.Get());
    // A later site must be nearer and need no larger group. After a site at distance 30 with two
    // members, one at 20 with three is passed over, while one at 20 with two replaces it.
    if (taken >= 1 && size <= bestSize) {
      choice = site;
      bestDistance = d;
      bestSize = size;
    }
  }
  if (!choice) return 0;
  CObjectRef<> held(choice);
  CObjectRef<CAIGroup> group;
  // The force is assembled again rather than kept from the trial, so it can still fail here; the
  // new group is then disbanded and nothing is sent.
  if (TryCapture(choice, (featureWord2 & kSurveyingCapturesBit) != 0, group) < 1) {
    DisbandGroup(group.Get());
    return 0;
  }
  group->SetFlag(kGroupCheckRoute, false);
  SendGroup(group.Get(), choice, choice->GetCellX(), choice->GetCellY());
  return 1;
}
