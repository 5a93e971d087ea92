// Builders of the stream forms of the effect sequencer and of the projectile's own part (the
// fields after its effect-object base), byte by byte from their field tables.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "support/object_form_writer.h"

namespace testing_support {

struct SequencerForm {
  ObjectBaseForm base;
  std::string record;
  u16 visibleMask = 0;
  u16 position[3] = {};
  u8 direction[3] = {};
  u32 tickCounter = 0;
  u32 nextStageTime = 0;
  u32 stageIndex = 0;
};
std::vector<u8> BuildSequencerData(const SequencerForm& sequencer);

// The projectile's fields after lifetime and total lifetime, with an empty hit list.
struct ProjectileOwnForm {
  u32 flightType = 0;
  u32 flightVariant = 0;
  u32 reaimCountdown = 0;
  u8 salvoIndex = 0;
  u8 stepCounter = 0;
  u32 damageOverTime[4] = {};  // hull dealt, hull per step, crew dealt, crew per step
  u32 hitListGrowBy = 0;
  u32 blastRadius = 0;
  u16 targetPoint[3] = {};
  std::vector<u8> trackedTarget = NullReference();
  u8 targetPart = 0xFF;
  std::vector<u8> shooter = NullReference();
  std::vector<u8> player = NullReference();
  u32 reserved = 0;
  u8 shooterWeaponCode = 0xFF;
  // yaw through re-aim pending, in the order of the save form.
  u32 words[22] = {};
  u16 waypoint[3] = {};
  u32 waypointSteps = 0;
  u16 cruiseHeight = 0;
  u32 climbState = 0;
  u32 probeFlag = 0;
  u32 hasTailPoint = 0;
  u32 tailLength = 0;
  std::vector<u8> tailEffect = NullReference();
  u8 warningAnswer = 0;
};
std::vector<u8> BuildProjectileOwnData(const ProjectileOwnForm& projectile);

// A hit list: count, grow-by, then each entry's object reference, distance, part, position
// and direction.
struct HitEntryForm {
  std::vector<u8> object = NullReference();
  i32 distance = 0;
  i32 part = 0;
  u16 position[3] = {};
  u8 direction[3] = {};
};
std::vector<u8> BuildHitListData(u32 growBy, const std::vector<HitEntryForm>& entries);

}  // namespace testing_support
