// Placing a building on the terrain: levelling or tunnelling the ground under it, marking its
// cells, the mini-map, dust and its first activation.
#include "buildings/building.h"

#include <algorithm>
#include <cstdlib>

#include "buildings/building_player_links.h"
#include "buildings/building_terrain.h"
#include "effects/attached_effect.h"
#include "effects/effect.h"
#include "gamedata/cell_word.h"
#include "gamedata/session_state.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "players/player.h"
#include "terrain_analysis/flatness_tests.h"

namespace {

// Puts a building on the terrain and keeps the maps in step with it. PlaceAtCell goes on to
// PlaceFrame, which prepares the levelling and usually leaves it pending, or to PlaceOrdinary,
// which levels at once, activates the building and takes its limit charge. Both settle groundLevel
// or position.z and may set terrainChanged, so MarkCells has to follow them: it derives the top
// point and the map update from these. The dust methods work from the same footprint code.
constexpr u8 kSurfaceBuilding = 3;
constexpr u8 kTunnelNeverCarved = 65;
constexpr u16 kTunnelCarveDepth = 0x200;
constexpr i32 kMiniMapBuilding = 0x40;
constexpr u32 kTerrainFollowBits = 7;
// Lower than any cell height, which GetCellHeightAt answers unsigned, so in MarkCells the first
// footprint cell wins even at height 0.
constexpr i32 kNoTop = -10;
// The height of one layer, equal to the layer << 13 used elsewhere here.
constexpr i32 kLayerBase = 8192;

bool FollowsTerrain(const CGeneric& object) {
  return (RecordValue(object, kValueMovementClass) & kTerrainFollowBits) != 0;
}

// Visits x0..x1, y0..y1 with both bounds included, row by row, skipping cells off the map.
template <class Visit>
void ForEachCellThrough(const CCellRect& rect, Visit visit) {
  for (i32 y = rect.y0; y <= rect.y1; ++y)
    for (i32 x = rect.x0; x <= rect.x1; ++x)
      if (IsCellOnMap(x, y)) visit(x, y);
}

// Layer 1 is made to exist under x0 - 1..x1, y0 - 1..y1; corners get decoration 0, the other
// carved cells 1, 2, 3, 1, ... in row order.
void CarveTunnel(CLevelMaps& maps, const CCellRect& footprint) {
  const CCellRect ring{footprint.x0 - 1, footprint.y0 - 1, footprint.x1, footprint.y1};
  u8 counter = 1;
  ForEachCellThrough(ring, [&](i32 x, i32 y) {
    const i32 i = CellIndex(x, y);
    // A cell that already has a layer 1 floor stays as it is, so a neighbouring tunnel is not
    // carved again. Skipped cells do not advance the counter.
    if ((cellMaps.cellWords[i] & kCellLayer1Floor) || cellMaps.tile[i] == kTunnelNeverCarved) return;
    // The tunnel floor lies 0x200 below the stored height: 0x900 becomes 0x700.
    maps.SetCellLevelHeight(u16((cellMaps.heightLayer[i] & kHeightMask) - kTunnelCarveDepth), x, y);
    maps.SetCellFlags(0, x, y, 1);
    const bool corner = (x == ring.x0 || x == ring.x1) && (y == ring.y0 || y == ring.y1);
    if (corner) {
      cellMaps.tile[i] = 0;
    } else {
      cellMaps.tile[i] = counter;
      counter = u8(counter % 3 + 1);
    }
  });
}

}  // namespace

// The mesh keeps one set of 16 heights, so the footprint cell is turned back into its order. For
// column 1 of row 0 the index is 7 at facing 0, 1 at 64, 8 at 128 and 14 at 192. Without a mesh
// the height is 0.
u16 CBuilding::GetCellHeightAt(i32 c, i32 r, u8 direction) const {
  CObjectMesh* mesh = GetMesh(0);
  if (!mesh) return 0;
  i32 index = 0;
  switch (direction >> 6) {
    case 0: index = 3 - r + 4 * c; break;
    case 1: index = 4 * r + c; break;
    case 2: index = 12 + r - 4 * c; break;
    default: index = 15 - 4 * r - c; break;
  }
  return mesh->GetCellHeight(index);
}

i32 CBuilding::PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 flags) {
  COwnedObject::PlaceAtCell(x, y, level, direction, flags);
  CObjectMesh* mesh = GetMesh(0);
  // A first value from mesh cell 0; marking replaces it with the highest cell of the footprint.
  topPoint = {position.x, position.y, u16((mesh ? mesh->GetCellHeight(0) : 0) + position.z)};
  if (IsConstructionFrame())
    PlaceFrame(x, y, level, direction);
  else
    PlaceOrdinary(x, y, level, direction, 1);
  // Runs after the placement because it reads the final position.z and terrainChanged. The -1
  // arguments stand for the present cell, layer and facing.
  if (flags & 1) MarkCells(kMarkBuilding, -1, -1, -1, -1);
  return 1;
}

// Chooses the height to level to: the slope scan starts from guess, and a shore altitude, when one
// is found, overrides its result.
i32 CBuilding::LevelTarget(i32 x, i32 y, const CCellRect& rect, i32 guess) {
  i32 height = guess;
  i32 spare = 0;
  ScanTerrainSlope(rect, WorldRectOf(*this), height, spare);
  i32 found = 0;
  i32 shore = 0;
  if (GetShoreAltitude(x, y, 0, angles.values[0], found, shore) && found) height = shore;
  return height;
}

void CBuilding::PlaceOrdinary(i32 x, i32 y, i32 layer, u8 direction, i32 activate) {
  CLevelMaps& maps = WorldMapsOf(*this);
  const CCellRect rect = GetFootprintRectAt(GetFootprintCode(direction), x, y);
  i32 ground = 0;
  if (layer != 0) {
    CarveTunnel(maps, rect);
    // The layer goes into the bits from 13 up, so layer 1 adds 0x2000 to the empty ground height.
    ground = ((layer << 13) & 0xFFFF) | kEmptyGroundHeight;
  } else {
    const i32 altitude = GroundOf(x, y, 0);
    // A level chosen earlier is kept if it lies within 256 of the ground: at altitude 1000, 1256
    // stays and 1257 is worked out anew. 0 means none was chosen.
    const bool keep = groundLevel != 0 && std::abs(groundLevel - altitude) < 257;
    const i32 target = keep ? groundLevel : LevelTarget(x, y, rect, altitude);
    const u32 recordFlags = RecordValue(*this, kValueBuildingFlags);
    ForEachCellThrough(rect, [&](i32 cx, i32 cy) {
      if (!(recordFlags & kBuildingNoLevelling)) {
        // Only a real change sets terrainChanged, which MarkCells passes on as an update flag.
        if (cellMaps.altitude[CellIndex(cx, cy)] != target) {
          maps.SetCellAltitude(u16(target), cx, cy);
          terrainChanged = 1;
        }
        // Occupied cells keep their floor, since it is set together with the occupant's mark.
        if (IsCellFree(cx, cy, 0)) cellMaps.floor[0][CellIndex(cx, cy)] = u16(target);
      }
      if (!(recordFlags & kBuildingKeepsSurface)) maps.SetCellSurface(kSurfaceBuilding, cx, cy);
    });
    ground = target;
  }
  if (FollowsTerrain(*this))
    ConformToTerrain(position, angles, -1, 1, 0, nullptr);
  else
    position.z = u16(ground);
  // A building still in its frame is not activated here.
  if (activate && kind != kBuildingInFrame) Activate();
  AddStatistic(player, kStatisticBuildingsPlaced, 0, 1);
  AddStatistic(player, kStatisticCrewPlaced, 0, crewCount);
  // The owned object's saved origin byte: a loaded building still knows who placed it.
  originPlayer = player ? i8(player->GetIffNumber()) : i8(-1);
  // A charge taken while a frame held the building is kept on the building itself, so a nonzero
  // limitCharge must not be charged again.
  if ((RecordValue(*this, kValueBuildingFlags) & kBuildingLimitBits) && limitCharge == 0)
    TakeLimitCharge();
  UpdateConnections(0);
  if (kind == kBuildingGate) UpdateEdgePassives();
}

void CBuilding::PlaceFrame(i32 x, i32 y, i32 layer, u8 direction) {
  CLevelMaps& maps = WorldMapsOf(*this);
  if (CPlayer* owner = AsPlayer(player)) owner->AddKindSevenBuilding(this);
  SetActive(1);
  // Layer 1 is not levelled; it gets a tunnel at the end instead.
  if (layer == 1) levellingPending = 0;
  const CCellRect rect = GetFootprintRectAt(GetFootprintCode(direction), x, y);
  levelRect = {{u32(rect.x0), u32(rect.y0), u32(rect.x1), u32(rect.y1)}};
  const i32 ground = GroundOf(x, y, layer);
  // Keeps a usable level under the same tolerance of 256 as PlaceOrdinary, and otherwise starts
  // from the ground of this layer.
  if (groundLevel < 1 || std::abs(groundLevel - ground) > 256) {
    groundLevel = layer * kLayerBase + ground;
    if (levellingPending) groundLevel = LevelTarget(x, y, rect, groundLevel);
  }
  // The frame lies flat only if neither it nor the building inside follows the terrain.
  const bool flat = !FollowsTerrain(*this) && (!contained || !FollowsTerrain(*contained));
  if (flat)
    position.z = u16(groundLevel);
  else
    ConformToTerrain(position, angles, -1, 1, 0, nullptr);
  const u32 heldFlags = contained ? RecordValue(*contained, kValueBuildingFlags) : 0;
  if (levellingPending) {
    i32 difference = 0;
    ForEachCellThrough(rect, [&](i32 cx, i32 cy) {
      const i32 d = groundLevel - GroundOf(cx, cy, layer);
      // Finds the cell furthest from the target level, whether above or below it, as that one
      // decides the step.
      if (std::abs(d) > std::abs(difference)) difference = d;
      if (contained && !(heldFlags & kBuildingKeepsSurface))
        maps.SetCellSurface(kSurfaceBuilding, cx, cy);
    });
    // Spreads the largest gap over the timer: 90 over 9 gives steps of 10. A gap of 4 would divide
    // to 0 and is raised to 1, so levelling still advances.
    levelStep = std::max(timer >= 1 ? std::abs(difference) / timer : std::abs(difference), 1);
    // With buildTicks at 0 the ground is levelled here in one go, and clearing levellingPending
    // leaves no gradual work behind.
    if (buildTicks == 0 && contained && !(heldFlags & kBuildingNoLevelling)) {
      ForEachCellThrough(rect, [&](i32 cx, i32 cy) {
        if (cellMaps.altitude[CellIndex(cx, cy)] != u16(groundLevel)) {
          maps.SetCellAltitude(u16(groundLevel), cx, cy);
          terrainChanged = 1;
        }
        if (IsCellFree(cx, cy, layer)) cellMaps.floor[layer][CellIndex(cx, cy)] = u16(groundLevel);
      });
      levellingPending = 0;
    }
  }
  if (layer == 1 && contained) CarveTunnel(maps, rect);
}

// Sets or, with mark 0, clears the footprint's cells on the occupancy and mini-map, then refreshes
// the cell maps around it.
void CBuilding::MarkCells(u32 mark, i32 x, i32 y, i32 level, i32 direction) {
  if (mark == 0) {
    const i32 dismantleFrame = i32(RecordValue(*this, kValueDismantleFrame));
    const i32 packFrame = i32(RecordValue(*this, kValuePackFrame));
    // A removal frame stands on the same cells as the building it replaces, so clearing them when
    // the building leaves would wipe out the frame's marks. The next two checks keep the marks for
    // packing and for a closing frame.
    if ((removalMode & kRemovalDismantled) && dismantleFrame != -1) return;
    if ((removalMode & kRemovalPacking) && packFrame != -1) return;
    if (IsConstructionFrame() && state == u32(kFrameClosing) && buildTicks >= 0) return;
  }
  // A single -1 among the three replaces them all with the building's own position.
  if (level == -1 || y == -1 || x == -1) {
    x = position.CellX();
    y = position.CellY();
    level = position.Layer();
  }
  const u8 facing = direction == -1 ? angles.values[0] : u8(direction);
  const u32 code = GetFootprintCode(facing);
  const i32 ax = FootprintAnchorColumn(code);
  const i32 ay = FootprintAnchorRow(code);
  i32 best = kNoTop;
  for (i32 r = 0; r < 4; ++r)
    for (i32 c = 0; c < 4; ++c) {
      if (!FootprintHasCell(code, c, r)) continue;
      const i32 cx = x - ax + c;
      const i32 cy = y - ay + r;
      const i32 height = GetCellHeightAt(c, r, facing);
      SetCellMarkerAndFloor(mark, cx, cy, level, height);
      MarkOnMiniMap(kMiniMapBuilding, cx, cy, level, mark != 0 ? 1 : 0);
      // Only a strictly greater height moves the top point, so among equal cells the first in row
      // order keeps it.
      if (mark != 0 && height > best) {
        best = height;
        topPoint = {u16(cx << 8 | 128), u16(cy << 8 | 128), u16(position.z + height)};
      }
    }
  const CCellRect rect = GetFootprintRectAt(code, x, y);
  i32 updateFlags = 0;
  if (mark != 0) {
    const bool keepsSurface = (RecordValue(*this, kValueBuildingFlags) & kBuildingKeepsSurface) != 0;
    // Bit 0 reports changed altitudes; bit 1 is for a building that keeps the surface while it is
    // a frame or stands in the editor.
    updateFlags = (terrainChanged ? 1 : 0) |
                  (keepsSurface && (IsConstructionFrame() || sessionState->GameMode() == kGameModeEditor)
                       ? 2 : 0);
  }
  // The update reaches beyond the footprint so that neighbouring cells follow the change: columns
  // 10 to 11 are passed as 8 to 14.
  WorldMapsOf(*this).UpdateCellMapsInRect({rect.x0 - 2, rect.y0 - 2, rect.x1 + 3, rect.y1 + 3},
                                          level, updateFlags);
}

void CBuilding::MarkFootprintCells(i32 on) { MarkCells(on ? kMarkBuilding : 0, -1, -1, -1, -1); }

void CBuilding::RefreshMiniMapCells(i32 on) {
  ForEachFootprintCell(GetFootprintCode(angles.values[0]), position.CellX(), position.CellY(),
                       [&](i32 cx, i32 cy) {
                         MarkOnMiniMap(kMiniMapBuilding, cx, cy, position.Layer(), on);
                       });
}

void CBuilding::UpdateMiniMapMark(i32 event) { RefreshMiniMapCells(event); }

void CBuilding::ClearCellEdges() {
  if (IsConstructionFrame() && (state == u32(kFrameHandingOver) || state == u32(kFrameClosing))) return;
  UpdateEdgeBits();
}

void CBuilding::Activate() {
  hasAttachedEffects = 0;
  const i32 effectRecord = i32(RecordValue(*this, kValueBuildingAttachedEffect));
  CObjectMesh* mesh = GetMesh(0);
  // The editor shows buildings without their attached effects.
  if (effectRecord != -1 && mesh && sessionState->GameMode() != kGameModeEditor) {
    for (i32 i = 0; i < 2; ++i) {
      const CMeshPoint point = mesh->GetPoint(kFirstAttachedEffectPoint + i, angles.values[0] & 0xC0);
      // A slot that already has its effect is skipped, so activating twice does not stack a second
      // one.
      if (point.x == kUndefinedMeshPoint || attachedEffects[i]) continue;
      hasAttachedEffects = 1;
      effectsVisibleMask = GetVisibleMask();
      const CMapPos at{u16(position.x + point.x), u16(position.y + point.y),
                       u16(position.z + point.z)};
      CAttachedEffect* effect = CAttachedEffect::Make(effectRecord, effectsVisibleMask, at, angles);
      if (!effect) continue;
      effect->SetRepeating();
      effect->Hold();
      attachedEffects[i].Attach(effect);
    }
  }
  // A building switched off by order stays off when placed.
  if (enabled && !active) SetActive(1);
  // A supply depot starts with a free dock cell as its order point, until an order names another.
  if (kind == kBuildingSupplyDepot) FindFreeDockCell(&orderPoint);
  RegisterWithPlayer(kJoinAfterPlacement);
}

// Dust.

void CBuilding::SpawnFootprintDust(i32 x, i32 y, i32 layer, u8 direction) {
  const i32 dust = i32(RecordValue(*this, kValueDustEffect));
  if (dust == -1) return;
  ForEachFootprintCell(GetFootprintCode(direction), x, y, [&](i32 cx, i32 cy) {
    const CMapPos at{u16(cx << 8 | 128), u16(cy << 8 | 128),
                     u16(GroundOf(cx, cy, layer) + (layer << 13))};
    SpawnDustEffect(dust, at, 0);
  });
}

void CBuilding::SpawnEdgeDust(i32 x, i32 y, i32 layer, u8 direction) {
  const i32 dust = i32(RecordValue(*this, kValueDustEffect));
  if (dust == -1) return;
  const u32 code = GetFootprintCode(direction);
  // The mask is read as a 6 by 6 window with 8 bits per row: column c of row r is bit 45 - 8r - c,
  // so column 1 of row 2 is bit 28 and the last cell is bit 0.
  const u64 mask = FootprintCodeToMask(code);
  // The extra 1 allows for the window's border: its cell (1, 1) is cell (0, 0) of the 4 by 4
  // footprint.
  const i32 ox = x - FootprintAnchorColumn(code) - 1;
  const i32 oy = y - FootprintAnchorRow(code) - 1;
  auto inMask = [&](i32 c, i32 r) {
    return c >= 0 && c < 6 && r >= 0 && r < 6 && ((mask >> (45 - 8 * r - c)) & 1);
  };
  static constexpr i32 kSideDx[4] = {0, 1, 0, -1};
  static constexpr i32 kSideDy[4] = {-1, 0, 1, 0};
  for (i32 r = 0; r < 6; ++r)
    for (i32 c = 0; c < 6; ++c) {
      if (!inMask(c, r)) continue;
      // Dust rises only where the neighbour lies outside the footprint, so a single cell gets four
      // puffs and two adjoining cells get six, none between them.
      for (i32 side = 0; side < 4; ++side)
        if (!inMask(c + kSideDx[side], r + kSideDy[side]))
          SpawnDustAt(ox + c, oy + r, layer, side, dust);
    }
}

void CBuilding::SpawnDustAt(i32 x, i32 y, i32 layer, i32 side, i32 recordId) {
  if (layer == 0) {
    const u32 cellKind = CellKind(CellWordAt(x, y));
    if (cellKind >= 8 && cellKind <= 10) return;
  }
  const i32 lift = layer << 13;
  CMapPos at;
  u8 angle = 0;
  // Puts the puff in the middle of one side of the cell, facing outwards at 64 per quarter turn.
  // For cell 3 the east side lies at x = 4 * 256 = 1024. East and south take their ground height
  // from the next cell, whose edge they share.
  switch (side & 3) {
    case 0: at = {u16(x << 8 | 128), u16(y << 8), u16(GroundOf(x, y, layer) + lift)}; break;
    case 1:
      at = {u16((x + 1) << 8), u16(y << 8 | 128), u16(GroundOf(x + 1, y, layer) + lift)};
      angle = 64;
      break;
    case 2:
      at = {u16(x << 8 | 128), u16((y + 1) << 8), u16(GroundOf(x, y + 1, layer) + lift)};
      angle = 128;
      break;
    default:
      at = {u16(x << 8), u16(y << 8 | 128), u16(GroundOf(x, y, layer) + lift)};
      angle = 192;
      break;
  }
  SpawnDustEffect(recordId, at, angle);
}

void CBuilding::SpawnDustEffect(i32 recordId, const CMapPos& at, u8 angle) {
  CByte3 facing;
  facing.values[0] = angle;
  CEffect::Spawn(recordId, GetVisibleMask(), at, facing);
}
