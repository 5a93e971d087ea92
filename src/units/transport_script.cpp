// The transport's script methods at natives 329-347: unloading, and the building drops and
// pick-ups with the two search results every transport shares.
#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "players/player.h"
#include "script/native_slots.h"
#include "units/kind_natives.h"
#include "units/transport.h"
#include "units/transport_natives.h"

namespace {

// Answers the script's questions about a transport's building and passenger work, turns pick-up
// and drop requests into commands, and reports a delivery's outcome to the owning player. The cell
// check for a drop is shared with the position search, which tries other cells than the
// transport's own. Search results are static, so one transport's search overwrites another's: a
// script has to read the coordinates before the next search runs.
bool IsSiteInWorld(i32 x, i32 y, i32 level) {
  return x >= 0 && x <= kTransportLastCell && y >= 0 && y <= kTransportLastCell && level >= 0 && level <= 1 &&
         IsCellOnMap(x, y);
}

}  // namespace

// A failed search writes here too (the site itself for a drop, the own cell or the fixed neighbour
// for a pick-up), so the search's return value, not the position, tells whether a place was found.
CMapPos CTransport::lastDropPosition{0, 0, 0};
CMapPos CTransport::lastPickUpPosition{0, 0, 0};

void CTransport::ResetSearchResults() {
  lastDropPosition = CMapPos{0, 0, 0};
  lastPickUpPosition = CMapPos{0, 0, 0};
}

// The cargo is whatever sits in the hook seat; an object of another class there counts as no
// building.
CGeneric* CTransport::GetCarriedBuilding() {
  CGeneric* hooked = GetCrewMember(kTransportHookSeat);
  return hooked && IsOfClass(hooked->GetClassId(), kClassBuilding) ? hooked : nullptr;
}

void CTransport::ReportObjectDelivery(i32 retry) {
  if (!isObjectCarrier || deliveryReported) return;
  // Set before the owner and the object are looked at, so a report that finds either missing still
  // uses up the one chance. The building report tests the same flag.
  deliveryReported = 1;
  CGeneric* object = deliveredObject.Get();
  if (CPlayer* owner = AsPlayer(player); owner && object && (object->flags & kFlagActive))
    owner->RetryDelivery(object, this, retry);
}

void CTransport::ReportBuildingDelivery(i32 delivered) {
  if (!isBuildingCarrier || deliveryReported) return;
  deliveryReported = 1;
  CBuilding* building = GetReportedBuilding();
  // The player's entry is identified by record id, site and direction together, so these fields
  // must still hold the delivery's values when the report is made.
  if (CPlayer* owner = AsPlayer(player); owner && building)
    owner->RemoveDeliveryEntry(building->recordId, dropSite.x, dropSite.y, dropSite.z, dropDirection, delivered);
}

void CTransport::AbandonObjectDelivery(CGeneric*) { ReportObjectDelivery(0); }

// The script's four arguments are ignored; the entry is found from the stored drop site and
// direction.
void CTransport::AbandonBuildingDelivery(i32, i32, i32, i32) { ReportBuildingDelivery(0); }

i32 CTransport::CanPickUpBuildingHere(CGeneric* building) {
  CMapObject* target = building && IsOfClass(building->GetClassId(), kClassBuilding)
                           ? dynamic_cast<CMapObject*>(building)
                           : nullptr;
  return target && IsCellNextToObject(*target, GetCellX(), GetCellY(), GetLevel()) ? 1 : 0;
}

bool CTransport::CanDropBuildingFrom(i32 px, i32 py, i32 plevel, i32 tx, i32 ty, i32 tlevel, u8 direction) {
  auto* building = dynamic_cast<CMapObject*>(GetCarriedBuilding());
  if (!building) return false;
  // The transport's own cell skips the occupancy tests, since the transport's own mark or body
  // there would otherwise refuse it.
  const bool own = px == GetCellX() && py == GetCellY() && plevel == GetLevel();
  if (!own) {
    // Bounds are tested first, so the occupancy lookup is not made for a cell off the map.
    if (!IsCellOnMap(px, py) || plevel < 0 || plevel > 1 || GetOccupancyKind(px, py, plevel) != 0) return false;
    CObjectRef<CMapObject> occupant;
    if (FindObjectAtCell(1, px, py, plevel, occupant, nullptr)) return false;
  }
  // The footprint is tested as it would lie at the target site in the given direction, not where
  // the building hangs now.
  return IsCellNextToFootprint(*building, tx, ty, tlevel, direction, px, py, plevel);
}

i32 CTransport::CanDropBuildingHere(i32 x, i32 y, i32 level, i32 direction) {
  if (!IsSiteInWorld(x, y, level)) return 0;
  // Just the low eight bits of the direction count: 256 is tested as 0, and -64 as 192.
  return CanDropBuildingFrom(GetCellX(), GetCellY(), GetLevel(), x, y, level, u8(direction)) ? 1 : 0;
}

i32 CTransport::IsPickingUpBuilding() { return IsPickUpState(GetState()) ? 1 : 0; }
i32 CTransport::IsDroppingBuilding() { return IsDropState(GetState()) ? 1 : 0; }
i32 CTransport::IsUnloadingPassengers() { return GetState() == kTransportStateUnloading ? 1 : 0; }

void CTransport::PickUpBuilding(CGeneric* building) {
  // Null is ignored, but the class is not tested here; CanPickUpBuildingHere does that.
  if (building) SetCommandOnObject(kCommandPickUpBuilding, building);
}

void CTransport::DropBuilding(i32 x, i32 y, i32 level, i32 direction) {
  if (!IsSiteInWorld(x, y, level)) return;
  // The site check above keeps the three coordinates within range, so narrowing them to 16 bits
  // loses nothing.
  SetCommandAtCellWithArg(kCommandDropBuilding, u16(x), u16(y), u16(level), u16(direction));
}

namespace {

// Each table row states its slot number twice, as data and as this template argument; change both
// together.
template <i32 Index, auto Method>
constexpr NativeBody kTransport = &KindNative<&AsTransport, Index, Method>;

using T = CTransport;

const CNamedNative kTransportNatives[] = {
    {329, "AbandonObjectDelivery", kTransport<329, &T::AbandonObjectDelivery>},
    {330, "CanPickUpBuildingHere", kTransport<330, &T::CanPickUpBuildingHere>},
    {331, "GetPickUpPositionLevel", kTransport<331, &T::GetPickUpPositionLevel>},
    {332, "GetPickUpPositionY", kTransport<332, &T::GetPickUpPositionY>},
    {333, "GetPickUpPositionX", kTransport<333, &T::GetPickUpPositionX>},
    {334, "FindPickUpPosition", kTransport<334, &T::FindPickUpPosition>},
    {335, "AbandonBuildingDelivery", kTransport<335, &T::AbandonBuildingDelivery>},
    {336, "CanDropBuildingHere", kTransport<336, &T::CanDropBuildingHere>},
    {337, "GetDropPositionLevel", kTransport<337, &T::GetDropPositionLevel>},
    {338, "GetDropPositionY", kTransport<338, &T::GetDropPositionY>},
    {339, "GetDropPositionX", kTransport<339, &T::GetDropPositionX>},
    {340, "FindDropPosition", kTransport<340, &T::FindDropPosition>},
    {341, "GetNumberOfPassengers", kTransport<341, &T::GetNumberOfPassengers>},
    {342, "IsPickingUpBuilding", kTransport<342, &T::IsPickingUpBuilding>},
    {343, "IsDroppingBuilding", kTransport<343, &T::IsDroppingBuilding>},
    {344, "IsUnloadingPassengers", kTransport<344, &T::IsUnloadingPassengers>},
    {345, "PickUpBuilding", kTransport<345, &T::PickUpBuilding>},
    {346, "DropBuilding", kTransport<346, &T::DropBuilding>},
    {347, "UnloadPassengers", kTransport<347, &T::UnloadPassengers>},
};

}  // namespace

bool InstallTransportNatives() { return InstallNamedNatives(kTransportNatives); }

// Works from the same table as the installation, so both touch the same slots.
void UninstallTransportNatives() { RestoreNamedStandIns(kTransportNatives); }

void AddTransportNativeInstaller() {
  AddNativeInstaller({&InstallTransportNatives, &UninstallTransportNatives});
}
