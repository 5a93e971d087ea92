// The unit's life cycle and stream form, its position and altitude queries, the goal setter
// and the step time factor.
#include "units/unit.h"

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "effects/attached_effect.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "objects/cell_occupancy.h"
#include "objects/object_services.h"
#include "objects/target_filter.h"
#include "units/unit_airspace.h"
#include "units/unit_record.h"

namespace {

// Step factors of dense weather and wind.
constexpr u8 kDenseWeatherIntensity = 203;
constexpr i32 kStrongWind = 12;
// Compared with bits 6-13 of the game tick, both ends included: day runs from tick 4480 through
// 13183 of each 16384-tick cycle.
constexpr u32 kDayFirst = 70;
constexpr u32 kDayLast = 205;

}  // namespace

CUnit* AsUnit(CGeneric* object) { return dynamic_cast<CUnit*>(object); }

CUnit::CUnit() = default;

CUnit::~CUnit() {
  linkedObject.Release();
  groundEffects[1].Release();
  groundEffects[0].Release();
  motionEffects[1].Release();
  motionEffects[0].Release();
  routeRegions.RemoveAll();
}

bool CUnit::InitFromRecord(i32 recordId) {
  if (!CCommandableObject::InitFromRecord(recordId)) return false;
  CObjectMesh* mesh = GetMesh(0);
  height = mesh ? mesh->GetHeight() : 0;
  mineSweepCountdown = 0;
  // -1 designates no weapon and no range.
  weaponChoiceA = rangeA = weaponChoiceB = rangeB = -1;
  crewExitArgument = 0;
  return true;
}

namespace {

// A choice outside the slots and seats designates nothing.
i8 CheckedChoice(i8 choice) { return choice >= -10 && choice <= 7 ? choice : i8(-1); }

// Curves 10-15 do not exist: such a code runs straight.
u8 CheckedCurve(u8 code) {
  // Tested before the mask: the low nibbles of these two codes are 15 and 14, which the next line
  // would turn away.
  if (code == kStraightCurve || code == kStraightNoTurnCurve) return code;
  return (code & 15) <= 9 ? code : kStraightCurve;
}

// The unit's part of its stream form, after the commandable object's.
void TransferUnit(CTransfer& t, CUnit& u) {
  // One function serves reading and writing, so the order and widths here are the stream format;
  // moving a field breaks existing saves.
  t.U8(u.goalX).U8(u.goalY).U16(u.goalFlags).U16(u.goalAltitude);
  t.U64(u.pathSteps).U64(u.airLevels).U64(u.savedPathSteps);
  t.U8(u.routeGoalX).U8(u.routeGoalY).U16(u.makeWayCost).U8(u.waitDirs);
  t.U16(u.waitTicks).U16(u.stepDuration).U16(u.stepCountdown);
  t.U16(u.stepEndX).U16(u.stepEndY).U16(u.stepEndZ);
  t.U8(u.stepCurve).U8(u.stepEndDir).U8(u.stepArcEnd).U16(u.stepEndPose);
  t.U16(u.stepDeltaX).U16(u.stepDeltaY).U16(u.stepDeltaZ);
  t.U8(u.stepDeltaDir).U8(u.stepArcDelta).U16(u.stepDeltaPose);
  t.U8(u.bank).U8(u.stepEndPitch).U8(u.stepDeltaPitch);
  t.U16(u.animSpeed).U8(u.animPhase);
  for (CRefPtr<CAttachedEffect>* effect :
       {&u.motionEffects[0], &u.motionEffects[1], &u.groundEffects[0], &u.groundEffects[1]})
    t.Ref(*effect, kClassAttachedEffect);
  t.U16(u.height).U8(u.enterCountdown);
  t.Ref(u.linkedObject, kClassGeneric);
  t.U16(u.linkedPoint.x).U16(u.linkedPoint.y).U16(u.linkedPoint.z);
  if (!t.IsGood()) t.Stream().SetState(kStreamFailed);
  t.U8(u.mineSweepCountdown).U8(u.weaponChoiceA).U8(u.weaponChoiceB);
  t.U8(u.rangeA).U8(u.rangeB).U32(u.crewExitArgument);
}

}  // namespace

bool CUnit::Save(CStream& stream) {
  if (!CCommandableObject::Save(stream)) return false;
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return false;
  }
  // Same order as the read and marked arrays of loadedRoute, which are matched by index.
  u64* fields[] = {&pathSteps, &savedPathSteps, &airLevels};
  bool asLoaded = loadedRoute.held;
  for (i32 i = 0; i < 3; ++i) asLoaded = asLoaded && *fields[i] == loadedRoute.marked[i];
  // The loaded values are swapped in just for the write and the live ones put back after it, so
  // saving leaves the unit unchanged.
  if (asLoaded)
    for (i32 i = 0; i < 3; ++i) *fields[i] = loadedRoute.read[i];
  WriteForm(stream, *this, TransferUnit);
  if (asLoaded)
    for (i32 i = 0; i < 3; ++i) *fields[i] = loadedRoute.marked[i];
  return true;
}

i32 CUnit::Tick(u32 tickFlags) {
  // Cleared before the base tick, so from the first tick on a save writes the live route.
  loadedRoute.held = false;
  return CCommandableObject::Tick(tickFlags);
}

bool CUnit::Load(CStream& stream) {
  if (!CCommandableObject::Load(stream)) return false;
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return false;
  }
  ReadForm(stream, *this, TransferUnit);
  // Stream bytes are not trusted as codes: out-of-range curves become straight, and out-of-range
  // weapon choices become -1.
  stepCurve = CheckedCurve(stepCurve);
  weaponChoiceA = CheckedChoice(weaponChoiceA);
  weaponChoiceB = CheckedChoice(weaponChoiceB);
  routeRegions.RemoveAll();
  routeToRebuild = false;
  makeWayStamp = 0;
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
  return true;
}

u32 CUnit::GetMovementWord() const { return RecordValue(*this, kValueMovementWord); }

bool CUnit::IsFlyingClass() const {
  const i32 movementClass = GetMovementClassOfRecord();
  return movementClass >= 3 && movementClass <= 5;
}

i32 CUnit::IsAircraft() { return IsFlyingClass() ? 1 : 0; }

i32 CUnit::IsLanded() {
  return IsFlyingClass() && !(flags & kUnitMoving) && airLevels == 0 ? 1 : 0;
}

CMapPos* CUnit::GetPositionInto(CMapPos* out) {
  *out = position;
  // The sum is cut to 16 bits, unlike the eye height below, which is computed in 32.
  out->z = u16(position.z + height);
  return out;
}

u8 CUnit::GetHitPoint(const CMapPos&, CMapPos* out) {
  GetPositionInto(out);
  return 0;
}

void CUnit::GetPositionForSide(u8, CMapPos* out) { GetPositionInto(out); }

i32 CUnit::GetEyeHeight() { return i32(position.z) + 2 * height; }

void CUnit::ShowOnMiniMap(i32 show) {
  MarkOnMiniMap(IsFlyingClass() ? 0x20 : 0x10, GetCellX(), GetCellY(), GetLevel(), show);
}

const u32* CUnit::GetTerrainAccess() const {
  // Eight zeros, so a unit without a record can still be indexed by ground class 0..7 and finds no
  // access.
  static constexpr u32 kNoAccess[8] = {};
  return record ? record + kValueTerrainAccess : kNoAccess;
}

i32 CUnit::OccupiesAltitude(i32 level) {
  if (!IsFlyingClass() || airLevels == 0) return 0;
  // Below 16 the value is a count of levels from the ground: 3 occupies levels 0, 1 and 2.
  if (airLevels < 16) return level >= 0 && level < i32(airLevels) ? 1 : 0;
  // From 16 up, two nibbles name levels counted from 1, and the span between them is widened by
  // one on both sides. For 0x42, a is 1 and b is 3, so levels 0 to 4 are occupied.
  const i32 a = i32(airLevels & 15) - 1;
  const i32 b = i32((airLevels >> 4) & 15) - 1;
  if (a < b) return level >= a - 1 && level <= b + 1 ? 1 : 0;
  return level >= b - 1 && level <= a + 1 ? 1 : 0;
}

u32 CUnit::GetStepValue(i32 groundClass) {
  const i32 i = IsCrawling() ? 7 : groundClass;
  return i >= 0 && i <= 7 ? GetStepTable()[i] : 0;
}

i32 CUnit::GetStepTimeFactor(i32 groundClass, i32 x, i32 y, i32 layer) {
  const i32 i = IsCrawling() ? 7 : groundClass;
  const u32 access = GetStepValue(groundClass);
  if (access == 0) return 0;
  const u32 day = (CurrentGameTick() >> 6) & 255;
  // Darkness doubles the step time. Script control, daylight on layer 0 or a crew with kCrewDark
  // brings it back to 1.
  u32 m = 2;
  if (controlFlag || (day >= kDayFirst && day <= kDayLast && layer == 0) ||
      (crewFlags & kCrewDark))
    m = 1;
  CLevel* world = SearchWorldOf(*this);
  const i32 wind = world ? world->wind[kWindStrengthField] : 0;
  const bool flying = IsFlyingClass();
  const bool dense = world && layer == 0 && !world->weather.effects.IsEmpty() &&
                     IsCellOnMap(x, y) &&
                     cellMaps.cover[BlockIndex(x >> 2, y >> 2)] > kDenseWeatherIntensity;
  if (dense) {
    // Dense weather replaces the multiplier: 2 by day and 3 in the dark, or 4 and 5 for a flyer in
    // strong wind. Class index 1 keeps its multiplier, and the wind branch below is then skipped
    // as well.
    if (i != 1) m = (flying && wind >= kStrongWind ? 4 : 2) + (m > 1 ? 1 : 0);
  } else if (flying && wind >= kStrongWind) {
    m = 3 + (m > 1 ? 1 : 0);
  }
  const u32 divisor = u32(GetSpeedFactor());
  // With m 2, access 5 and speed factor 10 this gives 2 * 5 * 10 / 10 = 10. A zero divisor answers
  // 0, the same as no access.
  return divisor ? i32(m * access * 10 / divisor) : 0;
}

i32 CUnit::GetCurrentCell(i32* x, i32* y, i32* layer, u8* dir) {
  *x = GetCellX();
  *y = GetCellY();
  *layer = GetLevel();
  *dir = stepEndDir;
  if (!(flags & kUnitStepping)) return 0;
  const i32 d = StepDirection();
  // A ground unit still turning on the spot before its step has not left its cell: the answer is 1
  // with the present cell, while the next one is already marked. Otherwise a stepping unit is
  // reported in the cell it enters, with 0.
  if (!IsFlyingClass() && stepDeltaDir != 0 && stepCurve == kStraightCurve &&
      !(flags & (kUnitWaiting | kUnitReleased | kUnitSquadRequest | kUnitSquadPush)))
    return 1;
  *x += kDirDx[d];
  *y += kDirDy[d];
  if (!IsFlyingClass()) *dir = kDirFacing[d];
  return 0;
}

void CUnit::GetStandPosition(CMapPos* out, u8* dir) {
  i32 x = 0;
  i32 y = 0;
  i32 layer = 0;
  GetCurrentCell(&x, &y, &layer, dir);
  // The middle of the cell in 256ths: cell 3 gives 768 + 128 = 896.
  out->x = u16(x << 8 | 128);
  out->y = u16(y << 8 | 128);
  if (!(flags & kUnitMoving)) {
    out->z = position.z;
  } else {
    // Just the height bits come from the ground; the remaining bits of z are kept from the present
    // position.
    out->z = u16(((GetStandingHeight(x, y, layer)) & kHeightMask) | (position.z & ~kHeightMask));
  }
}

i32 CUnit::IsCellInFront(i32 x, i32 y, i32 layer) {
  if (!(flags & kUnitStepping) || layer != GetLevel()) return 0;
  const i32 d = StepDirection();
  return x == GetCellX() + kDirDx[d] && y == GetCellY() + kDirDy[d] ? 1 : 0;
}

void CUnit::SetGoal(i32 x, i32 y, i32 layer, u8 facing, u8 options, i32 countdown) {
  const bool flying = IsFlyingClass();
  // A negative x stands for the present cell. A ground unit then takes its present layer too,
  // while a flyer keeps the layer passed in, as that is its altitude.
  if (x < 0) {
    x = GetCellX();
    y = GetCellY();
    if (!flying) layer = GetLevel();
  }
  if (flying && layer < 0) layer = 0;
  goalX = u8(x);
  goalY = u8(y);
  u16 goal = u16((goalFlags & ~0xF0) | (facing & 0xF0));
  if (flying) {
    // Flyers use both low bits for the altitude 0..3. Ground units write bit 1 alone, so the route
    // goal's layer in bit 0 survives.
    goal = u16((goal & ~3) | (layer & 3));
  } else {
    goal = u16((goal & ~2) | (layer != 0 ? 2 : 0));
  }
  auto option = [&](u8 mask, u16 bit) { goal = u16((options & mask) ? goal | bit : goal & ~bit); };
  option(4, 1u << 2);
  option(8, 1u << 3);
  option(2, 1u << 8);
  option(1, 1u << 9);
  if (countdown < 0) {
    goal |= 1u << 11;
  } else {
    // Four bits hold the countdown, so 20 would be stored as 4. The negative case sets bit 11 and
    // leaves the old count in place.
    goal = u16((goal & 0x0FFF & ~(1u << 11)) | ((countdown & 15) << 12));
  }
  goalFlags = goal;
  // A segment that moves and turns nothing is mere waiting; cutting its countdown to 1 lets the
  // new goal take effect without sitting it out.
  if (stepDeltaX == 0 && stepDeltaY == 0 && stepDeltaDir == 0 && stepDeltaPose == 0 &&
      stepDeltaZ == 0)
    stepCountdown = 1;
}

void CUnit::GoalToCurrentCell(i32* x, i32* y, i32* layer, u8* dir) {
  if (GetCurrentCell(x, y, layer, dir) == 1) {
    const i32 d = StepDirection();
    // The step is called off during its turn, so the cell reserved ahead must be unmarked, or it
    // would stay blocked with nobody coming.
    MarkCells(0, *x + kDirDx[d], *y + kDirDy[d], *layer, 0);
    flags &= ~kUnitStepping;
  }
  goalX = u8(*x);
  goalY = u8(*y);
  goalFlags = u16((goalFlags & ~0xF0) | (*dir & 0xF0));
  if (IsSquad()) goalFlags |= 1u << 8;
  if (!IsFlyingClass()) SetGoalLayer(*layer != 0);
}
