// The unit answers behind the object model's unit-query slot.
#include "units/unit_queries.h"


#include "objects/object_services.h"
#include "units/miner.h"
#include "units/moving_building.h"
#include "units/player_object_answers.h"
#include "units/saved_unit_part_answers.h"
#include "units/supply_unit.h"
#include "units/tool_unit.h"
#include "units/transport_natives.h"
#include "units/transport_vehicle_operations.h"
#include "units/unit.h"
#include "units/unit_script_natives.h"

namespace {

// Holds no data, so one instance can answer for any object. AsUnit may yield null, and each method
// then has its own fallback: no lean, no flight class passed, landed, or the base class's cell
// claim.
class CUnitQueries : public IUnitQueries {
 public:
  // The bank leans the body only while the unit moves.
  i8 LeanRoll(CGeneric& object) override {
    CUnit* unit = AsUnit(&object);
    // Only horizontal steps count: with both deltas 0 a bank of 5 gives 0, with stepDeltaY at 1 it
    // gives 5.
    if (!unit || (unit->stepDeltaX == 0 && unit->stepDeltaY == 0)) return 0;
    return unit->bank;
  }
  bool PassesFlightClass(CGeneric& object, i32 heightClass) override {
    CUnit* unit = AsUnit(&object);
    return unit && unit->OccupiesAltitude(heightClass) != 0;
  }
  bool HasLanded(CGeneric& object) override {
    CUnit* unit = AsUnit(&object);
    return !unit || unit->airLevels == 0;
  }
  // A unit claims its own cell and the one it steps into.
  bool ClaimsCell(CMapObject& object, i32 x, i32 y, i32 level) override {
    CUnit* unit = AsUnit(&object);
    // The qualified call skips virtual dispatch; unqualified, it would come back here and recurse
    // without end.
    if (!unit) return IUnitQueries::ClaimsCell(object, x, y, level);
    return unit->OccupiesCell(x, y, level) || unit->IsCellInFront(x, y, level);
  }
};

// Static storage keeps the pointer handed to Install valid after RegisterUnitServices returns.
CUnitQueries theUnitQueries;

}  // namespace

void RegisterUnitServices() {
  unitQueries.Install(&theUnitQueries);
  RegisterMovingBuildingServices();
  RegisterSupplyUnitServices();
  RegisterToolUnitServices();
  AddMinerNativeInstaller();
  AddTransportNativeInstaller();
  RegisterTransportOperations();
  RegisterPlayerObjectAnswers();
  RegisterSavedUnitPartAnswers();
  AddUnitScriptNativeInstaller();
}
