// The own fields of the aircraft family, the rotating part and the tool laid out byte by byte
// from their field tables, to follow the bytes of each one's base part in expected-bytes
// tests; they share no code with the engine's writers.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "support/building_form_writer.h"

namespace testing_support {

struct AircraftForm {
  u8 spinFlags = 0;
  u8 spinPhase = 0;
};
std::vector<u8> BuildAircraftFields(const AircraftForm& aircraft);

// Record ids as names; empty: -1.
struct BomberForm {
  std::string projectile;
  u32 bombsLeft = 0;
  MapPosForm target;
  u32 flightState = 0;
  u32 runWidth = 0;
  u32 releaseCountdown = 0xFFFFFFFF;
  u32 releaseInterval = 0xFFFFFFFF;
  u32 echelonOffset = 0;
  u32 fixed[3] = {};
  u32 velocity[3] = {};
  MapPosForm circleEntry;
  u32 approachTicks = 0;
  u32 circleHeading = 0;
  u32 turnRate = 0;
  u32 turnDone = 0;
  u32 turnTotal = 0;
  u32 paradrop = 0;
  std::string troops;
  u32 troopCount = 0;
  u32 nextTroop = 0;
  u32 paradropGroup = 0xFFFFFFFF;
  u32 purchaseFlag = 0;
};
std::vector<u8> BuildBomberFields(const BomberForm& bomber);

struct ParatrooperForm {
  std::string carried;
  u32 descentState = 0;
  u32 poseStep = 0;
  u32 endPose = 0;
  u32 driftX = 0;
  u32 driftY = 0;
  u32 descentRate = 0;
  u32 attackerPlayer = 0xFFFFFFFF;
  MapPosForm targetCell;
  u32 paradropGroup = 0xFFFFFFFF;
  MapPosForm landingCell{0, 0, 0xFFFF};
};
std::vector<u8> BuildParatrooperFields(const ParatrooperForm& trooper);

struct RotatingPartForm {
  u32 actCountdown = 21;
  u32 areaFlags = 0;
  u32 turnStep = 0;
};
std::vector<u8> BuildRotatingPartFields(const RotatingPartForm& part);

struct ToolForm {
  u32 framesLeft = 0;
  u8 frameStep = 1;
  u8 toolFlags = 0;
};
std::vector<u8> BuildToolFields(const ToolForm& tool);

}  // namespace testing_support
