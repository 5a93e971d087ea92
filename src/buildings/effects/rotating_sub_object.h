// CRotatingSubObject: a part of a map object that turns all the time (an antenna, a dish, a
// beacon) and every 21 ticks acts on the objects around its carrier: it reveals others to its
// player's friends, marks enemies, conceals friends, grants experience and regeneration
// bonuses and shields friends, as its record's area bits say, over a disc of 4 x 4-cell blocks.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "subobjects/sub_object.h"

class CObjectOwner;

// Rotating-part record words.
inline constexpr i32 kRotatingValueAreaFlags = 22;
inline constexpr i32 kRotatingValueRadius = 23;
inline constexpr i32 kRotatingValueTurnStep = 24;
inline constexpr i32 kRotatingValueExperience = 25;
inline constexpr i32 kRotatingValueRegeneration = 26;
inline constexpr i32 kRotatingActTicks = 21;
// The radius that acts on the carrier alone, and the largest the block circles have.
inline constexpr i32 kRotatingCarrierOnly = -1;
inline constexpr i32 kRotatingMaxRadius = 31;

// Area bits.
inline constexpr u32 kAreaExperienceToFriends = 1u << 0;
inline constexpr u32 kAreaRevealOthers = 1u << 1;
inline constexpr u32 kAreaMarkEnemies = 1u << 2;
inline constexpr u32 kAreaConcealFriends = 1u << 3;
inline constexpr u32 kAreaRegenerationToFriends = 1u << 4;
inline constexpr u32 kAreaShieldFriends = 1u << 6;
inline constexpr u32 kAreaSpotOthers = 1u << 7;
inline constexpr u32 kAreaExperienceToCarrier = 1u << 8;

class CRotatingSubObject : public CSubObject {
 public:
  u32 GetClassId() const override { return kClassRotatingSubObject; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override;
  // Turns and counts towards the next act for its owner object.
  i32 Tick(u32 tickFlags) override;
  u32 GetSensorAbilities() override { return areaFlags; }

  // The same turning and counting for a given position, object and player (a human carried
  // as cargo acts from its transport).
  void StepFor(const CMapPos& at, CGeneric* carrier, CObjectOwner* owner);
  // One act around the position; nothing without a carrier or a player.
  void Act(const CMapPos& at, CGeneric* carrier, CObjectOwner* owner);
  // The record's radius kept within -1..31.
  virtual i32 GetRadius() const;

  i32 actCountdown = kRotatingActTicks;
  u32 areaFlags = 0;
  u32 turnStep = 0;
};
