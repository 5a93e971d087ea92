// The owned object's voices and the owner's talk events.
#include "objects/owned_object.h"

namespace {

constexpr i32 kTalkLowMaterials = 1;
constexpr u32 kSpeakingSeats = 0xFFFE;  // seat kinds 1 to 15
constexpr u32 kShootingSeats = 0xFFFFC;  // seat kinds 2 to 19
constexpr u32 kDriverSeatKind = 1u << 1;

u32 SeatKind(const COwnedObject& object, i32 seat) {
  return RecordValue(object, kValueFirstSeat + seat) >> 16;
}

}  // namespace

CRefCounted* COwnedObject::GetVoiceSource(i32 kind) {
  if (!(crewFlags & kCrewSeatsDefined)) return talkPack.Get();
  if (!(crewFlags & kCrewPresent)) return nullptr;
  u32 seats = 0;
  switch (kind) {
    case 0: case 3: case 4: case 5: seats = kSpeakingSeats; break;
    case 1: seats = (crewFlags & kCrewDriverSeat) ? kDriverSeatKind : kSpeakingSeats; break;
    case 2: seats = kShootingSeats; break;
    default: return nullptr;
  }
  for (i32 seat = 0; seat < kCrewSeats; ++seat) {
    const u32 seatKind = SeatKind(*this, seat);
    if (seatKind >= 32 || !(seats & (1u << seatKind))) continue;
    if (CObjectHuman* human = GetCrewHuman(seat)) return human->GetVoicePack();
  }
  return nullptr;
}

// Answers whether a voice may play, and whether the object sounds damaged.
bool COwnedObject::PrepareVoice(i32 kind, CRefCounted** source, i32* damaged) {
  if (!player || !player->HasInterface()) return false;
  *damaged = hitPoints <= GetMaxHitPoints() / 2 ? 1 : 0;
  *source = GetVoiceSource(kind);
  return *source != nullptr;
}

void COwnedObject::PlayVoice(i32 kind) {
  CRefCounted* source = nullptr;
  i32 damaged = 0;
  if (PrepareVoice(kind, &source, &damaged)) player->PlayObjectVoice(this, source, kind, damaged);
}

void COwnedObject::PlayVoiceAt(i32 kind, const CMapPos& at) {
  CRefCounted* source = nullptr;
  i32 damaged = 0;
  if (PrepareVoice(kind, &source, &damaged)) player->PlayObjectVoiceAt(this, source, kind, at, damaged);
}

void COwnedObject::PlayTalkEventAt(i32 event, const CMapPos& at, i32 argument) {
  if (player) player->PlayTalkEventAt(event, at, argument);
}

void COwnedObject::ReportLowMaterials() {
  if (player) player->PlayTalkEvent(kTalkLowMaterials, 0);
}
