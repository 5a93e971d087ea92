// Who sees an owned object: the period rebuild of its masks, and what scans, shots and area
// effects add to them during a period.
#include "objects/owned_object.h"

#include "gamedata/block_sight_summary.h"
#include "gamedata/record_values.h"
#include "objects/mini_map_marks.h"
#include "objects/object_services.h"

namespace {

// Keeps masks with one bit per player for who sees an object, who it is hidden from and who it is
// exposed to, each as a current and a previous copy. StartVisibilityPeriod moves the current masks
// into the previous ones and starts again from what holds without a scan. During the period the
// other methods add bits to the current masks. Tests that join both copies bridge the time between
// a rebuild and the next scan.
constexpr u16 kEveryPlayer = 0xFFFF;
constexpr u32 kShotRevealMargin = 21;  // one period, so the shot is seen whatever the phase

// A number outside 0 to 15, such as the -1 used for no player, gives an empty mask instead of a
// shift out of range.
u16 PlayerBitOf(i8 number) { return number >= 0 && number < 16 ? u16(1u << number) : 0; }

u16 OwnSideMask(const CObjectOwner* owner) {
  return owner ? u16(owner->friendMask | owner->sharedViewMask) : 0;
}

// Players whose slot a human plays, in the current world.
u16 HumanPlayerMask() {
  u16 mask = 0;
  for (i32 number = 0; number < 16; ++number) {
    CObjectOwner* owner = objectOwners->WorldPlayer(number, -1);
    if (owner && owner->GetPlayerKind() == kOwnerHuman) mask = u16(mask | 1u << number);
  }
  return mask;
}

}  // namespace

void COwnedObject::UpdateVisibility(i32) {
  StartVisibilityPeriod();
  ShiftStatusFlags();
}

void COwnedObject::StartVisibilityPeriod() {
  u16 base = kEveryPlayer;
  if (!(RecordValue(*this, kValueRecordFlags) & kRecordVisibleToAll)) {
    base = player ? player->sharedViewMask : 0;
    // Zero means there is no shot to reveal. An expired reveal is set back to zero, so later
    // periods skip the test.
    if (lastShotTick != 0) {
      if (CurrentGameTick() <= lastShotTick + shotRevealDuration)
        base |= shotRevealMask;
      else
        lastShotTick = 0;
    }
    if (player) base |= player->friendMask;
    // capturedFrom counts only when abandonedBy names no player.
    if (u16 former = PlayerBitOf(abandonedBy))
      base |= former;
    else
      base |= PlayerBitOf(capturedFrom);
  }
  const u16 viewer = miniMapMarks->LocalViewerMask();
  // The local viewer had the object in the previous period and nothing renewed the bit in this
  // one, so its mark changes now. The test must come before the shift below overwrites
  // previousVisibleMask.
  if ((previousVisibleMask & viewer) && !(visibleMask & viewer)) UpdateMiniMapMark(0);
  previousVisibleMask = visibleMask;
  visibleMask = base;
  if (previousVisibleMask & ~base) ForgetBlockSightSummaries();

  previousHiddenFromMask = hiddenFromMask;
  // While the object is dark and stealthy, bits from AddHiddenFrom carry over into the new period;
  // otherwise the mask starts empty.
  if (lightsLevel == 0 && !HasNoStealth())
    hiddenFromMask = u16(hiddenFromMask | ~OwnSideMask(player));
  else
    hiddenFromMask = 0;
  previousExposedToMask = exposedToMask;
  exposedToMask = 0;
}

bool COwnedObject::IsHiddenOnlyFromOthers(u16 mask) {
  if ((hiddenFromMask | previousHiddenFromMask) == 0) return false;
  if (IsHiddenFrom(mask)) return false;
  return ((visibleMask | previousVisibleMask) & ~OwnSideMask(player)) == 0;
}

bool COwnedObject::HasNoStealth() {
  return !(RecordValue(*this, kValueRecordFlags) & kRecordStealthy);
}

void COwnedObject::MarkSeenBy(u16 mask) {
  if (crewFlags & kCrewSpottedEffect) {
    // Only players missing from both periods count as new, so being seen again in the next scan
    // does not repeat the effect.
    u16 newViewers = u16(mask & ~(visibleMask | previousVisibleMask));
    const u16 humans = newViewers ? HumanPlayerMask() : 0;
    if (newViewers & humans) {
      // The side it was captured from knows it already.
      if (u16 former = PlayerBitOf(capturedFrom); former & newViewers) {
        const i32 world = player ? player->GetWorldIndex() : -1;
        if (CObjectOwner* formerOwner = objectOwners->WorldPlayer(capturedFrom, world))
          newViewers = u16(newViewers & ~formerOwner->friendMask);
      }
      if (newViewers & humans)
        objectEffects->SpawnSpottedEffect(i32(RecordValue(*this, kValueSpottedEffect)), newViewers,
                                          *this);
    }
  }
  const bool newToLocalViewer =
      (mask & miniMapMarks->LocalViewerMask()) && !(previousVisibleMask & mask);
  visibleMask |= mask;
  if (newToLocalViewer) UpdateMiniMapMark(1);
}

void COwnedObject::AddVisibleTo(u16 mask) {
  // IsVisibleTo has to be asked before the new bits go in, or the object would never look new.
  const bool newToLocalViewer = (mask & miniMapMarks->LocalViewerMask()) && !IsVisibleTo(mask);
  visibleMask |= mask;
  if (newToLocalViewer) UpdateMiniMapMark(1);
}

void COwnedObject::MarkShotReveal(u16 mask, u16 duration) {
  shotRevealDuration = u16(duration + kShotRevealMargin);
  lastShotTick = CurrentGameTick();
  shotRevealMask = mask;
  // Once the side it was captured from sees a shot, capturedFrom is cleared, and later periods no
  // longer show the object to that side on that ground.
  if (PlayerBitOf(capturedFrom) & mask) {
    capturedFrom = -1;
    NotifyCaptureSeen();
  }
  AddVisibleTo(mask);
}

void COwnedObject::AddHiddenFrom(u16 mask) {
  if (lightsLevel != 0 || (RecordValue(*this, kValueRecordFlags) & kRecordNotHideable)) return;
  hiddenFromMask |= mask;
}
