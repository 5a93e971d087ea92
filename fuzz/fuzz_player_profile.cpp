// Fuzz target for the player profile file: any bytes as the inflated body of "UserInfo.dat"
// are read field by field; a body read whole is written again, must read back the same, and
// its options record is applied as a selected profile's is.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/memory_stream.h"
#include "frontend_screens/options_state.h"
#include "frontend_screens/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxProfileBodySize) return 0;
  CProfileBody body;
  if (ReadProfileBodyBytes(data, u32(size), body) != ProfileReadResult::kOk) return 0;
  u8* written = nullptr;
  u32 length = 0;
  {
    CMemoryStream out(&written, &length, kModeWrite, -1, kMemoryStreamStep);
    WriteProfileBody(out, body);
    out.Close();
  }
  CProfileBody again;
  if (ReadProfileBodyBytes(written, length, again) != ProfileReadResult::kOk ||
      std::memcmp(again.options.bytes, body.options.bytes, kOptionsStateSize) != 0 ||
      !(again.state.currentPlayerName == body.state.currentPlayerName) ||
      again.state.enabledCampaigns.GetSize() != body.state.enabledCampaigns.GetSize())
    __builtin_trap();
  delete[] written;
  ApplyReadOptionsBlock(body.options);
  return 0;
}
