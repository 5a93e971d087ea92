// Stream forms of the player's least containers.
#include "players/player_container_forms.h"

#include "core/stream.h"

// Keeps an array's place in the stream: Save writes count 0 and the grow-by, Load adopts the
// grow-by unless it is 0xFFFFFFFF and fails the stream on any other count.
bool CPendingRecordArray::Load(CStream& stream) {
  u32 count = 0;
  u32 savedGrowBy = 0;
  if (!ReadArrayHeader(stream, 1, count, savedGrowBy)) return true;
  if (savedGrowBy != 0xFFFFFFFFu) growBy = i32(savedGrowBy);
  if (count != 0) stream.SetState(kStreamFailed);
  return true;
}

bool CPendingRecordArray::Save(CStream& stream) {
  WriteArrayHeader(stream, 0, u32(growBy));
  return true;
}
