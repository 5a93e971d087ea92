// The assembly point: the cell delivered units drive to, shown by a marker only its player
// sees; placed near the player's start when its world begins, moved by order 294.
#include "core/object_list.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "objects/generic.h"
#include "objects/level_objects.h"
#include "objects/object_creation.h"
#include "players/assembly_layer.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "players/register_walks.h"

namespace {

// Chooses, checks and marks the cell held in assemblyPoint, where a z of kNoAssemblyLayer means
// that no point is set. The default path finds an origin, searches rings around it for a free
// ground cell and creates the marker; an ordered move checks the given cell, removes the old
// marker and creates a new one. Both paths do nothing when the race has no marker record, and both
// write assemblyPoint before PlaceAssemblyMarker, which reads the position from there.
constexpr i32 kLargestRing = 19;
constexpr u32 kBlockingOccupation = 4;
constexpr u32 kLastOpenCellKind = 7;
constexpr i32 kMarkerMode = 1;

// Cells off the maps and layers the cell word has no bits for are never acceptable.
bool IsLayerOfCellWord(i32 layer) { return layer == 0 || layer == 1; }

u32 CellWordAt(i32 x, i32 y) { return cellMaps.cellWords[CellIndex(x, y)]; }

// Stricter than IsAssemblyCell: any object marker on layer 0 rules the cell out, not just the
// blocking one. The map test comes first because CellWordAt checks no bounds.
bool IsFreeGroundCell(i32 x, i32 y) {
  if (!IsCellOnMap(x, y)) return false;
  const u32 word = CellWordAt(x, y);
  return CellKind(word) <= kLastOpenCellKind && CellObjectMarker(word, 0) == 0;
}

// Each ring: top row, bottom row, then the left and right columns between them.
bool FindFreeCellInRings(i32 x, i32 y, i32& outX, i32& outY) {
  // Ring 0 is the centre cell alone, as its columns are empty. Ring 19 spans 39 by 39 cells, so
  // nothing farther than 19 cells on either axis is found.
  for (i32 r = 0; r <= kLargestRing; ++r) {
    for (i32 row : {y - r, y + r})
      for (i32 cx = x - r; cx <= x + r; ++cx)
        if (IsFreeGroundCell(cx, row)) {
          outX = cx, outY = row;
          return true;
        }
    for (i32 column : {x - r, x + r})
      for (i32 cy = y - r + 1; cy <= y + r - 1; ++cy)
        if (IsFreeGroundCell(column, cy)) {
          outX = column, outY = cy;
          return true;
        }
  }
  return false;
}

}  // namespace

// Layer 0 needs a cell kind of at most 7, layer 1 needs bit 19 (18 + 1) of the cell word. Object
// markers other than 4 do not block.
bool IsAssemblyCell(i32 x, i32 y, i32 layer) {
  if (!IsCellOnMap(x, y) || !IsLayerOfCellWord(layer)) return false;
  const u32 word = CellWordAt(x, y);
  const bool open = layer == 0 ? CellKind(word) <= kLastOpenCellKind : (word & (1u << (18 + layer))) != 0;
  return open && CellObjectMarker(word, layer) != kBlockingOccupation;
}

// Gives -1 for a race without a record, which callers take as "no assembly point".
i32 CPlayer::AssemblyMarkerRecord() const {
  const CRecordEntry* race = GetRaceRecord(GetRace());
  return race ? i32(race->GetValue(kValueRaceAssemblyMarker)) : -1;
}

void CPlayer::PlaceAssemblyMarker(i32 marker) {
  CGeneric* object = CreateObjectFromRecord(marker, nullptr, 1);
  if (!object) return;
  playerObjectQueries->SetMarkerOwner(*object, playerNumber);
  object->PlaceAtCell(assemblyPoint.x, assemblyPoint.y, assemblyPoint.z, 0, 1);
  object->Release();
}

// The entry's start counts from the corner of the world's rectangle: x0 = 100 and startX = 12 give
// x = 112. On false, x and y keep their old values.
bool CPlayer::StartCell(i32& x, i32& y) const {
  if (!world || playerNumber < 0 || playerNumber >= kLevelPlayerEntries) return false;
  const CLevelPlayerEntry& entry = world->info.players[playerNumber];
  if (!(entry.flags & kEntryStartSet)) return false;
  x = world->rect.x0 + entry.startX;
  y = world->rect.y0 + entry.startY;
  return true;
}

// Tries the start cell, then the first live building, then the first live unit, then the middle of
// the world; it fails only when there is no world either.
bool CPlayer::AssemblyOrigin(i32& x, i32& y) {
  if (StartCell(x, y)) return true;
  for (CObjectList list : {buildings, units})
    if (CGeneric* first = FirstLiveObject(list)) {
      x = first->GetCellX();
      y = first->GetCellY();
      return true;
    }
  if (!world) return false;
  x = (world->rect.x0 + world->rect.x1) / 2;
  y = (world->rect.y0 + world->rect.y1) / 2;
  return true;
}

void CPlayer::PlaceDefaultAssemblyPoint() {
  const i32 marker = AssemblyMarkerRecord();
  // A point that is already set is kept, so calling this again does not move it.
  if (assemblyPoint.z != kNoAssemblyLayer || marker == -1) return;
  i32 x = 0, y = 0, foundX = 0, foundY = 0;
  if (!AssemblyOrigin(x, y) || !FindFreeCellInRings(x, y, foundX, foundY)) return;
  assemblyPoint = CMapPos{u16(foundX), u16(foundY), 0};
  PlaceAssemblyMarker(marker);
}

void CPlayer::SetAssemblyPoint(i32 x, i32 y, i32 layer) {
  const i32 marker = AssemblyMarkerRecord();
  if (marker == -1 || !IsAssemblyCell(x, y, layer)) return;
  // The old marker is found by the old position, so it must be removed before assemblyPoint is
  // overwritten.
  if (assemblyPoint.z != kNoAssemblyLayer) {
    CObjectRef<> old;
    if (FindProductionPointObject(assemblyPoint.x, assemblyPoint.y, assemblyPoint.z, old, kMarkerMode))
      if (auto* object = dynamic_cast<CGeneric*>(old.Get())) object->Remove(0, nullptr);
  }
  assemblyPoint = CMapPos{u16(x), u16(y), u16(layer)};
  PlaceAssemblyMarker(marker);
}
