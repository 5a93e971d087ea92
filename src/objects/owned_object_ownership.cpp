// Ownership, abandonment, capture, platoons, colour and selection of owned objects.
#include "objects/owned_object.h"

#include "objects/mini_map_marks.h"
#include "objects/object_services.h"

namespace {

// Moves an object between owners and keeps what depends on the owner in step. Abandonment and
// capture both go through ChangePlayer, which leaves the platoon, settles the order queue and
// recounts the object in its block. abandonedBy and capturedFrom carry the earlier owner's number
// from one change to a later one, with -1 for none.
constexpr i32 kReasonCapture = 2;
constexpr i32 kReasonAbandon = 3;

bool IsFriendOf(const CObjectOwner* owner, const CObjectOwner* other) {
  return owner && other && (owner->friendMask & other->GetPlayerBit()) != 0;
}

}  // namespace

void COwnedObject::RefreshMiniMapMarkForLocalViewer() {
  if (IsVisibleTo(miniMapMarks->LocalViewerMask())) UpdateMiniMapMark(1);
}

void COwnedObject::ChangePlayer(CObjectOwner* newPlayer, i32 reason) {
  if (!newPlayer) return;
  CObjectRef<COwnedObject> self(this);  // the platoon's reference may be the last one
  if (platoon) platoon->RemoveMember(this);
  // Orders survive only when the old owner counts the new one as a friend; an object without an
  // owner loses them.
  if (!::IsFriendOf(player, newPlayer)) {
    ClearOrderQueue();
    queueFlags = 0;
    queueIndex = kQueueNone;
  }
  // The block count depends on the owner, so the object is taken out under the old player and
  // counted again after SetPlayer.
  if (IsInBlockGrid()) UncountFromBlock();
  SetPlayer(newPlayer);
  if (!talkPack) TakeVoicePack();
  if (reason != kReasonCapture && reason != kReasonAbandon)
    for (CRefPtr<CGeneric>& member : crew)
      if (CObjectHuman* human = AsHuman(member.Get())) human->ChangePlayer(newPlayer, reason);
  if (flags & kFlagSelected) newPlayer->DropFromLocalSelection(this);
  if (IsInBlockGrid()) CountInBlock();
  // 0xFF means no colour of its own, so GetColour falls back to the new owner's.
  colour = 0xFF;
  RefreshMiniMapMarkForLocalViewer();
}

bool COwnedObject::MayBeAbandoned() {
  if (!(crewFlags & kCrewSeatsDefined) || (RecordValue(*this, kValueOwnedFlags) & kRecordNeverCaptured))
    return false;
  return IsInBlockGrid() && player && player->GetIffNumber() != kNeutralPlayer;
}

void COwnedObject::AbandonToNeutral() {
  if (!MayBeAbandoned()) return;
  CObjectOwner* neutral = objectOwners->WorldPlayer(kNeutralPlayer, player->GetWorldIndex());
  if (!neutral) return;
  // Noted before ChangePlayer, after which player is the neutral one.
  abandonedBy = i8(player->GetIffNumber());
  ChangePlayer(neutral, kReasonAbandon);
}

void COwnedObject::TakeOverBy(CObjectOwner* newPlayer) {
  if (!newPlayer || (RecordValue(*this, kValueOwnedFlags) & kRecordNeverCaptured)) return;
  if (player && player->GetIffNumber() == newPlayer->GetIffNumber()) return;
  ChangePlayer(newPlayer, kReasonCapture);
  if (abandonedBy >= 0) {
    // If player 3 abandoned the object, bit 0x8 of the taker's friendMask decides: an ally taking
    // it over leaves capturedFrom alone.
    bool wasAlly = (newPlayer->friendMask & (1u << abandonedBy)) != 0;
    if (!wasAlly && GetClassId() == kClassUnit) {
      capturedFrom = abandonedBy;
      NotifyCaptured(capturedFrom);
    }
    abandonedBy = -1;
    return;
  }
  // Reached only when the object was not abandoned beforehand: a further change of hands ends the
  // earlier capture.
  if (capturedFrom >= 0) {
    capturedFrom = -1;
    NotifyCaptureSeen();
  }
}

i32 COwnedObject::SetPlatoon(COwnedObject* newPlatoon, i32 leaveOld) {
  // The platoon's reference may be the last one.
  CObjectRef<COwnedObject> self(this);
  if (leaveOld && platoon) platoon->RemoveMember(this);
  platoon = newPlatoon;
  // A platoon that refuses the object must not be named by it.
  if (platoon && !platoon->AddMember(this)) platoon = nullptr;
  return 1;
}

u8 COwnedObject::GetColour() {
  if (colour != 0xFF) return colour;
  return player ? u8(player->GetColourIndex()) : 0xFF;
}

void COwnedObject::Repaint(u8 newColour) {
  colour = newColour;
  RefreshMiniMapMarkForLocalViewer();
}

void COwnedObject::SetSelected(bool on, bool withVoice) {
  if (!on) {
    flags &= ~kFlagSelected;
    return;
  }
  flags |= kFlagSelected;
  if (withVoice) PlayVoice(0);
}
