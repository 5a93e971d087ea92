// The sight scans of owned objects: the blocks around the scanner whose presence shows
// another side, the mask tests, the line of sight and the rules for hidden objects and the
// night, in the block lists' order.
#include "objects/owned_object_sight.h"

#include <algorithm>

#include "gamedata/block_sight_summary.h"
#include "gamedata/cell_word.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/footprints.h"
#include "objects/map_scans.h"
#include "objects/object_services.h"
#include "objects/owned_object.h"
#include "objects/top_objects.h"

namespace {

constexpr u16 kNeutralPlayerBit = 1u << kNeutralPlayer;
constexpr i32 kNearSight = 1024;  // four cells: hidden objects are seen this close
constexpr u8 kHeavyWeatherCover = 204;
constexpr i32 kFineToBlock = 10;
constexpr i32 kVoiceEnemySpotted = 4;
constexpr i32 kTerrainStep = 256;
constexpr i32 kTunnelStep = 192;

CLevel* WorldOf(const COwnedObject& object) {
  const i32 index = object.player ? object.player->GetWorldIndex() : -1;
  if (index >= 0 && index < kWorldCount && worlds[index]) return worlds[index];
  return currentWorld;
}

CBlockRect WorldBlocks(const COwnedObject& object) {
  const CLevel* world = WorldOf(object);
  return BlocksOfWorld(world ? world->rect : CCellRect{0, 0, kMapSize, kMapSize});
}

i32 TerrainHeightUnder(i32 x, i32 y) {
  const i32 cx = CellOf(x);
  const i32 cy = CellOf(y);
  return IsCellOnMap(cx, cy) ? cellMaps.altitude[CellIndex(cx, cy)] & kHeightMask : 0;
}

bool IsTunnelUnder(i32 x, i32 y) {
  const i32 cx = CellOf(x);
  const i32 cy = CellOf(y);
  return IsCellOnMap(cx, cy) && (cellMaps.cellWords[CellIndex(cx, cy)] & kCellLayer1Floor);
}

COwnedObject* AsOwned(CMapObject& object) {
  return IsOfClass(object.GetClassId(), kClassOwnedObject) ? static_cast<COwnedObject*>(&object)
                                                           : nullptr;
}

// What one scan knows about its scanner.
struct CSightScan {
  COwnedObject* scanner = nullptr;
  u16 ownMask = 0;
  i32 level = 0;
  i32 eyeZ = 0;
  bool underground = false;
  bool night = false;
  i32 halfRange = 0;
  bool reports = false;
};

// Whether the rules for hidden and dark objects let the scanner see the target at fine
// distance d.
bool PassesConcealment(const CSightScan& scan, CMapObject& target, COwnedObject* owned, i32 d) {
  const auto exposed = [&] { return owned && owned->IsExposedTo(scan.ownMask); };
  if (target.flags & kFlagHidden) return d <= kNearSight || exposed();
  if (!scan.night || !owned) return true;
  if ((owned->crewFlags & kCrewDark) || owned->GetLightsMode() == 0)
    return d <= scan.halfRange || exposed();
  return true;
}

bool HasLineOfSightTo(const CSightScan& scan, CMapObject& target) {
  const CMapPos& from = scan.scanner->position;
  const CMapPos& to = target.position;
  if (scan.underground) return HasTunnelLineOfSight(from.x, from.y, to.x, to.y);
  return HasTerrainLineOfSight(from.x, from.y, scan.eyeZ, to.x, to.y,
                               target.GetDoubleTopZ() & kHeightMask);
}

void AnnounceIfNewEnemy(const CSightScan& scan, COwnedObject& target) {
  const CObjectOwner* owner = scan.scanner->player;
  if (!owner || !target.player || target.IsVisibleTo(scan.ownMask)) return;
  if (!(owner->GetEnemyMask() & target.player->GetPlayerBit())) return;
  if (IsOfClass(target.GetClassId(), kClassBuilding)) return;
  scan.scanner->PlayVoiceAt(kVoiceEnemySpotted, target.position);
}

// Whether the scan sees a target that is not fully visible to it yet; an owned one is marked.
bool SeesAnew(const CSightScan& scan, CMapObject& target, COwnedObject* owned) {
  if (owned && owned->IsHiddenFrom(scan.ownMask)) return false;
  if (target.GetLevel() != scan.level) return false;
  const i32 d = OctagonalDistance(i32(target.position.x) - scan.scanner->position.x,
                                  i32(target.position.y) - scan.scanner->position.y);
  // Both tests are pure, so the cheaper goes first.
  if (!PassesConcealment(scan, target, owned, d) || !HasLineOfSightTo(scan, target)) return false;
  if (owned) {
    AnnounceIfNewEnemy(scan, *owned);
    owned->MarkSeenBy(scan.ownMask);
  }
  return true;
}

// Map objects that belong to no one have no period masks: the scan only reports them.
void ExamineTarget(const CSightScan& scan, CMapObject& target) {
  COwnedObject* owned = AsOwned(target);
  const bool fullyVisible = owned ? owned->IsFullyVisibleTo(scan.ownMask)
                                  : (target.visibleMask & scan.ownMask) == scan.ownMask;
  if (fullyVisible || SeesAnew(scan, target, owned)) scan.scanner->OnObjectSeen(&target);
}

// Without the hook only owned objects not yet fully visible can change, so a block whose
// owned objects the side has all seen is passed over until something enters it or a mask is
// rebuilt.
void ScanBlockQuietly(const CSightScan& scan, i32 block) {
  if (IsBlockSeenBy(block, scan.ownMask)) return;
  const u32 generation = BlockSightGeneration();
  bool allSeen = true;
  WalkTopObjects(block, [&](CMapObject& target) {
    COwnedObject* owned = AsOwned(target);
    if (owned && !owned->IsFullyVisibleTo(scan.ownMask)) {
      SeesAnew(scan, target, owned);
      allSeen = allSeen && owned->IsFullyVisibleTo(scan.ownMask);
    }
    return false;
  });
  if (allSeen && generation == BlockSightGeneration()) RecordBlockSeenBy(block, scan.ownMask);
}

void ScanBlock(const CSightScan& scan, i32 block, u16 otherMask) {
  if (!(cellMaps.blockPlayerMask[block] & otherMask)) return;
  if (!scan.reports) {
    ScanBlockQuietly(scan, block);
    return;
  }
  WalkTopObjects(block, [&](CMapObject& target) {
    ExamineTarget(scan, target);
    return false;
  });
}

// The blocks of a row span, left to right, passing over those the side has all seen; what is
// left is asked again after each walk, which may have let something into a block further on.
void ScanRow(const CSightScan& scan, i32 by, i32 bxFrom, i32 bxTo, u16 otherMask) {
  if (bxFrom > bxTo) return;
  if (scan.reports) {
    for (i32 bx = bxFrom; bx <= bxTo; ++bx) ScanBlock(scan, BlockIndex(bx, by), otherMask);
    return;
  }
  const u64 span = (~u64(0) >> (63 - (bxTo - bxFrom))) << bxFrom;
  for (u64 open = UnseenBlocksInRow(by, scan.ownMask) & span; open;) {
    const i32 bx = __builtin_ctzll(open);
    const i32 block = BlockIndex(bx, by);
    open &= open - 1;
    if (!(cellMaps.blockPlayerMask[block] & otherMask)) continue;
    ScanBlockQuietly(scan, block);
    const u64 further = bx == 63 ? 0 : span >> (bx + 1) << (bx + 1);
    open = UnseenBlocksInRow(by, scan.ownMask) & further;
  }
}

}  // namespace

bool HasTerrainLineOfSight(i32 x0, i32 y0, i32 z0, i32 x1, i32 y1, i32 z1) {
  const i32 dx = x1 - x0;
  const i32 dy = y1 - y0;
  const i32 dz = z1 - z0;
  const i32 length = OctagonalDistance3(dx, dy, dz);
  if (length <= 0) return true;
  const i32 sx = dx * kTerrainStep / length;
  const i32 sy = dy * kTerrainStep / length;
  const i32 sz = dz * kTerrainStep / length;
  i32 x = x0, y = y0, z = z0;
  for (i32 steps = length / kTerrainStep - 1; steps > 0; --steps) {
    x += sx;
    y += sy;
    z += sz;
    if (TerrainHeightUnder(x, y) > z) return false;
  }
  return true;
}

bool HasTunnelLineOfSight(i32 x0, i32 y0, i32 x1, i32 y1) {
  const i32 dx = x1 - x0;
  const i32 dy = y1 - y0;
  const i32 length = OctagonalDistance(dx, dy);
  if (length <= 0) return true;
  const i32 sx = dx * kTunnelStep / length;
  const i32 sy = dy * kTunnelStep / length;
  i32 x = x0, y = y0;
  for (i32 steps = length / kTunnelStep - 1; steps > 0; --steps) {
    x += sx;
    y += sy;
    if (!IsTunnelUnder(x, y)) return false;
  }
  return true;
}

bool IsNightAtTick(u32 tick) {
  const u32 day = (tick >> 6) & 255;
  return day < 81 || day > 194;
}

void COwnedObject::UpdateSight() {
  const u16 playerBit = player ? player->GetPlayerBit() : 0;
  if (playerBit == kNeutralPlayerBit) return;
  const u16 ownMask = player ? u16(player->friendMask | player->sharedViewMask) : 0;
  const u16 otherMask = u16(~playerBit);
  if (GetLevel() > 0)
    ScanSightUnderground(ownMask, otherMask, 1);
  else
    ScanSightSurface(ownMask, otherMask, 1);
}

void COwnedObject::ScanSightSurface(u16 ownMask, u16 otherMask, i32) {
  const i32 bx = position.x >> kFineToBlock;
  const i32 by = position.y >> kFineToBlock;
  // Record values reach here unchecked; the circle table ends at 31.
  i32 radius = std::clamp(GetRange(), 0, kCircleMaxRadius);
  const bool heavyWeather =
      IsBlockOnMap(bx, by) && cellMaps.cover[BlockIndex(bx, by)] >= kHeavyWeatherCover;
  if (heavyWeather && radius > 1) --radius;
  const CSightScan scan{this, ownMask, 0, GetDoubleTopZ() & kHeightMask, false,
                        IsNightAtTick(CurrentGameTick()), radius * kNearSight / 2, ReportsSeenObjects()};
  ForEachBlockRowInCircle(bx, by, radius, WorldBlocks(*this), [&](i32 row, i32 bxFrom, i32 bxTo) {
    ScanRow(scan, row, bxFrom, bxTo, otherMask);
    return false;
  });
}

void COwnedObject::ScanSightUnderground(u16 ownMask, u16 otherMask, i32) {
  const i32 bx = position.x >> kFineToBlock;
  const i32 by = position.y >> kFineToBlock;
  const CSightScan scan{this, ownMask, 1, 0, true, false, 0, ReportsSeenObjects()};
  const CBlockRect world = WorldBlocks(*this);
  for (i32 row = std::max(by - 1, world.by0); row <= std::min(by + 1, world.by1); ++row)
    for (i32 column = std::max(bx - 1, world.bx0); column <= std::min(bx + 1, world.bx1); ++column)
      ScanBlock(scan, BlockIndex(column, row), otherMask);
}
