// The answers behind the players' object-query slot: buildings give their function kind,
// whether they work, what they store and their supply requests; production points change look;
// units hear the cleared owner mark and change script; transports list the humans aboard;
// buildings give their footprints; delivered units find a free place and go onto the map.
#include "units/player_object_answers.h"

#include <algorithm>

#include "buildings/building.h"
#include "buildings/passives/production_point.h"
#include "gamedata/cell_maps.h"
#include "players/player_object_queries.h"
#include "units/free_unit_place.h"
#include "units/transport.h"
#include "units/unit.h"

namespace {

// Answers the calls that come through the playerObjectQueries slot. Most methods cast the generic
// object to the building, unit, transport or production point that holds the answer and then read
// it or pass the call on; an object of another kind mostly gives a neutral result such as 0, null
// or no action. The answering object has no fields of its own, so all lasting state stays in the
// objects asked. RegisterPlayerObjectAnswers has to run before calls on the slot reach this code.
constexpr u32 kEventOwnerMarkCleared = 7;

class CPlayerObjectAnswers final : public IPlayerObjectQueries {
 public:
  void OnOwnerMarkCleared(COwnedObject& object) override {
    if (CUnit* unit = AsUnit(&object)) unit->CallScriptEvent(kEventOwnerMarkCleared);
  }
  void ChangeScript(CGeneric& object, const CInt4& fileId) override {
    if (CUnit* unit = AsUnit(&object)) unit->ChangeScript(fileId);
  }
  i32 GetFunctionKind(CGeneric& building) override {
    const CBuilding* served = AsBuilding(&building);
    return served ? i32(served->kind) : 0;
  }
  i32 IsOperational(CGeneric& building) override {
    const CBuilding* served = AsBuilding(&building);
    return served && served->active != 0 ? 1 : 0;
  }
  i32 GetStoredMoney(CGeneric& building) override {
    const CBuilding* served = AsBuilding(&building);
    return served ? served->storedMoney : 0;
  }
  void SetStoredMoney(CGeneric& building, i32 amount) override {
    // A negative amount is stored as 0, so this setter cannot leave a building in debt.
    if (CBuilding* served = AsBuilding(&building)) served->storedMoney = amount < 0 ? 0 : amount;
  }
  i32 GetStorageCapacity(CGeneric& building) override {
    const CBuilding* served = AsBuilding(&building);
    return served ? i32(RecordValue(*served, kValueMaxStore)) : 0;
  }
  // Moves money into the building when storing, out of it otherwise, and returns the amount moved,
  // which may be less than wanted. With capacity 1000 and 900 held, storing 300 moves 100, returns
  // 100 and leaves hasRoom false.
  i32 MoveStoredMoney(CGeneric& building, i32 wanted, bool storing, bool& hasRoom) override {
    CBuilding* served = AsBuilding(&building);
    hasRoom = false;
    if (!served) return 0;
    // A negative store counts as empty, so it neither adds room nor gives money out.
    const i32 held = std::max(0, served->storedMoney);
    const i32 capacity = i32(RecordValue(*served, kValueMaxStore));
    // The limit is the free space when storing and the money held when taking. The clamp covers a
    // building that holds more than its capacity, which then accepts nothing.
    const i32 limit = storing ? std::max(0, capacity - held) : held;
    // The test is strict: when wanted equals the limit the whole amount still moves, but hasRoom
    // is false because nothing is left over.
    hasRoom = limit > wanted;
    const i32 take = hasRoom ? wanted : limit;
    if (take > 0) served->storedMoney = storing ? held + take : held - take;
    return take;
  }
  void ShowPointLook(CGeneric& point, CObjectOwner& owner, i32 active) override {
    // The class test must come before the static_cast, which checks nothing itself.
    if (IsOfClass(point.GetClassId(), kClassProductionPoint))
      static_cast<CProductionPoint&>(point).UpdateLook(&owner, active);
  }
  void SetMarkerOwner(CGeneric& marker, i32 playerNumber) override {
    if (IsOfClass(marker.GetClassId(), kClassProductionPoint))
      static_cast<CProductionPoint&>(marker).SetOwner(playerNumber);
  }
  i32 AddSupplyRequest(CGeneric& building, CGeneric* requester, i32 tick, i32 flag) override {
    CBuilding* served = AsBuilding(&building);
    // -1 stands for a request that was not made, either because the object is no building or
    // because there is no requester.
    return served && requester ? served->AddSupplyRequest(requester, tick, flag) : -1;
  }
  bool HasSupplyRequest(CGeneric& building, const CGeneric* requester) override {
    const CBuilding* served = AsBuilding(&building);
    return served && served->HasSupplyRequest(requester);
  }
  i32 GetSupplyRadius(CGeneric& building) override {
    const CBuilding* served = AsBuilding(&building);
    return served ? i32(RecordValue(*served, kValueServiceRadius)) : 0;
  }
  CGeneric* FindTravellingSupplyUnit(CGeneric& building, CGeneric* requester) override {
    CBuilding* served = AsBuilding(&building);
    return served ? served->FindTravellingSupplyUnit(requester) : nullptr;
  }
  void RecheckWaitingRequests(CGeneric& building) override {
    if (CBuilding* served = AsBuilding(&building)) served->RecheckWaitingRequests();
  }
  CGeneric* GetCargoObject(CGeneric& transport, i32 index) override {
    CTransport* carrier = AsTransport(&transport);
    if (!carrier || index < 0) return nullptr;
    // The index runs through all groups as if they were one list. With groups of 3 and 2 humans,
    // index 4 passes the first group, becomes 1 and picks the second human of the second group. An
    // index past the last human gives null.
    for (const CCargoGroup* group : carrier->cargo) {
      if (!group) continue;
      if (index < group->humans.GetSize()) return dynamic_cast<CGeneric*>(group->humans[index].Get());
      index -= group->humans.GetSize();
    }
    return nullptr;
  }
  void CapturePoint(CGeneric& point, CObjectOwner& player) override {
    if (IsOfClass(point.GetClassId(), kClassProductionPoint))
      static_cast<CProductionPoint&>(point).CaptureBy(&player);
  }
  CFootprint GetFootprint(CGeneric& building, i32 x, i32 y, u8 direction) override {
    // An object that is no building returns this footprint as it was constructed.
    CFootprint footprint;
    if (CBuilding* served = AsBuilding(&building))
      served->GetFootprintMask(x, y, direction, footprint.occupiedMask, footprint.secondMask,
                               footprint.anchorX, footprint.anchorY);
    return footprint;
  }
  bool FootprintsOverlap(i32 x1, i32 y1, i32 layer1, const CFootprint& a, i32 x2, i32 y2,
                         i32 layer2, const CFootprint& b) override {
    return CBuilding::FootprintsOverlap(x1, y1, layer1, a.occupiedMask, a.secondMask, a.anchorX,
                                        a.anchorY, x2, y2, layer2, b.occupiedMask, b.secondMask,
                                        b.anchorX, b.anchorY);
  }
  bool FindFreeUnitPlace(const CLevelMaps& world, CGeneric& unit, i32 layer, i32 x, i32 y,
                         i32& outX, i32& outY) override {
    // The leading :: is needed: inside the class the member of the same name hides the free
    // function.
    return ::FindFreeUnitPlace(world, &unit, layer, x, y, outX, outY) != 0;
  }
  i32 FreePlaceCellsTested() override { return FreeUnitPlaceCellsTested(); }
  i32 PlaceUnit(CGeneric& unit, i32 x, i32 y, i32 layer, u8 facing, i32 listCode,
                i32 talk) override {
    // Only units take the list code and the talk flag; for other objects both are dropped and the
    // plain placement is used.
    CUnit* placed = AsUnit(&unit);
    return placed ? placed->PlaceAtCellEx(x, y, layer, facing, 1, 0, listCode, talk)
                  : unit.PlaceAtCell(x, y, layer, facing, 1);
  }
};

// Install is given this object's address, so it lives as long as the program.
CPlayerObjectAnswers thePlayerObjectAnswers;

}  // namespace

void RegisterPlayerObjectAnswers() { playerObjectQueries.Install(&thePlayerObjectAnswers); }
