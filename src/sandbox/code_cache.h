// Decoded code: blocks of ops keyed by guest address, decoded once and kept until executable
// memory changes or the cache is full. A flush frees every block at once, even in the middle
// of a call: whoever holds an op across a call that may flush (a native, a link being filled)
// compares Epoch() and stops using the op when it changed.
#pragma once

#include <vector>

#include "sandbox/cpu.h"

namespace sandbox {

// A block holds at most this many instructions, and one more op that continues it.
constexpr u32 kMaxBlockOps = 64;

class CodeCache {
 public:
  // The addresses that are no memory: the native entries and the host return address.
  struct Specials {
    u32 nativeBase = 0;
    u32 nativeStride = 0;
    u32 nativeLimit = 0;  // end of the reserved native entries
    u32 returnToHost = 0;
    Handler native = nullptr;   // receives the native index in Op::imm
    Handler finish = nullptr;
  };

  CodeCache(GuestMemory& memory, const Specials& specials);
  ~CodeCache();
  CodeCache(const CodeCache&) = delete;
  CodeCache& operator=(const CodeCache&) = delete;

  // The first op of the block at target; null with an execute fault at from (the transfer
  // that went there) when target may not be executed.
  Op* Enter(Cpu& cpu, u32 target, u32 from);

  void Flush();
  u32 Epoch() const { return epoch_; }
  u32 BlockCount() const { return count_; }

 private:
  struct Slot {
    u32 key = 0;
    Op* op = nullptr;
  };

  Op* Decode(u32 address, u32 from, Cpu& cpu);
  Op* Special(u32 address, Handler handler, u32 imm);
  // The handler for flagOp when branch jumps over just the instruction after it, decoded into
  // skipped, and the three run as one (see SkipBranchHandler); else null.
  Handler SkippingBranch(const Op& flagOp, const Op& branch, Op& skipped);
  Op* Store(const Op* ops, u32 count);
  void Insert(u32 key, Op* op);
  void Grow();

  GuestMemory& memory_;
  Specials specials_;
  std::vector<Slot> slots_;  // open addressing; key 0 is empty (page 0 is never code)
  u32 count_ = 0;
  std::vector<Op*> chunks_;
  u32 used_ = 0;  // ops used in the last chunk
  u32 epoch_ = 0;
};

}  // namespace sandbox
