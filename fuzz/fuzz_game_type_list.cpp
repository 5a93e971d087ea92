// Fuzz target for the list of the game types that come with the game ("gamescripts.txt"): any
// text is read line by line in pieces of at most 260 characters; each id it gives is one that
// a line of the text spells.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/memory_stream.h"
#include "net_setup/room_game_type.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  std::vector<u8> copy(data, data + size);
  u8* buffer = copy.data();
  u32 length = u32(size);
  CMemoryStream stream(&buffer, &length, kModeRead);
  CFileIdArray ids;
  ReadGameTypeList(stream, ids);
  // Every id takes a line of at least 35 characters and its line feed, but the last.
  if (u64(ids.GetSize()) * 35 > u64(size) + 1) __builtin_trap();
  return 0;
}
