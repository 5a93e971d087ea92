// Block decoding and the address-to-block table.
#include "sandbox/code_cache.h"

#include "sandbox/decoder.h"
#include "sandbox/ops.h"

namespace sandbox {

namespace {

constexpr u32 kChunkOps = 4096;
// Jumps into the middle of instructions decode overlapping blocks; this bounds what a hostile
// script can make the cache hold (about 12 MiB).
constexpr u32 kMaxChunks = 64;

// The flags are live at the end of a block, as its successors are not known here. Walking
// back, an op whose flags the block writes again before reading them stores CF only. An op
// the decoder did not make (a fault, the continuation of a long block) counts as a reader.
// Answers whether the block may read them before writing them.
bool QuietDeadFlags(Op* ops, const Decoded* decoded, u32 count) {
  bool live = true;
  for (u32 i = count; i-- > 0;) {
    if (decoded[i].quiet) {
      if (!live) ops[i].handler = decoded[i].quiet;
      live = false;
    } else if (!decoded[i].keepsFlags) {
      live = true;
    }
  }
  return live;
}

// A register MOV and the ALU op after it on the register it wrote run as one; the op fused with
// a block's closing branch stays as it is.
void FuseCopies(Op* ops, u32 count) {
  const Handler copy = Unindexed(MovHandler(32, Form::kRegReg));
  for (u32 i = 0; i + 2 < count; ++i) {
    if (ops[i].handler != copy || ops[i + 1].dst != ops[i].dst) continue;
    if (Handler fused = CopyAluHandler(ops[i + 1].handler)) ops[i++].handler = fused;
  }
}

u32 Hash(u32 key) {
  key *= 0x9E3779B1u;
  return key ^ (key >> 15);
}

}  // namespace

CodeCache::CodeCache(GuestMemory& memory, const Specials& specials)
    : memory_(memory), specials_(specials), slots_(1024) {}

CodeCache::~CodeCache() {
  for (Op* chunk : chunks_) delete[] chunk;
}

Op* CodeCache::Enter(Cpu& cpu, u32 target, u32 from) {
  const u32 mask = u32(slots_.size()) - 1;
  for (u32 i = Hash(target) & mask; slots_[i].key != 0; i = (i + 1) & mask) {
    if (slots_[i].key == target) return slots_[i].op;
  }
  return Decode(target, from, cpu);
}

Op* CodeCache::Decode(u32 address, u32 from, Cpu& cpu) {
  if (address == specials_.returnToHost) return Special(address, specials_.finish, 0);
  if (address >= specials_.nativeBase && address < specials_.nativeLimit) {
    const u32 offset = address - specials_.nativeBase;
    if (offset % specials_.nativeStride != 0) {
      cpu.Raise(FaultKind::kNativeEntry, from, address);
      return nullptr;
    }
    return Special(address, specials_.native, offset / specials_.nativeStride);
  }
  Op ops[kMaxBlockOps + 1];
  Decoded decoded[kMaxBlockOps + 1];
  u32 count = 0;
  u32 eip = address;
  u8 bytes[kMaxInstructionLength];
  for (;;) {
    const u32 available = memory_.Fetch(eip, bytes, kMaxInstructionLength);
    if (available == 0) {
      if (count == 0 || address == 0) {
        cpu.Raise(FaultKind::kExecute, from, address);
        return nullptr;
      }
      ops[count++] = FaultOpAt(FaultKind::kExecute, eip, eip);
      break;
    }
    Op& op = ops[count];
    const Decoded& instruction = decoded[count++] = DecodeInstruction(bytes, available, eip, op);
    if (op.index == kNoReg) op.handler = Unindexed(op.handler);
    if (instruction.endsBlock) break;
    eip += instruction.length;
    if (count == kMaxBlockOps) {
      Op& next = ops[count++];
      next = Op{};
      next.handler = ContinueHandler();
      next.eip = eip;
      next.next = eip;
      next.base = kNoReg;
      next.index = kNoReg;
      break;
    }
  }
  ops[0].readsFlags = QuietDeadFlags(ops, decoded, count);
  u32 stored = count;
  if (count >= 2 && ops[count - 1].handler == JccHandler(ops[count - 1].extra)) {
    Op& flagOp = ops[count - 2];
    Op& branch = ops[count - 1];
    if (Handler skip = SkippingBranch(flagOp, branch, ops[count])) {
      flagOp.handler = skip;
      branch.src = kFusedBranch;
      ++stored;
    } else if (Handler fused = FusedBranchHandler(flagOp.handler, branch.extra)) {
      flagOp.handler = fused;
      branch.src = kFusedBranch;
    }
  }
  FuseCopies(ops, count);
  ops[0].blockOps = u8(count);
  Op* first = Store(ops, stored);
  Insert(address, first);
  return first;
}

Handler CodeCache::SkippingBranch(const Op& flagOp, const Op& branch, Op& skipped) {
  u8 bytes[kMaxInstructionLength];
  const u32 available = memory_.Fetch(branch.next, bytes, kMaxInstructionLength);
  if (available == 0) return nullptr;
  const Decoded instruction = DecodeInstruction(bytes, available, branch.next, skipped);
  if (instruction.endsBlock || branch.imm != branch.next + instruction.length) return nullptr;
  return SkipBranchHandler(flagOp.handler, branch.extra, skipped.handler);
}

Op* CodeCache::Special(u32 address, Handler handler, u32 imm) {
  Op op{};
  op.handler = handler;
  op.eip = address;
  op.next = address;
  op.imm = imm;
  op.base = kNoReg;
  op.index = kNoReg;
  op.blockOps = 1;
  Op* stored = Store(&op, 1);
  Insert(address, stored);
  return stored;
}

Op* CodeCache::Store(const Op* ops, u32 count) {
  if (chunks_.empty() || used_ + count > kChunkOps) {
    if (chunks_.size() == kMaxChunks) Flush();
    chunks_.push_back(new Op[kChunkOps]);
    used_ = 0;
  }
  Op* at = chunks_.back() + used_;
  for (u32 i = 0; i < count; ++i) at[i] = ops[i];
  used_ += count;
  return at;
}

void CodeCache::Insert(u32 key, Op* op) {
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const u32 mask = u32(slots_.size()) - 1;
  u32 i = Hash(key) & mask;
  while (slots_[i].key != 0) i = (i + 1) & mask;
  slots_[i] = Slot{key, op};
  ++count_;
}

void CodeCache::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const u32 mask = u32(slots_.size()) - 1;
  for (const Slot& slot : old) {
    if (slot.key == 0) continue;
    u32 i = Hash(slot.key) & mask;
    while (slots_[i].key != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void CodeCache::Flush() {
  ++epoch_;
  for (Op* chunk : chunks_) delete[] chunk;
  chunks_.clear();
  used_ = 0;
  slots_.assign(1024, Slot{0, nullptr});
  count_ = 0;
}

}  // namespace sandbox
