// Hash logs side by side, the step records up to the parting step, and the first dumps after it.
#include "support/desync_report.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace testing_support {

namespace {

// Lines past this many are counted, not listed.
constexpr size_t kMaxListedLines = 40;

std::vector<std::string> WholeLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;  // a last line without its line feed was still being written
}

// Hash by tick; ticks a log lacks are empty.
std::vector<std::string> HashesByTick(const std::string& log, unsigned lastTick) {
  std::vector<std::string> hashes;
  for (const std::string& line : WholeLines(log)) {
    const unsigned tick = unsigned(std::strtoul(line.c_str(), nullptr, 10));
    const size_t space = line.find(' ');
    if (tick == 0 || space == std::string::npos || (lastTick && tick > lastTick)) continue;
    if (hashes.size() <= tick) hashes.resize(tick + 1);
    hashes[tick] = line.substr(space + 1);
  }
  return hashes;
}

// The dump of the first "tick <n>" block with n >= tick.
std::vector<std::string> DumpAtOrAfter(const std::string& dump, unsigned tick, unsigned* dumpTick) {
  std::vector<std::string> block;
  bool inside = false;
  for (const std::string& line : WholeLines(dump)) {
    if (line.rfind("tick ", 0) == 0) {
      if (inside) break;
      const unsigned at = unsigned(std::strtoul(line.c_str() + 5, nullptr, 10));
      if (at >= tick) {
        inside = true;
        *dumpTick = at;
      }
      continue;
    }
    if (inside) block.push_back(line);
  }
  return block;
}

// The lines of a not in b, in a's order, each as often as a has it more than b.
std::vector<std::string> Missing(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::map<std::string, int> counts;
  for (const std::string& line : b) ++counts[line];
  std::vector<std::string> out;
  for (const std::string& line : a)
    if (--counts[line] < 0) out.push_back(line);
  return out;
}

void ListLines(std::ostringstream& out, const std::string& name, const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size() && i < kMaxListedLines; ++i) out << "  " << name << ": " << lines[i] << "\n";
  if (lines.size() > kMaxListedLines) out << "  " << name << ": ... " << lines.size() - kMaxListedLines << " more\n";
}

// The step of the tick: each delivered step lets the game run its length in ticks.
unsigned StepOfTick(const std::vector<RecordedStep>& steps, unsigned tick) {
  unsigned ticks = 0;
  for (const RecordedStep& s : steps) {
    ticks += s.length;
    if (ticks >= tick) return s.step;
  }
  return steps.empty() ? 0 : steps.back().step;
}

void CompareSteps(std::ostringstream& out, const SoakPeerLogs& reference, const SoakPeerLogs& other, unsigned tick) {
  const std::vector<RecordedStep> a = ReadRecordedSteps(reference.stepLog);
  const std::vector<RecordedStep> b = ReadRecordedSteps(other.stepLog);
  const unsigned upTo = std::min(StepOfTick(a, tick), StepOfTick(b, tick));
  std::map<unsigned, const RecordedStep*> byStep;
  for (const RecordedStep& s : b) byStep[s.step] = &s;
  for (const RecordedStep& s : a) {
    if (s.step > upTo) break;
    const auto it = byStep.find(s.step);
    if (it == byStep.end() || it->second->lines != s.lines) {
      out << other.name << " against " << reference.name << ": the step records first differ at step " << s.step
          << " (a lock-step fault)\n";
      ListLines(out, reference.name, s.lines);
      ListLines(out, other.name, it == byStep.end() ? std::vector<std::string>{"(no such step)"} : it->second->lines);
      return;
    }
  }
  out << other.name << " against " << reference.name << ": commands identical up to step " << upTo
      << ", the step of tick " << tick << " (a simulation fault)\n";
}

}  // namespace

std::vector<RecordedStep> ReadRecordedSteps(const std::string& stepLog) {
  std::vector<RecordedStep> steps;
  for (const std::string& line : WholeLines(stepLog)) {
    if (line.rfind("step ", 0) != 0) continue;
    const unsigned step = unsigned(std::strtoul(line.c_str() + 5, nullptr, 10));
    const size_t clock = line.find(" clock ");
    if (clock != std::string::npos) {
      RecordedStep s;
      s.step = step;
      s.clock = unsigned(std::strtoul(line.c_str() + clock + 7, nullptr, 10));
      const size_t length = line.find(" length ");
      s.length = length == std::string::npos ? 0 : unsigned(std::strtoul(line.c_str() + length + 8, nullptr, 10));
      // The clock a step was delivered at is each peer's own; what it carried is shared.
      s.lines.push_back("step " + std::to_string(step) + " " + line.substr(line.find(" commands ") + 1));
      steps.push_back(s);
    } else if (!steps.empty() && steps.back().step == step) {
      steps.back().lines.push_back(line);
    }
  }
  return steps;
}

DesyncFinding FindDesync(const std::vector<SoakPeerLogs>& peers, unsigned lastTick) {
  DesyncFinding finding;
  std::vector<std::vector<std::string>> hashes;
  size_t longest = 0;
  for (const SoakPeerLogs& peer : peers) {
    hashes.push_back(HashesByTick(peer.hashLog, lastTick));
    longest = std::max(longest, hashes.back().size());
  }
  const auto at = [&](size_t peer, size_t tick) -> const std::string& {
    static const std::string none;
    return tick < hashes[peer].size() ? hashes[peer][tick] : none;
  };
  for (size_t tick = 1; tick < longest && !finding.found; ++tick) {
    size_t present = 0;
    for (size_t p = 0; p < peers.size(); ++p) {
      if (at(p, tick).empty()) continue;
      ++present;
      for (size_t q = p + 1; q < peers.size(); ++q)
        if (!at(q, tick).empty() && at(q, tick) != at(p, tick)) finding.found = true;
    }
    if (present >= 2) ++finding.ticksCompared;
    if (finding.found) finding.tick = unsigned(tick);
  }
  if (!finding.found) return finding;

  // The largest group of equal hashes is the reference; every other peer is set against it.
  const size_t tick = finding.tick;
  std::map<std::string, std::vector<size_t>> groups;
  for (size_t p = 0; p < peers.size(); ++p)
    if (!at(p, tick).empty()) groups[at(p, tick)].push_back(p);
  const std::vector<size_t>* majority = nullptr;
  for (const auto& [hash, members] : groups)
    if (!majority || members.size() > majority->size()) majority = &members;
  std::ostringstream out;
  out << "The hashes first differ at tick " << tick << "\n";
  for (size_t p = 0; p < peers.size(); ++p)
    out << "  " << peers[p].name << ": " << (at(p, tick).empty() ? std::string("(not reached)") : at(p, tick)) << "\n";
  const SoakPeerLogs& reference = peers[majority->front()];
  std::string referenceNames;
  for (size_t p : *majority) referenceNames += (referenceNames.empty() ? "" : " and ") + peers[p].name;
  for (const auto& [hash, members] : groups) {
    if (&members == majority) continue;
    for (size_t p : members) {
      const SoakPeerLogs& other = peers[p];
      out << "\n" << other.name << " against " << referenceNames << "\n";
      CompareSteps(out, reference, other, unsigned(tick));
      unsigned referenceDump = 0, otherDump = 0;
      const std::vector<std::string> a = DumpAtOrAfter(reference.dump, unsigned(tick), &referenceDump);
      const std::vector<std::string> b = DumpAtOrAfter(other.dump, unsigned(tick), &otherDump);
      if (a.empty() || b.empty() || referenceDump != otherDump) {
        out << "no state dump at or after tick " << tick << " in both\n";
        continue;
      }
      // A saved form also holds what each peer's own player has seen, which differs between
      // peers of one game: those lines are counted, the fields are listed.
      const auto split = [](const std::vector<std::string>& lines, std::vector<std::string>& forms) {
        std::vector<std::string> fields;
        for (const std::string& line : lines)
          (line.find(": saved form ") != std::string::npos ? forms : fields).push_back(line);
        return fields;
      };
      std::vector<std::string> formsA, formsB;
      const std::vector<std::string> fieldsA = split(Missing(a, b), formsA);
      const std::vector<std::string> fieldsB = split(Missing(b, a), formsB);
      out << "the lines that differ in the dump of tick " << referenceDump << ":\n";
      ListLines(out, reference.name, fieldsA);
      ListLines(out, other.name, fieldsB);
      out << "and " << formsB.size() << " saved forms (they also hold what each peer's own player has seen)\n";
    }
  }
  finding.report = out.str();
  return finding;
}

}  // namespace testing_support
