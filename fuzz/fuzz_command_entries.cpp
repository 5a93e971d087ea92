// Fuzz target for the command-entry list of a saved interface: any bytes are loaded as the
// list; what loads whole must save the same bytes it was read from, and a damaged list loads
// empty.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "binary_round_trip.h"
#include "core/memory_stream.h"
#include "objects/command_entries.h"

namespace {

std::vector<u8> Saved(CCommandEntryList& list) {
  u8* buffer = nullptr;
  u32 size = 0;
  {
    CMemoryStream out(&buffer, &size, kModeWrite);
    if (!list.Save(out)) __builtin_trap();
  }
  std::vector<u8> bytes(buffer, buffer + size);
  delete[] buffer;
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  CCommandEntryList list;
  u32 readBytes = 0;
  const bool good = fuzz_support::ReadPrivateCopy(data, size, [&](CMemoryStream& in) {
    if (!list.Load(in)) __builtin_trap();
    readBytes = u32(in.GetPosition());
    return in.IsGood();
  });
  if (!good) {
    if (list.GetSize() != 0) __builtin_trap();
    return 0;
  }
  // A whole list saves what it read, but for the grow-by, which the list keeps in its own range.
  const std::vector<u8> saved = Saved(list);
  if (saved.size() != readBytes) __builtin_trap();
  for (size_t i = 0; i < saved.size(); ++i)
    if ((i < 4 || i >= 8) && saved[i] != data[i]) __builtin_trap();
  return 0;
}
