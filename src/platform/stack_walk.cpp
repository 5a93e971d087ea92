// Stack walking for crash reports. Memory is probed by writing it to a pipe (the kernel
// answers EFAULT instead of faulting); modules come from the loader's list, whose lock is
// recursive and whose walk allocates nothing.
#include "platform/stack_walk.h"

#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace platform {
namespace {

constexpr u64 kWord = sizeof(uintptr_t);
constexpr u32 kNoteGnuBuildId = 3;
#if defined(__x86_64__) || defined(__i386__)
constexpr bool kCallPushesReturnAddress = true;
#else
constexpr bool kCallPushesReturnAddress = false;
#endif

char gProgramPath[PATH_MAX];
std::atomic<int> gProbeRead{-1};
std::atomic<int> gProbeWrite{-1};

// Frame words are read straight from the stack, which the address sanitizer would otherwise
// check against its own bookkeeping of another function's frame.
__attribute__((no_sanitize("address"))) u64 ReadWord(u64 address) {
  return u64(*reinterpret_cast<const volatile uintptr_t*>(uintptr_t(address)));
}

u32 ReadU32(const unsigned char* p) {
  u32 value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Copies the GNU build id of the note segment into the module; false when it holds none.
bool ReadBuildId(const dl_phdr_info* info, const ElfW(Phdr)& note, StackModule* module) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + note.p_vaddr);
  u64 left = note.p_memsz;
  while (left >= 12) {
    const u32 nameSize = ReadU32(p);
    const u32 descSize = ReadU32(p + 4);
    const u32 type = ReadU32(p + 8);
    const u64 namePadded = (u64(nameSize) + 3) & ~u64(3);
    const u64 descPadded = (u64(descSize) + 3) & ~u64(3);
    if (namePadded + descPadded > left - 12) break;
    const unsigned char* name = p + 12;
    const unsigned char* desc = name + namePadded;
    if (type == kNoteGnuBuildId && nameSize == 4 && std::memcmp(name, "GNU", 4) == 0 &&
        descSize >= 4) {
      module->stamp = u32(desc[0]) << 24 | u32(desc[1]) << 16 | u32(desc[2]) << 8 | u32(desc[3]);
      module->buildIdBytes = descSize < kMaxBuildIdBytes ? descSize : kMaxBuildIdBytes;
      std::memcpy(module->buildId, desc, module->buildIdBytes);
      return true;
    }
    p = desc + descPadded;
    left -= 12 + namePadded + descPadded;
  }
  return false;
}

struct ModuleSearch {
  u64 address = 0;
  StackModule* module = nullptr;
  bool first = true;
  bool found = false;
};

int VisitModule(dl_phdr_info* info, size_t, void* data) {
  ModuleSearch& search = *static_cast<ModuleSearch*>(data);
  const bool isProgram = search.first;
  search.first = false;
  bool holds = false;
  u64 lowest = ~u64(0);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const u64 start = u64(info->dlpi_addr) + segment.p_vaddr;
    if (start < lowest) lowest = start;
    if (search.address >= start && search.address - start < segment.p_memsz) holds = true;
  }
  if (!holds) return 0;
  StackModule& module = *search.module;
  module = StackModule{};
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type == PT_NOTE && ReadBuildId(info, info->dlpi_phdr[i], &module)) break;
  }
  const char* name = info->dlpi_name;
  if (name == nullptr || name[0] == '\0') name = isProgram ? gProgramPath : "";
  module.name = name;
  module.base = lowest & ~u64(0xFFF);
  module.bias = u64(info->dlpi_addr);
  search.found = true;
  return 1;
}

}  // namespace

void PrepareStackWalk() {
  if (gProgramPath[0] == '\0') {
    const ssize_t length = readlink("/proc/self/exe", gProgramPath, sizeof gProgramPath - 1);
    gProgramPath[length > 0 ? length : 0] = '\0';
  }
  if (gProbeWrite.load() < 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      int expected = -1;
      if (gProbeRead.compare_exchange_strong(expected, ends[0])) {
        gProbeWrite.store(ends[1]);
      } else {
        close(ends[0]);
        close(ends[1]);
      }
    }
  }
}

bool IsReadableMemory(u64 address, u64 size) {
  const int writeEnd = gProbeWrite.load();
  if (writeEnd < 0 || address == 0 || size == 0 || size > 512 || address + size < address) {
    return false;
  }
  // Raw system calls: a sanitizer's write() would inspect the bytes itself.
  const long put = syscall(SYS_write, writeEnd, reinterpret_cast<const void*>(uintptr_t(address)),
                           size_t(size));
  char drain[512];
  while (syscall(SYS_read, gProbeRead.load(), drain, sizeof drain) > 0) {
  }
  return put == long(size);
}

bool FindStackModule(u64 address, StackModule* module) {
  ModuleSearch search{address, module};
  dl_iterate_phdr(&VisitModule, &search);
  return search.found;
}

void WalkStack(u64 instructionPointer, u64 framePointer, u64 stackPointer, u64 stackLow,
               u64 stackHigh, FrameVisitor visit, void* context) {
  if (framePointer % kWord != 0) return;
  const bool rangeKnown = stackHigh > stackLow;
  const auto onStack = [&](u64 at) {
    return !rangeKnown || (at >= stackLow && at < stackHigh && stackHigh - at >= 2 * kWord);
  };
  u64 address = instructionPointer;
  u64 frame = framePointer;
  i32 depth = 0;
  StackModule module;
  // The faulting call's caller: on x86 its return address is the last word the call pushed
  // (elsewhere the call leaves it in a link register, which the walk is not given).
  if (kCallPushesReturnAddress && !FindStackModule(address, &module)) {
    if (stackPointer % kWord == 0 && onStack(stackPointer) &&
        IsReadableMemory(stackPointer, kWord) && onStack(frame) &&
        IsReadableMemory(frame, 2 * kWord)) {
      const u64 caller = ReadWord(stackPointer);
      if (FindStackModule(caller, &module)) {
        visit(caller, module, context);
        ++depth;
      }
    }
  }
  for (bool first = true; depth < kMaxStackFrames; ++depth, first = false) {
    if (!onStack(frame) || !IsReadableMemory(frame, 2 * kWord)) break;
    if (FindStackModule(address, &module))
      visit(address, module, context);
    else if (!first)
      break;
    const u64 next = ReadWord(frame);
    if (next % kWord != 0 || next <= frame) break;
    address = ReadWord(frame + kWord);
    frame = next;
  }
}

}  // namespace platform
