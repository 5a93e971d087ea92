// Hit sides; every float product is stored before it is combined, so contraction cannot
// change the answer. The tangent table holds about 1e10 at its quarter turns, so truncated
// products and what is formed from them are kept in 64 bits, where every product of a lever on
// the map is exact: the side then follows the arithmetic on every host.
#include "objects/hit_sides.h"

#include <cmath>

#include "core/base_objects.h"
#include "core/direction_math.h"
#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/record_values.h"
#include "gamedata/terrain_queries.h"
#include "objects/cell_occupancy.h"
#include "objects/map_object.h"
#include "objects/object_services.h"

// Answers two questions about map objects: which face of its box a shot came in through, and at
// what height it stands on a cell. For a hit, GetHitSide gathers position, direction and mesh
// extents into a CHitBody, and ComputeHitSide turns the impact into the body's frame and follows
// the shot back to a face. For standing, GetStandingHeight lets ChooseHeightFunction pick a ground
// or water function from the cell's kind and the object's record, then applies bridge deck,
// lowering and raise in that order.
i32 waterLowering = 32;
i32 class3Raise = 64;
i32 wobbleAmplitude = 16;

namespace {

// The conversion truncates toward zero, so 7 times -0.5 gives -3, not -4.
i64 TruncatedProduct(i32 a, float b) {
  volatile float product = float(a) * b;
  const float p = product;
  // Far beyond what map positions give; keeps the conversion defined for any body.
  constexpr float kLimit = 0x1p62f;
  return p >= kLimit ? i64(kLimit) : p <= -kLimit ? -i64(kLimit) : i64(p);
}

// Indexed by the side number, so the order must follow kSideNorth to kSideTop.
const char* const kSideTraces[5] = {"HitSide-N\n", "HitSide-E\n", "HitSide-S\n", "HitSide-W\n",
                                    "HitSide-G\n"};

}  // namespace

i32 ComputeHitSide(const CHitBody& body, i32 px, i32 py, i32 pz, u8 shotDirection,
                   i8 shotPitch) {
  u8 a = u8(256 - body.direction);
  i32 dx = px - body.x;
  i32 dy = py - body.y;
  i32 u = RoundedTableProduct(dx, Cosine(a)) - RoundedTableProduct(dy, Sine(a));
  i32 v = RoundedTableProduct(dy, Cosine(a)) + RoundedTableProduct(dx, Sine(a));
  u8 r = u8(shotDirection - body.direction);
  float t = Tangent(u8(r - 64));
  const i32* e = body.extents;
  i32 side = 0;
  i32 lever = 0;
  auto choose = [&](bool test, i32 whenTrue, i32 leverTrue, i32 whenFalse, i32 leverFalse) {
    side = test ? whenTrue : whenFalse;
    lever = test ? leverTrue : leverFalse;
  };
  // The shot's line is followed back to u = -E0; if it crosses there below v = E3 it came in by
  // the west face, otherwise by the south. At r = 32 the tangent is about -1, so with E0 and E3 of
  // 100 and u = -50, v = 20 gives 70 and west, while v = 80 gives 130 and south. The lever is the
  // signed distance from the chosen face.
  if (r < 64)
    choose(v - TruncatedProduct(e[0] + u, t) < e[3], kSideWest, e[0] + u, kSideSouth, v - e[3]);
  else if (r < 128)
    choose(v - TruncatedProduct(e[0] + u, t) > -e[2], kSideWest, e[0] + u, kSideNorth, e[2] + v);
  else if (r < 192)
    choose(TruncatedProduct(e[1] - u, t) + v > -e[2], kSideEast, u - e[1], kSideNorth, e[2] + v);
  else
    choose(TruncatedProduct(e[1] - u, t) + v >= e[3], kSideSouth, v - e[3], kSideEast, u - e[1]);
  // Only a negative pitch can turn the answer into the top. The lever is positive inside the box
  // for north and west but negative for south and east, hence the two signs of k2. With pitch -32,
  // a west lever of 50 and an impact 30 above the body's z, the shot crossed the face at about 80;
  // a body 60 high was therefore hit on top.
  if (shotPitch < 0) {
    const i64 k2 = TruncatedProduct(lever, Tangent(u8(shotPitch)));
    const bool top = side == kSideNorth || side == kSideWest ? pz - k2 - body.z > body.height
                                                             : k2 - body.z + pz > body.height;
    if (top) side = kSideTop;
  }
  DebugTrace("%s", kSideTraces[side]);
  return side;
}

i32 CMapObject::GetHitSide(const CMapPos& impact, const CByte3& shot) {
  CHitBody body;
  body.x = position.x;
  body.y = position.y;
  body.z = position.Height();
  body.direction = angles.values[0];
  u16 extents[4] = {};
  u16 height = 0;
  // Without a mesh the extents and height stay 0, and the box shrinks to the object's position.
  if (GetMesh(0)) GetMesh(0)->GetExtents(extents, &height);
  for (i32 n = 0; n < 4; ++n) body.extents[n] = extents[n];
  body.height = height;
  return ComputeHitSide(body, impact.x, impact.y, impact.Height(), shot.values[0],
                        i8(shot.values[1]));
}


namespace {

constexpr u32 kUnitAmphibious = 0x1000;

CMapPos CellCentre(i32 x, i32 y) { return CMapPos{u16(x << 8 | 128), u16(y << 8 | 128), 0}; }

i32 WithBridge(i32 x, i32 y, i32 height) {
  i32 deck = BridgeDeckAt(x, y);
  return deck > height ? deck : height;
}

}  // namespace

HeightFunction ChooseHeightFunction(CMapObject& object, u32 cellKind) {
  u32 id = object.GetClassId();
  if (IsOfClass(id, kClassUnit)) {
    bool amphibious = (RecordValue(object, kValueMovementWord) & kUnitAmphibious) != 0;
    bool shallowWater = RecordValue(object, kValueShallowWaterAccess) != 0 || amphibious;
    bool deepWater = RecordValue(object, kValueDeepWaterAccess) != 0 || amphibious;
    if (cellKind == 8 && shallowWater) return &ComputeWaterHeight;
    if ((cellKind == 9 || cellKind == 10) && deepWater) return &ComputeWaterHeight;
    if (cellKind == 6 && shallowWater) return &GroundOrLoweredWaterHeight;
  } else if (IsOfClass(id, kClassMine) && cellKind >= 8 && cellKind <= 10) {
    return &ComputeWaterHeight;
  }
  return &ComputeGroundHeight;
}

u32 CMapObject::GetMovementClass() { return RecordValue(*this, kValueMovementClass) & 7; }

i32 CMapObject::GetStandingHeight(i32 x, i32 y, i32 level) {
  u32 movementClass = GetMovementClass();
  i32 h = kUpperLevelHeight;
  if (level == 0 && IsCellOnMap(x, y)) {
    u32 kind = GetCellKind(x, y, 0);
    HeightFunction height = ChooseHeightFunction(*this, kind);
    CMapPos centre = CellCentre(x, y);
    h = WithBridge(x, y, height(centre));
    // The chosen function decides, not the cell's kind: heights from GroundOrLoweredWaterHeight
    // get no second lowering here.
    if ((movementClass == 1 || movementClass == 2) && height == &ComputeWaterHeight)
      h -= waterLowering;
  }
  // Applies on both levels, so class 3 stands at 2048 + 64 = 2112 on the upper one.
  if (movementClass == 3) h += class3Raise;
  return h;
}
