// The random bank, the runtime-style generator and the start-up tables.
#include "core/random.h"

#include <cmath>

u32 randomBank[kRandomStateCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

namespace {

thread_local u32 crtState = 1;
MathTables tables;

// Pi to ten digits, as a double: every peer's tables must come out bit-identical.
constexpr double kTablePi = 3.1415926535;

}  // namespace

const MathTables& mathTables = tables;

void ResetRandomBank() {
  for (u32& state : randomBank) state = 1;
}

u32 SeedRandomBank(u32 seed) {
  CrtSeed(seed);
  u32 last = 0;
  for (u32& state : randomBank) {
    last = CrtRand();
    state = last;
  }
  return last;
}

void SeedRandomBankForTick(u32 tick) {
  // One round of a 32-bit integer mixer per state: neighbouring ticks and states give
  // unrelated starts, the same on every peer.
  for (int id : {kRandomGame, kRandomEffects, kRandomHumans, kRandomVariants}) {
    u32 x = tick * 0x9E3779B9u + u32(id) * 0x85EBCA6Bu + 0x6A09E667u;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    randomBank[id] = x;
  }
}

void CrtSeed(u32 seed) { crtState = seed; }

u32 CrtRand() { return StepRandom(crtState); }

void BuildMathTables() {
  for (int i = 0; i < 256; ++i) {
    const long double angle = static_cast<long double>(i) * kTablePi / 128.0L;
    tables.sine[i] = static_cast<float>(std::sin(angle));
    tables.cosine[i] = static_cast<float>(std::cos(angle));
    tables.tangent[i] = static_cast<float>(std::tan(angle));
  }
  tables.sine[128] = 0.0f;
  tables.cosine[64] = 0.0f;
  tables.cosine[192] = 0.0f;
  tables.tangent[128] = 0.0f;

  for (int i = 0; i < 256; ++i) {
    int bits = 0;
    for (int v = i; v != 0; v >>= 1) bits += v & 1;
    tables.bitCount[i] = static_cast<u8>(bits);
  }

  CrtSeed(17);
  for (u8& value : tables.randomBytes) value = static_cast<u8>(CrtRand() * 255 / 32767);
}
