// The flags word from the lazy state, conditions chosen at run time, and fault records.
#include "sandbox/cpu.h"

namespace sandbox {

namespace {

// Arithmetic flags stay lazy: FlagState keeps the last operation's kind, operands and result, and
// Flags folds them into the stored word on request. Condition maps a run-time condition code onto
// the compile-time Test variants. Raise records a fault, sets the exit reason and returns a null
// Op.
bool EvenParity(u32 value) { return !__builtin_parity(value & 0xFF); }

}  // namespace

u32 FlagState::Flags() const {
  if (lazy == kLazyNone) return flags;
  u32 value = flags & ~kArithFlags;
  if (CF()) value |= kCF;
  if (OF()) value |= kOF;
  if (res == 0) value |= kZF;
  if (SF()) value |= kSF;
  if (EvenParity(res)) value |= kPF;
  switch (lazy) {
    case kLazyAdd:
    case kLazyAdc:
    case kLazySub:
    // XOR of both operands and the result leaves the carry into each bit, and AF is the one into
    // bit 4: 0x0F + 0x01 = 0x10 gives 0x1E, so AF is set.
    case kLazySbb: value |= (a ^ b ^ res) & kAF; break;
    // An increment carries out of the low nibble just when that nibble becomes 0.
    case kLazyInc: value |= (res & 0xF) == 0 ? kAF : 0; break;
    case kLazyDec: value |= (res & 0xF) == 0xF ? kAF : 0; break;
    case kLazyResult: value |= a & kAF; break;
    default: break;
  }
  return value;
}

bool FlagState::Condition(u32 cc) const {
  switch (cc & 0xF) {
    case 0: return Test<0>();
    case 1: return Test<1>();
    case 2: return Test<2>();
    case 3: return Test<3>();
    case 4: return Test<4>();
    case 5: return Test<5>();
    case 6: return Test<6>();
    case 7: return Test<7>();
    case 8: return Test<8>();
    case 9: return Test<9>();
    case 10: return Test<10>();
    case 11: return Test<11>();
    case 12: return Test<12>();
    case 13: return Test<13>();
    case 14: return Test<14>();
    default: return Test<15>();
  }
}

Op* Cpu::Raise(FaultKind kind, u32 eip, u32 address) {
  fault = Fault{};
  fault.kind = kind;
  fault.eip = eip;
  fault.address = address;
  exit = Exit::kFault;
  return nullptr;
}

}  // namespace sandbox
