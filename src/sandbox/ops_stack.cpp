// Stack instructions: PUSH, POP, PUSHAD/POPAD, PUSHFD/POPFD, ENTER and LEAVE.
#include "sandbox/op_support.h"
#include "sandbox/ops.h"

namespace sandbox {

namespace {

// The flags a push shows: IF and the reserved bit 1 read as set, as in user mode.
constexpr u32 kPushedFlags = kArithFlags | kDF | kAC;
constexpr u32 kAlwaysSet = 0x202;

// The operand is read before Push moves ESP, so pushing ESP stores its old value and an ESP-based
// address is formed from the old ESP.
template <class T, Form F>
Op* PushOp(Cpu& cpu, Op* op) {
  T value;
  if constexpr (F == Form::kRegReg) value = cpu.Get<T>(op->src);
  else if constexpr (F == Form::kRegImm) value = T(op->imm);
  else if (!Load(cpu, op, cpu.Ea(op), value)) return nullptr;
  return Push(cpu, op, value) ? Next(cpu, op) : nullptr;
}

// The address of a memory destination is formed with ESP already incremented.
template <class T, bool Memory>
Op* PopOp(Cpu& cpu, Op* op) {
  T value;
  if (!Pop(cpu, op, value)) return nullptr;
  if constexpr (Memory) {
    if (!Store(cpu, op, cpu.Ea(op), value)) {
      // The pop had already moved ESP; taking the step back leaves ESP as it was before the failed
      // instruction.
      cpu.r[kEsp] -= sizeof(T);
      return nullptr;
    }
  } else {
    // This write follows the increment, so POP ESP ends with the loaded value.
    cpu.Set<T>(op->dst, value);
  }
  return Next(cpu, op);
}

template <class T>
Op* PushAllOp(Cpu& cpu, Op* op) {
  // The ESP slot receives the value from before the first push, and a push that fails midway puts
  // ESP back to it. With ESP at 0x1000, the 32-bit form ends at 0xFE0.
  const u32 original = cpu.r[kEsp];
  for (u8 reg = kEax; reg <= kEdi; ++reg) {
    const T value = reg == kEsp ? T(original) : cpu.Get<T>(reg);
    if (!Push(cpu, op, value)) {
      cpu.r[kEsp] = original;
      return nullptr;
    }
  }
  return Next(cpu, op);
}

template <class T>
Op* PopAllOp(Cpu& cpu, Op* op) {
  // All eight slots are loaded before a register is written, so a failed load leaves the registers
  // and ESP untouched.
  T values[8];
  for (u32 i = 0; i < 8; ++i) {
    // The lowest address holds the register pushed last, hence the reversed index: i = 0 fills
    // values[7], which is EDI.
    if (!Load(cpu, op, cpu.r[kEsp] + u32(i * sizeof(T)), values[7 - i])) return nullptr;
  }
  for (u8 reg = kEax; reg <= kEdi; ++reg) {
    // The saved ESP is dropped; ESP moves by the size of the eight slots instead.
    if (reg != kEsp) cpu.Set<T>(reg, values[reg]);
  }
  cpu.r[kEsp] += 8 * sizeof(T);
  return Next(cpu, op);
}

template <class T>
Op* PushFlagsOp(Cpu& cpu, Op* op) {
  const T value = T((cpu.Flags() & kPushedFlags) | kAlwaysSet);
  return Push(cpu, op, value) ? Next(cpu, op) : nullptr;
}

template <class T>
Op* PopFlagsOp(Cpu& cpu, Op* op) {
  T value;
  if (!Pop(cpu, op, value)) return nullptr;
  // The 16-bit form replaces only the low half and carries the upper flags over.
  if constexpr (sizeof(T) == 2) cpu.SetFlags((cpu.Flags() & 0xFFFF0000u) | value);
  else cpu.SetFlags(value);
  return Next(cpu, op);
}

// Saves EBP, copies level - 1 outer frame pointers, pushes the new frame pointer and then reserves
// op->imm bytes. With ESP at 0x1000, level 3 and 0x10 bytes: EBP goes to 0xFFC, two copies to
// 0xFF8 and 0xFF4, the frame value 0xFFC to 0xFF0, and ESP ends at 0xFE0.
Op* EnterOp(Cpu& cpu, Op* op) {
  const u32 original = cpu.r[kEsp];
  const u32 level = op->extra & 31;
  if (!Push(cpu, op, cpu.r[kEbp])) return nullptr;
  const u32 frame = cpu.r[kEsp];
  // The walk uses a local copy, so a failure in the loop has only ESP to restore; the register
  // itself changes after the last push.
  u32 ebp = cpu.r[kEbp];
  if (level > 0) {
    for (u32 i = 1; i < level; ++i) {
      ebp -= 4;
      u32 value;
      if (!Load(cpu, op, ebp, value) || !Push(cpu, op, value)) {
        cpu.r[kEsp] = original;
        return nullptr;
      }
    }
    if (!Push(cpu, op, frame)) {
      cpu.r[kEsp] = original;
      return nullptr;
    }
  }
  cpu.r[kEbp] = frame;
  cpu.r[kEsp] -= op->imm;
  return Next(cpu, op);
}

Op* LeaveOp(Cpu& cpu, Op* op) {
  u32 ebp;
  if (!Load(cpu, op, cpu.r[kEbp], ebp)) return nullptr;
  // ESP must be taken from the old EBP before the next line overwrites it. The load comes before
  // both, so its failure changes neither register.
  cpu.r[kEsp] = cpu.r[kEbp] + 4;
  cpu.r[kEbp] = ebp;
  return Next(cpu, op);
}

}  // namespace

Handler PushHandler(u32 bits, Form form) {
  const bool wide = bits == 32;
  switch (form) {
    case Form::kRegReg: return wide ? &PushOp<u32, Form::kRegReg> : &PushOp<u16, Form::kRegReg>;
    case Form::kRegImm: return wide ? &PushOp<u32, Form::kRegImm> : &PushOp<u16, Form::kRegImm>;
    // Any form other than register or immediate is treated as a memory operand, and any width
    // other than 32 as 16.
    default: return wide ? &PushOp<u32, Form::kRegMem> : &PushOp<u16, Form::kRegMem>;
  }
}

Handler PopHandler(u32 bits, bool memory) {
  if (bits == 32) return memory ? &PopOp<u32, true> : &PopOp<u32, false>;
  return memory ? &PopOp<u16, true> : &PopOp<u16, false>;
}

Handler PushAllHandler(u32 bits) { return bits == 32 ? &PushAllOp<u32> : &PushAllOp<u16>; }
Handler PopAllHandler(u32 bits) { return bits == 32 ? &PopAllOp<u32> : &PopAllOp<u16>; }
Handler PushFlagsHandler(u32 bits) { return bits == 32 ? &PushFlagsOp<u32> : &PushFlagsOp<u16>; }
Handler PopFlagsHandler(u32 bits) { return bits == 32 ? &PopFlagsOp<u32> : &PopFlagsOp<u16>; }
Handler EnterHandler() { return &EnterOp; }
Handler LeaveHandler() { return &LeaveOp; }

}  // namespace sandbox
