// The script sandbox against native code on the same C source (guest/kernels.c): quicksort of
// 1,000 ints, CRC-32 of 16 KiB by table and bit by bit, and a sieve below 100,000. The guest side is built with
// `gcc -m32 -march=i386 -O2` at start-up ($ORVANTA_GUEST_CC replaces gcc), packed and linked as
// a script image; the native side is the same file compiled into this program. Each benchmark
// prints times_slower_than_native from the best guest and the best native run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "script/script_linker.h"
#include "script/ubx_image.h"
#include "sandbox/machine.h"
#include "script_pack/script_packer.h"

namespace native {
#include "guest/kernels.c"
}  // namespace native

namespace {

using sandbox::Machine;
using Clock = std::chrono::steady_clock;

constexpr int kSortCount = 1000;
constexpr u32 kCrcBytes = 16 << 10;
constexpr int kSieveLimit = 100000;

// Guest addresses of the four kernels. They are valid only while error is empty; after a failure
// they stay 0 and must not be called.
struct GuestKernels {
  std::string error;
  u32 quicksort = 0, crc32 = 0, crc32Bitwise = 0, sieve = 0;
};

// Reads in chunks until fread returns 0. A file that cannot be opened gives an empty vector, just
// as an empty file does.
std::vector<u8> ReadAll(const std::string& path) {
  std::vector<u8> bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    u8 chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
  }
  return bytes;
}

// Builds the guest object through a temporary file and returns its bytes. On failure error is set,
// and callers test that rather than the vector's size.
std::vector<u8> CompileGuest(std::string& error) {
  const char* configured = std::getenv("ORVANTA_GUEST_CC");
  // A variable that is set but empty counts as unset, so gcc is still used.
  const std::string compiler = configured && configured[0] ? configured : "gcc";
  // mkstemp overwrites the X characters with the chosen name, so this has to be a writable array
  // and not a pointer to a literal.
  char pattern[] = "/tmp/orvanta_kernels_XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) {
    error = "cannot make a temporary file";
    return {};
  }
  // Only the name is needed from here on; the compiler opens the path itself through -o.
  close(fd);
  // Position-dependent and free of library calls, as the packer wants script objects.
  const std::string command = compiler +
                              " -m32 -march=i386 -O2 -fno-pic -ffreestanding -fno-tree-loop-distribute-patterns"
                              " -fno-asynchronous-unwind-tables -c -o " +
                              pattern + " " ORVANTA_GUEST_KERNELS;
  std::vector<u8> object;
  if (std::system(command.c_str()) != 0) error = "the guest build failed: " + command;
  else object = ReadAll(pattern);
  // Runs after success and failure alike, so no temporary file stays behind. The object is already
  // in memory by then.
  std::remove(pattern);
  return object;
}

// Packs, checks and links the kernels into machine; the entries of the kernels.
GuestKernels LoadKernels(Machine& machine) {
  GuestKernels kernels;
  const std::vector<u8> object = CompileGuest(kernels.error);
  // Each stage stops at its own error, so nothing is mapped into the machine unless the build, the
  // packing and the check have all passed.
  if (!kernels.error.empty()) return kernels;
  const ScriptAssembly assembly = PackScriptObject(object);
  if (!assembly.Ok()) {
    kernels.error = "packing failed: " + assembly.error;
    return kernels;
  }
  CScriptImage image;
  assembly.ToImage(image);
  if (!CheckScriptImage(image, 0)) {
    kernels.error = "the image does not check";
    return kernels;
  }
  auto& memory = machine.Memory();
  // An image may have no code or no data; asking for at least one byte keeps Map from being given
  // a size of 0.
  const u32 codeSize = std::max<u32>(1, u32(image.codeImage.GetSize()));
  const u32 dataSize = std::max<u32>(1, u32(image.dataImage.GetSize()));
  const u32 codeBase = memory.Map(codeSize, sandbox::kRead | sandbox::kExecute);
  const u32 dataBase = memory.Map(dataSize, sandbox::kRead | sandbox::kWrite);
  // Linking needs both base addresses, so it comes after the mapping. It must also come before the
  // two writes, which copy the linked image into the guest.
  LinkScriptImage(image, codeBase, dataBase);
  memory.HostWrite(codeBase, image.codeImage.begin(), u32(image.codeImage.GetSize()));
  memory.HostWrite(dataBase, image.dataImage.begin(), u32(image.dataImage.GetSize()));
  // CodeOffset counts from the start of the code image, so the base is added: base 0x10000 and
  // offset 0x40 give 0x10040. The names must match the functions in the guest source.
  kernels.quicksort = codeBase + assembly.CodeOffset("kernel_quicksort");
  kernels.crc32 = codeBase + assembly.CodeOffset("kernel_crc32");
  kernels.crc32Bitwise = codeBase + assembly.CodeOffset("kernel_crc32_bitwise");
  kernels.sieve = codeBase + assembly.CodeOffset("kernel_sieve");
  return kernels;
}

double Since(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

// One kernel with its input prepared outside the timed part, on both sides.
struct Kernel {
  virtual ~Kernel() = default;
  // Called before every guest run with the timing paused, so a kernel that changes its input can
  // restore it here.
  virtual void PrepareGuest(Machine& machine) = 0;
  virtual u32 RunGuest(Machine& machine, u32 entry) = 0;
  // What the last run left, from its result and the buffers.
  virtual u32 GuestResult(Machine&, u32 result) { return result; }
  // The native counterpart, called before each native run and ahead of its clock reading.
  virtual void PrepareNative() = 0;
  virtual u32 RunNative() = 0;
  virtual u32 NativeResult(u32 result) { return result; }
};

// A linear congruential step that wraps modulo 2^32 and stores the new state in seed. Fixed seeds
// make the input the same in every run. The low bits of such a generator repeat quickly, which is
// why callers shift them out.
u32 Lcg(u32& seed) { return seed = seed * 1664525u + 1013904223u; }

// The sort works in place, so input keeps the unsorted values and both sides copy them afresh
// before each run. Without that, every run after the first would sort data already in order.
struct Quicksort : Kernel {
  std::vector<int> input, native;
  u32 buffer = 0;
  explicit Quicksort(Machine& machine) : input(kSortCount), native(kSortCount) {
    u32 seed = 12345;
    // The shift leaves 24 bits, so the values lie between 0 and 16,777,215 and never turn negative
    // as int.
    for (int& value : input) value = int(Lcg(seed) >> 8);
    buffer = machine.Memory().Map(kSortCount * 4, sandbox::kRead | sandbox::kWrite);
  }
  void PrepareGuest(Machine& machine) override { machine.Memory().WriteBytes(buffer, input.data(), kSortCount * 4); }
  u32 RunGuest(Machine& machine, u32 entry) override {
    const u32 args[] = {buffer, kSortCount};
    return machine.Call(entry, args);
  }
  // Ignores the call's return value and reads the sorted buffer back from guest memory, since the
  // buffer is the real result.
  u32 GuestResult(Machine& machine, u32) override {
    std::vector<int> sorted(kSortCount);
    machine.Memory().ReadBytes(buffer, sorted.data(), kSortCount * 4);
    return Checksum(sorted);
  }
  void PrepareNative() override { native = input; }
  u32 RunNative() override {
    native::kernel_quicksort(native.data(), kSortCount);
    // Only gives the caller a value to hold on to; NativeResult compares the whole array instead.
    return u32(native[0]);
  }
  u32 NativeResult(u32) override { return Checksum(native); }
  // Depends on both the values and their order, with a start of 1 when the array is not sorted.
  // {1, 2} gives 1 and then 33; {2, 1} starts at 1 and gives 33 and then 1024. The sum wraps as
  // unsigned.
  static u32 Checksum(const std::vector<int>& values) {
    u32 sum = std::is_sorted(values.begin(), values.end()) ? 0 : 1;
    for (int value : values) sum = sum * 31 + u32(value);
    return sum;
  }
};

// Guest and native each have their own table of 256 entries, passed to the kernel as it stands;
// nothing here fills it.
struct Crc32 : Kernel {
  std::vector<u8> input;
  std::vector<unsigned> table = std::vector<unsigned>(256);
  u32 buffer = 0, guestTable = 0;
  explicit Crc32(Machine& machine) : input(kCrcBytes) {
    u32 seed = 777;
    for (u8& byte : input) byte = u8(Lcg(seed) >> 24);
    buffer = machine.Memory().Map(kCrcBytes, sandbox::kRead | sandbox::kWrite);
    guestTable = machine.Memory().Map(256 * 4, sandbox::kRead | sandbox::kWrite);
    // Written once, not before each run, because PrepareGuest does nothing. This relies on the
    // kernel leaving its input unchanged.
    machine.Memory().WriteBytes(buffer, input.data(), kCrcBytes);
  }
  void PrepareGuest(Machine&) override {}
  u32 RunGuest(Machine& machine, u32 entry) override {
    const u32 args[] = {buffer, kCrcBytes, guestTable};
    return machine.Call(entry, args);
  }
  void PrepareNative() override {}
  u32 RunNative() override { return native::kernel_crc32(input.data(), kCrcBytes, table.data()); }
};

// The same bytes as Crc32, without a table: the shift, test and branch of every bit.
struct Crc32Bitwise : Crc32 {
  using Crc32::Crc32;
  // Reuses the base class's input and guest buffer but passes two arguments, as this kernel takes
  // no table.
  u32 RunGuest(Machine& machine, u32 entry) override {
    const u32 args[] = {buffer, kCrcBytes};
    return machine.Call(entry, args);
  }
  u32 RunNative() override { return native::kernel_crc32_bitwise(input.data(), kCrcBytes); }
};

// Neither side resets the marks between runs, so each run starts on the bytes the previous one
// left.
struct Sieve : Kernel {
  std::vector<u8> marks = std::vector<u8>(kSieveLimit);
  u32 buffer = 0;
  explicit Sieve(Machine& machine) { buffer = machine.Memory().Map(kSieveLimit, sandbox::kRead | sandbox::kWrite); }
  void PrepareGuest(Machine&) override {}
  u32 RunGuest(Machine& machine, u32 entry) override {
    const u32 args[] = {buffer, u32(kSieveLimit)};
    return machine.Call(entry, args);
  }
  void PrepareNative() override {}
  u32 RunNative() override { return u32(native::kernel_sieve(marks.data(), kSieveLimit)); }
};

// Runs one kernel on a fresh machine and then natively, and reports the best time of each. The
// member pointer picks the entry from GuestKernels and must belong to the same kernel as K, since
// K decides which arguments are passed.
template <class K>
void RunKernel(benchmark::State& state, u32 GuestKernels::*entry) {
  constexpr u64 kBudget = 200'000'000;
  Machine machine(sandbox::Limits{.instructionBudget = kBudget});
  const GuestKernels kernels = LoadKernels(machine);
  if (!kernels.error.empty()) {
    state.SkipWithError(kernels.error.c_str());
    return;
  }
  K kernel(machine);
  double guestBest = std::numeric_limits<double>::max();
  u32 guestResult = 0;
  for (auto _ : state) {
    // Pausing keeps the preparation out of the library's own timing. The best time uses a separate
    // clock, read after the resume so that its cost stays out too.
    state.PauseTiming();
    kernel.PrepareGuest(machine);
    state.ResumeTiming();
    const auto begin = Clock::now();
    guestResult = kernel.RunGuest(machine, kernels.*entry);
    // The minimum is the run least disturbed by the rest of the system.
    guestBest = std::min(guestBest, Since(begin));
  }
  // What is gone from the budget is taken as the instructions of one run, as it is later divided
  // by the time of a single run. With 150,000,000 left of 200,000,000, that is 50,000,000.
  const double guestInstructions = double(i64(kBudget) - machine.State().budget);
  if (machine.LastFault().kind != sandbox::FaultKind::kNone) {
    state.SkipWithError("the guest faulted");
    return;
  }
  // Native runs in the same process right after, as many times as the guest ran.
  double nativeBest = std::numeric_limits<double>::max();
  u32 nativeResult = 0;
  // At least 20 native runs, so a slow guest with few iterations still leaves a fair native
  // minimum: 5 guest runs give 20 here, 1,000 give 1,000.
  for (benchmark::IterationCount i = 0; i < std::max<benchmark::IterationCount>(state.iterations(), 20); ++i) {
    kernel.PrepareNative();
    const auto begin = Clock::now();
    nativeResult = kernel.RunNative();
    // The native kernel is compiled into this program, so an unused result could let the optimiser
    // drop the work being timed.
    benchmark::DoNotOptimize(nativeResult);
    nativeBest = std::min(nativeBest, Since(begin));
  }
  // Compares what the last run on each side left, which is why the machine and its buffers must
  // still be alive here.
  if (kernel.GuestResult(machine, guestResult) != kernel.NativeResult(nativeResult)) state.SkipWithError("guest and native results differ");
  state.counters["guest_us"] = guestBest * 1e6;
  // Instructions per second scaled to millions: 50,000,000 in 0.5 s gives 100.
  state.counters["guest_Minstr_per_s"] = guestInstructions / guestBest * 1e-6;
  state.counters["native_us"] = nativeBest * 1e6;
  state.counters["times_slower_than_native"] = guestBest / nativeBest;
}

void BM_Quicksort1000(benchmark::State& state) { RunKernel<Quicksort>(state, &GuestKernels::quicksort); }
void BM_Crc32_16KiB(benchmark::State& state) { RunKernel<Crc32>(state, &GuestKernels::crc32); }
void BM_Crc32Bitwise_16KiB(benchmark::State& state) { RunKernel<Crc32Bitwise>(state, &GuestKernels::crc32Bitwise); }
void BM_SieveBelow100000(benchmark::State& state) { RunKernel<Sieve>(state, &GuestKernels::sieve); }
BENCHMARK(BM_Quicksort1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crc32_16KiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crc32Bitwise_16KiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SieveBelow100000)->Unit(benchmark::kMicrosecond);

}  // namespace
