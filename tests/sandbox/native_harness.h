// Runs instruction snippets both in the sandbox and on the real processor (a 32-bit helper
// program built from native32/runner.c at first use, run directly or under qemu-i386 where
// the host cannot run 32-bit programs), with the same registers, flags and memory arenas,
// and compares what they leave.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "sandbox/machine.h"
#include "support/source_tree.h"

namespace sandbox_testing {

// Each Snippet is run twice, by InterpretedRunner in this process and by NativeRunner in a helper
// process, and SameOutcome turns the two Outcomes into one gtest result. The native side talks in
// text: Run writes the cases to a file, the helper's output goes to a second file, and Parse
// rebuilds Outcomes from it. Registers and flags are compared directly; the arenas are compared by
// hash, and the windows only show where a difference lies. Both sides must agree on the arena
// addresses and on the hash, or equal behaviour would be reported as a difference.
constexpr u32 kCodeBase = 0x30000000;
constexpr u32 kCodeSize = 0x10000;
constexpr u32 kDataBase = 0x10000000;
constexpr u32 kStackBase = 0x20000000;
constexpr u32 kArenaSize = 0x2000;
// The middle of the stack arena, 0x20001000, which leaves 0x1000 bytes below for pushes and as
// many above for operands addressed upwards from esp.
constexpr u32 kStartEsp = kStackBase + 0x1000;
constexpr u32 kComparedFlags = sandbox::kArithFlags | sandbox::kDF;

struct Window {
  u32 address;
  std::vector<u8> bytes;
};

// Registers stand in the processor's encoding order (eax, ecx, edx, ebx, esp, ebp, esi, edi), so
// index 4 is esp and undefinedRegs = 0x04 excludes edx.
struct Snippet {
  std::string name;
  std::vector<u8> code;
  u32 regs[8] = {0, 0, 0, 0, kStartEsp, 0, 0, 0};
  // Bit 1, which always reads as one, and the interrupt flag; the arithmetic flags and the
  // direction flag start clear.
  u32 flags = 0x202;
  std::vector<Window> memory;  // inside the data or stack arena
  u32 undefinedFlags = 0;      // not compared
  u8 undefinedRegs = 0;        // bit r: register r not compared
};

// After an interpreted fault the registers and flags stay zero, so test faulted before reading
// them.
struct Outcome {
  bool faulted = false;
  int signal = 0;  // the signal a native fault raised, or its equivalent
  u32 eip = 0;
  u32 regs[8] = {};
  u32 flags = 0;
  u32 dataSum = 0;
  u32 stackSum = 0;
  std::vector<Window> memory;
};

// FNV-1a: xor the byte in first, then multiply, with the product wrapping at 32 bits. The result
// depends on byte order as well as content, so two swapped bytes also show up.
inline u32 Fnv(const u8* bytes, u32 size) {
  u32 hash = 2166136261u;
  for (u32 i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

inline std::string Hex(const std::vector<u8>& bytes) {
  std::string text;
  char pair[3];
  for (u8 byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// Inverse of Hex. A last digit without a partner is dropped ("0a1" gives the single byte 0x0a),
// and a pair that does not start with a hex digit makes std::stoul throw.
inline std::vector<u8> FromHex(const std::string& text) {
  std::vector<u8> bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(u8(std::stoul(text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The sandbox side: one machine with the arenas at the helper's addresses.
class InterpretedRunner {
 public:
  InterpretedRunner() {
    machine_.SetReportHook([](const char*) {});
    // One refused mapping leaves mapped_ false, and Run then answers a faulted outcome without
    // touching the arenas.
    mapped_ = machine_.Memory().MapAt(kCodeBase, kCodeSize, sandbox::kRead | sandbox::kExecute) &&
              machine_.Memory().MapAt(kDataBase, kArenaSize, sandbox::kRead | sandbox::kWrite) &&
              machine_.Memory().MapAt(kStackBase, kArenaSize, sandbox::kRead | sandbox::kWrite);
  }

  // The machine is kept between calls, so both arenas are cleared before the windows are copied
  // in; otherwise one snippet's writes would reach the next one's hash.
  Outcome Run(const Snippet& snippet) {
    Outcome outcome;
    if (!mapped_) {
      outcome.faulted = true;
      return outcome;
    }
    sandbox::GuestMemory& memory = machine_.Memory();
    const std::vector<u8> zeros(kArenaSize, 0);
    memory.HostWrite(kDataBase, zeros.data(), kArenaSize);
    memory.HostWrite(kStackBase, zeros.data(), kArenaSize);
    for (const Window& window : snippet.memory) {
      memory.HostWrite(window.address, window.bytes.data(), u32(window.bytes.size()));
    }
    std::vector<u8> code = snippet.code;
    const u32 end = kCodeBase + u32(code.size());
    // The appended jump (E9 and a 32-bit displacement, low byte first) takes a snippet that runs
    // off its end back to the host. The displacement counts from the byte after the five-byte
    // jump: with three bytes of code the jump sits at 0x30000003 and rel is kReturnToHost -
    // 0x30000008, wrapping when the target lies lower.
    const u32 rel = sandbox::kReturnToHost - (end + 5);
    code.push_back(0xE9);
    for (int i = 0; i < 4; ++i) code.push_back(u8(rel >> (8 * i)));
    memory.HostWrite(kCodeBase, code.data(), u32(code.size()));
    sandbox::Cpu& cpu = machine_.State();
    for (int r = 0; r < 8; ++r) cpu.r[r] = snippet.regs[r];
    cpu.SetFlags(snippet.flags);
    if (machine_.Run(kCodeBase)) {
      for (int r = 0; r < 8; ++r) outcome.regs[r] = cpu.r[r];
      outcome.flags = cpu.Flags();
    } else {
      const sandbox::Fault& fault = machine_.LastFault();
      outcome.faulted = true;
      outcome.eip = fault.eip;
      // Gives the signal number that the native side reports for the same event. Kinds other than
      // the two named, general protection among them, count as SIGSEGV.
      switch (fault.kind) {
        case sandbox::FaultKind::kDivide: outcome.signal = SIGFPE; break;
        case sandbox::FaultKind::kUnknownOpcode: outcome.signal = SIGILL; break;
        default: outcome.signal = SIGSEGV; break;
      }
    }
    // The arenas are hashed after a fault too, though SameOutcome looks at the sums only when both
    // sides ran through.
    std::vector<u8> arena(kArenaSize);
    memory.HostRead(kDataBase, arena.data(), kArenaSize);
    outcome.dataSum = Fnv(arena.data(), kArenaSize);
    memory.HostRead(kStackBase, arena.data(), kArenaSize);
    outcome.stackSum = Fnv(arena.data(), kArenaSize);
    for (const Window& window : snippet.memory) {
      Window after{window.address, std::vector<u8>(window.bytes.size())};
      memory.HostRead(window.address, after.bytes.data(), u32(after.bytes.size()));
      outcome.memory.push_back(after);
    }
    return outcome;
  }

  sandbox::Machine& Machine() { return machine_; }

 private:
  sandbox::Machine machine_;
  bool mapped_ = false;
};

// The processor side. Unavailable() names why it cannot run (no 32-bit compiler, or neither
// 32-bit execution nor qemu-i386); the tests fail with that reason, they never skip.
// Launcher() is how the helper runs: empty when directly.
class NativeRunner {
 public:
  // The helper is built once, on the first call, and the static object's destructor removes its
  // folder at program exit.
  static NativeRunner& Get() {
    static NativeRunner runner;
    return runner;
  }

  const std::string& Unavailable() const { return unavailable_; }
  const std::string& Launcher() const { return launcher_; }

  // The whole batch goes through one helper process. An empty result means that a file could not
  // be opened or the command failed, so check the count before pairing outcomes with snippets. The
  // file names are the same for each call, so calls must not overlap.
  std::vector<Outcome> Run(const std::vector<Snippet>& snippets) {
    const std::string input = folder_ + "/cases.txt";
    const std::string output = folder_ + "/results.txt";
    FILE* file = std::fopen(input.c_str(), "w");
    if (!file) return {};
    for (const Snippet& snippet : snippets) {
      // The regs line carries nine hex numbers: the eight registers, then the flags. A case ends
      // with "run", after its windows.
      std::fprintf(file, "code %s\nregs", Hex(snippet.code).c_str());
      for (u32 r : snippet.regs) std::fprintf(file, " %x", r);
      std::fprintf(file, " %x\n", snippet.flags);
      for (const Window& window : snippet.memory) {
        std::fprintf(file, "mem %x %s\n", window.address, Hex(window.bytes).c_str());
      }
      std::fprintf(file, "run\n");
    }
    std::fclose(file);
    const std::string command =
        launcher_ + "'" + runner_ + "' < '" + input + "' > '" + output + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return Parse(output);
  }

 private:
  NativeRunner() {
    // mkdtemp replaces the X's in place, so this has to be a writable array.
    char pattern[] = "/tmp/orvanta_native32_XXXXXX";
    if (!mkdtemp(pattern)) {
      unavailable_ = "cannot make a temporary folder";
      return;
    }
    folder_ = pattern;
    const std::string source = testing_support::SourceTreePath("tests/sandbox/native32/runner.c");
    const char* configured = std::getenv("ORVANTA_CC32");
    const std::string compiler = configured && configured[0] ? configured : "gcc";
    runner_ = folder_ + "/runner";
    const std::string log = folder_ + "/build.log";
    const std::string build = "'" + compiler + "' -m32 -O1 -no-pie -fno-pie -o '" + runner_ +
                              "' '" + source + "' > '" + log + "' 2>&1";
    if (std::system(build.c_str()) != 0) {
      unavailable_ = "no 32-bit C compiler (" + compiler + " -m32 failed; install gcc-multilib)";
      return;
    }
    // launcher_ is still empty here, so the first probe tries the helper directly; only its
    // failure brings in qemu-i386.
    if (Probe()) return;
    // The trailing space separates the launcher from the quoted path that Run appends.
    launcher_ = "qemu-i386 ";
    if (!Probe()) {
      launcher_.clear();
      unavailable_ = "this host runs no 32-bit x86 programs and qemu-i386 fails (install qemu-user)";
    }
  }

  // Runs a single nop through the full path of files, process and parsing. If the helper cannot
  // start, the shell's nonzero status makes Run answer an empty vector, and the size check fails.
  bool Probe() {
    Snippet probe;
    probe.code = {0x90};
    const std::vector<Outcome> outcome = Run({probe});
    return outcome.size() == 1 && !outcome[0].faulted;
  }

  ~NativeRunner() {
    if (!folder_.empty()) {
      const std::string command = "rm -rf '" + folder_ + "'";
      if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", folder_.c_str());
    }
  }

  // Fields gather in current until "end" stores it and resets it, so a fault or window cannot leak
  // into the next case. A case cut off before its "end" is dropped.
  static std::vector<Outcome> Parse(const std::string& path) {
    std::vector<Outcome> outcomes;
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return outcomes;
    Outcome current;
    // 131072 characters; a window over a whole arena needs 16384 hex digits, so its line still
    // fits.
    static char line[1 << 17];
    while (std::fgets(line, sizeof line, file)) {
      std::istringstream in(line);
      std::string tag;
      in >> tag;
      if (tag == "regs") {
        for (u32& r : current.regs) in >> std::hex >> r;
        in >> std::hex >> current.flags;
      } else if (tag == "fault") {
        // The signal is decimal and the address hex, so the base has to change between the two
        // reads.
        current.faulted = true;
        in >> std::dec >> current.signal >> std::hex >> current.eip;
      } else if (tag == "sum") {
        in >> std::hex >> current.dataSum >> current.stackSum;
      } else if (tag == "mem") {
        Window window;
        std::string bytes;
        in >> std::hex >> window.address >> bytes;
        window.bytes = FromHex(bytes);
        current.memory.push_back(window);
      } else if (tag == "end") {
        outcomes.push_back(current);
        current = Outcome{};
      }
    }
    std::fclose(file);
    return outcomes;
  }

  std::string folder_;
  std::string runner_;
  std::string launcher_;
  std::string unavailable_;
};

inline std::string Describe(const Snippet& snippet) {
  std::ostringstream text;
  text << snippet.name << " code " << Hex(snippet.code) << " regs" << std::hex;
  for (u32 r : snippet.regs) text << ' ' << r;
  text << " flags " << snippet.flags;
  return text.str();
}

// Differences are collected as text and an empty text means success, so one failure shows all that
// differs.
inline testing::AssertionResult SameOutcome(const Snippet& snippet, const Outcome& interpreted,
                                            const Outcome& native) {
  std::ostringstream diff;
  diff << std::hex;
  if (interpreted.faulted != native.faulted || interpreted.signal != native.signal ||
      (native.faulted && interpreted.eip != native.eip)) {
    diff << " fault " << interpreted.faulted << "/" << interpreted.signal << "@" << interpreted.eip
         << " native " << native.faulted << "/" << native.signal << "@" << native.eip;
  }
  // If either side faulted, only the fault itself is compared: the registers and memory of an
  // unfinished snippet are no basis for a verdict.
  if (!native.faulted && !interpreted.faulted) {
    static const char* const kNames[8] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"};
    for (int r = 0; r < 8; ++r) {
      if ((snippet.undefinedRegs >> r) & 1) continue;
      if (interpreted.regs[r] != native.regs[r]) {
        diff << ' ' << kNames[r] << ' ' << interpreted.regs[r] << " native " << native.regs[r];
      }
    }
    const u32 mask = kComparedFlags & ~snippet.undefinedFlags;
    if ((interpreted.flags & mask) != (native.flags & mask)) {
      diff << " flags " << (interpreted.flags & mask) << " native " << (native.flags & mask);
    }
    // The sums decide; a change outside the windows is reported as "memory differs" with no window
    // named.
    if (interpreted.dataSum != native.dataSum || interpreted.stackSum != native.stackSum) {
      diff << " memory differs";
      for (std::size_t w = 0; w < interpreted.memory.size() && w < native.memory.size(); ++w) {
        if (interpreted.memory[w].bytes != native.memory[w].bytes) {
          diff << " window " << native.memory[w].address << ' ' << Hex(interpreted.memory[w].bytes)
               << " native " << Hex(native.memory[w].bytes);
        }
      }
    }
  }
  if (diff.str().empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << Describe(snippet) << ":" << diff.str();
}

}  // namespace sandbox_testing
