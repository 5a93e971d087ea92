// How long a flight manoeuvre lasts: the step time factor of the cell times the manoeuvre's
// weight, scaled by the curve or straight line flown and by the height to cover.
#pragma once

#include "platform/types.h"

enum EFlightManoeuvre : i32 {
  kFlightTurn = 0,
  kFlightLiftOff = 1,
  kFlightClimb = 2,
  kFlightSetDown = 3,
  kFlightLeaveCentre = 4,
  kFlightIntoCentre = 5,
  kFlightPassThrough = 6,
  kFlightWait = 7,
  kFlightStop = 8,
  kFlightSpinUp = 10,
};

struct CFlightTiming {
  i32 manoeuvre = kFlightStop;
  i32 stepFactor = 0;  // low 16 bits of the cell's step time factor
  i32 weight = 0;      // the manoeuvre's base ticks
  u8 curve = 0xFF;     // the code flown by manoeuvres 4..6
  i32 direction = 0;   // the step direction 0..7 (diagonals from 4)
  i32 dz = 0;          // height to cover, whole z words
  i32 length = 0;      // ticks asked for by waits, stops and spin-ups
};

// Ticks of the segment (16 bits); 0 means it does not run.
u16 FlightManoeuvreTicks(const CFlightTiming& timing);
