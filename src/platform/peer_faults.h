// Network faults for tests and trials: loss, duplication, reordering and delay of datagrams,
// written "loss=0.05,dup=0.01,reorder=0.05,delay=5-25,seed=7" ("loss=1" is an outage). The hub
// and the ENet relay take the same text and the same dice, so a seed repeats a run.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {

struct PeerFaults {
  double loss = 0;     // chance a datagram is dropped
  double dup = 0;      // chance it arrives twice
  double reorder = 0;  // chance it is held back behind later ones
  u32 delayMinMs = 0;
  u32 delayMaxMs = 0;
  u64 seed = 1;
  bool Any() const { return loss > 0 || dup > 0 || reorder > 0 || delayMaxMs > 0; }
  bool operator==(const PeerFaults&) const = default;
};

// False, with a line in *error, for an unknown key, a value out of range or junk.
bool ParsePeerFaults(std::string_view text, PeerFaults* out, std::string* error);

// What happens to one datagram.
struct FaultVerdict {
  u32 copies = 1;  // 0 lost, 2 duplicated
  u32 delayMs = 0; // for the first copy; a duplicate comes a little later
  u32 duplicateDelayMs = 0;
  bool reordered = false;  // held back behind the datagrams sent after it
};

// Reproducible decisions from a seed (splitmix64).
class FaultDice {
 public:
  explicit FaultDice(u64 seed = 1) : state_(seed) {}
  void Reseed(u64 seed) { state_ = seed; }
  u64 Next();
  double Unit();  // [0, 1)
  FaultVerdict Roll(const PeerFaults& faults);

 private:
  u64 state_;
};

// ORVANTA_NET_FAULTS, replaced by ORVANTA_NET_FAULTS_FILE's text, read again every 100 ms so
// a running trial can start and end an outage.
class FaultSource {
 public:
  FaultSource();
  bool Configured() const { return configured_; }
  // The faults in force at nowMs; *changed when they differ from the last answer.
  const PeerFaults& At(u64 nowMs, bool* changed = nullptr);

 private:
  void ReadFile();
  std::string filePath_;
  std::string lastFileText_;
  PeerFaults faults_;
  u64 lastReadMs_ = 0;
  bool configured_ = false;
  bool readOnce_ = false;
};

}  // namespace platform
