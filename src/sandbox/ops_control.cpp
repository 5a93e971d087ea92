// Control transfers: Jcc, JMP, CALL, RET, LOOP/JECXZ, block continuation, decoded faults.
#include "sandbox/code_cache.h"
#include "sandbox/op_support.h"
#include "sandbox/ops.h"

namespace sandbox {

// Decoding the target may flush the cache, op's block included. Once both targets of a fused
// branch are known, and neither reads the flags it gets, the op before it stops storing them:
// links hold blocks of the same epoch, so the targets it finds are the ones it runs.
Op* LinkSlow(Cpu& cpu, Op* op, int slot, u32 target) {
  const u32 epoch = cpu.code->Epoch();
  Op* next = cpu.code->Enter(cpu, target, op->eip);
  if (next && cpu.code->Epoch() == epoch) {
    op->link[slot] = next;
    const Op* other = op->link[1 - slot];
    if (op->src == kFusedBranch && other && !next->readsFlags && !other->readsFlags) {
      op[-1].handler = QuietBranchHandler(op[-1].handler);
    }
  }
  return next;
}

namespace {

template <u32 CC>
Op* JccOp(Cpu& cpu, Op* op) {
  return Branch<CC>(cpu, op);
}

constexpr auto kJcc = Table<16>([](auto i) -> Handler { return &JccOp<decltype(i)::value>; });

Op* JmpOp(Cpu& cpu, Op* op) { return RunLinked(cpu, op, 0, op->imm); }

Op* CallOp(Cpu& cpu, Op* op) {
  if (!Push(cpu, op, op->next)) return nullptr;
  return RunLinked(cpu, op, 0, op->imm);
}

template <bool Memory>
Op* JmpIndirectOp(Cpu& cpu, Op* op) {
  u32 target;
  if (!ReadOperand<u32, Memory>(cpu, op, op->src, target)) return nullptr;
  return LinkVarying(cpu, op, target);
}

template <bool Memory>
Op* CallIndirectOp(Cpu& cpu, Op* op) {
  u32 target;
  if (!ReadOperand<u32, Memory>(cpu, op, op->src, target)) return nullptr;
  if (!Push(cpu, op, op->next)) return nullptr;
  return LinkVarying(cpu, op, target);
}

Op* RetOp(Cpu& cpu, Op* op) {
  u32 target;
  if (!Load(cpu, op, cpu.r[kEsp], target)) return nullptr;
  cpu.r[kEsp] += 4 + op->imm;
  return RunLinkedVarying(cpu, op, target);
}

template <u32 K>
Op* LoopOp(Cpu& cpu, Op* op) {
  bool taken;
  if constexpr (K == kJecxz) {
    taken = cpu.r[kEcx] == 0;
  } else {
    const bool more = --cpu.r[kEcx] != 0;
    taken = K == kLoop ? more : K == kLoope ? more && cpu.ZF() : more && !cpu.ZF();
  }
  return taken ? RunLinked(cpu, op, 0, op->imm) : RunLinked(cpu, op, 1, op->next);
}

// Not a guest instruction, so it gives back the budget the loop took for it.
Op* ContinueOp(Cpu& cpu, Op* op) {
  ++cpu.budget;
  return RunLinked(cpu, op, 0, op->next);
}

Op* FaultOp(Cpu& cpu, Op* op) {
  cpu.Raise(FaultKind(op->extra), op->eip, op->disp);
  cpu.fault.byteCount = op->src;
  for (u32 i = 0; i < op->src && i < 4; ++i) cpu.fault.bytes[i] = u8(op->imm >> (8 * i));
  return nullptr;
}

}  // namespace

Handler JccHandler(u32 cc) { return kJcc[cc & 0xF]; }
Handler JmpHandler() { return &JmpOp; }
Handler CallHandler() { return &CallOp; }
Handler JmpIndirectHandler(bool memory) { return memory ? &JmpIndirectOp<true> : &JmpIndirectOp<false>; }
Handler CallIndirectHandler(bool memory) {
  return memory ? &CallIndirectOp<true> : &CallIndirectOp<false>;
}
Handler RetHandler() { return &RetOp; }

Handler LoopHandler(LoopKind kind) {
  switch (kind) {
    case kLoopne: return &LoopOp<kLoopne>;
    case kLoope: return &LoopOp<kLoope>;
    case kLoop: return &LoopOp<kLoop>;
    default: return &LoopOp<kJecxz>;
  }
}

Handler ContinueHandler() { return &ContinueOp; }
Handler FaultHandler() { return &FaultOp; }

Op FaultOpAt(FaultKind kind, u32 eip, u32 address) {
  Op op{};
  op.handler = &FaultOp;
  op.eip = eip;
  op.next = eip;
  op.base = kNoReg;
  op.index = kNoReg;
  op.extra = u8(kind);
  op.disp = address;
  return op;
}

}  // namespace sandbox
