// The mission objects' stream forms after the map object, laid out from their field tables.
#include "support/mission_form_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

// Lays out the bytes that expected-bytes tests compare, with the order of the Put calls as the
// layout: no padding, field tags or total length are written. Object references arrive in the
// forms as finished bytes and are appended unchanged. The trigger's bytes open the artefact and
// the production point, so changing them shifts both.
std::vector<u8> BuildMineData(const MineForm& mine) {
  std::vector<u8> out = mine.layingPlayer;
  PutU32(out, mine.checkCountdown);
  PutU16(out, mine.previousVisibleMask);
  return out;
}

namespace {

// Five bytes; a side of -1 becomes 0xFF.
void PutPassive(std::vector<u8>& out, i8 side, u32 lastDamageTick) {
  out.push_back(u8(side));
  PutU32(out, lastDamageTick);
}

}  // namespace

std::vector<u8> BuildTriggerData(const TriggerForm& trigger) {
  std::vector<u8> out;
  PutPassive(out, trigger.side, trigger.lastDamageTick);
  out.push_back(trigger.checkCountdown);
  return out;
}

std::vector<u8> BuildEffectPassiveData(const EffectPassiveForm& passive) {
  std::vector<u8> out;
  PutPassive(out, passive.side, passive.lastDamageTick);
  PutU32(out, passive.sinking);
  // The casts keep the bit pattern, so -1 goes out as 0xFFFF.
  PutU16(out, u16(passive.sinkTicksLeft));
  PutU16(out, u16(passive.sinkTicks));
  PutU32(out, passive.destroyArgument);
  PutU16(out, u16(passive.sinkDepth));
  // No count precedes the effects; both slots are written even when null, which makes the default
  // form 19 + 2 * 4 = 27 bytes.
  for (const std::vector<u8>& effect : passive.effects) PutBytes(out, effect);
  return out;
}

std::vector<u8> BuildConstructionSiteData(const ConstructionSiteForm& site) {
  std::vector<u8> out;
  PutPassive(out, site.side, site.lastDamageTick);
  PutBytes(out, site.player);
  PutBytes(out, site.builtObject);
  PutU32(out, u32(site.buildTicksLeft));
  PutU32(out, u32(site.buildTicks));
  // A single byte, so the words after it are unaligned; with null references the whole form takes
  // 47 bytes.
  out.push_back(site.state);
  PutU32(out, u32(site.paymentCountdown));
  PutU32(out, site.waitingForMoney);
  PutU32(out, u32(site.instalment));
  PutU32(out, u32(site.paid));
  PutU32(out, u32(site.totalCost));
  PutU32(out, u32(site.bridgeZ));
  out.push_back(u8(site.bridgeSide));
  return out;
}

// With the defaults, 6 trigger bytes plus 4 + 4 + 2 + 1 give 17.
std::vector<u8> BuildArtefactData(const ArtefactForm& artefact) {
  std::vector<u8> out = BuildTriggerData(artefact.trigger);
  PutU32(out, artefact.value);
  PutU32(out, u32(artefact.ownerSlot));
  PutU16(out, artefact.previousVisibleMask);
  out.push_back(artefact.refreshCountdown);
  return out;
}

std::vector<u8> BuildProductionPointData(const ProductionPointForm& point) {
  std::vector<u8> out = BuildTriggerData(point.trigger);
  PutU32(out, u32(point.ownerSlot));
  return out;
}

}  // namespace testing_support
