// Fuzz target for the mini-map's saved record: any bytes are read as the record, the objects it
// names being counted units (the viewer must be a global player and the world a level, so a
// unit read there is refused). A record that loads saves again and that save loads back to the
// same bytes; one that is refused goes with all it read; either way every unit read is freed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "hud/minimap.h"
#include "support/live_unit.h"
#include "support/stream_buffers.h"

namespace {

using testing_support::LiveUnits;
using testing_support::OwnedBuffer;
using testing_support::TUnit;

// Loads the bytes into the mini-map; true when the stream stayed good.
bool Loaded(const std::vector<u8>& bytes) {
  OwnedBuffer buffer(bytes);
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  in.SetOwnerReleases(true);
  CMapView::Load(in);
  const u32 state = in.GetState();
  in.SettleReadCounts();
  if (state != kStreamGood) in.ReleaseFailedRead([] { CMapView::Reset(); });
  return state == kStreamGood;
}

std::vector<u8> Saved() {
  OwnedBuffer buffer;
  {
    CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    if (!CMapView::Save(out) || !out.IsGood()) __builtin_trap();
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
  if (size > (1 << 16)) return 0;
  const size_t liveBefore = LiveUnits().size();
  CMapView::Reset();
  if (Loaded(std::vector<u8>(data, data + size))) {
    const std::vector<u8> saved = Saved();
    CMapView::Reset();
    if (!Loaded(saved) || Saved() != saved) __builtin_trap();
  }
  CMapView::Reset();
  if (LiveUnits().size() != liveBefore) __builtin_trap();
  return 0;
}
