// The toolbar text native 925 (slot, key, two ints) through the native table, 100,000 calls
// of which every other one repeats the text before it, against TranslateWithArgs alone on the
// same key and arguments (ratio), with the heap blocks a call takes (the goal is one, the
// result's body, and at most 2 us a call); and the installation of every text and mission
// native with its check of the native rows (the goal is at most 1 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <span>
#include <string_view>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "natives/mission/goal_natives.h"
#include "natives/native_calls.h"
#include "natives/script_interface.h"
#include "natives/text/text_format.h"
#include "natives/text/text_natives.h"
#include "players/global_player.h"
#include "players/player.h"
#include "script/native_descriptor.h"
#include "script/native_registration.h"
#include "sandbox/machine.h"
#include "script/script_code.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"

#include "counting_allocator.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr i32 kCalls = 100'000;
constexpr i32 kToolbarTwoInts = 925;

double SecondsSince(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Keeps a slot's text in a field of its own and takes a new one only when it changed, as an
// interface would; the field allocates nothing, so the count is the native's.
class CKeptToolbarText : public IScriptInterface {
 public:
  void SetToolbarText(i32, i32, const char16_t* text) override {
    std::u16string_view incoming(text);
    if (incoming.size() >= std::size(kept)) incoming = incoming.substr(0, std::size(kept) - 1);
    if (incoming == std::u16string_view(kept)) return;
    incoming.copy(kept, incoming.size());
    kept[incoming.size()] = 0;
    ++changes;
  }
  char16_t kept[64] = {};
  i64 changes = 0;
};

bool LoadBenchTranslation() {
  SetTranslationHook(&TranslateHook);
  testing_support::OwnedBuffer buffer(
      testing_support::LanguageFile({{"translateMoney", u"Money: <%0> of <%1>"}}));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  return LoadLanguageFile(stream);
}

void BM_ToolbarTextNative(benchmark::State& state) {
  if (!BuildNativeTable() || !InstallTextNatives() || !LoadBenchTranslation()) {
    state.SkipWithError("the text natives could not be installed");
    return;
  }
  sandbox::Machine& machine = ScriptMachine();
  CGlobalPlayer slot;
  slot.localFlag = 1;
  auto* player = new CPlayer;
  player->globalPlayer = &slot;
  player->worldIndex = 0;
  CKeptToolbarText sink;
  scriptInterface.Install(&sink);
  const u32 key = machine.NewText("translateMoney");
  u32 words[] = {PlayerHandle(machine, player), 1, key, 0, 5000};
  const NativeBody body = NativeTable[kToolbarTwoInts];
  double nativeSeconds = 0;
  double directSeconds = 0;
  u64 allocations = 0;
  for (auto _ : state) {
    const u64 before = gAllocations.load();
    const Clock::time_point start = Clock::now();
    for (i32 i = 0; i < kCalls; ++i) {
      words[3] = u32(i / 2);
      body(machine, std::span<const u32>(words));
    }
    nativeSeconds += SecondsSince(start);
    allocations += gAllocations.load() - before;

    const Clock::time_point direct = Clock::now();
    char16_t first[12] = {};
    char16_t second[12] = {};
    for (i32 i = 0; i < kCalls; ++i) {
      const char16_t* arguments[] = {DecimalText(i / 2, first), DecimalText(5000, second)};
      CWideString text;
      TranslateWithArgs(text, "translateMoney", arguments, 2);
      benchmark::DoNotOptimize(text.Text());
    }
    directSeconds += SecondsSince(direct);
  }
  const double calls = double(kCalls) * double(state.iterations());
  state.counters["us_per_native"] = nativeSeconds * 1e6 / calls;
  state.counters["us_per_translate"] = directSeconds * 1e6 / calls;
  state.counters["ratio_to_translate"] = nativeSeconds / directSeconds;
  state.counters["allocations_per_call"] = double(allocations) / calls;
  state.counters["changed_share"] = double(sink.changes) / calls;
  scriptInterface.Install(nullptr);
  player->globalPlayer = nullptr;
  delete player;
  UninstallTextNatives();
}
BENCHMARK(BM_ToolbarTextNative)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InstallTextAndMissionNatives(benchmark::State& state) {
  if (!BuildNativeTable()) {
    state.SkipWithError("the native table could not be built");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const bool installed = InstallTextNatives() && InstallGoalNatives();
    seconds += SecondsSince(start);
    if (!installed) state.SkipWithError("a row is not where the variant rule puts it");
    UninstallGoalNatives();
    UninstallTextNatives();
  }
  state.counters["ms_per_installation"] = seconds * 1e3 / double(state.iterations());
}
BENCHMARK(BM_InstallTextAndMissionNatives)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
