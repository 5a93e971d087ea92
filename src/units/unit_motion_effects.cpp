// Motion effects and track marks: the two pairs of attached effects that follow a moving unit
// (its moving effect, and the ground effect of its cell's tiles or of shallow water) and the
// one track mark a cell may carry.
#include "effects/attached_effect.h"
#include "effects/effect.h"
#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/parameter_database.h"
#include "gamedata/terrain_set.h"
#include "units/unit.h"
#include "units/unit_record.h"

namespace {

constexpr i32 kOwnPosition = 60;
constexpr i32 kMovingEffectPoints[2] = {50, 51};
constexpr i32 kGroundEffectPoints[2] = {48, 49};
constexpr i32 kLiquidEffectPoints[2] = {52, 53};
constexpr u8 kCellTrackMark = 2;
// The corners of a cell on the side a unit entering it in direction d comes from.
constexpr i32 kRearCorners[8][2][2] = {
    {{0, 1}, {1, 1}}, {{0, 0}, {0, 1}}, {{0, 0}, {1, 0}}, {{1, 0}, {1, 1}},
    {{1, 1}, {1, 1}}, {{0, 1}, {0, 1}}, {{0, 0}, {0, 0}}, {{1, 0}, {1, 0}},
};

// The values lie two apart in the record. Callers read -1 as no effect.
i32 EffectRecordOf(CUnit& unit, i32 which) {
  return i32(RecordValue(unit, kValueFirstMotionEffect + 2 * which));
}

// Clamping lets the corners of a cell on the last row or column read the edge cell instead of
// running past the map. The result is 0 to 7.
u32 TileKindAt(i32 x, i32 y) {
  const i32 cx = x < 0 ? 0 : x >= kMapSize ? kMapSize - 1 : x;
  const i32 cy = y < 0 ? 0 : y >= kMapSize ? kMapSize - 1 : y;
  return cellMaps.surface[CellIndex(cx, cy)] & 7;
}

// These are kinds from the cell word, not the 0 to 7 that TileKindAt returns.
bool IsLiquidKind(u32 kind) { return kind >= 8 && kind <= 10; }

u32 TerrainKindOf(i32 x, i32 y, i32 layer) {
  if (!IsCellOnMap(x, y)) return kCellKindBorder;
  return CellKindOnLayer(cellMaps.cellWords[CellIndex(x, y)], layer);
}

// One effect of a pair at a mesh point (kOwnPosition: the unit's own), following the unit.
CAttachedEffect* StartFollowing(CUnit& unit, i32 recordId, i32 point, i32 keepAlive, i32 variantFlag) {
  CMapPos at = unit.position;
  if (point != kOwnPosition) {
    CObjectMesh* mesh = unit.GetMesh(0);
    if (!mesh) return nullptr;
    // The point is turned by the unit's first angle, so the effect starts where that part of the
    // body is now. A mesh without this point gets no effect.
    const CMeshPoint p = mesh->GetPoint(point, unit.angles.values[0]);
    if (p.x == kUndefinedMeshPoint) return nullptr;
    at.x = u16(at.x + p.x);
    at.y = u16(at.y + p.y);
    at.z = u16(at.z + p.z);
  }
  CAttachedEffect* effect = new CAttachedEffect;
  if (!effect) return nullptr;
  if (!effect->InitFromRecord(recordId)) {
    effect->Release();
    return nullptr;
  }
  if (variantFlag)
    effect->SetFollowingTargetTurning();
  else
    effect->SetFollowingTarget();
  effect->SetVisibleMask(unit.GetVisibleMask());
  effect->SetPosition(at, unit.angles, 1);
  effect->PickVariant();
  effect->AttachTo(&unit);
  effect->SetRepeating();
  if (!keepAlive) effect->SetStill();
  return effect;
}

}  // namespace

void CUnit::AttachEffectPair(i32 pair, i32 recordId, i32 pointA, i32 pointB, i32 keepAlive,
                             i32 variantFlag) {
  // Pair 0 is the moving effect, any other value the ground effect.
  CRefPtr<CAttachedEffect>* effects = pair == 0 ? motionEffects : groundEffects;
  const i32 points[2] = {pointA, pointB};
  for (i32 i = 0; i < 2; ++i) {
    // The old effects end before the record is looked at, so a call with -1 just clears the pair.
    if (effects[i]) effects[i]->Finish();
    effects[i].Release();
    // A second point of kOwnPosition means one effect only. Otherwise two would run on the same
    // spot.
    if (recordId == -1 || (i == 1 && pointB >= kOwnPosition)) continue;
    if (CAttachedEffect* effect = StartFollowing(*this, recordId, points[i], keepAlive, variantFlag))
      effects[i].Attach(effect);
  }
}

// Each rear corner must have its tile kind in the mask. Direction 0 tests (x, y + 1) and (x + 1, y
// + 1), and mask 5 accepts kinds 0 and 2. Diagonal directions list their single corner twice. An
// empty mask or a direction outside 0 to 7 fails.
i32 CUnit::IsOnGroundMask(u32 mask, i32 x, i32 y, i32 layer, i32 d) {
  (void)layer;
  if (mask == 0 || d < 0 || d > 7) return 0;
  for (const auto& corner : kRearCorners[d])
    if (!((mask >> TileKindAt(x + corner[0], y + corner[1])) & 1)) return 0;
  return 1;
}

void CUnit::StartGroundEffect(i32 ignored, i32 x, i32 y, i32 layer, i32 d) {
  (void)ignored;
  if (!IsCellOnMap(x, y) || !IsOnGroundMask(terrainSet.surfaceMaskB, x, y, layer, d)) return;
  // A cell that already carries a mark gets no second one.
  if (cellMaps.cellFlags[CellIndex(x, y)] & kCellTrackMark) return;
  const i32 track = EffectRecordOf(*this, kTrackMark);
  if (track == -1) return;
  const CRecordGroupTable& groups = GetRecordGroups();
  // The high half of a record id is its group, the low half the index in it. The low half is
  // replaced by a random draw: group 3 with index 2 gives 0x00030002. An empty group must return
  // first, since the draw is taken modulo its size.
  const i32 group = track >> 16;
  if (group < 0 || group >= groups.GetSize() || groups[group].records.GetSize() == 0) return;
  const i32 index = i32(RandomDraw(kRandomEffects)) % groups[group].records.GetSize();
  CEffect::Spawn(group << 16 | index, GetVisibleMask(), position, angles);
}

// Liquid comes before the surface mask, but only for a unit with a liquid effect. Others fall
// through to the mask test, and a cell that fits neither clears the pair.
void CUnit::UpdateGroundEffect(i32 x, i32 y, i32 layer, i32 d, i32 cameFromKind) {
  const u32 kind = TerrainKindOf(x, y, layer);
  const i32 liquid = EffectRecordOf(*this, kLiquidGroundEffect);
  const i32 ground = EffectRecordOf(*this, kGroundEffect);
  if (IsLiquidKind(kind) && liquid != -1) {
    // A unit that came from liquid keeps its running effect. A negative kind means there was no
    // cell before, so the effect starts.
    if (cameFromKind < 0 || !IsLiquidKind(u32(cameFromKind)))
      AttachEffectPair(1, liquid, kLiquidEffectPoints[0], kLiquidEffectPoints[1], 1, 1);
  } else if (ground != -1 && IsOnGroundMask(terrainSet.surfaceMaskA, x, y, layer, d)) {
    // Only the groups are compared, so an effect of the same group runs on without a restart even
    // if its index differs.
    const bool same = groundEffects[0] && (groundEffects[0]->recordId >> 16) == (ground >> 16);
    if (!same) AttachEffectPair(1, ground, kGroundEffectPoints[0], kGroundEffectPoints[1], 1, 1);
  } else {
    AttachEffectPair(1, -1);
  }
}

void CUnit::StartMotionEffects(i32 x, i32 y, i32 layer, i32 d) {
  const i32 moving = EffectRecordOf(*this, kMovingEffect);
  if (moving != -1) AttachEffectPair(0, moving, kMovingEffectPoints[0], kMovingEffectPoints[1], 1, 1);
  // Passing -1 forces a liquid effect to start even when the unit already stood in liquid, which
  // replaces the single effect left by EndMotionEffects.
  UpdateGroundEffect(x, y, layer, d, -1);
}

// A unit stopping in liquid keeps one effect at its own position in place of the pair at its mesh
// points. Elsewhere both pairs end.
void CUnit::EndMotionEffects(i32 x, i32 y, i32 layer) {
  AttachEffectPair(0, -1);
  const i32 liquid = EffectRecordOf(*this, kLiquidGroundEffect);
  if (IsLiquidKind(TerrainKindOf(x, y, layer)) && liquid != -1)
    AttachEffectPair(1, liquid, kOwnPosition, kOwnPosition, 1, 1);
  else
    AttachEffectPair(1, -1);
}
