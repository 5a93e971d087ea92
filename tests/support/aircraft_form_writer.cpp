// The aircraft family's, the rotating part's and the tool's own fields, in table order.
#include "support/aircraft_form_writer.h"

#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"

namespace testing_support {

namespace {

// A position is three 16-bit values with no padding, so the next field follows after six bytes.
void PutMapPosForm(std::vector<u8>& out, const MapPosForm& at) {
  PutU16(out, at.x);
  PutU16(out, at.y);
  PutU16(out, at.z);
}

}  // namespace

std::vector<u8> BuildAircraftFields(const AircraftForm& aircraft) {
  // Both members are u8, so the braces make a two-byte vector, flags first.
  return {aircraft.spinFlags, aircraft.spinPhase};
}

std::vector<u8> BuildBomberFields(const BomberForm& b) {
  std::vector<u8> out;
  PutRecordReference(out, b.projectile);
  PutU32(out, b.bombsLeft);
  PutMapPosForm(out, b.target);
  // The arrays are spelled out element by element, so the order in this list is the order in the
  // stream. Swapping two names keeps the length and shows up only as different bytes.
  for (u32 value : {b.flightState, b.runWidth, b.releaseCountdown, b.releaseInterval,
                    b.echelonOffset, b.fixed[0], b.fixed[1], b.fixed[2], b.velocity[0],
                    b.velocity[1], b.velocity[2]})
    PutU32(out, value);
  PutMapPosForm(out, b.circleEntry);
  for (u32 value : {b.approachTicks, b.circleHeading, b.turnRate, b.turnDone, b.turnTotal,
                    b.paradrop})
    PutU32(out, value);
  PutRecordReference(out, b.troops);
  for (u32 value : {b.troopCount, b.nextTroop, b.paradropGroup, b.purchaseFlag}) PutU32(out, value);
  return out;
}

std::vector<u8> BuildParatrooperFields(const ParatrooperForm& p) {
  std::vector<u8> out;
  PutRecordReference(out, p.carried);
  for (u32 value : {p.descentState, p.poseStep, p.endPose, p.driftX, p.driftY, p.descentRate,
                    p.attackerPlayer})
    PutU32(out, value);
  PutMapPosForm(out, p.targetCell);
  // The group lies between the two positions, so it can't join the loop above.
  PutU32(out, p.paradropGroup);
  // Left at its defaults, this cell goes out as 0, 0, 0xFFFF, unlike the target cell, which is all
  // zero.
  PutMapPosForm(out, p.landingCell);
  return out;
}

std::vector<u8> BuildRotatingPartFields(const RotatingPartForm& part) {
  return U32Bytes({part.actCountdown, part.areaFlags, part.turnStep});
}

std::vector<u8> BuildToolFields(const ToolForm& tool) {
  // Only the frame count is a 32-bit word; the step and flags follow as single bytes, which makes
  // six bytes in all.
  std::vector<u8> out = U32Bytes({tool.framesLeft});
  out.push_back(tool.frameStep);
  out.push_back(tool.toolFlags);
  return out;
}

}  // namespace testing_support
