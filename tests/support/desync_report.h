// The first tick on which peers of one network game part, and a report that says where to
// look: each peer's hash there, whether their step records agree up to that tick's step (if
// not, a lock-step fault, with the first step they disagree on; if so, a simulation fault) and
// the field lines that differ in the first state dump at or after that tick, with a count of
// the saved forms that differ (a saved form also holds what each peer's own player has seen).
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct SoakPeerLogs {
  std::string name;
  std::string hashLog;  // "<tick> <hash>" lines
  std::string stepLog;  // the step record
  std::string dump;     // the state dumps
};

struct DesyncFinding {
  bool found = false;
  unsigned tick = 0;
  unsigned ticksCompared = 0;  // ticks at which at least two peers' hashes were compared
  std::string report;
};

// Every pair over the ticks both reached, up to lastTick (0: no limit); the report only when
// some pair differs.
DesyncFinding FindDesync(const std::vector<SoakPeerLogs>& peers, unsigned lastTick);

// A whole step of a step record: its line without the clock and length, and its command lines.
struct RecordedStep {
  unsigned step = 0;
  unsigned clock = 0;   // the peer's own logic clock at the delivery
  unsigned length = 0;  // ticks the step lets the game run
  std::vector<std::string> lines;
};
std::vector<RecordedStep> ReadRecordedSteps(const std::string& stepLog);

}  // namespace testing_support
