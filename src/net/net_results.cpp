// The names of the refusals and their counting and tracing.
#include "net/net_results.h"

#include "core/trace_log.h"

// The switch has no default, so a compiler can warn when a new enumerator lacks a name; a value
// outside the enum falls through to "?".
const char* NetResultName(CNetResult result) {
  switch (result) {
    case CNetResult::kOk: return "ok";
    case CNetResult::kUnknownSender: return "unknown sender";
    case CNetResult::kBadKind: return "bad kind";
    case CNetResult::kBadSize: return "bad size";
    case CNetResult::kBadText: return "bad text";
    case CNetResult::kBadCount: return "bad count";
    case CNetResult::kFlood: return "flood";
    case CNetResult::kNoHandler: return "no handler";
    case CNetResult::kTableFull: return "table full";
    case CNetResult::kForgedSender: return "forged sender";
    case CNetResult::kBadStream: return "bad stream";
    case CNetResult::kStreamTooLong: return "stream too long";
    case CNetResult::kNotFromHost: return "not from the host";
    case CNetResult::kBadRange: return "bad range";
    case CNetResult::kNotExpected: return "not expected";
    case CNetResult::kRingFull: return "ring full";
    case CNetResult::kUnknownPlayer: return "unknown player";
    case CNetResult::kNotOwnSlot: return "not its own slot";
    case CNetResult::kImpossibleStepCount: return "impossible step count";
  }
  return "?";
}

bool RemovesSender(CNetResult result) { return result == CNetResult::kImpossibleStepCount; }

// Every refusal is counted, but a line is written at most once per interval. After a line at 1000
// ms, refusals at 1200 and 1500 are only counted, and one at 2100 writes a line that says 3.
// Held-back refusals wait for the next one of the same slot and reason; no timer writes them.
void CNetRefusals::Note(u32 slot, CNetResult reason, u64 nowMs) {
  const u32 r = u32(reason);
  if (reason == CNetResult::kOk || r >= kNetResultCount) return;
  // Folds larger slots into the last row so that the tables are not overrun. Count does not fold;
  // it answers 0 for them.
  if (slot > kNoSlot) slot = kNoSlot;
  ++counts_[slot][r];
  ++untraced_[slot][r];
  // Without traced_, a first refusal at clock 400 would be held back, as lastTraceMs_ starts at 0.
  if (traced_[slot][r] && nowMs - lastTraceMs_[slot][r] < kTraceIntervalMs) return;
  if (slot == kNoSlot) {
    WriteTraceLog("Network: refused %u message(s) without a sender slot: %s\n", untraced_[slot][r],
                  NetResultName(reason));
  } else {
    WriteTraceLog("Network: refused %u message(s) of slot %u: %s\n", untraced_[slot][r], slot,
                  NetResultName(reason));
  }
  traced_[slot][r] = true;
  lastTraceMs_[slot][r] = nowMs;
  untraced_[slot][r] = 0;
}

u32 CNetRefusals::Count(u32 slot, CNetResult reason) const {
  const u32 r = u32(reason);
  if (slot > kNoSlot || r >= kNetResultCount) return 0;
  return counts_[slot][r];
}

// The trace times go too, so the next refusal is traced at once.
void CNetRefusals::Clear() { *this = CNetRefusals(); }
