// Outcomes of a peer's message: ok, or the check that refused it. Every received message
// passes a size check and its handler, and each answers one; the session counts refusals per
// slot and reason and traces them at most once per second per slot and reason, so a hostile
// peer is seen in the log without flooding it.
#pragma once

#include "platform/types.h"

enum class CNetResult : u8 {
  kOk,
  kUnknownSender,  // the sender is no present player of the table
  kBadKind,        // a kind without use (8, 9, 10, above 16)
  kBadSize,        // shorter than its kind's frame, odd, or longer than its kind allows
  kBadText,        // a chat text without its terminator
  kBadCount,       // a count in the message that its bytes cannot hold
  kFlood,          // more messages from one slot than a frame step takes
  kNoHandler,      // a room message whose header word has no handler
  kTableFull,      // a table that peers grow is at its cap
  kForgedSender,   // a player's command carries another player's id
  kBadStream,      // a payload that does not inflate, or entries that overrun it
  kStreamTooLong,  // a payload that inflates past what three entries can hold
  kNotFromHost,    // step commands or a state answer from a player who is not the host
  kBadRange,       // a resend request whose first number is past its last
  kNotExpected,    // a lock-step message this process has no use for in its role or state
  kRingFull,       // in-sequence packets that the receiving ring cannot hold yet
  kUnknownPlayer,  // a room message naming a player id that the table does not hold
  kNotOwnSlot,     // a joiner's request that places or re-races another player
  kImpossibleStepCount,  // a delivered-step count past every step the host issued
};
inline constexpr u32 kNetResultCount = 19;

// Refusals that no honest peer can earn: the host removes their sender from the session.
bool RemovesSender(CNetResult result);

const char* NetResultName(CNetResult result);

// Slots 0..7, and kNoSlot for messages whose sender has none.
inline constexpr u32 kNoSlot = 8;

class CNetRefusals {
 public:
  // Counts a refusal of the slot's message and traces it when its line is due.
  void Note(u32 slot, CNetResult reason, u64 nowMs);
  u32 Count(u32 slot, CNetResult reason) const;
  void Clear();

 private:
  static constexpr u64 kTraceIntervalMs = 1000;
  u32 counts_[kNoSlot + 1][kNetResultCount] = {};
  u32 untraced_[kNoSlot + 1][kNetResultCount] = {};
  u64 lastTraceMs_[kNoSlot + 1][kNetResultCount] = {};
  bool traced_[kNoSlot + 1][kNetResultCount] = {};
};
