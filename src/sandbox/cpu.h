// The interpreter's hot state shared by the decoder and the instruction handlers: registers,
// lazily evaluated flags, decoded instructions and the fault record.
#pragma once

#include "platform/types.h"
#include "sandbox/guest_memory.h"

namespace sandbox {

class CodeCache;
class Machine;

enum Reg : u8 { kEax, kEcx, kEdx, kEbx, kEsp, kEbp, kEsi, kEdi, kNoReg };

constexpr u32 kCF = 1u << 0;
constexpr u32 kPF = 1u << 2;
constexpr u32 kAF = 1u << 4;
constexpr u32 kZF = 1u << 6;
constexpr u32 kSF = 1u << 7;
constexpr u32 kDF = 1u << 10;
constexpr u32 kOF = 1u << 11;
constexpr u32 kAC = 1u << 18;
constexpr u32 kArithFlags = kCF | kPF | kAF | kZF | kSF | kOF;

enum class FaultKind : u8 {
  kNone,
  kRead,
  kWrite,
  kExecute,
  kDivide,
  kBudget,
  kStackOverflow,
  kUnknownOpcode,
  kUnsupportedOpcode,
  kNesting,
  kNativeEntry,
  kStackArguments,
  kGeneralProtection,  // an instruction longer than 15 bytes
  kHostMemory,         // a native would take the script objects past their host memory cap
};

struct Fault {
  FaultKind kind = FaultKind::kNone;
  u32 eip = 0;      // the instruction that faulted
  u32 address = 0;  // memory or target address, where the kind has one
  u8 bytes[4] = {};  // opcode bytes of an opcode or general protection fault
  u8 byteCount = 0;
  u32 routineEntry = 0;  // the innermost call's entry and name, filled when it ends
  char routine[40] = {};
  char native[40] = {};  // the native whose arguments could not be read
};

// How the last flag-setting operation left the arithmetic flags: kNone keeps them in
// Cpu::flags; the others recompute them from the stored result and operands on demand, all but
// CF, which Cpu::carry holds at all times.
enum LazyKind : u8 {
  kLazyNone,
  kLazyAdd,
  kLazyAdc,  // add with a carry in of 1
  kLazySub,
  kLazySbb,  // subtract with a borrow in of 1
  kLazyLogic,
  kLazyInc,  // CF stays as it was
  kLazyDec,
  kLazyResult,  // CF, OF and AF stored in a as flag bits; ZF, SF and PF from the result
};

struct Cpu;
struct Op;
using Handler = Op* (*)(Cpu& cpu, Op* op);

// One decoded instruction. Straight-line handlers go on with op + 1 (see Next); control
// transfers answer the first op of the next block to the run loop; null stops the run (see
// Cpu::exit).
struct Op {
  Handler handler = nullptr;
  Op* link[2]{};  // successor blocks found once and kept (taken, not taken)
  u32 eip = 0;    // address of the instruction
  u32 next = 0;   // address after it
  u32 disp = 0;   // memory displacement
  u32 imm = 0;    // immediate, or the target of a direct branch
  u8 dst = 0;     // register operands; 8-bit forms use the byte register numbers 0..7
  u8 src = 0;
  u8 base = 0;    // memory base and index; kNoReg reads as 0
  u8 index = 0;
  u8 scale = 0;
  u8 extra = 0;   // sub-operation, condition code or second immediate
  u8 blockOps = 0;  // in the first op of a block: its op count, which the run loop charges
  // In the first op of a block: whether the block may read an arithmetic flag other than CF
  // before it writes them all; a branch whose targets do not may leave them unstored.
  bool readsFlags = true;
};

enum class Exit : u8 { kRunning, kReturned, kFault, kAborted };

// The arithmetic flags as the last flag-setting operation left them (see LazyKind), apart
// from a Cpu so that a fused op can answer a condition from flags it never stores.
struct FlagState {
  u32 flags = 0x2;
  u8 lazy = kLazyNone;
  u8 lazyBits = 32;  // operand width of the lazy operation
  u32 res = 0, a = 0, b = 0;
  bool carry = false;  // CF, kept eagerly: INC, DEC and the carry chains read it

  void SetLazy(LazyKind kind, u32 bits, u32 result, u32 x, u32 y) {
    lazy = kind;
    lazyBits = u8(bits);
    res = result;
    a = x;
    b = y;
    switch (kind) {
      case kLazyAdd: carry = result < x; break;
      case kLazyAdc: carry = result <= x; break;
      case kLazySub: carry = x < y; break;
      case kLazySbb: carry = x <= y; break;
      case kLazyResult: carry = (x & kCF) != 0; break;
      case kLazyInc:
      case kLazyDec: break;
      default: carry = false; break;
    }
  }

  // Inline: branches and carries read them on every other instruction.
  bool CF() const { return carry; }
  bool ZF() const { return lazy == kLazyNone ? (flags & kZF) != 0 : res == 0; }
  bool SF() const { return lazy == kLazyNone ? (flags & kSF) != 0 : (res >> (lazyBits - 1)) & 1; }
  bool OF() const {
    const u32 sign = 1u << (lazyBits - 1);
    switch (lazy) {
      case kLazyNone: return flags & kOF;
      case kLazyAdd:
      case kLazyAdc: return (a ^ res) & (b ^ res) & sign;
      case kLazySub:
      case kLazySbb: return (a ^ b) & (a ^ res) & sign;
      case kLazyLogic: return false;
      case kLazyInc: return res == sign;
      case kLazyDec: return res == sign - 1;
      default: return a & kOF;
    }
  }
  bool PF() const { return lazy == kLazyNone ? (flags & kPF) != 0 : !__builtin_parity(res & 0xFF); }
  // Condition code CC (the low nibble of Jcc/SETcc), evaluated for the lazy kind at hand.
  template <u32 CC>
  [[gnu::always_inline]] bool Test() const {
    bool result;
    if (lazy == kLazySub && (CC >> 1) != 0 && (CC >> 1) != 4 && (CC >> 1) != 5) {
      // Compares decide most branches; answer them from the operands directly.
      const u32 shift = 32 - lazyBits;
      const i32 sa = i32(a << shift), sb = i32(b << shift);
      switch (CC >> 1) {
        case 1: result = a < b; break;
        case 2: result = a == b; break;
        case 3: result = a <= b; break;
        case 6: result = sa < sb; break;
        default: result = sa <= sb; break;
      }
    } else if (lazy == kLazyLogic && (CC >> 1) != 5) {
      // Logic leaves CF and OF clear.
      const bool zero = res == 0, sign = (res >> (lazyBits - 1)) & 1;
      switch (CC >> 1) {
        case 0: result = false; break;
        case 1: result = false; break;
        case 2: result = zero; break;
        case 3: result = zero; break;
        case 4: result = sign; break;
        case 6: result = sign; break;
        default: result = zero || sign; break;
      }
    } else {
      switch (CC >> 1) {
        case 0: result = OF(); break;
        case 1: result = CF(); break;
        case 2: result = ZF(); break;
        case 3: result = CF() || ZF(); break;
        case 4: result = SF(); break;
        case 5: result = PF(); break;
        case 6: result = SF() != OF(); break;
        default: result = ZF() || SF() != OF(); break;
      }
    }
    return result != bool(CC & 1);
  }
  bool Condition(u32 cc) const;
  // All flags with the arithmetic ones evaluated; SetFlags makes them the stored flags.
  u32 Flags() const;
  void SetFlags(u32 value) {
    flags = (value & (kArithFlags | kDF | kAC)) | 0x2;
    lazy = kLazyNone;
    carry = (value & kCF) != 0;
  }
  void Materialize() {
    if (lazy != kLazyNone) SetFlags(Flags());
  }
};

struct Cpu : FlagState {
  u32 r[9] = {};  // r[kNoReg] stays 0 so effective addresses need no branch
  i64 budget = 0;
  i64 chainFloor = 0;  // the budget at which transfers hand back to the run loop; never below 0
  Exit exit = Exit::kRunning;
  Fault fault;
  GuestMemory* memory = nullptr;
  const std::uintptr_t* pages = nullptr;  // memory->PageTable(), one load closer
  CodeCache* code = nullptr;
  Machine* machine = nullptr;

  u32 Ea(const Op* op) const { return r[op->base] + (r[op->index] << op->scale) + op->disp; }

  template <class T>
  T Get(u8 reg) const {
    if constexpr (sizeof(T) == 1) return T(r[reg & 3] >> ((reg & 4) << 1));
    else return T(r[reg]);
  }
  template <class T>
  void Set(u8 reg, T value) {
    if constexpr (sizeof(T) == 1) {
      const u32 shift = (reg & 4) << 1;
      r[reg & 3] = (r[reg & 3] & ~(0xFFu << shift)) | (u32(value) << shift);
    } else if constexpr (sizeof(T) == 2) {
      r[reg] = (r[reg] & 0xFFFF0000u) | value;
    } else {
      r[reg] = value;
    }
  }

  // Out of line: the fault record is large, and faults end the run.
  [[gnu::cold, gnu::noinline]] Op* Raise(FaultKind kind, u32 eip, u32 address = 0);
};

constexpr u32 WidthMask(u32 bits) { return bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

}  // namespace sandbox
