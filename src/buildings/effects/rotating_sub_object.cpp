// The rotating part's turn, its countdown and its act over the blocks around its carrier.
#include "buildings/effects/rotating_sub_object.h"

#include "core/transfer.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/map_scans.h"
#include "objects/owned_object.h"
#include "objects/owner_questions.h"
#include "objects/top_objects.h"
#include "players/hidden_blocks.h"

namespace {

// Leaves out bit 15, so an act has at most 15 possible receivers, even where a mask was made by
// inverting another.
constexpr u16 kAreaPlayers = 0x7FFF;

// Save and Load both go through this one list, which keeps their field order the same. The
// countdown is included, so a loaded part goes on counting where it stopped.
void TransferRotatingPart(CTransfer& t, CRotatingSubObject& part) {
  t.U32(part.actCountdown).U32(part.areaFlags).U32(part.turnStep);
}

// What one act grants, by the receiver's player bit.
struct CAreaGrants {
  u16 experience = 0;
  u16 viewers = 0;
  u16 markEnemies = 0;
  u16 concealment = 0;
  u16 regeneration = 0;
  u16 shield = 0;
  u16 spotters = 0;
  // Not a receiver mask like the ones above but the value handed to receivers: the players who
  // gain or keep sight of them.
  u16 friends = 0;
  u8 experienceValue = 0;
  u8 regenerationValue = 0;

  // Tells Act which players could gain anything, so that it can skip whole blocks. friends is left
  // out because it selects no receiver.
  u16 Union() const {
    return u16((experience | viewers | markEnemies | concealment | regeneration | shield |
                spotters) & kAreaPlayers);
  }
  // bit is the single player bit of the object's owner. Each mask is tested on its own, so one
  // object may get several grants in the same act.
  void ApplyTo(COwnedObject& object, u16 bit) const {
    if (experience & bit) object.GrantExperienceBonus(experienceValue);
    if (viewers & bit) object.AddVisibleTo(friends);
    if (markEnemies & bit) object.GrantBonusFlag0();
    // Conceals from everyone outside the friend mask: friends of 0x0006 give a mask of 0xFFF9.
    if (concealment & bit) object.AddHiddenFrom(u16(~friends));
    if (regeneration & bit) object.GrantRegenerationBonus(regenerationValue);
    if (shield & bit) object.GrantBonusFlag4();
    if (spotters & bit) object.AddExposedTo(friends);
  }
};

CAreaGrants GrantsOf(u32 area, const CObjectOwner& owner, u8 experience, u8 regeneration) {
  const u16 friends = owner.friendMask;
  // Everyone but the owner itself, so the owner's friends count as others too. Owner bit 0x0002
  // gives 0xFFFD, which still contains a friend with bit 0x0004.
  const u16 others = u16(~owner.GetPlayerBit());
  CAreaGrants grants;
  grants.friends = friends;
  grants.experienceValue = experience;
  grants.regenerationValue = regeneration;
  if (area & kAreaExperienceToFriends) grants.experience = friends;
  if (area & kAreaRevealOthers) grants.viewers = others;
  if (area & kAreaMarkEnemies) grants.markEnemies = owner.GetEnemyMask();
  if (area & kAreaConcealFriends) grants.concealment = friends;
  if (area & kAreaRegenerationToFriends) grants.regeneration = friends;
  if (area & kAreaShieldFriends) grants.shield = friends;
  if (area & kAreaSpotOthers) grants.spotters = others;
  return grants;
}

// The short form for a part without a disc. The bits aimed at other players have no effect here,
// and either of the two experience bits gives the carrier one bonus.
void GrantCarrierAlone(COwnedObject& carrier, u32 area, u16 friends, u8 experience,
                       u8 regeneration) {
  if (area & (kAreaExperienceToFriends | kAreaExperienceToCarrier))
    carrier.GrantExperienceBonus(experience);
  if (area & kAreaConcealFriends) carrier.AddHiddenFrom(u16(~friends));
  if (area & kAreaRegenerationToFriends) carrier.GrantRegenerationBonus(regeneration);
  if (area & kAreaShieldFriends) carrier.GrantBonusFlag4();
}

}  // namespace

bool CRotatingSubObject::Save(CStream& stream) {
  if (!CSubObject::Save(stream)) return false;
  WriteForm(stream, *this, TransferRotatingPart);
  return true;
}

bool CRotatingSubObject::Load(CStream& stream) {
  if (!CSubObject::Load(stream)) return false;
  ReadForm(stream, *this, TransferRotatingPart);
  return true;
}

// Copies the area bits and the turn step out of the record. Load restores both from the stream
// instead, so a saved part keeps the values it was saved with.
bool CRotatingSubObject::InitFromRecord(i32 id) {
  if (!CSubObject::InitFromRecord(id)) return false;
  areaFlags = RecordValue(*this, kRotatingValueAreaFlags);
  turnStep = RecordValue(*this, kRotatingValueTurnStep);
  return true;
}

i32 CRotatingSubObject::GetRadius() const {
  const i32 radius = i32(RecordValue(*this, kRotatingValueRadius));
  // A record value of 40 becomes 31 and one of -5 becomes -1. The lower bound is also the special
  // value that Act tests for.
  return radius < kRotatingCarrierOnly ? kRotatingCarrierOnly
         : radius > kRotatingMaxRadius ? kRotatingMaxRadius
                                       : radius;
}

i32 CRotatingSubObject::Tick(u32 tickFlags) {
  if (!CSubObject::Tick(tickFlags)) return 0;
  // Without an owner object the part neither turns nor counts, but the tick still reports success.
  if (!ownerObject) return 1;
  StepFor(ownerObject->position, ownerObject, ownerObject->GetPlayer());
  return 1;
}

void CRotatingSubObject::StepFor(const CMapPos& at, CGeneric* carrier, CObjectOwner* owner) {
  // The sum is cut to a byte, so the direction wraps round: 250 plus a step of 10 gives 4.
  SetLocalDirection(u8(GetLocalDirection() + u8(turnStep)));
  // Counting down from 21, the first 20 calls stop here and the 21st acts and starts the count
  // again.
  if (--actCountdown > 0) return;
  Act(at, carrier, owner);
  actCountdown = kRotatingActTicks;
}

void CRotatingSubObject::Act(const CMapPos& at, CGeneric* carrier, CObjectOwner* owner) {
  COwnedObject* holder = AsOwnedObject(carrier);
  if (!holder || !owner) return;
  const u8 experience = u8(RecordValue(*this, kRotatingValueExperience));
  const u8 regeneration = u8(RecordValue(*this, kRotatingValueRegeneration) & 0xF);
  const i32 radius = GetRadius();
  if (radius == kRotatingCarrierOnly) {
    GrantCarrierAlone(*holder, areaFlags, owner->friendMask, experience, regeneration);
    return;
  }
  // This bonus goes straight to the carrier and does not depend on the disc or the receiver masks.
  if (areaFlags & kAreaExperienceToCarrier) holder->GrantExperienceBonus(experience);
  const CAreaGrants grants = GrantsOf(areaFlags, *owner, experience, regeneration);
  const u16 receivers = grants.Union();
  if (!receivers) return;
  const i32 level = at.Layer();
  // The hidden-block map is read with layer 0 or 1 only, so every level above the ground uses 1.
  const i32 shroudLayer = level > 0 ? 1 : 0;
  const u16 own = owner->GetPlayerBit();
  const CLevel* world = WorldOfOwner(owner);
  // The owner's world comes first, then the current one. With neither, the circle is clipped to
  // the full map.
  if (!world) world = currentWorld;
  const CBlockRect clip = BlocksOfWorld(world ? world->rect : CCellRect{0, 0, kMapSize, kMapSize});
  ForEachBlockInCircle(at.BlockX(), at.BlockY(), radius, clip, [&](i32 block, i32 bx, i32 by) {
    // Blocks hidden from the owner are passed over, so a part does not act where its own player
    // cannot see.
    if (hiddenBlockMap[shroudLayer][by][bx] & own) return false;
    // A cheap test before the object walk: blocks whose player mask shares no bit with the
    // receivers are skipped.
    if (!(cellMaps.blockPlayerMask[block] & receivers)) return false;
    WalkTopObjectsOfClass(block, kClassOwnedObject, [&](CMapObject& object) {
      auto& target = static_cast<COwnedObject&>(object);
      // An object without a player gets bit 0, which matches no receiver mask, and so receives
      // nothing.
      const u16 bit = target.player ? target.player->GetPlayerBit() : 0;
      if ((bit & receivers) && target.position.Layer() == level) grants.ApplyTo(target, bit);
      return false;
    });
    return false;
  });
}
