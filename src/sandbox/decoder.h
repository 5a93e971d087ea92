// Turns one x86-32 instruction into an Op with its handler chosen.
#pragma once

#include "sandbox/cpu.h"

namespace sandbox {

constexpr u32 kMaxInstructionLength = 15;

struct Decoded {
  u32 length = 0;
  bool endsBlock = false;  // a control transfer, or a fault op
  // For an op that writes every arithmetic flag but CF (which the interpreter always keeps):
  // its twin that stores CF only, for where the block overwrites those flags unread.
  Handler quiet = nullptr;
  bool keepsFlags = false;  // neither reads nor writes the arithmetic flags
};

// bytes holds the available executable bytes at eip (at most kMaxInstructionLength are
// read). Anything that cannot run becomes a fault op: an opcode fault, or an execute fault
// at the first byte past the executable ones when the instruction runs into them.
Decoded DecodeInstruction(const u8* bytes, u32 available, u32 eip, Op& op);

}  // namespace sandbox
