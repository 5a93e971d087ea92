/*
 * Lays out saved objects as byte vectors, field by field, so that a test can compare or feed exact
 * bytes. Each builder starts from an empty vector and appends in stream order, so the order of the
 * statements is the format itself. Object references arrive as ready-made bytes and are copied in
 * as they are.
 */
#include "support/projectile_form_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

namespace {

// Three 16-bit coordinates, six bytes, with no count before them.
void PutPoint(std::vector<u8>& out, const u16 point[3]) {
  for (int i = 0; i < 3; ++i) PutU16(out, point[i]);
}

}  // namespace

std::vector<u8> BuildSequencerData(const SequencerForm& s) {
  std::vector<u8> out;
  PutBytes(out, BuildObjectBaseData(s.base));
  PutRecordReference(out, s.record);
  PutU16(out, s.visibleMask);
  PutPoint(out, s.position);
  for (u8 b : s.direction) out.push_back(b);
  PutU32(out, s.tickCounter);
  PutU32(out, s.nextStageTime);
  PutU32(out, s.stageIndex);
  return out;
}

// Appends fields of mixed widths one after another with no padding, so a field written at the
// wrong width would shift all that follow.
std::vector<u8> BuildProjectileOwnData(const ProjectileOwnForm& p) {
  std::vector<u8> out;
  PutU32(out, p.flightType);
  PutU32(out, p.flightVariant);
  PutU32(out, p.reaimCountdown);
  out.push_back(p.salvoIndex);
  out.push_back(p.stepCounter);
  for (u32 w : p.damageOverTime) PutU32(out, w);
  // The count is fixed at zero, so the grow-by is followed directly by the blast radius, with no
  // entries between them.
  PutU32(out, 0);  // hit-list count
  PutU32(out, p.hitListGrowBy);
  PutU32(out, p.blastRadius);
  PutPoint(out, p.targetPoint);
  PutBytes(out, p.trackedTarget);
  out.push_back(p.targetPart);
  PutBytes(out, p.shooter);
  PutBytes(out, p.player);
  PutU32(out, p.reserved);
  out.push_back(p.shooterWeaponCode);
  for (u32 w : p.words) PutU32(out, w);
  PutPoint(out, p.waypoint);
  PutU32(out, p.waypointSteps);
  PutU16(out, p.cruiseHeight);
  PutU32(out, p.climbState);
  PutU32(out, p.probeFlag);
  PutU32(out, p.hasTailPoint);
  PutU32(out, p.tailLength);
  PutBytes(out, p.tailEffect);
  out.push_back(p.warningAnswer);
  return out;
}

// The count comes from the vector itself and cannot disagree with the entries; with no entries the
// result is just the count and the grow-by.
std::vector<u8> BuildHitListData(u32 growBy, const std::vector<HitEntryForm>& entries) {
  std::vector<u8> out;
  PutU32(out, u32(entries.size()));
  PutU32(out, growBy);
  for (const HitEntryForm& entry : entries) {
    PutBytes(out, entry.object);
    // The cast keeps the bits of a signed value, so a distance of -1 goes out as 0xFFFFFFFF.
    PutU32(out, u32(entry.distance));
    PutU32(out, u32(entry.part));
    PutPoint(out, entry.position);
    for (u8 b : entry.direction) out.push_back(b);
  }
  return out;
}

}  // namespace testing_support
