// Fuzz target for the in-game interface's saved record: any bytes are read as the record, the
// objects it names being counted units. A record that loads saves again and that save loads
// back to the same bytes; one that is refused goes with all it read; either way every unit
// read is freed once the interface goes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "hud/game_interface.h"
#include "support/live_unit.h"
#include "support/stream_buffers.h"

namespace {

using testing_support::LiveUnits;
using testing_support::OwnedBuffer;
using testing_support::TUnit;

// Loads the bytes into a new interface (null when refused, with what it read released).
std::unique_ptr<CGameInterface> Loaded(const std::vector<u8>& bytes) {
  OwnedBuffer buffer(bytes);
  auto into = std::make_unique<CGameInterface>();
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  in.SetOwnerReleases(true);
  into->Load(in);
  const u32 state = in.GetState();
  in.SettleReadCounts();
  if (state != kStreamGood) in.ReleaseFailedRead([&] { into.reset(); });
  return into;
}

std::vector<u8> Saved(CGameInterface& gameInterface) {
  OwnedBuffer buffer;
  {
    CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    if (!gameInterface.Save(out) || !out.IsGood()) __builtin_trap();
    out.Close();
  }
  return buffer.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    static CClassRecord unitClass{};
    FillClassRecord<TUnit>(unitClass, TUnit::kClassId);
    RegisterClass(unitClass);
    return true;
  }();
  (void)registered;
  if (size > (1 << 20)) return 0;
  const size_t liveBefore = LiveUnits().size();
  {
    std::unique_ptr<CGameInterface> loaded = Loaded(std::vector<u8>(data, data + size));
    if (loaded) {
      const std::vector<u8> saved = Saved(*loaded);
      loaded.reset();
      std::unique_ptr<CGameInterface> again = Loaded(saved);
      if (!again || Saved(*again) != saved) __builtin_trap();
    }
  }
  if (LiveUnits().size() != liveBefore) __builtin_trap();
  return 0;
}
