// Fuzz target for effect definitions: the input's first byte chooses the text form ("Dynamic"
// and its blocks) or the binary form, the rest is the file. Any bytes load or fail without
// reading past what they own; what loads has its timing, frames and extents worked out at
// every tick of its life, then saves, loads and saves again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "binary_round_trip.h"
#include "core/memory_stream.h"
#include "fuzz_installation.h"
#include "mesh/effect_timing.h"
#include "mesh/mesh_text.h"
#include "mesh/special_effect.h"
#include "platform/diagnostics.h"

namespace {

void Ignore(const char*) {}

bool LoadedEffect(CSpecialEffect& effect, const u8* data, size_t size, bool text) {
  return fuzz_support::ReadPrivateCopy(data, size, [&](CMemoryStream& in) {
    if (!text) return effect.LoadBinary(in);
    CMeshTextReader reader(in, "Meshes\\Fuzz.aod");
    reader.Next();
    if (!reader.Is("Dynamic")) return false;
    const bool ok = effect.ParseDefinition(reader);
    if (!ok && !reader.Failed()) __builtin_trap();  // refused without saying why
    return ok;
  });
}

void WalkTiming(const CSpecialEffect& effect, i32 depth) {
  if (depth > 70) __builtin_trap();  // deeper than any loader lets through
  for (i32 lifetime : {1, 7, 40}) {
    CEffectLife life;
    life.lifetime = lifetime;
    life.hasObject = true;
    for (i32 left = lifetime; left >= 0; --left) {
      life.timeLeft = left;
      const CEffectTiming timing = EffectTiming(effect, life, u32(left * 13));
      const CFrameCoords coords = FrameTexCoords(effect, timing.frame);
      float extents[4];
      ExtentsAt(effect, timing.p, extents);
      (void)coords;
    }
  }
  for (i32 i = 0; i < effect.children.GetSize(); ++i) WalkTiming(*effect.children[i], depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1 << 18) || !fuzz_support::StartInstallation()) return 0;
  platform::SetProblemReporter(&Ignore);
  CSpecialEffect effect;
  if (!LoadedEffect(effect, data + 1, size - 1, (data[0] & 1) == 0)) return 0;
  WalkTiming(effect, 0);
  const std::vector<u8> first = fuzz_support::SavedBinary(effect);
  CSpecialEffect again;
  if (!LoadedEffect(again, first.data(), first.size(), false)) __builtin_trap();
  if (fuzz_support::SavedBinary(again) != first) __builtin_trap();
  return 0;
}
