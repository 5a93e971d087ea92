// Strikes: the source a strike comes from, its payment and warning, the formation of bombers,
// the projectiles scheduled to fall around the target and the start each one falls from.
#include <algorithm>
#include <climits>

#include "core/direction_math.h"
#include "core/random.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "objects/generic.h"
#include "objects/object_creation.h"
#include "players/bomber_runs.h"
#include "players/cell_heights.h"
#include "players/player.h"
#include "players/register_walks.h"
#include "players/statistics_values.h"
#include "players/strike_projectiles.h"

// Turns a request for a strike into aircraft, a delivery by air or projectiles that fall later.
// LaunchStrike finds where the strike comes from, and LaunchStrikeFrom warns the players nearby
// and picks the path by the class of the strike record. Bombers are created and sent off at once,
// while ScheduleProjectileStrike only adds entries with a countdown to the player's strikes;
// FireStrike later works out the start of one entry and passes it to the projectile service.
// Positions are in 1/256 of a cell, so code that needs cells divides or shifts by 256.
CServiceSlot<IBomberRuns> bomberRuns("bomber runs");
CServiceSlot<IStrikeProjectiles> strikeProjectiles("strike projectiles");

namespace {

constexpr i32 kStatisticStrikesCost = 11;
constexpr i32 kTalkNoMoney = 1;
constexpr i32 kTalkEventCount = 19;
constexpr i32 kFieldFlightType = 39;
constexpr i32 kFlightBomberCarried = 9;
constexpr u32 kSquadDroppedByAir = 0x100;
// Carrier record words: bombs per aircraft, approach distance and height in cells.
constexpr i32 kCarrierValueBombs = 88;
constexpr i32 kCarrierValueApproach = 89;
constexpr i32 kCarrierValueAltitude = 90;
constexpr i32 kMinFormationSpacing = 384;
constexpr i32 kFallHeight = 4096;
constexpr i32 kLowApproachClimb = 1536;
// In cells, unlike the heights above, which are in 1/256 of a cell.
constexpr i32 kMinLowApproach = 3;
constexpr i32 kHighestStart = 7936;
constexpr i32 kHighestHeight = 8191;
constexpr u8 kSteepFallAngle = 44;

// Gives 0 for a missing record or one too short to hold the word, so callers need no check of
// their own. The index must not be negative.
i32 RecordWord(i32 record, i32 index) {
  const CRecordEntry* entry = GetRecordEntry(record);
  return entry && index < entry->GetFieldCount() ? i32(entry->GetValue(index)) : 0;
}

u32 RecordClass(i32 record) { return u32(RecordWord(record, kValueClassId)); }

CMapPos Fine(i32 x, i32 y, i32 z) { return CMapPos{u16(x), u16(y), u16(z)}; }

CMapPos CellCentre(i32 x, i32 y, i32 z) { return Fine(x * 256 + 128, y * 256 + 128, z); }

// The rectangle excludes its far edge and shrinks by the border on each side: 0 to 128 with a
// border of 8 accepts cells 8 to 119.
bool InsideBorder(const CLevel& world, i32 x, i32 y) {
  const CCellRect& r = world.rect;
  const i32 w = world.borderWidth;
  return x >= r.x0 + w && x < r.x1 - w && y >= r.y0 + w && y < r.y1 - w;
}

// By cells into [low, high]: a cell outside becomes the bound's edge.
i32 ClampInclusive(i64 fine, i32 low, i32 high) {
  // The shift rounds down, so -1 lies in cell -1 and is caught by the lower bound, where a
  // division would give cell 0.
  const i64 cell = fine >> 8;
  if (cell < low) return low * 256;
  if (cell > high) return high * 256;
  return i32(fine);
}

// By cells into [low, high): below becomes the low edge, at or beyond high the last cell.
i32 ClampSpan(i64 fine, i32 low, i32 high) {
  const i64 cell = fine >> 8;
  if (cell < low) return low * 256;
  // Unlike ClampInclusive, the high bound itself is outside: with high 128, position 33000 is cell
  // 128 and becomes 32512.
  if (cell >= high) return (high - 1) * 256;
  return i32(fine);
}

// The falling projectile's start keeps a cell inside the left edge and two inside the right.
i32 ClampFallStart(i32 fine, i32 low, i32 high) {
  const i32 cell = fine >> 8;
  // With bounds 0 and 128, positions outside become 256 on the low side and 32256 on the high
  // side.
  if (cell < low) return (low + 1) * 256;
  if (cell >= high) return (high - 2) * 256;
  return fine;
}

// Toward zero; a formation wider than the map saturates before the clamps bring it back.
i32 Trunc(float value) {
  // Converting a float outside the range of i32 is undefined, so both ends are caught first. The
  // negated comparison also holds for a NaN, which becomes 0.
  if (!(value > -2147483520.0f)) return value != value ? 0 : INT32_MIN;
  if (value >= 2147483520.0f) return INT32_MAX;
  return i32(value);
}

}  // namespace

i32 CPlayer::LaunchStrikeWithoutCarrier(i32 x, i32 y, i32 strike, i32 count, i32 a, i32 b, i32 c,
                                        i32 pay, i32 warning) {
  if (strike == -1) return 0;
  return LaunchStrike(x, y, -1, strike, count, a, b, c, pay, warning);
}

// Returns 1 when the strike was launched or scheduled and 0 when it was refused. The source is the
// start cell if there is one, else the first live building, else the first live unit, else a point
// next to the target.
i32 CPlayer::LaunchStrike(i32 x, i32 y, i32 carrier, i32 strike, i32 count, i32 a, i32 b, i32 c,
                          i32 pay, i32 warning) {
  if (strike == -1 || !world || !InsideBorder(*world, x, y)) return 0;
  const CMapPos target = CellCentre(x, y, CellGroundHeight(x, y));
  CMapPos source{};
  const CGeneric* first = nullptr;
  i32 sx = 0, sy = 0;
  if (StartCell(sx, sy)) {
    source = CellCentre(sx, sy, CellAltitude(sx, sy));
  } else if ((first = FirstLiveObject(buildings)) || (first = FirstLiveObject(units))) {
    source = first->position;
    // Takes the altitude of the cell instead of the height the object itself has.
    source.z = u16(CellAltitude(first->position.CellX(), first->position.CellY()));
  } else {
    // One cell from the target toward the middle of the world, which keeps the source inside it:
    // with rows 0 to 128, a target in row 30 gets a source in row 31.
    const i32 towardMiddle = y < (world->rect.y0 + world->rect.y1) / 2 ? 256 : -256;
    source = Fine(target.x, target.y + towardMiddle, 0);
    source.z = u16(CellAltitude(x, source.CellY()));
  }
  return LaunchStrikeFrom(source, target, carrier, strike, count, a, b, c, pay, warning);
}

i32 CPlayer::LaunchStrikeFrom(const CMapPos& source, const CMapPos& target, i32 carrier,
                              i32 strike, i32 count, i32 a, i32 b, i32 c, i32 pay, i32 warning) {
  if (strike == -1) return 0;
  WarnOfStrike(warning, target);
  const u32 kind = RecordClass(strike);
  if (IsOfClass(kind, kClassProjectile)) {
    // A bomber-carried projectile without a carrier is not refused but scheduled like the others.
    if (RecordWord(strike, kFieldFlightType) == kFlightBomberCarried && carrier != -1)
      return LaunchBomberStrike(source, target, carrier, strike, count, a, b, pay);
    return ScheduleProjectileStrike(source, target, strike, count, a, b, c, pay);
  }
  if (!IsOfClass(kind, kClassHumanSquad) ||
      (u32(RecordWord(strike, kValueBuyFlags)) & kSquadDroppedByAir) == 0)
    return 0;
  if (pay) {
    const i32 price = RecordWord(strike, kValuePrice);
    // A squad is bought whole or not at all, whereas PayForStrike lowers the count to what the
    // money allows.
    if (money < price) {
      PlayTalkEvent(kTalkNoMoney, 0);
      return 0;
    }
    const i32 paid = SpendMoney(price, 0);
    AddStatisticValue(statistics, kStatisticUnitsCost, 0, paid);
    AddStatisticValue(statistics, kStatisticMoneySpent, 0, paid);
  }
  CPurchaseOrder order;
  order.secondDeliveryFlag = 1;
  order.recordId = strike;
  // The site is given in whole cells, not in the finer units of the target.
  order.site = CMapPos{u16(target.CellX()), u16(target.CellY()), u16(target.Layer())};
  DeliverByAir(order, source.x / 256, source.y / 256, carrier, 0);
  return 1;
}

void CPlayer::WarnOfStrike(i32 warning, const CMapPos& target) {
  // An index outside the talk events, such as -1, means a strike without warning.
  if (warning < 0 || warning >= kTalkEventCount) return;
  WarnPlayersNearStrike(warning, target.CellX(), target.CellY(), target.Layer());
}

// Returns how many were paid for, which callers must use in place of the count they asked for.
// With a price of 300, 5 wanted and 1000 in hand, 3 are bought for 900.
i32 CPlayer::PayForStrike(i32 record, i32 count, i32 statistic) {
  const i64 price = RecordWord(record, kValuePrice);
  // Free records pass with their count unchanged and touch neither money nor statistics.
  if (count <= 0 || price <= 0) return count;
  // The product is formed in 64 bits, since price times count may not fit in 32.
  if (i64(u32(money)) < price * count) {
    count = i32(u32(money) / u32(price));
    if (count == 0) {
      PlayTalkEvent(kTalkNoMoney, 0);
      return 0;
    }
  }
  const i32 paid = SpendMoney(i32(price * count), 0);
  AddStatisticValue(statistics, statistic, 0, paid);
  AddStatisticValue(statistics, kStatisticMoneySpent, 0, paid);
  return count;
}

i32 CPlayer::LaunchBomberStrike(const CMapPos& source, const CMapPos& target, i32 carrier,
                                i32 bomb, i32 count, i32 a, i32 b, i32 pay) {
  if (count < 0 || a < 0 || b < 0 || !world || !world->ContainsCell(target.CellX(), target.CellY()))
    return 0;
  // Capped before payment, so projectiles beyond the limit are not charged.
  count = std::min(count, kMostStrikeProjectiles);
  const i32 perAircraft = RecordWord(carrier, kCarrierValueBombs);
  // Nothing to carry the bombs: refused before anything is paid.
  if (perAircraft <= 0 && count > 0) return 0;
  if (pay && count > 0) {
    const i32 asked = count;
    count = PayForStrike(bomb, count, kStatisticStrikesCost);
    if (count == 0 && asked > 0) return 0;
  }
  const CCellRect& r = world->rect;
  const u8 a0 = BearingOfDelta(i32(target.x) - source.x, i32(target.y) - source.y);
  // Rounded up: 10 bombs at 4 each need 3 aircraft. A count of 0 still sends one aircraft, without
  // bombs.
  const i64 aircraft = count == 0 ? 1 : (i64(count) + perAircraft - 1) / perAircraft;
  // Spreads the aircraft over a width of a cells: 12 cells and 3 aircraft give 3072 / 4 = 768.
  // With 4 cells the result of 256 is raised to the minimum of 384.
  const i32 spacing = i32(std::max<i64>(i64(a) * 256 / (aircraft + 1), kMinFormationSpacing));
  const float approach = float(RecordWord(carrier, kCarrierValueApproach)) * 256.0f;
  const i32 climb = RecordWord(carrier, kCarrierValueAltitude) * 256;
  const float sine = Sine(a0), cosine = Cosine(a0);
  i32 remaining = count;
  for (i64 i = 0; i < aircraft; ++i) {
    // Builds a wedge: aircraft 0 leads, 1 and 2 fly one spacing to either side and one back, 3 and
    // 4 two spacings.
    const i64 rank = (i + 1) / 2;
    const float lateral = float((i % 2 ? rank : -(i / 2)) * spacing);
    const float back = float(rank * spacing);
    const i32 alongX = Trunc(lateral * cosine + float(target.x) - back * sine);
    CMapPos aim{};
    aim.x = u16(ClampInclusive(alongX, r.x0, r.x1));
    aim.y = u16(ClampInclusive(Trunc(lateral * sine + float(target.y)), r.y0, r.y1));
    aim.z = u16(CellGroundHeight(aim.CellX(), aim.CellY()));
    CMapPos start{};
    // The start lies the approach distance back along the bearing. ClampSpan keeps it inside the
    // last cell, while an aim point may lie on the far edge.
    start.x = u16(ClampSpan(i64(alongX) - Trunc(approach * sine), r.x0, r.x1));
    start.y = u16(ClampSpan(i64(Trunc(back * cosine + lateral * sine + float(target.y))) +
                                Trunc(approach * cosine),
                            r.y0, r.y1));
    start.z = u16(std::min(CellGroundHeight(start.CellX(), start.CellY()) + climb, kHighestHeight));
    CGeneric* bomber = CreateObjectFromRecord(carrier, this, 1);
    // An aircraft that could not be created leaves the remaining bombs untouched, so the next one
    // takes its share.
    if (!bomber) continue;
    // Each takes a full load until the rest is smaller: 10 bombs at 4 each go out as 4, 4 and 2.
    bomberRuns->StartBomberRun(*bomber, start, aim, bomb, std::min(remaining, perAircraft), a,
                                   b, i32(std::min<i64>(rank * spacing, INT32_MAX)));
    bomber->Release();
    remaining = std::max(0, remaining - perAircraft);
  }
  return 1;
}

// Nothing is fired here: every projectile becomes an entry with its own delay and point of impact,
// spread at random around the target.
i32 CPlayer::ScheduleProjectileStrike(const CMapPos& source, const CMapPos& target, i32 record,
                                      i32 count, i32 a, i32 b, i32 c, i32 pay) {
  if (count < 1 || a < 0 || b < 0 || !world || !InsideBorder(*world, target.CellX(), target.CellY()))
    return 0;
  count = std::min(count, kMostStrikeProjectiles);
  if (pay) {
    count = PayForStrike(record, count, kStatisticStrikesCost);
    if (count == 0) return 0;
  }
  const CCellRect& r = world->rect;
  const i32 w = world->borderWidth;
  const u8 a0 = BearingOfDelta(i32(target.x) - source.x, i32(target.y) - source.y);
  // Adding 1 makes both limits inclusive and keeps the divisor above zero when a or b is 0. It is
  // done in 64 bits because the largest i32 has no successor.
  const u32 delays = u32(i64(b) + 1), radii = u32(i64(a) + 1);
  for (i32 n = 0; n < count; ++n) {
    CActiveStrike entry;
    // The draws come from the game's random sequence, so changing their number or order shifts
    // what later draws return.
    entry.countdown = i32(RandomDraw(kRandomGame) % delays);
    const i32 radius = i32(RandomDraw(kRandomGame) % radii);
    const u8 angle = u8(RandomDraw(kRandomGame) % 256);
    // The offset is cut to whole cells before scaling: a radius of 5 with a sine of 0.5 gives 2
    // cells, or 512.
    const i32 x = ClampInclusive(target.x + i64(Trunc(float(radius) * Sine(angle))) * 256, r.x0 + w, r.x1 - w);
    const i32 y = ClampInclusive(target.y - i64(Trunc(float(radius) * Cosine(angle))) * 256, r.y0 + w, r.y1 - w);
    entry.byteParameter = a0;
    // The height is read after clamping, at the cell the projectile will really hit.
    entry.target = Fine(x, y, CellGroundHeight(x >> 8, y >> 8));
    entry.strikeRecord = record;
    entry.parameter = u32(c);
    strikes.Add(entry);
  }
  return 1;
}

// The flight type decides how far back along the stored bearing the projectile starts; types other
// than steep and low start straight above the target.
void CPlayer::FireStrike(const CActiveStrike& strike) {
  if (!world) return;
  const CCellRect& r = world->rect;
  const CMapPos& t = strike.target;
  const i32 z = t.z;
  const i32 flightType = RecordWord(strike.strikeRecord, kFieldFlightType);
  const float sine = Sine(strike.byteParameter), cosine = Cosine(strike.byteParameter);
  CMapPos start{};
  if (flightType == kStrikeFlightSteep) {
    // The cap shortens the fall over high ground: a target at 5000 starts at 7936, not 9096, and
    // the run below shrinks with it.
    const i32 height = std::min(z + kFallHeight, kHighestStart);
    const float run = float(Trunc(float(height - z) / Tangent(kSteepFallAngle)));
    start.x = u16(ClampFallStart(t.x - Trunc(run * sine), r.x0, r.x1));
    start.y = u16(ClampFallStart(t.y + Trunc(run * cosine), r.y0, r.y1));
    start.z = u16(height);
  } else if (flightType == kStrikeFlightLow) {
    // The parameter is a distance in cells with a minimum of 3, so 1 gives a run of 768.
    const float run = float(i64(std::max<u32>(strike.parameter, kMinLowApproach)) * 256);
    start.x = u16(ClampFallStart(t.x - Trunc(run * sine), r.x0, r.x1));
    start.y = u16(ClampFallStart(t.y + Trunc(run * cosine), r.y0, r.y1));
    const i32 ground = CellGroundHeight(start.CellX(), start.CellY());
    // Measured from the higher of the ground at the start and the target, so the projectile begins
    // above both unless the cap is reached.
    start.z = u16(std::min(std::max(ground, z) + kLowApproachClimb, kHighestStart));
  } else {
    start = Fine(t.x, t.y, std::min(z + kFallHeight, kHighestStart));
  }
  strikeProjectiles->FireProjectile(strike.strikeRecord, flightType, start, t, *this, friendMask);
}
