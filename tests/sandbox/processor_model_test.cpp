// Where processors after the 80486 decide differently, the interpreter keeps the 486's
// answers; the comparison with the host processor cannot settle these, so they are stated here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox/native_harness.h"

namespace {

using sandbox::FaultKind;
using sandbox_testing::InterpretedRunner;
using sandbox_testing::kCodeBase;
using sandbox_testing::Snippet;

std::vector<u8> Repeat(u8 byte, int count, std::vector<u8> tail) {
  std::vector<u8> bytes(std::size_t(count), byte);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

struct ModelCase {
  const char* name;
  std::vector<u8> code;
  u32 edx;
  FaultKind fault;
  u32 eax;       // compared when the snippet runs through
  bool zf;
  const char* reported;  // in the fault's report line
};

TEST(ProcessorModelTest, KeepsThe486Answers) {
  const u32 kEaxStart = 0x5555;
  const ModelCase cases[] = {
      // With REP, later processors count zeros (TZCNT, LZCNT); the 486 ignores the prefix.
      {"rep bsf", {0xF3, 0x0F, 0xBC, 0xC2}, 0x00F00000, FaultKind::kNone, 20, false, ""},
      {"rep bsr", {0xF3, 0x0F, 0xBD, 0xC2}, 0x00F00000, FaultKind::kNone, 23, false, ""},
      {"rep bsf of zero", {0xF3, 0x0F, 0xBC, 0xC2}, 0, FaultKind::kNone, kEaxStart, true, ""},
      {"repne bsr of zero", {0xF2, 0x0F, 0xBD, 0xC2}, 0, FaultKind::kNone, kEaxStart, true, ""},
      // Fifteen bytes is the longest instruction; one more is a general protection fault.
      {"15 bytes", Repeat(0x66, 12, {0x05, 0x01, 0x00}), 0, FaultKind::kNone, kEaxStart + 1, false,
       ""},
      {"16 bytes", Repeat(0x66, 13, {0x05, 0x01, 0x00}), 0, FaultKind::kGeneralProtection, 0, false,
       "general protection, instruction too long 05 01"},
      {"16 prefixes", Repeat(0x3E, 16, {0x90}), 0, FaultKind::kGeneralProtection, 0, false,
       "general protection, instruction too long 3E 3E 3E 3E"},
      // LOCK is undefined unless the operand is memory and the operation may be locked.
      {"lock add to register", {0xF0, 0x01, 0xC0}, 0, FaultKind::kUnknownOpcode, 0, false,
       "unknown opcode 01"},
      {"lock inc register", {0xF0, 0x40}, 0, FaultKind::kUnknownOpcode, 0, false, "unknown opcode 40"},
      {"lock mov", {0xF0, 0x89, 0x03}, 0, FaultKind::kUnknownOpcode, 0, false, "unknown opcode 89"},
  };
  for (const ModelCase& c : cases) {
    InterpretedRunner runner;
    Snippet snippet;
    snippet.name = c.name;
    snippet.code = c.code;
    snippet.regs[sandbox::kEax] = kEaxStart;
    snippet.regs[sandbox::kEdx] = c.edx;
    snippet.regs[sandbox::kEbx] = sandbox_testing::kDataBase;
    const sandbox_testing::Outcome outcome = runner.Run(snippet);
    const sandbox::Fault& fault = runner.Machine().LastFault();
    EXPECT_EQ(fault.kind, c.fault) << c.name;
    if (c.fault == FaultKind::kNone) {
      EXPECT_EQ(outcome.regs[sandbox::kEax] & 0xFFFF, c.eax & 0xFFFF) << c.name;
      EXPECT_EQ((outcome.flags & sandbox::kZF) != 0, c.zf) << c.name;
      continue;
    }
    EXPECT_EQ(fault.eip, kCodeBase) << c.name;
    char report[256];
    runner.Machine().FormatFault(fault, report, sizeof report);
    EXPECT_NE(std::string(report).find(c.reported), std::string::npos) << c.name << ": " << report;
  }
}

}  // namespace
