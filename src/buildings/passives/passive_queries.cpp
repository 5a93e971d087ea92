// Passive queries from the passive flag word of the record and the passive's side byte.
#include "buildings/passives/passive_queries.h"

#include "buildings/effects/effect_services.h"
#include "buildings/passives/passive.h"
#include "objects/object_services.h"

namespace {

constexpr u32 kPassiveBlocksSide = 1u << 20;

CPassive* AsPassiveObject(CGeneric& object) {
  return IsOfClass(object.GetClassId(), kClassPassive) ? dynamic_cast<CPassive*>(&object) : nullptr;
}

class CBuildingPassiveQueries final : public IPassiveQueries {
 public:
  bool IsBridgePassive(CGeneric& object) override {
    CPassive* passive = AsPassiveObject(object);
    return passive && (passive->GetPassiveFlags() & kPassiveBridgeBits) != 0;
  }
  i32 BlockingSide(CGeneric& object) override {
    CPassive* passive = AsPassiveObject(object);
    if (!passive || !(passive->GetPassiveFlags() & kPassiveBlocksSide)) return -1;
    return passive->side >= 0 && passive->side <= 3 ? passive->side : -1;
  }
  bool HasPassiveFlags(CGeneric& object, u32 flags) override {
    CPassive* passive = AsPassiveObject(object);
    return passive && (passive->GetPassiveFlags() & flags) == flags;
  }
};

CBuildingPassiveQueries buildingPassiveQueries;

}  // namespace

void RegisterBuildingServices() {
  passiveQueries.Install(&buildingPassiveQueries);
  RegisterEffectServices();
}
