// Fuzz target for skin set bodies: the first byte chooses the version, the rest is read as
// the body; every skin loaded has its reference part, and the tables empty again. Fonts are
// fixed glyph sources, so no system face is opened per input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/memory_stream.h"
#include "support/interface_fonts.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  static testing_support::ScopedFixedGlyphs glyphs;
  SetUIScreenSize(800, 600);
  std::vector<u8> bytes(data + 1, data + size);
  u8* buffer = bytes.data();
  u32 length = u32(bytes.size());
  CMemoryStream stream(&buffer, &length, kModeRead);
  if (LoadSkinSetBody(stream, (data[0] & 1) + 1) == SkinSetResult::Ok) {
    for (i32 i = 0; i < GetSkinCount(); ++i) {
      const CSkin* skin = GetSkin(i);
      if (skin != nullptr && skin->GetPart(0) == nullptr) __builtin_trap();
      if (skin != nullptr) skin->FindPartProperty(0, 2);
    }
  }
  FreeSkinSet();
  return 0;
}
