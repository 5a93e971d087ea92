// Fault settings, their dice and their sources (environment and a watched file).
#include "platform/peer_faults.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/diagnostics.h"

namespace platform {

namespace {

// The copy gives strtod the terminating zero a string_view lacks. The whole text must be consumed,
// and the negated range test also turns away NaN, for which both comparisons are false.
bool ParseChance(std::string_view text, double* out) {
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (copy.empty() || end != copy.c_str() + copy.size() || !(value >= 0 && value <= 1)) return false;
  *out = value;
  return true;
}

bool ParseNumber(std::string_view text, u64 limit, u64* out) {
  // Nineteen digits reach at most 9999999999999999999, which still fits in 64 bits, so the sum
  // below cannot wrap and one check against limit at the end is enough.
  if (text.empty() || text.size() > 19) return false;
  u64 value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + u64(c - '0');
  }
  if (value > limit) return false;
  *out = value;
  return true;
}

// A hold-back long enough for the datagrams sent just after to pass it.
constexpr u32 kReorderHoldMs = 20;

}  // namespace

bool ParsePeerFaults(std::string_view text, PeerFaults* out, std::string* error) {
  // Parsing fills a local, so failing text leaves *out untouched. A key the text does not name
  // gets its default, not its earlier value, and a repeated key takes the last value.
  PeerFaults faults;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t' || item.back() == '\n' ||
                             item.back() == '\r'))
      item.remove_suffix(1);
    // Stray commas and a file's final newline end up here, so blank text parses as no faults at
    // all.
    if (item.empty()) continue;
    const size_t equals = item.find('=');
    const std::string_view key = item.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
    bool good = equals != std::string_view::npos;
    if (!good) {
    } else if (key == "loss") {
      good = ParseChance(value, &faults.loss);
    } else if (key == "dup") {
      good = ParseChance(value, &faults.dup);
    } else if (key == "reorder") {
      good = ParseChance(value, &faults.reorder);
    } else if (key == "delay") {
      // "5-25" gives 5 and 25; "5" has no dash, so both ends are 5; "25-5" is refused, which keeps
      // the minimum at or below the maximum as Roll needs.
      const size_t dash = value.find('-');
      u64 low = 0, high = 0;
      good = ParseNumber(value.substr(0, dash), 60000, &low);
      high = low;
      if (good && dash != std::string_view::npos) good = ParseNumber(value.substr(dash + 1), 60000, &high);
      good = good && low <= high;
      faults.delayMinMs = u32(low);
      faults.delayMaxMs = u32(high);
    } else if (key == "seed") {
      good = ParseNumber(value, ~u64(0) / 10, &faults.seed);
    } else {
      good = false;
    }
    if (!good) {
      if (error) *error = "network faults: cannot use \"" + std::string(item) + "\"";
      return false;
    }
  }
  *out = faults;
  return true;
}

u64 FaultDice::Next() {
  u64 z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits scaled by 2^-53 are exact in a double and stay below 1, so a chance of 1 always
// hits and a chance of 0 never does.
double FaultDice::Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }

FaultVerdict FaultDice::Roll(const PeerFaults& faults) {
  // Always the same number of draws, so one datagram's fate never shifts the next one's.
  const double lost = Unit(), doubled = Unit(), held = Unit();
  const u64 spread = Next(), second = Next();
  FaultVerdict verdict;
  // For delay=5-25 the range is 21, so the remainder is 0 to 20 and the delay 5 to 25 ms.
  const u32 range = faults.delayMaxMs - faults.delayMinMs + 1;
  verdict.delayMs = faults.delayMinMs + u32(spread % range);
  verdict.reordered = held < faults.reorder;
  // With 5-25 this adds 20 + 20 ms: the held datagram takes at least 45 ms, while one not held
  // takes at most 25.
  if (verdict.reordered) verdict.delayMs += kReorderHoldMs + (faults.delayMaxMs - faults.delayMinMs);
  verdict.duplicateDelayMs = verdict.delayMs + 1 + u32(second % range);
  // Loss is decided before duplication, so a datagram that draws both is lost.
  verdict.copies = lost < faults.loss ? 0 : doubled < faults.dup ? 2 : 1;
  return verdict;
}

FaultSource::FaultSource() {
  if (const char* text = std::getenv("ORVANTA_NET_FAULTS"); text && *text) {
    std::string error;
    if (ParsePeerFaults(text, &faults_, &error)) {
      configured_ = true;
    } else {
      ReportProblem("%s (ORVANTA_NET_FAULTS); no faults", error.c_str());
    }
  }
  // A named file counts as configured even before it exists, since faults may be written to it
  // later.
  if (const char* path = std::getenv("ORVANTA_NET_FAULTS_FILE"); path && *path) {
    filePath_ = path;
    configured_ = true;
  }
}

void FaultSource::ReadFile() {
  std::ifstream file(filePath_);
  if (!file) return;  // not written yet, or between writes: the last faults stay
  std::stringstream text;
  text << file.rdbuf();
  // Comparing with the last text, good or bad, reports a bad file once per change instead of at
  // every read.
  if (text.str() == lastFileText_) return;
  lastFileText_ = text.str();
  PeerFaults faults;
  std::string error;
  if (ParsePeerFaults(lastFileText_, &faults, &error)) {
    faults_ = faults;
  } else {
    ReportProblem("%s (%s); the last faults stay", error.c_str(), filePath_.c_str());
  }
}

const PeerFaults& FaultSource::At(u64 nowMs, bool* changed) {
  const PeerFaults before = faults_;
  // readOnce_ makes the first call read the file even when the caller's clock starts near 0.
  if (!filePath_.empty() && (!readOnce_ || nowMs >= lastReadMs_ + 100)) {
    readOnce_ = true;
    lastReadMs_ = nowMs;
    ReadFile();
  }
  if (changed) *changed = !(before == faults_);
  return faults_;
}

}  // namespace platform
