/*
 * Computes a manoeuvre's ticks in 64ths, from step factor times weight or from the length asked
 * for, scaled by path and height.
 */
#include "units/flight_timing.h"

#include "units/movement_segments.h"
#include "units/unit.h"

namespace {

constexpr i32 kAxisFactor = 8;
constexpr i32 kDiagonalFactor = 11;

}  // namespace

u16 FlightManoeuvreTicks(const CFlightTiming& timing) {
  const i32 m = timing.manoeuvre;
  const bool moves = m >= kFlightTurn && m <= kFlightPassThrough;
  const i32 base = moves ? timing.stepFactor * timing.weight : timing.length * 8;
  i32 ticks = 0;
  if (m >= kFlightLeaveCentre && m <= kFlightPassThrough) {
    const bool straight = timing.curve == kStraightCurve || timing.curve == kStraightNoTurnCurve;
    const i32 factor = !straight ? CurveTimeFactorOf(timing.curve)
                       : timing.direction / 4 != 0 ? kDiagonalFactor
                                                   : kAxisFactor;
    // A dz of 0 to 64 leaves the bracket at 1, and 65 to 192 makes it 2.
    ticks = factor * base * ((timing.dz + 63) / 128 + 1);
  } else {
    // With dz 0 the bracket is 8, so a wait of length 20 lasts 160 * 8 / 64 = 20 ticks.
    ticks = base * ((8 * timing.dz + 504) / 64 + 1);
  }
  return u16(ticks / 64);
}
