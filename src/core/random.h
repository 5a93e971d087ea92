// The game's bank of random generators, a C-runtime-style generator of our own, and the
// angle, bit-count and random-byte tables built at start-up.
#pragma once

#include "platform/types.h"

inline constexpr int kRandomStateCount = 9;

// Who draws from which state; states 5 to 8 only follow resets and seeds.
enum RandomStateId : int {
  kRandomGame = 0,
  kRandomEffects = 1,
  kRandomHumans = 2,
  kRandomEditor = 3,
  kRandomVariants = 4,
};

// Plain globals stepped inline by their users; the game state must see the same sequence
// of draws on every peer.
extern u32 randomBank[kRandomStateCount];

// One step of x = x * 214013 + 2531011, drawn as a value 0..32767.
inline u32 StepRandom(u32& state) {
  state = state * 214013u + 2531011u;
  return (state >> 16) & 0x7FFFu;
}
inline u32 RandomDraw(int state) { return StepRandom(randomBank[state]); }

void ResetRandomBank();
// Seeds the runtime generator and fills states 0..8 from it; returns the last value.
u32 SeedRandomBank(u32 seed);

// Sets the states the game draws from during a tick (game, effects, humans, variants) from the
// tick's number alone. A save does not hold the bank, so a loaded game draws what the unsaved
// one drew only when every tick starts its draws from a state the save does hold: the game's
// tick counter. The editor's state and states 5 to 8 are left as they are.
void SeedRandomBankForTick(u32 tick);

// The runtime generator that seeds the bank, kept apart from the host's rand(), whose
// sequence differs between C libraries. Starts at 1, as a C runtime does unseeded.
void CrtSeed(u32 seed);
u32 CrtRand();

struct MathTables {
  float sine[256]{};
  float cosine[256]{};
  float tangent[256]{};
  u8 bitCount[256]{};
  u8 randomBytes[256]{};
};

// Built once at start-up (reseeds the runtime generator with 17); read-only afterwards.
void BuildMathTables();
extern const MathTables& mathTables;

inline float Sine(u8 angle) { return mathTables.sine[angle]; }
inline float Cosine(u8 angle) { return mathTables.cosine[angle]; }
inline float Tangent(u8 angle) { return mathTables.tangent[angle]; }
inline u8 BitCount(u8 value) { return mathTables.bitCount[value]; }
inline u8 RandomByte(u8 index) { return mathTables.randomBytes[index]; }
