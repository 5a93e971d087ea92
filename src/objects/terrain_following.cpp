// Terrain following: height, pitch and roll of a map object from four samples around its body.
#include <cmath>

#include "core/base_objects.h"
#include "core/direction_math.h"
#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/terrain_queries.h"
#include "objects/cell_occupancy.h"
#include "gamedata/class_ids.h"
#include "objects/hit_sides.h"
#include "objects/map_object.h"
#include "objects/object_services.h"

namespace {

// Fits a map object to the ground beneath its body, producing a height plus pitch and roll bytes.
// ConformToTerrain picks a height function for the centre cell, reads four rotated points through
// SampleHeight, and takes the greatest of the centre height and the two means of opposite samples.
// TiltDifferences and AngleByte then turn the samples into angles, and the class offsets are added
// last. SettleOnTerrain runs all this on the object's own position and angles.
constexpr i32 kFineMapLimit = kMapSize * 256 - 1;

// trunc(a * fa + b * fb), each step rounded to float so no contraction can change it.
i32 TruncatedSum(i32 a, float fa, i32 b, float fb) {
  volatile float first = float(a) * fa;
  volatile float second = float(b) * fb;
  volatile float sum = first + second;
  return i32(sum);
}

// trunc(atan2(y, x) / 3.1415 * 128) as a byte.
u8 AngleByte(i32 y, i32 x) {
  // Equal positive y and x give 32, an eighth of a turn; y = -x with x positive gives -32, stored
  // as 224.
  return u8(TruncatedAngleUnits(std::atan2(double(y), double(x)), 3.1415, 128.0));
}

i32 Clamp(i32 value, i32 low, i32 high) { return value < low ? low : value > high ? high : value; }

i32 DeckOrZero(i32 x, i32 y) {
  i32 deck = BridgeDeckAt(x, y);
  return deck > 0 ? deck : 0;
}

// Off-map samples are read at the nearest map point.
i32 SampleHeight(HeightFunction height, i32 base, i32 x, i32 y, u16 z) {
  // Clamping comes before the narrowing to u16, so a sample at x = -5 reads column 0 instead of
  // wrapping to 65531.
  CMapPos at{u16(Clamp(x, 0, kFineMapLimit)), u16(Clamp(y, 0, kFineMapLimit)), z};
  i32 h = height(at);
  if (h < base) h = base;
  i32 cx = at.CellX();
  i32 cy = at.CellY();
  i32 deck = BridgeDeckAt(cx, cy);
  // A deck lifts the sample only when it is less than 256 above it: over ground at 100, a deck at
  // 300 counts and one at 400 does not.
  if (deck > h && deck - h < 256) h = deck;
  return h;
}

// The pitch and roll differences of the highest sample k and its higher neighbour.
void TiltDifferences(const i32 s[4], i32 k, i32 z, i32* dp, i32* dr) {
  // The neighbours of 0 and 2 are 1 and 3, and the reverse. For samples 10, 30, 20, 0 and z 15, k
  // is 1 and the partner 2, so dp is 5 and dr is 15 - 25 = -10.
  i32 partner = (k == 0 || k == 2) ? (s[1] <= s[3] ? 3 : 1) : (s[2] <= s[0] ? 0 : 2);
  i32 i = k < partner ? k : partner;
  i32 j = k < partner ? partner : k;
  if (i == 0 && j == 1) {
    *dp = (s[0] + s[1]) / 2 - z;
    *dr = (s[0] - s[1]) / 2;
  } else if (i == 0 && j == 3) {
    *dp = (s[0] - s[3]) / 2;
    *dr = (s[0] + s[3]) / 2 - z;
  } else if (i == 1 && j == 2) {
    *dp = (s[1] - s[2]) / 2;
    *dr = z - (s[1] + s[2]) / 2;
  } else {
    *dp = z - (s[2] + s[3]) / 2;
    *dr = (s[3] - s[2]) / 2;
  }
}

u8 WobbledRoll(u8 roll, i32 dr, i32 e0, i32 cellX, i32 cellY) {
  u32 tick = CurrentGameTick();
  if ((u32(cellX * cellY) ^ tick) & 8) return roll;
  i32 c = i8(AngleByte(dr, e0));
  i32 current = Clamp(i8(roll), c - wobbleAmplitude, c + wobbleAmplitude);
  i32 r = i32(RandomDraw(0)) * 48 / 32767;
  // The chance of a step up shrinks to nothing as the roll nears the upper limit c +
  // wobbleAmplitude.
  if (r < c + wobbleAmplitude - current)
    ++current;
  else if (r < 32)
    --current;
  return u8(current);
}

// A unit of movement class 3 rolls by its lean, whatever the ground under it.
void ApplyLean(CGeneric& object, CByte3& turn, i32 movementClass, i32 noTilt) {
  if (noTilt || movementClass != 3 || !IsOfClass(object.GetClassId(), kClassUnit)) return;
  turn.values[2] = u8(unitQueries->LeanRoll(object));
}

}  // namespace

i32 CMapObject::ConformToTerrain(CMapPos& at, CByte3& turn, i32 movementClass, i32 applyHeight,
                                 i32 noTilt, CObjectMesh* mesh) {
  if (movementClass < 0) movementClass = i32(GetMovementClass());
  if (!mesh) mesh = GetMesh(0);
  i32 level = at.Layer();
  if (level > 0) {
    i32 answer = 0;
    if (applyHeight) {
      // Only the low 13 bits are replaced; the bits above them stay.
      at.z = u16((at.z & ~0x1FFF) | kUpperLevelHeight);
      if (!noTilt) turn.values[1] = turn.values[2] = 0;
      answer = movementClass == 3 ? kUpperLevelHeight + class3Raise : kUpperLevelHeight;
    }
    ApplyLean(*this, turn, movementClass, noTilt);
    return answer;
  }
  // Without a mesh the extents stay zero and all four samples read the object's own point.
  u16 extents[4] = {};
  u16 bodyHeight = 0;
  if (mesh) mesh->GetExtents(extents, &bodyHeight);
  i32 x = at.x;
  i32 y = at.y;
  i32 cellX = CellOf(x);
  i32 cellY = CellOf(y);
  HeightFunction height = ChooseHeightFunction(*this, GetCellKind(cellX, cellY, 0));
  i32 base = DeckOrZero(cellX, cellY);
  CMapPos here = at;
  i32 h = height(here);
  if (h < base) h = base;

  u8 direction = turn.values[0];
  float s = Sine(direction);
  float co = Cosine(direction);
  i32 e0 = extents[0], e1 = extents[1], e2 = extents[2], e3 = extents[3];
  i32 o0 = TruncatedSum(e2, s, e0, -co);
  i32 o1 = TruncatedSum(e1, s, e2, co);
  i32 o2 = TruncatedSum(e3, s, e1, co);
  i32 o3 = TruncatedSum(e3, co, e0, -s);
  i32 samples[4] = {SampleHeight(height, base, x + o0, y - o1, at.z),
                    SampleHeight(height, base, x + o2, y - o3, at.z),
                    SampleHeight(height, base, x - o0, y + o1, at.z),
                    SampleHeight(height, base, x - o2, y + o3, at.z)};
  i32 highest = 0;
  for (i32 n = 1; n < 4; ++n)
    if (samples[n] > samples[highest]) highest = n;
  // With the centre at 100 and samples 120, 90, 100, 90, the means are 110 and 90, so z becomes
  // 110.
  i32 z = h;
  if ((samples[0] + samples[2]) / 2 > z) z = (samples[0] + samples[2]) / 2;
  if ((samples[1] + samples[3]) / 2 > z) z = (samples[1] + samples[3]) / 2;

  bool wobbled = false;
  if (!noTilt) {
    if (movementClass == 2) {
      turn.values[1] = turn.values[2] = 0;
    } else {
      i32 dp = 0, dr = 0;
      TiltDifferences(samples, highest, z, &dp, &dr);
      turn.values[1] = AngleByte(dp, e2);
      if (movementClass == 1) turn.values[2] = AngleByte(dr, e0);
      if (movementClass == 4) {
        turn.values[2] = WobbledRoll(turn.values[2], dr, e0, cellX, cellY);
        wobbled = true;
      }
    }
  }
  // These offsets follow the tilt because TiltDifferences compares the samples with the unshifted
  // z.
  if (!wobbled) {
    if ((movementClass == 1 || movementClass == 2) && height == &ComputeWaterHeight)
      z -= waterLowering;
    if (movementClass == 3) z += class3Raise;
  }
  at.z = WithHeight(at.z, z);
  ApplyLean(*this, turn, movementClass, noTilt);
  return z;
}

// Movement class 0 and flying units keep their position and angles untouched.
void CMapObject::SettleOnTerrain() {
  u32 movementClass = GetMovementClass();
  if (movementClass == 0) return;
  if (IsOfClass(GetClassId(), kClassUnit) && HasFlyingUnitCategory(*this)) return;
  ConformToTerrain(position, angles, i32(movementClass), 1, 0, GetMesh(0));
}
