// Builders of the mission objects' stream forms after the map-object part, byte by byte from
// their field tables, for expected-bytes tests; they share no code with the engine's writers.
#pragma once

#include <vector>

#include "platform/types.h"
#include "support/object_form_writer.h"

namespace testing_support {

struct MineForm {
  std::vector<u8> layingPlayer = NullReference();
  u32 checkCountdown = 6;
  u16 previousVisibleMask = 0;
};
std::vector<u8> BuildMineData(const MineForm& mine);

// The passive's own part, then the trigger's countdown.
struct TriggerForm {
  i8 side = -1;
  u32 lastDamageTick = 0;
  u8 checkCountdown = 8;
};
std::vector<u8> BuildTriggerData(const TriggerForm& trigger);

// The passive's own part, then the sinking and the two attached effects.
struct EffectPassiveForm {
  i8 side = -1;
  u32 lastDamageTick = 0;
  u32 sinking = 0;
  i16 sinkTicksLeft = 0;
  i16 sinkTicks = 0;
  u32 destroyArgument = 0;
  i16 sinkDepth = 0;
  std::vector<u8> effects[2] = {NullReference(), NullReference()};
};
std::vector<u8> BuildEffectPassiveData(const EffectPassiveForm& passive);

// Construction sites: the passive's own part, the payer and the built object, the build
// countdown and the instalments.
struct ConstructionSiteForm {
  i8 side = -1;
  u32 lastDamageTick = 0;
  std::vector<u8> player = NullReference();
  std::vector<u8> builtObject = NullReference();
  i32 buildTicksLeft = 0;
  i32 buildTicks = 0;
  u8 state = 0;
  i32 paymentCountdown = 0;
  u32 waitingForMoney = 0;
  i32 instalment = 0;
  i32 paid = 0;
  i32 totalCost = 0;
  i32 bridgeZ = 0;
  i8 bridgeSide = 0;
};
std::vector<u8> BuildConstructionSiteData(const ConstructionSiteForm& site);
// Artefacts: the trigger's part, then the value handed to scripts and the owner slot's sight.
struct ArtefactForm {
  TriggerForm trigger;
  u32 value = 0xFFFFFFFF;
  i32 ownerSlot = -1;
  u16 previousVisibleMask = 0;
  u8 refreshCountdown = 30;
};
std::vector<u8> BuildArtefactData(const ArtefactForm& artefact);

// Production points: the trigger's part, then the owner slot.
struct ProductionPointForm {
  TriggerForm trigger;
  i32 ownerSlot = -1;
};
std::vector<u8> BuildProductionPointData(const ProductionPointForm& point);

}  // namespace testing_support
