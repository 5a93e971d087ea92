// The unit's occupancy marks in the cell words and the cell heights that follow its body.
#include "buildings/passives/passive.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "objects/cell_occupancy.h"
#include "units/unit.h"

namespace {

constexpr u16 kTunnelFloorHeight = 2048;

// One list for the whole program; emptied after each use.
CObjectRefArray& SquadScratch() {
  static CObjectRefArray squads;
  return squads;
}

bool IsLayerOnMap(i32 x, i32 y, i32 layer) { return IsCellOnMap(x, y) && layer >= 0 && layer < 2; }

// A structure placed on the cell of a unit standing there (a player's assembly marker) keeps its
// mark and its floor while the unit stays, leaves or goes idle: a load marks the structures
// first and the units after them, and must meet the same cell.
bool StructureKeepsCell(u32 kind, i32 x, i32 y, i32 layer, const CUnit& unit) {
  if (kind == kCellStructure || !IsLayerOnMap(x, y, layer) || GetOccupancyKind(x, y, layer) != kCellStructure)
    return false;
  CObjectRef<CMapObject> found;
  return FindObjectAtCell(2, x, y, layer, found, &unit) != nullptr;
}

}  // namespace

void CUnit::SetCellOccupancy(u32 kind, i32 x, i32 y, i32 layer) {
  if (!StructureKeepsCell(kind, x, y, layer, *this)) SetOccupancyKind(x, y, layer, kind);
}

bool CUnit::IsCellOccupied(i32 x, i32 y, i32 layer) { return GetOccupancyKind(x, y, layer) != 0; }

bool CUnit::HasCellOccupancy(u32 kind, i32 x, i32 y, i32 layer) {
  return IsLayerOnMap(x, y, layer) && GetOccupancyKind(x, y, layer) == kind;
}

void CUnit::MarkCells(u32 kind, i32 x, i32 y, i32 layer, i32 updateHeight) {
  if (x < 0 || y < 0 || layer < 0) {
    x = GetCellX();
    y = GetCellY();
    layer = GetLevel();
  }
  if (StructureKeepsCell(kind, x, y, layer, *this)) return;
  SetCellOccupancy(kind, x, y, layer);
  if (updateHeight) UpdateCellHeight(kind, x, y, layer);
}

void CUnit::UpdateCellHeight(u32 kind, i32 x, i32 y, i32 layer) {
  if (!IsLayerOnMap(x, y, layer)) return;
  const i32 cell = CellIndex(x, y);
  u16& top = cellMaps.floor[layer][cell];
  const i32 standing = GetStandingHeight(x, y, layer);
  if (kind != 0) {
    top = u16(standing + height);
    return;
  }
  if (cellMaps.squadPresence[layer][cell] == 0) {
    const u32 left = GetOccupancyKind(x, y, layer);
    if (IsSquad() && left != 0 && left != kCellStructure) {
      CObjectRef<CMapObject> found;
      if (CMapObject* object = FindObjectAtCell(1, x, y, layer, found, this)) {
        CObjectMesh* mesh = object->GetMesh(0);
        top = u16(standing + (mesh ? mesh->GetHeight() : 0));
        return;
      }
    }
  } else {
    CObjectRefArray& squads = SquadScratch();
    CollectHumanSquadsInCell(0xFFFF, 0, x, y, layer, squads);
    bool written = false;
    for (i32 i = 0; i < squads.GetSize() && !written; ++i) {
      CGeneric* squad = AsGeneric(squads[i].Get());
      if (!squad || squad == this) continue;
      CUnit* unit = AsUnit(squad);
      CObjectMesh* mesh = squad->GetMesh(0);
      top = u16(standing + (unit ? unit->height : mesh ? mesh->GetHeight() : 0));
      written = true;
    }
    squads.RemoveAll();
    if (written) return;
  }
  if (layer != 0) {
    top = kTunnelFloorHeight;
    return;
  }
  if (GetCellKind(x, y, 0) == kCellKindBridge) {
    CObjectRef<CMapObject> bridge;
    if (CMapObject* found = FindObjectAtCell(4, x, y, 0, bridge, nullptr)) {
      CPassive* passive = dynamic_cast<CPassive*>(found);
      top = u16(passive ? passive->GetDrawZ() : found->position.Height());
    }
    return;
  }
  top = cellMaps.altitude[cell];
}
