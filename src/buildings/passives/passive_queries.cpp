// Passive queries from the passive flag word of the record and the passive's side byte.
#include "buildings/passives/passive_queries.h"

#include "effects/effect_services.h"
#include "buildings/passives/passive.h"
#include "buildings/passives/production_point.h"
#include "gamedata/terrain_queries.h"
#include "objects/cell_occupancy.h"
#include "objects/object_services.h"

namespace {

CPassive* AsPassiveObject(CGeneric& object) { return AsPassive(&object); }

// Each query first turns the object into a passive; anything else answers false, or -1 for the
// side.
class CBuildingPassiveQueries final : public IPassiveQueries {
 public:
  bool IsBridgePassive(CGeneric& object) override {
    CPassive* passive = AsPassiveObject(object);
    return passive && (passive->GetPassiveFlags() & kPassiveBridgeBits) != 0;
  }
  // Only edge pieces block a side; a stored side outside 0..3 also answers -1.
  i32 BlockingSide(CGeneric& object) override {
    CPassive* passive = AsPassiveObject(object);
    if (!passive || !(passive->GetPassiveFlags() & kPassiveEdge)) return -1;
    return passive->side >= 0 && passive->side <= 3 ? passive->side : -1;
  }
  // Every requested bit must be set, so a flags value of 0 is true for any passive.
  bool HasPassiveFlags(CGeneric& object, u32 flags) override {
    CPassive* passive = AsPassiveObject(object);
    return passive && (passive->GetPassiveFlags() & flags) == flags;
  }
  // Answers with the ordinary look of race 0, or -1 if that race has no record.
  i32 ProductionPointRecord() override { return PointLookOfRace(0, false); }
};

CBuildingPassiveQueries buildingPassiveQueries;

// Units stand on a bridge at the height it is drawn at.
class CPassiveBridgeDecks final : public IBridgeDecks {
 public:
  // Looks on layer 0 only; -1 means no bridge there.
  i32 DeckHeight(i32 x, i32 y) override {
    CObjectRef<CMapObject> found;
    CPassive* bridge = AsPassive(FindObjectAtCell(4, x, y, 0, found, nullptr));
    return bridge && bridge->IsBridge() ? bridge->GetDrawZ() & kHeightMask : -1;
  }
};

CPassiveBridgeDecks passiveBridgeDecks;

}  // namespace

// The registries are given the addresses of the file's static objects, which therefore have to
// outlive their use.
void RegisterBuildingServices() {
  passiveQueries.Install(&buildingPassiveQueries);
  bridgeDecks.Install(&passiveBridgeDecks);
  RegisterEffectServices();
}
