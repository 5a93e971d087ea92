// Fuzz target for the placement cursor's stream form, read on the fixture mission's running
// game. A form the stream refuses goes with what it read and leaves a hidden cursor without
// entries or ghost; one it takes is given the local player, redrawn, ticked, saved again and
// taken off the map, and no marker stays behind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "fuzz_session.h"
#include "gamedata/cell_maps.h"
#include "hud/cursor/placement_cursor.h"
#include "players/global_player.h"
#include "players/player_slots.h"
#include "support/stream_buffers.h"

namespace {

using testing_support::OwnedBuffer;

constexpr u32 kMarkerBits = 0xFFF00000u;

bool AnyMarker() {
  for (u32 word : cellMaps.cellWords)
    if (word & kMarkerBits) return true;
  return false;
}

void ClearMarkers() {
  for (u32& word : cellMaps.cellWords) word &= ~kMarkerBits;
}

std::unique_ptr<CPlacementCursor> Loaded(const std::vector<u8>& bytes) {
  OwnedBuffer buffer(bytes);
  auto into = std::make_unique<CPlacementCursor>();
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  in.SetOwnerReleases(true);
  into->Load(in);
  const u32 state = in.GetState();
  in.SettleReadCounts();
  if (state != kStreamGood) {
    if (into->state != 0 || !into->entries.IsEmpty() || into->ghost) __builtin_trap();
    in.ReleaseFailedRead([&] { into.reset(); });
  }
  return into;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20) || !fuzz_support::EnsureGame()) return 0;
  ClearMarkers();
  {
    std::unique_ptr<CPlacementCursor> cursor = Loaded(std::vector<u8>(data, data + size));
    if (cursor) {
      CPlayer* local = globalPlayers[0] ? globalPlayers[0]->GetWorldPlayer(0) : nullptr;
      if (!cursor->GetPlayer() && local) cursor->SetPlayer(local);
      cursor->RestoreMarks();
      cursor->ForceTick();
      cursor->Tick();
      OwnedBuffer again;
      {
        CArchiveStream out(new CMemoryStream(&again.data, &again.size, kModeWrite));
        cursor->Save(out);
        out.Close();
      }
      cursor->Hide();
      cursor->MarkAllEntries(false);
      cursor->SetPlayer(nullptr);
      if (AnyMarker()) __builtin_trap();
    }
  }
  ClearMarkers();
  return 0;
}
